// JSON written as it goes reads back, through the JSON parser, as what was written.
#include "core/json/json_read.h"
#include "core/json/json_writer.h"

#include <gtest/gtest.h>

using namespace kestrova;

TEST(JsonWriter, WritesWhatTheParserReadsBack)
{
    // Holds what JSON must escape, a character outside the BMP and a lone high surrogate, which
    // the '!' after it cannot complete to a pair. The blank after \x01 ends the hex escape.
    const QString tricky = QStringLiteral("quote \" backslash \\ tab\t nl\n ctl\x01 ü 🙂 ") + QChar(0xD800) + u'!';
    JsonWriter json;
    json.beginObject();
    json.key("text");
    json.value(tricky);
    json.key("empty");
    json.beginArray();
    json.endArray();
    json.key("list");
    json.beginArray();
    json.value(qint64(-7));
    // An empty object between two other values shows whether the commas of the outer list survive
    // a nested container.
    json.beginObject();
    json.endObject();
    json.value(std::string_view("utf-8 ä"));
    json.endArray();
    json.endObject();
    const QByteArray text = json.text();
    EXPECT_TRUE(text.endsWith("}\n"));
    EXPECT_TRUE(text.contains("\"empty\": []"));

    const nlohmann::json back = parseJsonOrNull(text);
    ASSERT_TRUE(back.is_object()) << text.toStdString();
    QString expected = tricky;
    // The emoji's own surrogates are D83D and DE42, so this replaces the lone one alone.
    expected.replace(QChar(0xD800), QChar(QChar::ReplacementCharacter)); // a lone surrogate is no text
    EXPECT_EQ(jsonText(back["text"]), expected);
    EXPECT_EQ(back["list"][0], -7);
    EXPECT_TRUE(back["list"][1].is_object());
    EXPECT_EQ(jsonText(back["list"][2]), QStringLiteral("utf-8 ä"));
    EXPECT_EQ(back.dump(), nlohmann::json::parse(text.toStdString()).dump());
}
