// Live extrusion and texture editing in the property dialog: the extrusion box, the side-wall and
// end pages and the texture windows write into the feature's extrusion at once.
#include "propertydialogfixture.h"

#include "linestylevalues.h"

#include "widget/kvrareastyleinfo.h"
#include "widget/kvrstretchpropertyinfo.h"
#include "widget/kvrtexturepictureinfo.h"

#include "ekextrudestyle.h"
#include "ekglobe3dwindow.h"
#include "ekpolygonstyle3d.h"
#include "ektextureparam.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTabWidget>

#include <algorithm>

using namespace PropertyDialogTest;

namespace {

// The tests open the dialog on a square or line that already carries an extrusion, then edit it
// through page widgets or by calling dialog slots by name. Results are read from the feature's
// geometry rather than from the pages, because the edits must arrive there without OK being
// pressed. The static helpers build the starting styles, and the const ones look up the live
// objects.
class PropertyDialogExtrusion : public PropertyDialogTest::PropertyDialogTest
{
protected:
    // A texture of that picture, repeated in metres both ways.
    static EKC::EKTextureParam Texture(const char* path)
    {
        // Size type 1 both ways is the known start for the side-wall test, where one direction has
        // to keep it and the other is changed and then restored.
        EKC::EKTextureParam param;
        param.SetTexturePath(path);
        param.SetUSizeType(1);
        param.SetVSizeType(1);
        return param;
    }
    static EKC::EKSimplePolygonStyle3D TexturedStyle(const char* path)
    {
        // The returned style outlives the local texture, so the copying setter is the one that
        // fits here.
        EKC::EKSimplePolygonStyle3D style;
        const EKC::EKTextureParam param = Texture(path);
        style.SetTextureParamCopy(&param);
        return style;
    }
    // An extrusion of 10 m with a textured side wall and a plain end style.
    static EKC::EKExtrudeStyle Extrusion(const EKC::EKStyle& tail)
    {
        // Value 10, the "wall.png" side wall and a non-null tail are what later checks tell apart
        // from edited, rebuilt or removed ones.
        EKC::EKExtrudeStyle extrusion;
        extrusion.SetExtrudeType(1);
        extrusion.SetExtrudeValue(10);
        const EKC::EKSimplePolygonStyle3D body = TexturedStyle("wall.png");
        extrusion.SetBodyStyleCopy(&body);
        extrusion.SetTailStyleCopy(&tail);
        return extrusion;
    }
    // Hands back the same pointer, so the call can be nested inside OpenExisting().
    static EKC::EKGeometry* Extruded(EKC::EKGeometry* geometry, const EKC::EKStyle& tail)
    {
        const EKC::EKExtrudeStyle extrusion = Extrusion(tail);
        geometry->SetExtrudeStyleCopy(&extrusion);
        return geometry;
    }

    EKC::EKGeometry* Geometry() const { return dialog->GetFeature()->GetGeometry(); }
    // Looked up anew on each call, since an edit may replace or remove the extrusion. It is null
    // once the box is cleared, so dereference it only while an extrusion is expected, and keep no
    // pointer across an edit.
    EKC::EKExtrudeStyle* ExtrusionNow() const { return Geometry()->GetExtrudeStyle(); }
    KVR::KVRStretchPropertyInfo* Page() const { return PageOf<KVR::KVRStretchPropertyInfo>(); }
    // The polygon's own area page (the extrusion page holds two more).
    KVR::KVRAreaStyleInfo* AreaPage() const
    {
        // Direct children only, so that a tab widget nested inside a page is not taken for the
        // dialog's own. The page is then picked by its tab label; without a match the result is
        // null, which the callers do not check.
        auto* tabs = dialog->findChild<QTabWidget*>(QString(), Qt::FindDirectChildrenOnly);
        for (int i = 0; tabs && i < tabs->count(); ++i)
            if (tabs->tabText(i) == "样式")
                return qobject_cast<KVR::KVRAreaStyleInfo*>(tabs->widget(i));
        return nullptr;
    }
    // Only the difference between two readings means something, as opening the dialog may already
    // have refreshed the globe.
    int Refreshes() const { return engine.window->GetRefreshCount(); }

    // Runs a slot of the dialog as its page's signal would.
    template <class... Args>
    void Invoke(const char* slot, Args... args)
    {
        // Qt finds the slot by name and argument types at run time, so each Q_ARG type has to
        // match the slot's signature exactly; a mismatch compiles and fails only here. The
        // assertion leaves just this helper, and the calling test runs on.
        ASSERT_TRUE(QMetaObject::invokeMethod(dialog.data(), slot, args...)) << slot;
    }

    static int Alpha(const EKC::EKColor3& color)
    {
        int r = 0, g = 0, b = 0, a = 0;
        color.GetRGBA(r, g, b, a);
        return a;
    }
    static int Red(const EKC::EKColor3& color)
    {
        int r = 0, g = 0, b = 0, a = 0;
        color.GetRGBA(r, g, b, a);
        return r;
    }
};

} // namespace

// Clearing the box drops the extrusion with both its styles, and ticking it builds a new one from
// the page. The old value was 10 with a side wall and a tail, so 30 and two null styles show that
// nothing was kept for restoring.
TEST_F(PropertyDialogExtrusion, TheBoxRemovesTheWholeExtrusionAndStartsAgainFromThePage)
{
    OpenExisting(Extruded(Square(), EKC::EKSimplePolygonStyle3D()));
    ASSERT_FALSE(dialog.isNull());
    ASSERT_NE(nullptr, ExtrusionNow());

    Page()->GetStretchCheckBox()->setChecked(false);
    EXPECT_EQ(nullptr, ExtrusionNow());

    // The page's value signal finds no extrusion to change.
    Page()->GetValueEdit()->setText("30");
    // With the extrusion gone the slot has to return without creating one; only the box may do
    // that.
    Invoke("SlotUpdateStretchValueChanged", Q_ARG(QString, "30"), Q_ARG(int, 0), Q_ARG(bool, true),
           Q_ARG(bool, true), Q_ARG(bool, true));
    EXPECT_EQ(nullptr, ExtrusionNow());

    Page()->GetStretchCheckBox()->setChecked(true);
    ASSERT_NE(nullptr, ExtrusionNow());
    EXPECT_DOUBLE_EQ(30, ExtrusionNow()->GetExtrudeValue());
    EXPECT_EQ(nullptr, ExtrusionNow()->GetBodyStyle());
    EXPECT_EQ(nullptr, ExtrusionNow()->GetTailStyle());
}

// The page's list index and the engine's type run in opposite directions: 0, 1 and 2 become 3, 2
// and 1, and index 3 also becomes 1.
TEST_F(PropertyDialogExtrusion, TypeIndexAndOpacityBecomeTheEngineValues)
{
    OpenExisting(Extruded(Square(), EKC::EKSimplePolygonStyle3D()));
    ASSERT_FALSE(dialog.isNull());
    const struct
    {
        int index;
        int type;
    } types[] = {{0, 3}, {1, 2}, {2, 1}, {3, 1}};
    for (const auto& c : types) {
        SCOPED_TRACE(c.index);
        // Head and tail visibility are expected to differ, so flags passed on in the wrong order
        // would show.
        Invoke("SlotUpdateStretchValueChanged", Q_ARG(QString, "12.5"), Q_ARG(int, c.index), Q_ARG(bool, false),
               Q_ARG(bool, true), Q_ARG(bool, false));
        EXPECT_EQ(c.type, ExtrusionNow()->GetExtrudeType());
        EXPECT_DOUBLE_EQ(12.5, ExtrusionNow()->GetExtrudeValue());
        EXPECT_FALSE(ExtrusionNow()->IsHeadPartVisible());
        EXPECT_TRUE(ExtrusionNow()->IsTailPartVisible());
    }

    Invoke("SlotUpdateStretchLiMianFeatureByValue", Q_ARG(QColor, QColor(200, 10, 10)), Q_ARG(int, 70),
           Q_ARG(bool, false), Q_ARG(bool, true));
    // Opacity is a percentage on the page and 0 to 255 in the engine: 70 * 255 / 100 = 178.5,
    // rounded up to 179.
    EXPECT_EQ(179, Alpha(ExtrusionNow()->GetBodyStyle()->GetFillColor()));
    EXPECT_FALSE(ExtrusionNow()->GetBodyStyle()->IsOutlineVisible());
}

// Both groups of slots write their values at once, but only the side-wall slots make the globe
// redraw.
TEST_F(PropertyDialogExtrusion, PolygonEndFaceWaitsForTheNextRefreshWhileTheSideWallRefreshes)
{
    OpenExisting(Extruded(Square(), EKC::EKSimplePolygonStyle3D()));
    ASSERT_FALSE(dialog.isNull());

    // Read once for the three end-face calls, so the equality below covers all of them.
    int before = Refreshes();
    Invoke("SlotStretchModuanAreaStyleIsCheckChange", Q_ARG(int, 2));
    Invoke("SlotUpdateStretchMoDuanAreaFeatureByValue", Q_ARG(QColor, QColor(40, 0, 0)), Q_ARG(int, 100),
           Q_ARG(bool, true), Q_ARG(bool, true));
    Invoke("SlotUpdateStretchModuanAreaOutLineFeatureByValue", Q_ARG(QColor, QColor(0, 0, 255)), Q_ARG(int, 50),
           Q_ARG(double, 3.0), Q_ARG(int, 2));
    EXPECT_EQ(before, Refreshes());
    // The cast is unchecked and holds because this polygon's tail is a polygon style; the tail of
    // a line can be a line style.
    auto* tail = static_cast<EKC::EKSimplePolygonStyle3D*>(ExtrusionNow()->GetTailStyle());
    EXPECT_EQ(40, Red(tail->GetFillColor()));
    const LineStyleValues outline = LineStyleValuesOf(tail->GetOutlineStyle());
    EXPECT_EQ(2, outline.type);
    // 50 % gives 127.5, rounded up to 128.
    EXPECT_EQ(128, outline.color.alpha());

    const char* sideSlots[] = {"SlotStretchLimianStyleIsCheckChange", "SlotUpdateStretchLiMianFeatureByValue",
                               "SlotUpDateStretchLiMianOutLineFeatureByValue"};
    for (const char* slot : sideSlots) {
        SCOPED_TRACE(slot);
        // Read again for every slot, so each must refresh by itself and cannot pass on the refresh
        // of an earlier one.
        before = Refreshes();
        // Compares addresses, not text. That works because slot is taken from this very array.
        if (slot == sideSlots[0])
            Invoke(slot, Q_ARG(int, 2));
        else if (slot == sideSlots[1])
            Invoke(slot, Q_ARG(QColor, QColor(1, 2, 3)), Q_ARG(int, 100), Q_ARG(bool, true), Q_ARG(bool, true));
        else
            Invoke(slot, Q_ARG(QColor, QColor(1, 2, 3)), Q_ARG(int, 100), Q_ARG(double, 1.0), Q_ARG(int, 0));
        EXPECT_GT(Refreshes(), before);
    }

    // State 0 removes the style altogether, whereas state 2 above left one in place to write into.
    Invoke("SlotStretchModuanAreaStyleIsCheckChange", Q_ARG(int, 0));
    EXPECT_EQ(nullptr, ExtrusionNow()->GetTailStyle());
    Invoke("SlotStretchLimianStyleIsCheckChange", Q_ARG(int, 0));
    EXPECT_EQ(nullptr, ExtrusionNow()->GetBodyStyle());
}

// Cancel in the texture window goes back to what the feature had when the dialog opened, which for
// a new feature is no texture at all.
TEST_F(PropertyDialogExtrusion, AreaTextureCancelRestoresTheOpeningTextureOrRemovesANewOnes)
{
    EKC::EKGeoPolygon3D* polygon = Square();
    const EKC::EKSimplePolygonStyle3D style = TexturedStyle("grass.png");
    polygon->SetStyleCopy(&style);
    OpenExisting(polygon);
    ASSERT_FALSE(dialog.isNull());
    auto* texture = static_cast<EKC::EKSimplePolygonStyle3D*>(Geometry()->GetStyle())->GetTextureParam();
    // Changes the feature's live texture behind the window's back. The pointer is not used after
    // the cancel, which may put another object in its place.
    texture->SetTexturePath("sand.png");
    // Sends the button's signal directly, so the texture window need not be shown.
    emit AreaPage()->GetTexturePictureInfo()->GetCancelButton()->released();
    EXPECT_EQ(static_cast<EKC::EKSimplePolygonStyle3D*>(Geometry()->GetStyle())->GetTextureParam()->GetTexturePath(),
              "grass.png");

    // A new rectangle has no backup: its texture goes.
    EKC::EKGeoPolygon3D rectangle(*Square());
    tree->setCurrentItem(rootFolder);
    tree->SlotAddRectangle(&rectangle);
    ASSERT_FALSE(dialog.isNull());
    // The style is set after the dialog opened, so the opening state cannot contain it.
    Geometry()->SetStyleCopy(&style);
    emit AreaPage()->GetTexturePictureInfo()->GetCancelButton()->released();
    EXPECT_EQ(nullptr, static_cast<EKC::EKSimplePolygonStyle3D*>(Geometry()->GetStyle())->GetTextureParam());
}

// A size type the dialog does not know leaves the stored one alone, while the other values of the
// same call are still taken.
TEST_F(PropertyDialogExtrusion, SideWallTexturesKeepUnknownSizeTypesAndCancelToTheBackup)
{
    OpenExisting(Extruded(Square(), EKC::EKSimplePolygonStyle3D()));
    ASSERT_FALSE(dialog.isNull());

    // U type 2 is not accepted, so the 1 from Texture() stays, yet the U size of 3 is written. V
    // type 0 is accepted and replaces the 1.
    Invoke("SlotUpdateStretchLimianTextureValue", Q_ARG(int, 2), Q_ARG(float, 3.0f), Q_ARG(int, 0),
           Q_ARG(float, 4.0f), Q_ARG(float, 0.5f), Q_ARG(float, 0.25f), Q_ARG(float, 90.0f),
           Q_ARG(QString, "brick.png"));
    const EKC::EKTextureParam* texture = ExtrusionNow()->GetBodyStyle()->GetTextureParam();
    EXPECT_EQ(1, texture->GetUSizeType());
    EXPECT_EQ(0, texture->GetVSizeType());
    EXPECT_FLOAT_EQ(3.0f, texture->GetUSize());
    EXPECT_FLOAT_EQ(90.0f, texture->GetRotation());
    EXPECT_EQ(texture->GetTexturePath(), "brick.png");

    KVR::KVRTexturePictureInfo* window = Page()->GetSideAreaPage()->GetTexturePictureInfo();
    emit window->GetCancelButton()->released();
    EXPECT_EQ(ExtrusionNow()->GetBodyStyle()->GetTextureParam()->GetTexturePath(), "wall.png");
    // The V size type was changed to 0 above, so 1 shows that cancel restores the whole texture
    // and not just its path.
    EXPECT_EQ(1, ExtrusionNow()->GetBodyStyle()->GetTextureParam()->GetVSizeType());

    // Shown before it opens: the wall's own values.
    Invoke("SlotInitLimianTextureDialog");
    const QList<QLineEdit*> fields = window->findChildren<QLineEdit*>();
    // Looks through all the window's edits, so it shows that the path is displayed but not in
    // which field.
    EXPECT_TRUE(std::any_of(fields.begin(), fields.end(), [](QLineEdit* field) { return field->text() == "wall.png"; }));
}

// A line's end style has to be a line style before line values can go into it. The value slot
// leaves a tail of another kind as it is; ticking the end-line box replaces it, and clearing the
// box removes it.
TEST_F(PropertyDialogExtrusion, ALineTailOfTheWrongKindIsReplacedNotWrittenThrough)
{
    // The polygon tail on a line is deliberate: it is the mismatch that the slot has to notice.
    OpenExisting(Extruded(Line({{116, 39, 0}, {116.1, 39, 0}}), EKC::EKSimplePolygonStyle3D()));
    ASSERT_FALSE(dialog.isNull());
    ASSERT_EQ(EKC::EKStyle::STYLE_SIMPLE_POLYGON, ExtrusionNow()->GetTailStyle()->GetType());

    Invoke("SlotUpDateStretchModuanLineFeatureByValue", Q_ARG(QColor, QColor(9, 9, 9)), Q_ARG(int, 100),
           Q_ARG(double, 4.0), Q_ARG(int, 1));
    // Treating this polygon style as a line style would be undefined behaviour, so the slot must
    // look at the type first.
    EXPECT_EQ(EKC::EKStyle::STYLE_SIMPLE_POLYGON, ExtrusionNow()->GetTailStyle()->GetType());

    Page()->GetEndLineCheckBox()->setChecked(true);
    // Fatal, because the values below are read from the tail as a line style.
    ASSERT_EQ(EKC::EKStyle::STYLE_SIMPLE_LINE, ExtrusionNow()->GetTailStyle()->GetType());
    Invoke("SlotUpDateStretchModuanLineFeatureByValue", Q_ARG(QColor, QColor(9, 9, 9)), Q_ARG(int, 50),
           Q_ARG(double, 4.0), Q_ARG(int, 1));
    const LineStyleValues tail = LineStyleValuesOf(ExtrusionNow()->GetTailStyle());
    EXPECT_EQ(9, tail.color.red());
    EXPECT_EQ(128, tail.color.alpha());
    EXPECT_FLOAT_EQ(4.0f, tail.width);
    EXPECT_EQ(1, tail.type);

    Page()->GetEndLineCheckBox()->setChecked(false);
    EXPECT_EQ(nullptr, ExtrusionNow()->GetTailStyle());
}
