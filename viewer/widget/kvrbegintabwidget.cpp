/*
 * Builds the Start tab's buttons and routes their clicks: layer and terrain loading go out as
 * signals to the scene data tree, layer creation and the cloud button go straight to the tree's
 * slots, and the account and options buttons open dialogs from here. The login state lives in
 * globals that SlotSetLoginStatus keeps in step with the account button. A click on that button
 * opens the login dialog when logged out, and otherwise logs in afresh before showing the user
 * centre. Until SetEngine has been called, the account and options buttons do nothing.
 */
#include "widget/kvrbegintabwidget.h"

#include <QPointer>

#include "dialog/kvrlogindialog.h"
#include "dialog/kvroptionssetdialog.h"
#include "dialog/kvrprompt.h"
#include "dialog/kvruserattributedialog.h"
#include "tool/kvrcloudservicetool.h"
#include "tool/kvrlayertool.h"
#include "tool/kvrlogintool.h"
#include "tool/kvrterraintool.h"
#include "widget/kvrribbonbutton.h"
#include "widget/kvrribbonstylesheets.h"
#include "widget/kvrstyledribbonbutton.h"
#include "widget/kvrribbontabgroupwidget.h"
#include "widget/kvrscenedatatreewidget.h"
#include "window/kvrglobals.h"

namespace KVR {
namespace {

const char* const kLoggedOutIcon = ":/Images/kvr_icon/begin/loginfailure.png";
const char* const kLoggedInIcon = ":/Images/kvr_icon/begin/login.png";

} // namespace

// Only the buttons needed after construction are members. The cloud and create-layer buttons get
// no connection here, because their receiver, the tree, is not known until SetSceneDataTreeWidget.
KVRBeginTabWidget::KVRBeginTabWidget(QWidget* pMainWindow)
    : m_pMainWindow(pMainWindow)
    , m_pAccountButton(CreateStyledRibbonButton(QStringLiteral("用户"), QStringLiteral("begin/loginfailure.png"), QString()))
    , m_pCloudButton(CreateStyledRibbonButton(QStringLiteral("云端"), QStringLiteral("begin/yunduan.png"), QString()))
    , m_pCreateLayerButton(CreateStyledRibbonButton(QStringLiteral("创建图层"), QStringLiteral("begin/create.png"),
                                                    QStringLiteral("创建kml矢量图层。"), KVRRibbonButtonStyle::Menu))
{
    auto* cloudGroup = new KVRRibbonTabGroupWidget(QStringLiteral("云端"));
    cloudGroup->AddButton(m_pAccountButton);
    cloudGroup->AddButton(m_pCloudButton);
    AddGroup(cloudGroup);

    auto* localGroup = new KVRRibbonTabGroupWidget(QStringLiteral("本地数据"));
    m_pCreateLayerButton->setObjectName(QStringLiteral("KVRRibbonButton"));
    localGroup->AddButton(m_pCreateLayerButton);
    auto* addLayerButton = CreateStyledRibbonButton(QStringLiteral("加载图层"), QStringLiteral("begin/addimage.png"), QStringLiteral("可以加载各种常见数据类型，支持CAD、SHP、KML、GPX、Tab、MIF等矢量图层，TIF、IMG、Zrp、Zrc等栅格图层。"));
    localGroup->AddButton(addLayerButton);
    auto* addTerrainButton = CreateStyledRibbonButton(QStringLiteral("加载地形"), QStringLiteral("begin/addterrain.png"), QStringLiteral("支持tiff、img、zrp等格式的地形数据（DEM），tiff和img数据要求具有坐标系信息。zrp格式是Orvanta的高压缩比栅格数据格式"));
    localGroup->AddButton(addTerrainButton);
    AddGroup(localGroup);

    auto* settingGroup = new KVRRibbonTabGroupWidget(QStringLiteral("设置"));
    auto* optionsButton = CreateStyledRibbonButton(QStringLiteral("选项设置"), QStringLiteral("begin/setting.png"), QStringLiteral("对渲染效果，交互操作以及缓存管理进行设置"));
    settingGroup->AddButton(optionsButton);
    AddGroup(settingGroup);
    FinishGroups();

    connect(m_pAccountButton, &QToolButton::released, this, &KVRBeginTabWidget::SlotLogIn);
    connect(addLayerButton, &QToolButton::released, this, &KVRBeginTabWidget::SlotAddLayer);
    connect(addTerrainButton, &QToolButton::released, this, &KVRBeginTabWidget::SlotAddTerrian);
    connect(optionsButton, &QToolButton::clicked, this, &KVRBeginTabWidget::SlotShowOptionsSetWidget);
}

// Connections are added without removing earlier ones, so a second call with the same tree would
// run its slots twice per click. The tree is kept as a plain pointer and must outlive its use
// here.
void KVRBeginTabWidget::SetSceneDataTreeWidget(KVRSceneDataTreeWidget* pTree)
{
    m_pSceneDataTreeWidget = pTree;
    connect(this, &KVRBeginTabWidget::SignalAddLayerByFilter, pTree, &KVRSceneDataTreeWidget::SlotAddLayerByFilter);
    connect(this, &KVRBeginTabWidget::SignalAddTerrianByFilter, pTree, &KVRSceneDataTreeWidget::SlotAddTerrianByFilter);
    connect(m_pCreateLayerButton, &QToolButton::released, pTree, &KVRSceneDataTreeWidget::SlotCreateLayer);
    connect(m_pCloudButton, &QToolButton::released, pTree, &KVRSceneDataTreeWidget::SlotShowCloudDialog);
}

void KVRBeginTabWidget::SlotLogIn()
{
    if (!m_pEngine)
        return;
    if (!g_bLoggedIn) {
        ShowLogInDialog(LogInNone);
        return;
    }
    // The stored name and password are tried again first, so the user centre opens only with a
    // freshly read profile. When that fails, record is dropped unread.
    KVRServicesReturnedData record;
    if (!RefreshAccount(record))
        return;
    auto* centre = new KVRUserAttributeDialog(record.user, m_pMainWindow);
    // A state change reported by the user centre takes the same path as one from the login dialog,
    // so button, globals and tree stay in agreement.
    connect(centre, &KVRUserAttributeDialog::SignalChangeLogInState, this, &KVRBeginTabWidget::SlotSetLoginStatus);
    connect(centre, &KVRUserAttributeDialog::SignalRecordUserOperation, this,
            &KVRBeginTabWidget::SignalRecordUserOperation);
    // Sent before exec, which blocks until the user centre closes.
    emit SignalRecordUserOperation(QStringLiteral("0011"), QString(), QString());
    // The user centre deletes itself when it closes.
    centre->exec();
}

bool KVRBeginTabWidget::RefreshAccount(KVRServicesReturnedData& record)
{
    KVRCloudServiceTool cloud;
    // The old service's answers are not needed; the calls keep its session alive.
    cloud.LoginLegacy(g_strUserName, g_strPassword);
    cloud.GetUserInfo(record);

    KVRLogInResult result = LogInNone;
    QString strToken;
    // Both the return value and the result code must report success before the new token replaces
    // the stored one.
    const bool bLoggedIn = LoginTool()->Login(g_strUserName, g_strPassword, result, strToken) && result == LogInSucceeded;
    if (bLoggedIn)
        g_strUserToken = strToken;
    // The profile is requested only after a successful login, because it needs the token just
    // stored.
    if (!bLoggedIn || !cloud.GetUserInfoEx(g_strUserToken, record)) {
        // g_bLoggedIn is left alone, so a failure here does not log the user out and the next
        // click simply tries again.
        KVRPrompt::Information(this, QStringLiteral("呃，有情况"), QStringLiteral("网络君好像挂了，等会再试试看！"));
        return false;
    }
    return true;
}

KVRLoginTool* KVRBeginTabWidget::LoginTool()
{
    // Created on first use as a child of the tab, which then deletes it; a tool already given
    // through SetLoginTool is used instead.
    if (!m_pLoginTool)
        m_pLoginTool = new KVRLoginTool(this);
    return m_pLoginTool;
}

void KVRBeginTabWidget::ShowLogInDialog(int nResult)
{
    // Lives on the stack, so its connections end with it. The outcome arrives through the signals
    // while exec runs, which is why they are connected first and the return value is ignored.
    KVRLogInDialog dialog(m_pEngine, this);
    dialog.ShowLoginError(nResult);
    dialog.SetLoginTool(LoginTool());
    connect(&dialog, &KVRLogInDialog::SignalLogIned, this, &KVRBeginTabWidget::SlotSetCloudLayerNodeStatus);
    connect(&dialog, &KVRLogInDialog::SignalSetLoginStatus, this, &KVRBeginTabWidget::SlotSetLoginStatus);
    connect(&dialog, &KVRLogInDialog::SignalRecordUserOperation, this, &KVRBeginTabWidget::SignalRecordUserOperation);
    dialog.exec();
}

void KVRBeginTabWidget::SlotLogInEx(int nResult)
{
    ShowLogInDialog(nResult);
}

void KVRBeginTabWidget::SetAccountLook(const QString& strText, const QString& strIcon)
{
    m_pAccountButton->setText(strText);
    m_pAccountButton->setStyleSheet(GetToolButtonStyleSheet(strIcon));
}

void KVRBeginTabWidget::SlotSetLoginStatus(bool bLogin)
{
    g_bLoggedIn = bLogin;
    if (bLogin) {
        SetAccountLook(QStringLiteral("在线"), QLatin1String(kLoggedInIcon));
        return;
    }
    SetAccountLook(QStringLiteral("登录"), QLatin1String(kLoggedOutIcon));
    // RefreshAccount logs in from these globals, so they must stay filled for as long as the user
    // is logged in.
    g_strUserName.clear();
    g_strPassword.clear();
    g_strUserToken.clear();
    // Only the logout branch informs the tree here; after a login the dialog's SignalLogIned does
    // it.
    SlotSetCloudLayerNodeStatus(0, QString());
}

void KVRBeginTabWidget::SlotAddLayer()
{
    emit SignalAddLayerByFilter(KVRLayerTool::GetSupportedFileFilter(), QStringLiteral("打开"));
}

void KVRBeginTabWidget::SlotAddTerrian()
{
    emit SignalAddTerrianByFilter(KVRTerrainTool::GetFileFilter(), QStringLiteral("打开"));
}

void KVRBeginTabWidget::SlotShowOptionsSetWidget()
{
    // The dialog works on the engine's settings.
    if (!m_pEngine)
        return;
    // The dialog deletes itself when it closes.
    auto* dialog = new KVROptionsSetDialog(m_pEngine, this);
    // Without a tree the dialog still opens; only the label distance signal is left unconnected
    // here.
    if (m_pSceneDataTreeWidget)
        connect(dialog, &KVROptionsSetDialog::SignalSetLabelMaxVisibleDistance, m_pSceneDataTreeWidget,
                &KVRSceneDataTreeWidget::SlotSetLabelMaxVisibleDistance);
    dialog->exec();
    // Reached once the dialog has closed, whatever was chosen in it; the dialog pointer must not
    // be used any more.
    emit SignalRecordUserOperation(QStringLiteral("0051"), QString(), QString());
}

void KVRBeginTabWidget::SlotSetCloudLayerNodeStatus(int nLoginResult, QString strUserName)
{
    // A logout can arrive before a tree has been set.
    if (m_pSceneDataTreeWidget)
        m_pSceneDataTreeWidget->SlotCloudLayerNodeChanged(nLoginResult, strUserName);
}

} // namespace KVR
