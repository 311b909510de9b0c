#include "dialog/kvrcadrectifydialog.h"


namespace KVR {

KVRCADRectifyDialog::KVRCADRectifyDialog(KVREngine* pEngine, QWidget* parent)
    : QDialog(parent)
    , m_pEngine(pEngine)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("多点配准"));
}

void KVRCADRectifyDialog::SlotGetScreenPoint(EKPoint2i pntScreen)
{
    m_screenPoints.append(pntScreen);
}

void KVRCADRectifyDialog::done(int nResult)
{
    QDialog::done(nResult);
    emit SignalSetGUIEnabled(true);
}

} // namespace KVR
