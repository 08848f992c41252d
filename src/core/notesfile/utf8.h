#pragma once
// Strict UTF-8.
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace kestrova {

// Malformed sequences, overlong forms, surrogates and code points above
// U+10FFFF give nullopt. A byte order mark is kept wherever it stands.
std::optional<QString> decodeUtf8Strict(QByteArrayView bytes);

} // namespace kestrova
