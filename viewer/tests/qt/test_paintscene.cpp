// Scene painting: the tools and their panels, roads rebuilt around the drawn centre line, the
// textured styles of ground, facades and buildings, and what a painting session leaves behind.
#include "dialog/kvrpaintscenedialog.h"
#include "model/kvrpaintscenemodel.h"
#include "widget/kvrenteredlineedit.h"
#include "widget/kvrpaintscenewidget.h"
#include "widget/kvrqtreewidgetitem.h"
#include "widget/kvrrenderwidget.h"

#include "ekdataset.h"
#include "ekextrudestyle.h"
#include "ekfeature.h"
#include "ekfeaturelayer.h"
#include "ekfeaturerenderer.h"
#include "ekgeopolygon3d.h"
#include "ekgeopolyline3d.h"
#include "ekglobe3dwindow.h"
#include "ekpolygonstyle3d.h"
#include "ekrenderargs.h"
#include "ektextureparam.h"
#include "linestylevalues.h"
#include "scenetreefixture.h"
#include "scriptedprompts.h"

#include <QComboBox>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace KVR;

namespace {

// Draws without mouse input: Draw puts a feature into the layer and emits the render widget's
// signals, and the dialog reacts to them by styling or rebuilding it. What the dialog reports is
// gathered in emitted, and the results are read from the layer, the tree below rootFolder and the
// engine.
class PaintScene : public SceneTreeTest::StartedTreeTest
{
protected:
    void SetUp() override
    {
        StartedTreeTest::SetUp();
        // A fatal failure in the base set-up only returns from that function, so it has to be
        // asked for here before the tree is used.
        if (HasFatalFailure())
            return;
        layer = tree->GetMyPlaceLayer();
        scene->SetDestLayerFeatureAdd(layer);
        // Finished features are placed under the current tree item, which is why the tests look
        // for them among the children of rootFolder.
        tree->setCurrentItem(rootFolder);
        // Must exist before Open, which hands it to the dialog.
        view = std::make_unique<KVRRenderWidget>(&engine);
        dialog = Open();
    }
    void TearDown() override
    {
        // The dialog holds the render widget and the tree, so it goes before both.
        delete dialog.data();
        view.reset();
        StartedTreeTest::TearDown();
    }

    // Hooks each dialog to the same recorder, so emitted holds the signals of all dialogs opened
    // in a test in the order they arrived. A dialog that is not deleted by hand goes with its
    // parent, owner.
    KVRPaintSceneDialog* Open()
    {
        auto* d = new KVRPaintSceneDialog(&engine, &owner);
        d->SetRenderWidget(view.get());
        d->SetSceneDataTree(tree.get());
        QObject::connect(d, &KVRPaintSceneDialog::SignalRecordUserOperation,
                         [this](const QString& code) { emitted << code; });
        QObject::connect(d, &KVRPaintSceneDialog::SignalSetGUIEnabled,
                         [this](bool enabled) { emitted << QStringLiteral("gui %1").arg(enabled); });
        return d;
    }

    // Draws through the render widget's signals as the engine does: the feature appears with
    // its first node, then each further node is reported; the last call ends the drawing.
    EKC::EKFeature* Draw(bool polygon, const std::vector<EKC::EKPoint3d>& points, bool finish = true,
                         const std::function<void(int)>& beforeNode = nullptr)
    {
        auto* feature = new EKC::EKFeature;
        EKC::EKGeoPartsGeometry* geometry =
            polygon ? static_cast<EKC::EKGeoPartsGeometry*>(new EKC::EKGeoPolygon3D)
                    : static_cast<EKC::EKGeoPartsGeometry*>(new EKC::EKGeoPolyline3D);
        // Begins with a single node even if more points were given, since the dialog learns of the
        // feature before its shape is complete.
        geometry->Make(points.data(), 1);
        feature->SetGeometryDirectly(geometry);
        // The feature must be in the layer before its renderer can be looked up for the signal.
        EXPECT_TRUE(layer->AddFeature(feature));
        emit view->SignalDrawFeatureAdded(
            static_cast<EKC::EKRenderer*>(static_cast<EKC::EKFeatureLayer*>(layer)->FindRenderer(feature)));
        for (int n = 2; n <= int(points.size()); ++n) {
            // Runs before node n is put in, so whatever the hook changes is already in place when
            // the dialog hears of that node.
            if (beforeNode)
                beforeNode(n);
            geometry->Make(points.data(), n);
            // Reports the index counted from zero: the second node, n = 2, is sent as 1.
            emit view->SignalObjectDrawing(geometry, n - 1);
        }
        if (finish)
            emit view->SignalDrawFeatureFinished(polygon ? EKC::EKEA_DRAW_POLYGON : EKC::EKEA_DRAW_LINE);
        // After a finished road drawing the returned centre line has already been removed from the
        // layer, so callers should not use it then.
        return feature;
    }

    static std::vector<EKC::EKPoint3d> Line()
    {
        return {{116.0, 39.0, 0.0}, {116.001, 39.0, 0.0}, {116.001, 39.001, 0.0}};
    }
    // Lists the four corners once, without repeating the first one to close the ring.
    static std::vector<EKC::EKPoint3d> Square()
    {
        return {{116.0, 39.0, 0.0}, {116.001, 39.0, 0.0}, {116.001, 39.001, 0.0}, {116.0, 39.001, 0.0}};
    }

    EKC::EKFeatureArray Features() const
    {
        EKC::EKFeatureArray features;
        layer->GetAllFeature(features, true);
        return features;
    }
    // Width in degrees of latitude across a road polygon's first point, from its bounding box.
    static double Height(EKC::EKFeature* feature)
    {
        EKC::EKGeometry* geometry = feature->GetGeometry();
        // The box is computed again first, because the road's shape changes while it is being
        // drawn.
        geometry->ComputeGeoBBox();
        const EKC::EKRect2d& bounds = geometry->GetGeoBBox().GetGeoBounds();
        return bounds.top - bounds.bottom;
    }

    KVRPaintSceneWidget* Panel() const { return dialog->GetPanel(); }

    QWidget owner;
    EKC::EKLayer* layer = nullptr;
    std::unique_ptr<KVRRenderWidget> view;
    QPointer<KVRPaintSceneDialog> dialog;
    // Operation codes and "gui 1" or "gui 0" share one list, so a comparison also covers their
    // order and any extra signal.
    QStringList emitted;
};

TEST_F(PaintScene, EachToolSetsItsActionSizeCodeNameAndControls)
{
    EXPECT_EQ(dialog->size(), QSize(320, 320));
    EXPECT_EQ(dialog->GetToolButtons().size(), 4);
    struct Case
    {
        // The two tools that draw lines, road and facade, use action 10; the two that draw
        // polygons, ground and building, use 11.
        int action, height;
        const char *code, *name, *guideStart;
        // Indexed by tool. The ground tool has no size edit, so its entry only keeps the positions
        // aligned and the loop below leaves out index 1.
        bool sizeRow[4];
        // There are five texture buttons for four tools, because a building has one for its roof
        // and one for its walls.
        bool textures[5];
        bool heightMode;
    };
    const Case cases[] = {
        {10, 470, "0132", "未命名道路", "绘制道路工具", {true, false, false, false}, {1, 0, 0, 0, 0}, false},
        {11, 465, "0133", "未命名地面", "绘制地面工具", {false, false, false, false}, {0, 1, 0, 0, 0}, true},
        {10, 470, "0134", "未命名立面", "绘制立面工具", {false, false, true, false}, {0, 0, 1, 0, 0}, false},
        {11, 490, "0135", "未命名建筑", "绘制建筑工具", {false, false, false, true}, {0, 0, 0, 1, 1}, false},
    };
    // isVisible is false for a child of a hidden window, so the rows can only be checked once the
    // dialog is shown.
    dialog->show();
    for (int type = 0; type < 4; ++type) {
        SCOPED_TRACE(type);
        const Case& c = cases[type];
        // Emptied for each tool, so that the comparison demands exactly one code per click.
        emitted.clear();
        dialog->GetToolButtons()[type]->click();
        EXPECT_EQ(int(engine.window->GetAction()), c.action);
        EXPECT_EQ(dialog->size(), QSize(320, c.height));
        EXPECT_EQ(emitted, QStringList{QString::fromUtf8(c.code)});
        EXPECT_EQ(Panel()->GetNameEdit()->text(), QString::fromUtf8(c.name));
        EXPECT_TRUE(Panel()->GetGuideText()->toPlainText().startsWith(QString::fromUtf8(c.guideStart)));
        EXPECT_TRUE(Panel()->GetGuideText()->toPlainText().contains(QStringLiteral("当前只有kml和zgd图层支持保存贴图")));
        for (int t : {0, 2, 3})
            EXPECT_EQ(Panel()->GetSizeEdit(t)->isVisible(), c.sizeRow[t]) << t;
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(Panel()->GetTextureButton(i)->isVisible(), c.textures[i]) << i;
            EXPECT_EQ(Panel()->GetRepeatEdit(i, 1)->isVisible(), c.textures[i]) << i;
        }
        EXPECT_EQ(Panel()->GetHeightModeCombo()->isVisible(), c.heightMode);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(dialog->GetToolButtons()[i]->isDown(), i == type);
    }
}

TEST_F(PaintScene, ARoadFollowsItsCentreLineAndReplacesItWhenFinished)
{
    dialog->GetToolButtons()[0]->click();
    // One node: nothing to build around.
    EKC::EKFeature* single = Draw(false, {Line()[0]}, false);
    // A road polygon needs a direction, and one node gives none. Finishing at this point must
    // still remove the lone node's feature and leave the layer empty.
    EXPECT_EQ(dialog->GetModel()->GetRoadFeature(), nullptr);
    emit view->SignalDrawFeatureFinished(EKC::EKEA_DRAW_LINE);
    EXPECT_EQ(Features().GetSize(), 0) << "the centre line is removed";
    (void)single;

    // The width typed between two nodes shapes the road from the next node on.
    std::vector<double> heights;
    KVRPaintSceneModel* model = dialog->GetModel();
    EKC::EKFeature* line = Draw(false, {{116.0, 39.0, 0.0}, {116.001, 39.0, 0.0}, {116.002, 39.0, 0.0}}, false,
                                [&](int n) {
                                    // Before node 2 there is no road yet, so nothing is noted.
                                    // Before node 3 the road has the default width, and only then
                                    // is 20 typed. With the reading after the last node that makes
                                    // two heights.
                                    if (model->GetRoadFeature())
                                        heights.push_back(Height(model->GetRoadFeature()));
                                    if (n == 3)
                                        Panel()->GetSizeEdit(0)->setText(QStringLiteral("20"));
                                });
    ASSERT_NE(model->GetRoadFeature(), nullptr);
    heights.push_back(Height(model->GetRoadFeature()));
    ASSERT_EQ(heights.size(), 2u);
    // The line runs due east, so the height of the bounding box is the road's width. One degree of
    // latitude is about 111000 m, hence 2 m is 2 / 111000 degrees, with 0.3 m of tolerance.
    EXPECT_NEAR(heights[0], 2.0 / 111000.0, 0.3 / 111000.0);
    EXPECT_NEAR(heights[1], 20.0 / 111000.0, 3.0 / 111000.0);
    // Each new node must replace or reshape the one road polygon and not add another.
    EXPECT_EQ(Features().GetSize(), 2) << "the centre line and one road polygon";

    // Noted before finishing, since the model lets go of the road at that point and returns null
    // afterwards.
    EKC::EKFeature* road = model->GetRoadFeature();
    emit view->SignalDrawFeatureFinished(EKC::EKEA_DRAW_LINE);
    (void)line;
    const EKC::EKFeatureArray left = Features();
    ASSERT_EQ(left.GetSize(), 1);
    // The polygon that was followed during the drawing is itself kept, not a copy made at the end.
    EXPECT_EQ(left[0], road);
    EXPECT_EQ(road->GetGeometry()->GetType(), EKC::EKGeometry::GEO_POLYGON);
    EXPECT_EQ(model->GetRoadFeature(), nullptr);
    ASSERT_EQ(rootFolder->childCount(), 1);
    EXPECT_EQ(rootFolder->child(0)->text(0), QStringLiteral("未命名道路"));
    EXPECT_EQ(static_cast<KVRQTreeWidgetItem*>(rootFolder->child(0))->GetData(), road);
}

TEST_F(PaintScene, GroundFacadeAndBuildingGetTheirTexturedStyles)
{
    const QString texture = Path("grass.png");
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    image.save(texture);
    // Each file request in this test is answered with the same image.
    ScriptedPrompts prompts([&](const KVRPromptRequest&) { return QVariant(texture); });

    // Ground: the texture chosen on the button, repeats 3 x 4 m, height mode decided at the end.
    dialog->GetToolButtons()[1]->click();
    Panel()->GetTextureButton(1)->click();
    ASSERT_EQ(prompts.Requests().size(), 1);
    EXPECT_EQ(prompts.Requests()[0].title, QStringLiteral("打开"));
    EXPECT_TRUE(prompts.Requests()[0].initial.toString().endsWith(QStringLiteral("Resource/贴图/")));
    // Once a texture is chosen, its picture takes the place of the button's text.
    EXPECT_TRUE(Panel()->GetTextureButton(1)->text().isEmpty());
    EXPECT_FALSE(Panel()->GetTextureButton(1)->icon().isNull());
    EXPECT_EQ(Panel()->GetTextureButton(1)->iconSize(), QSize(70, 70));
    Panel()->GetRepeatEdit(1, 0)->setText(QStringLiteral("3"));
    Panel()->GetRepeatEdit(1, 1)->setText(QStringLiteral("4"));
    struct HeightCase
    {
        int index, mode;
    };
    // The order in the combo box is not the engine's numbering: index 0 stands for altitude mode 2
    // and index 1 for mode 0.
    for (const HeightCase& h : {HeightCase{0, 2}, HeightCase{1, 0}}) {
        Panel()->GetHeightModeCombo()->setCurrentIndex(h.index);
        EKC::EKGeometry* ground = Draw(true, Square())->GetGeometry();
        EXPECT_EQ(ground->GetAltitudeMode(), h.mode);
        // The cast gives null for any other kind of style, so the assertion below also checks the
        // type.
        auto* style = dynamic_cast<EKC::EKSimplePolygonStyle3D*>(ground->GetStyle());
        ASSERT_NE(style, nullptr);
        ASSERT_NE(style->GetTextureParam(), nullptr);
        const EKC::EKTextureParam& param = *style->GetTextureParam();
        EXPECT_EQ(param.GetUSizeType(), 1);
        EXPECT_EQ(param.GetVSizeType(), 1);
        // The first repeat edit is the size along U and the second the size along V, so a swap of
        // 3 and 4 would show.
        EXPECT_EQ(param.GetUSize(), 3.0f);
        EXPECT_EQ(param.GetVSize(), 4.0f);
        EXPECT_EQ(param.GetStartU(), 0.0f);
        EXPECT_EQ(param.GetRotation(), 0.0f);
        EXPECT_EQ(QString::fromLocal8Bit(param.GetTexturePath().Cstr()), texture);
        EXPECT_FALSE(style->IsOutlineVisible());
        EXPECT_EQ(style->GetFillColor(), EKC::EKColor3(1.0f, 1.0f, 1.0f, 1.0f));
        EXPECT_EQ(QString::fromLocal8Bit(ground->GetName().Cstr()), QStringLiteral("未命名地面"));
    }

    // Facade: an invisible line raised 7 m, only its body drawn, textured.
    dialog->GetToolButtons()[2]->click();
    Panel()->GetSizeEdit(2)->setText(QStringLiteral("7"));
    // Left unfinished, so that the line's style can be examined while the drawing is still going
    // on.
    EKC::EKFeature* drawn = Draw(false, Line(), false);
    const PropertyDialogTest::LineStyleValues line = PropertyDialogTest::LineStyleOf(drawn->GetGeometry());
    ASSERT_TRUE(line.present);
    // Zero alpha hides the line itself, so that only the wall raised from it is seen.
    EXPECT_EQ(line.color.alpha(), 0);
    emit view->SignalDrawFeatureFinished(EKC::EKEA_DRAW_LINE);
    EKC::EKGeometry* facade = drawn->GetGeometry();
    ASSERT_NE(facade->GetExtrudeStyle(), nullptr);
    const EKC::EKExtrudeStyle& wall = *facade->GetExtrudeStyle();
    EXPECT_EQ(wall.GetExtrudeType(), 1);
    EXPECT_EQ(wall.GetExtrudeValue(), 7.0);
    // Head and tail are switched off for a facade; the 7 m wall is the body part alone.
    EXPECT_FALSE(wall.IsHeadPartVisible());
    EXPECT_FALSE(wall.IsTailPartVisible());
    EXPECT_TRUE(wall.IsBodyPartVisible());
    ASSERT_NE(wall.GetBodyStyle(), nullptr);
    // This tool's texture button was not clicked, and the body still has to carry texture
    // parameters.
    ASSERT_NE(wall.GetBodyStyle()->GetTextureParam(), nullptr);
    EXPECT_FALSE(wall.GetBodyStyle()->IsOutlineVisible());

    // Building with the defaults: 2 m high, roof and walls repeating every 5 m.
    dialog->GetToolButtons()[3]->click();
    EKC::EKGeometry* building = Draw(true, Square())->GetGeometry();
    auto* roofless = dynamic_cast<EKC::EKSimplePolygonStyle3D*>(building->GetStyle());
    ASSERT_NE(roofless, nullptr);
    // The drawn footprint is neither filled nor outlined. What one sees of a building are the
    // extruded parts: the tail as its roof and the body as its walls.
    EXPECT_FALSE(roofless->IsFill());
    EXPECT_FALSE(roofless->IsOutlineVisible());
    ASSERT_NE(building->GetExtrudeStyle(), nullptr);
    const EKC::EKExtrudeStyle& body = *building->GetExtrudeStyle();
    EXPECT_EQ(body.GetExtrudeValue(), 2.0);
    EXPECT_TRUE(body.IsTailPartVisible());
    EXPECT_TRUE(body.IsBodyPartVisible());
    auto* roof = dynamic_cast<EKC::EKSimplePolygonStyle3D*>(body.GetTailStyle());
    ASSERT_NE(roof, nullptr);
    ASSERT_NE(roof->GetTextureParam(), nullptr);
    EXPECT_EQ(roof->GetTextureParam()->GetUSize(), 5.0f);
    EXPECT_EQ(body.GetBodyStyle()->GetTextureParam()->GetVSize(), 5.0f);
}

// Plants a height behind the dialog's back to find out when it styles the geometry again. An
// unchanged panel must leave the 99 alone, and a changed one must overwrite it.
TEST_F(PaintScene, OnlyAChangedPanelRestylesWhileDrawing)
{
    dialog->GetToolButtons()[3]->click();
    EKC::EKGeometry* building = nullptr;
    EKC::EKFeature* drawn = Draw(true, Square(), false, [&](int n) {
        EKC::EKFeature* current = dialog->GetCurrentFeature();
        // Returns from this hook only; building then stays null, and the check after the drawing
        // stops the test.
        ASSERT_NE(current, nullptr);
        building = current->GetGeometry();
        if (n == 3) {
            // Restyled only once the panel says something else.
            building->GetExtrudeStyle()->SetExtrudeValue(99.0);
        }
        if (n == 4) {
            // Node 3 was reported with the panel unchanged, so the planted 99 must have survived.
            // Typing 12 now makes the report of node 4 apply the panel again.
            EXPECT_EQ(building->GetExtrudeStyle()->GetExtrudeValue(), 99.0);
            Panel()->GetSizeEdit(3)->setText(QStringLiteral("12"));
        }
    });
    ASSERT_NE(building, nullptr);
    EXPECT_EQ(drawn->GetGeometry()->GetExtrudeStyle()->GetExtrudeValue(), 12.0);
}

TEST_F(PaintScene, ABuildingGoesUnderTheCurrentItemAndIntoTheFile)
{
    // Hidden on purpose: choosing a tool has to make the layer visible again, or the drawing could
    // not be seen.
    layer->SetVisible(false);
    dialog->GetToolButtons()[3]->click();
    EXPECT_TRUE(layer->IsVisible());
    // Typed after the tool was chosen, because choosing a tool puts its default name into the
    // edit.
    Panel()->GetNameEdit()->setText(QStringLiteral("教学楼"));
    EKC::EKFeature* building = Draw(true, Square());
    ASSERT_EQ(rootFolder->childCount(), 1);
    EXPECT_EQ(rootFolder->child(0)->text(0), QStringLiteral("教学楼"));
    EXPECT_EQ(static_cast<KVRQTreeWidgetItem*>(rootFolder->child(0))->GetData(), building);
    // Once finished, the feature is no longer the current one, so later panel changes have nothing
    // left to restyle.
    EXPECT_EQ(dialog->GetCurrentFeature(), nullptr);
    // The test does not save anything itself, so finding the name in the file shows that finishing
    // the drawing wrote it.
    QFile file(QString::fromLocal8Bit(layer->GetDataset()->GetDataPath().Cstr()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains(QStringLiteral("教学楼")));
}

TEST_F(PaintScene, ClosingRestoresTheSessionAndItemChangesStayOneClick)
{
    EKC::EKRenderArgs* args = scene->GetRenderArgs();
    EXPECT_EQ(args->m_bObjectSnap, 1) << "painting snaps to objects";
    dialog->GetToolButtons()[1]->click();
    // Set to a value other than 0, so that the reset to 0 on closing can be observed.
    engine.toolMode = 4;
    // Drops the code recorded by the tool click and leaves only what closing emits.
    emitted.clear();
    dialog->close();
    EXPECT_EQ(args->m_bObjectSnap, 0);
    EXPECT_EQ(engine.toolMode, 0);
    EXPECT_EQ(int(engine.window->GetAction()), 0);
    EXPECT_EQ(emitted, QStringList{QStringLiteral("gui 1")});

    // Three dialogs in a row: one click per item change.
    for (int i = 0; i < 2; ++i)
        delete Open();
    int clicks = 0;
    // An item change arrives as itemClicked as well. If dialogs that are gone left a connection on
    // the tree behind, one change would be counted several times.
    QObject::connect(tree.get(), &QTreeWidget::itemClicked, [&] { ++clicks; });
    rootFolder->setText(0, QStringLiteral("改名"));
    EXPECT_EQ(clicks, 1);
}

} // namespace
