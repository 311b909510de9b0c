// The Scene tab: which oblique models it offers for translation, and the two guided operations.
#include "widget/kvrqtreewidgetitem.h"
#include "widget/kvrribbonbutton.h"
#include "widget/kvrtreeitemkinds.h"
#include "widget/kvrvivov3atabwidget.h"

#include "ekglobe3dwindow.h"
#include "scenetreefixture.h"

#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

using namespace KVR;

namespace {

class SceneTab : public SceneTreeTest::SceneTreeTest
{
protected:
    void SetUp() override
    {
        SceneTreeTest::SetUp();
        if (HasFatalFailure())
            return;
        tab.SetEngine(&engine);
        tab.SetSceneDataTreeWidget(tree.get());
        QObject::connect(&tab, &KVRVivov3ATabWidget::SignalShowOperateDialog, [this](KVROperateDialogType type) {
            asked << QStringLiteral("%1 action %2 kind %3 mode %4")
                         .arg(int(type))
                         .arg(int(engine.window->GetAction()))
                         .arg(engine.pendingDrawKind)
                         .arg(engine.toolMode);
        });
        QObject::connect(&tab, &KVRRibbonTabWidget::SignalRecordUserOperation,
                         [this](const QString& operation) { asked << operation; });
    }

    // A model item for a new shapefile layer, below parent.
    KVRQTreeWidgetItem* AddModelItem(QTreeWidgetItem* parent, const QString& name, int kind = KVRIK_MODEL_LAYER)
    {
        const QString path = Path(name + ".shp");
        EXPECT_TRUE(WriteShapefile(path, wkbPoint, {}, {{"POINT (116 39)", {}}}));
        EKC::EKLayer* layer = AddLayer(path);
        EXPECT_NE(layer, nullptr);
        auto* item = new KVRQTreeWidgetItem;
        item->setText(0, name);
        item->SetType(kind);
        item->SetData(layer);
        parent->addChild(item);
        return item;
    }

    KVRRibbonButton* Button(const QString& text) const
    {
        for (KVRRibbonButton* button : tab.findChildren<KVRRibbonButton*>())
            if (button->text() == text)
                return button;
        return nullptr;
    }

    static QStringList Names(const QList<KVRObliqueModelInfo>& models)
    {
        QStringList names;
        for (const KVRObliqueModelInfo& info : models) {
            EXPECT_EQ(info.strFilePath, QString::fromUtf8(info.pLayer->GetName().Cstr()));
            names << info.pItem->text(0);
        }
        return names;
    }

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
    AddModelItem(root, "notamodel", KVRIK_MODEL_LAYER + 1);
    auto* folder = new KVRQTreeWidgetItem;
    folder->SetType(KVRIK_MODEL_LAYER + 2);
    root->addChild(folder);
    KVRQTreeWidgetItem* nested = AddModelItem(folder, "nested");
    const auto passes = [](const QString& name) { return !name.contains("fails"); };

    struct Case
    {
        const char* name;
        QTreeWidgetItem* current;
        QStringList expected;
    };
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
    AddModelItem(tree->GetLayerRootItem(), "plain");
    QTest::mouseClick(Button(QStringLiteral("模型平移")), Qt::LeftButton);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].title, QStringLiteral("提示"));
    EXPECT_EQ(prompts[0].text, QStringLiteral("未发现倾斜摄影模型"));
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
    const Case cases[] = {
        {"placemark button", [this] { QTest::mouseClick(Button(QStringLiteral("添加地标")), Qt::LeftButton); },
         "20 action 0 kind 19 mode 1"},
        {"placemark call", [this] { tab.SlotShowAddMarkerDialog(); }, "20 action 0 kind 19 mode 1"},
        {"fly along a line", [this] { QTest::mouseClick(Button(QStringLiteral("沿线飞行")), Qt::LeftButton); },
         "8 action 16 kind 15 mode 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine.window->SetAction(EKC::EKEA_SELECT);
        engine.pendingDrawKind = 0;
        engine.toolMode = 0;
        asked.clear();
        c.trigger();
        EXPECT_EQ(asked, QStringList{c.expected});
    }
}

TEST_F(SceneTab, ButtonsWaitForTheEngineAndTheTree)
{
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
    const Case cases[] = {{"cancelled", QVariant(), 0}, {"chosen", QStringList{path}, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.clear();
        reply = [&](const KVRPromptRequest&) { return c.answer; };
        const int before = Layers()->GetLayerCount();
        QTest::mouseClick(Button(QStringLiteral("选择索引")), Qt::LeftButton);
        ASSERT_EQ(prompts.size(), 1);
        EXPECT_EQ(prompts[0].kind, KVRPromptRequest::OpenFiles);
        EXPECT_EQ(prompts[0].text, QStringLiteral("选择倾斜摄影*.zfp索引文件 （如没有索引文件请先生成）"));
        EXPECT_EQ(prompts[0].filter, QStringLiteral("倾斜摄影数据索引(*.zfp)"));
        EXPECT_EQ(Layers()->GetLayerCount() - before, c.layersAdded);
    }
}
