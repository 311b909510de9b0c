#pragma once

#include "dialog/kvrbasedialog.h"
#include "model/kvrdownloadparameter.h"

#include <QList>

#include <memory>

namespace EKC {
class EKFeature;
class EKGeoPolygon3D;
} // namespace EKC

namespace KVR {

class KVREngine;
class KVRHistoryImageTool;
class KVRMainWindow;
class KVRSceneDataTreeWidget;
class KVRDownloadTaskSettingWidget;

// Configures one managed download task for a range picked on the globe, shows the resolution,
// tile count and size of the current choice, and hands the task to the download manager.
// The rest of the interface stays disabled while it is open.
class KVRDownloadTaskSettingDialog : public KVRBaseDialog
{
    Q_OBJECT

public:
    // The polygon is copied. nType 0 imagery or map, 1 history imagery. parent is the main
    // window (or none): parent of the download manager and receiver of the signals.
    KVRDownloadTaskSettingDialog(KVREngine* pEngine, EKC::EKGeoPolygon3D* pPolygon, KVRSceneDataTreeWidget* pTree,
                                 int nType, QWidget* parent);
    ~KVRDownloadTaskSettingDialog() override;

    bool BeforeClose() override;

    // The task for a start into that folder (ending with "/"); the caller owns its Points.
    DownloadParameter FillDownloadParameter(const QString& strSavePath) const;
    // The usage target of a task.
    QString UsageTarget(const DownloadParameter& task) const;

    int GetDownloadType() const { return m_nDownloadType; }
    KVRDownloadTaskSettingWidget* GetSettingWidget() const { return m_pSettingWidget; }
    EKC::EKFeature* GetRangeFeature() const { return m_pRangeFeature; }
    KVRHistoryImageTool* GetHistoryImageTool() const { return m_pHistoryTool.get(); }

signals:
    void SignalGUIEnabled(bool bEnabled);

public slots:
    void StartDownload();
    void SendUserOperation();
    void ZrcFileChanged();
    void DownloadLevelChanged();
    void ResultFormatChanged();
    void CompressionOptionChanged();

private:
    bool HasTargetLayer() const;
    void ShowPlaceholders();
    void UpdateResolution();
    void UpdateRangeBounds();
    void UpdateDownloadSize(int nCompressionOption, qint64 nTotalTiles);
    // The refusal text of a start with these levels; empty when they can be downloaded.
    QString CheckLevels() const;
    void OpenDownloadManager(const QString& strSavePath);
    EKC::EKGeoPolygon3D* RangeGeometry() const;

    KVREngine* m_pEngine;
    EKC::EKFeature* m_pRangeFeature = nullptr;
    // Holds the range when the scene took no feature.
    std::unique_ptr<EKC::EKFeature> m_pDetachedFeature;
    KVRSceneDataTreeWidget* m_pSceneDataTreeWidget;
    int m_nDownloadType;
    KVRMainWindow* m_pMainWindow;
    KVRDownloadTaskSettingWidget* m_pSettingWidget = nullptr;
    std::unique_ptr<KVRHistoryImageTool> m_pHistoryTool;
    QList<int> m_levels;
    QList<KVRDownloadRangeBounds> m_ranges;
    int m_nCompressionOption = 24;
    double m_dResolution = 0.0;
    qint64 m_nTotalTiles = 0;
    double m_dSizeEstimate = 0.0;
    DownloadParameter m_task;
    bool m_bClosed = false;
};

} // namespace KVR
