/*
 * Builds a ribbon tab from a fixed table of buttons and records their use. The constructor sends a
 * button without an object name to the connection dialog and the others to the browser slot. That
 * slot looks the clicked button up in the same table, so the table has to stay the same for the
 * tab's whole life.
 */
#include "widget/kvrbusinesstabwidget.h"

#include "dialog/kvrconnecttoserverdialog.h"
#include "widget/kvrribbonbutton.h"
#include "widget/kvrwebbuttonrows.h"

namespace KVR {

namespace {

const KVRWebButtonRows& Rows()
{
    static const KVRWebButtonRows rows = {
        {"网络数据", "连接服务器", "begin/connecttoserver.png", false,
         "连接 orvatna server服务器，直接读取服务器上的图层数据", "", "0150"},
        {"其它平台", "SDK", "begin/sdk.png", false, "", "sdk", "0151"},
        {"其它平台", "移动端", "begin/mobile.png", false, "", "android", "0152"},
        {"其它平台", "网页版", "begin/globe.png", false, "", "nevra3d", "0153"},
        {"功能定制", "功能定制", "begin/customizefunction.png", true, "", "funcustomization", "0154"},
        {"功能定制", "OEM定制服务", "begin/oem.png", true, "", "OEM", "0155"},
        {"功能定制", "网络发布服务", "begin/web.png", true, "", "server", "0156"},
    };
    return rows;
}

} // namespace

KVRBusinessTabWidget::KVRBusinessTabWidget(QWidget* pOwner)
    : m_pOwner(pOwner)
{
    for (KVRRibbonButton* button : AddWebButtonRows(this, Rows())) {
        if (button->objectName().isEmpty())
            connect(button, &QToolButton::released, this, &KVRBusinessTabWidget::SlotShowConnectToServerDialog);
        else
            connect(button, &QToolButton::released, this, &KVRBusinessTabWidget::SlotOpenURLByBrowser);
    }
}

void KVRBusinessTabWidget::SlotShowConnectToServerDialog()
{
    auto* dialog = new KVRConnectToServerDialog(this);
    // Operations recorded inside the dialog leave through this tab's own signal.
    connect(dialog, &KVRBaseDialog::SignalRecordUserOperation, this, &KVRRibbonTabWidget::SignalRecordUserOperation);
    dialog->SetEngine(m_pEngine);
    dialog->exec();
    // exec() blocks, so this is sent once the dialog has closed, whatever its result.
    emit SignalRecordUserOperation(QStringLiteral("0150"), QString(), QString());
}

void KVRBusinessTabWidget::SlotOpenURLByBrowser()
{
    // sender() is set only while a signal is being delivered; a direct call of this slot gets null
    // and does nothing.
    const auto* button = qobject_cast<KVRRibbonButton*>(sender());
    if (!button)
        return;
    // An empty code means there is nothing to record.
    const QString code = OpenWebButtonPage(m_webUrlList, Rows(), *button);
    if (!code.isEmpty())
        emit SignalRecordUserOperation(code, QString(), QString());
}

} // namespace KVR
