#pragma once

#include "widget/kvrclouddatawidget.h"

#include "ekfeaturearray.h"

#include <QString>

namespace EKC {
class EKFeature;
}

namespace KVR {

// The cloud plots page: drawn features (markers, lines, polygons) travel as one cloud plot
// record each; downloads turn plot nodes back into features under 我的地标.
class KVRCloudPlotWidget : public KVRCloudDataWidget
{
    Q_OBJECT

public:
    explicit KVRCloudPlotWidget(QWidget* parent = nullptr);

    // Appends the page's root breadcrumb {root, "云端标绘"}.
    void InitNavigateBar(const QString& strRootGuid);

signals:
    // One plot has been stored in the cloud; carries "1".
    void SignalUploadFinished(QString strResult);

public slots:
    // Uploads one feature into the current folder; null features and features without geometry are skipped.
    void SlotSynchronizeCloudPlot(EKC::EKFeature* pFeature);
    // Uploads the features in order into the target (the current folder when empty), then lists it.
    void SlotSelectUploadFeatureEx(EKC::EKFeatureArray arFeatureArray, QString strTargetId);

protected slots:
    void SlotUpload() override;
    void SlotDownload() override;
    void SlotNewFloder() override;
    void SlotShare() override;
    void SlotMove() override;
    void SlotDoSearch() override;
};

} // namespace KVR
