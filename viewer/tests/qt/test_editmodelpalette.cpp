// The manual model palette on a real KML layer holding models: tools, typed rotation, copying,
// quick move and saving.
#include "dialog/kvreditmodeldialog.h"

#include "editpalettefixture.h"
#include "widget/kvrenteredlineedit.h"

#include "ekcamerastate.h"
#include "ekgeomodel.h"
#include "ekgeopoint3d.h"
#include "ekmemorylayer.h"
#include "ekrenderargs.h"
#include "ekrenderselection.h"
#include "ekspherecamera.h"
#include "testfiles.h"

#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace KVR;

namespace {

// Each test starts with line L and the models M1 and M2 in one layer. L comes from the KML text,
// while the models are added to the loaded layer in code. Both models stand at the same position,
// so the tests tell them apart by name.
class EditModelPalette : public EditPaletteTest::EditPaletteTest
{
protected:
    void SetUp() override
    {
        EditPaletteTest::SetUp();
        // A fatal failure in the base SetUp returns from that function alone. Without this check
        // the rest would run on a fixture that is only half set up.
        if (HasFatalFailure())
            return;
        // Two models and a line, in a layer of the tree.
        const QString path = Path("models.kml");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(::EditPaletteTest::KmlOf({::EditPaletteTest::Line("L", 2)}));
        // Closed before AddLayer so that the buffered text is on disk when the layer reads the
        // file.
        file.close();
        layer = dynamic_cast<EKC::EKFeatureLayer*>(AddLayer(path));
        ASSERT_NE(layer, nullptr);
        for (const char* name : {"M1", "M2"}) {
            auto* model = new EKC::EKGeoModel();
            model->SetPosition(116.3, 39.9, 10.0);
            auto* feature = new EKC::EKFeature();
            feature->SetGeometryDirectly(model);
            feature->SetName(name);
            ASSERT_TRUE(layer->AddFeature(feature));
        }
        // Comes after both AddFeature calls, so the tree receives the layer with its models
        // already in it.
        tree->SlotAddLayer(layer);
    }

    KVREditModelDialog* Open() { return EditPaletteTest::Open<KVREditModelDialog>(); }

    EKC::EKFeature* Model(const char* name) { return Find(layer, name); }
    // Counts names beginning with M, which leaves out L. The count starts at 2, and a copy raises
    // it because its name also begins with M.
    int ModelCount() const
    {
        int n = 0;
        for (const QString& name : Names(layer))
            n += name.startsWith("M") ? 1 : 0;
        return n;
    }

    // Looks straight down at (116.4, 39.9) from 2000 m, with the tiles drawn.
    void LookDown()
    {
        EKC::EKCameraState state;
        state.m_dLongitude = 116.4;
        state.m_dLatitude = 39.9;
        state.m_dDistance = 2000.0;
        state.m_nAltitudeMode = 2;
        scene->GetSphereCamera()->JumpTo(state, false);
        // Draws at least two frames, because the idle check counts from i = 2 on; a loader that is
        // idle before the first frame would otherwise end the loop with nothing drawn. It gives up
        // after 200 frames without failing.
        for (int i = 0; i < 200 && !(i > 1 && scene->IsLoaderIdle()); ++i) {
            engine.window->Refresh();
            engine.window->Render();
            QTest::qWait(2);
        }
    }

    EKC::EKFeatureLayer* layer = nullptr;
};

} // namespace

TEST_F(EditModelPalette, EachToolSetsItsActionModeRecordButtonAndControls)
{
    struct Case
    {
        int action, mode;
        const char* code;
        bool moveBoxes, rotation, scale;
    };
    // Row n belongs to tool button n. The modes and codes rise with the buttons but the actions do
    // not (6, 8, 9, 7), so one cannot be derived from the other.
    const Case cases[] = {
        {6, 8, "0128", true, false, false},
        {8, 9, "0129", false, false, false},
        {9, 10, "0130", false, true, false},
        {7, 11, "0131", false, false, true},
    };
    KVREditModelDialog* palette = Open();
    EXPECT_EQ(palette->objectName(), "EditObjectDialog");
    EXPECT_EQ(palette->windowType(), Qt::Drawer);
    EXPECT_TRUE(palette->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_EQ(palette->size(), QSize(300, 355));
    EXPECT_FALSE(palette->GetCopyCheckBox()->isVisible());
    EXPECT_FALSE(palette->GetRotationEdit(0)->isVisible());
    EXPECT_FALSE(palette->GetScaleEdit()->isVisible());
    for (int n = 0; n < 4; ++n) {
        SCOPED_TRACE(n);
        const Case& c = cases[n];
        ExpectTool(palette, n, c.action, c.mode, c.code);
        EXPECT_EQ(palette->GetCopyCheckBox()->isVisible(), c.moveBoxes);
        EXPECT_EQ(palette->GetQuickMoveCheckBox()->isVisible(), c.moveBoxes);
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_EQ(palette->GetRotationEdit(axis)->isVisible(), c.rotation);
        EXPECT_EQ(palette->GetScaleEdit()->isVisible(), c.scale);
        // No model is picked in this test, so the scale field stays disabled even for the last
        // row, where it is visible.
        EXPECT_FALSE(palette->GetScaleEdit()->isEnabled());
        EXPECT_TRUE(palette->GetGuideText().startsWith(palette->GetToolButtons()[n]->toolTip()));
    }
    palette->close();
    // Closing puts mode and action back to 0. The list comparison below asks for a single true, so
    // handing the interface back twice would fail.
    EXPECT_EQ(engine.toolMode, 0);
    EXPECT_EQ(Action(), 0);
    EXPECT_EQ(gui, QList<bool>{true});
}

TEST_F(EditModelPalette, TypedAnglesRotateTheModelAsEachKeyIsTyped)
{
    KVREditModelDialog* palette = Open();
    palette->GetToolButtons()[2]->click();
    auto* model = dynamic_cast<EKC::EKGeoModel*>(Model("M1")->GetGeometry());
    // Set before the pick, so that the 12.5 expected in the field can be traced to the model
    // itself.
    model->SetRotateY(12.5);
    Pick(layer, Model("M1"));
    EXPECT_EQ(palette->GetRotationEdit(1)->text(), "12.5");
    // Empties the field so the keys build a new number: after '3' the model is at 3, after '0' the
    // text is 30 and so is the angle. No Enter is needed.
    palette->GetRotationEdit(1)->clear();
    QTest::keyClick(palette->GetRotationEdit(1), '3');
    EXPECT_DOUBLE_EQ(model->GetRotation().y, 3.0);
    QTest::keyClick(palette->GetRotationEdit(1), '0');
    EXPECT_DOUBLE_EQ(model->GetRotation().y, 30.0);
    // Not a number: 0.
    QTest::keyClicks(palette->GetRotationEdit(0), "x");
    EXPECT_DOUBLE_EQ(model->GetRotation().x, 0.0);
    // A dragged model's values are shown.
    emit view.SignalModelParameterValue(EKC::EKPoint3d(1, 2, 3));
    // The signal packs three numbers into one point. Under the rotation tool z = 3 lands in field
    // 2; under the scale tool below, x = 2.5 lands in the scale field.
    EXPECT_EQ(palette->GetRotationEdit(2)->text(), "3");
    palette->GetToolButtons()[3]->click();
    emit view.SignalModelParameterValue(EKC::EKPoint3d(2.5, 0, 0));
    EXPECT_EQ(palette->GetScaleEdit()->text(), "2.5");
    // The tool change forgot the model: typing changes nothing.
    EXPECT_EQ(palette->GetModel(), nullptr);
}

TEST_F(EditModelPalette, CopyingHappensOncePerModel)
{
    KVREditModelDialog* palette = Open();
    palette->GetToolButtons()[0]->click();
    // Checked before the pick because the copy is made by the pick itself: the count goes from 2
    // to 3 with no drag.
    palette->GetCopyCheckBox()->setChecked(true);
    Pick(layer, Model("M1"));
    EXPECT_EQ(ModelCount(), 3);
    Pick(layer, Model("M1"));
    EXPECT_EQ(ModelCount(), 3);
    Pick(layer, Model("M2"));
    EXPECT_EQ(ModelCount(), 4);
    // The drag goes on with the picked model.
    EXPECT_EQ(palette->GetModel(), Model("M2")->GetGeometry());
}

TEST_F(EditModelPalette, QuickMoveGoesWhereAClickHitsSomething)
{
    // What is under the click: a placed mark 50 m up, or the bare ground at sea level.
    for (bool mark : {true, false}) {
        SCOPED_TRACE(mark);
        EKC::EKFeature* placed = nullptr;
        if (mark) {
            auto* marker = new EKC::EKGeoMarker();
            marker->SetPosition(116.4, 39.9, 50.0);
            placed = new EKC::EKFeature();
            placed->SetGeometryDirectly(marker);
            ASSERT_TRUE(scene->GetMemoryLayer()->AddFeature(placed));
        }
        // Drawn after the mark is added, so that the click below meets a view that already
        // contains it.
        LookDown();
        EKC::EKGeometry* model = Model("M1")->GetGeometry();
        // Both rounds use the same M1 and the first one moves it, so position and altitude mode
        // are put back before each click.
        model->SetPosition(116.3, 39.9, 10.0);
        model->SetAltitudeMode(0);
        KVREditModelDialog* palette = Open();
        palette->GetToolButtons()[0]->click();
        palette->GetQuickMoveCheckBox()->setChecked(true);
        Pick(layer, Model("M1"));
        // Clears the scene's selection. The palette still remembers M1 from the pick, which is why
        // the click can move it.
        scene->SetSelectedObject(nullptr);
        emit view.SignalSelectObject(EKC::EKPoint2i(400, 300));
        if (mark) {
            EXPECT_NEAR(model->GetPosition().x, 116.4, 1e-6);
            EXPECT_NEAR(model->GetPosition().y, 39.9, 1e-6);
            EXPECT_NEAR(model->GetPosition().z, 50.0, 1e-6);
            // A hit changes the altitude mode from 0 to 2 along with the position, and the height
            // becomes the mark's own 50 m.
            EXPECT_EQ(model->GetAltitudeMode(), 2);
            scene->GetMemoryLayer()->RemoveFeature(placed);
        } else {
            EXPECT_DOUBLE_EQ(model->GetPosition().x, 116.3);
            EXPECT_EQ(model->GetAltitudeMode(), 0);
        }
        // Without 快速平移 the click moves nothing.
        model->SetPosition(116.3, 39.9, 10.0);
        palette->GetQuickMoveCheckBox()->setChecked(false);
        Pick(layer, Model("M1"));
        scene->SetSelectedObject(nullptr);
        emit view.SignalSelectObject(EKC::EKPoint2i(400, 300));
        EXPECT_DOUBLE_EQ(model->GetPosition().x, 116.3);
        palette->close();
    }
}

TEST_F(EditModelPalette, ANonModelPickIsRefused)
{
    KVREditModelDialog* palette = Open();
    palette->GetToolButtons()[1]->click();
    // Puts L into the render selection first, so that the count of 0 below shows the refusal
    // emptied it.
    scene->GetRenderArgs()->GetRenderSelection()->AddFeature(Find(layer, "L"), 1);
    Pick(layer, Find(layer, "L"));
    EXPECT_EQ(PromptTexts(), QStringList{"请选择人工模型(*.gcm *.3ds *.obj)"});
    EXPECT_EQ(prompts[0].title, "提示");
    EXPECT_EQ(scene->GetRenderArgs()->GetRenderSelection()->GetCount(), 0);
    EXPECT_EQ(palette->GetModel(), nullptr);
}

TEST_F(EditModelPalette, AResetSavesTheLayerAndReappliesTheTool)
{
    KVREditModelDialog* palette = Open();
    palette->GetToolButtons()[0]->click();
    Pick(layer, Model("M1"));
    Model("M1")->GetGeometry()->SetPosition(116.35, 39.95, 12.0);
    // Read after the model has moved, so a difference in the file must come from the signal below
    // and not from the move.
    const QByteArray before = TestSupport::ReadFile(Path("models.kml"));
    codes.clear();
    // A double click after the drag.
    engine.window->SetAction(EKC::EKEA_NONE);
    emit view.SignalEndingEditObject();
    EXPECT_EQ(codes, QStringList{"0128"});
    EXPECT_EQ(Action(), 6);
    EXPECT_EQ(palette->GetModel(), nullptr);
    const QByteArray after = TestSupport::ReadFile(Path("models.kml"));
    EXPECT_NE(after, before);
    EXPECT_TRUE(after.contains("116.35"));
}
