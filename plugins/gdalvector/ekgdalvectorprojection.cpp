// The coordinate-system services of EKGdalVectorPlugin.
#include "ekgdalvectorplugin.h"

#include <cmath>
#include <cstdlib>
#include <vector>

#include <cpl_conv.h>
#include <cpl_string.h>
#include <ogrsf_frmts.h>

#include "ekfile.h"
#include "ekgdalenv.h"
#include "ekmarkup.h"

namespace EKC {

namespace {

// GDAL's exported text as an EKString, empty when the export failed; the buffer is freed.
EKString TakeGdalText(OGRErr err, char* pszText)
{
    EKString text(err == OGRERR_NONE && pszText ? pszText : "");
    // CPLFree accepts null, so a failed export that left no buffer needs no branch of its own. The
    // free has to come after the text was taken into the EKString.
    CPLFree(pszText);
    return text;
}

EKString ToWkt(const OGRSpatialReference& ref)
{
    char* pszWkt = nullptr;
    const OGRErr err = ref.exportToWkt(&pszWkt);
    return TakeGdalText(err, pszWkt);
}

EKString ToProj4(const OGRSpatialReference& ref)
{
    char* pszProj = nullptr;
    const OGRErr err = ref.exportToProj4(&pszProj);
    return TakeGdalText(err, pszProj);
}

// morphToESRI rewrites the object it is called on, so it works on a copy and the caller's
// reference keeps its own form.
EKString ToEsri(const OGRSpatialReference& ref)
{
    OGRSpatialReference copy(ref);
    copy.morphToESRI();
    return ToWkt(copy);
}

// Writes the text without a trailing line break, replacing any old file only once the new
// one is complete.
bool WriteText(const EKString& strFile, const EKString& strText)
{
    return EKFile::WriteReplacing(strFile, strText.Cstr(), strText.Str().size());
}

} // namespace

void EKGdalVectorPlugin::SetAxisMappingStrategy(OGRSpatialReference* pRef)
{
    // From GDAL 3 on, a reference follows its authority's axis order, which is latitude first for
    // EPSG:4326. The traditional order keeps x as longitude or easting; a transformation made
    // without it would swap the coordinates.
    if (pRef)
        pRef->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
}

// Has to run after every attempt to import into m_spatialRef, failed ones included, because the
// transformations and the lon/lat box still belong to the former system. It uses m_GeoBBox, so
// that box should hold the data's bounds by then.
void EKGdalVectorPlugin::ResetProjectionRef(bool bFound)
{
    DropTransforms();
    if (bFound)
    {
        SetAxisMappingStrategy(&m_spatialRef);
        if (m_spatialRef.IsGeographic())
        {
            m_eGeoReferenceType = EKGRT_LATLON;
            m_GeoBBox.ClampToLatLonRange();
        }
        else
        {
            m_eGeoReferenceType = EKGRT_PROJECTED;
            // The degrees are those of the file's own datum, since its geographic part is the
            // target; WGS84 steps in only when no such part can be cloned.
            m_geogSpatialRef = m_spatialRef.CloneGeogCS();
            if (!m_geogSpatialRef)
            {
                OGRSpatialReference wgs84;
                wgs84.SetWellKnownGeogCS("WGS84");
                m_geogSpatialRef = wgs84.Clone();
            }
            // Both ends need the axis order set before the transformation is created, as it takes
            // the order from them at that moment.
            SetAxisMappingStrategy(m_geogSpatialRef);
            m_toLonLat = OGRCreateCoordinateTransformation(&m_spatialRef, m_geogSpatialRef);
        }
    }
    else
    {
        // Without a known system the bounds decide: a box of 100 to 120 by 20 to 40 counts as
        // longitude/latitude, while one reaching x = 500000 gives EKGRT_NONE. Small local
        // coordinates, say 0 to 50, therefore count as degrees too.
        const EKRect2d& b = m_GeoBBox.GetGeoBounds();
        const bool bOutside = b.left < -180.0 || b.right > 180.0 || b.top > 90.0 || b.bottom < -90.0;
        m_eGeoReferenceType = (m_GeoBBox.IsEmpty() || bOutside) ? EKGRT_NONE : EKGRT_LATLON;
    }
    // For geographic or unknown systems m_toLonLat is null and the bounds pass through unchanged.
    // An empty m_GeoBBox leaves m_LatLonBBox as it was.
    if (!m_GeoBBox.IsEmpty())
    {
        m_LatLonBBox = m_GeoBBox;
        m_LatLonBBox.SetGeoBounds(TransformBounds(m_toLonLat, m_GeoBBox.GetGeoBounds(), 72));
    }
}

// Null when there is no geographic reference, as with data already in degrees, or when GDAL cannot
// make the transformation; callers must check. A failed creation is not remembered, so the next
// call tries again.
OGRCoordinateTransformation* EKGdalVectorPlugin::FromLonLat()
{
    if (!m_fromLonLat && m_geogSpatialRef)
        m_fromLonLat = OGRCreateCoordinateTransformation(m_geogSpatialRef, &m_spatialRef);
    return m_fromLonLat;
}

// Samples are taken along the edges because a straight edge in a projected system is usually
// curved in degrees, and its extreme can lie between two corners. The rectangle comes back
// unchanged without a transformation, with a negative or NaN size, or with nSteps below 1.
EKRect2d EKGdalVectorPlugin::TransformBounds(OGRCoordinateTransformation* pTransform, const EKRect2d& rect,
                                             int nSteps)
{
    // A single point or a flat line still needs its position in degrees.
    if (!pTransform || !(rect.Width() >= 0.0) || !(rect.Height() >= 0.0) || nSteps < 1)
        return rect;
    // With a width of 720 and 72 steps the samples lie 10 units apart; a flat line has a step of 0
    // in one direction, which only repeats points.
    const double w = rect.Width() / nSteps;
    const double h = rect.Height() / nSteps;
    std::vector<double> xs, ys;
    xs.push_back(rect.left);
    ys.push_back(rect.bottom);
    for (int i = 1; i < nSteps; ++i)
    {
        xs.push_back(rect.left + i * w);
        ys.push_back(rect.bottom);
    }
    for (int i = 0; i < nSteps; ++i)
    {
        xs.push_back(rect.left + i * w);
        ys.push_back(rect.top);
    }
    for (int i = 0; i < nSteps; ++i)
    {
        xs.push_back(rect.left);
        ys.push_back(rect.bottom + i * h);
    }
    for (int i = 0; i < nSteps; ++i)
    {
        xs.push_back(rect.right);
        ys.push_back(rect.bottom + i * h);
    }
    // Samples that do not transform are left out; none at all leaves the result empty.
    EKRect2d result;
    bool bAny = false;
    for (size_t i = 0; i < xs.size(); ++i)
    {
        double x = xs[i], y = ys[i];
        int bOk = FALSE;
        // Points go through one by one, so a failing one costs only itself. The finite test keeps
        // an infinity or NaN from spoiling the union.
        if (!pTransform->Transform(1, &x, &y, nullptr, &bOk) || !bOk || !std::isfinite(x) || !std::isfinite(y))
            continue;
        // The first good sample sets the rectangle, so the default values of result never count:
        // (100, 20) then (110, 25) gives 100 to 110 by 20 to 25.
        if (!bAny)
            result.SetRect(x, y, x, y);
        else
            result.Union(EKPoint2d(x, y));
        bAny = true;
    }
    return result;
}

EKString EKGdalVectorPlugin::ExportProjectionRefToWkt()
{
    return ToWkt(m_spatialRef);
}

EKString EKGdalVectorPlugin::ExportProjToEsriPrj()
{
    return ToEsri(m_spatialRef);
}

// The system travels as PROJ.4 text, so what that form cannot hold, such as the coordinate
// system's name, is missing from the ESRI text. The accessor's own system is not touched.
EKString EKGdalVectorPlugin::ExportToEsriPrjFromDataFile(const EKString& strDataFile)
{
    const EKString proj4 = ExportToProj4FromDataFile(strDataFile);
    OGRSpatialReference ref;
    SetAxisMappingStrategy(&ref);
    if (proj4.IsEmpty() || ref.importFromProj4(proj4.Cstr()) != OGRERR_NONE)
        return EKString();
    return ToEsri(ref);
}

bool EKGdalVectorPlugin::ExportProjToEsriPrjFile(const EKString& strPrjFile)
{
    const EKString text = ExportProjToEsriPrj();
    // An empty text means the export failed; stopping here leaves an existing file as it is.
    return !text.IsEmpty() && WriteText(strPrjFile, text);
}

bool EKGdalVectorPlugin::ExportToEsriPrjFileFromDataFile(const EKString& strDataFile, const EKString& strPrjFile)
{
    const EKString text = ExportToEsriPrjFromDataFile(strDataFile);
    return !text.IsEmpty() && WriteText(strPrjFile, text);
}

EKString EKGdalVectorPlugin::EsriPrjFileToProj4(const EKString& strPrjFile)
{
    char** papszLines = CSLLoad(strPrjFile.Cstr());
    if (!papszLines)
        return EKString();
    OGRSpatialReference ref;
    SetAxisMappingStrategy(&ref);
    const OGRErr err = ref.importFromESRI(papszLines);
    // The reference has parsed the lines by now and no longer needs them, so they are freed on
    // success and failure alike.
    CSLDestroy(papszLines);
    return err == OGRERR_NONE ? ToProj4(ref) : EKString();
}

bool EKGdalVectorPlugin::Proj4ToEsriPrjFile(const EKString& strProj4, const EKString& strPrjFile)
{
    OGRSpatialReference ref;
    SetAxisMappingStrategy(&ref);
    if (ref.importFromProj4(strProj4.Cstr()) != OGRERR_NONE)
        return false;
    const EKString text = ToEsri(ref);
    return !text.IsEmpty() && WriteText(strPrjFile, text);
}

EKString EKGdalVectorPlugin::EPSGToProj4(int nCode)
{
    OGRSpatialReference ref;
    SetAxisMappingStrategy(&ref);
    if (ref.importFromEPSG(nCode) != OGRERR_NONE)
        return EKString();
    return ToProj4(ref);
}

EKString EKGdalVectorPlugin::ExportProjectionRefToProj4()
{
    return ToProj4(m_spatialRef);
}

EKString EKGdalVectorPlugin::ExportToProj4FromDataFile(const EKString& strDataFile)
{
    GDALDataset* pDS = GDALDataset::FromHandle(EKGdalEnv::Open(strDataFile, GDAL_OF_VECTOR));
    if (!pDS)
        return EKString();
    EKString result;
    // The first layer whose system yields PROJ.4 text wins: if layer 0 has none and layer 1 has
    // one, layer 1 answers for the whole file.
    for (int i = 0; i < pDS->GetLayerCount() && result.IsEmpty(); ++i)
    {
        OGRLayer* pLayer = pDS->GetLayer(i);
        const OGRSpatialReference* pRef = pLayer ? pLayer->GetSpatialRef() : nullptr;
        if (pRef)
        {
            // The layer owns its reference and hands it out as const, so the axis order is set on
            // a copy.
            OGRSpatialReference copy(*pRef);
            SetAxisMappingStrategy(&copy);
            result = ToProj4(copy);
        }
    }
    GDALClose(pDS);
    return result;
}

// nIndex is compared with the record's Index value, not its position: with records 5 and 7, asking
// for 7 takes the second. A missing file, an unmatched index or an empty Param returns false with
// the current system untouched, whereas a failed import resets it.
bool EKGdalVectorPlugin::LoadProjectionFromZPrjFile(const EKString& strFile, int nIndex)
{
    EKMarkup xml;
    if (!xml.Load(strFile) || !xml.FindElem("Projects"))
        return false;
    xml.IntoElem();
    while (xml.FindElem("Project"))
    {
        // A record without an Index keeps -1, and atoi turns text that is no number into 0.
        int nRecord = -1;
        EKString type, param;
        if (xml.FindChildElem("Index"))
            nRecord = atoi(xml.GetChildData().Cstr());
        if (xml.FindChildElem("Type"))
            type = xml.GetChildData();
        if (xml.FindChildElem("Param"))
            param = xml.GetChildData();
        if (nRecord != nIndex)
            continue;
        if (param.IsEmpty())
            return false;
        if (type == EKString("prj4"))
            return ImportProjectionRefFromProj4(param.Cstr());
        // Empty tokens are dropped, so "\r\n" does not produce a blank line between two real ones,
        // and quotes in the text do not hide a line break.
        if (type == EKString("esri"))
        {
            // The record's lines, as an ESRI ".prj" file would hold them.
            char** papszLines = CSLTokenizeStringComplex(param.Cstr(), "\r\n", FALSE, FALSE);
            SetAxisMappingStrategy(&m_spatialRef);
            const bool bOk = papszLines && m_spatialRef.importFromESRI(papszLines) == OGRERR_NONE;
            CSLDestroy(papszLines);
            ResetProjectionRef(bOk);
            return bOk;
        }
        if (type == EKString("wkt"))
        {
            // Only the first line is parsed, so the WKT must stand on one line; a Param that
            // starts with a line break leaves nothing to import and fails.
            std::string first(param.Cstr());
            const size_t nEnd = first.find_first_of("\r\n");
            if (nEnd != std::string::npos)
                first.resize(nEnd);
            SetAxisMappingStrategy(&m_spatialRef);
            const bool bOk = m_spatialRef.importFromWkt(first.c_str()) == OGRERR_NONE;
            ResetProjectionRef(bOk);
            return bOk;
        }
    }
    // Also reached when the matching record has some other type: the search then goes on, and a
    // later record with the same index can still be used.
    return false;
}

bool EKGdalVectorPlugin::LoadProjectionFromESRIFile(const EKString& strFile)
{
    char** papszLines = CSLLoad(strFile.Cstr());
    SetAxisMappingStrategy(&m_spatialRef);
    const bool bOk = papszLines && m_spatialRef.importFromESRI(papszLines) == OGRERR_NONE;
    // CSLDestroy accepts the null of an unreadable file, which counts as a failed import and still
    // resets the state below.
    CSLDestroy(papszLines);
    ResetProjectionRef(bOk);
    return bOk;
}

bool EKGdalVectorPlugin::ImportProjectionRefFromWkt(const char* pszWkt)
{
    SetAxisMappingStrategy(&m_spatialRef);
    const bool bOk = pszWkt && m_spatialRef.importFromWkt(pszWkt) == OGRERR_NONE;
    ResetProjectionRef(bOk);
    return bOk;
}

bool EKGdalVectorPlugin::ImportProjectionRefFromESRI(const char* pszEsri)
{
    SetAxisMappingStrategy(&m_spatialRef);
    // importFromESRI wants a null-terminated list of lines; the whole text goes in as a single
    // entry and is not split at its line breaks.
    char* apszLines[2] = {const_cast<char*>(pszEsri ? pszEsri : ""), nullptr};
    const bool bOk = pszEsri && m_spatialRef.importFromESRI(apszLines) == OGRERR_NONE;
    ResetProjectionRef(bOk);
    return bOk;
}

bool EKGdalVectorPlugin::ImportProjectionRefFromProj4(const char* pszProj4)
{
    SetAxisMappingStrategy(&m_spatialRef);
    const bool bOk = pszProj4 && m_spatialRef.importFromProj4(pszProj4) == OGRERR_NONE;
    ResetProjectionRef(bOk);
    return bOk;
}

bool EKGdalVectorPlugin::ImportProjectionRefFromESPG(const char* pszCode)
{
    SetAxisMappingStrategy(&m_spatialRef);
    // atoi reads leading digits only: "4326" works, but "EPSG:4326" gives 0, which is no EPSG
    // code, so the import fails.
    const bool bOk = pszCode && m_spatialRef.importFromEPSG(atoi(pszCode)) == OGRERR_NONE;
    ResetProjectionRef(bOk);
    return bOk;
}

} // namespace EKC
