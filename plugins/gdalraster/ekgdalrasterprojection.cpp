// Projection operations of EKGdalRasterPlugin.
#include "ekgdalrasterplugin.h"

#include <cpl_conv.h>
#include <cpl_string.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "ekfile.h"
#include "ekgdalenv.h"

namespace EKC {

namespace {

// GDAL's exported text as an EKString, empty when the export failed; the buffer is freed.
EKString TakeGdalText(OGRErr err, char* pszText)
{
    // A failed export gives an empty string even if it left some text behind, and so does a null
    // pointer.
    EKString text(err == OGRERR_NONE && pszText ? pszText : "");
    // The text comes from GDAL's allocator and must go back through CPLFree, after the copy above
    // is made. A null pointer is accepted, so the failure path needs no branch of its own.
    CPLFree(pszText);
    return text;
}

EKString ToWkt(const OGRSpatialReference& ref)
{
    char* pszWkt = nullptr;
    const OGRErr err = ref.exportToWkt(&pszWkt);
    return TakeGdalText(err, pszWkt);
}

EKString ToEsriWkt(const OGRSpatialReference& ref)
{
    // An empty reference gives empty text, which the callers that write .prj files take as the
    // sign to write nothing.
    if (ref.IsEmpty())
        return EKString();
    // GDAL walks the option list up to its null entry, so any option added here must go before it.
    const char* const options[] = {"FORMAT=WKT1_ESRI", nullptr};
    char* pszWkt = nullptr;
    const OGRErr err = ref.exportToWkt(&pszWkt, options);
    return TakeGdalText(err, pszWkt);
}

EKString ToProj4(const OGRSpatialReference& ref)
{
    if (ref.IsEmpty())
        return EKString();
    char* pszProj4 = nullptr;
    const OGRErr err = ref.exportToProj4(&pszProj4);
    return TakeGdalText(err, pszProj4);
}

// Writes the text through a temporary file beside the target, so a failed write leaves an
// existing file as it was.
bool WriteTextFile(const EKString& path, const EKString& text)
{
    const EKString tmp = path + ".tmp";
    FILE* pFile = std::fopen(tmp.Cstr(), "w");
    if (!pFile)
    {
        EKFile::WriteLogInfo("GdalRasterPlugin: cannot write %s", path.Cstr());
        return false;
    }
    const bool bWritten = std::fwrite(text.Cstr(), 1, (size_t)text.GetLength(), pFile) == (size_t)text.GetLength();
    // The stream is closed even after a short write, and the result counts: stdio may still hold
    // data that only reaches the disk, or fails to, at this point.
    const bool bClosed = std::fclose(pFile) == 0;
    // The rename is tried only when both the write and the close succeeded, so a truncated text
    // never takes the place of the target.
    if (!bWritten || !bClosed || std::rename(tmp.Cstr(), path.Cstr()) != 0)
    {
        std::remove(tmp.Cstr());
        EKFile::WriteLogInfo("GdalRasterPlugin: cannot write %s", path.Cstr());
        return false;
    }
    return true;
}

// A new reference with the traditional longitude-first axis order.
OGRSpatialReference MakeReference()
{
    OGRSpatialReference ref;
    ref.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    return ref;
}

} // namespace

// Samples points along the edges of rect, moves them through pTransform in one batch and returns
// the box around those that arrive. Corners alone would not do, because a straight edge can bulge
// outwards once projected. Without a transform, rect comes back unchanged.
EKRect2d EKGdalRasterPlugin::TransformBounds(const EKRect2d& rect, int nSamples,
                                             OGRCoordinateTransformation* pTransform)
{
    if (!pTransform)
        return rect;
    // At least one step per edge, which also keeps the divisions by n defined. With n = 4, an edge
    // 8 units wide is sampled every 2 units.
    const int n = nSamples < 1 ? 1 : nSamples;
    const double w = rect.Width(), h = rect.Height();
    std::vector<double> xs, ys;
    xs.reserve(size_t(4 * n));
    ys.reserve(size_t(4 * n));
    xs.push_back(rect.left);
    ys.push_back(rect.bottom);
    for (int i = 1; i < n; ++i)
    {
        xs.push_back(rect.left + i * w / n);
        ys.push_back(rect.bottom);
    }
    for (int i = 0; i < n; ++i)
    {
        xs.push_back(rect.left + i * w / n);
        ys.push_back(rect.top);
    }
    for (int i = 0; i < n; ++i)
    {
        xs.push_back(rect.left);
        ys.push_back(rect.bottom + i * h / n);
        xs.push_back(rect.right);
        ys.push_back(rect.bottom + i * h / n);
    }
    // The flags start as FALSE, so a point that GDAL does not report on counts as failed.
    // Transform overwrites xs and ys in place with the results.
    std::vector<int> ok(xs.size(), FALSE);
    pTransform->Transform((int)xs.size(), xs.data(), ys.data(), nullptr, ok.data());

    EKRect2d result;
    bool bFirst = true;
    for (size_t k = 0; k < xs.size(); ++k)
    {
        // Points outside the projection's domain are left out; a single infinite coordinate would
        // otherwise stretch the box without limit.
        if (!ok[k] || !std::isfinite(xs[k]) || !std::isfinite(ys[k]))
            continue;
        // The first good point seeds the box, so the default rectangle's own coordinates cannot
        // leak into it. If no point is good, that default rectangle is returned, and the projected
        // terrain fetches reject a box without positive width and height.
        if (bFirst)
            result.SetRect(xs[k], ys[k], xs[k], ys[k]);
        else
            result.Union(EKPoint2d(xs[k], ys[k]));
        bFirst = false;
    }
    return result;
}

// Rebuilds what is derived from m_SpatialRef, so it has to run after every import into it, failed
// ones included. Returns true for a geographic reference, and for a projected one only when both
// transforms could be made. The georeference type is set in every case, even when the result is
// false.
unsigned char EKGdalRasterPlugin::ResetProjection(bool bImported)
{
    m_pToLatLon.reset();
    m_pFromLatLon.reset();
    m_pLatLonRef.reset();

    // Must come before the transforms are created. With GDAL 3's default order, a system such as
    // EPSG:4326 expects latitude first, and x and y would be swapped.
    m_SpatialRef.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    bool bResult = false;
    bool bUsable = false;
    if (bImported)
    {
        if (m_SpatialRef.IsGeographic())
        {
            // The coordinates are degrees already, so both transforms stay null; the terrain
            // fetches for this type do not use them.
            m_eGeoReferenceType = EKGRT_LATLON;
            m_GeoBBox.ClampToLatLonRange();
            bResult = bUsable = true;
        }
        else if (m_SpatialRef.IsProjected())
        {
            m_eGeoReferenceType = EKGRT_PROJECTED;
            m_pLatLonRef = std::make_unique<OGRSpatialReference>();
            m_pLatLonRef->SetWellKnownGeogCS("WGS84");
            m_pLatLonRef->SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
            m_pToLatLon.reset(OGRCreateCoordinateTransformation(&m_SpatialRef, m_pLatLonRef.get()));
            m_pFromLatLon.reset(OGRCreateCoordinateTransformation(m_pLatLonRef.get(), &m_SpatialRef));
            // The transforms are kept as a pair: if one direction is missing, the other is dropped
            // too, so no caller meets half a conversion.
            bResult = m_pToLatLon && m_pFromLatLon;
            if (!bResult)
            {
                EKFile::WriteLogInfo("GdalRasterPlugin: no transform between the projection of %s and WGS 84",
                                     m_strDataPath.Cstr());
                m_pToLatLon.reset();
                m_pFromLatLon.reset();
            }
            // Set even when the transforms failed, so the data stays marked as projected and the
            // guess from its bounds below is skipped.
            bUsable = true;
        }
    }
    if (!bUsable)
    {
        // Neither geographic nor projected: what the bounds look like decides.
        const EKRect2d& geo = m_GeoBBox.GetGeoBounds();
        // Bounds from 500000 to 600000 cannot be degrees and give EKGRT_NONE, while 10 to 20 by 40
        // to 50 passes as longitude/latitude. One side out of range is enough.
        const bool bBeyond = geo.left < -180.0 || geo.right > 180.0 || geo.top > 90.0 || geo.bottom < -90.0;
        m_eGeoReferenceType = bBeyond ? EKGRT_NONE : EKGRT_LATLON;
    }
    // Comes last, when the type, the clamped bounds and the transforms are settled.
    UpdateLatLonBoundsAndResolutions();
    return bResult;
}

// The text taken from a .prj file has priority over the projection stored in the dataset; with
// neither, the result is empty.
EKString EKGdalRasterPlugin::GetProjectionRef()
{
    if (!m_strProjectionText.IsEmpty())
        return m_strProjectionText;
    if (!m_pDataset)
        return EKString();
    const char* pszWkt = m_pDataset->GetProjectionRef();
    return EKString(pszWkt ? pszWkt : "");
}

EKString EKGdalRasterPlugin::ExportProjectionRefToWkt()
{
    return ToWkt(m_SpatialRef);
}

EKString EKGdalRasterPlugin::ExportProjectionRefToProj4()
{
    return ToProj4(m_SpatialRef);
}

EKString EKGdalRasterPlugin::ExportProjToEsriPrj()
{
    return ToEsriWkt(m_SpatialRef);
}

// Returns false without touching the target file when the current reference has no ESRI text.
unsigned char EKGdalRasterPlugin::ExportProjToEsriPrjFile(const EKString& strPrjFile)
{
    const EKString text = ExportProjToEsriPrj();
    if (text.IsEmpty())
        return false;
    return WriteTextFile(strPrjFile, text);
}

// Opens the file as a dataset of its own, leaving this object's raster and projection alone. A
// file that does not open, one without a projection and a failed conversion all give an empty
// string.
EKString EKGdalRasterPlugin::ExportToProj4FromDataFile(const EKString& strDataFile)
{
    GDALDatasetH hDataset = EKGdalEnv::Open(strDataFile, GDAL_OF_RASTER | GDAL_OF_READONLY);
    if (!hDataset)
        return EKString();
    const char* pszWkt = GDALGetProjectionRef(hDataset);
    OGRSpatialReference ref = MakeReference();
    const bool bImported = pszWkt && pszWkt[0] && ref.importFromWkt(pszWkt) == OGRERR_NONE;
    // pszWkt belongs to the dataset, so it has to be parsed before this close; ref holds its own
    // copy of what it read.
    GDALClose(hDataset);
    return bImported ? ToProj4(ref) : EKString();
}

// Goes by way of PROJ.4 text, so parts of the original WKT that PROJ.4 cannot express, such as the
// name of the coordinate system, do not reach the result.
EKString EKGdalRasterPlugin::ExportToEsriPrjFromDataFile(const EKString& strDataFile)
{
    const EKString proj4 = ExportToProj4FromDataFile(strDataFile);
    if (proj4.IsEmpty())
        return EKString();
    OGRSpatialReference ref = MakeReference();
    if (ref.importFromProj4(proj4.Cstr()) != OGRERR_NONE)
        return EKString();
    return ToEsriWkt(ref);
}

unsigned char EKGdalRasterPlugin::ExportToEsriPrjFileFromDataFile(const EKString& strDataFile,
                                                                  const EKString& strPrjFile)
{
    const EKString text = ExportToEsriPrjFromDataFile(strDataFile);
    if (text.IsEmpty())
        return false;
    return WriteTextFile(strPrjFile, text);
}

EKString EKGdalRasterPlugin::EsriPrjFileToProj4(const EKString& strPrjFile)
{
    char** papszLines = CSLLoad(strPrjFile.Cstr());
    OGRSpatialReference ref = MakeReference();
    // CSLLoad gives null for a file it cannot read, and CSLDestroy accepts that null.
    const bool bImported = papszLines && ref.importFromESRI(papszLines) == OGRERR_NONE;
    CSLDestroy(papszLines);
    return bImported ? ToProj4(ref) : EKString();
}

unsigned char EKGdalRasterPlugin::Proj4ToEsriPrjFile(const EKString& strProj4, const EKString& strPrjFile)
{
    OGRSpatialReference ref = MakeReference();
    if (ref.importFromProj4(strProj4.Cstr()) != OGRERR_NONE)
        return false;
    const EKString text = ToEsriWkt(ref);
    if (text.IsEmpty())
        return false;
    return WriteTextFile(strPrjFile, text);
}

// Replaces the projection of the open data with the one in the .prj file. On failure the former
// reference is not kept: m_SpatialRef is cleared and the type is guessed from the bounds.
unsigned char EKGdalRasterPlugin::LoadProjectionFromESRIFile(const EKString& strPrjFile)
{
    char** papszLines = CSLLoad(strPrjFile.Cstr());
    const bool bImported = papszLines && m_SpatialRef.importFromESRI(papszLines) == OGRERR_NONE;
    // The line has to be copied before CSLDestroy frees the list. GetProjectionRef returns this
    // text ahead of the dataset's own.
    if (bImported)
        m_strProjectionText = papszLines[0];
    else
        m_SpatialRef.Clear();
    CSLDestroy(papszLines);
    if (!bImported)
        EKFile::WriteLogInfo("GdalRasterPlugin: %s holds no usable projection", strPrjFile.Cstr());
    // ResetProjection stands on the left because && would otherwise skip it after a failed import
    // and leave the transforms of the former projection in use.
    return ResetProjection(bImported) && bImported;
}

// Null counts as a failed import, which clears the reference and still runs ResetProjection, so
// nothing of the former projection stays behind in the transforms.
unsigned char EKGdalRasterPlugin::ImportProjectionRefFromWkt(const char* pszWkt)
{
    const bool bImported = pszWkt && m_SpatialRef.importFromWkt(pszWkt) == OGRERR_NONE;
    if (!bImported)
        m_SpatialRef.Clear();
    return ResetProjection(bImported) && bImported;
}

unsigned char EKGdalRasterPlugin::ImportProjectionRefFromESRI(const char* pszEsri)
{
    // importFromESRI expects a null-terminated list of lines, so the whole text is passed as its
    // single entry.
    char* lines[2] = {const_cast<char*>(pszEsri), nullptr};
    const bool bImported = pszEsri && m_SpatialRef.importFromESRI(lines) == OGRERR_NONE;
    if (!bImported)
        m_SpatialRef.Clear();
    return ResetProjection(bImported) && bImported;
}

unsigned char EKGdalRasterPlugin::ImportProjectionRefFromProj4(const char* pszProj4)
{
    const bool bImported = pszProj4 && m_SpatialRef.importFromProj4(pszProj4) == OGRERR_NONE;
    if (!bImported)
        m_SpatialRef.Clear();
    return ResetProjection(bImported) && bImported;
}

} // namespace EKC
