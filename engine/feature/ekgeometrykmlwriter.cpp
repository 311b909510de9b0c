/*
 * Builds the whole KML text in memory and hands it to the file layer in one call. Write first
 * produces the geometry element, which also decides whether the kind can be written, then puts the
 * escaped name and the style in front of it. The Append helpers add to the end of a string they
 * are given, so the order of calls is the order of the elements. Those that answer false have
 * added nothing.
 */
#include "ekgeometrykmlwriter.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <string>

#include "ekfile.h"
#include "ekgeometry.h"
#include "ekgeopartsgeometry.h"
#include "ekpolygonstyle3d.h"
#include "eksimplelinestyle3d.h"

namespace EKC {

namespace {

// Shortest text that reads back as the same double, with a point as decimal separator whatever the
// locale; a comma would break the coordinate tuples.
void AppendNumber(std::string& out, double value)
{
    char buffer[32];
    // The shortest form of a double takes at most 24 characters, so the buffer suffices. to_chars
    // writes no terminating zero, so the end comes from result.ptr.
    const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    out.append(buffer, result.ptr);
}

// Works byte by byte: the replaced characters are ASCII, so multi-byte UTF-8 sequences pass
// through unchanged.
void AppendEscaped(std::string& out, const std::string& text)
{
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c; break;
        }
    }
}

// KML's aabbggrr, each component times 255 cut to an integer.
void AppendColor(std::string& out, const EKColor3& color)
{
    // Clamping comes before the conversion to unsigned, so each component fits two hex digits: 0.5
    // gives 127.5, cut to 127, written 7f. Opaque red comes out as ff0000ff.
    auto byte = [](float v) { return v <= 0.0f ? 0u : (v >= 1.0f ? 255u : unsigned(v * 255.0f)); };
    char buffer[16];
    std::snprintf(buffer, sizeof(buffer), "%02x%02x%02x%02x", byte(color.a), byte(color.b), byte(color.g),
                  byte(color.r));
    out += "<color>";
    out += buffer;
    out += "</color>";
}

// Lines and polygons of mode 3 (the engine's own) are written without one; a point always has one.
void AppendAltitudeMode(std::string& out, int mode, bool isPoint)
{
    if (mode == EKGeometry::ALTITUDE_ENGINE && !isPoint) {
        return;
    }
    // Stays in force for mode 0, for a point of mode 3 and for a mode outside the enum.
    const char* name = "clampToGround";
    if (mode == EKGeometry::ALTITUDE_RELATIVE) {
        name = "relativeToGround";
    } else if (mode == EKGeometry::ALTITUDE_ABSOLUTE) {
        name = "absolute";
    }
    out += "<altitudeMode>";
    out += name;
    out += "</altitudeMode>";
}

// Commas join the numbers of one point and a space separates points, as KML requires; a space
// after a comma would split the tuple.
void AppendCoordinates(std::string& out, const EKPoint3d* points, int count)
{
    out += "<coordinates>";
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            out += ' ';
        }
        AppendNumber(out, points[i].x);
        out += ',';
        AppendNumber(out, points[i].y);
        out += ',';
        AppendNumber(out, points[i].z);
    }
    out += "</coordinates>";
}

void AppendLineStyle(std::string& out, const EKStyle* style)
{
    // The type check is what makes the cast below valid. Null is accepted because a polygon's
    // outline style is passed on unchecked.
    if (style == nullptr || style->GetType() != EKStyle::STYLE_SIMPLE_LINE) {
        return;
    }
    const EKSimpleLineStyle3D& line = static_cast<const EKSimpleLineStyle3D&>(*style);
    out += "<LineStyle>";
    AppendColor(out, line.GetLineColor());
    out += "<width>";
    AppendNumber(out, line.GetLineWidth());
    out += "</width></LineStyle>";
}

void AppendStyle(std::string& out, const EKGeometry& geometry)
{
    const EKStyle* style = geometry.GetStyle();
    if (style == nullptr) {
        return;
    }
    // Collected apart so that a style of another type leaves no empty Style element in the
    // document.
    std::string body;
    if (style->GetType() == EKStyle::STYLE_SIMPLE_LINE) {
        AppendLineStyle(body, style);
    } else if (style->GetType() == EKStyle::STYLE_SIMPLE_POLYGON) {
        const EKSimplePolygonStyle3D& polygon = static_cast<const EKSimplePolygonStyle3D&>(*style);
        AppendLineStyle(body, polygon.GetOutlineStyle());
        body += "<PolyStyle>";
        AppendColor(body, polygon.GetFillColor());
        body += polygon.IsFill() ? "<fill>1</fill>" : "<fill>0</fill>";
        body += polygon.IsOutlineVisible() ? "<outline>1</outline>" : "<outline>0</outline>";
        body += "</PolyStyle>";
    }
    if (!body.empty()) {
        out += "<Style>" + body + "</Style>";
    }
}

bool AppendLines(std::string& out, const EKGeoPartsGeometry& lines, int altitudeMode)
{
    if (lines.GetSubCount() == 0) {
        return false;
    }
    // One part is written as a bare LineString; three parts become three LineStrings inside one
    // MultiGeometry, and each repeats the altitude mode because KML keeps it per geometry.
    const bool multi = lines.GetSubCount() > 1;
    if (multi) {
        out += "<MultiGeometry>";
    }
    for (int part = 0; part < lines.GetSubCount(); ++part) {
        out += "<LineString>";
        AppendAltitudeMode(out, altitudeMode, false);
        AppendCoordinates(out, lines.GetPoints(part), lines.GetSubPntCount(part));
        out += "</LineString>";
    }
    if (multi) {
        out += "</MultiGeometry>";
    }
    return true;
}

bool AppendPolygon(std::string& out, const EKGeoPartsGeometry& rings, int altitudeMode)
{
    if (rings.GetSubCount() == 0) {
        return false;
    }
    out += "<Polygon>";
    AppendAltitudeMode(out, altitudeMode, false);
    for (int ring = 0; ring < rings.GetSubCount(); ++ring) {
        // Ring 0 is the outer boundary and later rings are holes, so the order of the parts
        // carries meaning.
        out += ring == 0 ? "<outerBoundaryIs><LinearRing>" : "<innerBoundaryIs><LinearRing>";
        AppendCoordinates(out, rings.GetPoints(ring), rings.GetSubPntCount(ring));
        out += ring == 0 ? "</LinearRing></outerBoundaryIs>" : "</LinearRing></innerBoundaryIs>";
    }
    out += "</Polygon>";
    return true;
}

// The geometry element; false for kinds without a KML form here and for empty geometries.
bool AppendGeometry(std::string& out, const EKGeometry& geometry)
{
    // The type code decides the cast: the polyline, polygon and water codes must belong to classes
    // derived from EKGeoPartsGeometry.
    switch (geometry.GetType()) {
    case EKGeometry::GEO_POINT:
    case EKGeometry::GEO_MARKER: {
        const EKPoint3d position = geometry.GetPosition();
        out += "<Point>";
        AppendAltitudeMode(out, geometry.GetAltitudeMode(), true);
        AppendCoordinates(out, &position, 1);
        out += "</Point>";
        return true;
    }
    case EKGeometry::GEO_POLYLINE:
        return AppendLines(out, static_cast<const EKGeoPartsGeometry&>(geometry), geometry.GetAltitudeMode());
    case EKGeometry::GEO_POLYGON:
    case EKGeometry::GEO_WATER:
        return AppendPolygon(out, static_cast<const EKGeoPartsGeometry&>(geometry), geometry.GetAltitudeMode());
    default:
        return false;
    }
}

} // namespace

bool EKGeometryKmlWriter::Write(const EKGeometry& geometry, const EKString& path)
{
    std::string shape;
    // The geometry is tried before the file is touched, so an unsupported or empty one leaves an
    // existing file at the path as it was.
    if (path.IsEmpty() || !AppendGeometry(shape, geometry)) {
        EKFile::WriteLogInfo("EKGeometryKmlWriter: nothing to write for type %d to \"%s\"", geometry.GetType(), path.Cstr());
        return false;
    }
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\">"
                       "<Document><Placemark><name>";
    AppendEscaped(text, geometry.GetName().Str());
    text += "</name>";
    // KML's schema puts the name and Style of a Placemark before its geometry, which is why the
    // finished shape is appended last.
    AppendStyle(text, geometry);
    text += shape;
    text += "</Placemark></Document></kml>\n";

    // A failed write must not leave a half-written file in place of a good one.
    if (!EKFile::WriteReplacing(path, text.data(), text.size())) {
        EKFile::WriteLogInfo("EKGeometryKmlWriter: cannot write \"%s\"", path.Cstr());
        return false;
    }
    return true;
}

} // namespace EKC
