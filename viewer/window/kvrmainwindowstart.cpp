// The welcome page and what follows it: the update decision, the start-up tips, the remote
// configuration, the automatic login and the start usage log.
#include "window/kvrmainwindow.h"

#include <QDateTime>
#include <QDebug>
#include <QUrl>

#include "dialog/kvrmessageboxdialog.h"
#include "dialog/kvrstartdialog.h"
#include "dialog/kvrvideocardtipsdialog.h"
#include "engine/kvrengine.h"
#include "tool/kvrfiletool.h"
#include "tool/kvronlinesettings.h"
#include "tool/kvroperatingsystem.h"
#include "tool/kvroptionsconfigtool.h"
#include "tool/kvrstartupinfotool.h"
#include "tool/kvrupdatetool.h"
#include "widget/kvrdatadownloadtabwidget.h"
#include "widget/kvrribboncontrolwidget.h"
#include "window/kvrglobals.h"
#include "window/kvrstarttips.h"
#include "window/kvrupdateinfo.h"

namespace KVR {

namespace {

// The data server listens on one fixed port.
const int kDataServerPort = 1500;

} // namespace

// Shows the welcome page without blocking. On either road SlotCloseStartDialog carries the
// start-up on, through the page's finished signal or through a queued call.
void KVRMainWindow::SlotInitStartDialog()
{
    const QString base = KVROnlineSettings::UpdateServerBaseUrl();
    if (base.isEmpty()) {
        // No welcome page to show, but what follows it still runs once.
        qDebug().noquote() << QStringLiteral("没有配置更新服务器地址，不打开欢迎页");
        // Queued, so that it runs from the event loop after this slot has returned, as it would
        // after a real page.
        QMetaObject::invokeMethod(this, "SlotCloseStartDialog", Qt::QueuedConnection);
        return;
    }
    // The time down to milliseconds makes the address differ from start to start, so a cached copy
    // of the page does not match it.
    const QString strTime = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz"));
    m_pStartDialog = new KVRStartDialog(this);
    // The base is joined as it stands, so it must end with a slash. The two-argument arg fills
    // both places in one pass, so a percent sign inside base is not taken for a place marker.
    m_pStartDialog->SetUrl(QUrl(QStringLiteral("%1Welcome/Welcome.html?time=%2").arg(base, strTime)));
    m_pStartDialog->show();
    connect(m_pStartDialog, &QDialog::finished, this, &KVRMainWindow::SlotCloseStartDialog);
    // The page deletes itself once closed.
    connect(m_pStartDialog, &QObject::destroyed, this, [this] { m_pStartDialog = nullptr; });
}

// The order matters: the update decision comes first, then the tips, the options request, the
// login and last the start log. A forced update ends the sequence early.
void KVRMainWindow::SlotCloseStartDialog()
{
    KVRUpdateInfo updateInfo;
    if (m_pUpdateTool)
        m_pUpdateTool->GetUpdateInfo(updateInfo);
    // The running version goes first and the minimum second; true means that the running one is
    // too old.
    if (KVRFileTool::IsNewerVersion(updateInfo.CurrentVersion, updateInfo.MinVersion)) {
        // Returning here skips the tips, the options request, the login and the start log.
        ForceUpdate(updateInfo);
        return;
    }

    if (m_pUpdateTool) {
        KVRUpdateInfo newInfo;
        // The updater's own renewal goes first; when it is due, HasNewVersion is not even asked in
        // this start.
        if (m_pUpdateTool->HasUpdateEXENewVersion()) {
            m_pUpdateTool->DownloadUpdateExe();
        } else if (m_pUpdateTool->HasNewVersion(newInfo)) {
            // compare gives 0 for equal texts, here regardless of case: "2.1a" and "2.1A" count as
            // the same engine and take the incremental package, while "2.1a" and "2.2" take the
            // full one.
            if (g_strEngineVersion.compare(newInfo.NowEngineVersion, Qt::CaseInsensitive) == 0)
                IncrementalUpdate(newInfo);
            else
                FullUpdate(newInfo);
        }
    }

    // Both tip texts must be set before ShowVideoCardTips joins them.
    SetVideoCardInfoTips();
    if (KVROperatingSystem::IsOlderThanWindows7())
        m_strOSTips = QStringLiteral("您当前的操作系统版本是: %1, 建议使用Win7及以上系统，运行效果会更好。")
                          .arg(KVROperatingSystem::PrettyProductName());
    // This dialog is modal, so the options request and the login wait until the user closes it.
    if (g_bShowVideoCardTips)
        ShowVideoCardTips();

    m_pOptionsConfigTool->RequestOptionsConfig();

    // Records made while the login waits for its answer would go out without the user.
    disconnect(this, &KVRMainWindow::SignalRecordUserOperation, this, &KVRMainWindow::SlotRecordUserOperation);
    // The ribbon is linked to the same slot on its own, so cutting the window's signal alone would
    // not stop its records.
    disconnect(m_pRibbonControlWidget, &KVRRibbonControlWidget::SignalRecordUserOperation, this,
               &KVRMainWindow::SlotRecordUserOperation);
    UserLogin();
    // Restores the two links cut above. Records emitted in between are dropped, not kept for
    // later. Without the earlier disconnects these lines would double the links and log an
    // operation twice.
    connect(this, &KVRMainWindow::SignalRecordUserOperation, this, &KVRMainWindow::SlotRecordUserOperation);
    connect(m_pRibbonControlWidget, &KVRRibbonControlWidget::SignalRecordUserOperation, this,
            &KVRMainWindow::SlotRecordUserOperation);

    SaveStartLoginLog();
}

void KVRMainWindow::SetVideoCardInfoTips()
{
    const int nCount = GetVideoCardInfo();
    const QPair<QString, QString> gl = GetOpenGLVersion();
    // The pair holds the version text first and the card type second, the order VideoCardTip
    // expects.
    const QString strTip = VideoCardTip(nCount, gl.first, gl.second);
    // An empty result leaves the stored tip as it was.
    if (!strTip.isEmpty())
        m_strVideoCardTips = strTip;
    qDebug().noquote() << QStringLiteral("显卡的数量:%1").arg(nCount) + QStringLiteral("；显卡类型：%1").arg(gl.second)
                              + QStringLiteral("；显卡版本：%1").arg(gl.first);
}

void KVRMainWindow::ShowVideoCardTips()
{
    const QString strText = JoinStartTips(m_strVideoCardTips, m_strOSTips);
    // With neither tip set, no dialog opens.
    if (strText.isEmpty())
        return;

    KVRMessageBoxInfo info;
    info.title = QStringLiteral("注意");
    info.text = strText;
    info.iconKind = 1;
    info.showCheckBox = true;
    info.showCancelButton = false;
    // The dialog deletes itself when it closes.
    auto* pDialog = new KVRVideoCardTipsDialog(this);
    pDialog->SetMessageInfo(info);
    // Blocks until the dialog closes; pDialog must not be used after this.
    pDialog->exec();
}

void KVRMainWindow::DisenableDataDownload()
{
    m_pRibbonControlWidget->m_pDataDownloadTabWidget->HideTerrainDownloadButton();
}

// Without a configured host no connection is tried and the viewer goes on.
void KVRMainWindow::ConnectToServer()
{
    const QString strHost = KVROnlineSettings::DataServerHost();
    if (strHost.isEmpty()) {
        qDebug().noquote() << QStringLiteral("没有配置数据服务器，不连接");
        return;
    }
    // The byte arrays behind constData live until this statement ends, so the pointers stay valid
    // while the EKString objects are built.
    m_pEngine->ConnectServer(EKString(strHost.toLocal8Bit().constData()), kDataServerPort,
                             EKString(KVROnlineSettings::DataServerUser().toLocal8Bit().constData()),
                             EKString(KVROnlineSettings::DataServerPassword().toLocal8Bit().constData()));
}

} // namespace KVR
