// The update prompt: mandatory updates, the package handed to the updater, the update log page.
#include "dialog/kvrprompt.h"
#include "dialog/kvrupdatedialog.h"
#include "tool/kvronlinesettings.h"
#include "tool/kvrupdatetool.h"
#include "window/kvrupdateinfo.h"

#include "dialogprobe.h"
#include "loopbackhttpserver.h"
#include "qtmessagerecorder.h"
#include "servicesini.h"
#include "tempappdata.h"
#include "urlopenrecorder.h"

#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

using namespace KVR;

namespace {

class UpdateDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        KVROnlineSettings::Reload();
        KVRPrompt::SetAnswerer([this](const KVRPromptRequest& request) {
            m_prompts.append(request);
            return QVariant(int(QMessageBox::Ok));
        });
    }

    void TearDown() override
    {
        KVRPrompt::SetAnswerer({});
        KVRUpdateTool::SetExitHook({});
        KVROnlineSettings::Reload();
    }

    TestSupport::TempAppData m_appData;
    QList<KVRPromptRequest> m_prompts;
};

} // namespace

TEST_F(UpdateDialogTest, ShowsTheRecordsVersionsAndLog)
{
    KVRUpdateInfo info;
    info.NowVersion = "2.4.0.0";
    info.CurrentVersion = "2.3.1.0";
    info.UpdateLog = "<b>fixes</b>";
    QPointer<KVRUpdateDialog> dialog = new KVRUpdateDialog(nullptr);
    dialog->SetUpdateInfo(info);

    const QStringList labels = LabelTexts(dialog);
    EXPECT_TRUE(labels.contains(QString::fromUtf8("当前版本:2.3.1.0"))) << labels.join('|').toStdString();
    EXPECT_TRUE(labels.contains(QString::fromUtf8("最新版本:2.4.0.0"))) << labels.join('|').toStdString();
    QTextEdit* log = dialog->findChild<QTextEdit*>();
    ASSERT_NE(log, nullptr);
    EXPECT_TRUE(log->isReadOnly());
    EXPECT_EQ(log->toPlainText(), QString("fixes"));
    EXPECT_EQ(dialog->size(), QSize(380, 380));
    delete dialog.data();
}

TEST_F(UpdateDialogTest, OnlyCanJumpFalseInAnyCaseMakesTheUpdateMandatory)
{
    struct Case
    {
        const char* canJump;
        bool mandatory;
    };
    const Case cases[] = {{"FALSE", true}, {"false", true}, {"False", true}, {"", false}, {"true", false},
        {"0", false}, {" false", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.canJump);
        m_prompts.clear();
        KVRUpdateInfo info;
        info.CanJump = c.canJump;
        QPointer<KVRUpdateDialog> dialog = new KVRUpdateDialog(nullptr);
        dialog->SetUpdateInfo(info);
        dialog->show();
        EXPECT_EQ(FindButton(dialog, QString::fromUtf8("取消"))->isHidden(), c.mandatory);

        QTest::keyClick(dialog, Qt::Key_Escape);
        RunDeferredDeletes();
        if (c.mandatory) {
            ASSERT_FALSE(dialog.isNull());
            EXPECT_TRUE(dialog->isVisible());
            ASSERT_EQ(m_prompts.size(), 1);
            EXPECT_EQ(m_prompts[0].title, QString::fromUtf8("提示"));
            EXPECT_EQ(m_prompts[0].text,
                QString::fromUtf8("本次更新较为重要，请点击更新按钮完成本次更新，否则程序无法继续使用"));

            // The title bar's close button asks the same.
            m_prompts.clear();
            dialog->close();
            RunDeferredDeletes();
            EXPECT_FALSE(dialog.isNull());
            EXPECT_EQ(m_prompts.size(), 1);
            delete dialog.data();
        } else {
            EXPECT_TRUE(dialog.isNull());
            EXPECT_TRUE(m_prompts.isEmpty());
        }
    }
}

TEST_F(UpdateDialogTest, CancelAcceptsAndDeletesAnOptionalUpdate)
{
    QPointer<KVRUpdateDialog> dialog = new KVRUpdateDialog(nullptr);
    dialog->SetUpdateInfo(KVRUpdateInfo());
    dialog->show();
    int accepted = 0;
    QObject::connect(dialog, &QDialog::accepted, [&accepted] { ++accepted; });
    FindButton(dialog, QString::fromUtf8("取消"))->click();
    RunDeferredDeletes();
    EXPECT_EQ(accepted, 1);
    EXPECT_TRUE(dialog.isNull());
    EXPECT_TRUE(m_prompts.isEmpty());
}

TEST_F(UpdateDialogTest, PackageChoiceSelectsIncrementalOrFullPackage)
{
    struct Case
    {
        const char* choice;
        bool incremental;
    };
    const Case cases[] = {{"1", true}, {"2", true}, {"-1", true}, {"0", false}, {"", false}, {"x", false},
        {"00", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        KVRUpdateInfo info;
        info.Path = "pkg/full.zip";
        info.ExePath = "pkg/inc.zip";
        info.PackageType = c.choice;
        EXPECT_EQ(KVRUpdateDialog::PackageOf(info), QString(c.incremental ? "pkg/inc.zip" : "pkg/full.zip"));
    }
}

TEST_F(UpdateDialogTest, UpdateStartsTheRealUpdaterAndEndsTheViewer)
{
    TestSupport::LoopbackHttpServer server;
    const QString updater = m_appData.Path() + "/OrvantaUpdater";
    const QString output = m_appData.Path() + "/arguments.txt";
    {
        QFile script(updater);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + output.toUtf8() + ".tmp\"\nmv \"" + output.toUtf8()
            + ".tmp\" \"" + output.toUtf8() + "\"\n");
    }
    ASSERT_TRUE(QFile::setPermissions(updater, QFile::permissions(updater) | QFileDevice::ExeOwner));
    WriteServicesIni(server.BaseUrl(), updater);
    QList<int> exits;
    KVRUpdateTool::SetExitHook([&exits](int code) { exits.append(code); });

    KVRUpdateInfo info;
    info.Path = "pkg/full.zip";
    info.ExePath = "pkg/inc.zip";
    info.UpdateMode = "2";
    info.PackageType = "1";
    info.CanJump = "false";
    QPointer<KVRUpdateDialog> dialog = new KVRUpdateDialog(nullptr);
    dialog->SetUpdateInfo(info);
    FindButton(dialog, QString::fromUtf8("更新"))->click();

    WaitUntil([&output] { return QFile::exists(output); }, 5000);
    QFile arguments(output);
    ASSERT_TRUE(arguments.open(QIODevice::ReadOnly));
    EXPECT_EQ(arguments.readAll(), (server.BaseUrl() + "/pkg/inc.zip#0\n2\n").toUtf8());
    EXPECT_EQ(exits, QList<int>{0});
    EXPECT_TRUE(m_prompts.isEmpty());
    EXPECT_EQ(server.RequestCount(), 0);
    delete dialog.data();
}

TEST_F(UpdateDialogTest, DetailedLogOpensTheUpdateServersWelcomePage)
{
    UrlOpenRecorder opened("http");
    {
        TestSupport::QtMessageRecorder log;
        QPointer<KVRUpdateDialog> dialog = new KVRUpdateDialog(nullptr);
        FindButton(dialog, QString::fromUtf8("详细日志"))->click();
        EXPECT_TRUE(opened.Opened().isEmpty());
        EXPECT_EQ(log.Count(), 1) << log.Text().toStdString();
        delete dialog.data();
    }

    WriteServicesIni("http://127.0.0.1:9");
    QPointer<KVRUpdateDialog> dialog = new KVRUpdateDialog(nullptr);
    QPushButton* button = FindButton(dialog, QString::fromUtf8("详细日志"));
    EXPECT_EQ(button->toolTip(), QString::fromUtf8("在您的默认浏览器中打开详细更新日志"));
    button->click();
    EXPECT_EQ(opened.Opened(), QList<QUrl>{QUrl("http://127.0.0.1:9/Welcome/WelcomeInfo.html")});
    delete dialog.data();
}
