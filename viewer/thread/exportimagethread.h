// ExportImageThread: mosaics the downloaded terrain tiles of a range into GeoTIFF files.
#pragma once

#include <QString>
#include <QThread>

#include <atomic>
#include <memory>

#include "thread/tilefetchcontext.h"

namespace EKC {
class EKGeometry;
}

namespace KVR {

// One export per start; the owner sets the fields before starting it and polls the progress.
// SignalExportFinished comes at the end of every run, whatever happened.
class ExportImageThread : public QThread
{
    Q_OBJECT

public:
    explicit ExportImageThread(QObject* parent = nullptr);
    ~ExportImageThread() override;

    int m_nLevel = 10;
    QString m_strSavePath;
    TileFetchContext m_fetchContext; // its task folder is where the tiles lie and the mosaic goes
    int m_nSourceType = 0;           // 0 terrain
    std::unique_ptr<EKC::EKGeometry> m_pRangeGeometry;
    std::atomic<float> m_fProgress{0.0f};
    float m_fBlockSizeMB = 0.0f;
    bool m_bSingleFile = true;
    bool m_bWorldFile = true;
    bool m_bCompress = true;
    // Whether the last run wrote every file it set out to write.
    std::atomic<bool> m_bSucceeded{false};

signals:
    void SignalExportFinished();

protected:
    void run() override;
};

} // namespace KVR
