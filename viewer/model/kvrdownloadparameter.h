// Records of a managed tile download, passed by value between the settings dialog, the download
// manager, the task model and the tile threads.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QMetaType>
#include <QString>

#include "ekpoint.h"
#include "ektime.h"

namespace KVR {

// Inclusive tile range of one level in the Web Mercator grid (rows from the north).
struct KVRDownloadRangeBounds
{
    int nMinRow = 0;
    int nMaxRow = 0;
    int nMinCol = 0;
    int nMaxCol = 0;
};

// How far one tile thread got: its first tile identifies its list, the index is the position of
// its most recently finished tile. One row of the task file's progress table.
struct ThreadProgressParameter
{
    int nRow = 0;
    int nCol = 0;
    int nLevel = 0;
    int nProgressIndex = 0;
};

// One download task. Points is a plain pointer that copies share and never copy; whoever holds
// the record owns the array (the download manager frees it before export).
struct DownloadParameter
{
    QString OverZrcPath;
    QString BaseZrcPath;
    QList<int> LevelList;
    QList<KVRDownloadRangeBounds> RangeBoundsList;
    double Resolution = 0.0;
    quint64 TotleTileCount = 0;
    double TotleTileSize = 0.0;
    QString SavePath;
    bool IgnoreErrorTitle = false;
    bool ShutDown = false;
    int MaxThreadCount = 0;
    int DownloadOutputFormat = 0;
    QString TaskName;
    int DownloadCompressionOption = 60;
    int TiffBlock = 0;
    bool DeleteCache = true;
    bool StrictTailor = false;
    int PointCount = 0;
    EKC::EKPoint2d* Points = nullptr;
    int DownloadType = 0;
    EKC::EKTime DownloadTime;
};

// What the task model's export needs of a finished task.
struct KVRExportParameter
{
    int DownloadOutputFormat = 0;
    QList<int> LevelList;
    QList<KVRDownloadRangeBounds> RangeBoundsList;
    QString SavePath;
    QString TaskName;
    int DownloadCompressionOption = 60;
    int TiffBlock = 0;
    bool DeleteCache = true;
    quint64 TotleTileCount = 0;
};

// One tile from the moment the manager hands it to a tile thread until the model has stored it.
struct KVRTileDownloadResult
{
    int nRow = 0;
    int nCol = 0;
    int nImageX = 0;
    int nImageY = 0;
    int nLevel = 0;
    bool bStrictTailor = false;
    bool bNeedDownload = true;
    bool bSuccess = false;
    int nIndex = 0;
    QByteArray tileData;
    ThreadProgressParameter progress;
    QByteArray resultImage;
};

// The names the signals of the download use.
using ExportParameter = KVRExportParameter;
using TileDownloadResult = KVRTileDownloadResult;

} // namespace KVR

Q_DECLARE_METATYPE(KVR::DownloadParameter)
Q_DECLARE_METATYPE(KVR::KVRExportParameter)
Q_DECLARE_METATYPE(KVR::KVRDownloadRangeBounds)
Q_DECLARE_METATYPE(KVR::KVRTileDownloadResult)
Q_DECLARE_METATYPE(KVR::ThreadProgressParameter)
// The per-level result images travel as QMap<int, QImage*> (the model owns them).
Q_DECLARE_METATYPE(QImage*)
