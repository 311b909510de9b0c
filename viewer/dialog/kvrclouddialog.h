#pragma once

#include <QDialog>
#include <QStringList>

#include "ekfeaturearray.h"

class QStackedWidget;

namespace KVR {

class KVRSceneDataTreeWidget;

// The cloud drive: page 0 the data kept in the cloud, page 1 the uploads.
class KVRCloudDialog : public QDialog
{
    Q_OBJECT

public:
    explicit KVRCloudDialog(QWidget* parent);

    // Downloaded data goes to the tree's layer loading; records go through the tree.
    void SetSceneDataTreeWidget(KVRSceneDataTreeWidget* pTree);
    KVRSceneDataTreeWidget* GetSceneDataTreeWidget() const { return m_pTree; }
    void SetCurrentPage(int nPage);
    int GetCurrentPage() const;
    // What waits for the upload, in the order given.
    const QStringList& GetPendingLayerFiles() const { return m_pendingLayerFiles; }
    const EKC::EKFeatureArray& GetPendingPlots() const { return m_pendingPlots; }

public slots:
    // Both queue while the dialog stays hidden.
    void SlotUploadLayer(QStringList strLayerFiles);
    void SlotUploadPlot(EKC::EKFeatureArray features);

signals:
    void SignalSetGUIEnabled(bool bEnabled);
    void SignalAddDataToLayer(QStringList strPathList);
    void SignalRecordUserOperation(QString strOperation, QString strStatus, QString strTarget);

public:
    // Every way of closing ends here.
    void done(int nResult) override;

private:
    KVRSceneDataTreeWidget* m_pTree = nullptr;
    QStackedWidget* m_pPages;
    QStringList m_pendingLayerFiles;
    EKC::EKFeatureArray m_pendingPlots;
};

} // namespace KVR
