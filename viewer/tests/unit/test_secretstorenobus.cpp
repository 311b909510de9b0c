/*
 * Checks that the keychain-backed store gives up quickly and leaves its outputs alone when no
 * session bus is set, and that the shared store instance can be swapped and put back.
 */
#include "tool/kvrsecretstore.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace KVR;

// Each ctest case is its own process, so this probe is the first of the run.
TEST(KeychainSecretStore, WithoutASessionBusIsUnavailableAtOnce)
{
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qunsetenv("DISPLAY");
    KVRKeychainSecretStore store;
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(store.IsAvailable());
    EXPECT_LT(timer.elapsed(), 1000);

    QString secret = "untouched";
    EXPECT_FALSE(store.Write("OrvantaViewer/login", "13800000000", "pw"));
    EXPECT_FALSE(store.Read("OrvantaViewer/login", "13800000000", secret));
    EXPECT_EQ("untouched", secret);
    // The timer has run since before the probe, so probe, write and read together must stay under
    // a second.
    EXPECT_LT(timer.elapsed(), 1000);
}

TEST(SecretStore, InstanceIsTheKeychainUnlessReplaced)
{
    KVRSecretStore* pDefault = KVRSecretStore::Instance();
    ASSERT_NE(nullptr, dynamic_cast<KVRKeychainSecretStore*>(pDefault));
    KVRKeychainSecretStore other;
    KVRSecretStore::SetInstance(&other);
    EXPECT_EQ(&other, KVRSecretStore::Instance());
    // Null brings back the same default object as before. It has to happen before other goes out
    // of scope, or the shared pointer would dangle.
    KVRSecretStore::SetInstance(nullptr);
    EXPECT_EQ(pDefault, KVRSecretStore::Instance());
}
