#include "kvrpicmodel.h"

#include "tool/kvrexiv2tool.h"
#include "tool/kvrfiletool.h"

#include <QDir>

#include <QDateTime>
#include <QStringList>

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

void AppendMatchedPicInfo(const QString& position, const KVRPicInfo& pic, QList<KVRPicInfo>& matched)
{
    const QStringList sections = position.split(QLatin1Char(';'));
    KVRPicInfo info;
    info.strName = pic.strName;
    info.strTime = pic.strTime;
    info.strPath = pic.strPath;
    info.strLongitude = sections.value(0);
    info.strLatitude = sections.value(1);
    info.strAltitude = sections.value(2);
    matched.append(info);
}

QList<KVRPicInfo> MatchPhotosToTrackByTime(int threshold, const QList<KVRPicInfo>& pics, QMap<QString, QString>& track)
{
    // The first key i = 1 .. threshold seconds away in direction (+1 or -1) that track holds.
    const auto nearest = [&](const QString& time, int direction) {
        for (int i = 1; i <= threshold; ++i) {
            const QString key = AddSecondsToExifTime(time, direction * i);
            if (!key.isEmpty() && track.contains(key))
                return key;
        }
        return QString();
    };
    const auto seconds = [](const QString& key) {
        return QDateTime::fromString(key, QStringLiteral("yyyy:MM:dd HH:mm:ss")).toSecsSinceEpoch();
    };

    QList<KVRPicInfo> matched;
    for (const KVRPicInfo& pic : pics) {
        const QString& time = pic.strTime;
        const auto exact = track.constFind(time);
        if (exact != track.constEnd()) {
            AppendMatchedPicInfo(exact.value(), pic, matched);
            continue;
        }
        if (threshold <= 0)
            continue;
        const QString after = nearest(time, 1);
        const QString before = nearest(time, -1);
        if (!after.isEmpty() && !before.isEmpty()) {
            const double f = double(seconds(time) - seconds(before)) / double(seconds(after) - seconds(before));
            const QStringList a = track.value(after).split(QLatin1Char(';'));
            const QStringList b = track.value(before).split(QLatin1Char(';'));
            QStringList values;
            for (int s = 0; s < 3; ++s) {
                const double vb = b.value(s).toDouble();
                const double va = a.value(s).toDouble();
                values.append(QString::number(vb + (va - vb) * f, 'f', 10));
            }
            const QString position = values.join(QLatin1Char(';'));
            track.insert(time, position);
            AppendMatchedPicInfo(position, pic, matched);
        } else if (!after.isEmpty()) {
            AppendMatchedPicInfo(track.value(after), pic, matched);
        } else if (!before.isEmpty()) {
            AppendMatchedPicInfo(track.value(before), pic, matched);
        }
    }
    return matched;
}

void RegisterPicModelMetaTypes()
{
    qRegisterMetaType<QList<KVRPicInfo>>("QList<KVRPicInfo>");
    qRegisterMetaType<FileInfoType>("FileInfoType");
    qRegisterMetaType<GenerateTrackParameter>("GenerateTrackParameter");
    qRegisterMetaType<PicTrackInfo>("PicTrackInfo");
    qRegisterMetaType<MatchTrackParameter>("MatchTrackParameter");
}

KVRPicModel::KVRPicModel(KVREngine* engine, QObject* parent) : QObject(parent), m_pEngine(engine) {}

void KVRPicModel::SetStopFlag()
{
    m_bStop = true;
}

void KVRPicModel::GetPicInfo(QString strPicDir, FileInfoType euInfoType)
{
    QDir dir(strPicDir);
    if (strPicDir.isEmpty() || !dir.exists()) {
        emit SignalSetPicCount(0);
        return;
    }
    QFileInfoList photos;
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Files | QDir::NoSymLinks, QDir::Unsorted)) {
        const QString suffix = KVRFileTool::GetDotSuffix(entry.fileName()).toLower();
        if (suffix == QLatin1String(".png") || suffix == QLatin1String(".jpg") || suffix == QLatin1String(".jpeg"))
            photos.append(entry);
    }
    const int count = photos.size();
    emit SignalSetPicCount(count);
    if (count == 0)
        return;

    QList<KVRPicInfo> kept;
    for (int i = 0; i < count; ++i) {
        if (m_bStop)
            return;
        emit SignalProgressValue(i + 1);
        KVRPicInfo info;
        info.strName = photos[i].fileName();
        info.strPath = QDir::toNativeSeparators(photos[i].absoluteFilePath());
        const auto placed = [&info] { return !info.strLongitude.isEmpty() && !info.strLatitude.isEmpty(); };
        switch (euInfoType) {
        case FileInfoGpsAndTime:
            KVRExiv2Tool::ReadImageGPSInfo(info);
            if (!placed())
                continue;
            KVRExiv2Tool::ReadImageTimeInfo(info);
            break;
        case FileInfoGps:
            KVRExiv2Tool::ReadImageGPSInfo(info);
            if (!placed())
                continue;
            break;
        case FileInfoTime:
            KVRExiv2Tool::ReadImageTimeInfo(info);
            if (info.strTime.isEmpty())
                continue;
            break;
        default:
            break;
        }
        kept.append(info);
    }
    emit SignalPicInfoList(count, kept);
}

void KVRPicModel::WriteGPSInfo(QList<KVRPicInfo> picInfoList)
{
    for (int i = 0; i < picInfoList.size(); ++i) {
        if (m_bStop)
            return;
        // A photo that cannot be written is logged by the tool and skipped.
        KVRExiv2Tool::ModifyImageGPSInfo(picInfoList[i]);
        emit SignalProgressValue(i + 1);
    }
    emit SignalWriteGPSInfoFinished();
}

void KVRPicModel::PicMatchTrack(QString strFilePath, MatchTrackParameter stuMatchTrackParameter,
                                QList<KVRPicInfo> listPicInfo)
{
    QMap<QString, QString> track;
    if (!KVRFileTool::ReadGpxTrackPoints(strFilePath, track)) {
        emit SignalMatchedPicInfoList(QList<KVRPicInfo>());
        return;
    }
    if (stuMatchTrackParameter.nClockOffset != 0) {
        // In ascending key order: a later key landing on an earlier shifted one replaces it.
        QMap<QString, QString> shifted;
        for (auto it = track.cbegin(); it != track.cend(); ++it)
            shifted.insert(AddSecondsToExifTime(it.key(), stuMatchTrackParameter.nClockOffset), it.value());
        track.swap(shifted);
    }
    emit SignalMatchedPicInfoList(MatchPhotosToTrackByTime(stuMatchTrackParameter.nTimeThreshold, listPicInfo, track));
}

} // namespace KVR
