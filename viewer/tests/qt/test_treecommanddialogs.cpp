// Dialogs the tree opens on its current item, and what they are wired to.
#include "batchstylefixture.h"
#include "treecommandfixture.h"

#include "dialog/kvrcadrectifydialog.h"
#include "dialog/kvrclouddialog.h"
#include "dialog/kvrcloudtargetlayerdialog.h"
#include "dialog/kvrcreatebufferdialog.h"
#include "dialog/kvrfeaturefolderpropertydialog.h"
#include "dialog/kvrlayerpropertydialog.h"
#include "dialog/kvrpointclouddialog.h"
#include "dialog/kvrsetprojectiondialog.h"
#include "dialog/kvrshppropertydialog.h"
#include "tool/kvronlinesettings.h"
#include "widget/kvrscenetreecontextmenu.h"
#include "window/kvrglobals.h"

#include "dialogprobe.h"
#include "fakecloud.h"

#include "ekfeaturefolder.h"
#include "ekgeomodel.h"

#include <QAction>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace TreeCommandTest;
using KVR::KVRQTreeWidgetItem;

// Adds helpers to the command fixture: two that put a model feature or a loaded layer into the
// tree, and one that deals with a modal dialog from inside its own event loop.
class TreeCommandDialogs : public TreeCommandTest::TreeCommandTest
{
protected:
    // A model feature whose model file is path, its item current.
    KVRQTreeWidgetItem* AddModel(const char* path)
    {
        auto* model = new EKC::EKGeoModel();
        model->SetFilePath(path);
        // release() gives up ownership here, and the raw pointer is handed to the layer in the
        // next statement.
        EKC::EKFeature* feature = TreeTest::MakeFeature(model, "m").release();
        EXPECT_NE(tree->GetMyPlaceLayer()->AddFeature2Folder(static_cast<EKC::EKFeatureFolder*>(rootFolder->GetData()),
                                                             feature), nullptr);
        // The item is built by hand, so its type and data have to match the feature just added to
        // the layer; the slots under test read both.
        auto* item = new KVRQTreeWidgetItem();
        item->SetType(KVR::KVRIK_MODEL);
        item->SetData(feature);
        rootFolder->insertChild(0, item);
        tree->setCurrentItem(item);
        return item;
    }

    // A loaded shapefile layer's item.
    KVRQTreeWidgetItem* LoadShapefile(const char* name)
    {
        // Two points make two rows in the attribute table, a number a later test relies on.
        const QString path = Path(name);
        EXPECT_TRUE(WriteShapefile(path, wkbPoint, {}, {{"POINT (116 40)", {}}, {"POINT (117 41)", {}}}));
        tree->LoadDataFiles({path});
        return tree->GetLayerRootItem()->child(0);
    }

    // Runs fn once the next modal dialog is up, then closes it.
    template <class Dialog>
    void WhenModal(std::function<void(Dialog*)> fn)
    {
        // The timer fires only when an event loop runs, which is the dialog's own loop once it is
        // modal. So this has to be called before the slot that blocks.
        QTimer::singleShot(0, [fn] {
            auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            EXPECT_NE(dialog, nullptr);
            if (!dialog)
                return;
            fn(dialog);
            // Ending the dialog lets the blocked slot return; otherwise the test would wait for
            // ever.
            dialog->reject();
        });
    }
};

// The two model rows differ only in the path: a ".gcm" file opens the property dialog, ".LAS" the
// point cloud one, so the suffix is matched without regard to case. A folder or a layer item opens
// nothing and posts nothing.
TEST_F(TreeCommandDialogs, FeaturePropertiesOpenByKindAndModelFile)
{
    const struct
    {
        const char* name;
        // Stored as a function so that each feature is made in its own pass and not while the
        // table is being built.
        std::function<KVRQTreeWidgetItem*()> make;
        QStringList events;
        QStringList codes;
    } cases[] = {
        {"marker", [this] { return AddMarker("m"); }, {"property 1"}, {"0179"}},
        {"line", [this] { return AddFeature(EKC::EKGeometry::GEO_POLYLINE, "l"); }, {"property 3"}, {"0179"}},
        {"polygon", [this] { return AddFeature(EKC::EKGeometry::GEO_POLYGON, "p"); }, {"property 5"}, {"0179"}},
        {"model", [this] { return AddModel("/data/house.gcm"); }, {"property 7"}, {"0179"}},
        {"point cloud", [this] { return AddModel("/data/scan.LAS"); }, {"point cloud"}, {"0179"}},
        {"folder", [this] { return rootFolder; }, {}, {}},
        {"layer", [this] { return tree->GetMyPlaceItem(); }, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KVRQTreeWidgetItem* item = c.make();
        tree->setCurrentItem(item);
        // Cleared first, so that a destination found afterwards was set by the slot. For the
        // folder and layer rows it has to stay null.
        scene->SetDestLayerFeatureAdd(nullptr);
        // Making the item may leave events of its own, so the lists are emptied only just before
        // the call.
        events.clear();
        records.clear();
        tree->SlotShowFeatureProperty();
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(Codes(), c.codes);
        EXPECT_EQ(scene->GetDestLayerFeatureAdd(), c.codes.isEmpty() ? nullptr : tree->GetMyPlaceLayer());
    }
}

TEST_F(TreeCommandDialogs, OneAttributeTableAtATimeAndItsEndReenablesTheInterface)
{
    KVRQTreeWidgetItem* layerItem = LoadShapefile("attr.shp");
    ASSERT_NE(layerItem, nullptr);
    tree->setCurrentItem(layerItem);
    tree->SlotShowShpLayerProperty();
    // The second request has to reuse the open table. One table, one "right actions 1" and one
    // disabling of the interface show that it did not start over.
    tree->SlotShowShpLayerProperty();

    const QList<KVR::KVRShpPropertyDialog*> tables = tree->findChildren<KVR::KVRShpPropertyDialog*>();
    ASSERT_EQ(tables.size(), 1);
    KVR::KVRShpPropertyDialog* table = tables[0];
    EXPECT_EQ(table->parentWidget(), tree.get());
    EXPECT_TRUE(table->isVisible());
    EXPECT_EQ(table->GetLayer(), layerItem->GetData());
    EXPECT_EQ(table->GetTable()->rowCount(), 2);
    EXPECT_TRUE(table->windowTitle().endsWith(QString::fromUtf8(".shp-属性表")));
    EXPECT_EQ(events, QStringList{"right actions 1"});
    EXPECT_EQ(guiEnabled, QList<bool>{false});

    // Deleting the table outright, without closing it first, must still undo both effects: the
    // right actions and the disabled interface.
    delete table;
    EXPECT_EQ(events, (QStringList{"right actions 1", "right actions 0"}));
    EXPECT_EQ(guiEnabled, (QList<bool>{false, true}));

    // Forgotten once gone: the next request opens a new table.
    tree->SlotShowShpLayerProperty();
    EXPECT_EQ(tree->findChildren<KVR::KVRShpPropertyDialog*>().size(), 1);
}

// The request is recorded even when the folder is empty and no dialog opens, so code 0172 counts
// requests and not opened dialogs.
TEST_F(TreeCommandDialogs, FolderStylesOpenOnlyForFoldersWithFeatures)
{
    tree->setCurrentItem(rootFolder);
    tree->SlotShowFeatureFolderDialog();
    EXPECT_EQ(NewDialogs(), QStringList());
    EXPECT_EQ(Codes(), QStringList{"0172"});

    AddMarker("m");
    AddFeature(EKC::EKGeometry::GEO_POLYGON, "p");
    // Adding features may move the current item, so the folder is selected again before the second
    // request.
    tree->setCurrentItem(rootFolder);
    records.clear();
    tree->SlotShowFeatureFolderDialog();
    auto* dialog = NewDialog<KVR::KVRFeatureFolderPropertyDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetLayer(), tree->GetMyPlaceLayer());
    // Tabs appear only for the kinds of feature the folder holds: the marker and the polygon give
    // two, and there is none for lines.
    EXPECT_EQ(BatchStyleTest::TabTitles(dialog), (QStringList{QString::fromUtf8("标注"), QString::fromUtf8("面")}));
    // 400 x 400 as asked, unless the style pages need more room.
    EXPECT_EQ(dialog->size(), QSize(400, 400).expandedTo(dialog->minimumSizeHint()));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(Codes(), QStringList{"0172"});
    EXPECT_EQ(guiEnabled, QList<bool>{false});
    // The dialog is not modal, so the interface stays disabled until it closes and not merely
    // until the slot returns.
    dialog->close();
    EXPECT_EQ(guiEnabled, (QList<bool>{false, true}));
}

TEST_F(TreeCommandDialogs, LayerPropertiesShowTheLayerAsAToolWindow)
{
    // The layer root stands for no single layer. Unlike the folder styles on an empty folder, this
    // request leaves no record either.
    tree->setCurrentItem(tree->GetLayerRootItem());
    tree->SlotShowLayerPropertyProperty();
    EXPECT_EQ(NewDialogs(), QStringList());
    EXPECT_TRUE(records.isEmpty());

    tree->setCurrentItem(tree->GetMyPlaceItem());
    tree->SlotShowLayerPropertyProperty();
    auto* dialog = NewDialog<KVR::KVRLayerPropertyDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_NE(qobject_cast<KVR::KVRBaseDialog*>(dialog), nullptr);
    EXPECT_EQ(dialog->GetLayer(), tree->GetMyPlaceLayer());
    // Qt adds the title hints it needs; the type and the close button stay.
    EXPECT_EQ(int(dialog->windowFlags() & 0x8000007), 0x8000007);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(dialog->size(), QSize(400, 400));
    EXPECT_EQ(Codes(), QStringList{"0189"});
    EXPECT_EQ(guiEnabled, QList<bool>{false});
    // The dialog is not modal and would otherwise stay open past the end of the test.
    delete dialog;
}

// However the dialog ends, the tree item takes its check state from the layer. Each row sets the
// two apart beforehand, so a state that was merely left alone would fail.
TEST_F(TreeCommandDialogs, LayerPropertiesEndingsSetTheItemFromTheLayersVisibility)
{
    const struct
    {
        const char* name;
        bool visible;
        std::function<void(QDialog*)> end;
    } cases[] = {
        {"OK, shown layer", true, [](QDialog* d) { BatchStyleTest::Click(d, "确定"); }},
        {"Esc, hidden layer", false, [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }},
        {"Esc, shown layer", true, [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }},
    };
    KVRQTreeWidgetItem* item = tree->GetMyPlaceItem();
    EKC::EKLayer* layer = tree->GetMyPlaceLayer();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tree->setCurrentItem(item);
        layer->SetVisible(c.visible);
        {
            // The item shows the opposite until the dialog ends.
            QSignalBlocker blocker(tree.get());
            // Signals are blocked while this is set, as the change would otherwise travel to the
            // engine and alter the layer. For a shown layer the item starts unchecked and has to
            // end checked.
            item->setCheckState(0, c.visible ? Qt::Unchecked : Qt::Checked);
        }
        guiEnabled.clear();
        tree->SlotShowLayerPropertyProperty();
        // A QPointer turns null when its object is destroyed, so it can tell deletion from mere
        // hiding.
        QPointer<KVR::KVRLayerPropertyDialog> dialog = NewDialog<KVR::KVRLayerPropertyDialog>();
        ASSERT_FALSE(dialog.isNull());
        c.end(dialog);
        // A dialog that is deleted later stays alive until its deferred delete event is delivered.
        // Sending those events here makes the deletion happen now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(dialog.isNull());
        EXPECT_EQ(guiEnabled, (QList<bool>{false, true}));
        EXPECT_EQ(item->checkState(0), c.visible ? Qt::Checked : Qt::Unchecked);
        // The layer has to keep the visibility it was given: the item follows the layer and not
        // the other way round.
        EXPECT_EQ(layer->IsVisible(), c.visible);
    }
}

// AddModel leaves its item current, which is all the slot has to go on. The dialog must open for
// editing that feature and not for adding a new one.
TEST_F(TreeCommandDialogs, PointCloudDialogEditsTheCurrentModel)
{
    KVRQTreeWidgetItem* item = AddModel("/data/scan.las");
    tree->SlotShowPointCloudDialog();
    auto* dialog = NewDialog<KVR::KVRPointCloudDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetFeature(), item->GetData());
    EXPECT_FALSE(dialog->IsAddMode());
    EXPECT_EQ(dialog->GetFilePath(), "/data/scan.las");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(guiEnabled, QList<bool>{false});
    dialog->close();
    EXPECT_EQ(guiEnabled, (QList<bool>{false, true}));
}

TEST_F(TreeCommandDialogs, ProjectionDialogRunsModallyAndHandsOnFilesAndRectification)
{
    const QString shapefile = Path("projected.shp");
    ASSERT_TRUE(WriteShapefile(shapefile, wkbPoint, {}, {{"POINT (116 40)", {}}}));
    // Only the path is made up here; no drawing is written. The dialog is asked just for what it
    // derives from the name, such as the ".prj" beside it.
    const QString drawing = Path("plan.dxf");
    // Set up before the slot is called, because the slot does not return until the dialog ends.
    // That also keeps the locals captured by reference alive while the function runs.
    WhenModal<KVR::KVRSetProjectionDialog>([&](KVR::KVRSetProjectionDialog* dialog) {
        EXPECT_EQ(dialog->GetFilePath(), drawing);
        EXPECT_EQ(dialog->GetPrjPath(), Path("plan.prj"));
        EXPECT_EQ(dialog->GetEPSGCode(), "4326");
        EXPECT_TRUE(dialog->IsDefaultEPSGShown());
        EXPECT_TRUE(dialog->IsRectifyOffered());
        // Both signals are emitted by hand, so this checks what the tree connects them to and not
        // when the dialog sends them.
        emit dialog->SignalAddLayerToScene({shapefile});
        emit dialog->SignalOpenCADRectifyDialog(drawing);
    });
    tree->SlotShowProjectionConfigDialog(drawing, true);

    EXPECT_EQ(ChildTexts(tree->GetLayerRootItem()), QStringList{"projected.shp"});
    auto* rectify = NewDialog<KVR::KVRCADRectifyDialog>();
    ASSERT_NE(rectify, nullptr);
    EXPECT_EQ(rectify->GetFilePath(), drawing);
    EXPECT_TRUE(rectify->isVisible());
    // Points picked in the view reach the rectification.
    emit tree->SignalSendScreenPoint(EKC::EKPoint2i(10, 20));
    // The point has to arrive exactly once; a doubled connection would give two.
    ASSERT_EQ(rectify->GetScreenPoints().size(), 1);
    EXPECT_EQ(rectify->GetScreenPoints()[0].x, 10);
    EXPECT_EQ(guiEnabled, QList<bool>{false});

    // Without a default no code is offered.
    WhenModal<KVR::KVRSetProjectionDialog>([](KVR::KVRSetProjectionDialog* dialog) {
        EXPECT_EQ(dialog->GetEPSGCode(), "");
        EXPECT_FALSE(dialog->IsDefaultEPSGShown());
    });
    // Leaving out the second argument has to act like passing false: the code field stays empty.
    tree->SlotShowProjectionConfigDialog(drawing);
}

// The rows that must not open a dialog come first, because findChild searches the whole tree and
// would also find one left open by an earlier row.
TEST_F(TreeCommandDialogs, BufferNeedsADrawnFeatureAndADestinationLayer)
{
    KVRQTreeWidgetItem* marker = AddMarker("m");
    const struct
    {
        const char* name;
        KVRQTreeWidgetItem* item;
        EKC::EKLayer* destination;
        bool opens;
    } cases[] = {
        {"no destination", marker, nullptr, false},
        {"folder", rootFolder, tree->GetMyPlaceLayer(), false},
        {"marker", marker, tree->GetMyPlaceLayer(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tree->setCurrentItem(c.item);
        scene->SetDestLayerFeatureAdd(c.destination);
        tree->SlotCreateBuffer();
        auto* dialog = tree->findChild<KVR::KVRCreateBufferDialog*>();
        ASSERT_EQ(dialog != nullptr, c.opens);
        // Where nothing should open, the row is finished; the checks below need a dialog.
        if (!dialog)
            continue;
        EXPECT_EQ(dialog->GetTargetLayer(), c.destination);
        EXPECT_EQ(dialog->GetSourceGeometry(), static_cast<EKC::EKFeature*>(marker->GetData())->GetGeometry());
        // Qt adds the title hints it needs; the type and the close button stay.
    EXPECT_EQ(int(dialog->windowFlags() & 0x8000007), 0x8000007);
        EXPECT_TRUE(dialog->isVisible());
        // Its result lands as a polygon item beside the marker.
        tree->setCurrentItem(marker);
        // The slot takes the feature as a raw pointer, so the helper's ownership is given up with
        // release().
        emit dialog->SignalAddBufferDataToNode(QString::fromUtf8("缓冲"),
                                               TreeTest::MakeFeature(EKC::EKGeometry::GEO_POLYGON, "b").release());
        EXPECT_EQ(rootFolder->child(rootFolder->childCount() - 1)->text(0), QString::fromUtf8("缓冲"));
        // A made-up code shows that the tree passes the dialog's records on unchanged.
        emit dialog->SignalRecordUserOperation("0999", "", "");
        EXPECT_EQ(Codes(), QStringList{"0999"});

        // The dialog's own buffer lands there too, named after the source and the width.
        dialog->GetSourceGeometry()->SetName("道路");
        const int children = rootFolder->childCount();
        // The name is built from the source name and the width: "道路" and 10 give "道路_10m_Buffer".
        // The width is the dialog's own starting value, since the test sets none.
        dialog->SlotDoCreateBuffer();
        ASSERT_EQ(rootFolder->childCount(), children + 1);
        EXPECT_EQ(rootFolder->child(children)->text(0), QString::fromUtf8("道路_10m_Buffer"));
        EXPECT_EQ(rootFolder->child(children)->GetType(), KVR::KVRIK_POLYGON);
        // The records were not cleared in between, so the code sent by hand comes first and the
        // buffer's own code after it.
        EXPECT_EQ(Codes(), (QStringList{"0999", "0114"}));
    }
}

// Both ways into the cloud have to stop at the same prompt, before a dialog opens, the interface
// is disabled or a record is posted.
TEST_F(TreeCommandDialogs, CloudNeedsALogin)
{
    ASSERT_FALSE(KVR::g_bLoggedIn);
    // The slots have the same signature, so pointers to them can share one loop. The prompts are
    // cleared per slot, so each has to raise its own.
    for (auto slot : {&KVR::KVRSceneDataTreeWidget::SlotShowCloudDialog,
                      &KVR::KVRSceneDataTreeWidget::SlotShowCloudTargetLayerDialog}) {
        prompts.clear();
        (tree.get()->*slot)();
        ASSERT_EQ(prompts.size(), 1);
        EXPECT_EQ(prompts[0].title, QString::fromUtf8("嗯，提示下"));
        EXPECT_EQ(prompts[0].text, QString::fromUtf8("别闹，云端需要先登录啦，登录按钮在隔壁。"));
    }
    EXPECT_EQ(NewDialogs(), QStringList());
    EXPECT_TRUE(guiEnabled.isEmpty());
    EXPECT_TRUE(records.isEmpty());
}

// Runs against a local fake cloud and is in two halves: first which page the window opens on, then
// what is queued for upload from the current item.
TEST_F(TreeCommandDialogs, LoggedInTheCloudOpensOnItsPageAndUploadsTheCurrentItem)
{
    TestSupport::FakeCloud cloud;
    // Both server settings point at the fake, so the login check and the cloud requests stay on
    // this machine.
    KVR::KVROnlineSettings::SetValueForTest("Servers/WebServer", cloud.BaseUrl());
    KVR::KVROnlineSettings::SetValueForTest("Servers/ServiceApi", cloud.BaseUrl());
    TestSupport::FakeCloudAccount account;
    account.account = "13800000000";
    account.password = "secret";
    cloud.AddAccount(account);
    // The login state is global and not part of the fixture. The user name and password have to
    // match the account the fake knows, because the window checks them before it opens.
    KVR::g_bLoggedIn = true;
    KVR::g_strUserName = account.account;
    KVR::g_strPassword = account.password;
    // Runs on every way out, including a failed ASSERT, so that later tests do not find themselves
    // logged in. It is declared after `cloud` and therefore runs while the fake still exists.
    const auto loggedOut = qScopeGuard([] {
        KVR::g_bLoggedIn = false;
        KVR::g_strUserName.clear();
        KVR::g_strPassword.clear();
        KVR::KVROnlineSettings::Reload();
    });

    // The 查看云端数据 action opens the plots page, other callers the layers page.
    // The window checks the account in nested loops before it runs: wait for it to be modal.
    QList<int> pages;
    // A failed ASSERT in here leaves only the lambda, so `pages` then lacks an entry and the
    // comparison further down fails as well.
    auto notePage = [&](QDialog* modal) {
        auto* dialog = qobject_cast<KVR::KVRCloudDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->GetSceneDataTreeWidget(), tree.get());
        pages << dialog->GetCurrentPage();
    };
    // Has to be armed before each opening, since the call after it blocks until the window is
    // rejected.
    InspectAndRejectNextModal(notePage);
    tree->GetSceneTreeContextMenu()->GetViewCloudDataAction()->trigger();
    InspectAndRejectNextModal(notePage);
    tree->SlotShowCloudDialog();
    // The menu action gives page 0 and the direct slot call page 1. The second record of each
    // opening differs too: 0019 for the first page, 0029 for the other.
    EXPECT_EQ(pages, (QList<int>{0, 1}));
    EXPECT_EQ(Codes(), (QStringList{"0018", "0019", "0018", "0029"}));
    EXPECT_EQ(guiEnabled, (QList<bool>{false, true, false, true}));

    KVRQTreeWidgetItem* layerItem = LoadShapefile("up.shp");
    KVRQTreeWidgetItem* marker = AddMarker("m");
    const struct
    {
        const char* name;
        KVRQTreeWidgetItem* item;
        QStringList files;
        int plots;
    } cases[] = {
        {"layer", layerItem, {Path("up.shp")}, 0},
        {"marker", marker, {}, 1},
    };
    // A layer is uploaded as its file and a single marker as a plot, so each row fills one of the
    // two pending lists and leaves the other empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The window of the row before still exists although it is hidden. Closing it first makes
        // sure that NewDialog returns the one made in this pass.
        CloseNewDialogs();
        records.clear();
        tree->setCurrentItem(c.item);
        // The target folder dialog is closed without a choice: nothing is uploaded.
        InspectAndRejectNextModal(
            [](QDialog* modal) { EXPECT_NE(qobject_cast<KVR::KVRCloudTargetLayerDialog*>(modal), nullptr); });
        tree->SlotShowCloudTargetLayerDialog();
        auto* dialog = NewDialog<KVR::KVRCloudDialog>();
        ASSERT_NE(dialog, nullptr);
        // The cloud window is created to hold the pending upload but is not shown, since the
        // choice of a target folder was cancelled.
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(dialog->GetPendingLayerFiles(), c.files);
        // Fatal on purpose: the list is indexed below and must hold that entry.
        ASSERT_EQ(int(dialog->GetPendingPlots().GetSize()), c.plots);
        if (c.plots) {
            // The pending plot is the marker's own feature and not a copy, so it depends on the
            // tree's feature staying alive.
            EXPECT_EQ(dialog->GetPendingPlots()[0], marker->GetData());
        }
        // The hidden window is set to the layers page as it is made.
        EXPECT_EQ(Codes(), (QStringList{"0029", "0173"}));
    }
}
