/*
 * Checks how features get their look after loading: shapefile points become markers with label,
 * icon and picture balloon taken from attribute fields, and KML markers gain a text style where
 * they have none. The shapefile tests write a file, load it through the fixture and pass the
 * layer's features to StyleShpFeatures, which changes them in place; the other tests build their
 * features in memory. A layer's alias has to be set before styling, as it steers the choice of the
 * label field. The rest covers the default marker, the search for geometry kinds through nested
 * folders, and visibility.
 */
#include "layertoolfixture.h"
#include "treefixtures.h"

#include "window/kvrglobals.h"

#include "ekfeature.h"
#include "ekfeaturearray.h"
#include "ekfeaturefolder.h"
#include "ekfile.h"
#include "ekgeopoint3d.h"
#include "ekiconpointstyle3d.h"
#include "eklabel.h"
#include "eklabelstyle.h"
#include "ektextstyle.h"
#include "testfiles.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>

using namespace EKC;
using KVR::KVRLayerTool;
using LayerToolTest::LayerToolTest;
using TreeTest::MakeFeature;

namespace {

EKFeatureArray AllFeatures(EKLayer* layer)
{
    EKFeatureArray features;
    layer->GetAllFeature(features, false);
    return features;
}

// Gives null when the geometry has no style or one of another kind. The feature has to have a
// geometry.
EKMarkerStyle3D* MarkerStyle(const EKFeature* feature)
{
    return dynamic_cast<EKMarkerStyle3D*>(feature->GetGeometry()->GetStyle());
}

} // namespace

TEST_F(LayerToolTest, ShapefilePointsBecomeMarkersLabelledByTheirField)
{
    struct Case
    {
        const char* name;
        QStringList fields;
        QStringList values;
        const char* alias;
        const char* label; // null: no label
    };
    // A field that is not a known label name gives no label, and neither does a label field with
    // an empty value. Field names match in lower and upper case. With both ID and NAME present the
    // label is 7, the ID. An alias that names a field wins over NAME, so the last row shows 名 and
    // not n.
    const Case cases[] = {
        {"plain", {"kind"}, {"road"}, "", nullptr},
        {"lower", {"name"}, {"天安门"}, "", "天安门"},
        {"first", {"ID", "NAME"}, {"7", "n"}, "", "7"},
        {"empty", {"name"}, {""}, "", nullptr},
        {"alias", {"NAME", "名称"}, {"n", "名"}, "名称", "名"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Path(QString(c.name) + ".shp");
        ASSERT_TRUE(WriteShapefile(path, wkbPoint, c.fields, {{"POINT (116 39)", c.values}}));
        EKLayer* layer = AddLayer(path);
        ASSERT_NE(layer, nullptr);
        layer->SetAlias(c.alias);
        const EKFeatureArray features = AllFeatures(layer);
        ASSERT_EQ(features.GetSize(), 1);
        EKFeature* feature = features[0];
        ASSERT_NE(feature->GetGeometry(), nullptr);
        ASSERT_EQ(feature->GetGeometry()->GetType(), EKGeometry::GEO_POINT);

        // With false the points stay bare. Checking this before the second call shows that the
        // marker comes from the true argument and not from loading.
        KVRLayerTool::StyleShpFeatures(features, false);
        EXPECT_EQ(feature->GetGeometry()->GetType(), EKGeometry::GEO_POINT);
        KVRLayerTool::StyleShpFeatures(features, true);

        ASSERT_EQ(feature->GetGeometry()->GetType(), EKGeometry::GEO_MARKER);
        // The geometry is fetched anew, because styling has turned the point into a marker; the
        // coordinates have to carry over.
        const auto* marker = static_cast<const EKGeoMarker*>(feature->GetGeometry());
        EXPECT_DOUBLE_EQ(marker->GetX(), 116.0);
        EXPECT_DOUBLE_EQ(marker->GetY(), 39.0);
        ASSERT_NE(MarkerStyle(feature), nullptr);
        const EKLabel* label = marker->GetLabel();
        if (!c.label) {
            EXPECT_EQ(label, nullptr);
            continue;
        }
        ASSERT_NE(label, nullptr);
        EXPECT_STREQ(label->GetText().Cstr(), c.label);
        EXPECT_STREQ(marker->GetText().Cstr(), c.label);
        EXPECT_STREQ(marker->GetName().Cstr(), c.label);
        ASSERT_NE(label->GetStyle(), nullptr);
        EXPECT_EQ(label->GetStyle()->GetMaxVisibleDistance(), KVR::g_dMaxVisibleDistance);
        // Styling has to leave the feature marked for a new renderer and the bit of value 2 set in
        // its modify flag, or the change could go unnoticed.
        EXPECT_TRUE(feature->IsNeedRebuildRenderer());
        EXPECT_TRUE(feature->GetModifyFlag() & 2);
    }
}

TEST_F(LayerToolTest, FeaturesOfTwoLayersStyledTogetherTakeEachTheirOwnLabelField)
{
    const QString roads = Path("roads.shp");
    const QString sites = Path("sites.shp");
    ASSERT_TRUE(WriteShapefile(roads, wkbPoint, {"kind", "NAME"},
                               {{"POINT (116 39)", {"road", "甲"}}, {"POINT (117 39)", {"lane", "乙"}}}));
    ASSERT_TRUE(WriteShapefile(sites, wkbPoint, {"code", "NAME"}, {{"POINT (118 39)", {"c9", "n"}}}));
    EKLayer* roadLayer = AddLayer(roads);
    EKLayer* siteLayer = AddLayer(sites);
    ASSERT_NE(roadLayer, nullptr);
    ASSERT_NE(siteLayer, nullptr);
    // Without the alias, the site's NAME field would offer the label n; with it, c9 is expected.
    siteLayer->SetAlias("code");
    const EKFeatureArray road = AllFeatures(roadLayer);
    const EKFeatureArray site = AllFeatures(siteLayer);
    ASSERT_EQ(road.GetSize(), 2);
    ASSERT_EQ(site.GetSize(), 1);
    // Interleaved, so each change of layer and field list is seen.
    EKFeatureArray features;
    // The label field is the second one in roads but the first one in sites. Keeping the index
    // from the feature before would give n for the site and "lane" for the last road, instead of
    // c9 and 乙.
    features.Add(road[0]);
    features.Add(site[0]);
    features.Add(road[1]);

    KVRLayerTool::StyleShpFeatures(features, true);

    const char* labels[] = {"甲", "c9", "乙"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(labels[i]);
        const EKGeometry* geometry = features[i]->GetGeometry();
        ASSERT_EQ(geometry->GetType(), EKGeometry::GEO_MARKER);
        ASSERT_NE(geometry->GetLabel(), nullptr);
        EXPECT_STREQ(geometry->GetLabel()->GetText().Cstr(), labels[i]);
        EXPECT_STREQ(static_cast<const EKGeoMarker*>(geometry)->GetText().Cstr(), labels[i]);
    }
}

TEST_F(LayerToolTest, IconAndPictureFieldsOfShapefileFeatures)
{
    const QString path = Path("sites.shp");
    // Only a.png is created. The second feature names b.png, which does not exist, and so has to
    // end without an icon path.
    ASSERT_TRUE(TestSupport::WriteFile(Path("icons/a.png"), "png"));
    ASSERT_TRUE(WriteShapefile(path, wkbPoint, {"KVRA-ICON", "KVRA-IMAGE"},
                               {{"POINT (116 39)", {"'icons\\a.png'", "a.jpg;b.jpg;"}},
                                {"POINT (117 39)", {"'icons\\b.png'", "c.jpg"}},
                                {"POINT (118 39)", {"", ""}}}));
    EKLayer* layer = AddLayer(path);
    ASSERT_NE(layer, nullptr);
    const EKFeatureArray features = AllFeatures(layer);
    ASSERT_EQ(features.GetSize(), 3);
    // A description that is already there has to win over the picture field, so c.jpg must not
    // show up in it.
    features[1]->SetDescription("mine");

    KVRLayerTool::StyleShpFeatures(features, true);

    const QString header = "<![CDATA[<!-- <BALLOON><CONTENT_CX>800</CONTENT_CX><CONTENT_CY>600</CONTENT_CY>"
                           "<CONTENT_TYPE>KVRA-link</CONTENT_TYPE><SHOW_MODE>balloonex</SHOW_MODE>-->";
    const QString common = QString::fromUtf8(EKFile::GetModulePath("Common").Cstr());
    // The picture field is handed to the page as one piece, semicolons included, rather than split
    // into single pictures.
    EXPECT_EQ(QString::fromUtf8(features[0]->GetDescription().Cstr()),
              header + common + "Resource/Page/pic_route.html?URL=a.jpg;b.jpg;]]>");
    EXPECT_TRUE(QFile::exists(common + "Resource/Page/pic_route.html"));
    EXPECT_STREQ(features[1]->GetDescription().Cstr(), "mine");
    EXPECT_STREQ(features[2]->GetDescription().Cstr(), "");

    // The quoted 'icons\a.png' loses its quotes, gets forward slashes and is resolved against the
    // shapefile's folder. A missing file and an empty field both leave the path empty.
    const char* icons[] = {"icons/a.png", nullptr, nullptr};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(MarkerStyle(features[i]), nullptr);
        const QString icon = QString::fromUtf8(MarkerStyle(features[i])->GetIconPath().Cstr());
        EXPECT_EQ(icon, icons[i] ? Path(icons[i]) : QString());
    }
}

TEST_F(LayerToolTest, IconFieldLeavesAnEqualPathAndNonMarkers)
{
    ASSERT_TRUE(TestSupport::WriteFile(Path("icons/a.png"), "png"));
    const QString path = Path("marks.shp");
    // Square brackets around the path are dropped just as the single quotes are in the test above.
    ASSERT_TRUE(WriteShapefile(path, wkbPoint, {"KVRA-ICON"}, {{"POINT (116 39)", {"[icons\\a.png]"}}}));
    EKLayer* layer = AddLayer(path);
    ASSERT_NE(layer, nullptr);
    const EKFeatureArray features = AllFeatures(layer);
    ASSERT_EQ(features.GetSize(), 1);

    // A bare point has no icon to change.
    KVRLayerTool::ApplyIconField(features[0]);
    EXPECT_EQ(features[0]->GetGeometry()->GetType(), EKGeometry::GEO_POINT);

    KVRLayerTool::StyleShpFeatures(features, true);
    ASSERT_NE(MarkerStyle(features[0]), nullptr);
    EXPECT_EQ(QString::fromUtf8(MarkerStyle(features[0])->GetIconPath().Cstr()), Path("icons/a.png"));
    // The same path in other letters is left as it is.
    const QByteArray upper = Path("ICONS/A.PNG").toUtf8();
    // The field still says icons\a.png. Comparing without regard to case finds the two paths
    // equal, so the upper-case spelling has to survive the call; a case-sensitive comparison would
    // rewrite it.
    MarkerStyle(features[0])->SetIconPath(upper.constData());
    KVRLayerTool::ApplyIconField(features[0]);
    EXPECT_STREQ(MarkerStyle(features[0])->GetIconPath().Cstr(), upper.constData());
}

TEST(LayerFeatureStyles, KmlMarkersGetATextStyleOnlyWhenMissing)
{
    auto styled = MakeFeature(EKGeometry::GEO_MARKER, "styled");
    EKMarkerStyle3D own;
    EKTextStyle text;
    // The size of 9 differs from the default of 20 that is given to markers without a text style,
    // so an overwritten style would show.
    text.SetFontSize(9);
    own.SetTextStyleCopy(&text);
    styled->GetGeometry()->SetStyleCopy(&own);
    auto iconOnly = MakeFeature(EKGeometry::GEO_MARKER, "icon");
    EKMarkerStyle3D bare;
    bare.SetIconPath("a.png");
    iconOnly->GetGeometry()->SetStyleCopy(&bare);
    auto folder = std::make_unique<EKFeatureFolder>();
    // The folder's list takes the marker over from the unique_ptr. It is reached only through the
    // folder, which shows that styling descends into folders.
    folder->GetFeatureList()->Add(MakeFeature(EKGeometry::GEO_MARKER, "inside").release());
    auto line = MakeFeature(EKGeometry::GEO_POLYLINE, "line");

    EKFeatureArray features;
    features.Add(styled.get());
    features.Add(iconOnly.get());
    features.Add(folder.get());
    features.Add(line.get());
    // A null entry has to be skipped without stopping the run.
    features.Add(nullptr);
    KVRLayerTool::StyleKmlFeatures(features);

    EXPECT_EQ(MarkerStyle(styled.get())->GetTextStyle()->GetFontSize(), 9);
    // Adding the text style has to extend the existing marker style; putting a fresh one in its
    // place would lose the icon.
    EXPECT_STREQ(MarkerStyle(iconOnly.get())->GetIconPath().Cstr(), "a.png");
    EKFeatureArray inside;
    folder->GetFeatureArray(inside);
    ASSERT_EQ(inside.GetSize(), 1);
    // One marker had a style without text and the other was given no style here at all; both have
    // to end with the same default font.
    for (const EKFeature* feature : {static_cast<const EKFeature*>(iconOnly.get()), static_cast<const EKFeature*>(inside[0])}) {
        SCOPED_TRACE(feature->GetName().Cstr());
        ASSERT_NE(MarkerStyle(feature), nullptr);
        const EKTextStyle* added = MarkerStyle(feature)->GetTextStyle();
        ASSERT_NE(added, nullptr);
        EXPECT_STREQ(added->GetFaceName().Cstr(), "宋体");
        EXPECT_EQ(added->GetFontSize(), 20);
    }
    // Only markers are styled, so the line keeps having no style.
    EXPECT_EQ(line->GetGeometry()->GetStyle(), nullptr);
}

TEST(LayerFeatureStyles, DefaultMarkerCarriesTheProgramIcon)
{
    // The caller owns the returned marker. Here the unique_ptr frees it; other tests hand it to a
    // feature with SetGeometryDirectly.
    std::unique_ptr<EKGeoMarker> marker(
        KVRLayerTool::CreateDefaultMarker("站点", EKPoint3d(116.0, 39.0, 10.0), EKGeometry::ALTITUDE_ABSOLUTE));
    ASSERT_NE(marker, nullptr);
    EXPECT_STREQ(marker->GetText().Cstr(), "站点");
    EXPECT_STREQ(marker->GetName().Cstr(), "站点");
    EXPECT_EQ(marker->GetAltitudeMode(), EKGeometry::ALTITUDE_ABSOLUTE);
    EXPECT_EQ(marker->GetPosition(), EKPoint3d(116.0, 39.0, 10.0));
    const auto* style = dynamic_cast<const EKMarkerStyle3D*>(marker->GetStyle());
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->GetIconPath(), EKFile::GetAppPath() + "Resource/image/DefaultIcon.png");
    // The path alone is not enough: the picture has to be deployed next to the program for the
    // test to pass.
    EXPECT_TRUE(QFile::exists(QString::fromUtf8(style->GetIconPath().Cstr())));
    EXPECT_EQ(style->GetIconScale(), 1.0f);
    const EKTextStyle* text = style->GetTextStyle();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetAlign(), 5);
    EXPECT_EQ(text->GetFontSize(), 20);
    EXPECT_STREQ(text->GetFaceName().Cstr(), "宋体");
    EXPECT_EQ(text->GetFontWeight(), 20);
    EXPECT_EQ(text->GetFontOutlineWeight(), 100);
}

TEST(LayerFeatureStyles, GeometryKindsThroughFolders)
{
    struct Case
    {
        const char* name;
        std::vector<int> topLevel; // 1 is a folder holding the inner kinds
        std::vector<int> inFolder;
        bool marker, line, polygon, mixed;
    };
    // The numbers are geometry types: 301 counts as marker, 302 as line and 303 as polygon. A bare
    // point, 300, sets none of the flags, so points with polygons are not mixed. In the last row
    // 302 gives the line and the folder gives the polygon, which makes two kinds and therefore
    // mixed.
    const Case cases[] = {
        {"empty", {}, {}, false, false, false, false},
        {"marker", {301}, {}, true, false, false, false},
        {"folder of lines and a marker", {1, 301}, {302, 302}, true, true, false, true},
        {"points and polygons", {300, 303}, {}, false, false, true, false},
        {"nested polygon", {302, 1}, {1, 303}, false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The array is filled with raw pointers, so this vector keeps the top-level features alive
        // until the checks are done.
        std::vector<std::unique_ptr<EKFeature>> owned;
        EKFeatureArray features;
        for (int type : c.topLevel) {
            if (type != 1) {
                owned.push_back(MakeFeature(type, "f"));
                features.Add(owned.back().get());
                continue;
            }
            auto folder = std::make_unique<EKFeatureFolder>();
            for (int inner : c.inFolder) {
                if (inner == 1) {
                    // A 1 inside the folder stands for a second level, holding a single polygon,
                    // so the search has to go deeper than one folder.
                    auto sub = new EKFeatureFolder();
                    sub->GetFeatureList()->Add(MakeFeature(303, "deep").release());
                    folder->GetFeatureList()->Add(sub);
                }
                else {
                    folder->GetFeatureList()->Add(MakeFeature(inner, "in").release());
                }
            }
            // The address has to be taken before the move on the next line, which leaves folder
            // null.
            features.Add(folder.get());
            owned.push_back(std::move(folder));
        }
        // The flags start as true so that the empty row fails unless GetGeometryKinds clears them
        // itself.
        bool marker = true, line = true, polygon = true;
        KVRLayerTool::GetGeometryKinds(features, marker, line, polygon);
        EXPECT_EQ(marker, c.marker);
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(polygon, c.polygon);
        EXPECT_EQ(KVRLayerTool::HasMixedGeometryType(features), c.mixed);
    }
}

TEST(LayerFeatureStyles, FeaturesShownOrHidden)
{
    auto shown = MakeFeature(301, "shown");
    // One feature starts out invisible, so the first call has to change it and leave the other as
    // it was. The null entry between them must not keep the second from being reached.
    auto hidden = MakeFeature(301, "hidden", false);
    EKFeatureArray features;
    features.Add(shown.get());
    features.Add(nullptr);
    features.Add(hidden.get());
    KVRLayerTool::SetFeaturesVisible(features, true);
    EXPECT_TRUE(shown->IsVisible());
    EXPECT_TRUE(hidden->IsVisible());
    KVRLayerTool::SetFeaturesVisible(features, false);
    EXPECT_FALSE(shown->IsVisible());
    EXPECT_FALSE(hidden->IsVisible());
}
