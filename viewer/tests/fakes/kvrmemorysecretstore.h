// A secret store kept in memory, for tests that remember logins or data-server passwords.
#pragma once

#include "tool/kvrsecretstore.h"

#include <QHash>
#include <QPair>
#include <QString>

namespace KVR {

// Entries in a map; can play a missing secret service or one whose writes fail.
class KVRMemorySecretStore : public KVRSecretStore
{
public:
    bool IsAvailable() override;
    bool Read(const QString& service, const QString& key, QString& secret) override;
    bool Write(const QString& service, const QString& key, const QString& secret) override;
    bool Remove(const QString& service, const QString& key) override;

    // Unavailable: every call fails and IsAvailable is false.
    void SetAvailable(bool bAvailable) { m_bAvailable = bAvailable; }
    // Available, but every write fails and changes nothing (a locked keyring).
    void SetWritesFail(bool bFail) { m_bWritesFail = bFail; }

    bool Contains(const QString& service, const QString& key) const;
    // Entries of one service.
    int Count(const QString& service) const;
    // Calls of Write, also the failed ones.
    int WriteCalls() const { return m_nWriteCalls; }

private:
    QHash<QPair<QString, QString>, QString> m_entries;
    bool m_bAvailable = true;
    bool m_bWritesFail = false;
    int m_nWriteCalls = 0;
};

// Makes a memory store the process's store for one scope.
class KVRScopedMemorySecretStore : public KVRMemorySecretStore
{
public:
    KVRScopedMemorySecretStore() { KVRSecretStore::SetInstance(this); }
    ~KVRScopedMemorySecretStore() override { KVRSecretStore::SetInstance(nullptr); }
};

} // namespace KVR
