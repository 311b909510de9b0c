// The Download tab on an unstarted engine's scene and its scene tree, inside a window of the test,
// with the configuration server on loopback; records what the tab asks for and posts.
#pragma once

#include "scenetreefixture.h"
#include "ribbonbuttonlookup.h"
#include "servicesini.h"

#include "model/kvrimporttaskinfo.h"
#include "widget/kvrdatadownloadtabwidget.h"
#include "widget/kvrribbonbutton.h"
#include "window/kvrglobals.h"

#include "loopbackhttpserver.h"

#include <QAction>
#include <QMenu>
#include <QPair>

#include <memory>

namespace DownloadTabTest {

class DownloadTabTest : public SceneTreeTest::SceneTreeTest
{
protected:
    void SetUp() override
    {
        SceneTreeTest::SetUp();
        if (HasFatalFailure())
            return;
        WriteServicesIni(server.BaseUrl());
        // Messages are acknowledged; file dialogs are cancelled unless a test answers them.
        reply = [](const KVR::KVRPromptRequest& request) {
            return request.kind == KVR::KVRPromptRequest::Message ? QVariant(0) : QVariant();
        };
        tab = std::make_unique<KVR::KVRDataDownloadTabWidget>(&mainWindow);
        tab->SetEngine(&engine);
        tab->SetSceneDataTreeWidget(tree.get());
        QObject::connect(tab.get(), &KVR::KVRRibbonTabWidget::SignalRecordUserOperation,
                         [this](const QString& operation, const QString& status, const QString& target) {
                             tabRecords.append(QStringList{operation, status, target});
                         });
        QObject::connect(tab.get(), &KVR::KVRDataDownloadTabWidget::SignalShowOperateDialog,
                         [this](KVR::KVROperateDialogType type) { operateRequests.append(type); });
        QObject::connect(tab.get(), &KVR::KVRDataDownloadTabWidget::SignalShowDataDownLoadDialog,
                         [this](KVR::KVROperateDialogType type, KVR::KVRImportTaskInfo* info) {
                             downloadRequests.append({type, info});
                         });
    }

    void TearDown() override
    {
        KVR::g_bLoggedIn = false;
        tab.reset();
        SceneTreeTest::TearDown();
    }

    KVR::KVRRibbonButton* Button(const QString& text) const
    {
        KVR::KVRRibbonButton* button = FindRibbonButton(tab.get(), text);
        if (!button)
            ADD_FAILURE() << "no button " << text.toStdString();
        return button;
    }

    QAction* Action(const QString& buttonText, const QString& actionText) const
    {
        KVR::KVRRibbonButton* button = Button(buttonText);
        if (button && button->menu())
            for (QAction* action : button->menu()->actions())
                if (action->text() == actionText)
                    return action;
        ADD_FAILURE() << "no action " << actionText.toStdString();
        return nullptr;
    }

    // What a click delivers: the button's released signal with the button as sender.
    static void Click(KVR::KVRRibbonButton* button) { emit button->released(); }

    // The main window's dialogs of one class.
    template <class Dialog>
    QList<Dialog*> Dialogs() const
    {
        return mainWindow.findChildren<Dialog*>(QString(), Qt::FindDirectChildrenOnly);
    }

    TestSupport::LoopbackHttpServer server;
    QWidget mainWindow;
    std::unique_ptr<KVR::KVRDataDownloadTabWidget> tab;
    QList<QStringList> tabRecords;
    QList<KVR::KVROperateDialogType> operateRequests;
    QList<QPair<KVR::KVROperateDialogType, KVR::KVRImportTaskInfo*>> downloadRequests;
};

} // namespace DownloadTabTest
