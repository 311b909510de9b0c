// The automatic login after the welcome page, its result and the start usage log.
#include "window/kvrmainwindow.h"

#include <QDateTime>
#include <QDebug>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>

#include "dialog/kvrprompt.h"
#include "tool/kvrlogintool.h"
#include "tool/kvronlinesettings.h"
#include "tool/kvrrememberedlogin.h"
#include "tool/kvrstartupinfotool.h"
#include "tool/kvrstatisticsservicetool.h"
#include "widget/kvrbegintabwidget.h"
#include "widget/kvrribboncontrolwidget.h"
#include "widget/kvrscenedatatreewidget.h"
#include "window/kvrglobals.h"

namespace KVR {

// Logs in with the remembered account and records the program start. UserLogin reports LogInNone
// when automatic login is off or a credential is empty, LogInTimedOut when the call fails, and
// otherwise lets ShowLoginResult present the state. Name, password and token are kept in globals;
// SaveStartLoginLog reads the token from there, so it depends on the login having finished first.
void KVRMainWindow::UserLogin()
{
    const bool bAutoLogin = m_pRememberedLogin->IsAutoLogin();
    qDebug().noquote() << QStringLiteral("是否需要自动登录：") + QLatin1String(bAutoLogin ? "1" : "0");
    KVRBeginTabWidget* pBeginTab = m_pRibbonControlWidget->m_pBeginTabWidget;
    if (!bAutoLogin || g_strUserName.isEmpty() || g_strPassword.isEmpty()) {
        pBeginTab->SlotLogInEx(LogInNone);
        return;
    }

    KVRLogInResult state = LogInNone;
    QString strToken;
    // A false return is shown as a time-out whatever state holds; state counts only after true.
    if (!m_pLoginTool->Login(g_strUserName, g_strPassword, state, strToken)) {
        pBeginTab->SlotLogInEx(LogInTimedOut);
        return;
    }
    ShowLoginResult(state, g_strUserName, g_strPassword);
    // In any other state g_strUserToken keeps its former value.
    if (state == LogInSucceeded)
        g_strUserToken = strToken;
}

void KVRMainWindow::ShowLoginResult(int nAutoLoginState, QString strUserName, QString)
{
    // 1 and 2 both count as logged in below, and 2 also brings up the phone prompt. Any other
    // value, such as 0 or 3, goes to the begin tab unchanged.
    if (nAutoLoginState != 1 && nAutoLoginState != 2) {
        m_pRibbonControlWidget->m_pBeginTabWidget->SlotLogInEx(nAutoLoginState);
        return;
    }
    m_pRibbonControlWidget->m_pBeginTabWidget->SlotSetLoginStatus(true);
    m_pSceneDataTreeWidget->SlotCloudLayerNodeChanged(nAutoLoginState, strUserName);
    if (nAutoLoginState != 2)
        return;

    QMessageBox box(this);
    QPushButton* pBind = box.addButton(QStringLiteral("饿死工程师（绑定）"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("宰了产品狗"), QMessageBox::RejectRole);
    box.setWindowTitle(QStringLiteral("桑心提示"));
    box.setText(QStringLiteral("　 上面说，我们论坛要停了，所以我们戳您一下，得绑定手机了/(ㄒoㄒ)/~~\n"
                               "据说绑定手机可以用于接下来马上上线的云端。\n"
                               "　 您绑定手机吗？不绑定的话，他们会宰了产品狗喂攻城狮的。"));
    // Declining ends only the prompt; the login status set above stays.
    if (KVRPrompt::Exec(box) != pBind)
        return;
    const QString base = KVROnlineSettings::WebServerBaseUrl();
    // With an empty base the address would shrink to a relative "phone.jsp?...", which names no
    // site.
    if (base.isEmpty()) {
        qWarning().noquote() << QStringLiteral("没有配置网站地址，无法打开绑定手机页面");
        return;
    }
    // The page asks for the password itself: it never travels in the address.
    QDesktopServices::openUrl(
        QUrl(base + QStringLiteral("phone.jsp?username=") + QString::fromLatin1(QUrl::toPercentEncoding(g_strUserName))));
}

void KVRMainWindow::SaveStartLoginLog()
{
    KVRStartupInfo* pInfo = KVRStartupInfoTool::GetStartupInfo();
    if (!pInfo)
        return;
    // Seconds since the Unix epoch, stored as text.
    pInfo->loginTimeStamp = QString::number(QDateTime::currentDateTime().toTime_t());
    if (g_bLoggedIn) {
        QString strUserId;
        m_pLoginTool->GetLoginUserID(g_strUserToken, strUserId);
        pInfo->userId = strUserId;
        pInfo->userName = g_strUserName;
    } else {
        // Without a login the machine stands in for the user: mac "M" and ip "I" give the id
        // "M_I".
        pInfo->userId = pInfo->mac + '_' + pInfo->ip;
        // Cleared because pInfo is not created here and could still hold an earlier name.
        pInfo->userName.clear();
    }
    pInfo->softVersion = g_strViewerVersion;
    pInfo->engineVersion = g_strEngineVersion;
    pInfo->gpuNumber = GetVideoCardInfo();
    pInfo->productType = 2;
    m_pStatisticsServiceTool->SaveLoginLog(pInfo);
}

} // namespace KVR
