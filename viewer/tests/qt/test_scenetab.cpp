// The Scene tab: which oblique models it offers for translation, the two guided operations and
// the dialogs its buttons open.
#include "dialog/kvreditmodeldialog.h"
#include "ribbonbuttonlookup.h"
#include "dialog/kvrflyanimationdialog.h"
#include "dialog/kvrpaintscenedialog.h"
#include "dialog/kvrpointclouddialog.h"
#include "dialog/kvrqingxiedatadialog.h"
#include "widget/kvrmodelpathwidget.h"
#include "widget/kvrqtreewidgetitem.h"
#include "widget/kvrrenderwidget.h"
#include "widget/kvrribbonbutton.h"
#include "widget/kvrtreeitemkinds.h"
#include "widget/kvrvivov3atabwidget.h"

#include "ekglobe3dwindow.h"
#include "obliquetiles.h"
#include "scenetreefixture.h"

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QSet>
#include <QStringList>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace KVR;

namespace {

// Puts the tab, with engine and tree attached, below an owner widget. Operate requests, operation
// records and GUI switches go into one list, so a test can compare their order across signals.
class SceneTab : public SceneTreeTest::SceneTreeTest
{
protected:
    void SetUp() override
    {
        SceneTreeTest::SetUp();
        // A fatal failure in the base only leaves the base's SetUp, so it is checked here before
        // the tree and the engine are used.
        if (HasFatalFailure())
            return;
        tab.SetEngine(&engine);
        tab.SetSceneDataTreeWidget(tree.get());
        QObject::connect(&tab, &KVRVivov3ATabWidget::SignalShowOperateDialog, [this](KVROperateDialogType type) {
            // The handler runs during the emission, so the text captures the engine as it was when
            // the dialog was asked for. Whatever the tab sets afterwards does not show up.
            asked << QStringLiteral("%1 action %2 kind %3 mode %4")
                         .arg(int(type))
                         .arg(int(engine.window->GetAction()))
                         .arg(engine.pendingDrawKind)
                         .arg(engine.toolMode);
        });
        QObject::connect(&tab, &KVRRibbonTabWidget::SignalRecordUserOperation,
                         [this](const QString& operation) { asked << operation; });
        // The bool is formatted as a number, so switching off reads "gui 0" and switching on "gui
        // 1".
        QObject::connect(&tab, &KVRVivov3ATabWidget::SignalSetGUIEnabled,
                         [this](bool enabled) { asked << QStringLiteral("gui %1").arg(enabled); });
    }

    // The dialogs below the owner that were not there before.
    QList<QDialog*> NewDialogs(const QList<QDialog*>& before) const
    {
        // The search is recursive, so it also finds dialogs whose parent is the tab instead of the
        // owner.
        QList<QDialog*> added;
        for (QDialog* dialog : owner.findChildren<QDialog*>())
            if (!before.contains(dialog))
                added << dialog;
        return added;
    }

    // A model item for a new shapefile layer, below parent.
    KVRQTreeWidgetItem* AddModelItem(QTreeWidgetItem* parent, const QString& name, int kind = KVRIK_MODEL_LAYER)
    {
        const QString path = Path(name + ".shp");
        // These checks are not fatal ones, since gtest's ASSERT macros cannot be used in a
        // function that returns a value.
        EXPECT_TRUE(WriteShapefile(path, wkbPoint, {}, {{"POINT (116 39)", {}}}));
        EKC::EKLayer* layer = AddLayer(path);
        EXPECT_NE(layer, nullptr);
        auto* item = new KVRQTreeWidgetItem;
        item->setText(0, name);
        item->SetType(kind);
        item->SetData(layer);
        // Items are appended, so the order of the calls is the order below the parent, and the
        // expected lists rely on it. The parent owns the item from here on.
        parent->addChild(item);
        return item;
    }

    KVRRibbonButton* Button(const QString& text) const { return FindRibbonButton(&tab, text); }

    static QStringList Names(const QList<KVRObliqueModelInfo>& models)
    {
        QStringList names;
        for (const KVRObliqueModelInfo& info : models) {
            // Checked for each entry on the way: the path offered for a model is the name of its
            // layer.
            EXPECT_EQ(info.strFilePath, QString::fromUtf8(info.pLayer->GetName().Cstr()));
            names << info.pItem->text(0);
        }
        return names;
    }

    // The tab is a child of the owner but also a member. Being declared later, it is destroyed
    // first and leaves the owner's child list before the owner deletes its children.
    QWidget owner;
    KVRVivov3ATabWidget tab{&owner};
    QStringList asked;
};

} // namespace

TEST_F(SceneTab, ObliqueModelsAreTheCurrentOneFirstThenThoseDirectlyBelowTheLayerRoot)
{
    KVRQTreeWidgetItem* root = tree->GetLayerRootItem();
    AddModelItem(root, "first");
    KVRQTreeWidgetItem* second = AddModelItem(root, "second");
    AddModelItem(root, "fails");
    // Same layer, different item kind: it must be left out because of its kind alone.
    AddModelItem(root, "notamodel", KVRIK_MODEL_LAYER + 1);
    auto* folder = new KVRQTreeWidgetItem;
    folder->SetType(KVRIK_MODEL_LAYER + 2);
    root->addChild(folder);
    // One level deeper, below a folder, so it is not directly under the layer root.
    KVRQTreeWidgetItem* nested = AddModelItem(folder, "nested");
    // Stands in for the default test on the file name, so that plain shapefiles can count as
    // oblique models here.
    const auto passes = [](const QString& name) { return !name.contains("fails"); };

    struct Case
    {
        const char* name;
        QTreeWidgetItem* current;
        QStringList expected;
    };
    // The current model moves to the front and is not listed twice: with "second" current the
    // result is second, first. The nested one appears only while it is current, since folders are
    // not searched.
    const Case cases[] = {
        {"no current model", tree->GetMyPlaceItem(), {"first", "second"}},
        {"current below the root", second, {"second", "first"}},
        {"current inside a folder", nested, {"nested", "first", "second"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tree->setCurrentItem(c.current);
        EXPECT_EQ(Names(tab.CollectObliqueModels(passes)), c.expected);
    }
    // The default test wants local ".zfp" files, which none of these are.
    EXPECT_TRUE(tab.CollectObliqueModels().isEmpty());
}

TEST_F(SceneTab, TranslationWithoutModelsSaysSo)
{
    // This item has the model kind but its file is a shapefile, so the default name test rejects
    // it and no model is left.
    AddModelItem(tree->GetLayerRootItem(), "plain");
    QTest::mouseClick(Button(QStringLiteral("模型平移")), Qt::LeftButton);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].title, QStringLiteral("提示"));
    EXPECT_EQ(prompts[0].text, QStringLiteral("未发现倾斜摄影模型"));
    // The message ends the operation: no dialog is asked for and nothing is recorded.
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(SceneTab, GuidedOperationsSetActionKindAndModeBeforeAsking)
{
    struct Case
    {
        const char* name;
        std::function<void()> trigger;
        const char* expected;
    };
    // Each text reads dialog type, window action, draw kind and tool mode. The button and the
    // direct call for a placemark must leave the same state.
    const Case cases[] = {
        {"placemark button", [this] { QTest::mouseClick(Button(QStringLiteral("添加地标")), Qt::LeftButton); },
         "20 action 0 kind 19 mode 1"},
        {"placemark call", [this] { tab.SlotShowAddMarkerDialog(); }, "20 action 0 kind 19 mode 1"},
        {"fly along a line", [this] { QTest::mouseClick(Button(QStringLiteral("沿线飞行")), Qt::LeftButton); },
         "8 action 16 kind 15 mode 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Resets the engine before each case. The first two expect equal numbers, so state left by
        // the first could otherwise make the second pass.
        engine.window->SetAction(EKC::EKEA_SELECT);
        engine.pendingDrawKind = 0;
        engine.toolMode = 0;
        asked.clear();
        c.trigger();
        // Comparing the whole list also rules out a second request, a record or a GUI switch.
        EXPECT_EQ(asked, QStringList{c.expected});
    }
}

TEST_F(SceneTab, ButtonsWaitForTheEngineAndTheTree)
{
    // This tab gets neither engine nor tree, and each of its ribbon buttons must then do nothing
    // when clicked.
    KVRVivov3ATabWidget early(&owner);
    QStringList heard;
    QObject::connect(&early, &KVRVivov3ATabWidget::SignalShowOperateDialog,
                     [&](KVROperateDialogType type) { heard << QString::number(type); });
    QObject::connect(&early, &KVRVivov3ATabWidget::SignalSetGUIEnabled,
                     [&](bool enabled) { heard << QString::number(enabled); });
    for (KVRRibbonButton* button : early.findChildren<KVRRibbonButton*>())
        QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(heard.isEmpty()) << heard.join(',').toStdString();
    EXPECT_TRUE(prompts.isEmpty());
}

TEST_F(SceneTab, IndexButtonAsksForIndexFilesAndLoadsTheChosenOnes)
{
    const QString path = Path("picked.shp");
    ASSERT_TRUE(WriteShapefile(path, wkbPoint, {}, {{"POINT (116 39)", {}}}));
    struct Case
    {
        const char* name;
        QVariant answer;
        int layersAdded;
    };
    // An empty answer means the file dialog was cancelled.
    const Case cases[] = {{"cancelled", QVariant(), 0}, {"chosen", QStringList{path}, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.clear();
        reply = [&](const KVRPromptRequest&) { return c.answer; };
        const int before = Layers()->GetLayerCount();
        QTest::mouseClick(Button(QStringLiteral("选择索引")), Qt::LeftButton);
        ASSERT_EQ(prompts.size(), 1);
        EXPECT_EQ(prompts[0].kind, KVRPromptRequest::OpenFiles);
        // The filter only guides the user. The chosen path here is a shapefile, and it is loaded
        // just as the dialog returned it.
        EXPECT_EQ(prompts[0].text, QStringLiteral("选择倾斜摄影*.zfp索引文件 （如没有索引文件请先生成）"));
        EXPECT_EQ(prompts[0].filter, QStringLiteral("倾斜摄影数据索引(*.zfp)"));
        // Counted as a difference, because layers of earlier cases stay in the scene.
        EXPECT_EQ(Layers()->GetLayerCount() - before, c.layersAdded);
    }
}

TEST_F(SceneTab, IndexButtonsOpenTheObliqueDataDialogOfTheirKindWiredToTheTree)
{
    const QString path = Path("oblique.shp");
    ASSERT_TRUE(WriteShapefile(path, wkbPoint, {}, {{"POINT (116 39)", {}}}));
    struct Case
    {
        const char* button;
        const char* expected;
    };
    const Case cases[] = {{"大疆智图", "kind 1 folder terra_osgbs"}, {"Vivov3A", "kind 0 folder Data"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        asked.clear();
        const int before = Layers()->GetLayerCount();
        QStringList seen;
        // The dialog is modal, so the click below does not return until it closes. The timer is
        // therefore set first and fires inside the dialog's own event loop.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<KVRQingXieDataDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                ADD_FAILURE() << "no oblique data dialog runs";
                // Another modal window has to be closed as well, or its loop would keep the click
                // from returning.
                if (QWidget* other = QApplication::activeModalWidget())
                    other->close();
                return;
            }
            seen << QStringLiteral("kind %1 folder %2").arg(dialog->GetKind()).arg(dialog->GetDataFolderName());
            EXPECT_EQ(dialog->parentWidget(), &tab);
            EXPECT_EQ(dialog->GetEngine(), &engine);
            EXPECT_EQ(dialog->windowType(), Qt::Drawer);
            EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::WindowCloseButtonHint));
            // Equal minimum and maximum sizes make the dialog fixed at 700 by 500.
            EXPECT_EQ(dialog->minimumSize(), QSize(700, 500));
            EXPECT_EQ(dialog->maximumSize(), QSize(700, 500));
            // The signals are emitted by hand, which tests the tab's connections without building
            // an index.
            emit dialog->SignalAddQingxieDataToLayer(path, 0.5f, 9000.0, 10.0);
            emit dialog->SignalRecordUserOperation(QStringLiteral("from the dialog"), QString(), QString());
            // Ends the modal loop and lets the click return.
            dialog->reject();
        });
        QTest::mouseClick(Button(QString::fromUtf8(c.button)), Qt::LeftButton);
        // An empty list would mean that the timer never found the dialog, so this also proves the
        // checks inside it ran.
        EXPECT_EQ(seen, QStringList{c.expected});
        EXPECT_EQ(Layers()->GetLayerCount() - before, 1);
        EXPECT_EQ(asked, QStringList{"from the dialog"});
        // Nothing of the dialog may remain below the owner once the click has returned.
        EXPECT_TRUE(owner.findChildren<KVRQingXieDataDialog*>().isEmpty());
    }
}

TEST_F(SceneTab, ConfirmedObliqueIndexBecomesAModelLayerOfTheTree)
{
    // The dialog is given the Data folder; the metadata file lies beside that folder, in the
    // project directory.
    const QString data = Path("project/Data");
    ASSERT_TRUE(ObliqueTest::WriteTexturedBox(data + "/Tile_000_000/Tile_000_000.osgb", 0, 0, 0, 10));
    ASSERT_TRUE(ObliqueTest::WriteMetadata(Path("project/metadata.xml"), QStringLiteral("ENU:30.5,114.2")));
    // The folder prompt gets the data path, and any other prompt is confirmed.
    reply = [&](const KVRPromptRequest& request) -> QVariant {
        if (request.kind == KVRPromptRequest::Folder)
            return data;
        return QStringLiteral("确定");
    };
    const int items = tree->GetLayerRootItem()->childCount();
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<KVRQingXieDataDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no oblique data dialog runs";
            return;
        }
        // The folder must be chosen before the conversion, which works on the chosen path.
        dialog->SlotGetSelectPath();
        dialog->SlotDoQingXieDataChange();
        // A finished conversion closes the dialog by itself. If it is still open, it is rejected
        // so that the click can return.
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the dialog stayed open";
            dialog->reject();
        }
    });
    QTest::mouseClick(Button(QStringLiteral("Vivov3A")), Qt::LeftButton);
    ASSERT_EQ(tree->GetLayerRootItem()->childCount(), items + 1);
    // The new layer's item is placed at the top of the layer root, not at its end.
    KVRQTreeWidgetItem* item = tree->GetLayerRootItem()->child(0);
    EXPECT_EQ(item->GetType(), KVRIK_MODEL_LAYER);
    auto* layer = static_cast<EKC::EKLayer*>(item->GetData());
    ASSERT_NE(layer, nullptr);
    // The index is written into the chosen data folder under the dialog's default title.
    EXPECT_EQ(QString::fromLocal8Bit(layer->GetName().Cstr()), data + QStringLiteral("/未命名标题1.zfp"));
    EXPECT_EQ(asked, QStringList{"0119"});
    // The reply refers to the local data path and is a member that outlives this body, so it is
    // cleared.
    reply = nullptr;
}

TEST_F(SceneTab, PointCloudDialogIsWiredBeforeItAddsItsModel)
{
    tree->SlotLoadUserData();
    EKC::EKLayer* myPlaces = tree->GetMyPlaceLayer();
    ASSERT_NE(myPlaces, nullptr);
    // Changes of the current item go into the same list as the tab's signals, so their order
    // relative to the GUI switch is tested too.
    QObject::connect(tree.get(), &QTreeWidget::currentItemChanged, [this] { asked << "current item"; });
    struct Case
    {
        const char* name;
        bool visible;
        QStringList prompted;
        QStringList expected;
    };
    const Case cases[] = {
        {"my places hidden",
         false,
         {"当前图层“我的地标”不可见，不可对隐藏图层进行编辑。\n请勾选上该图层所在的节点，将该图层设置为可见后再进行编辑！"},
         {}},
        // The new item is made only once a file is chosen, through the connections made first.
        {"my places shown", true, {}, {"gui 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A hidden "my places" layer must stop the button with a message before any dialog is
        // made.
        myPlaces->SetVisible(c.visible);
        prompts.clear();
        asked.clear();
        const QList<QDialog*> before = owner.findChildren<QDialog*>();
        const int items = tree->GetMyPlaceItem()->childCount();
        QTest::mouseClick(Button(QStringLiteral("加载点云")), Qt::LeftButton);
        QStringList prompted;
        for (const auto& prompt : prompts)
            prompted << prompt.text;
        EXPECT_EQ(prompted, c.prompted);
        EXPECT_EQ(asked, c.expected);
        const QList<QDialog*> opened = NewDialogs(before);
        if (!c.visible) {
            EXPECT_TRUE(opened.isEmpty());
            EXPECT_EQ(tree->GetMyPlaceItem()->childCount(), items);
            continue;
        }
        ASSERT_EQ(opened.size(), 1);
        auto* dialog = qobject_cast<KVRPointCloudDialog*>(opened[0]);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->IsAddMode());
        EXPECT_TRUE(dialog->isVisible());
        // Opening the dialog adds no item yet; that waits for a file.
        EXPECT_EQ(tree->GetMyPlaceItem()->childCount(), items);
        const QString las = Path("cloud.las");
        // An empty file is enough here: the path only has to exist when it is chosen.
        QFile file(las);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        reply = [&](const KVRPromptRequest& request) -> QVariant {
            return request.kind == KVRPromptRequest::OpenFile ? QVariant(las) : QVariant(QStringLiteral("确定"));
        };
        asked.clear();
        QTest::mouseClick(dialog->findChild<KVRModelPathWidget*>()->GetSelectButton(), Qt::LeftButton);
        // Choosing the file makes the new item the current one, and the tab sends nothing further
        // at this point.
        EXPECT_EQ(asked, QStringList{"current item"});
        ASSERT_EQ(tree->GetMyPlaceItem()->childCount(), items + 1);
        KVRQTreeWidgetItem* item = tree->GetMyPlaceItem()->child(0);
        EXPECT_EQ(item->GetType(), KVRIK_MODEL);
        ASSERT_NE(dialog->GetFeature(), nullptr);
        // Tree item and dialog refer to the same feature, so edits in the dialog concern the
        // item's own object.
        EXPECT_EQ(item->GetData(), dialog->GetFeature());
        asked.clear();
        dialog->close();
        // Closing without confirming takes the item out again, which changes the current item, and
        // only then switches the GUI back on.
        EXPECT_EQ(asked, (QStringList{"current item", "gui 1"}));
        EXPECT_EQ(tree->GetMyPlaceItem()->childCount(), items);
        // The reply refers to the path declared in this pass of the loop, so it must not stay set
        // beyond it.
        reply = nullptr;
    }
}

TEST_F(SceneTab, ToolDialogsOpenOnceBesideTheOwnerWithTheTabsPointers)
{
    KVRRenderWidget view(&engine);
    tab.SetRenderWidget(&view);
    // A known position, so that the place of the dialogs can be computed below.
    owner.move(40, 60);
    // Which of the tab's pointers the dialog holds.
    const auto handed = [&](auto* dialog) {
        return dialog && dialog->GetEngine() == &engine && dialog->GetRenderWidget() == &view &&
               dialog->GetSceneDataTree() == tree.get();
    };
    struct Case
    {
        const char* button;
        std::function<bool(QDialog*)> holdsPointers;
        bool besideOwner;
        QStringList expected;
    };
    const Case cases[] = {
        {"模型操作", [&](QDialog* d) { return handed(qobject_cast<KVREditModelDialog*>(d)); }, true,
         {"gui 0", "gui 1"}},
        {"场景绘制", [&](QDialog* d) { return handed(qobject_cast<KVRPaintSceneDialog*>(d)); }, true,
         {"gui 0", "from the dialog", "gui 1"}},
        {"视点飞行",
         [&](QDialog* d) {
             // This dialog is checked for the engine and its fixed size only, and its position is
             // left open.
             auto* fly = qobject_cast<KVRFlyAnimationDialog*>(d);
             return fly && fly->GetEngine() == &engine && fly->size() == QSize(300, 230);
         },
         false,
         {"gui 0", "from the dialog", "gui 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        asked.clear();
        const QList<QDialog*> before = owner.findChildren<QDialog*>();
        QTest::mouseClick(Button(QString::fromUtf8(c.button)), Qt::LeftButton);
        const QList<QDialog*> opened = NewDialogs(before);
        ASSERT_EQ(opened.size(), 1);
        QDialog* dialog = opened[0];
        EXPECT_TRUE(c.holdsPointers(dialog));
        EXPECT_TRUE(dialog->isVisible());
        // Not modal, so the click returns while the dialog is open and no timer is needed to reach
        // it.
        EXPECT_FALSE(dialog->isModal());
        // The offset is half the dialog's width across and 150 down: with the owner at 40,60, a
        // dialog 400 wide would stand at 240,210.
        if (c.besideOwner)
            EXPECT_EQ(dialog->pos(), QPoint(40 + dialog->width() / 2, 60 + 150));
        // Emitted by hand to see whether the tab passes it on. The first case expects no such
        // entry, the other two do.
        if (auto* base = qobject_cast<KVRBaseDialog*>(dialog))
            emit base->SignalRecordUserOperation(QStringLiteral("from the dialog"), QString(), QString());
        dialog->close();
        // The GUI is switched off on opening and on again on closing, with the dialog's record in
        // between.
        EXPECT_EQ(asked, c.expected);
    }
}
