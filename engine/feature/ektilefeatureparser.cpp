/*
 * Stores point, marker and model features in a tile's XML file and reads them back. AddToTileXML
 * loads or starts the document, appends one Feature element under Features, renews Count and saves
 * the whole file. ReadTileXML walks the Feature elements and adds a new feature to the list for
 * each one it can rebuild. WriteFeature and ReadFeature are a pair: element names, number formats
 * and path handling must change together in both.
 */
#include "ektilefeatureparser.h"

#include <cstdlib>

#include "ekdatapumpassistant.h"
#include "ekfeature.h"
#include "ekfeaturelist.h"
#include "ekfile.h"
#include "ekgeomodel.h"
#include "ekgeopoint3d.h"
#include "ekiconpointstyle3d.h"
#include "ekmarkup.h"
#include "ekutility.h"

namespace EKC {

namespace {

// The format must hold exactly three floating-point conversions. With "%.9f,%.9f,%.3f", the point
// (116.5, 39.9, 12) becomes "116.500000000,39.900000000,12.000".
EKString FormatTriple(const char* format, const EKPoint3d& p)
{
    EKString text;
    text.Format(format, p.x, p.y, p.z);
    return text;
}

// "a,b,c" as three numbers; false (value unchanged) for anything else.
bool ParseTriple(const EKString& text, EKPoint3d& value)
{
    const EKStrings parts = text.Split(",");
    if (parts.GetSize() != 3)
        return false;
    // Numbers are gathered here first, so "1,x,3" fails at x without having touched value.
    double v[3];
    for (int i = 0; i < 3; ++i)
    {
        const char* begin = parts[i].Cstr();
        char* end = nullptr;
        v[i] = std::strtod(begin, &end);
        if (end == begin)
            return false;
    }
    value.SetValue(v[0], v[1], v[2]);
    return true;
}

// Where a model's file is written from: the linked-data folder in force, or "" for absolute.
EKString LinkedDataDir(const EKDataPumpAssistant* assistant)
{
    if (assistant && assistant->HasDataDir())
        return assistant->GetDataDir();
    return EKFile::GetDefaultLinkDataDir();
}

// The text of the current level's first element called name ("" when there is none).
EKString ChildText(EKMarkup& xml, const char* name)
{
    // Searching from the start of the level lets children be read in any order, whatever was
    // looked up before.
    xml.ResetMainPos();
    return xml.FindElem(name) ? xml.GetData() : EKString();
}

// Must name the same types as CreateGeometry, or features would be written that cannot be read
// back.
bool IsStorable(int type)
{
    return type == EKGeometry::GEO_POINT || type == EKGeometry::GEO_MARKER || type == EKGeometry::GEO_MODEL;
}

EKGeometry* CreateGeometry(int type)
{
    switch (type)
    {
    case EKGeometry::GEO_POINT: return new EKGeoPoint3D();
    case EKGeometry::GEO_MARKER: return new EKGeoMarker();
    case EKGeometry::GEO_MODEL: return new EKGeoModel();
    default: return nullptr;
    }
}

void WriteFeature(EKMarkup& xml, const EKFeature& feature, const EKGeometry& geometry,
                  const EKDataPumpAssistant* assistant)
{
    xml.AddElem("ID", EKString::From(feature.GetID()));
    xml.AddElem("Name", feature.GetName());
    xml.AddElem("GeoType", EKString::From(geometry.GetType()));
    xml.AddElem("Position", FormatTriple("%.9f,%.9f,%.3f", geometry.GetPosition()));
    xml.AddElem("AltitudeMode", EKString::From(geometry.GetAltitudeMode()));
    if (const auto* model = dynamic_cast<const EKGeoModel*>(&geometry))
    {
        const EKString dataDir = LinkedDataDir(assistant);
        const EKString& file = model->GetFilePath();
        // With a linked-data folder the model's path is stored relative to it, otherwise as
        // PreDealPath returns it. An empty path is written as an empty element.
        const EKString stored = (dataDir.IsEmpty() || file.IsEmpty())
                                    ? EKFile::PreDealPath(file, 1)
                                    : EKFile::GetRelativePath(dataDir, EKFile::PreDealPath(file, 1), true);
        xml.AddElem("FilePath", file.IsEmpty() ? EKString() : stored);
        xml.AddElem("Scale", FormatTriple("%g,%g,%g", model->GetScale()));
        xml.AddElem("Rotate", FormatTriple("%g,%g,%g", model->GetRotation()));
    }
    else if (const auto* marker = dynamic_cast<const EKGeoMarker*>(&geometry))
    {
        xml.AddElem("Text", marker->GetText());
        // The cast yields null for a marker with no style or one of another kind, and IconPath is
        // then written empty.
        const auto* icon = dynamic_cast<const EKIconPointStyle3D*>(marker->GetStyle());
        xml.AddElem("IconPath", icon ? icon->GetIconPath() : EKString());
    }
}

// Returns a new feature for the caller to take over, or null when GeoType is not a storable type.
// Missing or malformed Position, Scale or Rotate text leaves the geometry's own defaults in place,
// and a missing ID reads as 0.
EKFeature* ReadFeature(EKMarkup& xml, const EKString& dataDir)
{
    EKGeometry* geometry = CreateGeometry(ChildText(xml, "GeoType").ToInt());
    if (!geometry)
        return nullptr;
    EKFeature* feature = new EKFeature();
    feature->SetGeometryDirectly(geometry);
    const int64_t id = std::strtoll(ChildText(xml, "ID").Cstr(), nullptr, 10);
    feature->SetID(id);
    // The feature and its geometry carry the same ID, though only the feature's is stored.
    geometry->SetID(id);
    feature->SetName(ChildText(xml, "Name"));
    EKPoint3d position;
    if (ParseTriple(ChildText(xml, "Position"), position))
        geometry->SetPosition(position);
    geometry->SetAltitudeMode(ChildText(xml, "AltitudeMode").ToInt());
    if (auto* model = dynamic_cast<EKGeoModel*>(geometry))
    {
        const EKString file = ChildText(xml, "FilePath");
        model->SetFilePath(file.IsEmpty() ? file : EKFile::GetAbsolutePath(dataDir, file));
        EKPoint3d value(1.0, 1.0, 1.0);
        if (ParseTriple(ChildText(xml, "Scale"), value))
            model->SetScale(value);
        value.SetValue(0.0, 0.0, 0.0);
        if (ParseTriple(ChildText(xml, "Rotate"), value))
        {
            model->SetRotateX(value.x);
            model->SetRotateY(value.y);
            model->SetRotateZ(value.z);
        }
    }
    else if (auto* marker = dynamic_cast<EKGeoMarker*>(geometry))
    {
        marker->SetText(ChildText(xml, "Text"));
        const EKString icon = ChildText(xml, "IconPath");
        // A marker without an icon path gets no style at all, so it keeps whatever the new marker
        // starts with.
        if (!icon.IsEmpty())
        {
            auto* style = new EKMarkerStyle3D();
            style->SetIconPath(icon);
            marker->SetStyleDirectly(style);
        }
    }
    return feature;
}

} // namespace

bool EKTileFeatureParser::AddToTileXML(const EKFeature* feature, const EKString& tilePath,
                                       const EKDataPumpAssistant* assistant, bool disposable)
{
    const EKGeometry* geometry = feature ? feature->GetGeometry() : nullptr;
    if (!geometry || !IsStorable(geometry->GetType()))
    {
        EKFile::WriteLogInfo("tile %s: feature without a point, marker or model geometry not stored",
                             tilePath.Cstr());
        return false;
    }
    EKMarkup xml;
    // A file that is missing, does not load or has no Features root is replaced by a new document
    // holding just this feature.
    if (!EKFile::IsExist(tilePath) || !xml.Load(tilePath) || !xml.FindElem("Features"))
    {
        xml.SetDoc(EKUtility::GetDefaultXmlFileHeader());
        xml.AddElem("Features");
    }
    xml.IntoElem();
    // Counts the stored features afresh instead of relying on the old Count: with two present,
    // Count becomes 3 below.
    int count = 0;
    while (xml.FindElem("Feature"))
        ++count;
    // Appended after the level's last element, whatever it is.
    xml.ResetMainPos();
    while (xml.FindElem())
    {
    }
    xml.AddElem("Feature");
    xml.IntoElem();
    WriteFeature(xml, *feature, *geometry, assistant);
    xml.OutOfElem();

    // The position is on the new Feature at the end, so the search for Count has to restart from
    // the level's beginning.
    xml.ResetMainPos();
    const EKString countText = EKString::From(count + 1);
    if (xml.FindElem("Count"))
        xml.SetData(countText);
    else
        xml.InsertElem("Count", countText);
    xml.OutOfElem();
    if (!(disposable ? xml.SaveDisposable(tilePath) : xml.Save(tilePath)))
    {
        EKFile::WriteLogInfo("tile %s: cannot be written", tilePath.Cstr());
        return false;
    }
    return true;
}

// Returns true once the Features root is found, even if features were skipped or there were none;
// list keeps what it already held.
bool EKTileFeatureParser::ReadTileXML(const EKString& tilePath, EKFeatureList& list, const EKString& dataDir)
{
    EKMarkup xml;
    if (!xml.Load(tilePath) || !xml.FindElem("Features"))
        return false;
    // Relative model paths are resolved against this folder, so dataDir should name the folder
    // they were written from; when it is empty, the tile's own folder is used.
    const EKString base = dataDir.IsEmpty() ? EKFile::GetDir(tilePath) : dataDir;
    xml.IntoElem();
    while (xml.FindElem("Feature"))
    {
        xml.IntoElem();
        EKFeature* feature = ReadFeature(xml, base);
        // Going back up a level before the next search lets the loop continue from this Feature to
        // its next sibling, even when the feature was not rebuilt.
        xml.OutOfElem();
        if (feature)
            list.Add(feature);
    }
    return true;
}

} // namespace EKC
