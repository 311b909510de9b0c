// OGR feature style strings carried over to engine styles: pens, brushes and labels.
#include <gtest/gtest.h>

#include <memory>

#include <ogr_feature.h>

#include "ekgdalvectorplugin.h"
#include "ekgeopoint3d.h"
#include "ekgeopolygon3d.h"
#include "ekgeopolyline3d.h"
#include "ekiconpointstyle3d.h"
#include "ekpolygonstyle3d.h"
#include "eksimplelinestyle3d.h"
#include "ektextstyle.h"

using namespace EKC;

namespace {

// The plug-in with its style reading reachable from the tests.
class StyleProbe : public EKGdalVectorPlugin
{
public:
    // Applies the style string to the geometry as a read feature would.
    void Apply(const char* pszStyle, EKGeometry* pGeometry)
    {
        OGRFeatureDefn* pDefn = new OGRFeatureDefn("style");
        pDefn->Reference();
        OGRFeature* pFeature = OGRFeature::CreateFeature(pDefn);
        pFeature->SetStyleString(pszStyle);
        ReadOgrStyle(pFeature, pGeometry);
        OGRFeature::DestroyFeature(pFeature);
        pDefn->Release();
    }
};

EKSimpleLineStyle3D* LineStyle(EKGeometry* pGeometry)
{
    return dynamic_cast<EKSimpleLineStyle3D*>(pGeometry->GetStyle());
}

EKSimplePolygonStyle3D* PolygonStyle(EKGeometry* pGeometry)
{
    return dynamic_cast<EKSimplePolygonStyle3D*>(pGeometry->GetStyle());
}

} // namespace

TEST(GdalVectorStyle, PenIdsGiveLineTypes)
{
    const struct
    {
        const char* style;
        int lineType;
    } cases[] = {
        {"PEN(c:#ff0000,id:\"ogr-pen-0\")", 0},
        {"PEN(c:#ff0000,id:\"ogr-pen-2\")", 1},
        {"PEN(c:#ff0000,id:\"ogr-pen-5\")", 2},
        {"PEN(c:#ff0000,id:\"ogr-pen-6\")", 3},
        {"PEN(c:#ff0000,id:\"ogr-pen-7\")", 4},
        // The OGR id is found among other ids, as MapInfo writes them.
        {"PEN(c:#ff0000,id:\"mapinfo-pen-18,ogr-pen-7\")", 4},
    };
    StyleProbe probe;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.style);
        EKGeoPolyline3D line;
        probe.Apply(c.style, &line);
        EKSimpleLineStyle3D* pStyle = LineStyle(&line);
        ASSERT_NE(pStyle, nullptr);
        EXPECT_EQ(pStyle->GetLineType(), c.lineType);
        EKColor3 red;
        red.SetValue4i(255, 0, 0, 255);
        EXPECT_EQ(pStyle->GetLineColor(), red);

        EKGeoPolygon3D polygon;
        probe.Apply(c.style, &polygon);
        ASSERT_NE(PolygonStyle(&polygon), nullptr);
        EXPECT_TRUE(PolygonStyle(&polygon)->IsOutlineVisible());
        auto* pOutline = dynamic_cast<EKSimpleLineStyle3D*>(PolygonStyle(&polygon)->GetOutlineStyle());
        ASSERT_NE(pOutline, nullptr);
        EXPECT_EQ(pOutline->GetLineType(), c.lineType);
    }
}

TEST(GdalVectorStyle, InvisiblePenHidesOutlinesOnlyAndBrushFills)
{
    StyleProbe probe;
    EKGeoPolygon3D polygon;
    probe.Apply("BRUSH(fc:#00ff0080);PEN(c:#0000ff,id:\"ogr-pen-1\")", &polygon);
    EKSimplePolygonStyle3D* pPolygon = PolygonStyle(&polygon);
    ASSERT_NE(pPolygon, nullptr);
    EXPECT_FALSE(pPolygon->IsOutlineVisible());
    EKColor3 fill;
    fill.SetValue4i(0, 255, 0, 128);
    EXPECT_EQ(pPolygon->GetFillColor(), fill);

    // A line keeps the type it had; only the colour is taken.
    EKGeoPolyline3D line;
    EKSimpleLineStyle3D* pDashed = new EKSimpleLineStyle3D;
    pDashed->SetLineType(3);
    line.SetStyleDirectly(pDashed);
    probe.Apply("PEN(c:#0000ff,id:\"ogr-pen-1\")", &line);
    ASSERT_EQ(LineStyle(&line), pDashed);
    EXPECT_EQ(pDashed->GetLineType(), 3);
    EKColor3 blue;
    blue.SetValue4i(0, 0, 255, 255);
    EXPECT_EQ(pDashed->GetLineColor(), blue);

    // A brush on a line is no fill.
    EKGeoPolyline3D brushed;
    probe.Apply("BRUSH(fc:#00ff00)", &brushed);
    EXPECT_EQ(brushed.GetStyle(), nullptr);
}

TEST(GdalVectorStyle, LabelsStyleMarkerTexts)
{
    const struct
    {
        const char* style;
        int align;
        int weight;
        double angle;
        bool bold;
    } cases[] = {
        {"LABEL(t:\"a\",p:5,w:80)", 4, -80, -1.0, false},
        {"LABEL(t:\"a\",p:1,a:30,bo:1)", 0, 0, 30.0, true},
        // Without an anchor the alignment is left to the renderer.
        {"LABEL(t:\"a\")", 255, 0, -1.0, false},
    };
    StyleProbe probe;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.style);
        EKGeoMarker marker;
        probe.Apply(c.style, &marker);
        auto* pMarker = dynamic_cast<EKMarkerStyle3D*>(marker.GetStyle());
        ASSERT_NE(pMarker, nullptr);
        EXPECT_FALSE(pMarker->IsIconVisible());
        EKTextStyle* pText = pMarker->GetTextStyle();
        ASSERT_NE(pText, nullptr);
        EXPECT_EQ(pText->GetAlign(), c.align);
        EXPECT_EQ(pText->GetWeight(), c.weight);
        EXPECT_DOUBLE_EQ(pText->GetAngle(), c.angle);
        EXPECT_EQ(pText->IsBold(), c.bold);
    }

    // A label gives a plain point no style.
    EKGeoPoint3D point;
    probe.Apply("LABEL(t:\"a\",p:5)", &point);
    EXPECT_EQ(point.GetStyle(), nullptr);
}
