// A main window whose after-welcome sequence the test runs against a loopback update, login and
// usage-log server, with a recording updater script and recorded process exits.
#pragma once

#include "mainwindowfixture.h"

#include "dialog/kvrlogindialog.h"
#include "dialog/kvrstartdialog.h"
#include "engine/kvrengine.h"
#include "tool/kvroperatingsystem.h"
#include "tool/kvrupdatetool.h"
#include "window/kvrglobals.h"
#include "window/kvrprocessexit.h"

#include "dialogprobe.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

// Calls act on every modal dialog of type T that comes up while it lives; act must close it.
template <class T>
class ModalHandler
{
public:
    explicit ModalHandler(std::function<void(T*)> act)
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this, act] {
            T* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
            if (!dialog || dialog == m_last)
                return;
            m_last = dialog;
            ++m_count;
            act(dialog);
        });
        m_timer.start(20);
    }
    int Count() const { return m_count; }

private:
    QTimer m_timer;
    QPointer<T> m_last;
    int m_count = 0;
};

class StartSequenceTest : public MainWindowFixture
{
protected:
    static constexpr const char* kLoginPath = "/svc/authcenter/api/login/v1.0.0/login";

    void SetUp() override
    {
        MainWindowFixture::SetUp();
        m_folder = m_appData.Path() + "/program";
        ASSERT_TRUE(QDir().mkpath(m_folder));
        m_updater = m_folder + "/OrvantaUpdater";
        m_arguments = m_folder + "/arguments.txt";
        // The updater writes its arguments one a line, all at once.
        QFile script(m_updater);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + m_arguments.toUtf8() + ".tmp\"\nmv \""
                     + m_arguments.toUtf8() + ".tmp\" \"" + m_arguments.toUtf8() + "\"\n");
        script.close();
        ASSERT_TRUE(QFile::setPermissions(m_updater, QFile::permissions(m_updater) | QFileDevice::ExeOwner));
        // The local updater is as new as the server's: it is not replaced.
        QFile version(m_updater + ".version");
        ASSERT_TRUE(version.open(QIODevice::WriteOnly));
        version.write("1.0\n");
        version.close();

        m_server.AddRoute("GET", "/Welcome/", TestSupport::HttpResponse{200, {{"Content-Type", "text/html"}}, "<html></html>"});
        m_server.AddRoute("GET", "/Config/UpdateEXEX64.xml",
                          TestSupport::HttpResponse{200, {}, "<Update><NowVersion>1.0</NowVersion><Path>u/x</Path></Update>"});
        m_server.AddRoute("GET", "/Config/KVROptionsConfig.json", TestSupport::HttpResponse{200, {}, "{}"});
        WriteServicesIni(m_server.BaseUrl(), m_updater);
        SetService("Servers/WebServer", m_server.BaseUrl() + "/web/");
        SetService("TimeOuts/Login", 1000);

        KVR::KVRUpdateTool::SetExitHook([this](int code) { m_updaterExits.append(code); });
        KVR::KVRProcessExit::SetExitFunc([this](int code) { m_exits.append(code); });
    }

    void TearDown() override
    {
        MainWindowFixture::TearDown();
        KVR::KVRUpdateTool::SetExitHook({});
        KVR::KVRProcessExit::SetExitFunc({});
        KVR::KVROperatingSystem::ResetForTest();
    }

    void SetService(const QString& key, const QVariant& value)
    {
        {
            QSettings settings(KVR::KVROnlineSettings::FilePath(), QSettings::IniFormat);
            settings.setIniCodec("UTF-8");
            settings.setValue(key, value);
        }
        KVR::KVROnlineSettings::Reload();
    }

    // Builds the window and waits until the engine runs and the welcome page is open; the tips
    // stay off unless a test turns them on.
    void BuildToWelcome()
    {
        ASSERT_NO_FATAL_FAILURE(BuildAndWaitForEngine());
        ASSERT_TRUE(QTest::qWaitFor([this] { return StartDialog() != nullptr; }, 5000));
        KVR::g_bShowVideoCardTips = false;
    }

    KVR::KVRStartDialog* StartDialog() const { return m_window->findChild<KVR::KVRStartDialog*>(); }

    void ServeVersion(const QString& minVersion, const QString& nowVersion, const QString& engineVersion,
                      const QString& exeHash = "00")
    {
        const QByteArray xml = "<Update><NowVersion>" + nowVersion.toUtf8() + "</NowVersion><Path>Update/X64/full.zip</Path>"
                               "<CanJump>true</CanJump><NowEngineVersion>" + engineVersion.toUtf8()
                               + "</NowEngineVersion><NowExeHash>" + exeHash.toUtf8()
                               + "</NowExeHash><NowVersionHash>11</NowVersionHash><ExePath>Update/X64/" + m_package.toUtf8()
                               + "</ExePath><MinVersion>" + minVersion.toUtf8() + "</MinVersion></Update>";
        m_server.AddRoute("GET", "/Config/OrvantaViewerQtX64Update.xml", TestSupport::HttpResponse{200, {}, xml});
    }

    // The running version with the number at index changed by delta.
    static QString Bumped(int index, int delta)
    {
        QStringList parts = KVR::g_strViewerVersion.split('.');
        parts[index] = QString::number(parts[index].toInt() + delta);
        return parts.join('.');
    }

    // What the updater script received, waiting for it a while; empty when it never ran.
    QStringList UpdaterArguments(int limitMs = 5000)
    {
        WaitUntil([this] { return QFile::exists(m_arguments); }, limitMs);
        QFile file(m_arguments);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
        file.remove();
        return lines;
    }

    QList<TestSupport::HttpRequest> RequestsTo(const QByteArray& pathPrefix) const
    {
        QList<TestSupport::HttpRequest> found;
        for (const TestSupport::HttpRequest& request : m_server.Requests())
            if (request.path.startsWith(pathPrefix))
                found.append(request);
        return found;
    }

    // The JSON any usage-log form carried.
    static QByteArray FormJson(const TestSupport::HttpRequest& request)
    {
        const int equals = request.body.indexOf('=');
        return equals < 0 ? QByteArray() : QByteArray::fromBase64(request.body.mid(equals + 1));
    }

    QString m_folder;
    QString m_updater;
    QString m_arguments;
    QString m_package = "full.zip";
    QList<int> m_updaterExits;
    QList<int> m_exits;
    // A start without a successful automatic login ends in the login dialog; it is closed unused.
    ModalHandler<KVR::KVRLogInDialog> m_loginDialogs{[](KVR::KVRLogInDialog* dialog) { dialog->reject(); }};
};
