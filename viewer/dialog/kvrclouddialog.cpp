#include "dialog/kvrclouddialog.h"

#include "widget/kvrscenedatatreewidget.h"

#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace KVR {

KVRCloudDialog::KVRCloudDialog(QWidget* parent)
    : QDialog(parent)
    , m_pPages(new QStackedWidget(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("云端"));
    m_pPages->addWidget(new QLabel(QStringLiteral("云端数据"), this));
    m_pPages->addWidget(new QLabel(QStringLiteral("上传"), this));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pPages);
}

void KVRCloudDialog::SetSceneDataTreeWidget(KVRSceneDataTreeWidget* pTree)
{
    if (m_pTree)
        disconnect(this, nullptr, m_pTree, nullptr);
    m_pTree = pTree;
    if (!pTree)
        return;
    connect(this, &KVRCloudDialog::SignalAddDataToLayer, pTree, &KVRSceneDataTreeWidget::SlotAddDataToLayer);
    connect(this, &KVRCloudDialog::SignalRecordUserOperation, pTree,
            &KVRSceneDataTreeWidget::SignalRecordUserOperation);
}

void KVRCloudDialog::SetCurrentPage(int nPage)
{
    if (nPage >= 0 && nPage < m_pPages->count())
        m_pPages->setCurrentIndex(nPage);
}

int KVRCloudDialog::GetCurrentPage() const
{
    return m_pPages->currentIndex();
}

void KVRCloudDialog::SlotUploadLayer(QStringList strLayerFiles)
{
    m_pendingLayerFiles += strLayerFiles;
}

void KVRCloudDialog::SlotUploadPlot(EKC::EKFeatureArray features)
{
    for (int i = 0; i < int(features.GetSize()); ++i)
        m_pendingPlots.Add(features[i]);
}

void KVRCloudDialog::done(int nResult)
{
    QDialog::done(nResult);
    emit SignalSetGUIEnabled(true);
}

} // namespace KVR
