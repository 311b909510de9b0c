#include "dialog/kvralonglineflydialog.h"

#include <QCloseEvent>

#include "ekgeopolyline3d.h"

namespace KVR {

KVRAlongLineFlyDialog::KVRAlongLineFlyDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("沿线飞行"));
    setAttribute(Qt::WA_DeleteOnClose);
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
