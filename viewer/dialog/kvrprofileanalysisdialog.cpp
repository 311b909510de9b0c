#include "dialog/kvrprofileanalysisdialog.h"

#include "dialog/kvranalysisoperationend.h"

namespace KVR {

KVRProfileAnalysisDialog::KVRProfileAnalysisDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("剖面分析"));
    EndOperationWhenFinished(this);
}

} // namespace KVR
