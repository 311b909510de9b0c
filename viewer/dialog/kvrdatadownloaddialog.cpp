#include "dialog/kvrdatadownloaddialog.h"

#include <QCloseEvent>
#include <QLabel>
#include <QVBoxLayout>

#include "ekgeopolygon3d.h"
#include "model/kvrimporttaskinfo.h"

namespace KVR {

KVRDataDownLoadDialog::KVRDataDownLoadDialog(QWidget* parent)
    : QDialog(parent)
    , m_pSourceLabel(new QLabel(this))
{
    setWindowTitle(QStringLiteral("数据下载"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pSourceLabel);
    ApplyDownloadType();
}

KVRDataDownLoadDialog::~KVRDataDownLoadDialog() = default;

void KVRDataDownLoadDialog::ApplyDownloadType()
{
    m_pSourceLabel->setText(m_nDownloadType == 2 ? QStringLiteral("地形") : QStringLiteral("影像"));
}

QString KVRDataDownLoadDialog::GetSourceText() const
{
    return m_pSourceLabel->text();
}

void KVRDataDownLoadDialog::SetImportTaskInfo(KVRImportTaskInfo* pTaskInfo)
{
    m_pTaskInfo = pTaskInfo;
    if (pTaskInfo && pTaskInfo->bImported)
        SetRangeGeometry(pTaskInfo->pGeometry);
}

void KVRDataDownLoadDialog::SetRangeGeometry(EKC::EKGeometry* pGeometry)
{
    const auto* pArea = dynamic_cast<const EKC::EKGeoPolygon3D*>(pGeometry);
    m_pArea.reset(pArea ? new EKC::EKGeoPolygon3D(*pArea) : nullptr);
}

void KVRDataDownLoadDialog::closeEvent(QCloseEvent* event)
{
    QDialog::closeEvent(event);
    emit SignalSetGUIEnabled(true);
    emit SignalDeleteDataDownLoadPoint();
}

} // namespace KVR
