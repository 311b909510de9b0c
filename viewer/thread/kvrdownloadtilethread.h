#pragma once

#include <QList>
#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <memory>

#include "model/kvrdownloadparameter.h"

namespace EKC {
class EKImageData;
}

namespace KVR {

// One tile worker of a managed download: fetches the upper and lower layer of every tile of
// its list through the engine's tile fetcher, composites, converts, cuts and encodes them, and
// reports each tile by SignalDownloadResult. Never touches the task file. Pausable between
// tiles; ends after the current tile once interruption is requested.
class KVRDownloadTileThread : public QThread
{
    Q_OBJECT
public:
    KVRDownloadTileThread();
    ~KVRDownloadTileThread() override;

    // Copies what the thread needs of the task; Points stays the caller's and must outlive the thread.
    void SetDownloadParameter(const DownloadParameter& stuDownloadParameter);
    void AppendTile(const KVRTileDownloadResult& tile) { m_tileList.append(tile); }
    const QList<KVRTileDownloadResult>& GetTileList() const { return m_tileList; }
    // First list position processed (the stored progress when a task is continued).
    void SetStartIndex(int nStartIndex) { m_nStartIndex = nStartIndex; }
    int GetStartIndex() const { return m_nStartIndex; }

    // Called on the GUI thread; take effect before the next tile.
    void Pause();
    void Resume();
    bool IsPaused();

signals:
    void SignalDownloadResult(TileDownloadResult stuSingleTileParameter);

protected:
    void run() override;

private:
    // A decoded tile and its format name (".png", ".jpeg", ".jpg", …).
    struct Tile
    {
        std::unique_ptr<EKC::EKImageData> image;
        QString format;
    };

    void FetchTile(Tile& tile, const QString& zrcPath, bool bHistory);
    // The output takes its pixels from one of the two, which are not used afterwards.
    Tile MergeTileLayers(Tile& upper, Tile& lower) const;
    void ConvertTile(Tile& tile) const;
    void CutTileToPolygon(EKC::EKImageData& image) const;
    QByteArray EncodeTile(const Tile& tile) const;

    int m_nCurLevel = 0;
    int m_nCurRow = 0;
    int m_nCurCol = 0;
    bool m_bCurStrictTailor = false;
    QList<KVRTileDownloadResult> m_tileList;
    QString m_strOverZrcPath;
    QString m_strBaseZrcPath;
    bool m_bIgnoreErrorTitle = false;
    int m_nDownloadCompressionOption = 60;
    int m_nPointCount = 0;
    const EKC::EKPoint2d* m_pPoints = nullptr;
    int m_nDownloadType = 0;
    EKC::EKTime m_downloadTime;
    int m_nStartIndex = 0;
    bool m_bPaused = false;
    QMutex m_pauseMutex;
    QWaitCondition m_resumeCondition;
};

} // namespace KVR
