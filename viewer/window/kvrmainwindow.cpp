/*
 * Assembles the main window, with the ribbon on top and a splitter holding the left panel and the
 * 3D view below, and manages its start and end. The constructor creates the engine facade first,
 * then the layout whose render widget takes it, then the tools, and finally shows the window. Work
 * that needs a running engine waits for the render widget's EngineInitSuccess signal. Closing
 * saves the user's state; the destructor then frees the engine before Qt deletes the child
 * widgets.
 */
#include "window/kvrmainwindow.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QMessageLogger>
#include <QSplitter>
#include <QVBoxLayout>

#include "ekfile.h"
#include "ek3dscene.h"
#include "ekglobe3dwindow.h"
#include "model/kvrusagerecords.h"
#include "tool/kvrlastopenfilepath.h"
#include "widget/kvrbegintabwidget.h"
#include "widget/kvrbubblewebview.h"
#include "engine/kvrengine.h"
#include "window/kvrglobals.h"
#include "widget/kvrleftcontrolwidget.h"
#include "tool/kvrlogintool.h"
#include "tool/kvroptionsconfigtool.h"
#include "tool/kvrrememberedlogin.h"
#include "widget/kvrrenderwidget.h"
#include "widget/kvrribboncontrolwidget.h"
#include "widget/kvrscenedatapanel.h"
#include "widget/kvrscenedatatreewidget.h"
#include "widget/kvrsearchpannel.h"
#include "widget/kvrsearchwidget.h"
#include "tool/kvrstartupinfotool.h"
#include "tool/kvrstatisticsservicetool.h"
#include "tool/kvrupdatetool.h"

namespace KVR {

KVRMainWindow::KVRMainWindow(QWidget* parent)
    : QMainWindow(parent)
    , m_pHighLightFeature(nullptr)
    , m_pCentralWidget(nullptr)
    , m_pMainLayout(nullptr)
    , m_pBodyLayout(nullptr)
    , m_pSplitter(nullptr)
    , m_pRenderWidget(nullptr)
    , m_pRibbonControlWidget(nullptr)
    , m_pLeftControlWidget(nullptr)
    , m_pEngine(nullptr)
    , m_pStartDialog(nullptr)
    , m_pPropertyDialog(nullptr)
    , m_pOperateInformationDialog(nullptr)
    , m_pDataDownLoadDialog(nullptr)
    , m_pBubbleWebView(nullptr)
    , m_pOperateFunction(nullptr)
    , m_pTrackPolygon(nullptr)
    , m_pTrackPolyline(nullptr)
    , m_bRemoveRightActions(false)
    , m_pSceneDataTreeWidget(nullptr)
    , m_pOptionsConfigTool(nullptr)
    , m_pLoginTool(nullptr)
    , m_pUpdateTool(nullptr)
    , m_pRememberedLogin(nullptr)
    , m_pStatisticsServiceTool(nullptr)
{
    g_strViewerVersion = GetAppFileVersion(QStringLiteral("OrvantaViewer.exe"));
    // Passing file and line by hand gives the log its source position in release builds too, where
    // qDebug() leaves them out by default.
    QMessageLogger(__FILE__, __LINE__, Q_FUNC_INFO).debug().noquote() << QStringLiteral("程序版本:%1").arg(g_strViewerVersion);
    g_strEngineVersion = QString::fromLocal8Bit(EKC::EKFile::GetProductVersion().Cstr());
    QMessageLogger(__FILE__, __LINE__, Q_FUNC_INFO).debug().noquote() << QStringLiteral("引擎版本:%1").arg(g_strEngineVersion);

    setWindowTitle(QStringLiteral("zozo4(OrvantaViewer)互联网免费三维数字地球"));
    GetVideoCardInfo();

    // Must exist before InitLayout, which passes it to the render widget's constructor.
    m_pEngine = new KVREngine();
    m_pCentralWidget = new QWidget(this);
    setCentralWidget(m_pCentralWidget);

    m_pMainLayout = new QVBoxLayout();
    m_pBodyLayout = new QHBoxLayout();
    InitLayout();

    // Some tools are handed this window's own parent, not the window, so Qt's clean-up of the
    // window's children does not reach them and the destructor deletes them.
    m_pOptionsConfigTool = new KVROptionsConfigTool(parent);
    m_pLoginTool = new KVRLoginTool(parent);
    m_pUpdateTool = new KVRUpdateTool();
    m_pRememberedLogin = new KVRRememberedLogin();
    m_pStatisticsServiceTool = new KVRStatisticsServiceTool(parent);
    // Works only after InitLayout has created the ribbon and after the login tool has been made.
    m_pRibbonControlWidget->m_pBeginTabWidget->SetLoginTool(m_pLoginTool);

    // Only the remembered name and password are filled in; g_bLoggedIn stays as it is, so this is
    // not yet a login.
    g_strUserName = m_pRememberedLogin->GetUserName();
    g_strPassword = m_pRememberedLogin->GetPassword();

    connect(m_pOptionsConfigTool, &KVROptionsConfigTool::SignalDataDownloadConfig, this,
            &KVRMainWindow::DisenableDataDownload);
    connect(m_pOptionsConfigTool, &KVROptionsConfigTool::SignalConnectToServerConfig, this,
            &KVRMainWindow::ConnectToServer);

    // InitLayout creates the ribbon and the left panel before the render widget exists, so they
    // get their pointers to it only now.
    m_pRibbonControlWidget->SetSceneDataTreeWidget(m_pSceneDataTreeWidget);
    m_pRibbonControlWidget->SetRenderWidget(m_pRenderWidget);
    m_pLeftControlWidget->SetRenderWidget(m_pRenderWidget);

    setMinimumSize(800, 600);
    // Without a window manager (Xvfb) nothing maximises the window: start it on the screen's free area.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        setGeometry(screen->availableGeometry());
    showMaximized();

    // Directly connected slots run in the order of connection: signals are wired first, then the
    // window reacts to the engine, then the tree loads the user's data, and the start dialog comes
    // last. These string-based connections are checked only at run time, so a renamed slot still
    // compiles but is no longer called.
    connect(m_pRenderWidget, SIGNAL(EngineInitSuccess()), this, SLOT(SlotConnectSignal()));
    connect(m_pRenderWidget, SIGNAL(EngineInitSuccess()), this, SLOT(SlotEngineInitSuccess()));
    connect(m_pRenderWidget, SIGNAL(EngineInitSuccess()), m_pSceneDataTreeWidget, SLOT(SlotLoadUserData()));
    connect(m_pRenderWidget, SIGNAL(EngineInitSuccess()), this, SLOT(SlotInitStartDialog()));
}

KVRMainWindow::~KVRMainWindow()
{
    if (m_pEngine) {
        // The facade never frees the engine's globe window: it goes here, first, while the native
        // window of the render widget that its GL context draws on still exists.
        delete m_pEngine->window;
        // Both pointers are cleared before the facade is deleted, so its destructor cannot reach
        // the freed window through them.
        m_pEngine->window = nullptr;
        m_pEngine->scene = nullptr;
        delete m_pEngine;
        m_pEngine = nullptr;
    }
    if (m_pBubbleWebView) {
        delete m_pBubbleWebView;
        m_pBubbleWebView = nullptr;
    }
    // The tools have no parent and live as long as the window, which lives until the program
    // ends; freeing them here keeps the shut-down free of leaks.
    delete m_pOptionsConfigTool;
    delete m_pLoginTool;
    delete m_pUpdateTool;
    delete m_pRememberedLogin;
    delete m_pStatisticsServiceTool;
}

// Expects the engine, the central widget and both layouts to exist already, and sets the ribbon,
// left panel, tree and render widget pointers that the rest of the constructor uses.
void KVRMainWindow::InitLayout()
{
    m_pMainLayout->setSpacing(0);
    m_pMainLayout->setContentsMargins(0, 0, 0, 1);

    m_pRibbonControlWidget = new KVRRibbonControlWidget(this);
    m_pMainLayout->addWidget(m_pRibbonControlWidget);

    m_pBodyLayout->setSpacing(0);
    m_pBodyLayout->setContentsMargins(0, 0, 0, 0);

    m_pSplitter = new QSplitter(Qt::Horizontal);
    m_pSplitter->setStyleSheet(QStringLiteral("QSplitter::handle { background-color: rgb(242,242,242);}"));
    m_pSplitter->setContentsMargins(0, 0, 0, 0);

    m_pLeftControlWidget = new KVRLeftControlWidget(this);
    m_pLeftControlWidget->resize(300, 800);
    m_pLeftControlWidget->setStyleSheet(
        QStringLiteral("font-size:12px; font-weight:normal; font-family:'Microsoft YaHei'; /*color:#333;*/"));
    m_pSplitter->addWidget(m_pLeftControlWidget);

    // The tree belongs to the left panel; this is a borrowed pointer and must not be deleted here.
    m_pSceneDataTreeWidget = m_pLeftControlWidget->GetSceneDataPanel()->GetTreeWidget();

    m_pRenderWidget = new KVRRenderWidget(m_pEngine);
    m_pRenderWidget->setMinimumSize(200, 100);
    m_pSplitter->addWidget(m_pRenderWidget);

    // Index 1 is the render widget, the second one added: when the window grows, the 3D view takes
    // the extra width and the left panel keeps its own.
    m_pSplitter->setStretchFactor(1, 1);
    // Dragging the handle stops at a pane's minimum size, 200 px wide for the 3D view, instead of
    // hiding the pane.
    m_pSplitter->setChildrenCollapsible(false);

    m_pBodyLayout->addWidget(m_pSplitter);
    m_pMainLayout->addLayout(m_pBodyLayout);
    // Installing the layout makes the central widget the parent of the ribbon and the splitter, so
    // Qt frees them along with the window.
    m_pCentralWidget->setLayout(m_pMainLayout);

    // Both take the keyboard focus on a click but are skipped when tabbing.
    m_pRenderWidget->setFocusPolicy(Qt::ClickFocus);
    m_pRibbonControlWidget->setFocusPolicy(Qt::ClickFocus);
}

void KVRMainWindow::closeEvent(QCloseEvent* event)
{
    if (m_pLeftControlWidget && m_pSceneDataTreeWidget) {
        // Search results go before the project is saved, so the save works on the state without
        // them.
        m_pLeftControlWidget->GetSearchPannel()->GetSearchWidget()->SlotClearSearchResultAndLayer();
        m_pSceneDataTreeWidget->SaveProjectFile(QString::fromLocal8Bit(m_pSceneDataTreeWidget->GetProjectPath().Cstr()));

        // The close record repeats the product type, login time stamp and user id from the
        // start-up info, so it can be matched to the same session.
        const KVRStartupInfo* startup = KVRStartupInfoTool::GetStartupInfo();
        KVRCloseLogInfo closeLog;
        closeLog.productType = startup->productType;
        closeLog.loginTimeStamp = startup->loginTimeStamp;
        closeLog.userId = startup->userId;
        m_pStatisticsServiceTool->SaveCloseLog(closeLog);

        SaveLastOpenFilePath();
    }
    // The base handler lets the close go ahead; nothing above cancels it, even if a save did not
    // succeed.
    QMainWindow::closeEvent(event);
}

} // namespace KVR
