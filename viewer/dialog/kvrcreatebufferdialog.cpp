#include "dialog/kvrcreatebufferdialog.h"

#include "ekgeometry.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QSpinBox>

namespace KVR {

KVRCreateBufferDialog::KVRCreateBufferDialog(QWidget* parent)
    : QDialog(parent)
    , m_pWidthBox(new QDoubleSpinBox(this))
    , m_pArcSegmentsBox(new QSpinBox(this))
    , m_pRoundCornerBox(new QCheckBox(QStringLiteral("圆角"), this))
    , m_pRoundEndBox(new QCheckBox(QStringLiteral("圆头"), this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("创建缓冲区"));
    m_pWidthBox->setRange(0.001, 1.0e7);
    m_pArcSegmentsBox->setRange(1, 360);
    auto* layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("缓冲宽度(米)"), m_pWidthBox);
    layout->addRow(QStringLiteral("圆弧段数"), m_pArcSegmentsBox);
    layout->addRow(m_pRoundCornerBox);
    layout->addRow(m_pRoundEndBox);
    SetSourceGeometry(nullptr);
}

void KVRCreateBufferDialog::SetSourceGeometry(EKC::EKGeometry* pGeometry)
{
    m_pSourceGeometry = pGeometry;
    m_pWidthBox->setValue(10.0);
    m_pArcSegmentsBox->setValue(5);
    const int type = pGeometry ? pGeometry->GetType() : 0;
    m_pRoundCornerBox->setEnabled(type == EKC::EKGeometry::GEO_POLYLINE || type == EKC::EKGeometry::GEO_POLYGON);
    m_pRoundEndBox->setEnabled(type == EKC::EKGeometry::GEO_POLYLINE);
}

} // namespace KVR
