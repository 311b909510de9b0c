/*
 * Checks the tables and rules by which features get their kind, icon and style in the tree. The
 * main call is SetFeatureItemType, which sets the item's kind and also alters the feature: a point
 * becomes a marker, and colours and text sizes are brought to one scale. The helpers build
 * geometries with a single style and read the style back through casts. Most checks run over case
 * tables and need no tree widget. The last test covers the predicates that sort kinds into groups.
 */
#include "model/kvrtreewidgetmodel.h"
#include "tool/kvrtreewidgettool.h"
#include "widget/kvrqtreewidgetitem.h"
#include "widget/kvrtreeitemkinds.h"

#include "treefixtures.h"

#include "ekfile.h"
#include "ekiconpointstyle3d.h"
#include "ekpolygonstyle3d.h"
#include "eksimplelinestyle3d.h"
#include "ektextstyle.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

using namespace EKC;
using namespace KVR;
using TreeTest::IconImage;
using TreeTest::MakeFeature;
using TreeTest::ResourceImage;

namespace {

void ExpectColor(const EKColor3& color, float r, float g, float b, float a)
{
    // Compared with a tolerance of a few float steps, because values such as 128/255 have no exact
    // float form.
    EXPECT_FLOAT_EQ(color.r, r);
    EXPECT_FLOAT_EQ(color.g, g);
    EXPECT_FLOAT_EQ(color.b, b);
    EXPECT_FLOAT_EQ(color.a, a);
}

// The text style is handed on to the marker style and that to the marker, so the caller must not
// delete it. A null text gives a marker that has a style but no text style.
EKGeoMarker* MarkerWithText(EKTextStyle* text)
{
    auto* marker = new EKGeoMarker();
    auto* style = new EKMarkerStyle3D();
    style->SetTextStyleDirectly(text);
    marker->SetStyleDirectly(style);
    return marker;
}

// Sets only scale and size and leaves the colours at their defaults, so a size case does not
// depend on the colour rule.
EKTextStyle* TextStyle(float scale, double size)
{
    auto* text = new EKTextStyle();
    text->SetScale(scale);
    text->SetFontSize(size);
    return text;
}

EKTextStyle* TextStyleColored(const EKColor3& fore, const EKColor3& outline)
{
    auto* text = new EKTextStyle();
    text->SetForeColor(fore);
    text->SetOutLineColor(outline);
    return text;
}

// Null if the geometry has no marker style or that style has no text style. Cases where either was
// missing at first assert on the result before using it.
const EKTextStyle* TextOf(const EKGeometry& geometry)
{
    auto* style = dynamic_cast<const EKMarkerStyle3D*>(geometry.GetStyle());
    return style ? style->GetTextStyle() : nullptr;
}

EKGeoPolyline3D* LineColored(const EKColor3& color)
{
    auto* line = new EKGeoPolyline3D();
    auto* style = new EKSimpleLineStyle3D();
    style->SetLineColor(color);
    line->SetStyleDirectly(style);
    return line;
}

// The outline is a line style of its own inside the polygon style, so fill and outline can be
// given in different ranges.
EKGeoPolygon3D* PolygonColored(const EKColor3& fill, const EKColor3& outline)
{
    auto* polygon = new EKGeoPolygon3D();
    auto* style = new EKSimplePolygonStyle3D();
    style->SetFillColor(fill);
    auto* outlineStyle = new EKSimpleLineStyle3D();
    outlineStyle->SetLineColor(outline);
    style->SetOutlineStyleDirectly(outlineStyle);
    polygon->SetStyleDirectly(style);
    return polygon;
}

// Needs a polygon style with a simple line outline, as PolygonColored makes, since neither cast is
// checked. The reference points into the geometry's style and lasts no longer than that does.
const EKColor3& OutlineOf(const EKGeometry& geometry)
{
    auto* style = dynamic_cast<const EKPolygonStyle3D*>(geometry.GetStyle());
    return dynamic_cast<const EKSimpleLineStyle3D*>(style->GetOutlineStyle())->GetLineColor();
}

// Like OutlineOf, it relies on the style being there and refers to a colour inside it.
const EKColor3& FillOf(const EKGeometry& geometry)
{
    return dynamic_cast<const EKSimplePolygonStyle3D*>(geometry.GetStyle())->GetFillColor();
}

} // namespace

TEST(TreeFeatureKinds, GeometryTypeGivesKind)
{
    struct Case
    {
        int nGeometryType;
        int nKind;
    };
    // Within each block the kind runs along with the type: 300 to 318 give the type minus 276, so
    // 302 gives 26, and 400 to 410 give the type minus 357, so 405 gives 48. The rows marked -1
    // include the values just past the ends, such as 319, 411 and 522.
    const Case cases[] = {{0, 18}, {1, 19}, {200, 20}, {203, 23}, {300, 24}, {301, 25}, {302, 26}, {303, 27},
        {304, 28}, {305, 29}, {306, 30}, {318, 42}, {400, 43}, {405, 48}, {409, 52}, {410, 53}, {500, 54},
        {521, 75},
        // Outside the table: the item keeps its kind.
        {522, -1}, {999, -1}, {319, -1}, {411, -1}, {499, -1}, {-1, -1}};
    KVRTreeWidgetTool tool;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nGeometryType);
        // Starting from two different kinds shows that an unknown type really leaves the kind
        // alone. With 0 only, a tool that reset the kind to 0 would pass as well.
        for (int nPrevious : {0, int(KVRIK_FOLDER)}) {
            // A new feature for each pass, since the call may swap its geometry: after the first
            // pass a point of type 300 would be a marker of type 301.
            auto feature = MakeFeature(c.nGeometryType, "f");
            KVRQTreeWidgetItem item;
            item.SetType(nPrevious);
            tool.SetFeatureItemType(feature.get(), &item);
            EXPECT_EQ(item.GetType(), c.nKind < 0 ? nPrevious : c.nKind);
        }
    }
}

TEST(TreeFeatureKinds, FeatureWithoutGeometryOrNullsChangeNothing)
{
    KVRTreeWidgetTool tool;
    EKFeature feature;
    KVRQTreeWidgetItem item;
    // A kind other than the default, so that any write to the item would be noticed.
    item.SetType(KVRIK_FOLDER);
    tool.SetFeatureItemType(&feature, &item);
    tool.SetFeatureItemType(nullptr, &item);
    tool.SetFeatureItemType(&feature, nullptr);
    EXPECT_EQ(item.GetType(), KVRIK_FOLDER);
}

TEST(TreeFeatureKinds, PointBecomesMarkerWithDefaultIcon)
{
    auto* point = new EKGeoPoint3D(116.5, 39.75, 42.0);
    // Set so that the check below can show the altitude mode being carried over along with the
    // coordinates.
    point->SetAltitudeMode(EKGeometry::ALTITUDE_ABSOLUTE);
    auto feature = MakeFeature(point, "测量点");
    KVRQTreeWidgetItem item;
    KVRTreeWidgetTool().SetFeatureItemType(feature.get(), &item);

    EXPECT_EQ(item.GetType(), KVRIK_POINT);
    // Fetched again from the feature, because the call puts a marker in the place of the point.
    // The old pointer is not used after it.
    auto* marker = dynamic_cast<EKGeoMarker*>(feature->GetGeometry());
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->GetType(), EKGeometry::GEO_MARKER);
    EXPECT_STREQ(marker->GetName().Cstr(), "测量点");
    EXPECT_DOUBLE_EQ(marker->GetX(), 116.5);
    EXPECT_DOUBLE_EQ(marker->GetY(), 39.75);
    EXPECT_DOUBLE_EQ(marker->GetZ(), 42.0);
    EXPECT_EQ(marker->GetAltitudeMode(), EKGeometry::ALTITUDE_ABSOLUTE);
    auto* style = dynamic_cast<EKMarkerStyle3D*>(marker->GetStyle());
    ASSERT_NE(style, nullptr);
    EXPECT_STREQ(style->GetIconPath().Cstr(), (EKFile::GetAppPath() + "Resource/image/DefaultIcon.png").Cstr());
}

TEST(TreeFeatureKinds, StylesAreNormalisedOnce)
{
    struct Case
    {
        const char* pszName;
        // Returns a new geometry each time, which the feature then takes over.
        std::function<EKGeometry*()> make;
        // Runs after the first and again after the second call, so it must describe a state that
        // the normalising does not change any more.
        std::function<void(const EKGeometry&)> check;
    };
    // The same red in both ranges. Both must come out as 1, 0, 0, 1: the first by conversion, the
    // second by being left alone.
    const EKColor3 byteRed(255, 0, 0, 255);
    const EKColor3 unitRed(1, 0, 0, 1);
    const Case cases[] = {
        {"marker text scale 2, size 10", [] { return MarkerWithText(TextStyle(2.0f, 10.0)); },
            [](const EKGeometry& g) {
                ASSERT_NE(TextOf(g), nullptr);
                // Size 10 at scale 2 ends as 40, four times the size and not twice. The scale is
                // set to 1 along with it, and a text at scale 1 keeps its size, so the second call
                // does not enlarge it again.
                EXPECT_DOUBLE_EQ(TextOf(g)->GetFontSize(), 40.0);
                EXPECT_FLOAT_EQ(TextOf(g)->GetScale(), 1.0f);
            }},
        {"marker text scale 1 keeps its size", [] { return MarkerWithText(TextStyle(1.0f, 10.0)); },
            [](const EKGeometry& g) { EXPECT_DOUBLE_EQ(TextOf(g)->GetFontSize(), 10.0); }},
        {"marker text colours 0-255", [&] { return MarkerWithText(TextStyleColored(byteRed, EKColor3(0, 0, 255, 128))); },
            [](const EKGeometry& g) {
                ExpectColor(TextOf(g)->GetForeColor(), 1, 0, 0, 1);
                // Each component is divided by 255, alpha included: 128 becomes about 0.502.
                ExpectColor(TextOf(g)->GetOutLineColor(), 0, 0, 1, 128 / 255.0f);
            }},
        {"marker text colours 0-1", [&] { return MarkerWithText(TextStyleColored(unitRed, EKColor3(0, 0, 0.5f, 1))); },
            [](const EKGeometry& g) {
                // No component is above 1, so the colour counts as converted already. Dividing
                // again would turn it almost black.
                ExpectColor(TextOf(g)->GetForeColor(), 1, 0, 0, 1);
                ExpectColor(TextOf(g)->GetOutLineColor(), 0, 0, 0.5f, 1);
            }},
        {"marker text colour beyond any range", [] {
             // Components are limited to 0 to 255 and cut to whole numbers before the division:
             // 1e30 becomes 255 and then 1, 127.9 becomes 127 and then about 0.498, and -5 becomes
             // 0.
             return MarkerWithText(TextStyleColored(EKColor3(1e30f, 127.9f, -5, 1e30f), EKColor3()));
         },
            [](const EKGeometry& g) { ExpectColor(TextOf(g)->GetForeColor(), 1, 127 / 255.0f, 0, 1); }},
        {"marker style without text style", [] { return MarkerWithText(nullptr); },
            [](const EKGeometry& g) {
                // A missing text style is created with a fixed face, size 20 and scale 1. As the
                // scale is 1, the second call leaves the size at 20.
                ASSERT_NE(TextOf(g), nullptr);
                EXPECT_STREQ(TextOf(g)->GetFaceName().Cstr(), "宋体");
                EXPECT_DOUBLE_EQ(TextOf(g)->GetFontSize(), 20.0);
                EXPECT_FLOAT_EQ(TextOf(g)->GetScale(), 1.0f);
            }},
        {"marker without style", [] { return new EKGeoMarker(); },
            [](const EKGeometry& g) {
                // With no style at all the marker gets both the marker style and the same default
                // text style.
                ASSERT_NE(TextOf(g), nullptr);
                EXPECT_STREQ(TextOf(g)->GetFaceName().Cstr(), "宋体");
                EXPECT_DOUBLE_EQ(TextOf(g)->GetFontSize(), 20.0);
                EXPECT_FLOAT_EQ(TextOf(g)->GetScale(), 1.0f);
            }},
        {"empty marker text takes the name", [] { return MarkerWithText(new EKTextStyle()); },
            [](const EKGeometry& g) { EXPECT_STREQ(static_cast<const EKGeoMarker&>(g).GetText().Cstr(), "名称"); }},
        {"marker text stays", [] {
             EKGeoMarker* marker = MarkerWithText(new EKTextStyle());
             // Only an empty text is filled from the feature's name. This one is set beforehand
             // and must survive both calls.
             marker->SetText("caption");
             return marker;
         },
            [](const EKGeometry& g) { EXPECT_STREQ(static_cast<const EKGeoMarker&>(g).GetText().Cstr(), "caption"); }},
        {"line colour 0-255", [&] { return LineColored(byteRed); },
            [](const EKGeometry& g) {
                ExpectColor(static_cast<const EKSimpleLineStyle3D*>(g.GetStyle())->GetLineColor(), 1, 0, 0, 1);
            }},
        {"line colour 0-1", [&] { return LineColored(EKColor3(1, 0, 0.25f, 0.5f)); },
            [](const EKGeometry& g) {
                // The largest component is exactly 1, which still belongs to the 0 to 1 range, so
                // 0.25 and 0.5 stay as they are.
                ExpectColor(static_cast<const EKSimpleLineStyle3D*>(g.GetStyle())->GetLineColor(), 1, 0, 0.25f, 0.5f);
            }},
        {"polygon fill and outline 0-255", [&] { return PolygonColored(EKColor3(0, 0, 255, 255), byteRed); },
            [](const EKGeometry& g) {
                // The fill is in the 0 to 255 range, so both colours are converted. On the second
                // call the fill is already in range and neither is touched.
                ExpectColor(FillOf(g), 0, 0, 1, 1);
                ExpectColor(OutlineOf(g), 1, 0, 0, 1);
            }},
        {"polygon fill 0-1 leaves the outline", [&] { return PolygonColored(EKColor3(0, 0, 1, 1), byteRed); },
            [](const EKGeometry& g) {
                // The fill alone decides for both colours: it is within 0 to 1 here, so the
                // outline keeps its 255.
                ExpectColor(FillOf(g), 0, 0, 1, 1);
                ExpectColor(OutlineOf(g), 255, 0, 0, 255);
            }},
        {"polygon without style", [] { return new EKGeoPolygon3D(); },
            [](const EKGeometry& g) { EXPECT_EQ(g.GetStyle(), nullptr); }},
    };
    KVRTreeWidgetTool tool;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // The name given here is the one that the case with the empty marker text expects to find.
        auto feature = MakeFeature(c.make(), "名称");
        KVRQTreeWidgetItem item;
        tool.SetFeatureItemType(feature.get(), &item);
        c.check(*feature->GetGeometry());
        // Shown a second time, nothing moves further.
        tool.SetFeatureItemType(feature.get(), &item);
        c.check(*feature->GetGeometry());
    }
}

TEST(TreeFeatureKinds, IconsOfGeometriesAndKinds)
{
    // No row in either table expects the folder icon, so it serves as the mark of an icon that was
    // left alone.
    const QImage sentinel = ResourceImage(KVRTreeWidgetTool::FolderIconPath);
    struct Case
    {
        int nValue;
        const char* pszIcon; // null: the icon stays
    };
    const Case geometryCases[] = {{302, KVRTreeWidgetTool::LineIconPath}, {301, KVRTreeWidgetTool::MarkerIconPath},
        {303, KVRTreeWidgetTool::PolygonIconPath}, {405, KVRTreeWidgetTool::PolygonIconPath},
        {305, KVRTreeWidgetTool::ModelIconPath}, {1, KVRTreeWidgetTool::MultiGeometryIconPath}, {300, nullptr},
        {304, nullptr}, {0, nullptr}, {522, nullptr}};
    KVRTreeWidgetTool tool;
    for (const Case& c : geometryCases) {
        SCOPED_TRACE(c.nValue);
        // The geometry belongs to the test and not to a feature, as choosing an icon needs the
        // geometry only.
        std::unique_ptr<EKGeometry> geometry(TreeTest::MakeGeometry(c.nValue));
        QIcon icon(QString::fromLatin1(KVRTreeWidgetTool::FolderIconPath));
        tool.SetGeometryIcon(geometry.get(), icon);
        EXPECT_EQ(IconImage(icon), c.pszIcon ? ResourceImage(c.pszIcon) : sentinel);
    }
    QIcon untouched;
    // A null geometry is accepted, and the icon passed in stays null.
    tool.SetGeometryIcon(nullptr, untouched);
    EXPECT_TRUE(untouched.isNull());

    // The two tables differ for one geometry: type 405 gets the polygon icon when asked by
    // geometry, but its kind 48 gets none when asked by kind.
    const Case kindCases[] = {{19, KVRTreeWidgetTool::MultiGeometryIconPath}, {25, KVRTreeWidgetTool::MarkerIconPath},
        {26, KVRTreeWidgetTool::LineIconPath}, {27, KVRTreeWidgetTool::PolygonIconPath},
        {29, KVRTreeWidgetTool::ModelIconPath}, {24, nullptr}, {28, nullptr}, {48, nullptr}, {17, nullptr}};
    for (const Case& c : kindCases) {
        SCOPED_TRACE(c.nValue);
        QIcon icon(QString::fromLatin1(KVRTreeWidgetTool::FolderIconPath));
        tool.SetIconByType(c.nValue, icon);
        EXPECT_EQ(IconImage(icon), c.pszIcon ? ResourceImage(c.pszIcon) : sentinel);

        KVRQTreeWidgetItem item;
        item.SetType(KVRIK_FOLDER);
        tool.SetDrawnItemType(c.nValue, &item);
        // A drawn item takes only the kinds that have an icon in this table. For 24, 28, 48 and 17
        // it stays a folder.
        EXPECT_EQ(item.GetType(), c.pszIcon ? c.nValue : int(KVRIK_FOLDER));
    }

    QIcon layerIcon;
    tool.SetLayerIcon(QStringLiteral("any.shp"), layerIcon);
    EXPECT_EQ(IconImage(layerIcon), ResourceImage(KVRTreeWidgetTool::LayerIconPath));
}

TEST(TreeFeatureKinds, TreeIconsAreDistinctPictures)
{
    const char* const paths[] = {KVRTreeWidgetTool::FolderIconPath, KVRTreeWidgetTool::LayerIconPath,
        KVRTreeWidgetTool::TerrainIconPath, KVRTreeWidgetTool::MarkerIconPath, KVRTreeWidgetTool::LineIconPath,
        KVRTreeWidgetTool::PolygonIconPath, KVRTreeWidgetTool::ModelIconPath,
        KVRTreeWidgetTool::MultiGeometryIconPath};
    QList<QImage> images;
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        const QImage image = ResourceImage(path);
        // A resource that cannot be loaded stops the test here, before its empty image could be
        // compared with the others.
        ASSERT_FALSE(image.isNull());
        // Each picture is compared with those collected before it, so in the end every pair has
        // been compared once.
        EXPECT_FALSE(images.contains(image));
        images.append(image);
        // Both spellings of a resource path reach the same file.
        QString slashed = QString::fromLatin1(path);
        // A path of the form :/name becomes ://name, and the icon loaded from it must be the same
        // picture.
        slashed.insert(1, QLatin1Char('/'));
        EXPECT_EQ(IconImage(QIcon(slashed)), image);
    }
}

TEST(TreeFeatureKinds, KindGroups)
{
    const std::set<int> layers{4, 6, 9, 10, 11, 12, 13};
    const std::set<int> terrains{5, 7, 15};
    // Both owner kinds are also in the set of layers, so an item of kind 10 or 12 has to answer
    // yes to both questions.
    const std::set<int> owners{10, 12};
    const std::set<int> copyable{19, 24, 25, 26, 27, 29, 48};
    // The range goes past both ends of the kinds that geometry types give, the highest of which is
    // 75. A kind that is in no set must be refused by every predicate.
    for (int nKind = -1; nKind <= 80; ++nKind) {
        SCOPED_TRACE(nKind);
        EXPECT_EQ(IsLayerItemKind(nKind), layers.count(nKind) == 1);
        EXPECT_EQ(IsTerrainItemKind(nKind), terrains.count(nKind) == 1);
        EXPECT_EQ(IsFeatureOwnerItemKind(nKind), owners.count(nKind) == 1);
        EXPECT_EQ(IsCopyableFeatureKind(nKind), copyable.count(nKind) == 1);
        // Kind 52 can be deleted but not copied; apart from it the two groups are the same.
        EXPECT_EQ(IsDeletableFeatureKind(nKind), copyable.count(nKind) == 1 || nKind == 52);
        // Multi-selection asks the model about items of every kind.
        KVRQTreeWidgetItem item;
        item.SetType(nKind);
        EXPECT_EQ(KVRTreeWidgetModel::IsLayerItem(&item), layers.count(nKind) == 1);
    }
    // A null item is allowed and is no layer.
    EXPECT_FALSE(KVRTreeWidgetModel::IsLayerItem(nullptr));
}
