// Filling the property dialog's pages from the feature: measurement texts, style values and their
// defaults, extrusion, model anchor and the stored camera view.
#include "propertydialogfixture.h"

#include "widget/kvrareastyleinfo.h"
#include "widget/kvrcamerapositioninfo.h"
#include "widget/kvrlineandpolygonspaceinfo.h"
#include "widget/kvrpointpropertystyleinfo.h"
#include "widget/kvrpointsapceinfo.h"
#include "widget/kvrstretchpropertyinfo.h"

#include "ekcamerastate.h"
#include "ekextrudestyle.h"
#include "ekgeomodel.h"
#include "ekiconpointstyle3d.h"
#include "ekpolygonstyle3d.h"
#include "ekrulerdistance.h"
#include "ekspherecamera.h"
#include "ektextstyle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QTableWidget>
#include <QTextEdit>

using namespace PropertyDialogTest;
using KVR::KVRPropertyDialog;

namespace {

using PropertyDialogFill = PropertyDialogTest::PropertyDialogTest;

} // namespace

// The larger unit is used only when the value is above its threshold, not at it: 1000 m stays in
// metres and 1000.01 m becomes 1.00 km. Both functions are static, so a plain TEST without dialog
// or scene is enough.
TEST(PropertyDialogTexts, LengthAndAreaFollowTheRulerUnitsAtStrictThresholds)
{
    const struct
    {
        // Mode 3 changes from feet to miles between 1609 and 1610 m, as a mile is 1609.344 m. Mode
        // 4 counts 3 尺 to the metre and 10 尺 to the 丈: 40000 m are 120000 尺 or 12000 丈, shown as
        // 1.20万丈.
        double metres;
        int mode;
        const char* text;
    } lengths[] = {
        {1000, 0, "1000.00米"},       {1000.01, 0, "1.00千米"},  {1609, 3, "5278.87英尺"}, {1610, 3, "1.00英里"},
        {300, 4, "900.00尺"},         {1000, 4, "3.00千尺"},     {40000, 4, "1.20万丈"},    {1000.01, 1, "1.00千米"},
    };
    for (const auto& c : lengths)
        EXPECT_EQ(QString(c.text), KVRPropertyDialog::LengthText(c.metres, c.mode)) << c.metres << " " << c.mode;
    const struct
    {
        // In mode 1 a 亩 is 1/0.0015 m², so 6666000 m² give 9999 and stay plain, while 6668000 give
        // 10002 and become 1.0002万亩. Hectares and square kilometres likewise change to 万 only
        // above 10000.
        double squareMetres;
        int mode;
        const char* text;
    } areas[] = {
        {6666000, 1, "9999.0000亩"},        {6668000, 1, "1.0002万亩"},
        {1e8, 2, "10000.0000公顷"},         {1.0001e8, 2, "1.0001万公顷"},
        {1e6, 0, "1000000.0000平方米"},     {2e6, 3, "2.0000平方千米"},
        {1e10, 0, "10000.0000平方千米"},    {2e10, 0, "2.0000万平方千米"},
    };
    for (const auto& c : areas)
        EXPECT_EQ(QString(c.text), KVRPropertyDialog::AreaText(c.squareMetres, c.mode)) << c.squareMetres;
}

// The dialog takes the length unit from the scene's distance ruler, so the mode has to be set
// before the dialog opens and fills its pages.
TEST_F(PropertyDialogFill, LineLengthUsesTheDistanceRulersUnit)
{
    scene->GetRulerDistance()->SetUnitMode(3);
    EKC::EKGeoPolyline3D* line = Line({{116, 39, 0}, {116.02, 39, 0}});
    // 0.02 degrees of longitude at latitude 39 are about 1730 m, which is past the mile threshold.
    // The radius has to agree with the one the dialog measures with, or the texts differ.
    const double metres = line->GetSphereLength(6378137.0);
    OpenExisting(line);
    QStringList texts;
    for (QTextEdit* edit : dialog->findChildren<QTextEdit*>())
        texts << edit->toPlainText();
    EXPECT_TRUE(texts.contains(KVRPropertyDialog::LengthText(metres, 3))) << texts.join("|").toStdString();
    // The vertex table shows the stored points.
    EXPECT_EQ(2, PageOf<KVR::KVRLineAndPolygonSpaceInfo>()->GetVertexTable()->rowCount());
}

// Showing defaults must not turn into storing them: a feature opened without a style still has
// none after its pages are filled.
TEST_F(PropertyDialogFill, StylesShowTheirValuesOrTheDefaultsAndFillingWritesNothing)
{
    // A polygon without style: opacity 70, custom box off, and it stays without style.
    OpenExisting(Square());
    auto* area = PageOf<KVR::KVRAreaStyleInfo>();
    EXPECT_EQ(70, area->GetAreaOpacity());
    // Default white at 70 %, where 178.5 rounds up to alpha 179.
    EXPECT_EQ(QColor(255, 255, 255, 179), area->GetAreaColor());
    EXPECT_FALSE(area->GetCustomStyleCheckBox()->isChecked());
    EXPECT_EQ(dialog->GetFeature()->GetGeometry()->GetStyle(), nullptr);
    // Its polygon vertex table shows the stored ring, closing point included.
    EXPECT_EQ(5, PageOf<KVR::KVRLineAndPolygonSpaceInfo>()->GetVertexTable()->rowCount());
    // The pages go with the dialog, so area is stale from here until it is fetched again.
    delete dialog.data();

    // Alpha 128 shows 50 %.
    EKC::EKGeoPolygon3D* polygon = Square();
    EKC::EKSimplePolygonStyle3D style;
    EKC::EKColor3 color;
    // 128 / 255 is 50.2 %, shown as 50; it is also the alpha that 50 % is written back as.
    color.SetValue4i(10, 20, 30, 128);
    style.SetFillColor(color);
    polygon->SetStyleCopy(&style);
    OpenExisting(polygon);
    area = PageOf<KVR::KVRAreaStyleInfo>();
    EXPECT_EQ(50, area->GetAreaOpacity());
    EXPECT_TRUE(area->GetCustomStyleCheckBox()->isChecked());
    delete dialog.data();

    // A line without style stays without one.
    OpenExisting(Line({{116, 39, 0}, {116.1, 39, 0}}));
    EXPECT_EQ(dialog->GetFeature()->GetGeometry()->GetStyle(), nullptr);
}

// The label's size on the page follows from the text scale and not from the stored font size.
TEST_F(PropertyDialogFill, MarkerLabelScaleGivesTheFontSize)
{
    auto* marker = new EKC::EKGeoMarker();
    marker->SetPosition(116, 39, 0);
    EKC::EKTextStyle text;
    text.SetScale(1.5f);
    // A decoy: 12 * 1.5 would give 18, but the page shows 30, which is 1.5 * 20.
    text.SetFontSize(12);
    text.SetAlign(2);
    EKC::EKMarkerStyle3D style;
    style.SetTextStyleCopy(&text);
    marker->SetStyleCopy(&style);
    OpenExisting(marker);
    auto* page = PageOf<KVR::KVRPointPropertyStyleInfo>();
    EXPECT_DOUBLE_EQ(30.0, page->GetMarkFontSize());
    EXPECT_EQ(2, page->GetMarkAlign());
}

// The reverse of the index mapping used for writing: types 1, 2 and 3 show as 2, 1 and 0. A type
// outside these, here 7, falls back to index 0.
TEST_F(PropertyDialogFill, ExtrusionShowsTwoDecimalsAndItsTypeIndex)
{
    const struct
    {
        int type;
        int index;
    } cases[] = {{1, 2}, {2, 1}, {3, 0}, {7, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EKC::EKGeoPolyline3D* line = Line({{116, 39, 0}, {116.1, 39, 0}});
        auto* extrusion = new EKC::EKExtrudeStyle;
        // Three decimals, so that the two-decimal text has to round: 12.345 becomes 12.35.
        extrusion->SetExtrudeValue(12.345);
        extrusion->SetExtrudeType(c.type);
        line->SetExtrudeStyleDirectly(extrusion);
        OpenExisting(line);
        auto* page = PageOf<KVR::KVRStretchPropertyInfo>();
        EXPECT_EQ(QString("12.35"), page->GetValueEdit()->text());
        EXPECT_EQ(c.index, page->GetStretchStyle());
        EXPECT_TRUE(page->GetStretchCheckBox()->isChecked());
        // Without this the next round could find the page of the earlier dialog.
        delete dialog.data();
    }
}

// Aligns 1 and 2 trade places in the anchor list, so the index cannot be taken for the align.
TEST_F(PropertyDialogFill, ModelAnchorShowsTheAlign)
{
    const struct
    {
        int align;
        int index;
    } cases[] = {{0, 0}, {2, 1}, {1, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.align);
        auto* model = new EKC::EKGeoModel();
        model->SetAlign(c.align);
        EKC::EKFeature* feature = OpenExistingModel(model);
        ASSERT_EQ(feature, dialog->GetFeature());
        EXPECT_EQ(c.index, PageOf<KVR::KVRPointSapceInfo>()->GetAnchorBox()->currentIndex());
        delete dialog.data();
    }
}

// A stored view wins over the current one when the page is filled, and passing through the page's
// fields with OK must not alter it.
TEST_F(PropertyDialogFill, AStoredCameraViewOpensTickedWithItsOwnValuesAndOkKeepsThem)
{
    // The globe looks somewhere else entirely, so a page filled from the current view would show
    // 100 and 5000 instead of 116.25 and 1200.
    EKC::EKCameraState globe;
    globe.m_dLongitude = 100;
    globe.m_dLatitude = 10;
    globe.m_dDistance = 5000;
    scene->GetSphereCamera()->JumpTo(globe, false);

    EKC::EKCameraState stored;
    stored.m_dLongitude = 116.25;
    stored.m_dLatitude = 39.5;
    stored.m_dAltitude = 30;
    stored.m_dDistance = 1200;
    stored.m_dHeading = 45;
    stored.m_dTilt = 60;
    stored.m_nAltitudeMode = 1;
    EKC::EKGeoPolygon3D* polygon = Square();
    polygon->SetCameraStateCopy(&stored);
    OpenExisting(polygon);
    auto* camera = PageOf<KVR::KVRCameraPositionInfo>();
    EXPECT_TRUE(camera->GetUseCameraCheckBox()->isChecked());
    EXPECT_DOUBLE_EQ(116.25, camera->GetLonEdit()->text().toDouble());
    EXPECT_DOUBLE_EQ(1200, camera->GetViewHeightEdit()->text().toDouble());
    EXPECT_EQ(1, camera->GetAltitudeModeBox()->currentIndex());

    // Fetched before OK, so the check below does not have to go through the closed dialog.
    EKC::EKFeature* feature = dialog->GetFeature();
    ClickOk();
    ASSERT_NE(feature->GetGeometry()->GetCameraState(), nullptr);
    // Comparing the whole state also covers altitude, heading and tilt, which are not checked on
    // the page above.
    EXPECT_EQ(stored, *feature->GetGeometry()->GetCameraState());
}
