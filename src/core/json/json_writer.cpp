/*
 * Appends JSON text to one growing buffer, with commas, line breaks and indentation worked out
 * from a stack of open levels. Keys, values and opening brackets all pass through beforeValue,
 * which decides what has to separate them from what came before. Callers supply the structure: a
 * key before each value in an object, and an end for each begin.
 */
#include "core/json/json_writer.h"

#include <QString>

namespace kestrova {

void JsonWriter::newLine()
{
    out_ += '\n';
    out_.append(qsizetype(levels_.size()) * 2, ' ');
}

void JsonWriter::beforeValue()
{
    // A value after its key stays on the key's line; the key has already placed the comma and line
    // break for the pair.
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (levels_.empty())
        return;
    if (!levels_.back().empty)
        out_ += ',';
    levels_.back().empty = false;
    newLine();
}

void JsonWriter::open(char bracket)
{
    beforeValue();
    out_ += bracket;
    levels_.push_back({});
}

void JsonWriter::close(char bracket)
{
    // The level is popped before the line break so that the bracket lines up with the line that
    // opened it. An empty level closes on the same line, as []. At least one level must be open.
    const bool empty = levels_.back().empty;
    levels_.pop_back();
    if (!empty)
        newLine();
    out_ += bracket;
}

void JsonWriter::beginObject()
{
    open('{');
}

void JsonWriter::endObject()
{
    close('}');
}

void JsonWriter::beginArray()
{
    open('[');
}

void JsonWriter::endArray()
{
    close(']');
}

void JsonWriter::key(std::string_view name)
{
    // Runs before afterKey_ is set, so the key itself is separated from the member before it. The
    // name is written unescaped and must hold nothing that JSON would need escaped.
    beforeValue();
    out_ += '"';
    out_.append(name.data(), qsizetype(name.size()));
    out_ += "\": ";
    afterKey_ = true;
}

void JsonWriter::value(QStringView text)
{
    beforeValue();
    appendString(text);
}

void JsonWriter::value(std::string_view text)
{
    value(QString::fromUtf8(text.data(), qsizetype(text.size())));
}

void JsonWriter::value(qint64 number)
{
    beforeValue();
    out_ += QByteArray::number(number);
}

void JsonWriter::appendString(QStringView text)
{
    static const char hex[] = "0123456789abcdef";
    QString escaped;
    escaped.reserve(text.size() + 2);
    escaped += u'"';
    // Runs of plain characters go in whole; only what needs a word of its
    // own is written one by one.
    qsizetype run = 0;
    // Copies the plain characters from run up to end, then starts the next run behind the
    // character at end, which the caller writes in escaped form. For a"b, flush(1) copies a and
    // sets run to 2.
    const auto flush = [&](qsizetype end) {
        escaped.append(text.sliced(run, end - run));
        run = end + 1;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x20 && c != u'"' && c != u'\\' && !QChar::isSurrogate(c))
            continue;
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            ++i; // a pair stays as it is
            continue;
        }
        flush(i);
        // A surrogate that gets here has no partner and no valid UTF-8 form, so U+FFFD takes its
        // place.
        if (QChar::isSurrogate(c)) {
            escaped += QChar(QChar::ReplacementCharacter);
        } else if (c == u'"' || c == u'\\') {
            escaped += u'\\';
            escaped += QChar(c);
        } else {
            switch (c) {
            case '\n': escaped += QLatin1String("\\n"); break;
            case '\r': escaped += QLatin1String("\\r"); break;
            case '\t': escaped += QLatin1String("\\t"); break;
            case '\b': escaped += QLatin1String("\\b"); break;
            case '\f': escaped += QLatin1String("\\f"); break;
            default:
                escaped += QLatin1String("\\u00");
                escaped += QLatin1Char(hex[c >> 4]);
                escaped += QLatin1Char(hex[c & 0xF]);
            }
        }
    }
    // Copies the tail after the last escape; when the text ended in an escaped character, run
    // equals the size and nothing is added.
    flush(text.size());
    escaped += u'"';
    out_ += escaped.toUtf8();
}

} // namespace kestrova
