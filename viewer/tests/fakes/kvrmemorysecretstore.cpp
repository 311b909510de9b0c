/*
 * Keeps secrets in a hash keyed by the pair of service and key, and lets two switches decide which
 * calls are refused, so that callers can be run against a store that is missing or cannot save.
 */
#include "kvrmemorysecretstore.h"

namespace KVR {

bool KVRMemorySecretStore::IsAvailable()
{
    return m_bAvailable;
}

bool KVRMemorySecretStore::Read(const QString& service, const QString& key, QString& secret)
{
    // A missing entry and an unavailable store end alike: false, with secret left as the caller
    // had it.
    const auto it = m_entries.constFind(qMakePair(service, key));
    if (!m_bAvailable || it == m_entries.constEnd())
        return false;
    secret = it.value();
    return true;
}

bool KVRMemorySecretStore::Write(const QString& service, const QString& key, const QString& secret)
{
    // Counted before the refusal below, so failed writes show in WriteCalls too.
    ++m_nWriteCalls;
    if (!m_bAvailable || m_bWritesFail)
        return false;
    m_entries.insert(qMakePair(service, key), secret);
    return true;
}

bool KVRMemorySecretStore::Remove(const QString& service, const QString& key)
{
    if (!m_bAvailable)
        return false;
    m_entries.remove(qMakePair(service, key));
    // Removing an entry that does not exist also succeeds.
    return true;
}

bool KVRMemorySecretStore::Contains(const QString& service, const QString& key) const
{
    // Ignores the switches, so a test can inspect entries while the store plays unavailable.
    return m_entries.contains(qMakePair(service, key));
}

int KVRMemorySecretStore::Count(const QString& service) const
{
    int count = 0;
    for (auto it = m_entries.constBegin(); it != m_entries.constEnd(); ++it)
        count += it.key().first == service ? 1 : 0;
    return count;
}

} // namespace KVR
