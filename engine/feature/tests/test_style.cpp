// Styles: kind codes, the Directly/Copy ownership rule and deep copies with geometries.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "ekcamerastate.h"
#include "ekentitystyle3d.h"
#include "ekextrudestyle.h"
#include "ekgeopolygon3d.h"
#include "ekgeopoint3d.h"
#include "ekiconpointstyle3d.h"
#include "eklabel.h"
#include "eklabelstyle.h"
#include "ekpipelinestyle3d.h"
#include "ekpolygonstyle3d.h"
#include "eksimplelinestyle3d.h"
#include "eksimplepointstyle3d.h"
#include "ektextstyle.h"
#include "ektextureparam.h"

using namespace EKC;

namespace {

// A line style whose destruction adds one to a counter.
class CountedLineStyle : public EKSimpleLineStyle3D
{
public:
    // The counter belongs to the test and must outlive every style that points at it, so the tests
    // declare it before the styles and geometries.
    explicit CountedLineStyle(int* deaths) : m_pDeaths(deaths) {}
    // A copy points at the same counter, so the end of a clone is counted as well.
    CountedLineStyle(const CountedLineStyle&) = default;
    ~CountedLineStyle() override { ++*m_pDeaths; }
    // Keeps the derived type in copies. With the inherited Clone a geometry would hold a plain
    // line style, and the count in the copy test would stay at 0.
    EKStyle* Clone() const override { return new CountedLineStyle(*this); }

private:
    int* m_pDeaths;
};

EKColor3 Red()
{
    return EKColor3(1.0f, 0.0f, 0.0f, 1.0f);
}

} // namespace

TEST(Style, KindCodes)
{
    struct Case
    {
        // Returns a new style that the caller owns. A factory lets one table hold different
        // classes without slicing them.
        std::function<EKStyle*()> make;
        int code;
    };
    // The pipeline style appears twice because its code can be given to the constructor: 400 by
    // default, 401 when passed. Its clone has to carry the code over, since building a default
    // object would turn 401 back into 400.
    const std::vector<Case> cases = {
        {[] { return new EKMarkerStyle3D; }, 1},
        {[] { return new EKSimplePointStyle3D; }, 101},
        {[] { return new EKSimpleLineStyle3D; }, 201},
        {[] { return new EKSimplePolygonStyle3D; }, 301},
        {[] { return new EKPipeLineStyle3D; }, 400},
        {[] { return new EKPipeLineStyle3D(401); }, 401},
        {[] { return new EKEntityStyle3D; }, 500},
    };
    for (const Case& c : cases) {
        std::unique_ptr<EKStyle> style(c.make());
        EXPECT_EQ(style->GetType(), c.code);
        std::unique_ptr<EKStyle> clone(style->Clone());
        EXPECT_EQ(clone->GetType(), c.code);
    }
}

TEST(Style, DirectlyAdoptsAndDeletesThePrevious)
{
    int deaths = 0;
    {
        // The inner block ends the point's life before the last check, so the style it still holds
        // is counted too.
        EKGeoPoint3D point;
        auto* a = new CountedLineStyle(&deaths);
        auto* b = new CountedLineStyle(&deaths);
        point.SetStyleDirectly(a);
        // Setting the pointer already held must do nothing. Deleting the previous style first
        // would leave the point with a dangling pointer and raise the count to 1.
        point.SetStyleDirectly(a);
        EXPECT_EQ(deaths, 0);
        // Replacing a by b deletes a, so a may not be used after this line.
        point.SetStyleDirectly(b);
        EXPECT_EQ(deaths, 1);
        EXPECT_EQ(point.GetStyle(), b);
        // Null removes the style and deletes b, which brings the count to 2. The style set next
        // dies with the point and makes it 3.
        point.SetStyleDirectly(nullptr);
        EXPECT_EQ(deaths, 2);
        EXPECT_EQ(point.GetStyle(), nullptr);
        point.SetStyleDirectly(new CountedLineStyle(&deaths));
    }
    EXPECT_EQ(deaths, 3);
}

TEST(Style, CopyLeavesTheArgumentWithTheCaller)
{
    int deaths = 0;
    // Lives on the stack, so a geometry that adopted it instead of copying would delete memory
    // that was never allocated with new.
    CountedLineStyle mine(&deaths);
    mine.SetLineColor(Red());
    {
        EKGeoPoint3D point;
        point.SetStyleCopy(&mine);
        ASSERT_NE(point.GetStyle(), nullptr);
        EXPECT_NE(point.GetStyle(), &mine);
        // Changed after the copy was taken; the point's style must keep the default width of 1.
        mine.SetLineWidth(7.0f);
        EXPECT_FLOAT_EQ(static_cast<EKSimpleLineStyle3D*>(point.GetStyle())->GetLineWidth(), 1.0f);
    }
    // The one death is the point's own copy. The local style is still alive here and is read on
    // the next line.
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(mine.GetLineColor(), Red());
}

TEST(Style, HandingBackTheOwnObjectKeepsItsValues)
{
    EKGeoPolygon3D polygon;
    auto* style = new EKSimplePolygonStyle3D;
    style->SetFillColor(Red());
    EKTextureParam texture;
    texture.SetTexturePath("wall.png");
    texture.SetUSize(3.0f);
    // The style gets its own copy, since this parameter object is a local of the test.
    style->SetTextureParamCopy(&texture);
    style->SetOutlineStyleDirectly(new EKSimpleLineStyle3D);
    polygon.SetStyleDirectly(style);

    // Handing over the pointer already held must keep the very same object.
    polygon.SetStyleDirectly(polygon.GetStyle());
    ASSERT_EQ(polygon.GetStyle(), style);
    // The source is the object about to be replaced, so the copy has to be made before the old one
    // is released. After this call the variable style must not be used, which is why the test
    // fetches the pointer again.
    polygon.SetStyleCopy(polygon.GetStyle());
    auto* copied = static_cast<EKSimplePolygonStyle3D*>(polygon.GetStyle());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->GetFillColor(), Red());

    // The same self-copy one level down: path and size must survive although source and target are
    // the same part.
    copied->SetTextureParamCopy(copied->GetTextureParam());
    ASSERT_NE(copied->GetTextureParam(), nullptr);
    EXPECT_STREQ(copied->GetTextureParam()->GetTexturePath().Cstr(), "wall.png");
    EXPECT_FLOAT_EQ(copied->GetTextureParam()->GetUSize(), 3.0f);
    copied->SetTextureParamDirectly(copied->GetTextureParam());
    EXPECT_NE(copied->GetTextureParam(), nullptr);

    copied->SetOutlineStyleCopy(copied->GetOutlineStyle());
    ASSERT_NE(copied->GetOutlineStyle(), nullptr);
    EXPECT_EQ(copied->GetOutlineStyle()->GetType(), 201);
}

TEST(Style, NestedStylesFollowTheSameRule)
{
    // Every owned part of a style: hand over, copy, copy itself back, remove.
    struct Case
    {
        const char* name;
        // Returns void, as the fatal ASSERT macros need. A fatal failure leaves just this lambda,
        // so the remaining cases still run.
        std::function<void()> run;
    };
    const std::vector<Case> cases = {
        {"marker text style",
         [] {
             EKMarkerStyle3D marker;
             EXPECT_EQ(marker.GetTextStyle(), nullptr);
             auto* text = new EKTextStyle;
             text->SetFontSize(20.0);
             marker.SetTextStyleDirectly(text);
             marker.SetTextStyleDirectly(text);
             // After this the part may be a new object, so the checks read it through the getter
             // and no longer through text.
             marker.SetTextStyleCopy(marker.GetTextStyle());
             ASSERT_NE(marker.GetTextStyle(), nullptr);
             EXPECT_DOUBLE_EQ(marker.GetTextStyle()->GetFontSize(), 20.0);
             // Copying null removes the part, just as handing over null does.
             marker.SetTextStyleCopy(nullptr);
             EXPECT_EQ(marker.GetTextStyle(), nullptr);
         }},
        {"extrude body and tail",
         [] {
             EKExtrudeStyle extrude;
             auto* body = new EKSimplePolygonStyle3D;
             body->SetFillColor(Red());
             extrude.SetBodyStyleDirectly(body);
             extrude.SetBodyStyleCopy(extrude.GetBodyStyle());
             ASSERT_NE(extrude.GetBodyStyle(), nullptr);
             EXPECT_EQ(extrude.GetBodyStyle()->GetFillColor(), Red());
             // The tail takes a line style where the body takes a polygon style; code 201 shows
             // that the kind survives the copy.
             extrude.SetTailStyleDirectly(new EKSimpleLineStyle3D);
             extrude.SetTailStyleCopy(extrude.GetTailStyle());
             ASSERT_NE(extrude.GetTailStyle(), nullptr);
             EXPECT_EQ(extrude.GetTailStyle()->GetType(), 201);
             extrude.SetTailStyleDirectly(nullptr);
             EXPECT_EQ(extrude.GetTailStyle(), nullptr);
         }},
        {"geometry label, extrude style and camera state",
         [] {
             EKGeoPoint3D point;
             EKLabel label("name");
             EKLabelStyle labelStyle;
             labelStyle.SetMaxVisibleDistance(50000);
             label.SetStyleCopy(&labelStyle);
             point.SetLabelCopy(&label);
             // The label style has now been copied with its owner twice after being copied into
             // the label, and the distance of 50000 must come through every step.
             point.SetLabelCopy(point.GetLabel());
             ASSERT_NE(point.GetLabel(), nullptr);
             EXPECT_STREQ(point.GetLabel()->GetText().Cstr(), "name");
             ASSERT_NE(point.GetLabel()->GetStyle(), nullptr);
             EXPECT_DOUBLE_EQ(point.GetLabel()->GetStyle()->GetMaxVisibleDistance(), 50000);

             point.SetExtrudeStyleDirectly(new EKExtrudeStyle);
             point.SetExtrudeStyleCopy(point.GetExtrudeStyle());
             EXPECT_NE(point.GetExtrudeStyle(), nullptr);

             EKCameraState camera;
             camera.m_dTilt = 45;
             point.SetCameraStateCopy(&camera);
             point.SetCameraStateCopy(point.GetCameraState());
             ASSERT_NE(point.GetCameraState(), nullptr);
             EXPECT_DOUBLE_EQ(point.GetCameraState()->m_dTilt, 45);
             point.SetCameraStateCopy(nullptr);
             EXPECT_EQ(point.GetCameraState(), nullptr);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.run();
    }
}

TEST(Style, GeometryCopiesAreIndependent)
{
    EKGeoMarker marker;
    auto* style = new EKMarkerStyle3D;
    style->SetIconPath("pin.png");
    style->SetTextStyleDirectly(new EKTextStyle);
    style->SetTextAvoidance(true);
    marker.SetStyleDirectly(style);
    marker.SetLabelDirectly(new EKLabel("label"));
    auto* extrude = new EKExtrudeStyle;
    extrude->SetExtrudeType(EKExtrudeStyle::EXTRUDE_TO_GROUND);
    extrude->SetExtrudeValue(-1);
    marker.SetExtrudeStyleDirectly(extrude);

    // The caller owns the clone. The checks below compare pointers at each level, since a style
    // copied with a shared text style would still be tied to the original.
    std::unique_ptr<EKGeometry> copy(marker.Clone());
    auto* copiedStyle = static_cast<EKMarkerStyle3D*>(copy->GetStyle());
    ASSERT_NE(copiedStyle, nullptr);
    EXPECT_NE(copiedStyle, style);
    EXPECT_NE(copiedStyle->GetTextStyle(), style->GetTextStyle());
    EXPECT_TRUE(copiedStyle->IsTextAvoidance());
    EXPECT_NE(copy->GetLabel(), marker.GetLabel());
    ASSERT_NE(copy->GetExtrudeStyle(), nullptr);
    EXPECT_EQ(copy->GetExtrudeStyle()->GetExtrudeType(), 3);

    // Edits go to the copy, both in the style and in its nested text style. The original must keep
    // pin.png and the default font size of 12.
    copiedStyle->SetIconPath("other.png");
    copiedStyle->GetTextStyle()->SetFontSize(40);
    EXPECT_STREQ(style->GetIconPath().Cstr(), "pin.png");
    EXPECT_DOUBLE_EQ(style->GetTextStyle()->GetFontSize(), 12.0);
}

TEST(Style, AssignmentCopiesOwnedParts)
{
    EKSimplePolygonStyle3D source;
    source.SetFill(false);
    source.SetOutlineVisible(false);
    source.SetOutlineStyleDirectly(new EKSimpleLineStyle3D);
    EKTextureParam texture;
    texture.SetRotation(30.0f);
    source.SetTextureParamCopy(&texture);

    EKSimplePolygonStyle3D target;
    // Assigns to an object that already exists, a path separate from Clone and the copy
    // constructor.
    target = source;
    EXPECT_FALSE(target.IsFill());
    EXPECT_FALSE(target.IsOutlineVisible());
    ASSERT_NE(target.GetOutlineStyle(), nullptr);
    // Both styles are locals that own their outline, so a shared pointer would be deleted twice at
    // the end of the test.
    EXPECT_NE(target.GetOutlineStyle(), source.GetOutlineStyle());
    ASSERT_NE(target.GetTextureParam(), nullptr);
    EXPECT_FLOAT_EQ(target.GetTextureParam()->GetRotation(), 30.0f);

    EKMarkerStyle3D marker;
    marker.SetTextStyleDirectly(new EKTextStyle);
    EKMarkerStyle3D plain;
    // The source has no text style, so assignment must also drop the one the target held.
    marker = plain;
    EXPECT_EQ(marker.GetTextStyle(), nullptr);
}
