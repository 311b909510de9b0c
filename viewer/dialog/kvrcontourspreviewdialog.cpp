#include "dialog/kvrcontourspreviewdialog.h"

#include "dialog/kvranalysisoperationend.h"

namespace KVR {

KVRContoursPreviewDialog::KVRContoursPreviewDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("等高线分析"));
    EndOperationWhenFinished(this);
}

} // namespace KVR
