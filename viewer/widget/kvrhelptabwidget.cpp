/*
 * Fills the help tab from one static table and connects each button to a web page or a dialog. The
 * same table is used again on a click, to find the page and the operation code to record.
 */
#include "widget/kvrhelptabwidget.h"

#include "dialog/kvraboutdialog.h"
#include "dialog/kvrwechatdialog.h"
#include "widget/kvrribbonbutton.h"
#include "widget/kvrwebbuttonrows.h"

namespace KVR {

namespace {

const KVRWebButtonRows& Rows()
{
    // Built on the first call and then shared. The two rows with an empty sixth field, 公众号 and 关于,
    // are the ones that open dialogs.
    static const KVRWebButtonRows rows = {
        {"帮助教程", "帮助文档", "info/help.png", false, "", "helpdoc", "0157"},
        {"帮助教程", "视频教程", "info/video.png", false, "", "Video", "0158"},
        {"帮助教程", "博客", "info/forum.png", false, "欢迎来这里和大牛一起讨论、分析技术，共享资源，解答疑惑", "blog",
         "0159"},
        {"官方信息", "官网", "info/website.png", false, "官方网站", "index", "0160"},
        {"官方信息", "QQ群", "info/qq.png", false, "欢迎加入QQ大家庭", "qqinfo", "0161"},
        {"官方信息", "公众号", "info/webchat.png", false, "欢迎关注我们的微信公众号！", "", "0162"},
        {"意见建议", "意见建议", "begin/advice.png", true, "", "Suggestion", "0163"},
        {"关于", "关于", "info/about.png", false, "显示程序信息、版本号和版权信息", "", "0164"},
        {"关于", "更新日志", "info/update.png", false, "", "WelcomeInfo", "0165"},
    };
    return rows;
}

} // namespace

KVRHelpTabWidget::KVRHelpTabWidget(QWidget* pOwner)
    : m_pOwner(pOwner)
{
    for (KVRRibbonButton* button : AddWebButtonRows(this, Rows())) {
        // A button with an object name opens a page. Those without are told apart by their text,
        // so renaming 公众号 in the table alone would send that button to the about box.
        if (!button->objectName().isEmpty())
            connect(button, &QToolButton::released, this, &KVRHelpTabWidget::SlotOpenURLByBrowser);
        else if (button->text() == QStringLiteral("公众号"))
            connect(button, &QToolButton::released, this, &KVRHelpTabWidget::SlotShowWebChatDialog);
        else
            connect(button, &QToolButton::released, this, &KVRHelpTabWidget::SlotShowAboutDialog);
    }
}

void KVRHelpTabWidget::SlotOpenURLByBrowser()
{
    // sender() is null when the slot is called directly instead of through a signal.
    const auto* button = qobject_cast<KVRRibbonButton*>(sender());
    if (!button)
        return;
    const QString code = OpenWebButtonPage(m_webUrlList, Rows(), *button);
    if (!code.isEmpty())
        emit SignalRecordUserOperation(code, QString(), QString());
}

void KVRHelpTabWidget::SlotShowWebChatDialog()
{
    (new KVRWeChatDialog(this))->show();
    // Repeats the code of the 公众号 row; change both together.
    emit SignalRecordUserOperation(QStringLiteral("0162"), QString(), QString());
}

void KVRHelpTabWidget::SlotShowAboutDialog()
{
    (new KVRAboutDialog(this))->show();
    emit SignalRecordUserOperation(QStringLiteral("0164"), QString(), QString());
}

} // namespace KVR
