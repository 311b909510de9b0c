// A main window on a real display with every web client pointed at a loopback server: a fresh
// app-data folder, Services.ini at the server, an in-memory credential store and scripted
// answers for every prompt. Each case builds its own window (one case per process).
#pragma once

#include "kvrmemorysecretstore.h"
#include "tool/kvronlinesettings.h"
#include "tool/kvrstartupinfotool.h"
#include "widget/kvrrenderwidget.h"
#include "window/kvrmainwindow.h"

#include "loopbackhttpserver.h"
#include "scriptedprompts.h"
#include "servicesini.h"
#include "tempappdata.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

class MainWindowFixture : public ::testing::Test
{
protected:
    // The usage-log API under the service base.
    static constexpr const char* kLogPath = "/svc/usercenter/api/userLog/v1.0.0/";

    // Service posts are answered with an empty JSON object; cases add their own routes (a
    // longer prefix wins) or rewrite Services.ini (WriteServicesIni) before Build.
    void SetUp() override
    {
        m_server.AddRoute("POST", "/svc/", TestSupport::HttpResponse{200, {}, "{}"});
        WriteServicesIni(m_server.BaseUrl());
    }
    void TearDown() override
    {
        m_engineStarted.reset();
        m_window.reset();
        KVR::KVROnlineSettings::Reload();
    }

    // Constructs the window (it shows itself) and waits until it is on the screen.
    void Build()
    {
        m_window.reset(new KVR::KVRMainWindow());
        m_engineStarted.reset(new QSignalSpy(m_window->GetRenderWidget(), SIGNAL(EngineInitSuccess())));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }
    // Runs the event loop until the render widget has announced the started engine (the
    // window's wiring and the after-start slots have then run).
    void WaitForEngine()
    {
        ASSERT_TRUE(m_engineStarted) << "Build first";
        ASSERT_TRUE(QTest::qWaitFor([this] { return m_engineStarted->count() > 0; }, 20000));
    }
    void BuildAndWaitForEngine()
    {
        ASSERT_NO_FATAL_FAILURE(Build());
        ASSERT_NO_FATAL_FAILURE(WaitForEngine());
    }

    // The start-up record as the login log leaves it.
    static void FillStartupRecord()
    {
        KVR::KVRStartupInfo* startup = KVR::KVRStartupInfoTool::GetStartupInfo();
        startup->userId = "u1";
        startup->loginTimeStamp = "1700000000";
        startup->productType = 2;
    }

    // Runs the event loop until the server holds count requests or limitMs passed.
    QList<TestSupport::HttpRequest> WaitForRequests(int count, int limitMs = 5000)
    {
        QElapsedTimer clock;
        clock.start();
        while (m_server.RequestCount() < count && clock.elapsed() < limitMs)
            QTest::qWait(10);
        return m_server.Requests();
    }

    // The JSON a usage-log form carried.
    static QByteArray Record(const TestSupport::HttpRequest& request)
    {
        const QByteArray key = "operationinfo=";
        if (!request.body.startsWith(key))
            return "body without " + key + ": " + request.body;
        return QByteArray::fromBase64(request.body.mid(key.size()));
    }

    TestSupport::TempAppData m_appData;
    KVR::KVRScopedMemorySecretStore m_secrets;
    TestSupport::LoopbackHttpServer m_server;
    // Every prompt is cancelled unless a case sets a reply.
    ScriptedPrompts m_prompts;
    std::unique_ptr<KVR::KVRMainWindow> m_window;
    std::unique_ptr<QSignalSpy> m_engineStarted;
};
