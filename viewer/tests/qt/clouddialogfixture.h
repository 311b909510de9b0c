// The cloud drive window on a started scene tree, logged in at the fake cloud: the account
// with its root, layer and plot folders, and helpers for the modal dialogs the window opens.
#pragma once

#include "dialog/kvrclouddialog.h"
#include "dialog/kvrcloudtargetlayerdialog.h"
#include "tool/kvronlinesettings.h"
#include "window/kvrglobals.h"

#include "dialogprobe.h"
#include "fakecloud.h"
#include "scenetreefixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

class CloudDialogTest : public SceneTreeTest::StartedTreeTest
{
protected:
    void SetUp() override
    {
        StartedTreeTest::SetUp();
        if (HasFatalFailure())
            return;
        KVR::KVROnlineSettings::SetValueForTest("Servers/WebServer", cloud.BaseUrl());
        KVR::KVROnlineSettings::SetValueForTest("Servers/ServiceApi", cloud.BaseUrl());
        KVR::KVROnlineSettings::SetValueForTest("TimeOuts/Request", 5000);
        KVR::KVROnlineSettings::SetValueForTest("TimeOuts/Login", 5000);
        TestSupport::FakeCloudAccount account;
        account.account = "13800000000";
        account.password = "secret";
        user = cloud.AddAccount(account);
        KVR::g_bLoggedIn = true;
        KVR::g_strUserName = account.account;
        KVR::g_strPassword = account.password;
        // The archives of the uploads are packed below the temporary folder.
        ASSERT_TRUE(tmp.isValid());
        oldTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", tmp.path().toUtf8());
    }
    void TearDown() override
    {
        delete window.data();
        qputenv("TMPDIR", oldTmp);
        KVR::g_bLoggedIn = false;
        KVR::g_strUserName.clear();
        KVR::g_strPassword.clear();
        KVR::KVROnlineSettings::Reload();
        StartedTreeTest::TearDown();
    }

    // The user's skeleton as a returning user has it.
    void AddFolders()
    {
        root = cloud.AddNode(user, "KVRRoot", KVR::KVRCloudLayerFolder);
        layers = cloud.AddNode(root, "KVRLayer", KVR::KVRCloudLayerFolder);
        plots = cloud.AddNode(root, "KVRPlot", KVR::KVRCloudPlotFolder);
    }

    // A hidden window as the tree makes it, its records and interface switches logged.
    KVR::KVRCloudDialog* OpenWindow()
    {
        window = new KVR::KVRCloudDialog(nullptr);
        window->SetSceneDataTreeWidget(tree.get());
        QObject::connect(window.data(), &KVR::KVRCloudDialog::SignalSetGUIEnabled,
                         [this](bool bEnabled) { guiEnabled << bEnabled; });
        return window;
    }

    // Once the target folder dialog is up (the window lists folders in nested loops before),
    // inspect runs and the folder of the tree's top item is chosen.
    static void ChooseTopFolderWhenAsked(const std::function<void()>& inspect = nullptr)
    {
        auto* timer = new QTimer;
        auto* clock = new QElapsedTimer;
        clock->start();
        QObject::connect(timer, &QTimer::timeout, [timer, clock, inspect] {
            auto* dialog = qobject_cast<KVR::KVRCloudTargetLayerDialog*>(QApplication::activeModalWidget());
            if (!dialog && clock->elapsed() < 5000)
                return;
            timer->stop();
            timer->deleteLater();
            delete clock;
            ASSERT_NE(dialog, nullptr);
            if (inspect)
                inspect();
            auto* folders = dialog->findChild<QTreeWidget*>();
            folders->setCurrentItem(folders->topLevelItem(0));
            FindButton(dialog, QStringLiteral("上传"))->click();
        });
        timer->start(10);
    }

    // Names of the folder's children at the fake.
    QStringList ChildNames(const QString& guid) const
    {
        QStringList names;
        for (const QString& child : cloud.Children(guid))
            names << cloud.Node(child).name;
        return names;
    }
    // Files left in the temporary folder.
    QStringList TemporaryEntries() const
    {
        return QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    TestSupport::FakeCloud cloud;
    QString user, root, layers, plots;
    QPointer<KVR::KVRCloudDialog> window;
    QList<bool> guiEnabled;
    QTemporaryDir tmp;
    QByteArray oldTmp;
};
