// The posts feed body and the post record on arbitrary answers.
//
// Input: the Content-Type header value, a line feed, then the body.
//
// Checks beyond "no crash, no undefined behaviour, no leak":
//  - parseWpPostsBody throws nothing but WpFetchError and
//    WpPost::fromJson nothing but WpPostFormatError;
//  - every field of a post is non-null text, toJson() can be written out,
//    and the excerpt holds no tag and no outer white space;
//  - a slug that is no JSON text is taken as its compact JSON text.
#include "core/site/wp_post.h"
#include "core/site/wp_posts_feed.h"
#include "fuzz_support.h"

#include <QRegularExpression>

using namespace kestrova;
using namespace kestrova::fuzz;

namespace {

void checkPost(const WpPost& p)
{
    for (const QString* field : {&p.title(), &p.content(), &p.slug(), &p.strURL(), &p.excerpt()})
        KESTROVA_FUZZ_CHECK(!field->isNull(), QStringLiteral("a field is null"));
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    KESTROVA_FUZZ_CHECK(!p.excerpt().contains(tag), p.excerpt());
    KESTROVA_FUZZ_CHECK(p.excerpt() == p.excerpt().trimmed(), p.excerpt());
    (void)p.toJson().dump(); // throws on text that is not UTF-8
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    silenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FieldReader fields(data, size, '\n');
    const QString contentType = QString::fromLatin1(bytes(fields.nextOrEmpty()));
    const QByteArray body = bytes(fields.rest());

    try {
        for (const WpPost& p : parseWpPostsBody(body, contentType))
            checkPost(p);
    } catch (const WpFetchError& e) {
        KESTROVA_FUZZ_CHECK(!e.message().isEmpty(), QStringLiteral("empty fetch error"));
    }

    // The record alone, on every object the body holds at its top level.
    const nlohmann::json json = nlohmann::json::parse(fields.rest(), nullptr, /*allow_exceptions=*/false);
    const auto convert = [](const nlohmann::json& item) {
        try {
            const WpPost post = WpPost::fromJson(item);
            checkPost(post);
            // A slug that is no text keeps its compact JSON text (the inputs
            // are small enough for the recursive writer to compare with).
            const auto slug = item.find("slug");
            if (slug != item.end() && !slug->is_null() && !slug->is_string())
                KESTROVA_FUZZ_CHECK(post.slug() == QString::fromStdString(slug->dump()), post.slug());
        } catch (const WpPostFormatError&) {
        }
    };
    if (json.is_object())
        convert(json);
    else if (json.is_array())
        for (const auto& item : json)
            convert(item);
    return 0;
}
