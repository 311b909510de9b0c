// The after-welcome sequence: the welcome page, forced, full and incremental updates.
#include "startsequencefixture.h"

#include "dialog/kvrupdatedialog.h"
#include "tool/kvrfiletool.h"

#include "qtmessagerecorder.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QRegularExpression>
#include <QUuid>

using namespace KVR;

TEST_F(StartSequenceTest, WelcomePageThenAForcedUpdateEndsTheSequence)
{
    ASSERT_NO_FATAL_FAILURE(BuildToWelcome());
    // The welcome page comes from the update server, stamped with the time.
    ASSERT_TRUE(WaitUntil([this] { return !RequestsTo("/Welcome/").isEmpty(); }, 10000));
    const QList<TestSupport::HttpRequest> welcome = RequestsTo("/Welcome/");
    ASSERT_EQ(1, welcome.size());
    EXPECT_EQ("GET", welcome[0].method);
    EXPECT_TRUE(QRegularExpression("^/Welcome/Welcome\\.html\\?time=[0-9]{17}$")
                    .match(QString::fromLatin1(welcome[0].target)).hasMatch())
        << welcome[0].target.toStdString();

    // One step beyond the running version is below the minimum; the box is cancelled.
    ServeVersion(Bumped(3, 1), Bumped(3, 1), g_strEngineVersion);
    KVRStartupInfoTool::SetSources([] {
        KVRSystemSources sources;
        sources.glTexts = [] { return qMakePair(QString("4.6"), QString("Intel HD")); };
        return sources;
    }());
    g_bShowVideoCardTips = true;
    ModalHandler<QDialog> anyDialog([](QDialog* dialog) { dialog->done(0); });
    m_prompts.Clear();
    m_server.ClearRequests();
    StartDialog()->done(0);

    ASSERT_EQ(1, m_prompts.Requests().size());
    const KVRPromptRequest& box = m_prompts.Requests()[0];
    EXPECT_EQ(QString::fromUtf8("提示"), box.title);
    EXPECT_EQ(QString::fromUtf8("当前版本不可用，请升级到最新版本。"), box.text);
    EXPECT_TRUE(box.buttons.contains(QString::fromUtf8("确定"))) << box.buttons.join('|').toStdString();
    EXPECT_EQ(QList<int>{0}, m_exits);
    QTest::qWait(100);
    // No tips, no remote configuration, no login, no start log.
    EXPECT_EQ(0, anyDialog.Count());
    EXPECT_TRUE(RequestsTo("/Config/KVROptionsConfig.json").isEmpty());
    EXPECT_TRUE(RequestsTo("/svc/").isEmpty());
    EXPECT_TRUE(UpdaterArguments(100).isEmpty());

    // Yes starts the updater on the full package in forced mode; it then ends the program.
    m_prompts.SetReply([](const KVRPromptRequest&) { return QVariant(QString::fromUtf8("确定")); });
    m_window->SlotCloseStartDialog();
    EXPECT_EQ((QStringList{m_server.BaseUrl() + "/Update/X64/full.zip#0", "0"}), UpdaterArguments());
    EXPECT_EQ(QList<int>{0}, m_updaterExits);
    EXPECT_EQ(QList<int>{0}, m_exits);
    EXPECT_TRUE(RequestsTo("/svc/").isEmpty());

    // A minimum with fewer parts forces nothing: the sequence runs to the start log.
    m_prompts.Clear();
    g_bShowVideoCardTips = false;
    ServeVersion("0.1", g_strViewerVersion, g_strEngineVersion);
    m_window->SlotCloseStartDialog();
    EXPECT_TRUE(m_prompts.Requests().isEmpty());
    EXPECT_EQ(1, RequestsTo("/Config/KVROptionsConfig.json").size());
    EXPECT_TRUE(WaitUntil([this] { return !RequestsTo(QByteArray(kLogPath) + "saveLoginLog").isEmpty(); }, 5000));
    EXPECT_EQ(QList<int>{0}, m_exits);
}

TEST_F(StartSequenceTest, NewerViewerTakesTheIncrementalOrTheFullRoad)
{
    ASSERT_NO_FATAL_FAILURE(BuildToWelcome());
    StartDialog()->done(0);
    // The engine version as a text with letters, so its case can differ on the server.
    g_strEngineVersion = "5.2.0.Beta";
    const QString appDir = QCoreApplication::applicationDirPath();
    m_package = "orvanta-inc-" + QUuid::createUuid().toString(QUuid::WithoutBraces) + ".zip";
    const QString local = appDir + "/" + m_package;
    const QByteArray content = "incremental package";
    struct LocalPackageRemover
    {
        QString path;
        ~LocalPackageRemover() { QFile::remove(path); }
    } remover{local};

    struct Case
    {
        const char* name;
        const char* engine;
        bool present;
        bool rightHash;
        QStringList arguments;
    };
    const QString base = m_server.BaseUrl() + "/Update/X64/";
    const Case cases[] = {
        {"same engine in other case, package missing", "5.2.0.BETA", false, false, {base + m_package + "#1", "1"}},
        {"other engine, full package missing", "5.3.0.Beta", false, false, {base + "full.zip#1", "1"}},
        {"incremental package with a wrong MD5", "5.2.0.beta", true, false, {base + m_package + "#0", "1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(local);
        if (c.present) {
            QFile file(local);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        ServeVersion("", Bumped(0, 1), c.engine, c.rightHash ? KVRFileTool::GetFileMd5(local) : "00");
        m_window->SlotCloseStartDialog();
        EXPECT_EQ(c.arguments, UpdaterArguments());
        EXPECT_TRUE(m_updaterExits.isEmpty());
    }

    // With the right MD5 the update dialog offers the package; updating installs it (mode 2).
    QFile file(local);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();
    ServeVersion("", Bumped(0, 1), "5.2.0.BETA", KVRFileTool::GetFileMd5(local));
    QStringList dialogLabels;
    ModalHandler<KVRUpdateDialog> update([&](KVRUpdateDialog* dialog) {
        dialogLabels = LabelTexts(dialog);
        QPushButton* button = FindButton(dialog, QString::fromUtf8("更新"));
        if (button)
            button->click();
        dialog->done(0);
    });
    TestSupport::QtMessageRecorder messages;
    m_window->SlotCloseStartDialog();
    EXPECT_EQ(1, update.Count());
    EXPECT_EQ(1, messages.CountContaining(QString::fromUtf8("增量更新文件的MD5比对一致，提示更新")));
    EXPECT_TRUE(dialogLabels.contains(QString::fromUtf8("最新版本:%1").arg(Bumped(0, 1))))
        << dialogLabels.join('|').toStdString();
    EXPECT_EQ((QStringList{base + m_package + "#0", "2"}), UpdaterArguments());
    EXPECT_EQ(QList<int>{0}, m_updaterExits);
}

TEST_F(StartSequenceTest, WithoutAnUpdateServerNoPageOpensAndTheSequenceStillRunsOnce)
{
    SetService("Servers/UpdateServer", "");
    // No graphics tip, so no modal dialog can hold the queued sequence up.
    KVRSystemSources sources;
    sources.glTexts = [] { return qMakePair(QString("4.6"), QString("NVIDIA")); };
    KVRStartupInfoTool::SetSources(sources);
    ASSERT_NO_FATAL_FAILURE(BuildAndWaitForEngine());
    const QByteArray startLog = QByteArray(kLogPath) + "saveLoginLog";
    EXPECT_TRUE(WaitUntil([&] { return !RequestsTo(startLog).isEmpty(); }, 5000));
    QTest::qWait(200);
    EXPECT_EQ(nullptr, StartDialog());
    EXPECT_EQ(1, RequestsTo(startLog).size());
    EXPECT_TRUE(RequestsTo("/Welcome/").isEmpty());
    EXPECT_TRUE(m_exits.isEmpty());
}
