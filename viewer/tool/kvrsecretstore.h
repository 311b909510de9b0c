#pragma once

#include <QString>

namespace KVR {

// Where the viewer keeps passwords it remembers: never in its own files. One process-wide
// store, replaceable by tests; every call runs on the GUI thread.
class KVRSecretStore
{
public:
    virtual ~KVRSecretStore() = default;

    // False when nothing can be kept (no secret service, or it refused the probe).
    virtual bool IsAvailable() = 0;
    // True with the secret when the entry exists; secret is untouched otherwise.
    virtual bool Read(const QString& service, const QString& key, QString& secret) = 0;
    // True only when the secret service confirmed the write.
    virtual bool Write(const QString& service, const QString& key, const QString& secret) = 0;
    // True when the entry is gone afterwards (also when there was none).
    virtual bool Remove(const QString& service, const QString& key) = 0;

    // The store in use: the one set last, else the desktop keychain.
    static KVRSecretStore* Instance();
    // Replaces the store until the next call (not owned); nullptr restores the keychain.
    static void SetInstance(KVRSecretStore* pStore);
};

// The desktop secret service (freedesktop Secret Service over the session bus). Availability
// is probed once per store by reading a probe entry; every job waits at most 5 s; there is
// no fallback to a file in clear.
class KVRKeychainSecretStore : public KVRSecretStore
{
public:
    // The service and key of the probe read.
    static const char* const kProbeService; // "OrvantaViewer/login"
    static const char* const kProbeKey;     // "probe"
    static const int kJobWaitMs = 5000;

    bool IsAvailable() override;
    bool Read(const QString& service, const QString& key, QString& secret) override;
    bool Write(const QString& service, const QString& key, const QString& secret) override;
    bool Remove(const QString& service, const QString& key) override;

private:
    enum class Probe { NotYet, Available, Unavailable };
    Probe m_probe = Probe::NotYet;
};

} // namespace KVR
