#pragma once
// The errors of the cryptographic primitives.
#include <stdexcept>

namespace kestrova {

class CryptoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The padding found after decryption is not valid PKCS#7: as a rule the key
// was wrong or the cipher text was damaged.
class BadPaddingError : public CryptoError {
public:
    using CryptoError::CryptoError;
};

} // namespace kestrova
