/*
 * Enciphers text with RC4 into upper-case hexadecimal and turns it back. RC4 combines the data
 * with a key stream by XOR, so the same Crypt serves both directions. Failures return an empty
 * string, as does an empty plain text, so callers cannot tell the two apart.
 */
#include "kvrrc4cipher.h"

#include <QByteArray>

#include <utility>

namespace KVR {

namespace {

QByteArray BytesBeforeZero(QByteArray bytes)
{
    // Text ends at its first zero byte in both directions; whatever follows is dropped.
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return bytes;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    // Only upper-case digits count, matching what EncryptRC4ToHex writes; "ab" is refused.
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// RC4 over a whole byte array; false when the key is empty.
bool Crypt(const QByteArray& input, const QString& key, QByteArray& output)
{
    const QByteArray keyBytes = key.toUtf8();
    output = QByteArray(input.size(), '\0');
    int length = 0;
    if (!RC4Crypt(reinterpret_cast<const unsigned char*>(input.constData()), input.size(),
                  reinterpret_cast<const unsigned char*>(keyBytes.constData()), keyBytes.size(),
                  reinterpret_cast<unsigned char*>(output.data()), length))
        return false;
    output.truncate(length);
    return true;
}

} // namespace

bool RC4Crypt(const unsigned char* input, int inputLength, const unsigned char* key, int keyLength,
              unsigned char* output, int& outputLength)
{
    if (!input || !key || !output || keyLength <= 0 || inputLength < 0)
        return false;

    unsigned char s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = static_cast<unsigned char>(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        // A short key is repeated over the 256 steps, so the modulo relies on the length test
        // above. Key bytes past the 256th have no effect.
        j = (j + s[i] + key[i % keyLength]) & 0xFF;
        std::swap(s[i], s[j]);
    }

    int i = 0;
    int j = 0;
    for (int k = 0; k < inputLength; ++k) {
        i = (i + 1) & 0xFF;
        j = (j + s[i]) & 0xFF;
        std::swap(s[i], s[j]);
        // Each input byte is read before its output is written, so both may be the same buffer.
        output[k] = input[k] ^ s[(s[i] + s[j]) & 0xFF];
    }
    outputLength = inputLength;
    return true;
}

QString EncryptRC4ToHex(const QString& plainText, const QString& key)
{
    QByteArray cipher;
    if (!Crypt(BytesBeforeZero(plainText.toUtf8()), key, cipher))
        return QString();
    return QString::fromLatin1(cipher.toHex().toUpper());
}

QString DecryptRC4FromHex(const QString& cipherText, const QString& key)
{
    const int digits = cipherText.size();
    if (digits == 0 || digits % 2 != 0)
        return QString();

    QByteArray cipher(digits / 2, '\0');
    for (int k = 0; k < digits; k += 2) {
        const QChar high = cipherText.at(k);
        const QChar low = cipherText.at(k + 1);
        const int h = high.unicode() < 128 ? HexValue(high.toLatin1()) : -1;
        const int l = low.unicode() < 128 ? HexValue(low.toLatin1()) : -1;
        if (h < 0 || l < 0)
            return QString();
        // The digits "4" and "1" give 4 << 4 | 1, which is 0x41.
        cipher[k / 2] = static_cast<char>((h << 4) | l);
    }

    QByteArray plain;
    if (!Crypt(cipher, key, plain))
        return QString();
    return QString::fromUtf8(BytesBeforeZero(plain));
}

} // namespace KVR
