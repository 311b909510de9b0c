#include "kvrpicmodel.h"

#include <QDateTime>

namespace KVR {

namespace {

// The number written by n decimal digits; -1 when any of them is no digit.
int Digits(const QChar* text, int n)
{
    int value = 0;
    for (int i = 0; i < n; ++i) {
        const ushort c = text[i].unicode();
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

// The fixed pattern is read by hand: a GPX file holds one time per point, and the general
// date-time parser costs several times more than the local-time arithmetic itself.
QString AddSecondsToExifTime(const QString& time, int seconds)
{
    // yyyy:MM:dd HH:mm:ss
    if (time.size() != 19)
        return QString();
    const QChar* p = time.constData();
    if (p[4] != QLatin1Char(':') || p[7] != QLatin1Char(':') || p[10] != QLatin1Char(' ') ||
        p[13] != QLatin1Char(':') || p[16] != QLatin1Char(':'))
        return QString();
    const QDate date(Digits(p, 4), Digits(p + 5, 2), Digits(p + 8, 2));
    const QTime clock(Digits(p + 11, 2), Digits(p + 14, 2), Digits(p + 17, 2));
    if (!date.isValid() || !clock.isValid())
        return QString();
    const QDateTime local(date, clock, Qt::LocalTime);
    if (!local.isValid())
        return QString();

    const QDateTime later = local.addSecs(seconds);
    const QDate d = later.date();
    const QTime t = later.time();
    return QString::asprintf("%04d:%02d:%02d %02d:%02d:%02d", d.year(), d.month(), d.day(), t.hour(), t.minute(),
                             t.second());
}

} // namespace KVR
