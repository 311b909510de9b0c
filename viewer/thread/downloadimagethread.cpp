/*
 * Works through a list of tile keys one by one, fetching each terrain tile that is not yet
 * complete on disk. Progress and failures go out through atomic counters, messages through a
 * signal. A stop takes effect before the next tile, leaving the done count short of the list.
 */
#include "thread/downloadimagethread.h"

#include "ekfile.h"
#include "thread/calcgeotilerange.h"
#include "thread/terraingeotiff.h"
#include "tool/kvronlinesettings.h"

namespace KVR {

DownLoadImageThread::DownLoadImageThread(QObject* parent)
    : QThread(parent)
    , m_strGeServerUrl(KVROnlineSettings::GoogleEarthServerBaseUrl())
{
}

void DownLoadImageThread::run()
{
    m_nDoneCount = 0;
    for (const QString& strKey : m_lstTileKeys) {
        if (m_bStop)
            return;
        int nRow = 0;
        int nCol = 0;
        if (!ParseGeoTileKey(strKey, nRow, nCol)) {
            ++m_nFailedCount;
            ++m_nDoneCount;
            continue;
        }
        // File names and messages use this row counted from the north, while the fetch below takes
        // the row from the key.
        const int nStoredRow = GeoTileStoredRow(m_nLevel, nRow);
        // Every tile starts again on the first base.
        m_fetchContext.m_strServerUrl1 = EKC::EKString(m_strGeServerUrl.toUtf8().constData());
        const EKC::EKString tifPath = m_fetchContext.TilePath(m_nLevel, nCol, nStoredRow, ".tif");
        if (EKC::EKFile::IsExist(tifPath)) {
            if (TerrainGeoTiff::IsCompleteTile(tifPath)) {
                ++m_nDoneCount;
                continue;
            }
            // A tile cut short by a crash or a full disk is fetched again.
            EKC::EKFile::Delete(tifPath);
        }

        const QString strTile = QString::number(nCol) + QLatin1Char('_') + QString::number(nStoredRow);
        const EKC::NetError result = m_fetchContext.FetchGeTerrainTile(m_nLevel, nRow, nCol);
        // Results 1 to 6 count as failures and are reported; a tile without data is reported but
        // not counted as failed; 8 and 9 are counted without a message.
        if (result >= 1 && result <= 6) {
            ++m_nFailedCount;
            emit SignalDownLoadErrorInfo(QStringLiteral("行列号") + strTile + QStringLiteral("的瓦片下载失败！"));
        } else if (result == EKC::EKNE_NO_DATA) {
            emit SignalDownLoadErrorInfo(QStringLiteral("行列号") + strTile
                                         + QStringLiteral("的瓦片服务器无数据，请检查你下载的级别！"));
        } else if (result == 8 || result == 9) {
            ++m_nFailedCount;
        }
        ++m_nDoneCount;
    }
}

} // namespace KVR
