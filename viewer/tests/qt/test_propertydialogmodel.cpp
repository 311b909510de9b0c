// Model editing in the property dialog: the model file (with the placement of ".gcm" files),
// scale, rotation and the custom style go into the feature's model at once.
#include "propertydialogfixture.h"

#include "widget/kvrenteredlineedit.h"
#include "widget/kvrmodelpathinfo.h"
#include "widget/kvrmodelstyleinfo.h"
#include "widget/kvrpointsapceinfo.h"

#include "ekcamerastate.h"
#include "ekentitystyle3d.h"
#include "ekgeomodel.h"
#include "ekspherecamera.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>

using namespace PropertyDialogTest;

namespace {

// Each test opens a new, dropped or existing model, edits it through the page widgets and reads
// the outcome from the feature's model. The start values are chosen to differ from every position
// the dialog could fall back to, so a result tells where it came from.
class PropertyDialogModel : public PropertyDialogTest::PropertyDialogTest
{
protected:
    void SetUp() override
    {
        PropertyDialogTest::SetUp();
        // A fatal failure in the base SetUp() only leaves that function. Without this check the
        // code below would go on to use a scene that may not exist.
        if (HasFatalFailure())
            return;
        EKC::EKCameraState state;
        // This point, 116 and 40, is what an empty longitude or latitude field falls back to.
        state.m_dLongitude = 116;
        state.m_dLatitude = 40;
        scene->GetSphereCamera()->JumpTo(state, false);
    }

    // A new model's dialog whose model stands at (10, 20), held above the ground at its top.
    void OpenNewModel()
    {
        tree->setCurrentItem(rootFolder);
        tree->SlotAddModel();
        ASSERT_FALSE(dialog.isNull());
        // Altitude mode 2 and align 1 are not 0, so a reset by a later path change becomes
        // visible. The values go straight into the model, past the page's fields.
        Model()->SetPosition(10, 20, 3);
        Model()->SetAltitudeMode(2);
        Model()->SetAlign(1);
    }
    // The cast is unchecked, so the dialog must be showing a model. A path change swaps the
    // geometry, so call this again after an edit and do not keep the pointer.
    EKC::EKGeoModel* Model() const { return static_cast<EKC::EKGeoModel*>(dialog->GetFeature()->GetGeometry()); }
    KVR::KVRModelPathInfo* PathPage() const { return PageOf<KVR::KVRModelPathInfo>(); }
    KVR::KVRPointSapceInfo* PositionPage() const { return PageOf<KVR::KVRPointSapceInfo>(); }

    // A ".gcm" whose placement holds, written by the engine.
    QString WriteGcm(const QString& name) const
    {
        EKC::EKGeoModel model;
        model.SetCoordInfoValid(true);
        // Differs from the (10, 20) of OpenNewModel(), so a model moved to the file's own
        // coordinates would be noticed.
        model.SetGeoCoordPos(EKC::EKPoint3d(100, 30, 0));
        const QString path = Path(name);
        EXPECT_TRUE(model.SaveAsGCM(path.toLocal8Bit().constData()));
        return path;
    }
};

} // namespace

// The upper-case extension must be recognised as well. With a valid placement neither the file's
// coordinates (100, 30) nor the 117 in the longitude field move the model from (10, 20).
TEST_F(PropertyDialogModel, AValidGcmInAnyCaseKeepsTheModelsOwnPosition)
{
    const QString path = WriteGcm("TOWER.GCM");
    OpenNewModel();
    PositionPage()->GetLonEdit()->setText("117");
    // Setting the text is what triggers the file change, so the longitude field has to be filled
    // before it.
    PathPage()->GetPathEdit()->setText(path);

    EXPECT_TRUE(Model()->IsCoordInfoValid());
    EXPECT_DOUBLE_EQ(10, Model()->GetPosition().x);
    EXPECT_DOUBLE_EQ(20, Model()->GetPosition().y);
    EXPECT_EQ(Model()->GetFilePath(), path.toLocal8Bit().constData());
    EXPECT_FALSE(Model()->IsAsynLoaded());
    EXPECT_TRUE(Child<QPushButton>("确定")->isEnabled());
    EXPECT_TRUE(Child<QPushButton>("定位")->isEnabled());
}

// Each empty field falls back to the camera separately: "117.5" with no latitude gives (117.5,
// 40). Altitude mode and align are reset to 0 as well.
TEST_F(PropertyDialogModel, AGcmWithoutPlacementStandsAtTheFieldsOrTheCamera)
{
    const struct
    {
        const char* lon;
        const char* lat;
        double x;
        double y;
    } cases[] = {{"", "", 116, 40}, {"117.5", "", 117.5, 40}, {"", "38.25", 116, 38.25}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.lon) + "/" + c.lat);
        OpenNewModel();
        PositionPage()->GetLonEdit()->setText(c.lon);
        PositionPage()->GetLatEdit()->setText(c.lat);
        // No such file is written here, so there is no placement to read.
        PathPage()->GetPathEdit()->setText(Path("x.gcm"));
        EXPECT_FALSE(Model()->IsCoordInfoValid());
        EXPECT_DOUBLE_EQ(c.x, Model()->GetPosition().x);
        EXPECT_DOUBLE_EQ(c.y, Model()->GetPosition().y);
        EXPECT_EQ(0, Model()->GetAltitudeMode());
        EXPECT_EQ(0, Model()->GetAlign());
        delete dialog.data();
    }
}

// The file does hold a valid placement, yet the model stays at the drop point (118, 31) and its
// coordinate info is not marked valid.
TEST_F(PropertyDialogModel, ADroppedModelNeverExaminesItsGcm)
{
    const QString path = WriteGcm("dropped.gcm");
    tree->setCurrentItem(rootFolder);
    Open(KVR::PropertyDroppedModel, EKC::EKPoint3d(118, 31, 0), false, path);
    ASSERT_FALSE(dialog.isNull());
    EXPECT_EQ(Model()->GetFilePath(), path.toLocal8Bit().constData());
    EXPECT_FALSE(Model()->IsCoordInfoValid());
    EXPECT_DOUBLE_EQ(118, Model()->GetPosition().x);
    EXPECT_DOUBLE_EQ(31, Model()->GetPosition().y);
}

// Changing the path puts another geometry into the feature and records one code; later scale and
// rotation edits must then reach that new object.
TEST_F(PropertyDialogModel, ThePathChangeRecordsAndTheFeatureHoldsACopyThatLaterEditsReach)
{
    OpenNewModel();
    const EKC::EKGeometry* before = Model();
    PathPage()->GetPathEdit()->setText(Path("house.obj"));
    // Only the addresses are compared. The old model may be gone by now, so before must not be
    // dereferenced.
    EXPECT_NE(before, Model());
    EXPECT_EQ(Model()->GetFilePath(), Path("house.obj").toLocal8Bit().constData());
    EXPECT_EQ(QStringList{"0127"}, dialogCodes);

    PathPage()->GetScaleEdit()->setText("2");
    // One field sets all three axes.
    EXPECT_EQ(EKC::EKPoint3d(2, 2, 2), Model()->GetScale());
    PathPage()->GetScaleEdit()->setText("x");
    // Text that is no number counts as 0 and is written all the same.
    EXPECT_EQ(EKC::EKPoint3d(0, 0, 0), Model()->GetScale());
    PathPage()->GetRotateYEdit()->setText("30");
    EXPECT_DOUBLE_EQ(30, Model()->GetRotateY());
    PathPage()->GetRotateXEdit()->setText("-15");
    PathPage()->GetRotateZEdit()->setText("90");
    // Y is still 30, so setting one angle leaves the others alone.
    EXPECT_EQ(EKC::EKPoint3d(-15, 30, 90), Model()->GetRotation());
}

TEST_F(PropertyDialogModel, TheCustomStyleSwitchRemovesOrBuildsAFreshStyle)
{
    OpenNewModel();
    KVR::KVRModelStyleInfo* page = PageOf<KVR::KVRModelStyleInfo>();
    // Emitted by hand because QGroupBox does not send clicked() when its state is set from code.
    emit page->GetCustomStyleGroup()->clicked(true);
    auto* style = dynamic_cast<EKC::EKEntityStyle3D*>(Model()->GetStyle());
    ASSERT_NE(nullptr, style);
    EXPECT_TRUE(page->GetTextureCheckBox()->isChecked());
    EXPECT_TRUE(page->GetLightCheckBox()->isChecked());
    EXPECT_TRUE(style->IsUsingTexture());
    EXPECT_TRUE(style->IsUsingLight());

    page->GetBothFaceCheckBox()->click();
    ASSERT_NE(nullptr, Model()->GetStyle());
    // The click toggles whatever state the box had, so the style is compared with the box and not
    // with a fixed value.
    EXPECT_EQ(page->GetBothFaceCheckBox()->isChecked(),
              static_cast<EKC::EKStyle3D*>(Model()->GetStyle())->IsUsingBothFace());
    // Calling the slot with false gives a known outcome that does not depend on the toggle above.
    ASSERT_TRUE(QMetaObject::invokeMethod(dialog.data(), "SlotEnableDoubleRender", Q_ARG(bool, false)));
    EXPECT_FALSE(static_cast<EKC::EKStyle3D*>(Model()->GetStyle())->IsUsingBothFace());

    emit page->GetCustomStyleGroup()->clicked(false);
    EXPECT_EQ(nullptr, Model()->GetStyle());
    EXPECT_FALSE(page->GetTextureCheckBox()->isChecked());
    EXPECT_FALSE(page->GetLightCheckBox()->isChecked());
}

// Writes the same swap the filling shows: index 1 is align 2 and index 2 is align 1. Index 0 comes
// last because a combo box sends no change signal when set to the index it already has.
TEST_F(PropertyDialogModel, TheAnchorIndexBecomesTheAlign)
{
    OpenNewModel();
    QComboBox* anchor = PositionPage()->GetAnchorBox();
    const struct
    {
        int index;
        int align;
    } cases[] = {{1, 2}, {2, 1}, {0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        anchor->setCurrentIndex(c.index);
        EXPECT_EQ(c.align, Model()->GetAlign());
    }
}

// Filling the fields sets off their change signals unless that is held back, and each of them
// could write a rounded or reset value into the model.
TEST_F(PropertyDialogModel, OpeningAnExistingModelWritesNothingBack)
{
    auto* model = new EKC::EKGeoModel();
    // A ".gcm" without placement is the telling case: handled as a path change, it would reset
    // altitude mode and align to 0.
    model->SetFilePath(Path("plain.gcm").toLocal8Bit().constData());
    model->SetPosition(118, 31, 5);
    model->SetAltitudeMode(2);
    model->SetAlign(2);
    // A round trip through a shortened field text would lose decimals of this angle or of the
    // scale below.
    model->SetRotateY(12.345);
    model->SetScale(1.23456789);
    EKC::EKFeature* feature = OpenExistingModel(model);
    ASSERT_EQ(feature, dialog->GetFeature());

    // The same object, so opening did not swap in a copy as a path change does.
    EXPECT_EQ(model, Model());
    EXPECT_EQ(EKC::EKPoint3d(118, 31, 5), Model()->GetPosition());
    EXPECT_EQ(2, Model()->GetAltitudeMode());
    EXPECT_EQ(2, Model()->GetAlign());
    EXPECT_DOUBLE_EQ(12.345, Model()->GetRotateY());
    EXPECT_DOUBLE_EQ(1.23456789, Model()->GetScaleX());
    EXPECT_TRUE(dialogCodes.isEmpty());
    EXPECT_TRUE(Child<QPushButton>("确定")->isEnabled());
    EXPECT_TRUE(Child<QPushButton>("定位")->isEnabled());
}
