// Anchoring quotes on arbitrary page texts. The input is fields parted by
// 0x01: the page text the quotes were taken on, the text they are looked for
// on, then quotes (each a passage of the first text, or any text).
//
// Checks beyond "no crash": every place lies inside the text; a quote
// called exact or moved stands there word for word (blanks and case aside);
// a changed one scores at least the minimum; a quote taken on a text is
// found exactly on that same text.
#include "core/anchor/quote_anchor.h"
#include "core/anchor/quote_context.h"
#include "fuzz_support.h"

using namespace kestrova;
using namespace kestrova::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FieldReader fields(data, size, '\x01');
    const QString before = QString::fromUtf8(fields.nextOrEmpty());
    const QString after = QString::fromUtf8(fields.nextOrEmpty());
    std::vector<QuoteSelector> quotes;
    while (const std::optional<std::string_view> field = fields.next()) {
        if (quotes.size() >= 16)
            break;
        const QString text = QString::fromUtf8(*field);
        if (const std::optional<QuoteSelector> taken = quoteInPage(before, text)) {
            // Found where it was taken, on the same text.
            const Anchor same = anchorQuotes(before, {*taken}).front();
            KESTROVA_FUZZ_CHECK(same.status == AnchorStatus::exact && same.start == taken->position, text);
            quotes.push_back(*taken);
        } else {
            quotes.push_back(QuoteSelector{text, {}, {}, -1});
        }
    }
    const std::vector<Anchor> anchors = anchorQuotes(after, quotes);
    KESTROVA_FUZZ_CHECK(anchors.size() == quotes.size(), QStringLiteral("one anchor per quote"));
    for (std::size_t i = 0; i < anchors.size(); ++i) {
        const Anchor& a = anchors[i];
        if (a.status == AnchorStatus::orphan) {
            KESTROVA_FUZZ_CHECK(a.start == -1, quotes[i].exact);
            continue;
        }
        KESTROVA_FUZZ_CHECK(0 <= a.start && a.start < a.end && a.end <= after.size(), quotes[i].exact);
        const QString found = foldText(QStringView(after).sliced(a.start, a.end - a.start));
        QString wanted = foldText(quotes[i].exact);
        if (wanted.endsWith(QChar(0x2026)) && !found.endsWith(QChar(0x2026)))
            wanted.chop(1);
        if (a.status == AnchorStatus::exact || a.status == AnchorStatus::moved)
            KESTROVA_FUZZ_CHECK(found == wanted, quotes[i].exact + QStringLiteral(" | ") + found);
        else
            KESTROVA_FUZZ_CHECK(a.score >= kMinScore, quotes[i].exact);
    }
    return 0;
}
