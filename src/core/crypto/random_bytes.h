#pragma once
#include <QByteArray>

namespace kestrova {

// `count` bytes from the operating system's secure random source; throws
// CryptoError if it fails.
QByteArray randomBytes(int count);

} // namespace kestrova
