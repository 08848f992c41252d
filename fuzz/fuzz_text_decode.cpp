// The two replacement tables of the posts tab on arbitrary texts (read as
// UTF-16 code units, so that lone surrogates occur).
//
// Checks beyond "no crash": decodeAdress leaves a text that holds "://"
// unchanged, and decodeHtmlEntities leaves no line feed behind.
#include "core/site/wp_posts_feed.h"
#include "fuzz_support.h"

using namespace kestrova;
using namespace kestrova::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = utf16Units(std::string_view(reinterpret_cast<const char*>(data), size));

    const QString entities = decodeHtmlEntities(text);
    KESTROVA_FUZZ_CHECK(!entities.contains(u'\n'), entities);
    KESTROVA_FUZZ_CHECK(!entities.isNull(), QStringLiteral("null result"));

    const QString address = decodeAdress(text);
    if (text.contains(QLatin1String("://")))
        KESTROVA_FUZZ_CHECK(address == text, address);
    return 0;
}
