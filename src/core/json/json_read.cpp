/*
 * Turns JSON text into values that can be read without checking their shape first. A failed parse
 * becomes null, and the readers answer null or an unexpected type with a plain default, so lookups
 * can be chained.
 */
#include "core/json/json_read.h"

#include "core/json/json_depth.h"

#include <cmath>
#include <limits>
#include <string>

namespace kestrova {

nlohmann::json parseJsonOrNull(const QByteArray& text)
{
    try {
        return parseJsonWithDepthLimit(std::string_view(text.constData(), std::size_t(text.size())));
    } catch (const std::exception&) {
        return nullptr;
    }
}

const nlohmann::json& jsonMember(const nlohmann::json& value, const std::string& name)
{
    // The returned reference needs a null that outlives the call. Null is no object, so a nested
    // lookup through a missing member ends here too.
    static const nlohmann::json none;
    if (!value.is_object())
        return none;
    const auto it = value.find(name);
    return it == value.end() ? none : *it;
}

QString jsonText(const nlohmann::json& value)
{
    return value.is_string() ? QString::fromStdString(value.get_ref<const std::string&>()) : QString();
}

qint64 jsonInteger(const nlohmann::json& value, qint64 otherwise)
{
    // The parser stores non-negative integers as unsigned; 2^63 cast unchecked would turn
    // negative, so it gives `otherwise`.
    if (value.is_number_integer() && value.is_number_unsigned())
        return value.get<quint64>() <= quint64(std::numeric_limits<qint64>::max()) ? qint64(value.get<quint64>())
                                                                                  : otherwise;
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_float()) {
        // Whole, and inside [-2^63, 2^63).
        const double d = value.get<double>();
        // NaN fails the first test and infinities fail the range, so the cast is defined: 12.0
        // gives 12, 12.5 gives `otherwise`.
        if (d == std::floor(d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0)
            return qint64(d);
    }
    return otherwise;
}

bool jsonIsTrue(const nlohmann::json& value)
{
    return value.is_boolean() && value.get<bool>();
}

QStringList jsonKeys(const nlohmann::json& value)
{
    QStringList keys;
    if (value.is_object())
        for (auto it = value.begin(); it != value.end(); ++it)
            keys << QString::fromStdString(it.key());
    return keys;
}

QByteArray jsonCompact(const nlohmann::json& value)
{
    // The default error handler would throw on invalid UTF-8.
    return QByteArray::fromStdString(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

QByteArray jsonIndented(const nlohmann::json& value)
{
    return QByteArray::fromStdString(value.dump(4, ' ', false, nlohmann::json::error_handler_t::replace) + '\n');
}

} // namespace kestrova
