// Runs inside a private session bus with an unlocked keyring (run-keyring-test.sh).
#include "tool/kvrsecretstore.h"

#include <QUuid>
#include <gtest/gtest.h>

using namespace KVR;

TEST(KeychainSecretStore, KeepsReadsBackAndRemovesSecretsInTheSessionKeyring)
{
    KVRKeychainSecretStore store;
    ASSERT_TRUE(store.IsAvailable());

    const QString service = "OrvantaViewer/login";
    // The random part makes the key new on each run, so the first read must miss even if an
    // earlier run left entries behind.
    const QString key = "13800000000-" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    // A marker value: a read that fails must leave its output argument as it was.
    QString secret = "untouched";
    EXPECT_FALSE(store.Read(service, key, secret));
    EXPECT_EQ("untouched", secret);

    struct Case { const char* what; QString value; };
    // All the values go under one key, so each write after the first is an overwrite. The last
    // replaces four characters by one, which would show any leftover tail of the longer value.
    const Case cases[] = {
        {"ascii", "s3cret!"},
        {"quotes and separators", "a'b\"c;d,e"},
        {"chinese", QString::fromUtf8("密码口令")},
        {"overwrite with a shorter one", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(store.Write(service, key, c.value));
        QString read;
        ASSERT_TRUE(store.Read(service, key, read));
        EXPECT_EQ(c.value, read);
    }

    // Entries of another service under the same key stay apart.
    const QString other = "OrvantaViewer/dataserver";
    // Written before the removal, so a Remove that looked at the key alone would take this entry
    // too and fail the read below.
    ASSERT_TRUE(store.Write(other, key, "other"));
    ASSERT_TRUE(store.Remove(service, key));
    QString read;
    EXPECT_FALSE(store.Read(service, key, read));
    ASSERT_TRUE(store.Read(other, key, read));
    EXPECT_EQ("other", read);
    EXPECT_TRUE(store.Remove(other, key));
    EXPECT_FALSE(store.Read(other, key, read));
}
