// Writing engine features as KML text (slot 32 of the vector source).
#include "ekkmlsourceplugin.h"

#include <charconv>
#include <exception>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <kml/base/attributes.h>
#include <kml/engine/kmz_file.h>

#include "ekcamerastate.h"
#include "ekcolor3.h"
#include "ekextrudestyle.h"
#include "ekfeature.h"
#include "ekfeaturefolder.h"
#include "ekfeaturelist.h"
#include "ekgeoframeanimation.h"
#include "ekgeogroundoverlay.h"
#include "ekgeomodel.h"
#include "ekgeomodellod.h"
#include "ekgeomultigeometry.h"
#include "ekgeopoint3d.h"
#include "ekgeopolygon3d.h"
#include "ekgeopolyline3d.h"
#include "ekiconpointstyle3d.h"
#include "ekmath.h"
#include "ekpolygonstyle3d.h"
#include "eksimplelinestyle3d.h"
#include "ektextstyle.h"
#include "ektextureparam.h"
#include "ekutility.h"

namespace EKC {

namespace {

// Both save branches put this in front of the serialized text, because SerializePretty emits
// elements without an XML declaration. The declared encoding holds because engine strings pass
// through ToKmlText on their way in.
const char* const kHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// KML orders colour bytes alpha, blue, green, red, the reverse of the engine's r, g, b, a, and
// Color32 takes them in that order. Opaque red (255, 0, 0, 255) becomes ff0000ff.
kmlbase::Color32 ToKmlColor(const EKColor3& color)
{
    int r = 0, g = 0, b = 0, a = 0;
    color.GetRGBA(r, g, b, a);
    return kmlbase::Color32(static_cast<unsigned char>(a), static_cast<unsigned char>(b),
                            static_cast<unsigned char>(g), static_cast<unsigned char>(r));
}

// Converts from the engine's default encoding to the UTF-8 that kHeader declares. The returned
// std::string owns a copy of the characters, so it does not depend on the converted string's
// buffer.
std::string ToKmlText(const EKString& text)
{
    return EKUtility::DefaultToUTF8String(text).Cstr();
}

// libkml has names for the three KML modes only; other engine values are left out.
template <typename T>
void SetAltitudeMode(const T& element, int nMode)
{
    // With the element left out, a KML reader falls back to clampToGround.
    if (nMode >= 0 && nMode <= 2)
        element->set_altitudemode(nMode);
}

// Locale-independent number texts for the system's own keys.
std::string IntText(long long value)
{
    char buffer[32];
    // to_chars writes no terminating null, so the text's length comes from result.ptr. The longest
    // 64-bit value needs 20 characters with its sign, which the buffer holds.
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    return std::string(buffer, result.ptr);
}

std::string RealText(double value)
{
    char buffer[64];
    // Fixed notation with six decimals: 1.5 gives "1.500000". The decimal sign is a point in every
    // locale, which matters because these numbers are joined with commas.
    auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 6);
    return std::string(buffer, result.ptr);
}

// Packs a polygon style into one comma-separated value: fill flag, outline flag, fill colour, then
// line type, width and colour when the outline is a simple line. The text therefore has either
// three or six fields, and a field's position is its only label, so the order must not change.
std::string PolygonStyleText(const EKSimplePolygonStyle3D* pStyle)
{
    std::string text = IntText(pStyle->IsFill() ? 1 : 0) + "," + IntText(pStyle->IsOutlineVisible() ? 1 : 0) +
                       "," + IntText(pStyle->GetFillColor().GetAsRGBA_BE());
    const EKStyle* pOutline = pStyle->GetOutlineStyle();
    if (pOutline && pOutline->GetType() == EKStyle::STYLE_SIMPLE_LINE) {
        const auto* pLine = static_cast<const EKSimpleLineStyle3D*>(pOutline);
        text += "," + IntText(pLine->GetLineType()) + "," + RealText(pLine->GetLineWidth()) + "," +
                IntText(pLine->GetLineColor().GetAsRGBA_BE());
    }
    return text;
}

// Seven fields in fixed order: start U, start V, U size, V size, the two size types, rotation. The
// texture's path is not among them; addTexture in ToExtendData writes it under a key of its own.
std::string TextureParamText(const EKTextureParam* pParam)
{
    return RealText(pParam->GetStartU()) + "," + RealText(pParam->GetStartV()) + "," + RealText(pParam->GetUSize()) +
           "," + RealText(pParam->GetVSize()) + "," + IntText(pParam->GetUSizeType()) + "," +
           IntText(pParam->GetVSizeType()) + "," + RealText(pParam->GetRotation());
}

kmldom::CoordinatesPtr ToCoordinates(const EKPoint3d* pPoints, int nCount)
{
    kmldom::CoordinatesPtr coordinates = kmldom::KmlFactory::GetFactory()->CreateCoordinates();
    // Engine points keep longitude in x and latitude in y, while add_latlngalt takes latitude
    // first, hence the swap. A point with x 116, y 40, z 50 goes in as (40, 116, 50) and is
    // serialized as 116,40,50.
    for (int i = 0; i < nCount; ++i)
        coordinates->add_latlngalt(pPoints[i].y, pPoints[i].x, pPoints[i].z);
    return coordinates;
}

// Drops the height, since the ring tests in IsHoleOf work in plan view. A count of zero gives an
// empty vector.
std::vector<EKPoint2d> ToPoints2d(const EKPoint3d* pPoints, int nCount)
{
    std::vector<EKPoint2d> points;
    points.reserve(static_cast<size_t>(nCount));
    for (int i = 0; i < nCount; ++i)
        points.emplace_back(pPoints[i].x, pPoints[i].y);
    return points;
}

// A later ring of a polygon is one of its holes when it lies within the outer ring without
// touching it; any other ring is a polygon of its own.
bool IsHoleOf(const std::vector<EKPoint2d>& outline, const EKPoint3d* pPoints, int nCount)
{
    const std::vector<EKPoint2d> ring = ToPoints2d(pPoints, nCount);
    const int nOutline = static_cast<int>(outline.size());
    // Both tests are needed: the first asks for a ring inside the outline, the second turns down
    // one that meets it. With an outline from 0 to 10 on both axes, a ring from 2 to 4 is a hole,
    // and one from 20 to 24 becomes its own polygon.
    return EKMath::IsPolygonWithinPolygon(ring.data(), nCount, outline.data(), nOutline) &&
           !EKMath::IsTwoPolygonOverlap(ring.data(), nCount, outline.data(), nOutline);
}

// Carries colour and width, the parts of a line style that KML can express. The line type travels
// separately, as BaseLineType in ToExtendData or as a field of PolygonStyleText.
kmldom::LineStylePtr ToLineStyle(const EKSimpleLineStyle3D* pLine)
{
    kmldom::LineStylePtr style = kmldom::KmlFactory::GetFactory()->CreateLineStyle();
    style->set_color(ToKmlColor(pLine->GetLineColor()));
    style->set_width(pLine->GetLineWidth());
    return style;
}

// The marker's icon style, and its label style when it has text; bFontScale folds the label's
// font size into the label scale.
void AddMarkerStyle(const kmldom::StylePtr& style, const EKMarkerStyle3D& marker, const EKString& href,
                    bool bFontScale)
{
    kmldom::KmlFactory* factory = kmldom::KmlFactory::GetFactory();
    kmldom::IconStylePtr iconStyle = factory->CreateIconStyle();
    iconStyle->set_color(ToKmlColor(marker.GetIconColor()));
    iconStyle->set_scale(marker.GetIconScale());
    kmldom::IconStyleIconPtr icon = factory->CreateIconStyleIcon();
    // The href is written as given, so the caller must already have packed it or made it relative.
    icon->set_href(ToKmlText(href));
    iconStyle->set_icon(icon);
    style->set_iconstyle(iconStyle);
    if (const EKTextStyle* pText = marker.GetTextStyle()) {
        kmldom::LabelStylePtr label = factory->CreateLabelStyle();
        label->set_color(ToKmlColor(pText->GetForeColor()));
        // A KML label has a scale but no font size, so the size is expressed as a multiple of
        // m_sKmlTextHeight. A font twice that height with scale 1.5 gives a label scale of 3.
        label->set_scale(bFontScale ? pText->GetScale() * (pText->GetFontSize() / EKTextStyle::m_sKmlTextHeight)
                                    : pText->GetScale());
        style->set_labelstyle(label);
    }
}

} // namespace

// Writes a ".kmz" archive when the extension says so in any letter case, and plain KML text for
// every other extension. Either way the whole document is built before the target path is
// replaced, so a failure while building leaves an existing file as it was. A null list returns
// false before anything is touched.
bool EKKmlSourcePlugin::SaveFeaturesAs(EKFeatureList* pList, EKFieldAttrs* /*pFields*/, const EKString& strPath,
                                       EKVectorProgressFunc pfnProgress, void* pUserData)
{
    if (!pList)
        return false;
    // Must be set before FeaturesToKML runs, because WritePath and the default marker icon in
    // ToKmlStyle are made relative to this folder.
    m_strSaveDir = EKFile::GetDir(strPath);
    if (EKFile::GetExt(strPath).CompareNoCase(".kmz") != 0) {
        std::string text;
        // An exception raised while building the document ends here as a log line and a false
        // result, before the target has been written to.
        try {
            text = kHeader + FeaturesToKML(pList, pfnProgress, pUserData);
        } catch (const std::exception& e) {
            EKFile::WriteLogInfo("KML: cannot write %s: %s", strPath.Cstr(), e.what());
            return false;
        }
        if (!EKFile::WriteReplacing(strPath, text.data(), text.size()))
            return false;
    } else {
        // The archive grows file by file during serialization, so it is built under a temporary
        // name and takes the real one only once complete.
        const EKString temp = EKFile::TemporaryPathFor(strPath);
        // A non-null m_pKmzFile is the switch that makes the conversion methods pack local files
        // instead of writing plain references. It has to be in place before FeaturesToKML and gone
        // again afterwards, or a later ".kml" save would try to pack.
        m_pKmzFile.reset(kmlengine::KmzFile::Create(temp.Cstr()));
        if (!m_pKmzFile) {
            std::remove(temp.Cstr());
            return false;
        }
        // Both records describe one archive. An entry left from an earlier save would stand for a
        // file that is not in this one.
        m_mapPackedFiles.clear();
        m_setRefusedFiles.clear();
        bool bAdded = false;
        try {
            // Serialization packs the referenced images and models as it meets them, so the text
            // with its final archive paths exists only afterwards and doc.kml goes in last.
            const std::string text = kHeader + FeaturesToKML(pList, pfnProgress, pUserData);
            bAdded = m_pKmzFile->AddFile(text, "doc.kml");
        } catch (const std::exception& e) {
            EKFile::WriteLogInfo("KMZ: cannot write %s: %s", strPath.Cstr(), e.what());
        }
        // Destroying the KmzFile closes the archive and finishes its directory, so this must come
        // before the temporary file is moved or removed. It also runs after a caught exception,
        // because the handler falls through to here.
        m_pKmzFile.reset();
        m_mapPackedFiles.clear();
        m_setRefusedFiles.clear();
        // bAdded is still false when serialization threw or when AddFile failed. Both cases
        // discard the temporary file and leave the target alone.
        if (!bAdded) {
            std::remove(temp.Cstr());
            return false;
        }
        if (!EKFile::CommitReplacing(temp, strPath))
            return false;
    }
    // The closing report comes only after the file is in place, for both formats. Its count is
    // that of the top-level list, so a folder counts as one object whatever it holds.
    if (pfnProgress) {
        char message[128];
        std::snprintf(message, sizeof(message), "处理完成，共处理%d个对象!", pList->GetCount());
        pfnProgress(1.0, message, pUserData);
    }
    return true;
}

// Builds the kml root and picks its single child by the number of items. One folder becomes the
// root Document itself, one other feature is wrapped in a Document, and several items share one
// Document. An empty list, or a single deleted item, gives a kml element with no child. Progress
// is reported from here only when there are several items.
std::string EKKmlSourcePlugin::FeaturesToKML(EKFeatureList* pList, EKVectorProgressFunc pfnProgress, void* pUserData)
{
    kmldom::KmlFactory* factory = kmldom::KmlFactory::GetFactory();
    kmldom::KmlPtr kml = factory->CreateKml();
    // Other readers may refuse a document without the format's namespace.
    auto* pXmlns = new kmlbase::Attributes;
    pXmlns->SetValue("xmlns", std::string("http://www.opengis.net/kml/2.2"));
    // The element takes ownership of the attributes, so the raw pointer is not deleted here.
    kml->AddUnknownAttributes(pXmlns);
    const int nCount = pList->GetCount();
    if (nCount == 1) {
        EKFeature* pItem = pList->GetHead();
        if (pItem && !pItem->IsDeleted()) {
            if (pItem->GetType() == EKFeature::TYPE_FOLDER) {
                kml->set_feature(ToKmlContainer(static_cast<EKFeatureFolder*>(pItem)));
            } else {
                kmldom::DocumentPtr document = factory->CreateDocument();
                if (kmldom::FeaturePtr element = ToKmlFeature(pItem))
                    document->add_feature(element);
                kml->set_feature(document);
            }
        }
    } else if (nCount > 1) {
        kmldom::DocumentPtr document = factory->CreateDocument();
        int n = 0;
        for (EKFeatureList::POSITION pos = pList->GetHeadPosition(); !pList->IsEOF(pos);) {
            EKFeature* pItem = pList->GetNext(pos);
            if (pItem && !pItem->IsDeleted()) {
                if (pItem->GetType() == EKFeature::TYPE_FOLDER)
                    document->add_feature(ToKmlContainer(static_cast<EKFeatureFolder*>(pItem)));
                else if (kmldom::FeaturePtr element = ToKmlFeature(pItem))
                    document->add_feature(element);
            }
            // Counts deleted items and items that produced no element too, so the fraction reaches
            // 1 at the end of the list.
            ++n;
            const double dFraction = static_cast<double>(n) / nCount;
            // The threshold holds back the first reports of very long lists: item 1 of 20000 is
            // 0.00005 and stays silent, while item 1 of 3 is reported as 0.33.
            if (pfnProgress && dFraction > 0.0001) {
                char message[128];
                std::snprintf(message, sizeof(message), "正在处理第(%d/%d)个对象", n, nCount);
                pfnProgress(dFraction, message, pUserData);
            }
        }
        kml->set_feature(document);
    }
    return kmldom::SerializePretty(kml);
}

// Writes a folder as a KML Document and calls itself for subfolders, so the nesting is kept. An
// empty folder still gives a Document with its properties.
kmldom::DocumentPtr EKKmlSourcePlugin::ToKmlContainer(EKFeatureFolder* pFolder)
{
    kmldom::DocumentPtr document = kmldom::KmlFactory::GetFactory()->CreateDocument();
    ToKmlProperties(pFolder, document);
    EKFeatureList* pChildren = pFolder->GetFeatureList();
    for (EKFeatureList::POSITION pos = pChildren->GetHeadPosition(); !pChildren->IsEOF(pos);) {
        EKFeature* pChild = pChildren->GetNext(pos);
        // Skipping a deleted folder here drops its whole subtree, since the recursion never enters
        // it.
        if (!pChild || pChild->IsDeleted())
            continue;
        if (pChild->GetType() == EKFeature::TYPE_FOLDER)
            document->add_feature(ToKmlContainer(static_cast<EKFeatureFolder*>(pChild)));
        else if (kmldom::FeaturePtr element = ToKmlFeature(pChild))
            document->add_feature(element);
    }
    return document;
}

// Turns a feature into a GroundOverlay when its geometry is one, otherwise into a Placemark.
// Without a geometry the result is null and callers add nothing. A geometry kind that
// ToKmlGeometry cannot express still gives a Placemark, with its name, description and view but no
// shape.
kmldom::FeaturePtr EKKmlSourcePlugin::ToKmlFeature(EKFeature* pFeature)
{
    EKGeometry* pGeometry = pFeature->GetGeometry();
    if (!pGeometry)
        return nullptr;
    kmldom::KmlFactory* factory = kmldom::KmlFactory::GetFactory();
    kmldom::FeaturePtr result;
    if (pGeometry->GetType() == EKGeometry::GEO_GROUND_OVERLAY) {
        auto* pOverlay = static_cast<EKGeoGroundOverlay*>(pGeometry);
        kmldom::GroundOverlayPtr overlay = factory->CreateGroundOverlay();
        kmldom::LatLonBoxPtr box = factory->CreateLatLonBox();
        const EKRect2d& rect = pOverlay->GetDataRect();
        // The rectangle's top is the northern edge, so top is larger than bottom for an ordinary
        // box.
        box->set_west(rect.left);
        box->set_north(rect.top);
        box->set_east(rect.right);
        box->set_south(rect.bottom);
        box->set_rotation(pOverlay->GetRotationValue());
        overlay->set_latlonbox(box);
        kmldom::IconPtr icon = factory->CreateIcon();
        const EKString& image = pOverlay->GetImagePath();
        icon->set_href(ToKmlText(m_pKmzFile ? AddFileToKMZ(image, "files", "", PackRule::Image) : image));
        overlay->set_icon(icon);
        // Despite its name, GetOpaque works as a transparency here: 0 gives alpha 255 and 1 gives
        // alpha 0. A value of 0.25 gives 0.75 * 255 = 191, so the colour is bfffffff. The white
        // part leaves the image's own colours unchanged.
        const uint32_t alpha = static_cast<uint32_t>((1.0 - pOverlay->GetOpaque()) * 255);
        overlay->set_color(kmlbase::Color32((alpha << 24) | 0xffffff));
        SetAltitudeMode(overlay, pOverlay->GetAltitudeMode());
        overlay->set_altitude(pOverlay->GetAltitude());
        ToKmlProperties(pFeature, overlay);
        result = overlay;
    } else {
        kmldom::PlacemarkPtr placemark = factory->CreatePlacemark();
        if (kmldom::GeometryPtr geometry = ToKmlGeometry(pGeometry))
            placemark->set_geometry(geometry);
        ToKmlProperties(pFeature, placemark);
        ToKmlStyle(pFeature, placemark);
        ToExtendData(pFeature, placemark);
        result = placemark;
    }
    // Saving changes its input: the flags of the feature and its geometry are updated as soon as
    // the element is built. Folders go through ToKmlContainer and are not marked.
    pFeature->SetModifyFlag(1);
    pGeometry->SetModified(false);
    return result;
}

// Returns null for a geometry without parts or children and for kinds with no KML counterpart, so
// callers test the result before adding it. Multi geometries recurse, which keeps nested groups
// nested.
kmldom::GeometryPtr EKKmlSourcePlugin::ToKmlGeometry(EKGeometry* pGeometry)
{
    kmldom::KmlFactory* factory = kmldom::KmlFactory::GetFactory();
    const int nType = pGeometry->GetType();
    if (nType == EKGeometry::GEO_POINT || nType == EKGeometry::GEO_MARKER) {
        auto* pPoint = static_cast<EKGeoPoint3D*>(pGeometry);
        kmldom::PointPtr point = factory->CreatePoint();
        const EKPoint3d xyz(pPoint->GetX(), pPoint->GetY(), pPoint->GetZ());
        point->set_coordinates(ToCoordinates(&xyz, 1));
        SetAltitudeMode(point, pPoint->GetAltitudeMode());
        return point;
    }
    if (nType == EKGeometry::GEO_POLYLINE || nType == EKGeometry::GEO_POLYGON) {
        auto* pParts = static_cast<EKGeoPartsGeometry*>(pGeometry);
        const int nParts = pParts->GetSubCount();
        if (nParts == 0)
            return nullptr;
        // KML can only say that a shape is extruded. The height and the part styles are written by
        // ToExtendData.
        const bool bExtrude = pGeometry->GetExtrudeStyle() != nullptr;
        std::vector<kmldom::GeometryPtr> parts;
        kmldom::PolygonPtr first;
        // The first part's outline in plan view, against which later rings are tested. For a
        // polyline it stays empty and unused, because first is never set and the hole test is
        // skipped.
        const std::vector<EKPoint2d> outline = nType == EKGeometry::GEO_POLYGON
                                                   ? ToPoints2d(pParts->GetPoints(0), pParts->GetSubPntCount(0))
                                                   : std::vector<EKPoint2d>();
        for (int i = 0; i < nParts; ++i) {
            kmldom::CoordinatesPtr coordinates = ToCoordinates(pParts->GetPoints(i), pParts->GetSubPntCount(i));
            // The first ring must be an outer one, as holes attach to that polygon alone. Take
            // squares A from 0 to 10, B from 2 to 4 and C from 20 to 30: B becomes a hole of A, C
            // a second polygon, and the result is a MultiGeometry of two.
            if (first && IsHoleOf(outline, pParts->GetPoints(i), pParts->GetSubPntCount(i))) {
                kmldom::LinearRingPtr ring = factory->CreateLinearRing();
                ring->set_coordinates(coordinates);
                kmldom::InnerBoundaryIsPtr inner = factory->CreateInnerBoundaryIs();
                inner->set_linearring(ring);
                first->add_innerboundaryis(inner);
                continue;
            }
            if (nType == EKGeometry::GEO_POLYLINE) {
                kmldom::LineStringPtr line = factory->CreateLineString();
                line->set_coordinates(coordinates);
                SetAltitudeMode(line, pGeometry->GetAltitudeMode());
                if (bExtrude)
                    line->set_extrude(true);
                parts.push_back(line);
            } else {
                kmldom::PolygonPtr polygon = factory->CreatePolygon();
                kmldom::LinearRingPtr ring = factory->CreateLinearRing();
                ring->set_coordinates(coordinates);
                kmldom::OuterBoundaryIsPtr outer = factory->CreateOuterBoundaryIs();
                outer->set_linearring(ring);
                polygon->set_outerboundaryis(outer);
                SetAltitudeMode(polygon, pGeometry->GetAltitudeMode());
                if (bExtrude)
                    polygon->set_extrude(true);
                if (!first)
                    first = polygon;
                parts.push_back(polygon);
            }
        }
        // Holes are not counted as parts, so a polygon with two holes is still written as a plain
        // Polygon without a MultiGeometry around it.
        if (parts.size() == 1)
            return parts[0];
        kmldom::MultiGeometryPtr multi = factory->CreateMultiGeometry();
        for (const kmldom::GeometryPtr& part : parts)
            multi->add_geometry(part);
        return multi;
    }
    if (nType == EKGeometry::GEO_MULTI) {
        auto* pMulti = static_cast<EKGeoMultiGeometry*>(pGeometry);
        if (pMulti->GetCount() == 0)
            return nullptr;
        kmldom::MultiGeometryPtr multi = factory->CreateMultiGeometry();
        for (int i = 0; i < pMulti->GetCount(); ++i) {
            EKGeometry* pChild = pMulti->GetGeometry(i);
            if (!pChild)
                continue;
            if (kmldom::GeometryPtr child = ToKmlGeometry(pChild))
                multi->add_geometry(child);
        }
        return multi;
    }
    if (nType == EKGeometry::GEO_MODEL || nType == EKGeometry::GEO_FRAME_ANIMATION ||
        nType == EKGeometry::GEO_MODEL_LOD)
        return ToKmlModel(pGeometry);
    return nullptr;
}

// Serves models, frame animations and model LODs alike, through the EKGeoEntity members they
// share: file path, position, scale and rotation.
kmldom::GeometryPtr EKKmlSourcePlugin::ToKmlModel(EKGeometry* pGeometry)
{
    kmldom::KmlFactory* factory = kmldom::KmlFactory::GetFactory();
    auto* pEntity = static_cast<EKGeoEntity*>(pGeometry);
    const EKString& path = pEntity->GetFilePath();
    // Only a plain model takes its material textures along into the archive. The other two kinds
    // go through WritePath, which handles just the one file.
    const bool bPackModel = m_pKmzFile && pGeometry->GetType() == EKGeometry::GEO_MODEL;
    const EKString href = bPackModel ? AddModelToKMZ(static_cast<EKGeoModel*>(pGeometry)) : WritePath(path, PackRule::Model);
    // An href that differs from the path means the model really was packed; a refused one comes
    // back unchanged and must not bring its material file along. The ".mtl" goes into the model's
    // own archive folder because an ".obj" names it relative to itself.
    if (bPackModel && href != path && EKFile::GetExt(path).CompareNoCase(".obj") == 0) {
        const EKString mtl = EKFile::ChangeExt(path, ".mtl");
        if (EKFile::IsExist(mtl))
            AddFileToKMZ(mtl, EKFile::GetDir(href), "", PackRule::Companion);
    }
    kmldom::ModelPtr model = factory->CreateModel();
    kmldom::LinkPtr link = factory->CreateLink();
    link->set_href(ToKmlText(href));
    model->set_link(link);
    kmldom::LocationPtr location = factory->CreateLocation();
    // Position follows the same convention as points: x is longitude, y latitude, z altitude.
    const EKPoint3d position = pEntity->GetPosition();
    location->set_longitude(position.x);
    location->set_latitude(position.y);
    location->set_altitude(position.z);
    model->set_location(location);
    kmldom::ScalePtr scale = factory->CreateScale();
    scale->set_x(pEntity->GetScaleX());
    scale->set_y(pEntity->GetScaleY());
    scale->set_z(pEntity->GetScaleZ());
    model->set_scale(scale);
    kmldom::OrientationPtr orientation = factory->CreateOrientation();
    // Rotation about x is written as tilt, about y as roll and about z as heading, with values
    // unchanged. Swapping two of them would turn the model the wrong way in other readers.
    orientation->set_tilt(pEntity->GetRotateX());
    orientation->set_roll(pEntity->GetRotateY());
    orientation->set_heading(pEntity->GetRotateZ());
    model->set_orientation(orientation);
    SetAltitudeMode(model, pEntity->GetAltitudeMode());
    return model;
}

// Fills what Documents, Placemarks and overlays have in common. Name, description and view are
// written only when present, visibility in every case.
void EKKmlSourcePlugin::ToKmlProperties(EKFeature* pFeature, const kmldom::FeaturePtr& element)
{
    EKGeometry* pGeometry = pFeature->GetGeometry();
    const EKString name = WrittenName(pFeature);
    if (!name.IsEmpty())
        element->set_name(ToKmlText(name));
    if (!pFeature->GetDescription().IsEmpty()) {
        const EKString& description = pFeature->GetDescription();
        // In an archive, local images named in the description have to be packed and their
        // references rewritten; in a plain ".kml" the text goes out as it is.
        element->set_description(ToKmlText(m_pKmzFile ? ReMakeImgPathString(description) : description));
    }
    element->set_visibility(pFeature->IsVisible());
    // A feature without a geometry has no camera state to offer, hence the null test before it is
    // asked.
    if (pGeometry && pGeometry->GetCameraState()) {
        const EKCameraState* pState = pGeometry->GetCameraState();
        kmldom::LookAtPtr lookAt = kmldom::KmlFactory::GetFactory()->CreateLookAt();
        lookAt->set_longitude(pState->m_dLongitude);
        lookAt->set_latitude(pState->m_dLatitude);
        lookAt->set_altitude(pState->m_dAltitude);
        lookAt->set_range(pState->m_dDistance);
        lookAt->set_tilt(pState->m_dTilt);
        lookAt->set_heading(pState->m_dHeading);
        SetAltitudeMode(lookAt, pState->m_nAltitudeMode);
        element->set_abstractview(lookAt);
    }
}

// A Placemark takes one style, so a group is represented by its first styled descendant, searched
// depth first. The result is never null: without a styled descendant the geometry passed in comes
// back. Returning the geometry rather than the style lets ToKmlStyle check the style against the
// kind of shape it belongs to.
EKGeometry* EKKmlSourcePlugin::FindMultiGeometryStyle(EKGeometry* pGeometry)
{
    if (pGeometry->GetStyle() || pGeometry->GetType() != EKGeometry::GEO_MULTI)
        return pGeometry;
    auto* pMulti = static_cast<EKGeoMultiGeometry*>(pGeometry);
    for (int i = 0; i < pMulti->GetCount(); ++i) {
        EKGeometry* pChild = pMulti->GetGeometry(i);
        if (!pChild)
            continue;
        EKGeometry* pFound = FindMultiGeometryStyle(pChild);
        if (pFound->GetStyle())
            return pFound;
    }
    return pGeometry;
}

// The pack rule and the archive folder matter only while an archive is open. For a plain ".kml" no
// file is copied and the reference becomes relative to m_strSaveDir.
EKString EKKmlSourcePlugin::WritePath(const EKString& strPath, PackRule eRule, const EKString& strFolderInArchive)
{
    if (m_pKmzFile)
        return AddFileToKMZ(strPath, strFolderInArchive, "", eRule);
    return EKFile::GetRelativePath(m_strSaveDir, strPath, true);
}

// Attaches an inline Style matching the kind of geometry. When kind and style do not pair up, the
// Style is attached empty. With no style at all, only a point gets one, that of a default marker.
void EKKmlSourcePlugin::ToKmlStyle(EKFeature* pFeature, const kmldom::PlacemarkPtr& placemark)
{
    if (!pFeature->GetGeometry())
        return;
    kmldom::KmlFactory* factory = kmldom::KmlFactory::GetFactory();
    EKGeometry* pGeometry = FindMultiGeometryStyle(pFeature->GetGeometry());
    const int nType = pGeometry->GetType();
    EKStyle* pStyle = pGeometry->GetStyle();
    if (pStyle) {
        kmldom::StylePtr style = factory->CreateStyle();
        if (nType == EKGeometry::GEO_MARKER && pStyle->GetType() == EKStyle::STYLE_MARKER) {
            const auto* pMarker = static_cast<EKMarkerStyle3D*>(pStyle);
            AddMarkerStyle(style, *pMarker, WritePath(pMarker->GetIconPath(), PackRule::Image), true);
        } else if (nType == EKGeometry::GEO_POLYLINE && pStyle->GetType() == EKStyle::STYLE_SIMPLE_LINE) {
            style->set_linestyle(ToLineStyle(static_cast<EKSimpleLineStyle3D*>(pStyle)));
        } else if (nType == EKGeometry::GEO_POLYGON && pStyle->GetType() == EKStyle::STYLE_SIMPLE_POLYGON) {
            auto* pPolygon = static_cast<EKSimplePolygonStyle3D*>(pStyle);
            // KML keeps a polygon's outline look in LineStyle, while PolyStyle holds the fill
            // colour and the flags that switch fill and outline on.
            EKStyle* pOutline = pPolygon->GetOutlineStyle();
            if (pOutline && pOutline->GetType() == EKStyle::STYLE_SIMPLE_LINE)
                style->set_linestyle(ToLineStyle(static_cast<EKSimpleLineStyle3D*>(pOutline)));
            kmldom::PolyStylePtr poly = factory->CreatePolyStyle();
            poly->set_color(ToKmlColor(pPolygon->GetFillColor()));
            poly->set_fill(pPolygon->IsFill());
            poly->set_outline(pPolygon->IsOutlineVisible());
            style->set_polystyle(poly);
        }
        placemark->set_styleselector(style);
    } else if (nType == EKGeometry::GEO_POINT) {
        // The default marker's icon is referenced where it is, never packed.
        const EKMarkerStyle3D marker;
        kmldom::StylePtr style = factory->CreateStyle();
        AddMarkerStyle(style, marker, EKFile::GetRelativePath(m_strSaveDir, marker.GetIconPath(), true), false);
        placemark->set_styleselector(style);
    }
}

// Saves as named Data items what KML styles cannot express: line type, textures and extrusion
// details. Only the feature's own polyline or polygon is looked at, not the members of a group.
// The geometry must not be null, which ToKmlFeature has checked before calling.
void EKKmlSourcePlugin::ToExtendData(EKFeature* pFeature, const kmldom::PlacemarkPtr& placemark)
{
    EKGeometry* pGeometry = pFeature->GetGeometry();
    const int nType = pGeometry->GetType();
    if (nType != EKGeometry::GEO_POLYLINE && nType != EKGeometry::GEO_POLYGON)
        return;
    EKStyle* pStyle = pGeometry->GetStyle();
    EKExtrudeStyle* pExtrude = pGeometry->GetExtrudeStyle();
    if (!pStyle && !pExtrude)
        return;
    kmldom::KmlFactory* factory = kmldom::KmlFactory::GetFactory();
    kmldom::ExtendedDataPtr data = factory->CreateExtendedData();
    auto add = [&](const char* name, const std::string& value) {
        kmldom::DataPtr item = factory->CreateData();
        item->set_name(name);
        item->set_value(value);
        data->add_data(item);
    };
    // A polygon style's texture as a path key and a placement key.
    auto addTexture = [&](const EKSimplePolygonStyle3D* pPolygon, const char* pathKey, const char* paramKey) {
        // Without a texture neither key is written, so the path and its placement appear together
        // or not at all. While an archive is open, WritePath also packs the image.
        if (const EKTextureParam* pParam = pPolygon->GetTextureParam()) {
            add(pathKey, ToKmlText(WritePath(pParam->GetTexturePath(), PackRule::Image)));
            add(paramKey, TextureParamText(pParam));
        }
    };
    // The line type comes from the style itself for a line, or from the outline for a simple
    // polygon style.
    EKStyle* pLine = pStyle;
    if (pStyle && pStyle->GetType() == EKStyle::STYLE_SIMPLE_POLYGON) {
        addTexture(static_cast<EKSimplePolygonStyle3D*>(pStyle), "BaseTexturePath", "BaseTextureParam");
        pLine = static_cast<EKPolygonStyle3D*>(pStyle)->GetOutlineStyle();
    }
    if (pLine && pLine->GetType() == EKStyle::STYLE_SIMPLE_LINE)
        add("BaseLineType", IntText(static_cast<EKSimpleLineStyle3D*>(pLine)->GetLineType()));
    if (pExtrude) {
        add("ExtrudeType", IntText(pExtrude->GetExtrudeType()));
        add("ExtrudeValue", RealText(pExtrude->GetExtrudeValue()));
        // Three flags in the order head, body, tail: "1,0,1" means that the body alone is hidden.
        add("ExtrudePartVisible", IntText(pExtrude->IsHeadPartVisible()) + "," +
                                      IntText(pExtrude->IsBodyPartVisible()) + "," +
                                      IntText(pExtrude->IsTailPartVisible()));
        if (EKSimplePolygonStyle3D* pBody = pExtrude->GetBodyStyle()) {
            add("ExtrudeBodyStyle", PolygonStyleText(pBody));
            addTexture(pBody, "ExtrudeBodyTexturePath", "ExtrudeBodyTextureParam");
        }
        // The tail part's style is stored under the "Top" keys. These names are part of the file
        // format, so renaming one would make documents already saved lose that setting.
        EKStyle* pTail = pExtrude->GetTailStyle();
        if (pTail && pTail->GetType() == EKStyle::STYLE_SIMPLE_POLYGON) {
            auto* pTop = static_cast<EKSimplePolygonStyle3D*>(pTail);
            add("ExtrudeTopStyle", PolygonStyleText(pTop));
            addTexture(pTop, "ExtrudeTopTexturePath", "ExtrudeTopTextureParam");
        }
    }
    // A style of another kind without extrusion adds no items, and the Placemark then gets no
    // empty ExtendedData element.
    if (data->get_data_array_size() > 0)
        placemark->set_extendeddata(data);
}

} // namespace EKC
