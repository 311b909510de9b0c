#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <gdal.h>

namespace KVR {

// Raster work done through GDAL outside the raster plug-ins: band counts, and the merge of the
// 24 one-degree SRTM tiles of a 6° × 4° block into one GeoTIFF.
class KVRGDALTool : public QObject
{
    Q_OBJECT

public:
    KVRGDALTool() = default;
    ~KVRGDALTool() override;

    // The band count of the raster at path, opened read-only (so no ".aux.xml" is written);
    // 0 when GDAL cannot open it as a raster.
    int GetRasterCount(const QString& path);

    // Writes the block named by the output's base name ("J50": band letter and zone) from the
    // tiles found in the folder of the first listed tile; missing tiles stay zero. The file is
    // written under a temporary name and appears only when complete. False when nothing was written.
    bool MergeSRTMTiles(const QStringList& lstTiles, const QString& strResultPath);
    // Creates the empty result sized from the first tile (less its repeated last row and column).
    bool CreateEmptyResultFile();
    // Copies the open tile into its place n (6 · row from the south + column from the west).
    bool CopyTileToResult(int n);

    // South-west corner in degrees of a block name; false for a name that is not one.
    static bool BlockOrigin(const QString& strBlock, int& nSouth, int& nWest);
    // "N36E114.hgt" for the tile whose south-west corner lies at (south, west).
    static QString TileName(int nSouth, int nWest);

signals:
    void SignalConverProgress(int nCurCount, int nTotalCount);

private:
    void CloseAll();

    GDALDatasetH m_pResultDataset = nullptr;
    GDALDriverH m_pDriver = nullptr;
    GDALDatasetH m_pTileDataset = nullptr;
    QStringList m_lstTiles;
    QString m_strResultPath;
    QString m_strTempPath;
    int m_nTileWidth = 0;
    int m_nTileHeight = 0;
};

} // namespace KVR
