// EKGeometry::Save: the KML document one geometry writes, read back with libkml.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include <kml/dom.h>

#include "ekgeomultigeometry.h"
#include "ekgeopoint3d.h"
#include "ekgeopolygon3d.h"
#include "ekgeopolyline3d.h"
#include "ekpolygonstyle3d.h"
#include "eksimplelinestyle3d.h"
#include "testfiles.h"

using namespace EKC;

namespace {

// Gives each test its own temporary folder and one round trip: SaveAndParse saves a geometry
// there, reads the text back and parses it with libkml. The tests then check the parsed elements
// instead of comparing text, so layout and escaping in the file may vary as long as the KML means
// the same.
class SaveKml : public ::testing::Test
{
protected:
    // Builds the path without creating anything, which lets a test name a folder that does not
    // exist. Callers that need a C string keep the returned string in a variable first, since
    // c_str() is valid only as long as the string lives.
    std::string PathOf(const char* name) const { return QDir(m_dir.path()).filePath(name).toStdString(); }

    // The Placemark that is the Document's first feature; null (with a failure) otherwise.
    kmldom::PlacemarkPtr SaveAndParse(const EKGeometry& geometry, const char* name = "shape.kml")
    {
        const std::string path = PathOf(name);
        EXPECT_TRUE(geometry.Save(path.c_str()));
        const std::string text = TestSupport::ReadFile(QString::fromStdString(path)).toStdString();
        const kmldom::KmlPtr kml = kmldom::AsKml(kmldom::ParseKml(text));
        // The fatal ASSERT macros need a function returning void, so this helper records a failure
        // and returns null. Callers must check the result with ASSERT_TRUE before they use it.
        if (!kml) {
            ADD_FAILURE() << "not KML: " << text;
            return nullptr;
        }
        // The cast gives null when the root holds another kind of feature, so the size check after
        // it is reached only with a real Document.
        const kmldom::DocumentPtr document = kmldom::AsDocument(kml->get_feature());
        if (!document || document->get_feature_array_size() != 1) {
            ADD_FAILURE() << "no Document with one feature: " << text;
            return nullptr;
        }
        return kmldom::AsPlacemark(document->get_feature_array_at(0));
    }

    // Removed with its content when the fixture is destroyed after each test.
    QTemporaryDir m_dir;
};

// Points are longitude, latitude, height. The three heights differ, and one is zero, so a dropped
// or shifted height shows up.
std::vector<EKPoint3d> Route()
{
    return {{116.391, 39.907, 10.5}, {116.402, 39.915, 20.25}, {116.417, 39.921, 0.0}};
}

} // namespace

TEST_F(SaveKml, PolylineIsThePlacemarkOfTheDocument)
{
    EKGeoPolyline3D line;
    const std::vector<EKPoint3d> route = Route();
    line.Make(route.data(), int(route.size()));
    // The ampersand has to be escaped in XML and the Chinese text has to survive the encoding; the
    // parsed name must equal this string.
    line.SetName("长安街 & route");
    line.SetAltitudeMode(2);
    auto* style = new EKSimpleLineStyle3D;
    style->SetLineColor(EKColor3(1.0f, 0.0f, 0.0f, 1.0f));
    style->SetLineWidth(3.0f);
    // The line owns the style from here on, so the test must not delete it.
    line.SetStyleDirectly(style);

    const kmldom::PlacemarkPtr placemark = SaveAndParse(line, "route.kml");
    ASSERT_TRUE(placemark);
    EXPECT_EQ(placemark->get_name(), "长安街 & route");
    const kmldom::LineStringPtr lineString = kmldom::AsLineString(placemark->get_geometry());
    ASSERT_TRUE(lineString);
    ASSERT_TRUE(lineString->has_coordinates());
    const kmldom::CoordinatesPtr coordinates = lineString->get_coordinates();
    // Has to be fatal, because the loop indexes the parsed array by the size of the route.
    ASSERT_EQ(coordinates->get_coordinates_array_size(), route.size());
    for (size_t i = 0; i < route.size(); ++i) {
        const kmlbase::Vec3 point = coordinates->get_coordinates_array_at(i);
        // Compares to within a few units in the last place, so the file must carry enough digits
        // to restore the double.
        EXPECT_DOUBLE_EQ(point.get_longitude(), route[i].x);
        EXPECT_DOUBLE_EQ(point.get_latitude(), route[i].y);
        EXPECT_DOUBLE_EQ(point.get_altitude(), route[i].z);
    }
    EXPECT_TRUE(lineString->has_altitudemode());
    EXPECT_EQ(lineString->get_altitudemode(), kmldom::ALTITUDEMODE_ABSOLUTE);

    const kmldom::StylePtr kmlStyle = kmldom::AsStyle(placemark->get_styleselector());
    ASSERT_TRUE(kmlStyle);
    ASSERT_TRUE(kmlStyle->has_linestyle());
    // KML orders colour bytes alpha, blue, green, red. Opaque red is therefore ff 00 00 ff.
    EXPECT_EQ(kmlStyle->get_linestyle()->get_color().get_color_abgr(), 0xff0000ffu);
    EXPECT_DOUBLE_EQ(kmlStyle->get_linestyle()->get_width(), 3.0);
    // No temporary file is left beside the target.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::Files), QStringList{"route.kml"});
}

TEST_F(SaveKml, AltitudeModeRule)
{
    // The engine's own mode 3 is left out for lines and polygons; a point always has a mode.
    struct Case
    {
        const char* name;
        int mode;
        // Tells whether a polygon gets an altitude mode element; when false, kmlMode is not
        // compared for it.
        bool written;
        int kmlMode;
    };
    const std::vector<Case> cases = {
        {"clamp", 0, true, kmldom::ALTITUDEMODE_CLAMPTOGROUND},
        {"relative", 1, true, kmldom::ALTITUDEMODE_RELATIVETOGROUND},
        {"absolute", 2, true, kmldom::ALTITUDEMODE_ABSOLUTE},
        {"engine", 3, false, 0},
    };
    const std::vector<EKPoint3d> route = Route();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EKGeoPolygon3D polygon;
        polygon.Make(route.data(), int(route.size()));
        polygon.SetAltitudeMode(c.mode);
        // Without a name the target is shape.kml, so each save in this loop replaces the file of
        // the one before.
        const kmldom::PlacemarkPtr placemark = SaveAndParse(polygon);
        ASSERT_TRUE(placemark);
        const kmldom::PolygonPtr kmlPolygon = kmldom::AsPolygon(placemark->get_geometry());
        ASSERT_TRUE(kmlPolygon);
        // Presence is checked apart from the value, because libkml's getter returns its default of
        // clampToGround when the element is absent.
        EXPECT_EQ(kmlPolygon->has_altitudemode(), c.written);
        if (c.written) {
            EXPECT_EQ(kmlPolygon->get_altitudemode(), c.kmlMode);
        }

        EKGeoMarker marker;
        marker.SetPosition(route[0]);
        marker.SetAltitudeMode(c.mode);
        const kmldom::PlacemarkPtr point = SaveAndParse(marker);
        ASSERT_TRUE(point);
        const kmldom::PointPtr kmlPoint = kmldom::AsPoint(point->get_geometry());
        ASSERT_TRUE(kmlPoint);
        ASSERT_TRUE(kmlPoint->has_altitudemode());
        // For the engine mode a point falls back to clampToGround instead of leaving the element
        // out.
        EXPECT_EQ(kmlPoint->get_altitudemode(), c.written ? c.kmlMode : kmldom::ALTITUDEMODE_CLAMPTOGROUND);
    }
}

TEST_F(SaveKml, PolygonRingsAndStyles)
{
    const std::vector<EKPoint3d> outer = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    const std::vector<EKPoint3d> hole = {{0.2, 0.2, 0}, {0.4, 0.2, 0}, {0.4, 0.4, 0}};
    EKGeoPolygon3D polygon;
    // Make supplies the outer ring, and the ring added after it becomes a hole.
    polygon.Make(outer.data(), 4);
    polygon.AddSub(hole.data(), 3);
    auto* style = new EKSimplePolygonStyle3D;
    style->SetFillColor(EKColor3(0.0f, 0.0f, 1.0f, 0.5f));
    style->SetFill(false);
    auto* outline = new EKSimpleLineStyle3D;
    outline->SetLineColor(EKColor3(0.0f, 1.0f, 0.0f, 1.0f));
    // Ownership nests: the style takes the outline, then the polygon takes the style, and
    // destroying the polygon releases both.
    style->SetOutlineStyleDirectly(outline);
    polygon.SetStyleDirectly(style);

    const kmldom::PlacemarkPtr placemark = SaveAndParse(polygon);
    ASSERT_TRUE(placemark);
    const kmldom::PolygonPtr kmlPolygon = kmldom::AsPolygon(placemark->get_geometry());
    ASSERT_TRUE(kmlPolygon);
    // Four corners give five coordinates, since a KML ring repeats its first point to close
    // itself.
    EXPECT_EQ(kmlPolygon->get_outerboundaryis()->get_linearring()->get_coordinates()->get_coordinates_array_size(),
              5u);
    ASSERT_EQ(kmlPolygon->get_innerboundaryis_array_size(), 1u);

    const kmldom::StylePtr kmlStyle = kmldom::AsStyle(placemark->get_styleselector());
    ASSERT_TRUE(kmlStyle);
    ASSERT_TRUE(kmlStyle->has_polystyle());
    // Alpha 0.5 times 255 is 127.5, cut to 127 or 7f, followed by blue ff, green 00 and red 00.
    // The colour is written even though filling is off.
    EXPECT_EQ(kmlStyle->get_polystyle()->get_color().get_color_abgr(), 0x7fff0000u);
    EXPECT_FALSE(kmlStyle->get_polystyle()->get_fill());
    // The test never sets this flag, so it checks the default of a new polygon style.
    EXPECT_TRUE(kmlStyle->get_polystyle()->get_outline());
    ASSERT_TRUE(kmlStyle->has_linestyle());
    EXPECT_EQ(kmlStyle->get_linestyle()->get_color().get_color_abgr(), 0xff00ff00u);
}

TEST_F(SaveKml, RefusalsLeaveNoFile)
{
    EKGeoMultiGeometry multi;
    const std::string multiPath = PathOf("multi.kml");
    // Both refused saves, a multi-geometry without parts and a polyline without points, aim at the
    // same path, so one check afterwards covers them.
    EXPECT_FALSE(multi.Save(multiPath.c_str()));
    EXPECT_FALSE(EKGeoPolyline3D().Save(multiPath.c_str()));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(multiPath)));

    EKGeoPoint3D point(1, 2, 3);
    // The folder "missing" is not there, and Save is expected to fail rather than create it.
    const std::string missingFolder = PathOf("missing/point.kml");
    EXPECT_FALSE(point.Save(missingFolder.c_str()));
    EXPECT_FALSE(point.Save(""));

    // A good file is replaced only by a complete new one.
    const std::string kept = PathOf("kept.kml");
    // Fatal, because the check for a surviving file means nothing unless this first save worked.
    ASSERT_TRUE(point.Save(kept.c_str()));
    EXPECT_FALSE(EKGeoPolygon3D().Save(kept.c_str()));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(kept)));
}
