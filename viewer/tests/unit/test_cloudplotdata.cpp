/*
 * Checks both directions of cloud plot data: KVRCloudPlotData encodes points, colours and form
 * fields as text, and AppendPlotFeature builds engine features from the texts of a KVRResultData
 * node. Most read-back tests go through ReadBack, which runs AppendPlotFeature on its own array,
 * gives access to the resulting geometry, style and vertices, and releases the features when it
 * goes out of scope. Pointers obtained from a ReadBack must therefore not be used after its block.
 */
#include "tool/kvrcloudplotdata.h"
#include "tool/kvrresultdata.h"

#include "ekcolor3.h"
#include "ekfeature.h"
#include "ekfeaturearray.h"
#include "ekfile.h"
#include "ekgeopoint3d.h"
#include "ekgeopolygon3d.h"
#include "ekgeopolyline3d.h"
#include "ekiconpointstyle3d.h"
#include "ekpolygonstyle3d.h"
#include "eksimplelinestyle3d.h"
#include "ektextstyle.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

using namespace KVR;
using EKC::EKPoint3d;

namespace {

struct Bytes
{
    int r, g, b, a;
    bool operator==(const Bytes& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// Lets gtest print the four channels when a comparison fails. It has to stay in the namespace of
// Bytes so that argument-dependent lookup finds it.
std::ostream& operator<<(std::ostream& out, const Bytes& c)
{
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

Bytes BytesOf(const EKC::EKColor3& color)
{
    Bytes bytes{};
    color.GetRGBA(bytes.r, bytes.g, bytes.b, bytes.a);
    return bytes;
}

// The node type matters: AppendPlotFeature adds nothing for the other types tried in
// OnlyPlotNodesGiveFeatures. The remaining texts stay unset, which is what the default tests rely
// on.
KVRResultData PlotNode(const char* points)
{
    KVRResultData node;
    node.nodeType = KVRCloudPlot;
    node.points = QString::fromUtf8(points);
    return node;
}

// The one feature AppendPlotFeature made of node; released when the holder ends.
class ReadBack
{
public:
    ReadBack(const KVRResultData& node, int kind) { AppendPlotFeature(node, kind, m_features); }
    ~ReadBack() { EKC::ReleaseFeatures(m_features); }

    int Count() const { return m_features.GetSize(); }
    // Null unless the array holds exactly one feature. Geometry() and Style() pass that null on,
    // so a test can assert on the last pointer alone.
    EKC::EKFeature* Feature() const { return m_features.GetSize() == 1 ? m_features[0] : nullptr; }
    EKC::EKGeometry* Geometry() const { return Feature() ? Feature()->GetGeometry() : nullptr; }
    // Also null when the style exists but is not a T, so a non-null result proves the style's
    // class as well.
    template <class T>
    T* Style() const
    {
        return Geometry() ? dynamic_cast<T*>(Geometry()->GetStyle()) : nullptr;
    }
    // Copies the points of the first part. The result is empty when there is no geometry, when the
    // geometry is not made of parts, or when it has no part.
    std::vector<EKPoint3d> Vertices() const
    {
        const auto* parts = dynamic_cast<const EKC::EKGeoPartsGeometry*>(Geometry());
        if (!parts || parts->GetSubCount() == 0)
            return {};
        const EKPoint3d* points = parts->GetPoints(0);
        return std::vector<EKPoint3d>(points, points + parts->GetSubPntCount(0));
    }

private:
    EKC::EKFeatureArray m_features;
};

} // namespace

TEST(CloudPlotData, Encodings)
{
    const EKPoint3d marker(116.3, 39.9, 0);
    // Ten decimals per coordinate, commas within a point and semicolons between points, with no
    // semicolon at the end.
    EXPECT_EQ(KVRCloudPlotData::PointsText(&marker, 1), "116.3000000000,39.9000000000,0.0000000000");
    const EKPoint3d line[] = {{1, 2, 3}, {-4.5, 5.25, 0}, {7, 8, 9}};
    EXPECT_EQ(KVRCloudPlotData::PointsText(line, 3),
              "1.0000000000,2.0000000000,3.0000000000;-4.5000000000,5.2500000000,0.0000000000;"
              "7.0000000000,8.0000000000,9.0000000000");
    EXPECT_EQ(KVRCloudPlotData::PointsText(nullptr, 0), "");

    // The text is alpha first, then red, green and blue. Channels are scaled by 255 and rounded:
    // 0.5 gives 127.5 and so 0x80, while 0.9f lies just below 0.9, stays under 229.5 and gives
    // 0xe5. Values outside 0..1 are clamped, so 2 becomes ff and -1 becomes 00.
    const struct
    {
        EKC::EKColor3 color;
        const char* text;
    } colors[] = {
        {{1, 0, 0, 1}, "#ffff0000"},
        {{0.5f, 0, 0.5f, 0.9f}, "#e5800080"},
        {{0, 0, 0, 0}, "#00000000"},
        {{2, -1, 1, 1}, "#ffff00ff"},
    };
    for (const auto& c : colors) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(KVRCloudPlotData::ColorText(c.color), c.text);
    }

    KVRCloudPlotData plot;
    plot.featureName = "n";
    plot.featureType = 2;
    plot.altitudeMode = 1;
    plot.fontSize = 12;
    plot.lineWidth = 1.5f;
    plot.lineType = 3;
    QList<QPair<QString, QString>> form;
    plot.AppendFormFields(form);
    QStringList keys;
    for (const auto& field : form)
        keys << field.first;
    // The order of the keys is checked first because the checks below pick fields by index, such
    // as 6 for featuretype and 14 for linewidth.
    EXPECT_EQ(keys, (QStringList{"clouddata.stateid", "clouddata.featureName", "clouddata.featureText", "clouddata.points",
                                 "clouddata.remark", "clouddata.iconurl", "clouddata.featuretype", "clouddata.altitudemode",
                                 "clouddata.iconscale", "clouddata.textscale", "clouddata.fillcolor", "clouddata.outcolor",
                                 "clouddata.font", "clouddata.fontsize", "clouddata.linewidth", "clouddata.linetype"}));
    EXPECT_EQ(form[1].second, "n");
    EXPECT_EQ(form[6].second, "2");
    EXPECT_EQ(form[7].second, "1");
    EXPECT_EQ(form[8].second, "0");
    EXPECT_EQ(form[13].second, "12");
    EXPECT_EQ(form[14].second, "1.5");
    EXPECT_EQ(form[15].second, "3");

    KVRCloudPlotData reset;
    reset.lineWidth = 1.0f;
    // Fields are appended, so without clearing, index 14 would still hold the 1.5 of the first
    // object.
    form.clear();
    reset.AppendFormFields(form);
    // A whole width is written without decimals: 1.0f gives "1", not "1.0".
    EXPECT_EQ(form[14].second, "1");
}

TEST(CloudPlotData, VertexParts)
{
    // Empty pieces between semicolons are dropped, and so is a piece with fewer than three
    // numbers: "1,2;4,5,6" leaves one vertex. Numbers after the third are ignored. Text that is no
    // finite number becomes 0, so "nan,inf,1" gives (0, 0, 1), and ",," still counts as three
    // parts and gives the origin.
    const struct
    {
        const char* points;
        std::vector<EKPoint3d> vertices;
    } cases[] = {
        {"1,2,3", {{1, 2, 3}}},
        {"1,2,3;", {{1, 2, 3}}},
        {"1,2,3;;", {{1, 2, 3}}},
        {"1,2,3;;4,5,6", {{1, 2, 3}, {4, 5, 6}}},
        {"a,2,3", {{0, 2, 3}}},
        {"1,2,3,4", {{1, 2, 3}}},
        {"1,2;4,5,6", {{4, 5, 6}}},
        {"nan,inf,1", {{0, 0, 1}}},
        {" 1, 2 ,3", {{1, 2, 3}}},
        {",,", {{0, 0, 0}}},
        {"", {}},
        {";", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        ReadBack line(PlotNode(c.points), 1);
        // Even a text without a usable point must produce a geometry, just one without vertices.
        ASSERT_NE(line.Geometry(), nullptr);
        const std::vector<EKPoint3d> vertices = line.Vertices();
        // Stops the test on a count mismatch, since the loop below indexes both vectors.
        ASSERT_EQ(vertices.size(), c.vertices.size());
        for (size_t i = 0; i < vertices.size(); ++i) {
            EXPECT_EQ(vertices[i].x, c.vertices[i].x);
            EXPECT_EQ(vertices[i].y, c.vertices[i].y);
            EXPECT_EQ(vertices[i].z, c.vertices[i].z);
        }
    }
}

TEST(CloudPlotData, ReadBackDefaults)
{
    // Marker with every text empty.
    {
        ReadBack marker(PlotNode(""), 0);
        auto* geometry = dynamic_cast<EKC::EKGeoMarker*>(marker.Geometry());
        ASSERT_NE(geometry, nullptr);
        EXPECT_EQ(geometry->GetPosition(), EKPoint3d(0, 0, 0));
        // An empty altitude mode reads as -1 and not 0, which keeps it apart from an explicit 0.
        EXPECT_EQ(geometry->GetAltitudeMode(), -1);
        auto* style = marker.Style<EKC::EKMarkerStyle3D>();
        ASSERT_NE(style, nullptr);
        EXPECT_EQ(std::string(style->GetIconPath().Cstr()),
                  std::string((EKC::EKFile::GetModulePath("Common") + "Resource/image/DefaultIcon.png").Cstr()));
        const EKC::EKTextStyle* text = style->GetTextStyle();
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text->GetFaceName().Cstr(), "微软雅黑");
        EXPECT_EQ(text->GetFontSize(), 0.0);
        EXPECT_EQ(text->GetAlign(), 2);
        EXPECT_EQ(text->GetFontWeight(), 16);
        EXPECT_EQ(text->GetFontOutlineWeight(), 100);
        // Empty colour texts must leave the engine's own defaults, so the comparison is with a
        // fresh text style instead of fixed numbers.
        EXPECT_EQ(text->GetForeColor(), EKC::EKTextStyle().GetForeColor());
        EXPECT_EQ(text->GetOutLineColor(), EKC::EKTextStyle().GetOutLineColor());
    }
    // Line and polygon with every text empty.
    {
        ReadBack line(PlotNode("1,2,3;4,5,6"), 1);
        auto* style = line.Style<EKC::EKSimpleLineStyle3D>();
        ASSERT_NE(style, nullptr);
        EXPECT_EQ(style->GetLineWidth(), 1.0f);
        EXPECT_EQ(style->GetLineType(), 0);
        // An empty colour text gives this purple. The polygon's outline below uses the same colour
        // and width.
        EXPECT_EQ(style->GetLineColor(), EKC::EKColor3(0.5f, 0.0f, 0.5f, 0.9f));
        EXPECT_EQ(line.Geometry()->GetAltitudeMode(), -1);
        EXPECT_EQ(line.Geometry()->GetType(), EKC::EKGeometry::GEO_POLYLINE);
    }
    {
        ReadBack polygon(PlotNode("1,2,3;4,5,6;7,8,9"), 2);
        auto* style = polygon.Style<EKC::EKSimplePolygonStyle3D>();
        ASSERT_NE(style, nullptr);
        // The alpha byte 204 is 0.8 x 255, matching the float check that follows.
        EXPECT_EQ(BytesOf(style->GetFillColor()), (Bytes{199, 237, 204, 204}));
        EXPECT_FLOAT_EQ(style->GetFillColor().a, 0.8f);
        auto* outline = dynamic_cast<EKC::EKSimpleLineStyle3D*>(style->GetOutlineStyle());
        ASSERT_NE(outline, nullptr);
        EXPECT_EQ(outline->GetLineColor(), EKC::EKColor3(0.5f, 0.0f, 0.5f, 0.9f));
        EXPECT_EQ(outline->GetLineWidth(), 1.0f);
    }
}

TEST(CloudPlotData, ReadBackTakesTheTexts)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The non-ASCII file name also checks that the path survives the trip through the engine's
    // UTF-8 string.
    const QString icon = dir.filePath("标记.png");
    QFile file(icon);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("png");
    file.close();

    KVRResultData node = PlotNode("116.3,39.9,10");
    node.nodeName = "天安门";
    node.featureText = "标签";
    node.remark = "说明";
    node.font = "宋体";
    node.fontSize = "12.7";
    node.fillColor = "#ff00ff00";
    node.outColor = "#80102030";
    node.iconUrl = icon;
    node.altitudeMode = "2";
    {
        ReadBack marker(node, 0);
        EKC::EKFeature* feature = marker.Feature();
        ASSERT_NE(feature, nullptr);
        EXPECT_FALSE(feature->IsFloating());
        // One reference is left, the one held by the array, which ReadBack gives up in its
        // destructor.
        EXPECT_EQ(feature->GetRefCount(), 1);
        EXPECT_STREQ(feature->GetDescription().Cstr(), "说明");
        auto* geometry = dynamic_cast<EKC::EKGeoMarker*>(marker.Geometry());
        ASSERT_NE(geometry, nullptr);
        EXPECT_STREQ(geometry->GetName().Cstr(), "天安门");
        EXPECT_STREQ(geometry->GetText().Cstr(), "标签");
        EXPECT_EQ(geometry->GetPosition(), EKPoint3d(116.3, 39.9, 10));
        EXPECT_EQ(geometry->GetAltitudeMode(), 2);
        auto* style = marker.Style<EKC::EKMarkerStyle3D>();
        ASSERT_NE(style, nullptr);
        EXPECT_EQ(QString::fromUtf8(style->GetIconPath().Cstr()), icon);
        const EKC::EKTextStyle* text = style->GetTextStyle();
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text->GetFaceName().Cstr(), "宋体");
        // The fraction is cut off, not rounded: "12.7" gives 12.
        EXPECT_EQ(text->GetFontSize(), 12.0);
        // For a marker, fillColor becomes the text colour and outColor the text outline. Alpha
        // leads in the text, so #80102030 reads as red 0x10, green 0x20, blue 0x30 and alpha 0x80.
        EXPECT_EQ(BytesOf(text->GetForeColor()), (Bytes{0, 255, 0, 255}));
        EXPECT_EQ(BytesOf(text->GetOutLineColor()), (Bytes{0x10, 0x20, 0x30, 0x80}));
    }

    node.points = "1,2,3;4,5,6";
    node.lineWidth = "2.5";
    node.lineType = "3";
    node.outColor = "not a colour";
    {
        // Kind 3 yields a line style just as kind 1 does. The width 2.5 is exact in binary, so
        // plain equality is enough.
        ReadBack line(node, 3);
        auto* style = line.Style<EKC::EKSimpleLineStyle3D>();
        ASSERT_NE(style, nullptr);
        EXPECT_EQ(style->GetLineWidth(), 2.5f);
        EXPECT_EQ(style->GetLineType(), 3);
        // A colour the engine cannot read leaves the default.
        EXPECT_EQ(style->GetLineColor(), EKC::EKColor3(0.5f, 0.0f, 0.5f, 0.9f));
    }
}

TEST(CloudPlotData, OnlyPlotNodesGiveFeatures)
{
    KVRResultData node = PlotNode("1,2,3");
    node.remark = "说明";
    {
        // A kind without a geometry still adds a feature, but the remark set above does not reach
        // its description.
        ReadBack noGeometry(node, 7);
        ASSERT_EQ(noGeometry.Count(), 1);
        ASSERT_NE(noGeometry.Feature(), nullptr);
        EXPECT_EQ(noGeometry.Geometry(), nullptr);
        EXPECT_STREQ(noGeometry.Feature()->GetDescription().Cstr(), "");
    }
    // The same node with another type adds nothing at all, not even an empty feature. KVRCloudPlot
    // must therefore be none of these values.
    for (int type : {0, 1, 2, 3, 5}) {
        SCOPED_TRACE(type);
        node.nodeType = type;
        ReadBack none(node, 0);
        EXPECT_EQ(none.Count(), 0);
    }

    // Appended after what the array held; an empty node name leaves the geometry's name empty.
    EKC::EKFeatureArray features;
    // ReadBack makes just one call on a private array, so this check for appending uses an array
    // of its own and has to release it by hand.
    AppendPlotFeature(PlotNode("1,2,3"), 0, features);
    AppendPlotFeature(PlotNode("1,2,3;4,5,6;7,8,9"), 2, features);
    ASSERT_EQ(features.GetSize(), 2);
    EXPECT_EQ(features[1]->GetGeometry()->GetType(), EKC::EKGeometry::GEO_POLYGON);
    EXPECT_STREQ(features[1]->GetGeometry()->GetName().Cstr(), "");
    EKC::ReleaseFeatures(features);
    // Releasing also empties the array, so no stale pointers remain in it.
    EXPECT_EQ(features.GetSize(), 0);
}
