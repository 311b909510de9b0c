#include "dialog/kvrtargetpolylinesettingdialog.h"

#include <QLabel>
#include <QVBoxLayout>

namespace KVR {

KVRTargetPolylineSettingDialog::KVRTargetPolylineSettingDialog(QWidget* parent)
    : KVRBaseDialog(parent)
    , m_pPrompt(new QLabel(this))
{
    setModal(false);
    setWindowTitle(QStringLiteral("中心线选择"));
    auto* layout = new QVBoxLayout();
    layout->addWidget(m_pPrompt);
    AddContentLayout(layout);
}

void KVRTargetPolylineSettingDialog::SetPolylineDataSource(int nSource)
{
    m_nSource = nSource;
    if (nSource == PolylineFromScene)
        m_pPrompt->setText(QStringLiteral("请选择或者绘制道路中心线"));
}

QString KVRTargetPolylineSettingDialog::GetPromptText() const
{
    return m_pPrompt->text();
}

bool KVRTargetPolylineSettingDialog::BeforeClose()
{
    emit SignalGUIEnabled(true);
    return true;
}

} // namespace KVR
