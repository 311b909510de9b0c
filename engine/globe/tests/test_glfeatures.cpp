// Features, labels, models and the HUD drawn by the globe frame on the real OpenGL device.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <QImage>

#include "ekextrudestyle.h"
#include "ekfeature.h"
#include "ekfeaturerenderer.h"
#include "ekdefaultstyles.h"
#include "ekgeogroundoverlay.h"
#include "ekgeomultigeometry.h"
#include "ekgeomodel.h"
#include "ekgeopoint3d.h"
#include "ekgeopolygon3d.h"
#include "ekgeopolyline3d.h"
#include "ekgeowater.h"
#include "ekglobe3dscene.h"
#include "ekglobe3dwindow.h"
#include "ekhudbutton.h"
#include "ekhudpanel.h"
#include "ekiconpointstyle3d.h"
#include "eklabel.h"
#include "ekmemorylayer.h"
#include "ekpolygonstyle3d.h"
#include "ekrenderargs.h"
#include "ekscenehud.h"
#include "eksimplelinestyle3d.h"
#include "eksimplemesh.h"
#include "ektextstyle.h"
#include "boxmesh.h"
#include "globefeaturesgl.h"

using namespace EKC;

namespace {

using namespace GlobeTest;

// The colour features without a style are drawn in, opaque.
bool IsDefaultColour(const EKColor3& c)
{
    // The tests use this for points, lines and polygon outlines alike, so it works only while
    // unstyled features of these kinds share the built-in point colour.
    return !Differs(c, EKDefaultStyles::Builtin().GetPointColor());
}

// One marker, one line and one polygon are drawn together, then checked by colour, by picking,
// after a recolouring and after hiding. The shapes stand apart, so each sample pixel belongs to
// one of them.
TEST_F(GlobeFeaturesGl, MarkersLinesAndPolygonsFollowTheirStyles)
{
    ASSERT_TRUE(Start(20000.0));
    // A reference, not a copy: the comparisons below need m_Ground to keep the view without
    // features while further frames are drawn.
    const std::vector<EKColor3>& ground = m_Ground;

    auto* marker = new EKGeoMarker;
    marker->SetPosition(116.3, 39.9, 0.0);
    marker->SetText("北京");
    auto* markerStyle = new EKMarkerStyle3D;
    markerStyle->SetIconPath(WriteImage("red.png", 16, 16, qRgba(255, 0, 0, 255)));
    EKTextStyle text;
    text.SetFontSize(16);
    markerStyle->SetTextStyleCopy(&text);
    marker->SetStyleDirectly(markerStyle);
    EKFeature* markerFeature = Add(marker);

    auto* line = new EKGeoPolyline3D;
    const EKPoint3d linePoints[] = {{116.26, 39.95, 0}, {116.34, 39.95, 0}};
    line->Make(linePoints, 2);
    auto* lineStyle = new EKSimpleLineStyle3D;
    lineStyle->SetLineColor(EKColor3(1.0f, 0.0f, 0.0f, 1.0f));
    lineStyle->SetLineWidth(4.0f);
    line->SetStyleDirectly(lineStyle);
    EKFeature* lineFeature = Add(line);

    auto* polygon = new EKGeoPolygon3D;
    const EKPoint3d ring[] = {{116.24, 39.84}, {116.28, 39.84}, {116.28, 39.87}, {116.24, 39.87}};
    polygon->Make(ring, 4);
    auto* polygonStyle = new EKSimplePolygonStyle3D;
    polygonStyle->SetFillColor(EKColor3(0.0f, 1.0f, 0.0f, 0.5f));
    polygonStyle->SetOutlineVisible(false);
    polygon->SetStyleDirectly(polygonStyle);
    EKFeature* polygonFeature = Add(polygon);
    RenderFrame();

    int mx = 0, my = 0, lx = 0, ly = 0, px = 0, py = 0;
    ASSERT_TRUE(ProjectToWidget(116.3, 39.9, 0.0, mx, my));
    ASSERT_TRUE(ProjectToWidget(116.3, 39.95, 0.0, lx, ly));
    // The middle of the ring: halfway between 116.24 and 116.28, and between 39.84 and 39.87.
    ASSERT_TRUE(ProjectToWidget(116.26, 39.855, 0.0, px, py));
    EXPECT_TRUE(IsRed(Pixel(mx, my)));
    // The icon is 16 by 16, 256 pixels in all. Asking for more than 150 also checks that it is
    // centred on the point: shifted up by half its height it would leave only 128 in this box.
    EXPECT_GT(CountIf(mx - 8, my - 8, mx + 8, my + 8, IsRed), 150);
    // The label stands right of the icon.
    EXPECT_GT(ChangedBox(ground, mx + 9, my - 12, mx + 80, my + 12).right, mx + 9);
    EXPECT_GT(CountIf(lx - 2, ly - 3, lx + 3, ly + 4, IsRed), 0);
    const EKColor3 before = ground[(size_t)py * m_nWidth + px];
    const EKColor3 after = Pixel(px, py);
    // Half of the green is mixed with half of the ground. Over a grey of 0.4, green rises to 0.7
    // and red plus blue falls from 0.8 to 0.4, above the bound of 0.3; an opaque fill would leave
    // 0 there. This needs a ground that is neither very green nor nearly black.
    EXPECT_GT(after.g, before.g + 0.2f);
    EXPECT_GT(after.r + after.b, 0.5f * (before.r + before.b) - 0.1f) << "half transparent, not opaque";

    // The icon and the label are both the marker's on the screen.
    for (const EKPoint2i& at : {EKPoint2i(mx, my), EKPoint2i(mx + 20, my)}) {
        // The second point, 20 pixels right of the centre, lies beyond the icon's edge at 8, so
        // only the caption can answer there.
        EKHitTestItem item;
        ASSERT_TRUE(Scene()->HitTest(at, item, true, true, true, true, 0));
        auto* renderer = dynamic_cast<EKFeatureRenderer*>(item.GetRenderer());
        ASSERT_NE(renderer, nullptr);
        EXPECT_EQ(renderer->GetFeature(), markerFeature);
    }

    // Styles are read at draw time: colour changed in place plus Refresh.
    lineStyle->SetLineColor(EKColor3(0.0f, 0.0f, 1.0f, 1.0f));
    RenderFrame();
    EXPECT_EQ(CountIf(lx - 2, ly - 3, lx + 3, ly + 4, IsRed), 0);
    EXPECT_GT(CountIf(lx - 2, ly - 3, lx + 3, ly + 4, IsBlue), 0);

    for (EKFeature* feature : {markerFeature, lineFeature, polygonFeature})
        feature->SetVisible(false);
    Scene()->Refresh();
    RenderFrame();
    EXPECT_EQ(CountIf(mx - 8, my - 8, mx + 8, my + 8, IsRed), 0);
    // Blue is looked for because the line was recoloured above; a search for red would pass even
    // if the line were still drawn.
    EXPECT_EQ(CountIf(lx - 2, ly - 3, lx + 3, ly + 4, IsBlue), 0);
    EXPECT_FALSE(Differs(Pixel(px, py), before));
}

// Works by comparing whole frames: a caption that gave way must leave the same picture as a marker
// that is hidden, and one that does not avoid others must change it.
TEST_F(GlobeFeaturesGl, AvoidingLabelsGiveWayToNearerOnes)
{
    ASSERT_TRUE(Start(20000.0));
    // Two captions at the same pixel; the one 100 m up is nearer the eye.
    auto makeMarker = [&](const char* text, double height, bool avoid) {
        auto* marker = new EKGeoMarker;
        marker->SetPosition(116.3, 39.9, height);
        marker->SetAltitudeMode(1);
        marker->SetText(text);
        auto* style = new EKMarkerStyle3D;
        style->SetTextAvoidance(avoid);
        marker->SetStyleDirectly(style);
        return Add(marker);
    };
    makeMarker("近", 100.0, true);
    // This caption is longer than the nearer one, five characters against one, so once both are
    // drawn it cannot be wholly covered by it.
    EKFeature* farther = makeMarker("远处的标注", 0.0, true);
    RenderFrame();
    // Kept by value, because two more frames are drawn and both are compared with this one.
    const std::vector<EKColor3> avoided = Frame();
    // The same frame without the farther marker: its caption gave way.
    farther->SetVisible(false);
    Scene()->Refresh();
    RenderFrame();
    // A negative right edge means that no pixel changed, so the farther marker had added nothing
    // visible to the first frame.
    EXPECT_LT(ChangedBox(avoided, 0, 0, m_nWidth, m_nHeight).right, 0);

    farther->SetVisible(true);
    // Only the farther marker stops avoiding; the nearer one keeps its setting. The cast holds
    // because makeMarker gives each marker this style type.
    static_cast<EKMarkerStyle3D*>(farther->GetGeometry()->GetStyle())->SetTextAvoidance(false);
    Scene()->Refresh();
    RenderFrame();
    EXPECT_GT(ChangedBox(avoided, 0, 0, m_nWidth, m_nHeight).right, 0);
}

TEST_F(GlobeFeaturesGl, ExtrusionsOverlaysAndWater)
{
    ASSERT_TRUE(Start(20000.0));
    const std::vector<EKColor3>& ground = m_Ground;
    // Walls 2 km up; the face at their top (tail) is red, the ground face (head) is hidden.
    EKGeoPolygon3D* block = Square(116.25, 39.92, 0.02);
    // With neither fill nor outline on the ground face, red at the sample pixel can come only from
    // the tail.
    auto* headStyle = new EKSimplePolygonStyle3D;
    headStyle->SetFill(false);
    headStyle->SetOutlineVisible(false);
    block->SetStyleDirectly(headStyle);
    EKExtrudeStyle extrude;
    extrude.SetExtrudeType(EKExtrudeStyle::EXTRUDE_BY_VALUE);
    extrude.SetExtrudeValue(2000.0);
    EKSimplePolygonStyle3D tail;
    tail.SetFillColor(EKColor3(1.0f, 0.0f, 0.0f, 1.0f));
    tail.SetOutlineVisible(false);
    extrude.SetTailStyleCopy(&tail);
    block->SetExtrudeStyleCopy(&extrude);
    EKFeature* blockFeature = Add(block);

    auto* overlay = new EKGeoGroundOverlay;
    // North is given before south here, 39.90 and then 39.88. The middle, 116.33 and 39.89, is
    // where blue is looked for.
    overlay->SetDataRect(EKRect2d(116.32, 39.90, 116.34, 39.88));
    overlay->SetImagePath(WriteImage("blue.png", 8, 8, qRgba(0, 0, 255, 255)));
    Add(overlay);

    auto* water = new EKGeoWater;
    const EKPoint3d lake[] = {{116.26, 39.86}, {116.28, 39.86}, {116.28, 39.88}, {116.26, 39.88}};
    water->Make(lake, 4);
    water->SetAltitude(10.0);
    Add(water);
    RenderFrame();

    int bx = 0, by = 0, ox = 0, oy = 0, wx = 0, wy = 0;
    // Each shape is sampled at the height it is drawn at, 2000, 0 and 10, since perspective shifts
    // a raised face on the screen away from its footprint.
    ASSERT_TRUE(ProjectToWidget(116.26, 39.93, 2000.0, bx, by));
    ASSERT_TRUE(ProjectToWidget(116.33, 39.89, 0.0, ox, oy));
    ASSERT_TRUE(ProjectToWidget(116.27, 39.87, 10.0, wx, wy));
    EXPECT_TRUE(IsRed(Pixel(bx, by)));
    EXPECT_TRUE(IsBlue(Pixel(ox, oy)));
    const EKColor3 before = ground[(size_t)wy * m_nWidth + wx];
    // No colour is set for the water, so the test asks only for a clear rise in blue over the
    // ground at the same pixel.
    EXPECT_GT(Pixel(wx, wy).b, before.b + 0.2f);

    // The style is fetched back from the feature, since the local one was handed over through a
    // copying call.
    auto* style = blockFeature->GetGeometry()->GetExtrudeStyle();
    style->SetTailPartVisible(false);
    Scene()->Refresh();
    RenderFrame();
    // Only the red has to go. The walls keep their own visibility and may still show at this
    // pixel, so it is not compared with the ground.
    EXPECT_FALSE(IsRed(Pixel(bx, by)));
}

TEST_F(GlobeFeaturesGl, MultiPartFeaturesDrawEveryPartAndPickAsOne)
{
    ASSERT_TRUE(Start(20000.0));
    const std::vector<EKColor3>& ground = m_Ground;

    // Two red squares, the larger with a hole in its north-east quarter, labelled.
    auto* polygons = new EKGeoMultiGeometry;
    EKGeoPolygon3D* large = Square(116.24, 39.84, 0.04);
    const EKPoint3d hole[] = {{116.265, 39.865}, {116.275, 39.865}, {116.275, 39.875}, {116.265, 39.875}};
    // The inner ring must be cut out, not filled. It starts at 116.265, 39.865, so the square's
    // centre at 116.26, 39.86, where the label will stand, remains on the filled part.
    large->AddSub(hole, 4);
    polygons->Add(large);
    polygons->Add(Square(116.33, 39.85, 0.01));
    auto* red = new EKSimplePolygonStyle3D;
    red->SetFillColor(EKColor3(1.0f, 0.0f, 0.0f, 1.0f));
    red->SetOutlineVisible(false);
    // The style is set on the collection and none on its parts, so both squares turn red only if
    // parts take the style of the whole.
    polygons->SetStyleDirectly(red);
    EKFeature* polygonFeature = Add(polygons);

    // Two blue lines of one feature; three unstyled points of another.
    auto* lines = new EKGeoMultiGeometry;
    for (double lat : {39.93, 39.95}) {
        auto* line = new EKGeoPolyline3D;
        const EKPoint3d points[] = {{116.24, lat, 0}, {116.30, lat, 0}};
        line->Make(points, 2);
        lines->Add(line);
    }
    auto* blue = new EKSimpleLineStyle3D;
    blue->SetLineColor(EKColor3(0.0f, 0.0f, 1.0f, 1.0f));
    blue->SetLineWidth(3.0f);
    lines->SetStyleDirectly(blue);
    Add(lines);
    auto* points = new EKGeoMultiGeometry;
    const double pointLons[] = {116.34, 116.35, 116.36};
    for (double lon : pointLons) {
        auto* point = new EKGeoPoint3D;
        point->SetPosition(lon, 39.93, 0.0);
        points->Add(point);
    }
    Add(points);
    RenderFrame();
    // Taken with all the shapes already drawn, so that the label is the only difference when the
    // later frame is compared with it.
    const std::vector<EKColor3> unlabelled = Frame();

    int x = 0, y = 0;
    ASSERT_TRUE(ProjectToWidget(116.25, 39.85, 0.0, x, y));
    EXPECT_TRUE(IsRed(Pixel(x, y))) << "first square";
    ASSERT_TRUE(ProjectToWidget(116.27, 39.87, 0.0, x, y));
    EXPECT_FALSE(IsRed(Pixel(x, y))) << "its hole";
    int sx = 0, sy = 0;
    ASSERT_TRUE(ProjectToWidget(116.335, 39.855, 0.0, sx, sy));
    EXPECT_TRUE(IsRed(Pixel(sx, sy))) << "second square";
    for (double lat : {39.93, 39.95}) {
        ASSERT_TRUE(ProjectToWidget(116.27, lat, 0.0, x, y));
        EXPECT_GT(CountIf(x - 2, y - 3, x + 3, y + 4, IsBlue), 0) << "line at " << lat;
    }
    for (double lon : pointLons) {
        ASSERT_TRUE(ProjectToWidget(lon, 39.93, 0.0, x, y));
        // The box holds 64 pixels; more than 20 in the default colour means a filled symbol rather
        // than a stray dot.
        EXPECT_GT(CountIf(x - 4, y - 4, x + 4, y + 4, IsDefaultColour), 20) << "point at " << lon;
    }

    // Any part picks the one feature.
    EKHitTestItem item;
    // The pick goes to the smaller square, yet the feature it returns must be the one that holds
    // both.
    ASSERT_TRUE(Scene()->HitTest(EKPoint2i(sx, sy), item, false, true, true, false, 0));
    auto* renderer = dynamic_cast<EKFeatureRenderer*>(item.GetRenderer());
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->GetFeature(), polygonFeature);

    // The label stands at the centre of the larger square.
    EKLabel label("Sq");
    polygonFeature->GetGeometry()->SetLabelCopy(&label);
    // A frame has already been drawn from this feature without a label, so its renderer is asked
    // to be rebuilt before the next one.
    polygonFeature->SetNeedRebuildRenderer(true);
    Scene()->Refresh();
    RenderFrame();
    int left = 0, top = 0, right = 0, bottom = 0;
    ASSERT_TRUE(ProjectToWidget(116.24, 39.88, 0.0, left, top));
    ASSERT_TRUE(ProjectToWidget(116.28, 39.84, 0.0, right, bottom));
    const EKRect2i box = ChangedBox(unlabelled, 0, 0, m_nWidth, m_nHeight);
    ASSERT_GT(box.right, box.left) << "no label drawn";
    int cx = 0, cy = 0;
    ASSERT_TRUE(ProjectToWidget(116.26, 39.86, 0.0, cx, cy));
    // The text starts at the centre and runs right, so its left edge is compared, not its middle.
    // A label centred between both squares would stand at 116.29, outside the larger one, whose
    // east edge is at 116.28.
    EXPECT_LE(std::abs(box.left - cx), 2);
    EXPECT_GT(box.top, top);
    EXPECT_LT(box.bottom, bottom);
    EXPECT_LT(box.right, right);
}

TEST_F(GlobeFeaturesGl, UnstyledFeaturesLeaveTheGroundVisible)
{
    ASSERT_TRUE(Start(20000.0));
    const std::vector<EKColor3>& ground = m_Ground;
    Add(Square(116.24, 39.84, 0.04));
    auto* line = new EKGeoPolyline3D;
    const EKPoint3d linePoints[] = {{116.26, 39.95, 0}, {116.34, 39.95, 0}};
    line->Make(linePoints, 2);
    Add(line);
    auto* styled = Square(116.32, 39.84, 0.03);
    auto* green = new EKSimplePolygonStyle3D;
    green->SetFillColor(EKColor3(0.0f, 1.0f, 0.0f, 1.0f));
    styled->SetStyleDirectly(green);
    Add(styled);
    RenderFrame();

    int x = 0, y = 0;
    ASSERT_TRUE(ProjectToWidget(116.26, 39.86, 0.0, x, y));
    const EKColor3 inside = Pixel(x, y);
    // The two checks together ask for a translucent fill: different from the bare ground, yet not
    // the full default colour, which is left to the outline.
    EXPECT_TRUE(Differs(inside, ground[(size_t)y * m_nWidth + x])) << "tinted";
    EXPECT_FALSE(IsDefaultColour(inside)) << "but not covered";
    // The outline in the full colour along the west edge.
    int ex = 0, ey = 0;
    ASSERT_TRUE(ProjectToWidget(116.24, 39.86, 0.0, ex, ey));
    EXPECT_GT(CountIf(ex - 2, ey - 2, ex + 3, ey + 3, IsDefaultColour), 0);
    // The line 2 px wide in the default colour.
    int lx = 0, ly = 0;
    ASSERT_TRUE(ProjectToWidget(116.30, 39.95, 0.0, lx, ly));
    // The line runs east–west, so one column of eleven rows counts its thickness. Three is allowed
    // for a line that falls between pixel rows.
    const int across = CountIf(lx, ly - 5, lx + 1, ly + 6, IsDefaultColour);
    EXPECT_GE(across, 2);
    EXPECT_LE(across, 3);
    // A style set wins.
    ASSERT_TRUE(ProjectToWidget(116.335, 39.855, 0.0, x, y));
    EXPECT_GT(Pixel(x, y).g, 0.9f);
    EXPECT_LT(Pixel(x, y).r, 0.1f);
}

// Three ways of having no icon are covered: a style that names none, a marker without a style and
// a plain point. Each must still leave a mark on the ground.
TEST_F(GlobeFeaturesGl, BarePointsAndMarkersShowASymbolFromAfar)
{
    ASSERT_TRUE(Start(1000000.0));
    const std::vector<EKColor3>& ground = m_Ground;
    // As a shapefile's point becomes: a marker whose style names no icon.
    auto* shpPoint = new EKGeoMarker;
    shpPoint->SetPosition(115.0, 39.9, 0.0);
    shpPoint->SetStyleDirectly(new EKMarkerStyle3D);
    Add(shpPoint);
    // A KML placemark without a style: a bare marker.
    auto* placemark = new EKGeoMarker;
    placemark->SetPosition(117.6, 39.9, 0.0);
    Add(placemark);
    // A point without any style.
    auto* point = new EKGeoPoint3D;
    point->SetPosition(116.3, 38.6, 0.0);
    Add(point);
    RenderFrame();

    for (const EKPoint3d& p : {EKPoint3d(115.0, 39.9, 0.0), EKPoint3d(117.6, 39.9, 0.0), EKPoint3d(116.3, 38.6, 0.0)}) {
        SCOPED_TRACE(p.x);
        int x = 0, y = 0;
        ASSERT_TRUE(ProjectToWidget(p.x, p.y, 0.0, x, y));
        // The search stays within 20 pixels of the point, so it measures this symbol and not a box
        // around all three.
        const EKRect2i box = ChangedBox(ground, x - 20, y - 20, x + 20, y + 20);
        ASSERT_GT(box.right, box.left) << "nothing drawn";
        // From this distance a symbol sized in metres would all but vanish, so at least 7 pixels
        // each way asks for a size fixed on the screen.
        EXPECT_GE(box.right - box.left, 7);
        EXPECT_GE(box.bottom - box.top, 7);
    }
}

// The parameter decides whether the mesh gets normals; the test body is otherwise the same for
// both runs.
class GlobeModelsGl : public GlobeFeaturesGl, public ::testing::WithParamInterface<bool>
{
};

// Meshes with normals (what converted models carry) keep their shape like plain ones.
TEST_P(GlobeModelsGl, ModelsTurnWithTheirRotation)
{
    ASSERT_TRUE(Start(1000.0));
    const std::vector<EKColor3>& ground = m_Ground;

    auto* model = new EKGeoModel;
    model->SetPosition(116.3, 39.9, 0.0);
    EKSimpleMesh* mesh = MakeBoxMesh(200, 20, 20, EKColor3(1.0f, 0.0f, 1.0f, 1.0f));
    if (GetParam()) {
        // Three floats per vertex, each with the sign of the matching coordinate, zero counting as
        // positive. A corner at (-100, 10, 10) gets (-0.577, 0.577, 0.577), which points outwards
        // and has a length of about 1, as 0.577 is roughly 1 / sqrt(3).
        auto* normals = new float[3 * mesh->GetVerticesCount()];
        for (uint32_t i = 0; i < 3 * mesh->GetVerticesCount(); ++i)
            normals[i] = mesh->GetVertices()[i] < 0.0f ? -0.577f : 0.577f;
        mesh->SetNormals(normals, mesh->GetVerticesCount());
    }
    model->AddMesh(mesh);
    EKFeature* feature = Add(model);
    RenderFrame();
    EKRect2i box = ChangedBox(ground, 0, 0, m_nWidth, m_nHeight);
    ASSERT_GT(box.right, box.left);
    // The box is 200 by 20, ten to one from above; three to one leaves room for its height and
    // perspective.
    EXPECT_GT(box.right - box.left, 3 * (box.bottom - box.top));

    static_cast<EKGeoModel*>(feature->GetGeometry())->SetRotateZ(90.0);
    Scene()->Refresh();
    RenderFrame();
    // Compared with the ground again, not with the previous frame: a box around both the old and
    // the new position would be about as wide as high and fail the check below.
    box = ChangedBox(ground, 0, 0, m_nWidth, m_nHeight);
    ASSERT_GT(box.right, box.left);
    EXPECT_GT(box.bottom - box.top, 3 * (box.right - box.left));
}

// Bool() runs the test with false and true, and the lambda turns these into readable test names.
INSTANTIATE_TEST_SUITE_P(Normals, GlobeModelsGl, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "WithNormals" : "Plain"; });

// The eye-altitude text stands whole inside the strip at the bottom of the view.
TEST_F(GlobeFeaturesGl, StatusTextStaysAboveTheBottomEdge)
{
    MakeWindow(400, 300);
    LookAt(116.3, 39.9, 20000000.0);
    Scene()->GetStatusBar()->SetVisible(true);
    ASSERT_TRUE(RenderUntilIdle());
    auto bright = [](const EKColor3& c) { return c.r > 0.7f && c.g > 0.7f && c.b > 0.7f; };
    // Both start outside the searched rows, so the first bright pixel replaces both, and a lowest
    // of -1 still means that none was found.
    int lowest = -1, highest = m_nHeight;
    for (int y = m_nHeight - 40; y < m_nHeight; ++y)
        for (int x = 0; x < 200; ++x)
            if (bright(Pixel(x, y))) {
                lowest = std::max(lowest, y);
                highest = std::min(highest, y);
            }
    ASSERT_GE(lowest, 0) << "no status text drawn";
    // Rows count downwards. In a view 300 high the text must lie within rows 276 to 297; text cut
    // off by the edge would reach row 299.
    EXPECT_LT(lowest, m_nHeight - 2);
    EXPECT_GE(highest, m_nHeight - 24);
}

// The expected places come from the layout itself through GetScreenRect, and the drawn pixels are
// then checked against them, so drawing and layout must agree.
TEST_F(GlobeFeaturesGl, HudButtonsLandWhereTheLayoutSays)
{
    MakeWindow(400, 300);
    LookAt(116.3, 39.9, 20000000.0);
    auto* panel = new EKHudPanel;
    panel->SetWidth(324);
    panel->SetHeight(46);
    panel->SetAlign(7);
    panel->SetOffset(EKPoint2d(-162, 30));
    const EKString green = WriteImage("green.png", 32, 32, qRgba(0, 255, 0, 255));
    const char* names[] = {"navigate", "measure", "draw", "select", "fly", "close"};
    for (int i = 0; i < 6; ++i) {
        auto* button = new EKHudButton;
        button->SetName(names[i]);
        button->SetImage(green);
        button->SetAlign(7);
        // Steps of 48 with images 32 wide leave gaps of 16 pixels, so the sample 3 pixels outside
        // a button cannot hit its neighbour. Vertically, 37 is 7 past the panel's 30, and 7 + 32 +
        // 7 makes up its height of 46.
        button->SetOffset(EKPoint2d(-139 + 48 * i, 37));
        panel->AddControl(button);
    }
    // The panel is filled before it is handed over, and the pointer is used again below, so it has
    // to stay alive in the list.
    Scene()->GetHudControlList()->Add(panel, true);
    ASSERT_TRUE(RenderUntilIdle());
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(names[i]);
        const EKRect2i r = panel->GetControl(i)->GetScreenRect(m_nWidth, m_nHeight);
        // No size is set on the buttons, so the width of 32 must come from the image.
        ASSERT_EQ(r.right - r.left, 32);
        const EKColor3 c = Pixel((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        EXPECT_GT(c.g, 0.8f);
        EXPECT_LT(c.r, 0.2f);
        // Just outside the button the globe (or space) shows.
        EXPECT_LT(Pixel(r.left - 3, r.top - 3).g, 0.8f);
    }
}

} // namespace
