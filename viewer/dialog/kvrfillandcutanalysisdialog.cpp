#include "dialog/kvrfillandcutanalysisdialog.h"

#include "dialog/kvranalysisoperationend.h"

namespace KVR {

KVRFillAndCutAnalysisDialog::KVRFillAndCutAnalysisDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("填挖方分析"));
    EndOperationWhenFinished(this);
}

} // namespace KVR
