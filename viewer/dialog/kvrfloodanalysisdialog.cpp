#include "dialog/kvrfloodanalysisdialog.h"

#include "dialog/kvranalysisoperationend.h"

namespace KVR {

KVRFloodAnalysisDialog::KVRFloodAnalysisDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("淹没模拟"));
    EndOperationWhenFinished(this);
}

} // namespace KVR
