#pragma once
// Small helpers shared by the fuzz targets.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace kestrova::fuzz {

// Stops with a message; libFuzzer records the input as a crash.
[[noreturn]] inline void fail(const char* what, const QString& detail = {})
{
    std::fprintf(stderr, "fuzz check failed: %s\n%s\n", what, qPrintable(detail));
    std::abort();
}

#define KESTROVA_FUZZ_CHECK(cond, detail) \
    do { \
        if (!(cond)) \
            ::kestrova::fuzz::fail(#cond, detail); \
    } while (0)

// The debug log goes through Qt's message handler; the targets do not need
// it on stderr (it would only slow them down).
inline void silenceQtMessages()
{
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
}

// Reads an input as a sequence of fields separated by one byte value.
class FieldReader {
public:
    FieldReader(const uint8_t* data, size_t size, char separator)
        : rest_(reinterpret_cast<const char*>(data), size), separator_(separator)
    {
    }

    // The next field, or nullopt when the input has no more fields (the last
    // field ends at the end of the input, after the last separator).
    std::optional<std::string_view> next()
    {
        if (done_)
            return std::nullopt;
        const size_t at = rest_.find(separator_);
        const std::string_view field = rest_.substr(0, at);
        if (at == std::string_view::npos)
            done_ = true;
        else
            rest_ = rest_.substr(at + 1);
        return field;
    }
    std::string_view nextOrEmpty() { return next().value_or(std::string_view()); }

    // Everything after the fields read so far.
    std::string_view rest() const { return done_ ? std::string_view() : rest_; }

private:
    std::string_view rest_;
    char separator_;
    bool done_ = false;
};

inline QByteArray bytes(std::string_view s)
{
    return QByteArray(s.data(), qsizetype(s.size()));
}

// Every pair of bytes as one UTF-16 code unit, so that lone surrogates and
// every other code unit can occur (an odd last byte is dropped).
inline QString utf16Units(std::string_view s)
{
    QString text(qsizetype(s.size() / 2), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(char16_t(uint8_t(s[size_t(2 * i)]) | (uint8_t(s[size_t(2 * i + 1)]) << 8)));
    return text;
}

} // namespace kestrova::fuzz
