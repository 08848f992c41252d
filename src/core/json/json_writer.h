#pragma once
// JSON text written as it goes, for the long outputs (an export of every
// note) where building a whole tree first would cost more than the writing.
// Indented by two blanks per level, as nlohmann's dump(2) writes: an empty
// array or object is "[]" / "{}". Strings are written as UTF-8; quotation
// marks, backslashes and control characters are escaped, and a lone
// surrogate becomes U+FFFD.
#include <QByteArray>
#include <QStringView>

#include <string_view>
#include <vector>

namespace kestrova {

class JsonWriter {
public:
    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    // The name of the next member of the object being written.
    void key(std::string_view name);
    void value(QStringView text);
    void value(std::string_view text); // UTF-8
    void value(qint64 number);

    // The text written, with a line feed after it.
    QByteArray text() const { return out_ + '\n'; }

private:
    void beforeValue();
    void open(char bracket);
    void close(char bracket);
    void newLine();
    void appendString(QStringView text);

    struct Level {
        bool empty = true;
    };
    QByteArray out_;
    std::vector<Level> levels_;
    bool afterKey_ = false;
};

} // namespace kestrova
