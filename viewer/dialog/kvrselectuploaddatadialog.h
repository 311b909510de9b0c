#pragma once

#include "widget/kvrtitlebanddialog.h"

#include "ekfeaturearray.h"

#include <QString>
#include <QStringList>

#include <memory>

class QLabel;
class QPushButton;

namespace KVR {

class KVRExpTreeWidget;
class KVRQTreeWidgetItem;
class KVRSceneDataTreeWidget;
class KVRTreeWidgetTool;

// Lets the user tick local data for a cloud upload: the scene's local vector file layers, or the
// plots of 我的地标 (no models, no folders). The list is a snapshot taken when the tree is set.
class KVRSelectUploadDataDialog : public KVRTitleBandDialog
{
    Q_OBJECT

public:
    explicit KVRSelectUploadDataDialog(QWidget* parent = nullptr);
    ~KVRSelectUploadDataDialog() override;

    // 1 or 2 layers, any other value plots; set before the tree.
    void SetDataType(int nDataType);
    // Not owned; fills the list.
    void SetSceneDataTreeWidget(KVRSceneDataTreeWidget* pSceneDataTree);

    KVRExpTreeWidget* GetTreeWidget() const { return m_pTreeWidget; }
    KVRQTreeWidgetItem* GetRootItem() const { return m_pRootItem; }

signals:
    // The ticked layers' data paths and an empty target (the page's current folder).
    void SignalUploadedLayerPath(QStringList strLayerPathList, QString strTargetID);
    void SignalUploadedFeature(EKC::EKFeatureArray arFeatureArray, QString strTargetId);

public slots:
    // Hands the ticked data to the page and closes.
    void SlotSynchronizeCloudData();

private:
    void InitUI();
    void InitContent();
    bool IsLayerList() const { return m_nDataType == 1 || m_nDataType == 2; }

    QLabel* m_pTitleLabel = nullptr;
    KVRExpTreeWidget* m_pTreeWidget = nullptr;
    QPushButton* m_pUploadButton = nullptr;
    KVRQTreeWidgetItem* m_pRootItem = nullptr;
    KVRSceneDataTreeWidget* m_pSceneDataTree = nullptr;
    std::unique_ptr<KVRTreeWidgetTool> m_pTreeWidgetTool;
    int m_nDataType = 2;
};

} // namespace KVR
