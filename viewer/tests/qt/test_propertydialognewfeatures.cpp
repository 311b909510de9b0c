// New features of the property dialog: default names and their counters, the new marker, the
// dropped model and the tracked rectangle.
#include "propertydialogfixture.h"

#include "ekfile.h"
#include "ekgeomodel.h"
#include "ekiconpointstyle3d.h"
#include "ekinteractionhandler.h"
#include "ekpolygonstyle3d.h"
#include "ektextstyle.h"
#include "widget/kvrmodelpathinfo.h"

#include <functional>

using namespace PropertyDialogTest;
using KVR::KVRPropertyDialog;

namespace {

// Adds nothing to the shared fixture and only gives these tests a suite of their own. They open
// new features through the tree's slots or Open(), then compare the tree item, the feature and its
// geometry, which have to agree on name and content.
class PropertyDialogNewFeatures : public PropertyDialogTest::PropertyDialogTest
{
};

} // namespace

// A number is used up only when the feature is kept. Each kind is opened three times: the
// cancelled one and the one accepted after it are both "_1", and the third is "_2". The kinds
// count separately, as each starts at 1 again.
TEST_F(PropertyDialogNewFeatures, DefaultNamesCountOnlyKeptFeatures)
{
    // The lambda below holds this copy by reference and opens it in several rounds, so it has to
    // outlive the loop.
    EKC::EKGeoPolygon3D rectangle(*Square());
    const struct
    {
        const char* name;
        // std::function, because these lambdas capture and differ in type, yet have to share one
        // table.
        std::function<void()> open;
        // Makes the new feature keepable.
        std::function<void()> complete;
        QString prefix;
    } cases[] = {
        {"line", [this] { tree->SlotAddLine(); },
         [this] { Draw(Line({{116, 39, 0}, {116.1, 39, 0}}), EKC::EKEA_DRAW_LINE); }, "未命名线_"},
        {"polygon", [this] { tree->SlotAddPolygon(); }, [this] { Draw(Square(), EKC::EKEA_DRAW_POLYGON); },
         "未命名面_"},
        {"rectangle", [&] { tree->SlotAddRectangle(&rectangle); }, [] {}, "未命名矩形_"},
        {"marker", [this] { tree->SlotAddMarker(EKC::EKPoint3d(116, 39, 5), false); }, [] {}, "我的地标_"},
        {"model", [this] { tree->SlotAddModel(); },
         [this] { dialog->findChild<KVR::KVRModelPathInfo*>()->GetPathEdit()->setText(Path("tower.3ds")); },
         "我的模型_"},
    };
    Answer("确定");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cancel must come first; after an OK the next name would already be "_2".
        for (const char* step : {"cancel", "ok"}) {
            SCOPED_TRACE(step);
            // Opening a feature moves the current item to the new one, so the folder is selected
            // again before each round.
            tree->setCurrentItem(rootFolder);
            c.open();
            ASSERT_FALSE(dialog.isNull());
            EXPECT_EQ(c.prefix + "1", Current()->text(0));
            c.complete();
            if (QString(step) == "cancel")
                ClickCancel();
            else
                ClickOk();
            // Closing hides the dialog but does not delete it at once, so it can still be asked
            // here.
            EXPECT_FALSE(dialog->isVisible());
        }
        tree->setCurrentItem(rootFolder);
        c.open();
        EXPECT_EQ(c.prefix + "2", Current()->text(0));
        delete dialog.data();
    }
}

// The flag chooses only the altitude mode, 0 when true and 2 when false; the height of 12 is
// stored either way.
TEST_F(PropertyDialogNewFeatures, NewMarkerTakesTheAltitudeFlagAndTheDefaultStyle)
{
    const EKC::EKPoint3d point(116.5, 39.5, 12.0);
    const struct
    {
        bool altitude;
        int mode;
    } cases[] = {{true, 0}, {false, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.altitude);
        tree->setCurrentItem(rootFolder);
        tree->SlotAddMarker(point, c.altitude);
        ASSERT_FALSE(dialog.isNull());
        EKC::EKFeature* feature = ItemFeature(Current());
        ASSERT_EQ(feature, dialog->GetFeature());
        auto* marker = static_cast<EKC::EKGeoMarker*>(feature->GetGeometry());
        EXPECT_EQ(c.mode, marker->GetAltitudeMode());
        EXPECT_DOUBLE_EQ(116.5, marker->GetX());
        EXPECT_DOUBLE_EQ(12.0, marker->GetZ());
        // The default name goes into the label text on the globe as well as onto the tree item. It
        // is "_1" in both rounds because the dialog is deleted without OK, which uses up no
        // number.
        EXPECT_EQ(marker->GetText(), EKC::EKString("我的地标_1"));
        EXPECT_EQ(QString("我的地标_1"), Current()->text(0));
        auto* style = static_cast<EKC::EKMarkerStyle3D*>(marker->GetStyle());
        ASSERT_NE(style, nullptr);
        EXPECT_EQ(style->GetIconPath(), EKC::EKFile::GetAppPath() + "Resource/image/DefaultIcon.png");
        EXPECT_FLOAT_EQ(1.0f, style->GetIconScale());
        EKC::EKTextStyle* text = style->GetTextStyle();
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(5, text->GetAlign());
        EXPECT_DOUBLE_EQ(20.0, text->GetFontSize());
        EXPECT_EQ(text->GetFaceName(), EKC::EKString("宋体"));
        EXPECT_EQ(20, text->GetFontWeight());
        EXPECT_EQ(100, text->GetFontOutlineWeight());
        // The feature is in my places, not only on its item.
        EXPECT_EQ(feature->GetLayer(), tree->GetMyPlaceLayer());
        delete dialog.data();
    }
}

// The name is the file name without its extension, given to the model and the tree item alike. The
// drop height of 40 is not taken over: the model stands at 0 with altitude mode 0.
TEST_F(PropertyDialogNewFeatures, DroppedModelIsNamedAfterItsFile)
{
    tree->setCurrentItem(rootFolder);
    // Counted before opening, since the new item is added while the dialog opens and not on OK.
    const int children = rootFolder->childCount();
    Open(KVR::PropertyDroppedModel, EKC::EKPoint3d(116.2, 39.8, 40.0), false, Path("tower.3ds"));
    ASSERT_NE(dialog->GetFeature(), nullptr);
    auto* model = static_cast<EKC::EKGeoModel*>(dialog->GetFeature()->GetGeometry());
    EXPECT_EQ(model->GetName(), EKC::EKString("tower"));
    EXPECT_EQ(0, model->GetAltitudeMode());
    EXPECT_DOUBLE_EQ(0.0, model->GetPosition().z);
    EXPECT_DOUBLE_EQ(116.2, model->GetPosition().x);
    EXPECT_EQ(children + 1, rootFolder->childCount());
    EXPECT_EQ(KVR::KVRIK_MODEL, Current()->GetType());
    EXPECT_EQ(dialog->GetFeature(), ItemFeature(Current()));
    EXPECT_EQ(QString("tower"), Current()->text(0));
}

// The dialog has to copy the ring before it clears the overlay, as clearing deletes the polygon it
// was given.
TEST_F(PropertyDialogNewFeatures, TrackedRectangleIsCopiedBeforeTheSceneDropsIt)
{
    // The scene holds the last tracked rectangle and deletes it when the dialog clears it.
    EKC::EKGeoPolygon3D* tracked = Square();
    // Gives the source a style, so the null style checked below shows that only the shape is taken
    // over.
    tracked->SetStyleDirectly(new EKC::EKSimplePolygonStyle3D);
    // Copied out now because tracked is dangling once SlotAddRectangle() returns; nothing below
    // may read it.
    const std::vector<EKC::EKPoint3d> ring(tracked->GetPoints(0), tracked->GetPoints(0) + tracked->GetSubPntCount(0));
    ASSERT_EQ(5u, ring.size());
    scene->GetInteraction()->GetOverlay().Set(EKC::EKInteractionOverlay::TRACK_RECT, tracked);
    tree->setCurrentItem(rootFolder);
    tree->SlotAddRectangle(tracked);
    ASSERT_FALSE(dialog.isNull());
    EXPECT_EQ(scene->GetInteraction()->GetOverlay().Get(EKC::EKInteractionOverlay::TRACK_RECT), nullptr);

    EKC::EKFeature* feature = dialog->GetFeature();
    ASSERT_NE(feature, nullptr);
    EXPECT_EQ(feature->GetName(), EKC::EKString("未命名矩形_1"));
    auto* polygon = static_cast<EKC::EKGeoPolygon3D*>(feature->GetGeometry());
    // The default name belongs to the feature, and the geometry's own name stays empty.
    EXPECT_EQ(polygon->GetName(), EKC::EKString(""));
    EXPECT_EQ(polygon->GetStyle(), nullptr);
    ASSERT_EQ(int(ring.size()), polygon->GetSubPntCount(0));
    // Point by point, since a copy taken too late could still have the right count but hold freed
    // memory.
    for (int i = 0; i < int(ring.size()); ++i)
        EXPECT_TRUE(ring[i] == polygon->GetPoints(0)[i]) << i;

    ClickOk();
    EXPECT_FALSE(dialog->isVisible());
    const std::vector<EKC::EKFeature*> saved = Features(ReadBackMyPlaces());
    // Exactly one feature, so OK neither lost the rectangle nor stored it twice.
    ASSERT_EQ(1u, saved.size());
    ASSERT_NE(saved[0]->GetGeometry(), nullptr);
    EXPECT_EQ(EKC::EKGeometry::GEO_POLYGON, saved[0]->GetGeometry()->GetType());
}
