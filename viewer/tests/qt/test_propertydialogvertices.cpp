// Moving features from the property dialog: vertex cells, deletion through the context menu,
// the Z raise, height modes and anchors, and the cross icon over the clicked vertex.
#include "propertydialogfixture.h"

#include "widget/kvrenteredlineedit.h"
#include "widget/kvrlineandpolygonspaceinfo.h"
#include "widget/kvrpointsapceinfo.h"
#include "widget/kvrpolygonexternalinfowidget.h"

#include "ekfile.h"
#include "ekglobe3dwindow.h"
#include "ekiconpointstyle3d.h"
#include "ekmemorylayer.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>

using namespace PropertyDialogTest;

namespace {

// The helpers ask the open dialog anew on each call, so they follow along when a test opens a
// second dialog.
class PropertyDialogVertices : public PropertyDialogTest::PropertyDialogTest
{
protected:
    EKC::EKGeometry* Geometry() const { return dialog->GetFeature()->GetGeometry(); }
    // The first part's points. The cast is unchecked, so this is for lines and polygons and not
    // for markers; fetch it again after an edit instead of keeping the pointer.
    const EKC::EKPoint3d* Points() const { return static_cast<EKC::EKGeoPartsGeometry*>(Geometry())->GetPoints(0); }
    QTableWidget* VertexTable() const { return PageOf<KVR::KVRLineAndPolygonSpaceInfo>()->GetVertexTable(); }

    // The features of the scene's memory layer.
    std::vector<EKC::EKFeature*> MemoryFeatures() const
    {
        EKC::EKFeatureArray features;
        // Features marked deleted are returned too: the icon of a deleted dialog is still found
        // through this list.
        scene->GetMemoryLayer()->GetAllFeature(features, true);
        // Copies the pointers and not the features, so the result can be compared to tell whether
        // an icon was reused.
        return std::vector<EKC::EKFeature*>(features.GetData(), features.GetData() + features.GetSize());
    }
    static EKC::EKGeoMarker* MarkerOf(EKC::EKFeature* feature)
    {
        return static_cast<EKC::EKGeoMarker*>(feature->GetGeometry());
    }
    void ExpectIconAt(EKC::EKFeature* icon, double x, double y, double z) const
    {
        EXPECT_DOUBLE_EQ(x, MarkerOf(icon)->GetX());
        EXPECT_DOUBLE_EQ(y, MarkerOf(icon)->GetY());
        EXPECT_DOUBLE_EQ(z, MarkerOf(icon)->GetZ());
    }
};

} // namespace

// Columns 0, 1 and 2 are x, y and z. The cases run on one line and build on each other: row 1 gets
// y -45.5 first, and the later z edit must still find it there.
TEST_F(PropertyDialogVertices, ACellEditWritesItsCoordinateAndTextThatIsNoNumberIsZero)
{
    OpenExisting(Line({{116, 39, 1}, {116.1, 39.1, 2}}));
    ASSERT_FALSE(dialog.isNull());
    const struct
    {
        int row;
        int column;
        const char* text;
        EKC::EKPoint3d point;
    } cases[] = {
        {0, 0, "200", {200, 39, 1}},
        {0, 0, "abc", {0, 39, 1}},
        {1, 1, "-45.5", {116.1, -45.5, 2}},
        {1, 2, "88", {116.1, -45.5, 88}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Changing the item's text raises the table's change signal, as a finished cell edit
        // would.
        VertexTable()->item(c.row, c.column)->setText(c.text);
        // The whole point is compared, so an edit that disturbs a neighbouring coordinate fails as
        // well.
        EXPECT_EQ(c.point, Points()[c.row]);
    }
}

TEST_F(PropertyDialogVertices, DeletingTheOnlyVertexOfALineLeavesEmptyTables)
{
    OpenExisting(Line({{116, 39, 0}}));
    ASSERT_FALSE(dialog.isNull());
    VertexTable()->setCurrentCell(0, 1);
    // The signal is emitted by hand. The menu must open without blocking, or the lines below could
    // not reach it.
    emit VertexTable()->customContextMenuRequested(QPoint(4, 4));
    auto* menu = dialog->findChild<QMenu*>();
    ASSERT_NE(nullptr, menu);
    ASSERT_EQ(1, menu->actions().size());
    EXPECT_EQ("删除", menu->actions()[0]->text());
    menu->actions()[0]->trigger();
    // Triggering the action from code does not close the popup, so that is done here.
    menu->close();

    EXPECT_EQ(0, static_cast<EKC::EKGeoPartsGeometry*>(Geometry())->GetPointCount());
    EXPECT_EQ(0, VertexTable()->rowCount());
}

TEST_F(PropertyDialogVertices, TheZRaiseOffsetsEveryHeightInFeatureAndTable)
{
    OpenExisting(Line({{116, 39, 0}, {116.1, 39, 5}}));
    ASSERT_FALSE(dialog.isNull());
    auto* page = PageOf<KVR::KVRLineAndPolygonSpaceInfo>();
    // The first line edit on the page is the box for the amount to raise by.
    page->findChild<QLineEdit*>()->setText("10");
    emit page->GetZAddButton()->released();
    EXPECT_DOUBLE_EQ(10, Points()[0].z);
    // The amount is added and not set: 5 + 10 gives 15, while the vertex at 0 becomes 10.
    EXPECT_DOUBLE_EQ(15, Points()[1].z);
    // Compared as numbers, so the cell's number format does not matter.
    EXPECT_DOUBLE_EQ(10, VertexTable()->item(0, 2)->text().toDouble());
    EXPECT_DOUBLE_EQ(15, VertexTable()->item(1, 2)->text().toDouble());
}

TEST_F(PropertyDialogVertices, TheCrossIconAppearsOnceMovesAndFollowsTheClickedRow)
{
    OpenExisting(Line({{116, 39, 0}, {116.1, 39.1, 5}}));
    ASSERT_FALSE(dialog.isNull());
    EXPECT_TRUE(MemoryFeatures().empty());

    // No icon exists before this first click; the row decides its place, whichever column is hit.
    emit VertexTable()->cellClicked(0, 1);
    ASSERT_EQ(1u, MemoryFeatures().size());
    EKC::EKFeature* icon = MemoryFeatures()[0];
    ExpectIconAt(icon, 116, 39, 0);
    auto* style = static_cast<EKC::EKMarkerStyle3D*>(MarkerOf(icon)->GetStyle());
    ASSERT_NE(nullptr, style);
    EXPECT_EQ(EKC::EKFile::GetModulePath("Common") + "Resource/image/CrossIcon.png", style->GetIconPath());
    // Checks that the image is really there, as a matching path alone would not show a missing
    // file.
    EXPECT_TRUE(EKC::EKFile::IsExist(style->GetIconPath()));

    // A click on the row header counts like a click in the row.
    emit VertexTable()->verticalHeader()->sectionClicked(1);
    ASSERT_EQ(1u, MemoryFeatures().size());
    // The same pointer means the icon was moved, not replaced by a new one.
    EXPECT_EQ(icon, MemoryFeatures()[0]);
    ExpectIconAt(icon, 116.1, 39.1, 5);

    // Editing another row leaves it; editing the clicked row's Z takes it along.
    VertexTable()->item(0, 2)->setText("7");
    ExpectIconAt(icon, 116.1, 39.1, 5);
    VertexTable()->item(1, 2)->setText("25");
    ExpectIconAt(icon, 116.1, 39.1, 25);
}

TEST_F(PropertyDialogVertices, AnExtremePointRowMovesTheIconAndADeletedDialogMarksItDeleted)
{
    OpenExisting(Square());
    ASSERT_FALSE(dialog.isNull());
    QTableWidget* extremes = PageOf<KVR::KVRPolygonExternalInfoWidget>()->GetTable();
    // Row 1 is used below, so the table needs at least two rows.
    ASSERT_GT(extremes->rowCount(), 1);
    emit extremes->verticalHeader()->sectionClicked(1);
    ASSERT_EQ(1u, MemoryFeatures().size());
    EKC::EKFeature* icon = MemoryFeatures()[0];
    // The expected place is read from the table's text with a near-exact comparison, so text and
    // icon must agree to full precision. The icon's height is 0.
    ExpectIconAt(icon, extremes->item(1, 0)->text().toDouble(), extremes->item(1, 1)->text().toDouble(), 0);
    EXPECT_FALSE(icon->IsDeleted());

    // As the main window deletes a dialog it still holds when it opens the next one.
    delete dialog.data();
    ASSERT_EQ(1u, MemoryFeatures().size());
    // The icon outlives the dialog in the memory layer; it is marked deleted and hidden but not
    // taken out.
    EXPECT_TRUE(MemoryFeatures()[0]->IsDeleted());
    EXPECT_FALSE(MemoryFeatures()[0]->IsVisible());
}

TEST_F(PropertyDialogVertices, HeightModesSetTheAltitudeModeAndTheWindowAction)
{
    auto* marker = new EKC::EKGeoMarker();
    marker->SetPosition(116, 39, 30);
    // Starting in mode 2 makes index 0 a real change. Qt signals only a changed index, and each
    // later case also differs from the one before.
    marker->SetAltitudeMode(2);
    OpenExisting(marker);
    ASSERT_FALSE(dialog.isNull());
    auto* position = PageOf<KVR::KVRPointSapceInfo>();
    const struct
    {
        int index;
        int mode;
        int action;
        // The height box is off in mode 0 alone; modes 1 and 2 share one window action.
        bool heightEnabled;
    } cases[] = {{0, 0, 6, false}, {1, 1, 5, true}, {2, 2, 5, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        position->GetHeightModeBox()->setCurrentIndex(c.index);
        EXPECT_EQ(c.mode, Geometry()->GetAltitudeMode());
        EXPECT_EQ(c.action, int(engine.window->GetAction()));
        EXPECT_EQ(c.heightEnabled, position->GetHeightEdit()->isEnabled());
    }

    // The position page's own signals move the marker and keep the other coordinates.
    emit position->SignalLonLatVauleChanged(117.5, 38.5);
    emit position->SignalHeiValueChanged(44);
    EXPECT_EQ(EKC::EKPoint3d(117.5, 38.5, 44), Geometry()->GetPosition());

    OpenExisting(Line({{116, 39, 0}, {116.1, 39, 0}}));
    ASSERT_FALSE(dialog.isNull());
    PageOf<KVR::KVRLineAndPolygonSpaceInfo>()->GetHeightModeBox()->setCurrentIndex(1);
    EXPECT_EQ(1, Geometry()->GetAltitudeMode());
    // The box lists three modes; the engine's own mode 3 is passed on as well.
    ASSERT_TRUE(QMetaObject::invokeMethod(dialog.data(), "SlotUpdateLineAreaHeightMode", Q_ARG(int, 3)));
    // The slot takes its mode as given, so 3 gets through although the box has no such entry.
    EXPECT_EQ(3, Geometry()->GetAltitudeMode());
    // The call goes by name and returns false if no slot fits, hence the assertion. Mode 4 is
    // beyond the accepted range and leaves 3 in place.
    ASSERT_TRUE(QMetaObject::invokeMethod(dialog.data(), "SlotUpdateLineAreaHeightMode", Q_ARG(int, 4)));
    EXPECT_EQ(3, Geometry()->GetAltitudeMode());
}
