/*
 * Keeps one replaceable time function behind a mutex and asks it, or the system clock, for the
 * time.
 */
#include "tool/kvrclock.h"

#include <QMutex>
#include <QMutexLocker>

namespace KVR {

namespace {

QMutex& SourceMutex()
{
    static QMutex mutex;
    return mutex;
}

std::function<QDateTime()>& Source()
{
    static std::function<QDateTime()> source;
    return source;
}

} // namespace

QDateTime CurrentDateTime()
{
    std::function<QDateTime()> source;
    {
        QMutexLocker lock(&SourceMutex());
        source = Source();
    }
    // Called after the lock is released, so a source may itself call SetDateTimeSource without
    // deadlocking.
    return source ? source() : QDateTime::currentDateTime();
}

void SetDateTimeSource(std::function<QDateTime()> source)
{
    QMutexLocker lock(&SourceMutex());
    Source() = std::move(source);
}

} // namespace KVR
