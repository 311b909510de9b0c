/*
 * Scans photos, gives them positions from a GPX track, and builds a KMZ with one marker per photo.
 * The scanning, writing, matching and marker loops run on a worker thread and answer by signals. A
 * track build has two halves. GenerateMarker fills a temporary folder and hands over loose
 * features, then GenerateTrackFile saves them as doc.kml, zips the folder and deletes it. The
 * halves share only the folder path, kept under a mutex, so the second must follow the first
 * before another build replaces that path.
 */
#include "kvrpicmodel.h"

#include "tool/kvrexiv2tool.h"
#include "tool/kvrfiletool.h"
#include "tool/kvrlayertool.h"
#include "tool/kvrpicturetool.h"

#include "ekdataset.h"
#include "ekfeature.h"
#include "ekfile.h"
#include "ekgeobbox.h"
#include "ekgeopoint3d.h"
#include "ekgeopolyline3d.h"
#include "ekiconpointstyle3d.h"
#include "eklayer.h"
#include "ektextstyle.h"

#include <JlCompress.h>

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QMutexLocker>
#include <QSize>
#include <QStringList>

#include <algorithm>
#include <exception>
#include <memory>

namespace KVR {

namespace {

// The number written by n decimal digits; -1 when any of them is no digit.
int Digits(const QChar* text, int n)
{
    // Works on the raw characters without building a substring: "07" gives 7 and "0a" gives -1.
    // The caller guarantees that n characters exist.
    int value = 0;
    for (int i = 0; i < n; ++i) {
        const ushort c = text[i].unicode();
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The engine's strings carry local 8-bit text here, so paths that come back from it are read with
// fromLocal8Bit to match.
EKC::EKString ToEK(const QString& text)
{
    return EKC::EKString(text.toLocal8Bit().constData());
}

// Where a marker's text is drawn and how, for every photo marker.
EKC::EKTextStyle MarkerTextStyle()
{
    EKC::EKTextStyle text;
    text.SetAlign(5);
    text.SetFontSize(20);
    text.SetFaceName(ToEK(QStringLiteral("宋体")));
    text.SetFontWeight(16);
    text.SetFontOutlineWeight(100);
    return text;
}

// The photos with a time, by time text when the line is drawn (stably: equal times keep the
// scan's order), followed by those without.
QList<KVRPicInfo> TrackOrder(const QList<KVRPicInfo>& pics, bool byTime)
{
    QList<KVRPicInfo> timed;
    QList<KVRPicInfo> untimed;
    for (const KVRPicInfo& pic : pics)
        (pic.strTime.isEmpty() ? untimed : timed).append(pic);
    // EXIF times have fixed width with the largest unit first, so comparing the texts compares the
    // moments: "2023:09:30 10:00:00" sorts before "2023:10:01 09:00:00". Without a line the scan's
    // order is kept, but untimed photos still move to the end.
    if (byTime)
        std::stable_sort(timed.begin(), timed.end(),
                         [](const KVRPicInfo& a, const KVRPicInfo& b) { return a.strTime < b.strTime; });
    return timed + untimed;
}

} // namespace

// The fixed pattern is read by hand: a GPX file holds one time per point, and the general
// date-time parser costs several times more than the local-time arithmetic itself.
QString AddSecondsToExifTime(const QString& time, int seconds)
{
    // yyyy:MM:dd HH:mm:ss
    if (time.size() != 19)
        return QString();
    // The separators are checked first, and the length test above makes every index up to 18
    // readable.
    const QChar* p = time.constData();
    if (p[4] != QLatin1Char(':') || p[7] != QLatin1Char(':') || p[10] != QLatin1Char(' ') ||
        p[13] != QLatin1Char(':') || p[16] != QLatin1Char(':'))
        return QString();
    const QDate date(Digits(p, 4), Digits(p + 5, 2), Digits(p + 8, 2));
    const QTime clock(Digits(p + 11, 2), Digits(p + 14, 2), Digits(p + 17, 2));
    // Rejects well-formed text that names no real moment, such as month 13, 30 February or hour
    // 25.
    if (!date.isValid() || !clock.isValid())
        return QString();
    const QDateTime local(date, clock, Qt::LocalTime);
    if (!local.isValid())
        return QString();

    // Adding on the full date-time does the carrying: "2023:12:31 23:59:50" plus 15 becomes
    // "2024:01:01 00:00:05". The sum is made in elapsed seconds, so across a daylight saving
    // change the clock text jumps with the local clock.
    const QDateTime later = local.addSecs(seconds);
    const QDate d = later.date();
    const QTime t = later.time();
    // Zero padding restores the exact 19-character form. Track lookups compare whole texts, so
    // "9:05:00" would never meet "09:05:00".
    return QString::asprintf("%04d:%02d:%02d %02d:%02d:%02d", d.year(), d.month(), d.day(), t.hour(), t.minute(),
                             t.second());
}

void AppendMatchedPicInfo(const QString& position, const KVRPicInfo& pic, QList<KVRPicInfo>& matched)
{
    const QStringList sections = position.split(QLatin1Char(';'));
    // Starts from an empty record instead of a copy of pic, so a position the photo already had
    // cannot survive where the track text lacks a section.
    KVRPicInfo info;
    info.strName = pic.strName;
    info.strTime = pic.strTime;
    info.strPath = pic.strPath;
    info.strLongitude = sections.value(0);
    info.strLatitude = sections.value(1);
    info.strAltitude = sections.value(2);
    matched.append(info);
}

// Works on texts only: each candidate second is turned into a key and looked up, which costs up to
// threshold lookups per direction for a photo without an exact hit. The caller's track grows by
// the interpolated points, so pass a copy if it must stay as read.
QList<KVRPicInfo> MatchPhotosToTrackByTime(int threshold, const QList<KVRPicInfo>& pics, QMap<QString, QString>& track)
{
    // The first key i = 1 .. threshold seconds away in direction (+1 or -1) that track holds.
    const auto nearest = [&](const QString& time, int direction) {
        for (int i = 1; i <= threshold; ++i) {
            // An unparsable photo time gives an empty key at every step, so the search finds no
            // neighbour for it.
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
        // A threshold of zero or less accepts exact hits only.
        if (threshold <= 0)
            continue;
        const QString after = nearest(time, 1);
        const QString before = nearest(time, -1);
        if (!after.isEmpty() && !before.isEmpty()) {
            // f is the photo's share of the way from before to after. With points at 12:00:00 and
            // 12:00:10 and a photo at 12:00:04, f is 0.4, so longitudes 10 and 20 give 14.
            const double f = double(seconds(time) - seconds(before)) / double(seconds(after) - seconds(before));
            const QStringList a = track.value(after).split(QLatin1Char(';'));
            const QStringList b = track.value(before).split(QLatin1Char(';'));
            QStringList values;
            for (int s = 0; s < 3; ++s) {
                const double vb = b.value(s).toDouble();
                const double va = a.value(s).toDouble();
                // Fixed notation keeps exponents out of the text; ten decimals are far finer than
                // GPS accuracy.
                values.append(QString::number(vb + (va - vb) * f, 'f', 10));
            }
            const QString position = values.join(QLatin1Char(';'));
            // The key was absent until now. A later photo of the same second hits it exactly, and
            // photos close by may take it as their nearest neighbour, so the order of pics can
            // influence the results.
            track.insert(time, position);
            AppendMatchedPicInfo(position, pic, matched);
        } else if (!after.isEmpty()) {
            // With a neighbour on one side only there is nothing to interpolate, so its position
            // is taken unchanged, up to threshold seconds off.
            AppendMatchedPicInfo(track.value(after), pic, matched);
        } else if (!before.isEmpty()) {
            AppendMatchedPicInfo(track.value(before), pic, matched);
        }
    }
    return matched;
}

void RegisterPicModelMetaTypes()
{
    // The names repeat the spelling used in the signal and slot declarations, without the
    // namespace, because connections made by signature text look types up by that spelling. An
    // unregistered type cannot be queued between threads.
    qRegisterMetaType<QList<KVRPicInfo>>("QList<KVRPicInfo>");
    qRegisterMetaType<FileInfoType>("FileInfoType");
    qRegisterMetaType<GenerateTrackParameter>("GenerateTrackParameter");
    qRegisterMetaType<PicTrackInfo>("PicTrackInfo");
    qRegisterMetaType<MatchTrackParameter>("MatchTrackParameter");
}

KVRPicModel::KVRPicModel(KVREngine* engine, QObject* parent) : QObject(parent), m_pEngine(engine) {}

// Call it directly, not through a queued connection: the worker's event loop does not run while a
// loop is busy, so a queued call would arrive after the work had ended. The flag is atomic for
// that reason.
void KVRPicModel::SetStopFlag()
{
    m_bStop = true;
}

// Emits the photo count first, then progress, then the kept photos. A missing or empty folder ends
// after the count of 0, and a stopped scan ends without the list, so a receiver must not wait for
// the list in those cases.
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
        // Sent before the photo is read, so photos dropped by a continue below still advance the
        // progress up to count.
        emit SignalProgressValue(i + 1);
        KVRPicInfo info;
        info.strName = photos[i].fileName();
        info.strPath = QDir::toNativeSeparators(photos[i].absoluteFilePath());
        // Captures info by reference, so it judges the texts as they stand after the EXIF read,
        // not as they are here.
        const auto placed = [&info] { return !info.strLongitude.isEmpty() && !info.strLatitude.isEmpty(); };
        switch (euInfoType) {
        case FileInfoGpsAndTime:
            // The position comes first so that the time is read only for photos that are kept. A
            // placed photo without a time stays in, with strTime empty.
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
    // count is the number of photos scanned, not kept: ten photos of which four are placed give 10
    // and a list of four.
    emit SignalPicInfoList(count, kept);
}

// The finished signal comes only after a full pass; a stop returns without it. Progress counts
// photos attempted, including those the tool could not write.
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
        // An unreadable track still answers, with an empty list, so the waiting dialog gets its
        // one signal.
        emit SignalMatchedPicInfoList(QList<KVRPicInfo>());
        return;
    }
    // The track is moved to the camera's clock instead of the photos to the logger's, so the
    // records keep their EXIF times. With a camera 30 seconds ahead the offset is 30, and the
    // point of 12:00:00 is found under 12:00:30.
    if (stuMatchTrackParameter.nClockOffset != 0) {
        // In ascending key order: a later key landing on an earlier shifted one replaces it.
        QMap<QString, QString> shifted;
        for (auto it = track.cbegin(); it != track.cend(); ++it)
            shifted.insert(AddSecondsToExifTime(it.key(), stuMatchTrackParameter.nClockOffset), it.value());
        track.swap(shifted);
    }
    emit SignalMatchedPicInfoList(MatchPhotosToTrackByTime(stuMatchTrackParameter.nTimeThreshold, listPicInfo, track));
}

void KVRPicModel::GenerateMarker(QString strSaveName, QList<KVRPicInfo> picInfoList, GenerateTrackParameter stuParameter)
{
    const QString folder = KVRFileTool::GetNewFilePath(strSaveName, false);
    {
        // Held for the assignment only, so the GUI thread never waits for the image work below.
        QMutexLocker lock(&m_tempFolderMutex);
        m_strTempFolder = folder;
    }
    const QString icons = folder + QStringLiteral("/icons");
    const QString files = folder + QStringLiteral("/files");
    // Missing folders are not reported: the markers then refer to files that are not there.
    QDir().mkdir(folder);
    QDir().mkdir(icons);
    QDir().mkdir(files);

    // Sorted before the loop because markers and track points are both appended in this order, and
    // the line later joins the points as they come.
    const QList<KVRPicInfo> pics = TrackOrder(picInfoList, stuParameter.bTrackLine);
    const EKC::EKTextStyle text = MarkerTextStyle();
    const int altitudeMode =
        stuParameter.bAbsoluteAltitude ? EKC::EKGeometry::ALTITUDE_ABSOLUTE : EKC::EKGeometry::ALTITUDE_CLAMP;
    const QString defaultIcon = icons + QStringLiteral("/DefaultIcon.png");

    PicTrackInfo result;
    for (int i = 0; i < pics.size(); ++i) {
        if (m_bStop) {
            // Nobody else will ever hold these.
            EKC::ReleaseFeatures(result.arrFeature);
            return;
        }
        const KVRPicInfo& pic = pics[i];
        // Must come before the packing step below, so that the copy in "files" carries the new
        // position too.
        if (stuParameter.bWriteGPS)
            KVRExiv2Tool::ModifyImageGPSInfo(pic);

        const EKC::EKPoint3d position(pic.strLongitude.toDouble(), pic.strLatitude.toDouble(),
                                      pic.strAltitude.toDouble());
        // Untimed photos get a marker but no place on the line.
        if (!pic.strTime.isEmpty())
            result.arrTrackPoint.Add(position);

        const QString baseName = KVRFileTool::GetBaseName(pic.strPath);
        auto marker = std::make_unique<EKC::EKGeoMarker>();
        marker->SetPosition(position);
        marker->SetAltitudeMode(altitudeMode);
        marker->SetText(ToEK(baseName));
        marker->SetName(ToEK(baseName));

        EKC::EKMarkerStyle3D style;
        if (stuParameter.bThumbnail) {
            // The path is relative to the temporary folder, where doc.kml will be saved, so it
            // still resolves inside the KMZ. The file itself is written through the full path.
            const QString icon = QStringLiteral("icons/") + baseName + QStringLiteral(".png");
            // A photo that does not decode gives no file; its marker still names it.
            const QImage thumbnail = MakeRoundThumbnail(pic.strPath, 32);
            if (!thumbnail.isNull())
                thumbnail.save(folder + QLatin1Char('/') + icon, "PNG");
            style.SetIconPath(ToEK(icon));
            style.SetIconScale(1.5f);
        } else {
            // Copied by the first marker that needs it; the rest share the one file.
            if (!QFileInfo::exists(defaultIcon))
                QFile::copy(QString::fromLocal8Bit(EKC::EKFile::GetAppPath().Cstr()) +
                                QStringLiteral("Resource/image/DefaultIcon.png"),
                            defaultIcon);
            style.SetIconPath(ToEK(QStringLiteral("icons/DefaultIcon.png")));
        }
        style.SetTextStyleCopy(&text);
        marker->SetStyleCopy(&style);

        // source is the file to measure and address is what the description links to. Unpacked,
        // both are the original's absolute path, so the pictures show only where that path exists.
        // Packed, the link is relative, such as files/a.jpg.
        QString source = pic.strPath;
        QString address = pic.strPath;
        if (stuParameter.bPackPhotos) {
            source = files + QLatin1Char('/') + pic.strName;
            KVRFileTool::CopyFile(pic.strPath, source, true);
            address = QStringLiteral("files/%1").arg(pic.strName);
        }
        QSize size;
        GetScaledPictureSize(source, size);

        auto* feature = new EKC::EKFeature();
        // The marker passes from the unique_ptr to the feature here; until then an early exit
        // would free it.
        feature->SetGeometryDirectly(marker.release());
        feature->SetDescription(
            ToEK(QStringLiteral("<img src=\"%1\" width=\"%2\" />").arg(address).arg(size.width())));
        result.arrFeature.Add(feature);
        emit SignalProgressValue(i + 1);
    }

    if (!pics.isEmpty()) {
        // Seeded from the first photo, since starting at 0 would stretch the extent to longitude
        // and latitude 0. Photos at longitudes 100 and 102 give 100 to 102; with no photos all
        // four stay 0.
        result.dMinLon = result.dMaxLon = pics[0].strLongitude.toDouble();
        result.dMinLat = result.dMaxLat = pics[0].strLatitude.toDouble();
        for (const KVRPicInfo& pic : pics) {
            const double lon = pic.strLongitude.toDouble();
            const double lat = pic.strLatitude.toDouble();
            result.dMinLon = std::min(result.dMinLon, lon);
            result.dMaxLon = std::max(result.dMaxLon, lon);
            result.dMinLat = std::min(result.dMinLat, lat);
            result.dMaxLat = std::max(result.dMaxLat, lat);
        }
    }
    emit SignalGenerateMarkerResult(result);
}

bool KVRPicModel::GenerateTrackFile(const PicTrackInfo& stuPicTrackInfo, const QString& strSavePath,
                                    const GenerateTrackParameter& stuParameter)
{
    // The short circuit guards the order: the folder is the only source of the archive, so it may
    // go only after the zip has been committed.
    return GenerateLayer(stuPicTrackInfo, strSavePath, stuParameter) &&
           CompressTempFolder(strSavePath, TempFolder()) && RemoveTempFolder();
}

bool KVRPicModel::GenerateLayer(const PicTrackInfo& stuPicTrackInfo, const QString& strSavePath,
                                const GenerateTrackParameter& stuParameter)
{
    Q_UNUSED(strSavePath);
    EKC::EKFeatureArray features = stuPicTrackInfo.arrFeature;
    KVRLayerTool tool(m_pEngine);
    EKC::EKLayer* layer = tool.CreateTempKmlLayer();
    if (!layer) {
        qDebug() << QStringLiteral("创建临时图层失败！");
        // No layer took the features, and the worker has given them up, so they are released here.
        EKC::ReleaseFeatures(features);
        return false;
    }
    layer->AddFeatures(features);
    // A feature the layer refused is still floating, and only this build knew it.
    for (EKC::EKint i = 0; i < features.GetSize(); ++i)
        if (features[i] && features[i]->IsFloating())
            features[i]->DecRef();

    EKC::EKArray<EKC::EKPoint3d> points = stuPicTrackInfo.arrTrackPoint;
    // A line needs two points; a single timed photo gives markers only.
    if (stuParameter.bTrackLine && points.GetSize() >= 2) {
        auto line = std::make_unique<EKC::EKGeoPolyline3D>();
        line->AddPoints(points.GetData(), int(points.GetSize()), 0);
        line->SetAltitudeMode(stuParameter.bAbsoluteAltitude ? EKC::EKGeometry::ALTITUDE_ABSOLUTE
                                                             : EKC::EKGeometry::ALTITUDE_CLAMP);
        auto* feature = new EKC::EKFeature();
        feature->SetName(ToEK(QStringLiteral("轨迹线")));
        feature->SetGeometryDirectly(line.release());
        if (!layer->AddFeature(feature))
            feature->DecRef();
    }

    if (EKC::EKDataset* dataset = layer->GetDataset()) {
        EKC::EKGeoBBox box;
        // The two calls order the same extent differently: the rectangle takes west, north, east,
        // south, while SetValue takes west, east, south, north.
        box.SetGeoBounds(EKC::EKRect2d(stuPicTrackInfo.dMinLon, stuPicTrackInfo.dMaxLat, stuPicTrackInfo.dMaxLon,
                                       stuPicTrackInfo.dMinLat));
        box.SetValue(stuPicTrackInfo.dMinLon, stuPicTrackInfo.dMaxLon, stuPicTrackInfo.dMinLat,
                     stuPicTrackInfo.dMaxLat, 0, 1);
        dataset->SetGeoBBox(box);
    }

    // Saved at the folder's root, beside "icons" and "files", because the markers' relative paths
    // start there.
    const bool saved = layer->SaveAs(ToEK(TempFolder() + QStringLiteral("/doc.kml")));
    if (!saved)
        qDebug() << "saving the photo track's doc.kml failed";
    // Runs after a failed save too, and must come after SaveAs because the features go with the
    // layer.
    tool.RemoveLayer(layer);
    return saved;
}

bool KVRPicModel::CompressTempFolder(const QString& strKmzPath, const QString& strFolder)
{
    if (strKmzPath.isEmpty() || strFolder.isEmpty())
        return false;
    // The zip is built under a separate name, so a failure leaves an existing KMZ at the target as
    // it was.
    const QString temp = QString::fromLocal8Bit(EKC::EKFile::TemporaryPathFor(ToEK(strKmzPath)).Cstr());
    try {
        // The last argument makes the zip recursive; without it the "icons" and "files" folders
        // would be left out.
        if (!JlCompress::compressDir(temp, strFolder, true)) {
            QFile::remove(temp);
            return false;
        }
    } catch (const std::exception&) {
        qDebug() << QStringLiteral("压缩文件异常");
        QFile::remove(temp);
        return false;
    }
    return EKC::EKFile::CommitReplacing(ToEK(temp), ToEK(strKmzPath));
}

bool KVRPicModel::RemoveTempFolder()
{
    const QString folder = TempFolder();
    try {
        // A folder that is already gone counts as removed, so calling this again does no harm.
        if (!folder.isEmpty() && QDir(folder).exists())
            KVRFileTool::RemoveDir(folder);
    } catch (const std::exception&) {
        qDebug() << QStringLiteral("移除临时文件异常");
        return false;
    }
    return true;
}

QString KVRPicModel::TempFolder() const
{
    // Returns a copy made under the lock, so the caller can use the path while the worker starts
    // another build.
    QMutexLocker lock(&m_tempFolderMutex);
    return m_strTempFolder;
}

} // namespace KVR
