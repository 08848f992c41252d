/*
 * Turns one item of the posts feed into an immutable WpPost, and writes its five texts back out as
 * JSON. fromJson is strict about the shape of the item, "meta" and the rendered texts, where it
 * throws, and lenient about the details, which stay empty. The helpers hand out pointers into the
 * item, so it must outlive their use; the finished post holds its own texts.
 */
#include "core/site/wp_post.h"

#include "core/json/json_read.h"
#include "core/site/post_draft.h"
#include "core/site/post_id_map.h"

#include <QRegularExpression>

#include <optional>
#include <string>
#include <vector>

namespace kestrova {
namespace {

// A null and an empty QString compare equal but differ in isNull(); this turns the first into the
// second.
QString notNull(QString s)
{
    return s.isNull() ? QString(QLatin1String("")) : s;
}

QString fromStd(const std::string& s)
{
    return notNull(QString::fromStdString(s));
}

// The first usable text of a value: a non-blank text (trimmed), or the first
// element of a non-empty array, followed down through nested arrays.
std::optional<QString> nonEmpty(const nlohmann::json* value)
{
    // Only first elements are followed: [[" a "], "b"] gives "a", but ["", "b"] gives nothing.
    // Being a loop, it needs no extra stack for deep nesting.
    while (value && value->is_array() && !value->empty())
        value = &value->front();
    if (!value || !value->is_string())
        return std::nullopt;
    const QString text = fromStd(value->get_ref<const std::string&>()).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// nullptr means the member is absent; a member that is JSON null gives a valid pointer, so callers
// test for both.
const nlohmann::json* member(const nlohmann::json& object, const char* name)
{
    const auto it = object.find(name);
    return it == object.end() ? nullptr : &*it;
}

// Member "rendered" of the object member `name`.
QString rendered(const nlohmann::json& item, const char* name)
{
    const nlohmann::json* outer = member(item, name);
    if (!outer || outer->is_null())
        return notNull(QString());
    if (!outer->is_object())
        throw WpPostFormatError(std::string("feed item: \"") + name + "\" is not an object");
    const nlohmann::json* inner = member(*outer, "rendered");
    if (!inner || inner->is_null())
        return notNull(QString());
    if (!inner->is_string())
        throw WpPostFormatError(std::string("feed item: \"") + name + ".rendered\" is not a text");
    return fromStd(inner->get_ref<const std::string&>());
}

// The compact JSON text of a value, as value.dump() writes it, but without
// recursion: a feed may nest arrays a million levels deep, which would
// exhaust the stack of a recursive writer.
std::string compactJson(const nlohmann::json& value)
{
    // An open array or object and the next of its elements to write.
    struct Frame {
        const nlohmann::json* container;
        nlohmann::json::const_iterator next;
    };
    std::string out;
    std::vector<Frame> stack;
    // Writes a simple value whole, but of a container only the opening bracket; the loop below
    // writes the rest. For [1,{"a":2}] it writes "[", then "1", then "{" with a second frame on
    // the stack; that frame writes "a":2 and "}", and the first one closes with "]".
    auto write = [&](const nlohmann::json& v) {
        if (v.is_array() || v.is_object()) {
            out += v.is_array() ? '[' : '{';
            stack.push_back({&v, v.cbegin()});
        } else {
            out += v.dump();
        }
    };
    write(value);
    while (!stack.empty()) {
        Frame& top = stack.back();
        const nlohmann::json& container = *top.container;
        if (top.next == container.cend()) {
            out += container.is_array() ? ']' : '}';
            stack.pop_back();
            continue;
        }
        // A comma goes before each element except the first, so an empty container becomes [] or
        // {}.
        if (top.next != container.cbegin())
            out += ',';
        if (container.is_object()) {
            // Going through a JSON value gives the key its quotes and escapes.
            out += nlohmann::json(top.next.key()).dump();
            out += ':';
        }
        const nlohmann::json& element = *top.next;
        // Steps on before write(), whose push_back may move the frames and leave `top` dangling.
        ++top.next;
        write(element); // may grow the stack: `top` is not used after this
    }
    return out;
}

} // namespace

WpPost::WpPost(QString title, QString content, QString slug, QString strURL, QString excerpt,
               WpPostDetails details)
    : title_(notNull(std::move(title)))
    , content_(notNull(std::move(content)))
    , slug_(notNull(std::move(slug)))
    , strURL_(notNull(std::move(strURL)))
    , excerpt_(notNull(std::move(excerpt)))
    , details_(std::move(details))
{
}

WpPost WpPost::fromJson(const nlohmann::json& item)
{
    if (!item.is_object())
        throw WpPostFormatError("feed item is not a JSON object");

    // Static, so that `meta` can point to it just as it points into the item.
    static const nlohmann::json emptyObject = nlohmann::json::object();
    const nlohmann::json* meta = member(item, "meta");
    if (!meta || meta->is_null() || (meta->is_array() && meta->empty()))
        meta = &emptyObject;
    else if (!meta->is_object())
        throw WpPostFormatError("feed item: \"meta\" is not an object");

    QString slug;
    // The number 42 becomes "42". An absent or null slug leaves a null QString, which the
    // constructor turns into an empty one.
    if (const nlohmann::json* s = member(item, "slug"); s && !s->is_null())
        slug = s->is_string() ? fromStd(s->get_ref<const std::string&>()) : fromStd(compactJson(*s));

    std::optional<QString> strURL = nonEmpty(member(*meta, "strURL"));
    if (!strURL)
        strURL = nonEmpty(member(item, "strURL"));

    const QString title = rendered(item, "title");
    const QString content = rendered(item, "content");
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    // Tags go first, then the outer blanks: "<p> Hi </p>" becomes " Hi " and then "Hi". Trimming
    // first would keep the blanks inside the tags.
    const QString excerpt = rendered(item, "excerpt").remove(tag).trimmed();

    WpPostDetails details;
    // 0 stands for no usable id, as postIdFromJson gives only positive numbers.
    details.id = postIdFromJson(jsonMember(item, "id")).value_or(0);
    details.link = notNull(jsonText(jsonMember(item, "link")));
    details.status = notNull(jsonText(jsonMember(item, "status")));
    details.date = parseWpDateGmt(jsonText(jsonMember(item, "date_gmt")));

    return WpPost(title, content, slug, strURL.value_or(slug), excerpt, std::move(details));
}

// The ordered type keeps the order of insertion, where plain nlohmann::json sorts its members by
// name. The details are left out, and the result is no input for fromJson, which expects objects
// with "rendered" for the title, content and excerpt.
nlohmann::ordered_json WpPost::toJson() const
{
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["title"] = title_.toStdString();
    j["content"] = content_.toStdString();
    j["slug"] = slug_.toStdString();
    j["strURL"] = strURL_.toStdString();
    j["excerpt"] = excerpt_.toStdString();
    return j;
}

} // namespace kestrova
