// The main window on a real display: each case builds its own window, so ctest runs each case
// in a process of its own (the user database and the graphics device are made once per process).
#include "ekfile.h"
#include "engine/kvrengine.h"
#include "tool/kvrlastopenfilepath.h"
#include "tool/kvrrememberedlogin.h"
#include "tool/kvruserconfigdbtool.h"
#include "widget/kvrbegintabwidget.h"
#include "widget/kvrleftcontrolwidget.h"
#include "widget/kvrrenderwidget.h"
#include "widget/kvrscenedatapanel.h"
#include "widget/kvrribboncontrolwidget.h"
#include "widget/kvrscenedatatreewidget.h"
#include "window/kvrglobals.h"
#include "window/kvrmainwindow.h"

#include "kvrversion.h"
#include "mainwindowfixture.h"
#include "qtmessagerecorder.h"

#include <QDir>
#include <QMenuBar>
#include <QPointer>
#include <QSplitter>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

using namespace KVR;
using TestSupport::HttpRequest;
using TestSupport::HttpResponse;

namespace {

// Builds a whole main window through the shared fixture and checks it from the outside: its
// layout, the width of its left panel, what closing it leaves behind and the usage record it
// posts. Build makes m_window, and m_server keeps the requests the window sends. The tests that
// compare posted bodies call FillStartupRecord before Build, because its values come back in those
// bodies. They then clear the recorded requests, so that start-up traffic is not counted, and read
// the rest through ServicePosts.
class MainWindowTest : public MainWindowFixture
{
};

// The posts to the service API: the welcome page loads from the same server meanwhile.
QList<HttpRequest> ServicePosts(const QList<HttpRequest>& requests)
{
    // Keeps the order of arrival, so index 0 in the tests is the earliest post. A GET, or a POST
    // outside /svc/, is dropped.
    QList<HttpRequest> posts;
    for (const HttpRequest& request : requests)
        if (request.method == "POST" && request.path.startsWith("/svc/"))
            posts.append(request);
    return posts;
}

} // namespace

// The login is stored before the window exists, and the window is then examined once without
// running the engine. The order matters at both ends: the globals are emptied before Build, and
// the signal connections are taken apart last.
TEST_F(MainWindowTest, BuildsTheLayoutOnceWithTheRememberedLoginAndVersions)
{
    // A login of an earlier run: the first read makes the table the login is kept in.
    KVRRememberedLogin();
    KVRRememberedLogin::RecordUser("alice", "pw-1", 1, 0);
    // Emptied so that the values compared below can only have been put there while the window was
    // built.
    g_strUserName.clear();
    g_strPassword.clear();
    g_strViewerVersion.clear();
    g_strEngineVersion.clear();

    {
        // The recorder lives just for this block, so it hears what Qt prints during Build. A
        // connect by SIGNAL and SLOT strings that does not match fails at run time with a message
        // naming QObject::connect, not at compile time.
        TestSupport::QtMessageRecorder messages;
        ASSERT_NO_FATAL_FAILURE(Build());
        EXPECT_EQ(0, messages.CountContaining("QObject::connect")) << messages.Text().toStdString();
    }
    KVRMainWindow& window = *m_window;

    EXPECT_EQ(QSize(800, 600), window.minimumSize());
    EXPECT_TRUE(window.isMaximized());
    EXPECT_EQ(QStringLiteral("zozo4(OrvantaViewer)互联网免费三维数字地球"), window.windowTitle());
    EXPECT_EQ(QStringLiteral("alice"), g_strUserName);
    EXPECT_EQ(QStringLiteral("pw-1"), g_strPassword);
    // The viewer's version is the one compiled in, while the engine's is asked from the engine
    // library at run time, so the two may differ.
    EXPECT_EQ(QStringLiteral(KVR_FILE_VERSION), g_strViewerVersion);
    EXPECT_EQ(QString::fromLocal8Bit(EKC::EKFile::GetProductVersion().Cstr()), g_strEngineVersion);
    EXPECT_FALSE(g_strEngineVersion.isEmpty());

    // Everything lies in the central widget: asking menuBar() would make a bar, so look.
    EXPECT_EQ(nullptr, window.findChild<QMenuBar*>());
    EXPECT_EQ(nullptr, window.findChild<QToolBar*>());
    EXPECT_EQ(nullptr, window.findChild<QStatusBar*>());

    KVRLeftControlWidget* left = window.GetLeftControlWidget();
    KVRRenderWidget* render = window.GetRenderWidget();
    KVRRibbonControlWidget* ribbon = window.GetRibbonControlWidget();
    ASSERT_NE(nullptr, left);
    ASSERT_NE(nullptr, render);
    ASSERT_NE(nullptr, ribbon);
    // A splitter becomes the parent of the widgets put into it, so the view's parent leads to it
    // without an accessor on the window.
    auto* splitter = qobject_cast<QSplitter*>(render->parentWidget());
    ASSERT_NE(nullptr, splitter);
    EXPECT_EQ(left, splitter->widget(0));
    EXPECT_EQ(render, splitter->widget(1));
    EXPECT_EQ(300, left->width());
    // With stretch 1 against 0, extra width goes to the view and the left panel stays at its 300
    // pixels.
    EXPECT_EQ(1, render->sizePolicy().horizontalStretch());
    EXPECT_EQ(0, left->sizePolicy().horizontalStretch());
    EXPECT_FALSE(splitter->childrenCollapsible());
    EXPECT_EQ(QSize(200, 100), render->minimumSize());
    EXPECT_EQ(Qt::ClickFocus, render->focusPolicy());
    EXPECT_EQ(Qt::ClickFocus, ribbon->focusPolicy());
    ASSERT_NE(nullptr, window.GetSceneDataTreeWidget());
    // Both ways to the tree must give the same object, or signals wired through one would miss the
    // tree shown by the other.
    EXPECT_EQ(left->GetSceneDataPanel()->GetTreeWidget(), window.GetSceneDataTreeWidget());

    // The Begin tab cannot reach a tool without parent on its own.
    ASSERT_NE(nullptr, ribbon->m_pBeginTabWidget);
    EXPECT_NE(nullptr, ribbon->m_pBeginTabWidget->GetLoginTool());

    // Each start-up receiver is connected exactly once, by signature.
    struct Receiver
    {
        const char* name;
        QObject* object;
        const char* slot;
    };
    const Receiver receivers[] = {
        {"wiring", &window, SLOT(SlotConnectSignal())},
        {"hand-over", &window, SLOT(SlotEngineInitSuccess())},
        {"user data", window.GetSceneDataTreeWidget(), SLOT(SlotLoadUserData())},
        {"start dialog", &window, SLOT(SlotInitStartDialog())},
    };
    for (const Receiver& r : receivers) {
        SCOPED_TRACE(r.name);
        EXPECT_TRUE(QObject::disconnect(render, SIGNAL(EngineInitSuccess()), r.object, r.slot));
        EXPECT_FALSE(QObject::disconnect(render, SIGNAL(EngineInitSuccess()), r.object, r.slot));
    }
}

// The width rule is tried growing and shrinking, 1000 to 1200 to 900, since a splitter could share
// out the two directions differently.
TEST_F(MainWindowTest, LeftPanelKeepsItsWidthWhileTheViewTakesTheRest)
{
    ASSERT_NO_FATAL_FAILURE(Build());
    KVRMainWindow& window = *m_window;
    // Start-up leaves the window maximized, and the sizes asked for below are meant for the normal
    // state.
    window.showNormal();
    for (int width : {1000, 1200, 900}) {
        SCOPED_TRACE(width);
        window.resize(width, 700);
        // On a real display the window system may apply a resize later, so the new width is
        // awaited for up to five seconds before the panes are measured.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.width() == width; }, 5000));
        EXPECT_EQ(300, window.GetLeftControlWidget()->width());
        // The 20 pixels are slack for whatever else takes width beside the two panes: at 1000 the
        // view must be wider than 680.
        EXPECT_GT(window.GetRenderWidget()->width(), width - 300 - 20);
    }
    // Below its minimum the window does not go.
    window.resize(400, 300);
    QTest::qWait(50);
    EXPECT_GE(window.width(), 800);
    EXPECT_GE(window.height(), 600);
}

// Closing and destroying are checked apart: close() saves and posts but leaves the engine alive,
// and only deleting the window frees it.
TEST_F(MainWindowTest, ClosingSavesTheFolderAndPostsTheCloseLogThenDestructionFreesTheFacade)
{
    FillStartupRecord();
    ASSERT_NO_FATAL_FAILURE(Build());
    ASSERT_NO_FATAL_FAILURE(WaitForEngine());
    const QString folder = m_appData.Path() + "/maps/last";
    ASSERT_TRUE(QDir().mkpath(folder));
    // Set after the start-up has finished, so the folder found in the database at the end is this
    // one.
    SetLastOpenFilePath(folder);
    QPointer<KVREngine> engine(m_window->GetEngine());
    m_server.ClearRequests();

    EXPECT_TRUE(m_window->close());
    EXPECT_FALSE(m_window->isVisible());
    // The result of the wait is not needed: after a timeout the list is empty and the size check
    // below fails, before requests[0] is touched.
    QTest::qWaitFor([this] { return !ServicePosts(m_server.Requests()).isEmpty(); }, 5000);
    QTest::qWait(200); // a second post would come as quickly
    const QList<HttpRequest> requests = ServicePosts(m_server.Requests());
    ASSERT_EQ(1, requests.size());
    EXPECT_EQ("POST", requests[0].method);
    EXPECT_EQ(QByteArray(kLogPath) + "saveCloseLog", requests[0].path);
    EXPECT_EQ(QByteArray(R"({"userId":"u1","loginTimeStamp":"1700000000","productType":"2"})"),
              Record(requests[0]));

    // Read back through a connection of its own: the window closed the shared one.
    const QString file = KVRUserConfigDBTool::GetDataBasePath();
    QString stored;
    {
        // The block ends the query and the database handle before removeDatabase, which must not
        // run while either still uses the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "verify-close");
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        ASSERT_TRUE(query.exec("select filepath from lastopenfilepath"));
        ASSERT_TRUE(query.next());
        stored = query.value(0).toString();
        // The table holds a single row: a save replaces the old folder and does not add to it.
        EXPECT_FALSE(query.next());
    }
    QSqlDatabase::removeDatabase("verify-close");
    EXPECT_EQ(folder, stored);

    // Without this check the test could pass because the engine had already gone at close().
    ASSERT_FALSE(engine.isNull());
    m_window.reset();
    EXPECT_TRUE(engine.isNull());
}

// The caller gives just the menu code. The user, the login time and the product type are filled in
// from what the window already knows, and the empty status and target are still sent as empty
// strings.
TEST_F(MainWindowTest, UsageRecordIsCompletedFromTheStartupRecordAndPostedOnce)
{
    FillStartupRecord();
    ASSERT_NO_FATAL_FAILURE(Build());
    // Whatever Build itself posted must not be taken for the usage record.
    m_server.ClearRequests();

    m_window->SlotRecordUserOperation("0208", "", "");
    QTest::qWaitFor([this] { return !ServicePosts(m_server.Requests()).isEmpty(); }, 5000);
    // A duplicate post would arrive in this time and make the count 2.
    QTest::qWait(200);
    const QList<HttpRequest> requests = ServicePosts(m_server.Requests());
    ASSERT_EQ(1, requests.size());
    EXPECT_EQ(QByteArray(kLogPath) + "saveOperationLog", requests[0].path);
    EXPECT_EQ(QByteArray(R"({"userId":"u1","loginTimeStamp":"1700000000","menuCode":"0208","status":"","target":"","productType":"2"})"),
              Record(requests[0]));
}
