#pragma once

#include <QImage>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QSqlQuery>
#include <QString>
#include <QThread>

#include <atomic>
#include <memory>
#include <optional>

#include "model/kvrdownloadparameter.h"

namespace EKC {
class EKGeometry;
class EKGeoPolygon3D;
class EKImageData;
} // namespace EKC


namespace KVR {

class KVRDownloadTileThread;

// Owner of one managed download's task file (".zdt"): an MBTiles 1.1 SQLite file with the tables
// detail (the task description), result (one tile-state image per level) and progress (how far
// each tile thread got). Lives on a worker thread of its own and is driven only by the download
// manager's queued signals; it opens its file under a connection name no other model uses.
// Also holds the static Web Mercator tile geometry of the download.
class KVRDownloadTileModel : public QObject
{
    Q_OBJECT
public:
    explicit KVRDownloadTileModel(QObject* parent = nullptr);
    ~KVRDownloadTileModel() override;

    // ---- operations, run on the model's thread ----

    // Creates the task file (an existing one of the same path is removed first) and the result
    // images, then emits SignalSaveDownloadTaskFinished. The file stays open for the results.
    void SaveDownloadTask(DownloadParameter stuDownloadParameter);
    // Reads a task file and emits SignalReadDownloadTaskFinished; the file stays open.
    void ReadDownloadTask(QString strTaskFile);
    // Closes any open file and opens the record's task file, without a transaction.
    void OpenTaskDatabase(DownloadParameter stuDownloadParameter);
    // Buffers one result; commits at 1000 buffered results or when bImmediatelyCommit is set,
    // and then also closes the file.
    void SaveTileData(TileDownloadResult stuTileDownloadResult, bool bImmediatelyCommit);
    // Commits the buffered results and closes the file.
    void StopAndCommitCurData();
    // Turns the task file into the chosen result (MBTiles, GeoTIFF blocks or tile folders).
    void Export(ExportParameter stuExportParameter);
    // Commits an open transaction and closes the task file.
    void CloseTaskFile();

    // ---- shared with the GUI thread ----

    // Asks a running export to end before its next tile; it stays set.
    void Stop();
    // Held while the result images are recoloured; readers of their pixels hold it too.
    QMutex& LevelImageMutex() { return m_imageMutex; }
    // The result images by level; on the model's thread only (their pixels under LevelImageMutex).
    QMap<int, QImage*> GetLevelImages() const { return m_levelImageMap; }
    // The connection name of this model's task file.
    QString GetConnectionName() const { return m_strConnectionName; }
    // Results buffered and not yet committed.
    int GetBufferedResultCount() const { return m_bufferedResults.size(); }

    // ---- task file contents, usable on any text ----

    // The task description as Base64 of its XML document.
    static QByteArray WriteTaskDescription(const DownloadParameter& stuDownloadParameter);
    // Reads a description's XML (not Base64) into the record; fields it lacks keep their
    // values. A PointCount outside 0 … 1,000,000 gives no points; Points is new[].
    static void ReadTaskDescription(const QByteArray& xml, DownloadParameter& stuDownloadParameter);
    // A stored result image (Base64 of PNG) that decodes to exactly the range's size; null for
    // anything else (also when the range is too large to hold an image).
    static std::unique_ptr<QImage> DecodeResultImage(const QByteArray& base64, const KVRDownloadRangeBounds& range);
    // One stored tile as 256 × 256 pixels of bands (3 or 4) bytes, rows from the north and
    // bytes red, green, blue (alpha 255 when the tile has none); false for anything that does
    // not decode to a 256 × 256 picture of 3 or 4 bytes per pixel.
    static bool DecodeTilePixels(const QByteArray& tileData, int bands, unsigned char* pixels);
    // The task folder (SavePath followed directly by TaskName) and the task file in it.
    static QString GetTaskFolder(const QString& savePath, const QString& taskName);
    static QString GetTaskFilePath(const QString& savePath, const QString& taskName);
    // Tiles of a range (64-bit, 0 for an inverted range).
    static qint64 RangeColumns(const KVRDownloadRangeBounds& range);
    static qint64 RangeRows(const KVRDownloadRangeBounds& range);

    // ---- Web Mercator tile geometry ----

    static double GetGeometryCenterLatitude(EKC::EKGeometry* pGeometry);
    static void PolygonToWebMercator(EKC::EKGeoPolygon3D* pPolygon, EKC::EKPoint2d* pPoints);
    static double CalcGroundResolution(double dLatitude, int nLevel);
    static void CalcDownloadTileRange(EKC::EKGeometry* pGeometry, int nLevel, int& nMinRow, int& nMinCol,
                                      int& nMaxRow, int& nMaxCol);
    static void GetTileSizeEstimate(int nCompressionOption, double& dTileSize);
    static void CalcTileRing(int nLevel, int nCol, int nRow, EKC::EKPoint2d* pRing);
    // 0 apart, 1 overlapping (touching counts), 2 tile inside the polygon, 3 polygon inside the tile.
    static int ClassifyTileAgainstPolygon(int nLevel, int nCol, int nRow, const EKC::EKPoint2d* pPoints,
                                          int nPointCount);
    static QImage RenderTilePolygonMask(int nCol, int nRow, int nLevel, const EKC::EKPoint2d* pPoints,
                                        int nPointCount, int nSize);

    // ---- control of the download's threads, called on the GUI thread ----

    // Pauses (true) or resumes (false) every non-null running thread.
    static void PauseResumeThreads(const QList<KVRDownloadTileThread*>& threads, bool bPause);
    // A non-null running thread is quit and waited for; with bDelete it is then deleted and the
    // pointer set to null. A null or finished thread is left alone.
    static void StopThread(QThread*& pThread, bool bDelete);
    // Every running thread is resumed when paused, asked to stop and waited for; every thread
    // is deleted and the list emptied.
    static void StopAndDeleteThreads(QList<KVRDownloadTileThread*>& threads);

signals:
    void SignalExportProgress(int nProgress);
    void SignalDeleteProgress(int nProgress);
    void SignalSaveDownloadTaskFinished(QMap<int, QImage*> levelImageMap);
    void SignalReadDownloadTaskFinished(DownloadParameter stuDownloadParameter, QMap<int, QImage*> levelImageMap,
                                        QList<ThreadProgressParameter> threadProgressList);

private:
    QString GetTaskFilePath(const DownloadParameter& stuDownloadParameter) const;
    void InitTaskDatabase(const DownloadParameter& stuDownloadParameter);
    void CreateTaskTables();
    void InsertMetadataToDatabase(const QString& name, const QString& format, int level,
                                  const KVRDownloadRangeBounds& range);
    void InsertDetailInfoToDatabase(const QByteArray& detail);
    void InsertResultImageToDatabase(const QMap<int, QImage*>& levelImageMap);
    void CreateResultImages(const DownloadParameter& stuDownloadParameter);
    void CommitTileResults();
    bool InsertTileDataToDatabase(const QList<KVRTileDownloadResult>& results);
    bool UpdateProgressInDatabase(const QList<KVRTileDownloadResult>& results);
    bool UpdateResultImageInDatabase(const QList<KVRTileDownloadResult>& results);
    QMap<int, QImage> UpdateResultImages(const QList<KVRTileDownloadResult>& results) const;
    void SetLevelImage(int level, std::unique_ptr<QImage> image);
    void ClearLevelImages();

    // Export steps (kvrdownloadtilemodelexport.cpp); false when the export ended early.
    bool ExportMBTFile(const KVRExportParameter& stuExportParameter);
    bool ExportTiffFile(const KVRExportParameter& stuExportParameter);
    bool ExportTileFile(const KVRExportParameter& stuExportParameter);
    void DeleteCacheFile(const KVRExportParameter& stuExportParameter);
    bool OpenTaskFileForExport(const KVRExportParameter& stuExportParameter);
    // The tile query of the exports on the open task file.
    std::optional<QSqlQuery> PrepareTileQuery() const;
    // Bytes of every row stored for a tile, in the order returned.
    QList<QByteArray> QueryTile(QSqlQuery& query, int level, int column, int row) const;

    QString m_strConnectionName;
    std::atomic<bool> m_bStop{false};
    QList<KVRTileDownloadResult> m_bufferedResults;
    mutable QMutex m_imageMutex;
    QMap<int, QImage*> m_levelImageMap;
};

} // namespace KVR
