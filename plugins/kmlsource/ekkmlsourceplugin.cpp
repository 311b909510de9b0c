/*
 * Turns KML or KMZ bytes into a list holding one tree of engine features. Read passes the bytes to
 * ReadKml, which unpacks an archive, parses the text and hands the root feature to ReadKmlItem;
 * from there containers are followed recursively. A placemark gets its geometry first, then its
 * style, then its extended data, as later steps edit what earlier ones made. The steps share the
 * base folder for relative paths, the collected styles and a growing bounding box, so the folder
 * and styles must be in place before the features that use them.
 */
#include "ekkmlsourceplugin.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <locale>
#include <sstream>
#include <cstdlib>
#include <memory>
#include <vector>

#include <kml/engine/kmz_file.h>

#include "ekcamerastate.h"
#include "ekcolor3.h"
#include "ekentitystyle3d.h"
#include "ekextrudestyle.h"
#include "ekfeature.h"
#include "ekfeaturefolder.h"
#include "ekfeaturelist.h"
#include "ekfile.h"
#include "ekgeoframeanimation.h"
#include "ekgeogroundoverlay.h"
#include "ekgeomodel.h"
#include "ekgeomodellod.h"
#include "ekgeomultigeometry.h"
#include "ekgeopoint3d.h"
#include "ekgeopolygon3d.h"
#include "ekgeopolyline3d.h"
#include "ekiconpointstyle3d.h"
#include "ekpolygonstyle3d.h"
#include "eksimplelinestyle3d.h"
#include "ektextstyle.h"
#include "ektextureparam.h"
#include "ekutility.h"

namespace EKC {

namespace {

// KML orders a colour as alpha, blue, green, red from the top byte down, so red is in the lowest
// byte: 0x7F0000FF gives red 255, green 0, blue 0, alpha 127.
EKColor3 ToEKColor(const kmlbase::Color32& color)
{
    const uint32_t abgr = color.get_color_abgr();
    EKColor3 result;
    result.SetValue4i(abgr & 0xFF, (abgr >> 8) & 0xFF, (abgr >> 16) & 0xFF, (abgr >> 24) & 0xFF);
    return result;
}

EKString ToEKText(const std::string& text)
{
    return EKUtility::DeleteCDATATag(EKUtility::UTF8ToDefaultString(EKString(text)));
}

// Drops the leading # marks of a style reference, so ##road gives road. A reference with a file
// name before the # is returned unchanged.
std::string StripHashes(const std::string& url)
{
    size_t i = 0;
    while (i < url.size() && url[i] == '#')
        ++i;
    return url.substr(i);
}

std::vector<EKPoint3d> ToPoints(const kmldom::CoordinatesPtr& coordinates)
{
    std::vector<EKPoint3d> points;
    if (!coordinates)
        return points;
    const size_t n = coordinates->get_coordinates_array_size();
    // One more for the closing point a ring may get.
    points.reserve(n + 1);
    for (size_t i = 0; i < n; ++i) {
        const kmlbase::Vec3 v = coordinates->get_coordinates_array_at(i);
        points.emplace_back(v.get_longitude(), v.get_latitude(), v.get_altitude());
    }
    return points;
}

// Returns at least one field, so callers may read fields[0] without a size test: an empty value
// gives one empty field, and a,,b gives three with the middle one empty.
std::vector<std::string> SplitFields(const std::string& value)
{
    std::vector<std::string> fields;
    size_t start = 0;
    while (start <= value.size()) {
        size_t end = value.find(',', start);
        if (end == std::string::npos)
            end = value.size();
        fields.push_back(value.substr(start, end - start));
        start = end + 1;
    }
    return fields;
}

// Numbers of the system's own keys are always written with a "." separator, whatever the locale.
double ToReal(const std::string& text)
{
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    double value = 0;
    in >> value;
    return value;
}

// Stops at the first character that cannot belong to a whole number, so 3.7 gives 3. Text without
// a leading number gives 0, which the flag fields read as off.
int ToInt(const std::string& text)
{
    return static_cast<int>(std::strtol(text.c_str(), nullptr, 10));
}

// A colour stored as a signed decimal of red in the top byte down to alpha in the lowest.
EKColor3 FromBigEndianRGBA(const std::string& text)
{
    // Going through a 64-bit integer lets signed and unsigned decimals reach the same 32 bits.
    // -16776961 becomes 0xFF0000FF, that is red 255, green 0, blue 0, alpha 255; ToEKColor reads
    // its bytes in the opposite order.
    const uint32_t v = static_cast<uint32_t>(std::strtoll(text.c_str(), nullptr, 10));
    EKColor3 color;
    color.SetValue4i((v >> 24) & 0xFF, (v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    return color;
}

} // namespace

// An archive entry name as a path inside the unpack folder: backslashes read as "/", "." and
// ".." resolved; empty when the name is absolute or would leave the folder.
std::string EKKmlSourcePlugin::SafeEntryPath(std::string name)
{
    for (char& c : name)
        if (c == '\\')
            c = '/';
    std::string folded;
    // The name a\..\b.png folds to b.png, while ../b.png, /b.png and C:b.png give an empty string,
    // which UnpackKmz takes as an entry to skip.
    if (name.empty() || name[0] == '/' || (name.size() >= 2 && name[1] == ':') || !FoldRelativePath(name, folded))
        return std::string();
    return folded;
}

EKKmlSourcePlugin::EKKmlSourcePlugin()
{
    m_aExtNames.SetSize(2);
    m_aExtNames[0] = ".kml";
    m_aExtNames[1] = ".kmz";
}

EKKmlSourcePlugin::~EKKmlSourcePlugin() = default;

EKString EKKmlSourcePlugin::GetPuginName()
{
    return "KmlSourcePlugin";
}

// Styles are looked up by id, so an entry left from the previous document could answer for a new
// one. The parsed file is kept until ReadKml replaces it.
void EKKmlSourcePlugin::Release()
{
    m_mapStyles.clear();
    m_mapStyleMaps.clear();
    m_nMaxID = 0;
}

// Loads the whole file into memory; whether it is KML or KMZ is decided in ReadKml from the
// content, not from the extension. An empty path or a file that cannot be opened gives null.
EKFeatureList* EKKmlSourcePlugin::Read(const EKString& strPath, const EKString& /*strProjection*/)
{
    Release();
    m_LatLonBBox.SetEmpty();
    if (strPath.IsEmpty())
        return nullptr;
    std::ifstream in(strPath.Cstr(), std::ios::binary);
    if (!in)
        return nullptr;
    // Must be set before ReadKml, because UnpackKmz derives its unpack folder from this path.
    m_strFilePath = strPath;
    // A base folder set beforehand stays in force, with the document's own folder as the fallback.
    // For an archive UnpackKmz replaces either one.
    if (m_strDataRelDir.IsEmpty())
        m_strDataRelDir = EKFile::GetDir(strPath);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ReadKml(bytes.data(), bytes.size());
}

// The bounding box is emptied here and then grows as geometries are read. No data, an archive that
// fails to unpack, text that does not parse or a root without a usable feature all end in null.
EKFeatureList* EKKmlSourcePlugin::ReadKml(const char* pData, size_t nLength)
{
    m_LatLonBBox.SetEmpty();
    if (!pData || nLength == 0)
        return nullptr;
    const std::string bytes(pData, nLength);
    std::string unpacked;
    const bool bKmz = kmlengine::KmzFile::IsKmz(bytes);
    if (bKmz && !UnpackKmz(bytes, unpacked))
        return nullptr;
    std::string errors;
    kmlengine::KmlFilePtr file = kmlengine::KmlFile::CreateFromParse(bKmz ? unpacked : bytes, &errors);
    // Kept as a member because FindKmlStyle and FindKmlStyleMap search it for shared styles while
    // the features are read.
    m_pKmlFile = file;
    if (!file || !file->get_root())
        return nullptr;
    return ReadKmlFromElem(file->get_root());
}

// Puts the KML text into strKml and writes other entries below the unpack folder, where the
// document's relative references find them. A KML entry that cannot be read fails the whole load;
// another entry that cannot be read or written is just left out.
bool EKKmlSourcePlugin::UnpackKmz(const std::string& strBytes, std::string& strKml)
{
    std::unique_ptr<kmlengine::KmzFile> kmz(kmlengine::KmzFile::OpenFromString(strBytes));
    if (!kmz)
        return false;
    std::vector<std::string> entries;
    if (!kmz->List(&entries))
        return true;
    // From here on relative references resolve against the unpack folder, which is why unpacking
    // has to finish before any feature is read.
    m_strDataRelDir = EKUtility::GetKMZFileTempDir(m_strFilePath);
    for (const std::string& entry : entries) {
        if (EKFile::GetExt(EKString(entry)).CompareNoCase(".kml") == 0) {
            if (!kmz->ReadFile(entry.c_str(), &strKml))
                return false;
            continue;
        }
        const std::string inside = SafeEntryPath(entry);
        if (inside.empty())
            continue;
        std::string content;
        if (!kmz->ReadFile(entry.c_str(), &content))
            continue;
        const std::filesystem::path target = std::filesystem::path(m_strDataRelDir.Cstr()) / inside;
        std::error_code ec;
        std::filesystem::create_directories(target.parent_path(), ec);
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        if (out)
            out.write(content.data(), static_cast<std::streamsize>(content.size()));
    }
    return true;
}

kmldom::FeaturePtr EKKmlSourcePlugin::GetRootFeature(const kmldom::ElementPtr& element)
{
    if (kmldom::KmlPtr kml = kmldom::AsKml(element))
        return kml->has_feature() ? kml->get_feature() : kmldom::FeaturePtr();
    return kmldom::AsFeature(element);
}

EKFeatureList* EKKmlSourcePlugin::ReadKmlFromElem(const kmldom::ElementPtr& root)
{
    const kmldom::FeaturePtr feature = GetRootFeature(root);
    if (!feature)
        return nullptr;
    EKFeature* pItem = ReadKmlItem(feature);
    if (!pItem)
        return nullptr;
    auto* pList = new EKFeatureList;
    pList->AddTail(pItem, true);
    return pList;
}

// Dispatches on the KML kind and calls itself through ReadKmlContainer, so nested containers
// become nested feature folders. A kind that matches no branch gives null, which the callers leave
// out.
EKFeature* EKKmlSourcePlugin::ReadKmlItem(const kmldom::FeaturePtr& kmlFeature)
{
    EKFeature* pItem = nullptr;
    if (kmldom::ContainerPtr container = kmldom::AsContainer(kmlFeature)) {
        auto* pFolder = new EKFeatureFolder;
        pFolder->SetID(NextID());
        ReadKmlContainer(container, pFolder);
        pItem = pFolder;
    } else if (kmldom::PlacemarkPtr placemark = kmldom::AsPlacemark(kmlFeature)) {
        pItem = new EKFeature;
        pItem->SetID(NextID());
        // The order matters: style and extended data need the geometry, and ReadExtendData adjusts
        // the line, polygon and extrude styles that ReadKmlStyle has filled.
        ReadKmlPlacemark(placemark, pItem);
        ReadKmlStyle(placemark, pItem->GetGeometry());
        ReadExtendData(placemark, pItem);
    } else if (kmldom::OverlayPtr overlay = kmldom::AsOverlay(kmlFeature)) {
        pItem = new EKFeature;
        pItem->SetID(NextID());
        ReadKmlOverlay(overlay, pItem);
    } else {
        return nullptr;
    }
    pItem->InitModifyFlag();
    return pItem;
}

void EKKmlSourcePlugin::ReadKmlContainer(const kmldom::ContainerPtr& container, EKFeatureFolder* pFolder)
{
    FillProperties(container, pFolder);
    // Styles are collected before the children are read, because each placemark looks its style up
    // by id while it is being built. A document can hold several selectors, whereas another
    // container is asked for a single one.
    if (kmldom::DocumentPtr document = kmldom::AsDocument(container))
        VisitDocumentStyle(document);
    else if (container->has_styleselector())
        VisitStyleSelector(container->get_styleselector());
    bool bAnyVisible = false;
    for (size_t i = 0; i < container->get_feature_array_size(); ++i) {
        EKFeature* pChild = ReadKmlItem(container->get_feature_array_at(i));
        if (!pChild)
            continue;
        bAnyVisible = bAnyVisible || pChild->IsVisible();
        pFolder->GetFeatureList()->AddTail(pChild, true);
    }
    // Replaces the visibility FillProperties may have set: the folder is visible when at least one
    // child is, and an empty folder is hidden.
    pFolder->SetVisibleDirectly(bAnyVisible);
}

void EKKmlSourcePlugin::ReadKmlPlacemark(const kmldom::PlacemarkPtr& placemark, EKFeature* pFeature)
{
    if (!placemark->has_geometry())
        return;
    EKGeometry* pGeometry = ReadKmlGeometry(placemark->get_geometry());
    if (!pGeometry)
        return;
    // The geometry is attached first because FillProperties writes the marker text, camera state
    // and region box into it.
    pFeature->SetGeometryDirectly(pGeometry);
    FillProperties(placemark, pFeature);
    // FillProperties sets the text when the KML has a name; this also covers a placemark without
    // one, whose marker gets the name the feature already holds.
    if (pGeometry->GetType() == EKGeometry::GEO_MARKER)
        static_cast<EKGeoMarker*>(pGeometry)->SetText(pFeature->GetName());
    pGeometry->SetModified(false);
}

void EKKmlSourcePlugin::ReadKmlOverlay(const kmldom::OverlayPtr& overlay, EKFeature* pFeature)
{
    // Screen and photo overlays have no engine geometry; their feature stays empty.
    const kmldom::GroundOverlayPtr ground = kmldom::AsGroundOverlay(overlay);
    if (!ground)
        return;
    auto* pOverlay = new EKGeoGroundOverlay;
    EKGeoBBox box;
    if (ground->has_latlonbox()) {
        const kmldom::LatLonBoxPtr latLon = ground->get_latlonbox();
        pOverlay->SetDataRect(
            EKRect2d(latLon->get_west(), latLon->get_north(), latLon->get_east(), latLon->get_south()));
        box.SetValue(latLon->get_west(), latLon->get_east(), latLon->get_south(), latLon->get_north(), 0, 0);
        pOverlay->SetRotationValue(latLon->get_rotation());
    }
    pOverlay->SetGeoBBox(box);
    if (ground->has_icon() && ground->get_icon()->has_href())
        pOverlay->SetImagePath(EKFile::GetAbsolutePath(
            m_strDataRelDir, EKUtility::UTF8ToDefaultString(EKString(ground->get_icon()->get_href()))));
    // The value grows as the overlay becomes more see-through: alpha 255 gives 0 and alpha 51
    // gives 0.8.
    if (ground->has_color())
        pOverlay->SetOpaque(1.0f - ground->get_color().get_alpha() / 255.0f);
    if (ground->has_altitudemode())
        pOverlay->SetAltitudeMode(ground->get_altitudemode());
    if (ground->has_altitude())
        pOverlay->SetAltitude(ground->get_altitude());
    // Attached before FillProperties, so that a region box in the KML can replace the box taken
    // from the overlay's edges.
    pFeature->SetGeometryDirectly(pOverlay);
    FillProperties(ground, pFeature);
    pOverlay->SetModified(false);
}

// Builds one engine geometry, or returns null for an unsupported kind or missing coordinates.
// Points, models and multi-geometries return early; lines and polygons share the tail of the
// method, which adds their parts, extrusion and altitude mode. Points, lines, polygons and models
// also extend m_LatLonBBox.
EKGeometry* EKKmlSourcePlugin::ReadKmlGeometry(const kmldom::GeometryPtr& geometry)
{
    if (kmldom::PointPtr point = kmldom::AsPoint(geometry)) {
        const std::vector<EKPoint3d> points = ToPoints(point->get_coordinates());
        if (points.empty())
            return nullptr;
        auto* pMarker = new EKGeoMarker;
        pMarker->SetX(points[0].x);
        pMarker->SetY(points[0].y);
        pMarker->SetZ(points[0].z);
        if (point->has_altitudemode())
            pMarker->SetAltitudeMode(point->get_altitudemode());
        m_LatLonBBox.Merge(points[0]);
        return pMarker;
    }
    std::vector<EKPoint3d> points;
    std::vector<std::vector<EKPoint3d>> holes;
    EKGeoPartsGeometry* pParts = nullptr;
    bool bExtrude = false;
    // -1 stands for no altitude mode in the KML; the geometry then keeps its own default.
    int nAltitudeMode = -1;
    if (kmldom::LineStringPtr line = kmldom::AsLineString(geometry)) {
        points = ToPoints(line->get_coordinates());
        if (points.empty())
            return nullptr;
        pParts = new EKGeoPolyline3D;
        bExtrude = line->has_extrude() && line->get_extrude();
        if (line->has_altitudemode())
            nAltitudeMode = line->get_altitudemode();
    } else if (kmldom::PolygonPtr polygon = kmldom::AsPolygon(geometry)) {
        // A polygon needs an outer ring with at least one point, and without it the holes are not
        // read either. An inner boundary without a ring or without points is skipped on its own.
        if (!polygon->has_outerboundaryis() || !polygon->get_outerboundaryis()->has_linearring())
            return nullptr;
        points = ToPoints(polygon->get_outerboundaryis()->get_linearring()->get_coordinates());
        if (points.empty())
            return nullptr;
        // Holes follow the outer boundary as further sub-parts.
        for (size_t i = 0; i < polygon->get_innerboundaryis_array_size(); ++i) {
            const kmldom::InnerBoundaryIsPtr& inner = polygon->get_innerboundaryis_array_at(i);
            if (!inner->has_linearring())
                continue;
            std::vector<EKPoint3d> ring = ToPoints(inner->get_linearring()->get_coordinates());
            if (!ring.empty())
                holes.push_back(std::move(ring));
        }
        pParts = new EKGeoPolygon3D;
        bExtrude = polygon->has_extrude() && polygon->get_extrude();
        if (polygon->has_altitudemode())
            nAltitudeMode = polygon->get_altitudemode();
    } else if (kmldom::MultiGeometryPtr multi = kmldom::AsMultiGeometry(geometry)) {
        // Children are read by recursion, so multi-geometries may be nested. The unique_ptr frees
        // the collection when it ends up empty; otherwise release hands it to the caller.
        auto pMulti = std::make_unique<EKGeoMultiGeometry>();
        for (size_t i = 0; i < multi->get_geometry_array_size(); ++i)
            pMulti->Add(ReadKmlGeometry(multi->get_geometry_array_at(i)));
        if (pMulti->GetCount() == 0)
            return nullptr;
        return pMulti.release();
    } else if (kmldom::ModelPtr model = kmldom::AsModel(geometry)) {
        return ReadKmlModel(model);
    } else {
        return nullptr;
    }
    pParts->AddSub(std::move(points));
    for (std::vector<EKPoint3d>& hole : holes)
        pParts->AddSub(std::move(hole));
    // These are starting values that the ExtrudeType and ExtrudeValue keys can replace.
    // ReadExtendData ignores extrusion keys when no extrude style exists, so the KML extrude flag
    // decides whether they have an effect.
    if (bExtrude) {
        auto* pExtrude = new EKExtrudeStyle;
        pExtrude->SetExtrudeValue(-1);
        pExtrude->SetExtrudeType(3);
        pParts->SetExtrudeStyleDirectly(pExtrude);
    }
    if (nAltitudeMode >= 0)
        pParts->SetAltitudeMode(nAltitudeMode);
    pParts->ComputeGeoBBox();
    m_LatLonBBox.Merge(pParts->GetGeoBBox());
    return pParts;
}

// The file extension picks the class: .cfa and .md2 become a frame animation, .osgb and .zob a LOD
// model with lighting on, and other extensions a plain model. The unique_ptr holds whichever was
// made until the end. Location, scale or orientation missing from the KML leaves the entity's
// defaults.
EKGeometry* EKKmlSourcePlugin::ReadKmlModel(const kmldom::ModelPtr& model)
{
    if (!model->has_link() || !model->get_link()->has_href())
        return nullptr;
    const EKString path = ResolvePath(model->get_link()->get_href());
    const EKString ext = EKFile::GetExt(path);
    std::unique_ptr<EKGeoEntity> pEntity;
    if (ext.CompareNoCase(".cfa") == 0 || ext.CompareNoCase(".md2") == 0) {
        auto pAnimation = std::make_unique<EKGeoFrameAnimation>();
        pAnimation->SetFilePath(path);
        pAnimation->Play();
        pEntity = std::move(pAnimation);
    } else if (ext.CompareNoCase(".osgb") == 0 || ext.CompareNoCase(".zob") == 0) {
        pEntity = std::make_unique<EKGeoModelLOD>();
        EKEntityStyle3D style;
        style.SetUsingLight(true);
        pEntity->SetStyleCopy(&style);
        pEntity->SetFilePath(path);
    } else {
        pEntity = std::make_unique<EKGeoModel>();
        pEntity->SetFilePath(path);
    }
    pEntity->SetName(path);
    if (model->has_location()) {
        const kmldom::LocationPtr location = model->get_location();
        pEntity->SetPosition(location->get_longitude(), location->get_latitude(), location->get_altitude());
    }
    if (model->has_scale()) {
        pEntity->SetScaleX(model->get_scale()->get_x());
        pEntity->SetScaleY(model->get_scale()->get_y());
        pEntity->SetScaleZ(model->get_scale()->get_z());
    }
    if (model->has_orientation()) {
        pEntity->SetRotateX(model->get_orientation()->get_tilt());
        pEntity->SetRotateY(model->get_orientation()->get_roll());
        pEntity->SetRotateZ(model->get_orientation()->get_heading());
    }
    if (model->has_altitudemode())
        pEntity->SetAltitudeMode(model->get_altitudemode());
    m_LatLonBBox.Merge(pEntity->GetPosition());
    return pEntity.release();
}

void EKKmlSourcePlugin::ReadKmlStyle(const kmldom::PlacemarkPtr& placemark, EKGeometry* pGeometry)
{
    if (!pGeometry)
        return;
    kmldom::StylePtr normal;
    kmldom::StylePtr highlight;
    GetKmlStyle(placemark, normal, highlight);
    ReadEKStyle(normal, highlight, pGeometry);
}

// A style reference takes precedence: an inline style is used only when the placemark has no
// styleUrl. The id is tried as a style map first and then as a plain style; either output may stay
// null.
void EKKmlSourcePlugin::GetKmlStyle(const kmldom::PlacemarkPtr& placemark, kmldom::StylePtr& normal,
                                    kmldom::StylePtr& highlight)
{
    if (!placemark->has_styleurl()) {
        if (placemark->has_styleselector())
            normal = kmldom::AsStyle(placemark->get_styleselector());
        return;
    }
    const std::string id = StripHashes(placemark->get_styleurl());
    kmldom::StyleMapPtr map = FindKmlStyleMap(id);
    if (!map) {
        normal = FindKmlStyle(id);
        return;
    }
    // By position, whatever the pairs' keys say.
    if (map->get_pair_array_size() >= 1 && map->get_pair_array_at(0)->has_styleurl())
        normal = FindKmlStyle(StripHashes(map->get_pair_array_at(0)->get_styleurl()));
    if (map->get_pair_array_size() >= 2 && map->get_pair_array_at(1)->has_styleurl())
        highlight = FindKmlStyle(StripHashes(map->get_pair_array_at(1)->get_styleurl()));
}

// Collected styles come first, then the shared styles of the parsed file. AsStyle gives null when
// the id belongs to a style map, so a wrong kind counts as not found.
kmldom::StylePtr EKKmlSourcePlugin::FindKmlStyle(const std::string& id)
{
    auto it = m_mapStyles.find(EKString(id));
    if (it != m_mapStyles.end())
        return it->second;
    return m_pKmlFile ? kmldom::AsStyle(m_pKmlFile->GetSharedStyleById(id)) : kmldom::StylePtr();
}

kmldom::StyleMapPtr EKKmlSourcePlugin::FindKmlStyleMap(const std::string& id)
{
    auto it = m_mapStyleMaps.find(EKString(id));
    if (it != m_mapStyleMaps.end())
        return it->second;
    return m_pKmlFile ? kmldom::AsStyleMap(m_pKmlFile->GetSharedStyleById(id)) : kmldom::StyleMapPtr();
}

void EKKmlSourcePlugin::ReadEKStyle(const kmldom::StylePtr& normal, const kmldom::StylePtr& highlight,
                                    EKGeometry* pGeometry)
{
    // A multi-geometry passes the styles on to its members, and nested ones repeat this, before
    // its own type is looked at below.
    if (auto* pMulti = dynamic_cast<EKGeoMultiGeometry*>(pGeometry)) {
        for (int i = 0; i < pMulti->GetCount(); ++i)
            ReadEKStyle(normal, highlight, pMulti->GetGeometry(i));
    }
    if (!normal)
        return;
    const int nType = pGeometry->GetType();
    const bool bMarker = nType == EKGeometry::GEO_MARKER;
    const bool bLine = nType == EKGeometry::GEO_POLYLINE;
    const bool bPolygon = nType == EKGeometry::GEO_POLYGON;
    // Returns the marker style already set or attaches a new one, so the icon and label sections
    // write into the same object instead of replacing each other's settings.
    auto markerStyle = [pGeometry]() {
        EKStyle* pStyle = pGeometry->GetStyle();
        if (pStyle && pStyle->GetType() == EKStyle::STYLE_MARKER)
            return static_cast<EKMarkerStyle3D*>(pStyle);
        auto* pNew = new EKMarkerStyle3D;
        pGeometry->SetStyleDirectly(pNew);
        return pNew;
    };
    // Same approach for polygons: the line section sets the outline and the polygon section the
    // fill of one shared style.
    auto polygonStyle = [pGeometry]() {
        EKStyle* pStyle = pGeometry->GetStyle();
        if (pStyle && pStyle->GetType() == EKStyle::STYLE_SIMPLE_POLYGON)
            return static_cast<EKSimplePolygonStyle3D*>(pStyle);
        auto* pNew = new EKSimplePolygonStyle3D;
        pGeometry->SetStyleDirectly(pNew);
        return pNew;
    };
    if (normal->has_iconstyle() && bMarker) {
        const kmldom::IconStylePtr icon = normal->get_iconstyle();
        EKMarkerStyle3D* pStyle = markerStyle();
        pStyle->SetIconScale(static_cast<float>(icon->get_scale()));
        pStyle->SetIconColor(ToEKColor(icon->get_color()));
        if (icon->has_icon() && icon->get_icon()->has_href())
            pStyle->SetIconPath(ResolvePath(icon->get_icon()->get_href()));
    }
    if (normal->has_linestyle() && (bLine || bPolygon)) {
        auto* pLineStyle = new EKSimpleLineStyle3D;
        pLineStyle->SetLineColor(ToEKColor(normal->get_linestyle()->get_color()));
        pLineStyle->SetLineWidth(static_cast<float>(normal->get_linestyle()->get_width()));
        if (bLine)
            pGeometry->SetStyleDirectly(pLineStyle);
        else
            polygonStyle()->SetOutlineStyleDirectly(pLineStyle);
    }
    if (normal->has_polystyle()) {
        const kmldom::PolyStylePtr poly = normal->get_polystyle();
        // KML fills and outlines polygons unless told otherwise, so a missing element counts as
        // true.
        const bool bFill = poly->has_fill() ? poly->get_fill() : true;
        const bool bOutline = poly->has_outline() ? poly->get_outline() : true;
        auto apply = [&](EKSimplePolygonStyle3D* pStyle) {
            pStyle->SetFillColor(ToEKColor(poly->get_color()));
            pStyle->SetFill(bFill);
            pStyle->SetOutlineVisible(bOutline);
        };
        if (bPolygon)
            apply(polygonStyle());
        // The body of an extrusion gets the same colour and flags, for an extruded line as well as
        // for a polygon.
        if (EKExtrudeStyle* pExtrude = pGeometry->GetExtrudeStyle())
            apply(ExtrudePartStyle(pExtrude, true));
    }
    if (normal->has_labelstyle() && bMarker) {
        const kmldom::LabelStylePtr label = normal->get_labelstyle();
        EKTextStyle text;
        text.SetForeColor(ToEKColor(label->get_color()));
        text.SetFontSize(EKTextStyle::m_sKmlTextHeight);
        text.SetScale(label->has_scale() ? static_cast<float>(label->get_scale()) : 1.0f);
        markerStyle()->SetTextStyleCopy(&text);
    }
}

// The body or tail style of an extrusion; a new polygon style when missing (or, for the tail,
// of another kind).
EKSimplePolygonStyle3D* EKKmlSourcePlugin::ExtrudePartStyle(EKExtrudeStyle* pExtrude, bool bBody)
{
    if (bBody) {
        if (!pExtrude->GetBodyStyle())
            pExtrude->SetBodyStyleDirectly(new EKSimplePolygonStyle3D);
        return pExtrude->GetBodyStyle();
    }
    auto* pTail = dynamic_cast<EKSimplePolygonStyle3D*>(pExtrude->GetTailStyle());
    if (!pTail) {
        pTail = new EKSimplePolygonStyle3D;
        pExtrude->SetTailStyleDirectly(pTail);
    }
    return pTail;
}

// A texture path (the whole value, which may hold commas) or its seven placement fields.
void EKKmlSourcePlugin::ReadTextureKey(bool bPath, const std::string& strValue,
                                       const std::vector<std::string>& fields, EKSimplePolygonStyle3D* pStyle) const
{
    // Tested before a texture parameter is created, so a short field list leaves the style
    // untouched. The fields are start U, start V, U size, V size, U size type, V size type and
    // rotation: 0,0,2,3,1,1,90 gives a size of 2 by 3 and a rotation of 90.
    if (!bPath && fields.size() < 7)
        return;
    EKTextureParam* pParam = pStyle->GetTextureParam();
    if (!pParam) {
        pParam = new EKTextureParam;
        pStyle->SetTextureParamDirectly(pParam);
    }
    if (bPath) {
        pParam->SetTexturePath(ResolvePath(strValue));
        return;
    }
    pParam->SetStartU(static_cast<float>(ToReal(fields[0])));
    pParam->SetStartV(static_cast<float>(ToReal(fields[1])));
    pParam->SetUSize(static_cast<float>(ToReal(fields[2])));
    pParam->SetVSize(static_cast<float>(ToReal(fields[3])));
    pParam->SetUSizeType(ToInt(fields[4]));
    pParam->SetVSizeType(ToInt(fields[5]));
    pParam->SetRotation(static_cast<float>(ToReal(fields[6])));
}

// Applies the system's own data keys to lines and polygons; key names match in any letter case and
// unknown ones have no effect. It runs after ReadKmlStyle and edits the styles found there, so a
// key overrides the same setting of the KML style.
void EKKmlSourcePlugin::ReadExtendData(const kmldom::FeaturePtr& kmlFeature, EKFeature* pFeature)
{
    EKGeometry* pGeometry = pFeature->GetGeometry();
    if (!pGeometry || !kmlFeature->has_extendeddata())
        return;
    const int nType = pGeometry->GetType();
    if (nType != EKGeometry::GEO_POLYGON && nType != EKGeometry::GEO_POLYLINE)
        return;
    EKExtrudeStyle* pExtrude = pGeometry->GetExtrudeStyle();
    EKStyle* pStyle = pGeometry->GetStyle();
    const kmldom::ExtendedDataPtr data = kmlFeature->get_extendeddata();
    for (size_t i = 0; i < data->get_data_array_size(); ++i) {
        const kmldom::DataPtr item = data->get_data_array_at(i);
        const EKString key(item->get_name());
        const std::vector<std::string> fields = SplitFields(item->get_value());
        if (key.CompareNoCase("BaseLineType") == 0) {
            // The line type belongs to the line's own style for a line, but to the outline style
            // for a polygon. Without a simple line style there, the key has no effect.
            EKStyle* pLine = pStyle;
            if (pStyle && pStyle->GetType() == EKStyle::STYLE_SIMPLE_POLYGON)
                pLine = static_cast<EKPolygonStyle3D*>(pStyle)->GetOutlineStyle();
            if (pLine && pLine->GetType() == EKStyle::STYLE_SIMPLE_LINE)
                static_cast<EKSimpleLineStyle3D*>(pLine)->SetLineType(ToInt(fields[0]));
            continue;
        }
        if (key.CompareNoCase("BaseTexturePath") == 0 || key.CompareNoCase("BaseTextureParam") == 0) {
            if (nType != EKGeometry::GEO_POLYGON)
                continue;
            // pStyle is updated along with the geometry so that later keys in this loop see the
            // new style.
            if (!pStyle) {
                pStyle = new EKSimplePolygonStyle3D;
                pGeometry->SetStyleDirectly(pStyle);
            }
            if (pStyle->GetType() == EKStyle::STYLE_SIMPLE_POLYGON)
                ReadTextureKey(key.CompareNoCase("BaseTexturePath") == 0, item->get_value(), fields,
                               static_cast<EKSimplePolygonStyle3D*>(pStyle));
            continue;
        }
        if (!pExtrude)
            continue;
        const bool bBodyTexture = key.CompareNoCase("ExtrudeBodyTexturePath") == 0 ||
                                  key.CompareNoCase("ExtrudeBodyTextureParam") == 0;
        const bool bTopTexture = key.CompareNoCase("ExtrudeTopTexturePath") == 0 ||
                                 key.CompareNoCase("ExtrudeTopTextureParam") == 0;
        if (bBodyTexture || bTopTexture) {
            const bool bPath = key.Right(4).CompareNoCase("Path") == 0;
            // The Top keys write to the tail style, as bBodyTexture is false for them.
            ReadTextureKey(bPath, item->get_value(), fields, ExtrudePartStyle(pExtrude, bBodyTexture));
            continue;
        }
        if (key.CompareNoCase("ExtrudeType") == 0) {
            pExtrude->SetExtrudeType(ToInt(fields[0]));
        } else if (key.CompareNoCase("ExtrudeValue") == 0) {
            pExtrude->SetExtrudeValue(ToReal(fields[0]));
        } else if (key.CompareNoCase("ExtrudePartVisible") == 0 && fields.size() >= 3) {
            pExtrude->SetHeadPartVisible(ToInt(fields[0]) != 0);
            pExtrude->SetBodyPartVisible(ToInt(fields[1]) != 0);
            pExtrude->SetTailPartVisible(ToInt(fields[2]) != 0);
        } else if (key.CompareNoCase("ExtrudeBodyStyle") == 0 || key.CompareNoCase("ExtrudeTopStyle") == 0) {
            // Three fields set fill, outline visibility and fill colour; three more set the
            // outline's type, width and colour. For 1,1,-16776961,0,2.5,255 the fill is opaque red
            // and the outline opaque black with width 2.5. With four or five fields the outline
            // values are ignored.
            if (fields.size() < 3)
                continue;
            EKSimplePolygonStyle3D* pPart = ExtrudePartStyle(pExtrude, key.CompareNoCase("ExtrudeBodyStyle") == 0);
            pPart->SetFill(ToInt(fields[0]) != 0);
            pPart->SetOutlineVisible(ToInt(fields[1]) != 0);
            pPart->SetFillColor(FromBigEndianRGBA(fields[2]));
            if (fields.size() < 6)
                continue;
            EKStyle* pOutline = pPart->GetOutlineStyle();
            if (!pOutline) {
                pOutline = new EKSimpleLineStyle3D;
                pPart->SetOutlineStyleDirectly(pOutline);
            }
            if (pOutline->GetType() != EKStyle::STYLE_SIMPLE_LINE)
                continue;
            auto* pLine = static_cast<EKSimpleLineStyle3D*>(pOutline);
            pLine->SetLineType(ToInt(fields[3]));
            pLine->SetLineWidth(static_cast<float>(ToReal(fields[4])));
            pLine->SetLineColor(FromBigEndianRGBA(fields[5]));
        }
    }
}

// Copies the properties KML features have in common; an element missing from the KML leaves the
// feature's value alone. Camera state, marker text and region box go into the geometry, so callers
// attach it first. A feature without geometry still gets its name, description, visibility and
// visible range.
void EKKmlSourcePlugin::FillProperties(const kmldom::FeaturePtr& kmlFeature, EKFeature* pFeature)
{
    EKGeometry* pGeometry = pFeature->GetGeometry();
    if (kmlFeature->has_name()) {
        pFeature->SetName(ToEKText(kmlFeature->get_name()));
        if (pGeometry && pGeometry->GetType() == EKGeometry::GEO_MARKER)
            static_cast<EKGeoMarker*>(pGeometry)->SetText(pFeature->GetName());
    }
    if (kmlFeature->has_description())
        pFeature->SetDescription(ToEKText(kmlFeature->get_description()));
    if (pGeometry && kmlFeature->has_abstractview()) {
        if (kmldom::LookAtPtr lookAt = kmldom::AsLookAt(kmlFeature->get_abstractview())) {
            EKCameraState state;
            state.m_dLongitude = lookAt->get_longitude();
            state.m_dLatitude = lookAt->get_latitude();
            state.m_dAltitude = lookAt->get_altitude();
            state.m_dDistance = lookAt->get_range();
            state.m_dTilt = lookAt->get_tilt();
            // One turn is added to a negative heading, so -90 becomes 270.
            state.m_dHeading = lookAt->get_heading() < 0 ? lookAt->get_heading() + 360 : lookAt->get_heading();
            state.m_nAltitudeMode = lookAt->has_altitudemode() ? lookAt->get_altitudemode() : 2;
            pGeometry->SetCameraStateCopy(&state);
        }
    }
    if (kmlFeature->has_visibility())
        pFeature->SetVisibleDirectly(kmlFeature->get_visibility());
    if (kmlFeature->has_region()) {
        const kmldom::RegionPtr region = kmlFeature->get_region();
        // Replaces the box the geometry got from its own coordinates or edges; m_LatLonBBox is not
        // changed.
        if (pGeometry && region->has_latlonaltbox()) {
            const kmldom::LatLonAltBoxPtr b = region->get_latlonaltbox();
            EKGeoBBox box;
            box.SetValue(b->get_west(), b->get_east(), b->get_south(), b->get_north(), b->get_minaltitude(),
                         b->get_maxaltitude());
            pGeometry->SetGeoBBox(box);
        }
        if (region->has_lod())
            pFeature->setVisibleRange(region->get_lod()->get_minlodpixels(), region->get_lod()->get_maxlodpixels());
    }
}

void EKKmlSourcePlugin::VisitDocumentStyle(const kmldom::DocumentPtr& document)
{
    for (size_t i = 0; i < document->get_styleselector_array_size(); ++i)
        VisitStyleSelector(document->get_styleselector_array_at(i));
}

// Both maps are shared by all containers of the document, so a later selector replaces an earlier
// one with the same id.
void EKKmlSourcePlugin::VisitStyleSelector(const kmldom::StyleSelectorPtr& selector)
{
    if (kmldom::StylePtr style = kmldom::AsStyle(selector)) {
        EKString key(style->get_id());
        // Styles without an id would all fall on one key and overwrite each other; the object's
        // address gives each its own.
        if (!style->has_id()) {
            char buffer[32];
            std::snprintf(buffer, sizeof(buffer), "%p", static_cast<void*>(style.get()));
            key = EKString(buffer);
        }
        m_mapStyles[key] = style;
    } else if (kmldom::StyleMapPtr map = kmldom::AsStyleMap(selector)) {
        m_mapStyleMaps[EKString(map->get_id())] = map;
        for (size_t i = 0; i < map->get_pair_array_size(); ++i)
            if (map->get_pair_array_at(i)->has_styleselector())
                VisitStyleSelector(map->get_pair_array_at(i)->get_styleselector());
    }
}

// For a KMZ the base folder is the unpack folder, so an href inside the archive leads to the
// extracted file. Model links, icons and texture paths all go through here.
EKString EKKmlSourcePlugin::ResolvePath(const std::string& strHref) const
{
    return EKFile::GetFttpAbsolutePath(m_strDataRelDir, EKUtility::UTF8ToDefaultString(EKString(strHref)));
}

} // namespace EKC

// C linkage keeps the exported name unmangled, so a host can find the function by name after
// loading the library. The caller receives a newly allocated plugin.
extern "C" EKC::EKPlugin* CreatePluginInstance()
{
    return new EKC::EKKmlSourcePlugin;
}
