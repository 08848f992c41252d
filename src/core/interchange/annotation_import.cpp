/*
 * Turns a JSON source of web annotations into note records. The source is size-checked, parsed and
 * flattened into a list of pointers to single annotations; each is then read as a W3C annotation
 * or, failing that, as an object with a string "uri". Both readers fill the same record through
 * the shared target and tag helpers, which append or fill gaps and do not overwrite. Records
 * without a web address or without any note text are counted as skipped. Two further functions
 * derive the note's text and its separately stored tags from a record.
 */
#include "core/interchange/annotation_import.h"

#include "core/json/json_read.h"
#include "core/notes/note_quotes.h"
#include "core/notes/note_tags.h"

#include <QUrl>

namespace kestrova {

namespace {
using Json = nlohmann::json;

// The items of a value that may be one item or an array of them.
std::vector<const Json*> itemsOf(const Json& value)
{
    // The pointers refer into `value`, so it must outlive the list. Null gives an empty list,
    // which lets callers loop without testing for it.
    std::vector<const Json*> items;
    if (value.is_array()) {
        for (const Json& item : value)
            items.push_back(&item);
    } else if (!value.is_null()) {
        items.push_back(&value);
    }
    return items;
}

// "type" may be one string or an array, so ["Annotation", "Other"] matches "Annotation" too.
bool hasType(const Json& value, const char* type)
{
    for (const Json* t : itemsOf(jsonMember(value, "type"))) {
        if (jsonText(*t) == QLatin1String(type))
            return true;
    }
    return false;
}

bool isWebPage(const QString& address)
{
    const QUrl url(address);
    return url.isValid() && !url.host().isEmpty()
        && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

QDateTime createdOf(const Json& annotation)
{
    QDateTime created = QDateTime::fromString(jsonText(jsonMember(annotation, "created")), Qt::ISODateWithMs);
    // An unreadable date becomes a null QDateTime; a readable one is converted to local time.
    return created.isValid() ? created.toLocalTime() : QDateTime();
}

// A tag as a hashtag can carry it: blanks become "-", other signs go.
QString cleanTag(const QString& tag)
{
    // A blank adds "-" only when the result does not already end in one: "a & b" becomes "a-",
    // loses the "&", skips the second blank and ends as "a-b". A tag made only of other signs
    // comes out empty.
    QString out;
    for (QChar c : tag.trimmed()) {
        if (c.isLetterOrNumber() || c == u'-' || c == u'_')
            out += c;
        else if (c.isSpace() && !out.endsWith(u'-'))
            out += u'-';
    }
    return out.left(kMaxTagLength);
}

void addTag(NoteRecord& record, const QString& tag)
{
    const QString clean = cleanTag(tag);
    if (clean.isEmpty())
        return;
    // Tags are compared by key, and the spelling that came first stays.
    for (const QString& t : record.tags) {
        if (tagKey(t) == tagKey(clean))
            return;
    }
    record.tags << clean;
}

void readQuoteSelectors(const Json& selectorValue, NoteRecord& record)
{
    for (const Json* selector : itemsOf(selectorValue)) {
        if (!hasType(*selector, "TextQuoteSelector"))
            continue;
        // The passage as a note's quote line holds it: blanks collapsed, a
        // long one cut.
        const QString line = quoteLineOf(jsonText(jsonMember(*selector, "exact")));
        if (line.isEmpty())
            continue;
        record.quotes.push_back({quoteTextOf(line), jsonText(jsonMember(*selector, "prefix")),
                                 jsonText(jsonMember(*selector, "suffix")), -1});
    }
}

// Targets: an address, a SpecificResource with a source (an address or an
// object with an id) and selectors, or an array of them.
void readTargets(const Json& targetValue, NoteRecord& record)
{
    // Quotes are gathered from all targets, but address and title keep the first value that is not
    // empty. A caller that has set them beforehand therefore keeps its own, and a target without
    // an address leaves the place to the next one.
    for (const Json* target : itemsOf(targetValue)) {
        QString source;
        if (target->is_string()) {
            source = jsonText(*target);
        } else {
            const Json& s = jsonMember(*target, "source");
            source = s.is_string() ? jsonText(s) : jsonText(jsonMember(s, "id"));
            if (source.isEmpty())
                source = jsonText(jsonMember(*target, "id"));
            if (record.title.isEmpty())
                record.title = jsonText(jsonMember(*target, "dcterms:title"));
            readQuoteSelectors(jsonMember(*target, "selector"), record);
        }
        if (record.address.isEmpty())
            record.address = source;
    }
}

// Bodies: TextualBody objects (or bare strings) commenting, describing or
// without purpose make the text; those tagging make tags.
void readBodies(const Json& annotation, NoteRecord& record)
{
    // "bodyValue" comes first, then the bodies in their order, one below the other. Any purpose
    // other than "tagging" counts as text.
    QStringList texts;
    if (const QString value = jsonText(jsonMember(annotation, "bodyValue")); !value.isEmpty())
        texts << value;
    for (const Json* body : itemsOf(jsonMember(annotation, "body"))) {
        if (body->is_string())
            continue; // an address of a body elsewhere: nothing to read here
        const QString purpose = jsonText(jsonMember(*body, "purpose"));
        const QString value = jsonText(jsonMember(*body, "value"));
        if (purpose == QLatin1String("tagging"))
            addTag(record, value);
        else if (!value.trimmed().isEmpty())
            texts << value;
    }
    record.text = texts.join(u'\n');
}

NoteRecord w3cNote(const Json& annotation)
{
    NoteRecord record;
    record.created = createdOf(annotation);
    readBodies(annotation, record);
    readTargets(jsonMember(annotation, "target"), record);
    return record;
}

NoteRecord hypothesisNote(const Json& annotation)
{
    NoteRecord record;
    record.created = createdOf(annotation);
    record.address = jsonText(jsonMember(annotation, "uri"));
    record.text = jsonText(jsonMember(annotation, "text"));
    for (const Json* tag : itemsOf(jsonMember(annotation, "tags")))
        addTag(record, jsonText(*tag));
    const std::vector<const Json*> titles = itemsOf(jsonMember(jsonMember(annotation, "document"), "title"));
    if (!titles.empty())
        record.title = jsonText(*titles.front());
    readTargets(jsonMember(annotation, "target"), record);
    return record;
}

// The annotations of a source in order, W3C collections and pages unpacked.
void collect(const Json& value, std::vector<const Json*>& out, int depth = 0)
{
    // The depth bounds the recursion: a collection at 0 has its first page at 1, that page's items
    // array at 2 and the annotations at 3. Since one call adds at most one entry itself, testing
    // the size on entry keeps the list within the maximum.
    if (depth > 4 || out.size() >= std::size_t(kMaxImportedNotes))
        return;
    if (value.is_array()) {
        for (const Json& item : value)
            collect(item, out, depth + 1);
        return;
    }
    if (!value.is_object())
        return;
    if (hasType(value, "AnnotationCollection")) {
        collect(jsonMember(value, "first"), out, depth + 1);
        collect(jsonMember(value, "items"), out, depth + 1);
        return;
    }
    if (hasType(value, "AnnotationPage")) {
        collect(jsonMember(value, "items"), out, depth + 1);
        collect(jsonMember(value, "next"), out, depth + 1);
        return;
    }
    // An object wrapping its annotations in one of these arrays is unpacked; without such an array
    // it is itself taken as a candidate, and the caller decides whether it is an annotation.
    for (const char* list : {"rows", "annotations"}) {
        if (jsonMember(value, list).is_array()) {
            collect(jsonMember(value, list), out, depth + 1);
            return;
        }
    }
    out.push_back(&value);
}
} // namespace

AnnotationImport readAnnotations(const QByteArray& json)
{
    AnnotationImport result;
    // Checked before parsing, so an oversized source costs no parse.
    if (json.size() > kMaxImportBytes) {
        result.problem = AnnotationImport::Problem::TooLarge;
        result.error = QStringLiteral("the source is larger than %1 MB").arg(kMaxImportBytes / (1024 * 1024));
        return result;
    }
    const Json root = parseJsonOrNull(json);
    if (!root.is_object() && !root.is_array()) {
        result.problem = AnnotationImport::Problem::NotJson;
        result.error = QStringLiteral("the source is no JSON array or object");
        return result;
    }
    // These point into `root`, which has to stay alive and unchanged through the loop below.
    std::vector<const Json*> annotations;
    collect(root, annotations);
    int notAnnotations = 0;
    for (const Json* annotation : annotations) {
        const bool w3c = hasType(*annotation, "Annotation");
        // The W3C type wins when an object has both it and a "uri".
        const bool hypothesis = !w3c && jsonMember(*annotation, "uri").is_string();
        if (!w3c && !hypothesis) {
            ++notAnnotations;
            continue;
        }
        NoteRecord record = w3c ? w3cNote(*annotation) : hypothesisNote(*annotation);
        // The text tested includes the quotes, so a bare highlight without a comment is still
        // imported.
        if (!isWebPage(record.address) || importedNoteText(record).trimmed().isEmpty()) {
            ++result.skipped;
            continue;
        }
        result.notes.push_back(std::move(record));
    }
    // Unrecognized objects are added to the count only after this test. Three objects with neither
    // type nor uri thus report that there are no annotations, with 3 skipped, while one real
    // annotation without a usable address sets no problem.
    if (result.notes.empty() && result.skipped == 0) {
        result.problem = AnnotationImport::Problem::NoAnnotations;
        result.error = QStringLiteral("the source holds no annotations");
    }
    result.skipped += notAnnotations;
    return result;
}

QString importedNoteText(const NoteRecord& record)
{
    QStringList lines;
    const QStringList textLines = record.text.split(u'\n');
    for (const QuoteRecord& quote : record.quotes) {
        const QString line = quoteLineOf(quote.exact);
        // A quote that the text already holds as a line of its own, or that an earlier quote gave,
        // is not repeated. The remaining quotes stand above the text.
        if (!line.isEmpty() && !textLines.contains(line) && !lines.contains(line))
            lines << line;
    }
    if (!record.text.trimmed().isEmpty())
        lines << record.text;
    return lines.join(u'\n');
}

QStringList importedStoredTags(const NoteRecord& record)
{
    // Tags already present as hashtags in the text are left out, so only those the text does not
    // carry are stored beside it.
    const QStringList carried = hashtagsOf(record.text);
    QStringList tags;
    for (const QString& tag : record.tags) {
        if (!containsTag(carried, tag))
            tags = withTag(tags, tag);
    }
    return tags;
}

} // namespace kestrova
