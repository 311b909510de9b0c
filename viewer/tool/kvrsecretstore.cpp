/*
 * Keeps secrets in the desktop keychain and makes its asynchronous jobs look like plain calls.
 * Read, Write and Remove first ask IsAvailable, whose probe runs once and is remembered, then
 * build a job and pass it to RunJob. RunJob owns the job from then on and waits in a local event
 * loop, so timers, network replies and other events can run before a call returns. Instance hands
 * out the replacement store if one is set, otherwise a single keychain store.
 */
#include "tool/kvrsecretstore.h"

#include <QDebug>
#include <QEventLoop>
#include <QTimer>
#include <qt5keychain/keychain.h>

namespace KVR {

// The probe entry need not exist: a service that answers "not found" has answered, and counts as
// available.
const char* const KVRKeychainSecretStore::kProbeService = "OrvantaViewer/login";
const char* const KVRKeychainSecretStore::kProbeKey = "probe";

namespace {

KVRSecretStore* g_pSecretStore = nullptr;

// Starts the job, waits for it in a local loop and deletes it; text receives a read job's
// secret. A job still running at the time-out is left to finish and delete itself later:
// deleting it now would pull it from under the backend. A time-out counts as OtherError.
QKeychain::Error RunJob(QKeychain::Job* pJob, QString* pText = nullptr)
{
    // Without this the job would delete itself after finishing, before its error and text are read
    // below.
    pJob->setAutoDelete(false);
    pJob->setInsecureFallback(false);
    QEventLoop loop;
    bool bFinished = false;
    QObject::connect(pJob, &QKeychain::Job::finished, &loop, [&]() {
        bFinished = true;
        loop.quit();
    });
    // The loop is the timer's context, so a timer still pending when the loop is destroyed does
    // nothing.
    QTimer::singleShot(KVRKeychainSecretStore::kJobWaitMs, &loop, &QEventLoop::quit);
    pJob->start();
    // A job may finish inside start(); a quit sent before exec() has no effect, and the loop would
    // then run until the time-out. User input is held back so that a click cannot start another
    // action meanwhile.
    if (!bFinished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!bFinished) {
        // The lambda refers to locals of this call, so it must not run once the call has returned.
        QObject::disconnect(pJob, nullptr, &loop, nullptr);
        pJob->setAutoDelete(true);
        qWarning() << "Secret service job on" << pJob->service() << "did not finish in time";
        return QKeychain::OtherError;
    }
    const QKeychain::Error error = pJob->error();
    // A missing entry is an ordinary answer and is not logged.
    if (error != QKeychain::NoError && error != QKeychain::EntryNotFound)
        qWarning().noquote() << "Secret service job on" << pJob->service() << "failed:" << pJob->errorString();
    if (error == QKeychain::NoError && pText) {
        if (auto* pRead = qobject_cast<QKeychain::ReadPasswordJob*>(pJob))
            *pText = pRead->textData();
    }
    delete pJob;
    return error;
}

} // namespace

KVRSecretStore* KVRSecretStore::Instance()
{
    if (g_pSecretStore)
        return g_pSecretStore;
    // Created at the first call that needs it and kept until the program ends; callers must not
    // delete it.
    static KVRKeychainSecretStore keychain;
    return &keychain;
}

void KVRSecretStore::SetInstance(KVRSecretStore* pStore)
{
    g_pSecretStore = pStore;
}

// Either result is final for this object: after a failed or timed-out probe, a service that starts
// later goes unnoticed until a new store is made.
bool KVRKeychainSecretStore::IsAvailable()
{
    if (m_probe == Probe::NotYet) {
        auto* pJob = new QKeychain::ReadPasswordJob(QString::fromLatin1(kProbeService));
        pJob->setKey(QString::fromLatin1(kProbeKey));
        const QKeychain::Error error = RunJob(pJob);
        m_probe = error == QKeychain::NoError || error == QKeychain::EntryNotFound ? Probe::Available
                                                                                   : Probe::Unavailable;
        if (m_probe == Probe::Unavailable)
            qWarning() << "No secret service: passwords are not remembered";
    }
    return m_probe == Probe::Available;
}

bool KVRKeychainSecretStore::Read(const QString& service, const QString& key, QString& secret)
{
    if (!IsAvailable())
        return false;
    auto* pJob = new QKeychain::ReadPasswordJob(service);
    pJob->setKey(key);
    QString text;
    if (RunJob(pJob, &text) != QKeychain::NoError)
        return false;
    secret = text;
    return true;
}

// False does not prove that nothing was stored: a job that timed out keeps running and may still
// complete.
bool KVRKeychainSecretStore::Write(const QString& service, const QString& key, const QString& secret)
{
    if (!IsAvailable())
        return false;
    auto* pJob = new QKeychain::WritePasswordJob(service);
    pJob->setKey(key);
    pJob->setTextData(secret);
    return RunJob(pJob) == QKeychain::NoError;
}

bool KVRKeychainSecretStore::Remove(const QString& service, const QString& key)
{
    if (!IsAvailable())
        return false;
    auto* pJob = new QKeychain::DeletePasswordJob(service);
    pJob->setKey(key);
    const QKeychain::Error error = RunJob(pJob);
    return error == QKeychain::NoError || error == QKeychain::EntryNotFound;
}

} // namespace KVR
