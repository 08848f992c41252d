// Reading JSON from outside leniently: wrong types give the empty value,
// broken texts give null, and nothing throws.
#include "core/json/json_read.h"

#include <gtest/gtest.h>

#include <string>

using namespace kestrova;
using nlohmann::json;

// Each row goes through all three readers, so it also shows that none of them converts: the string
// "12" is text but no integer, and 12 is an integer but no text.
TEST(JsonRead, ValuesOfEveryTypeReadAsTextNumberAndTruth)
{
    const struct {
        const char* value;
        QString text;
        qint64 integer;
        bool isTrue;
    } cases[] = {
        {R"("12")", QStringLiteral("12"), -1, false},
        {R"("")", QString(), -1, false},
        {R"("Grüße")", QStringLiteral("Grüße"), -1, false},
        {"12", QString(), 12, false},
        {"-3", QString(), -3, false},
        {"12.0", QString(), 12, false},
        {"12.5", QString(), -1, false},
        {"9223372036854775807", QString(), 9223372036854775807LL, false},
        {"9223372036854775808", QString(), -1, false},   // one past qint64
        {"-9223372036854775808", QString(), qint64(-9223372036854775807LL - 1), false},
        {"1e300", QString(), -1, false},
        {"true", QString(), -1, true},
        {"false", QString(), -1, false},
        {"null", QString(), -1, false},
        {"[1]", QString(), -1, false},
        {R"({"a":1})", QString(), -1, false},
    };
    for (const auto& c : cases) {
        const json value = json::parse(c.value);
        // QString compares a null and an empty string as equal, so this does not tell the value ""
        // from a value that is no string.
        EXPECT_EQ(jsonText(value), c.text) << c.value;
        // The second argument comes back for whatever is no whole number within qint64: 12.0 reads
        // as 12, while 12.5 and 1e300 give -1.
        EXPECT_EQ(jsonInteger(value, -1), c.integer) << c.value;
        EXPECT_EQ(jsonIsTrue(value), c.isTrue) << c.value;
    }
}

TEST(JsonRead, MembersOfWhatIsNoObjectAreNull)
{
    const json object = json::parse(R"({"a":{"b":"x"},"n":null})");
    EXPECT_EQ(jsonText(jsonMember(jsonMember(object, "a"), "b")), QStringLiteral("x"));
    EXPECT_TRUE(jsonMember(object, "missing").is_null());
    // A missing member reads as null and null can be asked again, so lookups chain without a check
    // at each step.
    EXPECT_TRUE(jsonMember(jsonMember(object, "missing"), "b").is_null());
    EXPECT_TRUE(jsonMember(json::parse(R"(["a"])"), "a").is_null());
    EXPECT_TRUE(jsonMember(json("a"), "a").is_null());
    EXPECT_EQ(jsonKeys(jsonMember(object, "a")), QStringList{QStringLiteral("b")});
    EXPECT_TRUE(jsonKeys(json::parse("[1,2]")).isEmpty());
}

TEST(JsonRead, BrokenOrTooDeepTextsAreNull)
{
    // The last text opens 100000 arrays, which must give null rather than exhaust the stack. The
    // message shows at most 20 bytes of each text.
    for (const QByteArray& text : {QByteArray(), QByteArray("{"), QByteArray("{\"a\":1} x"), QByteArray("\"\xff\""),
                                   QByteArray("<html>502</html>"), QByteArray(100000, '[')})
        EXPECT_TRUE(parseJsonOrNull(text).is_null()) << text.left(20).toStdString();
    // Without this valid text, a parser that returned null for everything would pass.
    EXPECT_EQ(parseJsonOrNull(R"({"id":5})"), json::parse(R"({"id":5})"));
}

TEST(JsonRead, WritingReplacesInvalidUtf8InsteadOfThrowing)
{
    // The string is put in directly because parsing would reject the byte 0xFF. A plain dump() in
    // nlohmann::json throws on it.
    const json value = json::object({{"a", std::string("x\xff")}});
    // The single bad byte becomes the three bytes EF BF BD, which are U+FFFD in UTF-8.
    EXPECT_EQ(jsonCompact(value), QByteArray("{\"a\":\"x\xef\xbf\xbd\"}"));
    EXPECT_EQ(jsonIndented(json::object({{"a", 1}})), QByteArray("{\n    \"a\": 1\n}\n"));
}
