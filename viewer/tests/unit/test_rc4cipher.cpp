/*
 * Checks RC4 encryption of texts to upper-case hex and back, against known vectors and on UTF-8
 * text. The text functions give an empty string for input they refuse, and cut the plain text at
 * its first zero byte. Where a test needs a zero inside the plain text, it calls the byte-level
 * RC4Crypt instead.
 */
#include "tool/kvrrc4cipher.h"

#include <QByteArray>
#include <gtest/gtest.h>

using namespace KVR;

TEST(RC4Cipher, MatchesPublishedVectorsBothWays)
{
    struct Case
    {
        const char* key;
        const char* plain;
        const char* cipher;
    };
    const Case cases[] = {
        {"Key", "Plaintext", "BBF316E8D940AF0AD3"},
        {"Wiki", "pedia", "1021BF0420"},
        {"Secret", "Attack at dawn", "459448701A190F4FA514250A38D4"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QString(c.cipher), EncryptRC4ToHex(c.plain, c.key)) << c.plain;
        EXPECT_EQ(QString(c.plain), DecryptRC4FromHex(c.cipher, c.key)) << c.cipher;
    }
}

TEST(RC4Cipher, RefusesCipherTextThatIsNotUpperCaseHexOfEvenLength)
{
    // Variants of the first vector: lower case, one digit short, a space inside, a G among the
    // digits, and a non-ASCII letter in place of the last two digits.
    for (const char* bad : {"bbf316e8d940af0ad3", "BBF316E8D940AF0AD", "BBF316 E8D940AF0AD3", "BBF316E8D940AF0AG3",
                            "BBF316E8D940AF0A\xC3\xA9"}) {
        EXPECT_TRUE(DecryptRC4FromHex(QString::fromUtf8(bad), "Key").isEmpty()) << bad;
    }
}

TEST(RC4Cipher, ChineseTextRoundTripsWithTwoDigitsPerUtf8Byte)
{
    const QString name = QString::fromUtf8("北京测绘用户");
    const QString key = "0f1e2d3c4b5a69788796a5b4c3d2e1f";
    const QString cipher = EncryptRC4ToHex(name, key);
    // Six characters of three UTF-8 bytes each make 18 bytes, so 36 digits.
    EXPECT_EQ(2 * name.toUtf8().size(), cipher.size());
    EXPECT_EQ(name, DecryptRC4FromHex(cipher, key));
    EXPECT_NE(cipher, EncryptRC4ToHex(name, "00112233445566778899aa"));
}

TEST(RC4Cipher, EmptyAndZeroCut)
{
    EXPECT_TRUE(EncryptRC4ToHex("", "Key").isEmpty());
    EXPECT_TRUE(DecryptRC4FromHex("", "Key").isEmpty());
    // The plain side ends at its first zero.
    EXPECT_EQ(EncryptRC4ToHex("ab", "Key"), EncryptRC4ToHex(QString::fromLatin1("ab\0cd", 5), "Key"));

    // A cipher text that deciphers to a zero byte is cut there.
    const unsigned char plain[] = {'a', 0, 'b'};
    const unsigned char key[] = {'K', 'e', 'y'};
    unsigned char cipher[3];
    int length = 0;
    // EncryptRC4ToHex would stop at the zero, so the cipher bytes are made directly.
    ASSERT_TRUE(RC4Crypt(plain, 3, key, 3, cipher, length));
    ASSERT_EQ(3, length);
    // toHex writes lower case, which DecryptRC4FromHex refuses.
    const QString hex = QString::fromLatin1(QByteArray(reinterpret_cast<char*>(cipher), 3).toHex().toUpper());
    EXPECT_EQ(QString("a"), DecryptRC4FromHex(hex, "Key"));
    // RC4 repeats the key over its state by the key's length, so a key of length 0 cannot be used.
    EXPECT_FALSE(RC4Crypt(plain, 3, nullptr, 0, cipher, length));
}
