#include "dialog/kvrphototooldialog.h"

namespace KVR {

KVRPhotoToolDialog::KVRPhotoToolDialog(KVREngine* pEngine, const QString& strTitle, QWidget* parent)
    : KVRBaseDialog(parent)
    , m_pEngine(pEngine)
{
    setModal(false);
    setWindowTitle(strTitle);
}

} // namespace KVR
