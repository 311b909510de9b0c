#include "dialog/kvrcontourgeneratedialog.h"

namespace KVR {

KVRContourGenerateDialog::KVRContourGenerateDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("等高线生成"));
}

} // namespace KVR
