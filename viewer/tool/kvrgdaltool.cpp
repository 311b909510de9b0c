/*
 * Merges SRTM height tiles into one GeoTIFF block and counts the bands of a raster. A merge sizes
 * the result from the first tile, then opens the tiles one at a time and copies their samples. The
 * result grows under a temporary path and is moved into place only after it closed without an
 * error. The steps pass handles, sizes and paths through members, so MergeSRTMTiles has to set
 * these before it calls CreateEmptyResultFile and CopyTileToResult.
 */
#include "tool/kvrgdaltool.h"

#include "ekfile.h"
#include "ekgdalenv.h"
#include "tool/kvrfiletool.h"

#include <cpl_error.h>

#include <QDebug>
#include <QFile>
#include <QRegularExpression>

#include <cstdlib>
#include <vector>

namespace KVR {
namespace {

constexpr int kRows = 4;
constexpr int kColumns = 6;
constexpr int kTiles = kRows * kColumns;
// Larger than any SRTM tile (3601 samples for one arc-second); a header claiming more is refused
// before its buffer is allocated.
constexpr int kMaxTileSide = 10000;

GDALDatasetH OpenReadOnly(const QString& path)
{
    return EKC::EKGdalEnv::Open(path.toUtf8().constData(), GDAL_OF_RASTER | GDAL_OF_READONLY);
}

} // namespace

// The path is still set here only if a merge did not run to its end. The datasets are closed
// first, because closing writes pending blocks and an open file cannot be deleted on every
// platform.
KVRGDALTool::~KVRGDALTool()
{
    CloseAll();
    if (!m_strTempPath.isEmpty())
        QFile::remove(m_strTempPath);
}

int KVRGDALTool::GetRasterCount(const QString& path)
{
    GDALDatasetH dataset = EKC::EKGdalEnv::Open(path.toLocal8Bit().constData(), GDAL_OF_RASTER | GDAL_OF_READONLY);
    if (!dataset)
        return 0;
    const int count = GDALGetRasterCount(dataset);
    GDALClose(dataset);
    return count;
}

bool KVRGDALTool::BlockOrigin(const QString& strBlock, int& nSouth, int& nWest)
{
    static const QRegularExpression pattern(QStringLiteral("^([A-Za-z])([0-9]{1,2})$"));
    const QRegularExpressionMatch match = pattern.match(strBlock);
    // Both outputs keep their old values when the name does not match.
    if (!match.hasMatch())
        return false;
    const QChar letter = match.captured(1).at(0);
    // "J" is position 9, so its band starts at 4 * 9 = 36 degrees north. "a" is position 0 and
    // gives -4, the band from 4 degrees south up to the equator.
    const int position = letter.toUpper().unicode() - 'A';
    // Upper case: bands north of the equator; lower case: their southern mirror.
    nSouth = letter.isUpper() ? 4 * position : -4 * (position + 1);
    // Zone 1 starts at -180, zone 31 at 0 and zone 50 at 6 * 50 - 186 = 114 degrees.
    nWest = 6 * match.captured(2).toInt() - 186;
    return true;
}

// The letters carry the signs, so the numbers are absolute and zero counts as north or east: (-4,
// -6) gives "S04W006.hgt" and (0, 0) gives "N00E000.hgt".
QString KVRGDALTool::TileName(int nSouth, int nWest)
{
    return QStringLiteral("%1%2%3%4.hgt")
        .arg(nSouth < 0 ? 'S' : 'N')
        .arg(std::abs(nSouth), 2, 10, QLatin1Char('0'))
        .arg(nWest < 0 ? 'W' : 'E')
        .arg(std::abs(nWest), 3, 10, QLatin1Char('0'));
}

bool KVRGDALTool::MergeSRTMTiles(const QStringList& lstTiles, const QString& strResultPath)
{
    // Handles left by an earlier run are released before the members are set anew.
    CloseAll();
    m_lstTiles = lstTiles;
    m_strResultPath = strResultPath;
    if (m_lstTiles.isEmpty())
        return false;
    EKC::EKGdalEnv::Init();
    m_pDriver = GDALGetDriverByName("GTiff");
    if (!m_pDriver || !CreateEmptyResultFile())
        return false;

    int south = 0;
    int west = 0;
    const QString block = KVRFileTool::GetBaseName(m_strResultPath);
    if (!BlockOrigin(block, south, west))
        qWarning() << "Not an SRTM block name:" << block;
    const QString folder = KVRFileTool::GetFileDir(m_lstTiles.first());
    for (int i = 0; i < kRows; ++i) {
        for (int k = 0; k < kColumns; ++k) {
            // Counts from the south-west corner eastwards, then northwards: row 1, column 2 is
            // tile 8.
            const int n = kColumns * i + k;
            const QString path = folder + '/' + TileName(south + i, west + k);
            // A missing tile leaves the zeros the new file was created with.
            if (QFile::exists(path)) {
                m_pTileDataset = OpenReadOnly(path);
                if (m_pTileDataset && !CopyTileToResult(n))
                    qWarning() << "Tile not copied:" << path;
                if (m_pTileDataset)
                    GDALClose(m_pTileDataset);
                // Cleared so that CloseAll cannot close the same handle twice.
                m_pTileDataset = nullptr;
            }
            // Missing tiles are reported too, so the progress reaches 24 of 24.
            emit SignalConverProgress(n + 1, kTiles);
        }
    }

    // The last blocks are written on close; a full disk shows only as an error raised there.
    CPLErrorReset();
    GDALClose(m_pResultDataset);
    // Warnings rank below CE_Failure and do not spoil the result.
    const bool closed = CPLGetLastErrorType() < CE_Failure;
    m_pResultDataset = nullptr;
    const QString temp = m_strTempPath;
    // From here on the local copy is responsible for the temporary file, and the destructor no
    // longer deletes it.
    m_strTempPath.clear();
    // When closing failed, the commit is not tried and a file already at the result path is left
    // alone.
    if (!closed
        || !EKC::EKFile::CommitReplacing(temp.toUtf8().constData(), m_strResultPath.toUtf8().constData())) {
        qWarning() << "Cannot write" << m_strResultPath;
        QFile::remove(temp);
        return false;
    }
    return true;
}

bool KVRGDALTool::CreateEmptyResultFile()
{
    GDALDatasetH first = OpenReadOnly(m_lstTiles.value(0));
    if (!first)
        return false;
    // Neighbouring tiles share their edge samples, so one row and one column are dropped. A tile
    // of 1201 x 1201 samples counts as 1200 x 1200, which makes the result 7200 x 4800.
    m_nTileWidth = GDALGetRasterXSize(first) - 1;
    m_nTileHeight = GDALGetRasterYSize(first) - 1;
    // The text belongs to the dataset, so it is copied before GDALClose.
    const QString projection = QString::fromUtf8(GDALGetProjectionRef(first));
    GDALClose(first);
    if (m_nTileWidth < 1 || m_nTileHeight < 1 || m_nTileWidth > kMaxTileSide || m_nTileHeight > kMaxTileSide) {
        qWarning() << "Unusable tile size" << m_nTileWidth + 1 << "x" << m_nTileHeight + 1;
        return false;
    }

    m_strTempPath = QString::fromUtf8(EKC::EKFile::TemporaryPathFor(m_strResultPath.toUtf8().constData()).Cstr());
    m_pResultDataset = GDALCreate(m_pDriver, m_strTempPath.toUtf8().constData(), kColumns * m_nTileWidth,
                                  kRows * m_nTileHeight, 1, GDT_Int16, nullptr);
    if (!m_pResultDataset) {
        qDebug() << QStringLiteral("创建目标tif失败");
        m_strTempPath.clear();
        return false;
    }
    if (!projection.isEmpty())
        GDALSetProjection(m_pResultDataset, projection.toUtf8().constData());
    return true;
}

bool KVRGDALTool::CopyTileToResult(int n)
{
    if (!m_pTileDataset || !m_pResultDataset || GDALGetRasterCount(m_pTileDataset) < 1)
        return false;
    std::vector<GInt16> values(size_t(m_nTileWidth) * size_t(m_nTileHeight));
    // Reading from the top left with the reduced size leaves out the last row and column. The size
    // comes from the first tile; a smaller tile makes the read fail, and its place keeps the
    // zeros.
    if (GDALRasterIO(GDALGetRasterBand(m_pTileDataset, 1), GF_Read, 0, 0, m_nTileWidth, m_nTileHeight,
                     values.data(), m_nTileWidth, m_nTileHeight, GDT_Int16, 0, 0) != CE_None)
        return false;
    const int x = m_nTileWidth * (n % kColumns);
    // Raster rows run from north to south while n counts from the south, so the row is flipped.
    // With 1200-sample tiles, tile 0 lands at y = 3600 and tile 20 at x = 2400, y = 0.
    const int y = (kRows - 1 - n / kColumns) * m_nTileHeight;
    // Only tile 18, the north-west one, lands here. Its top left corner is also that of the
    // result, so its geotransform fits unchanged.
    if (x == 0 && y == 0) {
        double transform[6];
        if (GDALGetGeoTransform(m_pTileDataset, transform) == CE_None)
            GDALSetGeoTransform(m_pResultDataset, transform);
    }
    return GDALRasterIO(GDALGetRasterBand(m_pResultDataset, 1), GF_Write, x, y, m_nTileWidth, m_nTileHeight,
                        values.data(), m_nTileWidth, m_nTileHeight, GDT_Int16, 0, 0) == CE_None;
}

void KVRGDALTool::CloseAll()
{
    if (m_pTileDataset)
        GDALClose(m_pTileDataset);
    m_pTileDataset = nullptr;
    if (m_pResultDataset)
        GDALClose(m_pResultDataset);
    m_pResultDataset = nullptr;
}

} // namespace KVR
