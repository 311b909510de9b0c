#include "dialog/kvralonglineflydialog.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "ekgeopolyline3d.h"

namespace KVR {

KVRAlongLineFlyDialog::KVRAlongLineFlyDialog(QWidget* parent)
    : QDialog(parent)
    , m_pChooseLinePrompt(new QLabel(QStringLiteral("点击选择要飞行的线路："), this))
    , m_pChooseLineButton(new QPushButton(QStringLiteral("选择线路"), this))
    , m_pChosenLineCaption(new QLabel(QStringLiteral("当前被选中的线路是："), this))
    , m_pChosenLineName(new QLabel(this))
{
    setWindowTitle(QStringLiteral("沿线飞行"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QGridLayout(this);
    layout->addWidget(m_pChooseLinePrompt, 0, 0);
    layout->addWidget(m_pChooseLineButton, 0, 1);
    layout->addWidget(m_pChosenLineCaption, 1, 0);
    layout->addWidget(m_pChosenLineName, 1, 1);
    layout->setRowStretch(2, 1);
}

KVRAlongLineFlyDialog::~KVRAlongLineFlyDialog() = default;

void KVRAlongLineFlyDialog::SetFlyLine(EKC::EKGeoPolyline3D* pLine)
{
    m_pLine.reset(pLine);
}

void KVRAlongLineFlyDialog::closeEvent(QCloseEvent* event)
{
    emit SignalSetGUIEnabled(true);
    QDialog::closeEvent(event);
}

} // namespace KVR
