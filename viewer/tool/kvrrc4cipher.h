#pragma once

#include <QString>

namespace KVR {

// RC4 stream cipher over bytes; enciphering and deciphering are the same operation.
bool RC4Crypt(const unsigned char* input, int inputLength, const unsigned char* key, int keyLength,
              unsigned char* output, int& outputLength);

// Enciphers the UTF-8 bytes of a text (up to its first zero) under a key, as upper-case hexadecimal.
QString EncryptRC4ToHex(const QString& plainText, const QString& key);

// The inverse of EncryptRC4ToHex; empty when the cipher text is not upper-case hexadecimal of even length.
QString DecryptRC4FromHex(const QString& cipherText, const QString& key);

} // namespace KVR
