#pragma once

#include "model/kvrpicrecords.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>

#include <atomic>

namespace KVR {

class KVREngine;

// The work behind the photo dialogs, moved to a worker thread by its dialog: scanning a folder
// of photos, writing positions into photos, matching photos to a GPX track and building a photo
// track KMZ. The dialogs call its worker operations through queued connections and read the
// results from its signals; SetStopFlag and the KMZ writing are called from the GUI thread.
class KVRPicModel : public QObject
{
    Q_OBJECT
public:
    // engine (not owned) serves the track build's temporary layer.
    explicit KVRPicModel(KVREngine* engine, QObject* parent = nullptr);

    // Lists the photos (".png", ".jpg", ".jpeg", any case) directly in the folder, reads what
    // euInfoType asks of each and emits the photos it keeps.
    void GetPicInfo(QString strPicDir, FileInfoType euInfoType);
    // Writes each record's non-empty position texts into its photo.
    void WriteGPSInfo(QList<KVRPicInfo> picInfoList);
    // Matches the photos to the GPX track at strFilePath; emits SignalMatchedPicInfoList once.
    void PicMatchTrack(QString strFilePath, MatchTrackParameter stuMatchTrackParameter, QList<KVRPicInfo> listPicInfo);
    // Worker half of a track build: makes a time-named temporary folder beside strSaveName (the
    // KMZ path), fills its "icons" and "files" folders and emits one new marker feature per
    // photo, timed photos first. The features belong to the receiver of the result; a stopped
    // build releases those it made, emits nothing and leaves the folder.
    void GenerateMarker(QString strSaveName, QList<KVRPicInfo> picInfoList, GenerateTrackParameter stuParameter);

    // GUI half: GenerateLayer, CompressTempFolder and RemoveTempFolder, each only after the one
    // before succeeded. A failure leaves the temporary folder on disk and no KMZ written.
    bool GenerateTrackFile(const PicTrackInfo& stuPicTrackInfo, const QString& strSavePath,
                           const GenerateTrackParameter& stuParameter);
    // Saves the markers (and the track line) through a temporary KML layer of the scene as
    // "doc.kml" in the temporary folder; the layer takes the features and frees them when it
    // is removed again. False, with the layer gone, when no layer comes or the save fails.
    bool GenerateLayer(const PicTrackInfo& stuPicTrackInfo, const QString& strSavePath,
                       const GenerateTrackParameter& stuParameter);
    // Zips the folder's content into the archive at strKmzPath, replacing it only once the
    // archive is complete.
    bool CompressTempFolder(const QString& strKmzPath, const QString& strFolder);
    // Deletes the last build's temporary folder with its content.
    bool RemoveTempFolder();
    // Ends the running loop at its next step and every later one at once; never cleared.
    void SetStopFlag();

signals:
    void SignalProgressValue(int nProgress);
    void SignalGenerateMarkerResult(PicTrackInfo stuPicTrackInfo);
    void SignalSetPicCount(int nPicCount);
    void SignalPicInfoList(int nPicCount, QList<KVRPicInfo> listPicInfo);
    void SignalMatchedPicInfoList(QList<KVRPicInfo> listMatchedPicInfo);
    void SignalWriteGPSInfoFinished();

private:
    QString TempFolder() const;

    KVREngine* m_pEngine;
    std::atomic<bool> m_bStop{false};
    // Written by the worker's track build, read by the GUI thread.
    mutable QMutex m_tempFolderMutex;
    QString m_strTempFolder;
};

// Photo times are EXIF texts "yyyy:MM:dd HH:mm:ss" in local time. The text that many seconds
// later (earlier when negative), carrying into the next day, month or year; empty when the
// text does not parse.
QString AddSecondsToExifTime(const QString& time, int seconds);

// Appends to matched a photo record with pic's name, time and path and, as longitude, latitude
// and altitude, sections 0, 1 and 2 of the ";"-separated position text (empty where absent).
void AppendMatchedPicInfo(const QString& position, const KVRPicInfo& pic, QList<KVRPicInfo>& matched);

// Gives each photo the track position of its time: the point of that second, else one
// interpolated between the nearest points before and after within threshold seconds (and
// added to track, so later photos can use it), else the one neighbour found. track maps time
// keys to "longitude;latitude;elevation". Unmatched photos are left out; the rest keep their order.
QList<KVRPicInfo> MatchPhotosToTrackByTime(int threshold, const QList<KVRPicInfo>& pics, QMap<QString, QString>& track);

} // namespace KVR
