// OK of the feature property dialog: pages written into styles, unusable features refused or
// removed, and the layer's file holding what was kept.
#include "propertydialogfixture.h"

#include "linestylevalues.h"

#include "widget/kvrareastyleinfo.h"
#include "widget/kvrlinestyleinfo.h"
#include "widget/kvrpointpropertystyleinfo.h"
#include "widget/kvrstretchpropertyinfo.h"

#include "ekextrudestyle.h"
#include "ekiconpointstyle3d.h"
#include "ekpolygonstyle3d.h"
#include "ektextstyle.h"

#include <QCheckBox>
#include <QComboBox>

using namespace PropertyDialogTest;

namespace {

// The tests open a dialog on a feature, change a page or the geometry, press OK and then check the
// feature, the tree or the file read back, not the page's own widgets.
class PropertyDialogSave : public PropertyDialogTest::PropertyDialogTest
{
protected:
    static int Alpha(const EKC::EKColor3& color)
    {
        int r = 0, g = 0, b = 0, a = 0;
        color.GetRGBA(r, g, b, a);
        return a;
    }
    // Returns a new marker for OpenExisting. Both styles are locals that end with this function,
    // so they are handed on through the copying setters; the text style goes in first so that the
    // marker's style already carries it.
    static EKC::EKGeoMarker* StyledMarker(double lon)
    {
        auto* marker = new EKC::EKGeoMarker();
        marker->SetPosition(lon, 39, 0);
        EKC::EKTextStyle text;
        EKC::EKMarkerStyle3D style;
        style.SetTextStyleCopy(&text);
        marker->SetStyleCopy(&style);
        return marker;
    }
};

} // namespace

TEST_F(PropertyDialogSave, SwitchedOffBoxesRemoveExtrusionAndAreaStyle)
{
    EKC::EKGeoPolyline3D* line = Line({{116, 39, 0}, {116.1, 39, 0}});
    // Set before the dialog opens, so the page starts from a line that has an extrusion to remove.
    line->SetExtrudeStyleDirectly(new EKC::EKExtrudeStyle);
    KVR::KVRQTreeWidgetItem* item = OpenExisting(line);
    PageOf<KVR::KVRStretchPropertyInfo>()->GetStretchCheckBox()->setChecked(false);
    ClickOk();
    // Switching the box off leaves no extrusion object at all, not one with a zero value.
    EXPECT_EQ(ItemFeature(item)->GetGeometry()->GetExtrudeStyle(), nullptr);

    EKC::EKGeoPolygon3D* polygon = Square();
    EKC::EKSimplePolygonStyle3D style;
    polygon->SetStyleCopy(&style);
    item = OpenExisting(polygon);
    // The box has to start checked because the polygon brings its own style; otherwise unchecking
    // it would change nothing.
    EXPECT_TRUE(PageOf<KVR::KVRAreaStyleInfo>()->GetCustomStyleCheckBox()->isChecked());
    PageOf<KVR::KVRAreaStyleInfo>()->GetCustomStyleCheckBox()->setChecked(false);
    ClickOk();
    EXPECT_EQ(ItemFeature(item)->GetGeometry()->GetStyle(), nullptr);
}

// 50 percent of 255 is 127.5. Icon, outline and line store 128, while the label's text colour
// drops the fraction and stores 127.
TEST_F(PropertyDialogSave, HalfOpacityIsRoundedUpExceptForTheLabel)
{
    KVR::KVRQTreeWidgetItem* item = OpenExisting(StyledMarker(116));
    auto* page = PageOf<KVR::KVRPointPropertyStyleInfo>();
    // The page's current icon path is passed back in, so the icon itself stays as it was.
    page->SetIconStyleValue(page->GetIconPath(), 1.0, Qt::white, 50);
    page->SetMarkStyleValue(Qt::white, 50, Qt::black, 50, 20, 5, 20, 100, "宋体");
    ClickOk();
    // The cast is unchecked and holds because StyledMarker gave the feature a marker style.
    auto* style = static_cast<EKC::EKMarkerStyle3D*>(ItemFeature(item)->GetGeometry()->GetStyle());
    EXPECT_EQ(128, Alpha(style->GetIconColor()));
    EXPECT_EQ(127, Alpha(style->GetTextStyle()->GetForeColor()));
    EXPECT_EQ(128, Alpha(style->GetTextStyle()->GetOutLineColor()));

    item = OpenExisting(Line({{116, 39, 0}, {116.1, 39, 0}}));
    PageOf<KVR::KVRLineStyleInfo>()->SetLineStyleValue(Qt::red, 50, 2.0, 1);
    ClickOk();
    const LineStyleValues line = LineStyleOf(ItemFeature(item)->GetGeometry());
    ASSERT_TRUE(line.present);
    EXPECT_EQ(128, line.color.alpha());
    EXPECT_EQ(1, line.type);
}

// Box index and engine type run in opposite directions: the type is 3 minus the index, so index 0
// is saved as 3 and index 2 as 1.
TEST_F(PropertyDialogSave, ExtrusionTypeIndexBecomesTheEngineType)
{
    const struct
    {
        int index;
        int type;
    } cases[] = {{0, 3}, {1, 2}, {2, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        // A fresh line for each case, so no extrusion is carried over from the one before.
        KVR::KVRQTreeWidgetItem* item = OpenExisting(Line({{116, 39, 0}, {116.1, 39, 0}}));
        auto* page = PageOf<KVR::KVRStretchPropertyInfo>();
        page->GetStretchCheckBox()->setChecked(true);
        page->GetValueEdit()->setText("25");
        page->GetModeBox()->setCurrentIndex(c.index);
        ClickOk();
        EKC::EKExtrudeStyle* extrusion = ItemFeature(item)->GetGeometry()->GetExtrudeStyle();
        ASSERT_NE(extrusion, nullptr);
        EXPECT_EQ(c.type, extrusion->GetExtrudeType());
        EXPECT_DOUBLE_EQ(25.0, extrusion->GetExtrudeValue());
    }
}

TEST_F(PropertyDialogSave, ATwoClickPolygonIsRemovedAndItsNumberStaysFree)
{
    tree->setCurrentItem(rootFolder);
    tree->SlotAddPolygon();
    ASSERT_FALSE(dialog.isNull());
    EKC::EKFeature* drawn = Draw(Polygon({{116, 39, 0}, {116.1, 39, 0}}), EKC::EKEA_DRAW_POLYGON);
    // Two clicks already give a part of three points, so a plain count of three does not prove the
    // polygon usable.
    ASSERT_EQ(3, static_cast<EKC::EKGeoPolygon3D*>(drawn->GetGeometry())->GetSubPntCount(0));
    ClickOk();
    EXPECT_FALSE(dialog->isVisible());
    // OK on an unusable new feature ends as a cancel: the dialog closes and the item goes.
    EXPECT_EQ(1, cancels);
    EXPECT_EQ(0, rootFolder->childCount());
    EXPECT_TRUE(Features(tree->GetMyPlaceLayer()).empty());
    EXPECT_TRUE(Features(ReadBackMyPlaces()).empty());
    tree->setCurrentItem(rootFolder);
    tree->SlotAddPolygon();
    // The removed polygon must not use up a number, so the next one is again called _1.
    EXPECT_EQ(QString("未命名面_1"), Name());
}

TEST_F(PropertyDialogSave, AnExistingLineCutToOnePointIsKeptAndTheUserTold)
{
    KVR::KVRQTreeWidgetItem* item = OpenExisting(Line({{116, 39, 0}, {116.1, 39, 0}}));
    EKC::EKFeature* feature = ItemFeature(item);
    // The geometry is shortened behind the dialog's back, so OK is the first step to meet a line
    // with one point.
    static_cast<EKC::EKGeoPolyline3D*>(feature->GetGeometry())->DelPoint(0, 1);
    ClickOk();
    ASSERT_EQ(1, prompts.size());
    EXPECT_EQ(QString("线至少需要2个点"), prompts[0].text);
    EXPECT_EQ(QString("提示"), prompts[0].title);
    EXPECT_EQ(QStringList{"确定"}, prompts[0].buttons);
    // The refusal leaves the dialog open and reports neither a cancel nor a GUI change, so the
    // user can go on editing.
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(0, cancels);
    EXPECT_TRUE(dialogGuiEnabled.isEmpty());
    EXPECT_EQ(feature, ItemFeature(Current()));
    // Cancel still brings the line back.
    ClickCancel();
    // The refused OK must not have overwritten the state that Cancel restores.
    EXPECT_EQ(2, static_cast<EKC::EKGeoPolyline3D*>(feature->GetGeometry())->GetPointCount());
}

TEST_F(PropertyDialogSave, AMarkerOffTheGlobeIsRefused)
{
    // An existing marker returns to where it was.
    KVR::KVRQTreeWidgetItem* item = OpenExisting(StyledMarker(116));
    EKC::EKFeature* feature = ItemFeature(item);
    // One degree past the 180 limit; the latitude stays valid, so the longitude alone causes the
    // refusal.
    feature->GetGeometry()->SetPosition(181, 39, 0);
    ClickOk();
    ASSERT_EQ(1, prompts.size());
    EXPECT_EQ(QString("坐标经纬度异常！"), prompts[0].text);
    // Unlike the line that is too short, a bad position closes the dialog and puts the old one
    // back.
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_DOUBLE_EQ(116, feature->GetGeometry()->GetPosition().x);
    EXPECT_EQ(feature, ItemFeature(item));

    // A new one is removed.
    tree->setCurrentItem(rootFolder);
    tree->SlotAddMarker(EKC::EKPoint3d(181, 39, 0), false);
    ClickOk();
    // Both counters run on from the first half: two prompts, but a single cancel.
    EXPECT_EQ(2, prompts.size());
    EXPECT_EQ(1, cancels);
    // The child left is the first marker, which was there before its dialog opened.
    EXPECT_EQ(1, rootFolder->childCount());
}

TEST_F(PropertyDialogSave, TheKeptFeatureIsInTheLayersFile)
{
    tree->setCurrentItem(rootFolder);
    tree->SlotAddLine();
    Draw(Line({{116, 39, 0}, {116.1, 39, 0}, {116.1, 39.1, 0}}), EKC::EKEA_DRAW_LINE);
    // Takes the first line edit found in the dialog, which has to be the name box for the lookup
    // by "road" to succeed.
    dialog->findChild<QLineEdit*>()->setText("road");
    PageOf<KVR::KVRLineStyleInfo>()->SetLineStyleValue(QColor(255, 0, 0), 100, 3.0, 0);
    ClickOk();
    // Looked up in the layer as read back from its file, so a change that stayed in memory would
    // not be enough.
    EKC::EKFeature* saved = Named(ReadBackMyPlaces(), "road");
    ASSERT_NE(saved, nullptr);
    const LineStyleValues style = LineStyleOf(saved->GetGeometry());
    ASSERT_TRUE(style.present);
    EXPECT_EQ(255, style.color.red());
    // Red at 255 with green at 0 would also reveal these two channels swapped on the way through
    // the file.
    EXPECT_EQ(0, style.color.green());
    EXPECT_FLOAT_EQ(3.0f, style.width);
}
