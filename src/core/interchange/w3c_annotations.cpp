/*
 * Writes note records as one JSON-LD collection in a single forward pass over a shared JsonWriter.
 * notesAsW3c opens the collection and its one page, writeAnnotation adds an item per record, and
 * writeBody and writeTarget fill in that item's parts. Each helper writes exactly one complete
 * value, so its caller must have just written a key or be inside an array.
 */
#include "core/interchange/w3c_annotations.h"

#include "core/json/json_writer.h"

namespace kestrova {

namespace {
// A null quote stands for the whole page and leaves the selector out. Empty prefix and suffix are
// left out rather than written as empty texts, and the quote's position is not exported.
void writeTarget(JsonWriter& json, const NoteRecord& record, const QuoteRecord* quote)
{
    json.beginObject();
    json.key("type");
    json.value(u"SpecificResource");
    json.key("source");
    json.value(record.address);
    if (!record.title.isEmpty()) {
        json.key("dcterms:title");
        json.value(record.title);
    }
    if (quote) {
        json.key("selector");
        json.beginObject();
        json.key("type");
        json.value(u"TextQuoteSelector");
        json.key("exact");
        json.value(quote->exact);
        if (!quote->prefix.isEmpty()) {
            json.key("prefix");
            json.value(quote->prefix);
        }
        if (!quote->suffix.isEmpty()) {
            json.key("suffix");
            json.value(quote->suffix);
        }
        json.endObject();
    }
    json.endObject();
}

void writeBody(JsonWriter& json, const char16_t* purpose, const QString& value, bool markdown)
{
    json.beginObject();
    json.key("type");
    json.value(u"TextualBody");
    json.key("purpose");
    json.value(purpose);
    if (markdown) {
        json.key("format");
        json.value(u"text/markdown");
    }
    json.key("value");
    json.value(value);
    json.endObject();
}

void writeAnnotation(JsonWriter& json, const NoteRecord& record)
{
    json.beginObject();
    json.key("id");
    json.value(QStringLiteral("urn:kestrova:note:") + record.id);
    json.key("type");
    json.value(u"Annotation");
    json.key("motivation");
    json.value(u"commenting");
    if (record.created.isValid()) {
        json.key("created");
        // Qt's ISO text of a plain local time carries no offset, so the moment is first recast
        // with a fixed one. The offset is that of the moment itself, not of today: noon in July,
        // two hours ahead of UTC, ends in T12:00:00+02:00.
        json.value(record.created.toOffsetFromUtc(record.created.offsetFromUtc()).toString(Qt::ISODate));
    }
    json.key("body");
    json.beginArray();
    // The note's text is always the first body, even when empty; the tags follow as plain text
    // without a format.
    writeBody(json, u"commenting", record.text, true);
    for (const QString& tag : record.tags)
        writeBody(json, u"tagging", tag, false);
    json.endArray();
    json.key("target");
    // The shape follows the count: one object for no quote or a single one, an array from two
    // quotes on.
    if (record.quotes.empty()) {
        writeTarget(json, record, nullptr);
    } else if (record.quotes.size() == 1) {
        writeTarget(json, record, &record.quotes.front());
    } else {
        json.beginArray();
        for (const QuoteRecord& quote : record.quotes)
            writeTarget(json, record, &quote);
        json.endArray();
    }
    json.endObject();
}
} // namespace

QByteArray notesAsW3c(const std::vector<NoteRecord>& records, const QString& label)
{
    JsonWriter json;
    json.beginObject();
    json.key("@context");
    json.beginArray();
    json.value(u"http://www.w3.org/ns/anno.jsonld");
    // Declares the dcterms prefix, without which a JSON-LD reader could not resolve the
    // "dcterms:title" of the targets.
    json.beginObject();
    json.key("dcterms");
    json.value(u"http://purl.org/dc/terms/");
    json.endObject();
    json.endArray();
    json.key("type");
    json.value(u"AnnotationCollection");
    json.key("label");
    json.value(label);
    json.key("total");
    json.value(qint64(records.size()));
    json.key("first");
    json.beginObject();
    json.key("type");
    json.value(u"AnnotationPage");
    json.key("startIndex");
    json.value(qint64(0));
    json.key("items");
    json.beginArray();
    for (const NoteRecord& record : records)
        writeAnnotation(json, record);
    json.endArray();
    json.endObject();
    json.endObject();
    return json.text();
}

} // namespace kestrova
