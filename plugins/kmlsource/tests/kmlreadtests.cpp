/*
 * Feeds short KML texts to the plug-in and checks the features, styles and geometries it builds
 * from them. Each test writes its text to a file in a temporary folder, reads that file and walks
 * down from the returned list through folders to a geometry and its style. Relative image and
 * model links are expected as full paths below that same folder, so the file's place matters as
 * much as its text. The plug-in stays alive for the whole test, which lets some tests ask it for
 * IDs and its opened state after reading.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include "ekcamerastate.h"
#include "ekcolor3.h"
#include "ekextrudestyle.h"
#include "ekfeaturefolder.h"
#include "ekgeoentity.h"
#include "ekgeogroundoverlay.h"
#include "ekfeature.h"
#include "ekfeaturelist.h"
#include "ekgeopoint3d.h"
#include "ekgeopolygon3d.h"
#include "ekgeopolyline3d.h"
#include "ekiconpointstyle3d.h"
#include "ekkmlsourceplugin.h"
#include "ekpolygonstyle3d.h"
#include "eksimplelinestyle3d.h"
#include "ektextstyle.h"
#include "ektextureparam.h"
#include "testfiles.h"

using namespace EKC;

namespace {

// Writes the KML text into a temporary folder and reads it with a fresh plug-in.
class KmlReadTest : public ::testing::Test
{
protected:
    // The caller owns the returned list, which is null when reading fails. Every call writes the
    // same doc.kml, so a second text in one test replaces the first. The write is checked with
    // EXPECT because ASSERT cannot be used in a function that returns a value.
    std::unique_ptr<EKFeatureList> ReadText(const char* text)
    {
        const QString path = m_dir.path() + "/doc.kml";
        EXPECT_TRUE(TestSupport::WriteFile(path, QByteArray(text)));
        return std::unique_ptr<EKFeatureList>(m_plugin.Read(EKString(path.toStdString()), ""));
    }

    // Removed with its content when the test ends. Expected link targets are built from its path.
    QTemporaryDir m_dir;
    EKKmlSourcePlugin m_plugin;
};

// Turns colour parts from 0..1 into "r,g,b,a" with 0..255 numbers. Adding 0.5 before the cut
// rounds to the nearest: a float holding 127/255 may give 126.99999, which would otherwise print
// as 126.
std::string Rgba(const EKColor3& c)
{
    return std::to_string(int(c.r * 255 + 0.5)) + "," + std::to_string(int(c.g * 255 + 0.5)) + "," +
           std::to_string(int(c.b * 255 + 0.5)) + "," + std::to_string(int(c.a * 255 + 0.5));
}

} // namespace

// A placemark straight below the root gets no folder around it. Its name is set on the feature and
// also becomes the marker's text, and IDs start at 1, so the highest ID after one feature is 1.
TEST_F(KmlReadTest, RootPlacemarkIsOneFeatureWithIdOne)
{
    auto list = ReadText("<kml><Placemark><name>P</name><Point><coordinates>1,2,3</coordinates></Point>"
                         "</Placemark></kml>");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->GetCount(), 1);
    EKFeature* f = list->GetAt(0);
    EXPECT_EQ(f->GetType(), EKFeature::TYPE_FEATURE);
    EXPECT_EQ(f->GetID(), 1);
    EXPECT_EQ(f->GetName(), "P");
    auto* marker = dynamic_cast<EKGeoMarker*>(f->GetGeometry());
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->GetText(), "P");
    EXPECT_DOUBLE_EQ(marker->GetX(), 1);
    EXPECT_DOUBLE_EQ(marker->GetY(), 2);
    EXPECT_DOUBLE_EQ(marker->GetZ(), 3);
    EXPECT_EQ(m_plugin.GetMaxID(), 1);
}

// IDs are given from the top down: the folder made for the Document takes 1 before its placemarks
// take 2 and 3.
TEST_F(KmlReadTest, DocumentBecomesFolderBeforeItsChildren)
{
    auto list = ReadText("<kml><Document>"
                         "<Placemark><Point><coordinates>1,2</coordinates></Point></Placemark>"
                         "<Placemark><Point><coordinates>3,4</coordinates></Point></Placemark>"
                         "</Document></kml>");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->GetCount(), 1);
    auto* folder = dynamic_cast<EKFeatureFolder*>(list->GetAt(0));
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->GetID(), 1);
    ASSERT_EQ(folder->GetFeatureList()->GetCount(), 2);
    EXPECT_EQ(folder->GetFeatureList()->GetAt(0)->GetID(), 2);
    EXPECT_EQ(folder->GetFeatureList()->GetAt(1)->GetID(), 3);
}

// A folder's own visibility flag does not decide; it shows when a child shows. The third folder
// says 0, but its placemark has no visibility element and counts as visible, so the folder ends up
// visible.
TEST_F(KmlReadTest, FolderVisibilityFollowsItsChildren)
{
    auto list = ReadText("<kml><Document>"
                         "<Folder><visibility>1</visibility>"
                         "<Placemark><visibility>0</visibility><Point><coordinates>1,2</coordinates></Point></Placemark>"
                         "</Folder>"
                         "<Folder><visibility>1</visibility></Folder>"
                         "<Folder><visibility>0</visibility>"
                         "<Placemark><Point><coordinates>1,2</coordinates></Point></Placemark>"
                         "</Folder>"
                         "</Document></kml>");
    ASSERT_TRUE(list);
    EKFeatureList* children = static_cast<EKFeatureFolder*>(list->GetAt(0))->GetFeatureList();
    ASSERT_EQ(children->GetCount(), 3);
    EXPECT_FALSE(children->GetAt(0)->IsVisible()); // all children hidden
    EXPECT_FALSE(children->GetAt(1)->IsVisible()); // empty
    EXPECT_TRUE(children->GetAt(2)->IsVisible());  // a visible child wins over its own flag
}

// The placemark is read before the style it names, and the style sits in a sibling Document. The
// link can be resolved only if shared styles are known for the whole file, not just for the
// enclosing Document or the part read so far.
TEST_F(KmlReadTest, StyleUrlFindsStyleDefinedLaterInAnotherDocument)
{
    auto list = ReadText("<kml><Document>"
                         "<Document><Placemark><styleUrl>#a</styleUrl><LineString><coordinates>0,0 1,1</coordinates>"
                         "</LineString></Placemark></Document>"
                         "<Document><Style id=\"a\"><LineStyle><color>7f0000ff</color><width>3</width></LineStyle>"
                         "</Style></Document>"
                         "</Document></kml>");
    ASSERT_TRUE(list);
    // The outer Document is the root folder and the first inner Document is its first child, hence
    // the two casts.
    auto* inner = static_cast<EKFeatureFolder*>(static_cast<EKFeatureFolder*>(list->GetAt(0))->GetFeatureList()->GetAt(0));
    EKGeometry* line = inner->GetFeatureList()->GetAt(0)->GetGeometry();
    ASSERT_NE(line, nullptr);
    auto* style = dynamic_cast<EKSimpleLineStyle3D*>(line->GetStyle());
    ASSERT_NE(style, nullptr);
    EXPECT_FLOAT_EQ(style->GetLineWidth(), 3);
    // KML orders colour as alpha, blue, green, red: 7f0000ff is alpha 7f = 127, blue 0, green 0,
    // red ff = 255.
    EXPECT_EQ(Rgba(style->GetLineColor()), "255,0,0,127");
}

// The keys are swapped on purpose: the first pair is "highlight" and leads to scale 2, the second
// is "normal" and leads to scale 5. Getting 2 shows that the position in the map decides, not the
// key.
TEST_F(KmlReadTest, StyleMapAppliesFirstPairWhateverTheKeys)
{
    auto list = ReadText("<kml><Document>"
                         "<Style id=\"n\"><IconStyle><scale>2</scale></IconStyle></Style>"
                         "<Style id=\"h\"><IconStyle><scale>5</scale></IconStyle></Style>"
                         "<StyleMap id=\"m\"><Pair><key>highlight</key><styleUrl>#n</styleUrl></Pair>"
                         "<Pair><key>normal</key><styleUrl>#h</styleUrl></Pair></StyleMap>"
                         "<Placemark><styleUrl>#m</styleUrl><Point><coordinates>1,2</coordinates></Point></Placemark>"
                         "</Document></kml>");
    ASSERT_TRUE(list);
    EKGeometry* point = static_cast<EKFeatureFolder*>(list->GetAt(0))->GetFeatureList()->GetAt(0)->GetGeometry();
    auto* style = dynamic_cast<EKMarkerStyle3D*>(point->GetStyle());
    ASSERT_NE(style, nullptr);
    EXPECT_FLOAT_EQ(style->GetIconScale(), 2);
}

// A LabelStyle without an IconStyle still has to create a marker style, because the text style
// hangs below it. The label's scale of 1.5 is kept as a scale, and the font size stays at the
// fixed KML text height rather than being multiplied.
TEST_F(KmlReadTest, LabelOnlyStyleGivesMarkerStyleWithTextStyle)
{
    auto list = ReadText("<kml><Placemark><Style><LabelStyle><color>ff00ff00</color><scale>1.5</scale></LabelStyle>"
                         "</Style><Point><coordinates>1,2</coordinates></Point></Placemark></kml>");
    ASSERT_TRUE(list);
    auto* style = dynamic_cast<EKMarkerStyle3D*>(list->GetAt(0)->GetGeometry()->GetStyle());
    ASSERT_NE(style, nullptr);
    ASSERT_NE(style->GetTextStyle(), nullptr);
    EXPECT_EQ(Rgba(style->GetTextStyle()->GetForeColor()), "0,255,0,255");
    EXPECT_FLOAT_EQ(style->GetTextStyle()->GetScale(), 1.5f);
    EXPECT_DOUBLE_EQ(style->GetTextStyle()->GetFontSize(), EKTextStyle::m_sKmlTextHeight);
}

// The outer ring becomes sub-part 0 and the hole sub-part 1. Closing points are kept, so the
// counts are 5 and 4, the same as in the text.
TEST_F(KmlReadTest, PolygonKeepsItsRingsAndExtrusion)
{
    auto list = ReadText("<kml><Placemark><Style><PolyStyle><color>800000ff</color><fill>0</fill></PolyStyle></Style>"
                         "<Polygon><extrude>1</extrude>"
                         "<outerBoundaryIs><LinearRing><coordinates>0,0 4,0 4,4 0,4 0,0</coordinates></LinearRing>"
                         "</outerBoundaryIs><innerBoundaryIs><LinearRing><coordinates>1,1 2,1 2,2 1,1</coordinates>"
                         "</LinearRing></innerBoundaryIs></Polygon></Placemark></kml>");
    ASSERT_TRUE(list);
    auto* polygon = dynamic_cast<EKGeoPolygon3D*>(list->GetAt(0)->GetGeometry());
    ASSERT_NE(polygon, nullptr);
    EXPECT_EQ(polygon->GetSubCount(), 2);
    EXPECT_EQ(polygon->GetSubPntCount(0), 5);
    EXPECT_EQ(polygon->GetSubPntCount(1), 4);
    ASSERT_NE(polygon->GetExtrudeStyle(), nullptr);
    // With a plain extrude element and no extended data, the extrusion gets type 3 and value -1.
    EXPECT_EQ(polygon->GetExtrudeStyle()->GetExtrudeType(), 3);
    EXPECT_DOUBLE_EQ(polygon->GetExtrudeStyle()->GetExtrudeValue(), -1);
    auto* style = dynamic_cast<EKSimplePolygonStyle3D*>(polygon->GetStyle());
    ASSERT_NE(style, nullptr);
    EXPECT_FALSE(style->IsFill());
    // 800000ff is alpha 80 = 128 and red ff = 255. The fill colour is kept although fill is
    // switched off.
    EXPECT_EQ(Rgba(style->GetFillColor()), "255,0,0,128");
    // The polygon's style also reaches the extruded body, so fill 0 switches off both.
    ASSERT_NE(polygon->GetExtrudeStyle()->GetBodyStyle(), nullptr);
    EXPECT_FALSE(polygon->GetExtrudeStyle()->GetBodyStyle()->IsFill());
}

// Null stands for every kind of failure: broken XML, an empty file, a document that yields no
// feature, an empty path and a path that does not exist. The caller gets no empty list to tell
// these apart.
TEST_F(KmlReadTest, FailuresGiveNull)
{
    EXPECT_FALSE(ReadText("<kml><Placemark>")); // does not parse
    EXPECT_FALSE(ReadText(""));
    EXPECT_FALSE(ReadText("<kml><NetworkLink/></kml>"));
    // Calling Read directly gives a raw pointer; as null is expected here, there is nothing to
    // free.
    EXPECT_EQ(m_plugin.Read("", ""), nullptr);
    EXPECT_EQ(m_plugin.Read("/nonexistent/x.kml", ""), nullptr);
}

// Release drops the features from the lookup by ID, yet the plug-in still counts as opened and
// GetAllFeature still answers a list. Code that uses the plug-in after Release must not take
// IsOpened as a sign that features can be found.
TEST_F(KmlReadTest, ReleaseKeepsOpenedFlagAndHeldList)
{
    const QString path = m_dir.path() + "/doc.kml";
    ASSERT_TRUE(TestSupport::WriteFile(path, "<kml><Placemark><Point><coordinates>1,2</coordinates></Point></Placemark></kml>"));
    ASSERT_TRUE(m_plugin.Open(EKString(path.toStdString()), ""));
    EXPECT_NE(m_plugin.GetFeatureByID(1), nullptr);
    m_plugin.Release();
    EXPECT_TRUE(m_plugin.IsOpened());
    EXPECT_NE(m_plugin.GetAllFeature(), nullptr);
    EXPECT_EQ(m_plugin.GetFeatureByID(1), nullptr);
    // Once opened, even an empty path is answered with true, whereas Read gives null for an empty
    // path.
    EXPECT_TRUE(m_plugin.Open(""));
}

// North and south become top and bottom, so top is the larger number here (10 over 5).
TEST_F(KmlReadTest, GroundOverlayTakesBoxImageAndOpacity)
{
    auto list = ReadText("<kml><GroundOverlay><name>G</name><color>40ffffff</color><Icon><href>img.png</href></Icon>"
                         "<LatLonBox><north>10</north><south>5</south><east>20</east><west>15</west>"
                         "<rotation>30</rotation></LatLonBox></GroundOverlay></kml>");
    ASSERT_TRUE(list);
    EKFeature* f = list->GetAt(0);
    EXPECT_EQ(f->GetName(), "G");
    auto* overlay = dynamic_cast<EKGeoGroundOverlay*>(f->GetGeometry());
    ASSERT_NE(overlay, nullptr);
    EXPECT_DOUBLE_EQ(overlay->GetDataRect().left, 15);
    EXPECT_DOUBLE_EQ(overlay->GetDataRect().top, 10);
    EXPECT_DOUBLE_EQ(overlay->GetDataRect().right, 20);
    EXPECT_DOUBLE_EQ(overlay->GetDataRect().bottom, 5);
    EXPECT_DOUBLE_EQ(overlay->GetRotationValue(), 30);
    // The overlay holds the complement of the KML alpha: 40 hex is 64, so the value is 1 - 64/255,
    // about 0.749. The writer has to turn it round again.
    EXPECT_NEAR(overlay->GetOpaque(), 1.0 - 64 / 255.0, 1e-6);
    // The relative href is joined to the folder of the KML file, not to the working directory.
    EXPECT_EQ(QString::fromStdString(overlay->GetImagePath().Cstr()), m_dir.path() + "/img.png");
}

// Extended data names are matched without regard to case, and unknown names are skipped without
// harming the rest. The body style comes as a comma-separated value with either three fields or
// six, the last three describing the outline.
TEST_F(KmlReadTest, ExtendedDataSetsExtrusionStyles)
{
    // 0x00FF00FF: green, opaque; 0xFF0000FF as a signed value: red, opaque.
    auto list = ReadText("<kml><Document>"
                         "<Placemark><ExtendedData><Data name=\"extrudebodystyle\"><value>1,0,16711935</value></Data>"
                         "<Data name=\"Unknown\"><value>9</value></Data></ExtendedData>"
                         "<LineString><extrude>1</extrude><coordinates>0,0 1,1</coordinates></LineString></Placemark>"
                         "<Placemark><ExtendedData><Data name=\"ExtrudeBodyStyle\"><value>1,1,16711935,2,2.500000,-16776961</value>"
                         "</Data><Data name=\"ExtrudeType\"><value>5</value></Data></ExtendedData>"
                         "<LineString><extrude>1</extrude><coordinates>0,0 1,1</coordinates></LineString></Placemark>"
                         "</Document></kml>");
    ASSERT_TRUE(list);
    EKFeatureList* children = static_cast<EKFeatureFolder*>(list->GetAt(0))->GetFeatureList();
    // Value 1,0,16711935: fill on, then the fill colour in third place. With no line fields there
    // is no outline style, and the extrusion type keeps its usual 3.
    EKExtrudeStyle* three = children->GetAt(0)->GetGeometry()->GetExtrudeStyle();
    ASSERT_NE(three, nullptr);
    ASSERT_NE(three->GetBodyStyle(), nullptr);
    EXPECT_TRUE(three->GetBodyStyle()->IsFill());
    EXPECT_EQ(Rgba(three->GetBodyStyle()->GetFillColor()), "0,255,0,255");
    EXPECT_EQ(three->GetBodyStyle()->GetOutlineStyle(), nullptr);
    EXPECT_EQ(three->GetExtrudeType(), 3);

    // The fields after the fill colour are line type 2, width 2.5 and line colour. The separate
    // ExtrudeType entry replaces the usual type 3 by 5.
    EKExtrudeStyle* six = children->GetAt(1)->GetGeometry()->GetExtrudeStyle();
    EXPECT_EQ(six->GetExtrudeType(), 5);
    auto* outline = dynamic_cast<EKSimpleLineStyle3D*>(six->GetBodyStyle()->GetOutlineStyle());
    ASSERT_NE(outline, nullptr);
    EXPECT_FLOAT_EQ(outline->GetLineWidth(), 2.5f);
    EXPECT_EQ(outline->GetLineType(), 2);
    EXPECT_EQ(Rgba(outline->GetLineColor()), "255,0,0,255");
}

// Neither placemark has a Style element, so the extended data alone must bring the polygon style
// and the top style into being. A placement value counts only with all seven fields: start u,
// start v, u size, v size, u size type, v size type, rotation.
TEST_F(KmlReadTest, TextureKeysMakeTheStyleTheyNeedAndWantSevenPlacementFields)
{
    auto list = ReadText("<kml><Document>"
                         "<Placemark><ExtendedData><Data name=\"BaseTextureParam\"><value>1,2,3,4,1,1</value></Data>"
                         "<Data name=\"basetexturepath\"><value>tex/a,b.png</value></Data></ExtendedData>"
                         "<Polygon><outerBoundaryIs><LinearRing><coordinates>0,0 1,0 1,1 0,0</coordinates>"
                         "</LinearRing></outerBoundaryIs></Polygon></Placemark>"
                         "<Placemark><ExtendedData><Data name=\"ExtrudeTopTextureParam\">"
                         "<value>0.5,0.25,2,3.5,1,2,90</value></Data></ExtendedData>"
                         "<LineString><extrude>1</extrude><coordinates>0,0 1,1</coordinates></LineString></Placemark>"
                         "</Document></kml>");
    ASSERT_TRUE(list);
    EKFeatureList* children = static_cast<EKFeatureFolder*>(list->GetAt(0))->GetFeatureList();
    auto* polygonStyle = dynamic_cast<EKSimplePolygonStyle3D*>(children->GetAt(0)->GetGeometry()->GetStyle());
    ASSERT_NE(polygonStyle, nullptr);
    const EKTextureParam* base = polygonStyle->GetTextureParam();
    ASSERT_NE(base, nullptr);
    // The comma in the path must survive: path values are taken whole, unlike the placement
    // values, which are split at commas.
    EXPECT_EQ(QString::fromStdString(base->GetTexturePath().Cstr()), m_dir.path() + "/tex/a,b.png");
    // The placement value has six fields and is dropped as a whole. Had it been taken in part,
    // start u would be 1 instead of 0.
    EXPECT_FLOAT_EQ(base->GetStartU(), 0.0f);

    EKExtrudeStyle* extrude = children->GetAt(1)->GetGeometry()->GetExtrudeStyle();
    ASSERT_NE(extrude, nullptr);
    // The top of an extrusion is held as its tail style, so that is where the ExtrudeTop keys
    // arrive.
    auto* top = dynamic_cast<EKSimplePolygonStyle3D*>(extrude->GetTailStyle());
    ASSERT_NE(top, nullptr);
    const EKTextureParam* placement = top->GetTextureParam();
    ASSERT_NE(placement, nullptr);
    EXPECT_FLOAT_EQ(placement->GetStartU(), 0.5f);
    EXPECT_FLOAT_EQ(placement->GetStartV(), 0.25f);
    EXPECT_FLOAT_EQ(placement->GetUSize(), 2.0f);
    EXPECT_FLOAT_EQ(placement->GetVSize(), 3.5f);
    EXPECT_EQ(placement->GetUSizeType(), 1);
    EXPECT_EQ(placement->GetVSizeType(), 2);
    EXPECT_FLOAT_EQ(placement->GetRotation(), 90.0f);
}

// Headings are brought into the range from 0 to 360, so -30 becomes 330. The LookAt names no
// altitude mode, for which 2 is expected.
TEST_F(KmlReadTest, LookAtWithNegativeHeadingAndRegion)
{
    auto list = ReadText("<kml><Placemark><LookAt><longitude>1</longitude><latitude>2</latitude><range>50</range>"
                         "<heading>-30</heading></LookAt><Region><LatLonAltBox><north>3</north><south>1</south>"
                         "<east>4</east><west>2</west></LatLonAltBox><Lod><minLodPixels>16</minLodPixels></Lod></Region>"
                         "<Point><coordinates>1,2</coordinates></Point></Placemark></kml>");
    ASSERT_TRUE(list);
    EKGeometry* point = list->GetAt(0)->GetGeometry();
    ASSERT_NE(point->GetCameraState(), nullptr);
    EXPECT_DOUBLE_EQ(point->GetCameraState()->m_dHeading, 330);
    EXPECT_DOUBLE_EQ(point->GetCameraState()->m_dDistance, 50);
    EXPECT_EQ(point->GetCameraState()->m_nAltitudeMode, 2);
    // The Region's box wins over the geometry's own extent: its west edge is 2, while the point
    // lies at x = 1.
    EXPECT_DOUBLE_EQ(point->GetGeoBBox().GetGeoBounds().left, 2);
    // Both values are filled by reference; the Region gives a minLodPixels alone, so only the
    // lower one is checked.
    double minLod = 0, maxLod = 0;
    list->GetAt(0)->GetVisibleRange(minLod, maxLod);
    EXPECT_DOUBLE_EQ(minLod, 16);
}

// The extension of the link picks the kind of geometry, whatever its case: .OSGB gives a
// level-of-detail model, .md2 a frame animation and .obj an ordinary model. The files do not
// exist, so reading the KML may not depend on loading them.
TEST_F(KmlReadTest, ModelKindFollowsTheLinkExtension)
{
    struct Case { const char* href; int type; };
    // One row per kind; the upper-case row also guards the case-blind match.
    const Case cases[] = {{"m/a.OSGB", EKGeometry::GEO_MODEL_LOD}, {"m/a.md2", EKGeometry::GEO_FRAME_ANIMATION},
                          {"m/a.obj", EKGeometry::GEO_MODEL}};
    for (const Case& c : cases) {
        const std::string text = std::string("<kml><Placemark><Model><Location><longitude>5</longitude></Location>"
                                             "<Link><href>") + c.href + "</href></Link></Model></Placemark></kml>";
        auto list = ReadText(text.c_str());
        ASSERT_TRUE(list) << c.href;
        auto* entity = dynamic_cast<EKGeoEntity*>(list->GetAt(0)->GetGeometry());
        ASSERT_NE(entity, nullptr) << c.href;
        EXPECT_EQ(entity->GetType(), c.type) << c.href;
        // The link's own spelling has to stay, so a.OSGB is not turned into lower case along the
        // way. The entity's name carries the same full path as its file path.
        const QString expected = m_dir.path() + "/" + c.href;
        EXPECT_EQ(QString::fromStdString(entity->GetFilePath().Cstr()), expected);
        EXPECT_EQ(QString::fromStdString(entity->GetName().Cstr()), expected);
        EXPECT_DOUBLE_EQ(entity->GetPosition().x, 5);
    }
}

// Sub-part 0 is the outer boundary and the holes follow in file order. A hole without coordinates
// is dropped and leaves no empty part, so later holes move up: three inner rings, the second
// empty, give the counts 5, 4, 4.
TEST_F(KmlReadTest, PolygonHolesFollowTheOuterBoundaryAsSubParts)
{
    const struct
    {
        // The x of each ring's first point serves as its label. In the last case 0, 1, 7 shows
        // which rings were kept and in what order, which the equal counts of 4 could not show.
        const char* name;
        const char* inner;
        std::vector<int> counts;
        std::vector<double> firstX;
    } cases[] = {
        {"no hole", "", {5}, {0}},
        {"one hole", "<innerBoundaryIs><LinearRing><coordinates>3,3 6,3 6,6 3,6 3,3</coordinates></LinearRing></innerBoundaryIs>",
         {5, 5}, {0, 3}},
        {"two holes, one empty",
         "<innerBoundaryIs><LinearRing><coordinates>1,1 2,1 2,2 1,1</coordinates></LinearRing></innerBoundaryIs>"
         "<innerBoundaryIs><LinearRing><coordinates></coordinates></LinearRing></innerBoundaryIs>"
         "<innerBoundaryIs><LinearRing><coordinates>7,7 8,7 8,8 7,7</coordinates></LinearRing></innerBoundaryIs>",
         {5, 4, 4}, {0, 1, 7}},
    };
    for (const auto& c : cases) {
        // Puts the case's name into the message of any check that fails in this pass.
        SCOPED_TRACE(c.name);
        const std::string text = std::string("<kml><Placemark><Polygon><outerBoundaryIs><LinearRing><coordinates>"
                                             "0,0 10,0 10,10 0,10 0,0</coordinates></LinearRing></outerBoundaryIs>") +
                                 c.inner + "</Polygon></Placemark></kml>";
        auto list = ReadText(text.c_str());
        ASSERT_TRUE(list);
        auto* pPolygon = dynamic_cast<EKGeoPolygon3D*>(list->GetAt(0)->GetGeometry());
        ASSERT_NE(pPolygon, nullptr);
        std::vector<int> counts;
        std::vector<double> firstX;
        // Gathers the result part by part and compares whole vectors, so that a missing or extra
        // part is reported as such and no index runs past the expected values.
        for (int i = 0; i < pPolygon->GetSubCount(); ++i) {
            counts.push_back(pPolygon->GetSubPntCount(i));
            firstX.push_back(pPolygon->GetPoints(i)[0].x);
        }
        EXPECT_EQ(counts, c.counts);
        EXPECT_EQ(firstX, c.firstX);
    }
}
