#pragma once
// Reading JSON that came from outside (answers of the site, files on disk)
// without trusting its shape: a member that is missing or of another type
// reads as the empty text, 0 or false, the way the readers here expect, and
// never throws. A text that is no JSON at all reads as null.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <string>

#include <nlohmann/json.hpp>

namespace kestrova {

// The JSON text, parsed with parseJsonWithDepthLimit; null when it is not
// JSON or nests too deep.
nlohmann::json parseJsonOrNull(const QByteArray& text);

// The member `name` of an object; null when `value` is no object or has no
// such member. The result lives as long as `value`.
const nlohmann::json& jsonMember(const nlohmann::json& value, const std::string& name);

// The text of a string, "" for anything else.
QString jsonText(const nlohmann::json& value);

// A whole number that fits in 64 bits (also one written as 12.0), else
// `otherwise`.
qint64 jsonInteger(const nlohmann::json& value, qint64 otherwise = 0);

// True only for the JSON value true.
bool jsonIsTrue(const nlohmann::json& value);

// The names of an object's members in their sorted order; empty for
// anything else.
QStringList jsonKeys(const nlohmann::json& value);

// `value` as compact JSON text. Invalid UTF-8 in a string is replaced
// rather than thrown about.
QByteArray jsonCompact(const nlohmann::json& value);

// `value` as JSON text indented by four blanks, ending in a line break.
QByteArray jsonIndented(const nlohmann::json& value);

} // namespace kestrova
