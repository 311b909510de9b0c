// Contour lines of an elevation raster, written through OGR or as engine features.
#include "ekgdalvectorplugin.h"

#include <cstdio>
#include <functional>
#include <locale>
#include <memory>
#include <sstream>
#include <vector>

#include <gdal_alg.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include "ekfeature.h"
#include "ekfeaturelist.h"
#include "ekfile.h"
#include "ekgdalenv.h"
#include "ekgeopolyline3d.h"
#include "eksimplelinestyle3d.h"

namespace EKC {

namespace {

// One contour line in map coordinates: its level and points; false stops the generator.
typedef std::function<bool(double dLevel, const std::vector<EKPoint3d>& points)> ContourSink;

// Passed through GDAL as an untyped pointer, so it must outlive the generator. points is reused
// from line to line to save allocations.
struct ContourRun
{
    const double* pGeoTransform;
    const ContourSink* pSink;
    std::vector<EKPoint3d> points;
};

CPLErr WriteContour(double dLevel, int nPoints, double* pX, double* pY, void* pData)
{
    ContourRun* pRun = static_cast<ContourRun*>(pData);
    const double* g = pRun->pGeoTransform;
    pRun->points.resize(nPoints);
    for (int i = 0; i < nPoints; ++i)
        pRun->points[i] = EKPoint3d(g[0] + pX[i] * g[1] + pY[i] * g[2], g[3] + pX[i] * g[4] + pY[i] * g[5], dLevel);
    return (*pRun->pSink)(dLevel, pRun->points) ? CE_None : CE_Failure;
}

void StoreProgress(float& fProgress, float fValue)
{
    // The atomic store lets another thread read the value without tearing; relaxed order promises
    // nothing about other data.
    __atomic_store(&fProgress, &fValue, __ATOMIC_RELAXED);
}

// Feeds band 1 row by row to GDAL's contour generator; false when a row or a line failed.
bool GenerateContours(GDALRasterBand* pBand, const double* pGeoTransform, double dInterval, float& fProgress,
                      const ContourSink& sink)
{
    const int nWidth = pBand->GetXSize(), nHeight = pBand->GetYSize();
    int bHasNoData = FALSE;
    const double dNoData = pBand->GetNoDataValue(&bHasNoData);
    // run and the sink are still used by GDAL_CG_Destroy, which can write lines, so both must live
    // past it.
    ContourRun run{pGeoTransform, &sink, {}};
    GDALContourGeneratorH hCG =
        GDAL_CG_Create(nWidth, nHeight, bHasNoData, dNoData, dInterval, 0.0, WriteContour, &run);
    if (!hCG)
        return false;
    std::vector<double> row((size_t)nWidth);
    bool bOk = true;
    for (int y = 0; y < nHeight && bOk; ++y)
    {
        // Stays below 1: the last of 200 rows gives 0.995. The caller sets 1 when all is done.
        StoreProgress(fProgress, (float)y / nHeight);
        bOk = pBand->RasterIO(GF_Read, 0, y, nWidth, 1, row.data(), nWidth, 1, GDT_Float64, 0, 0, nullptr) ==
                  CE_None &&
              GDAL_CG_FeedLine(hCG, row.data()) == CE_None;
    }
    // Lines still open at the last row are written here.
    GDAL_CG_Destroy(hCG);
    return bOk;
}

// "100 m": the level as a standard stream prints a double, whatever the process locale.
std::string LevelText(double dLevel)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << dLevel << " m";
    return out.str();
}

} // namespace

void EKGdalVectorPlugin::EKGenerateContourFromDem(EKString strDem, EKString strOut, float& fProgress,
                                                  float fInterval)
{
    // A negative interval means 100 and zero means nothing to do. The early returns before the run
    // leave fProgress as it was.
    if (fInterval < 0)
        fInterval = 100;
    const EKString strDir = EKFile::GetDir(strOut), strExt = EKFile::GetExt(strOut),
                   strTitle = EKFile::GetTitle(strOut);
    if (fInterval == 0 || strDem.IsEmpty() || strOut.IsEmpty())
        return;
    GDALDataset* pDem = GDALDataset::FromHandle(EKGdalEnv::Open(strDem, GDAL_OF_RASTER | GDAL_OF_READONLY));
    if (!pDem)
        return;
    std::unique_ptr<GDALDataset, void (*)(GDALDataset*)> dem(pDem, [](GDALDataset* p) { GDALClose(p); });
    GDALRasterBand* pBand = pDem->GetRasterBand(1);
    if (!pBand)
        return;
    // Without georeferencing, these values make map coordinates equal to pixel and line positions.
    double adfGeoTransform[6] = {0, 1, 0, 0, 0, 1};
    pDem->GetGeoTransform(adfGeoTransform);
    const std::string strWkt = pDem->GetProjectionRef() ? pDem->GetProjectionRef() : "";
    const double dInterval = fInterval;
    // Counts intervals from zero, so that each fifth level can stand out. At interval 20, level
    // 100 has index 5 and is emphasized, level 120 has index 6 and is not.
    const auto nIndex = [dInterval](double dLevel) { return (long long)(dLevel / dInterval); };

    const bool bShp = strExt.CompareNoCase(".shp") == 0;
    // Other extensions go through the engine: the lines are gathered as features first, then saved
    // by the writer that SaveThroughPlugin passes in.
    if (!bShp && strExt.CompareNoCase(".dxf") != 0)
    {
        StoreProgress(fProgress, 0.0f);
        std::unique_ptr<EKFeatureList> list(new EKFeatureList);
        const ContourSink toFeatures = [&](double dLevel, const std::vector<EKPoint3d>& points) {
            EKGeoPolyline3D line;
            line.AddPoints(points.data(), (int)points.size());
            line.SetAltitudeMode(0);
            EKSimpleLineStyle3D style;
            EKColor3 color;
            color.SetValue4i(128, 64, 0, 255);
            style.SetLineColor(color);
            style.SetLineWidth(nIndex(dLevel) % 5 == 0 ? 2.0f : 1.0f);
            line.SetStyleCopy(&style);
            EKFeature* pFeature = new EKFeature;
            pFeature->SetGeometryCopy(&line);
            list->Add(pFeature, true);
            return true;
        };
        GenerateContours(pBand, adfGeoTransform, dInterval, fProgress, toFeatures);
        SaveThroughPlugin(strOut, [&](EKVectorSource* pWriter) {
            return pWriter->SaveFeaturesAs(list.get(), &m_aFieldAttrs, strOut, nullptr, nullptr);
        });
        StoreProgress(fProgress, 1.0f);
        return;
    }

    const char* pszDriver = bShp ? "ESRI Shapefile" : "DXF";
    GDALDriver* pDriver = GetGDALDriverManager()->GetDriverByName(pszDriver);
    if (!pDriver)
    {
        fprintf(stderr, "Unable to find format driver named %s.\n", pszDriver);
        return;
    }
    // The data set is created at the path this object gives, and Commit runs only when the steps
    // below worked. It is declared before out, so an early return closes the data set first and
    // destroys the folder object after.
    EKFile::SaveFolder folder(strOut);
    if (!folder.IsValid())
    {
        EKFile::WriteLogInfo("EKGdalVectorPlugin: no temporary folder beside %s", strOut.Cstr());
        return;
    }
    GDALDataset* pOut = pDriver->Create(folder.GetPath().Cstr(), 0, 0, 0, GDT_Unknown, nullptr);
    if (!pOut)
        return;
    std::unique_ptr<GDALDataset, void (*)(GDALDataset*)> out(pOut, [](GDALDataset* p) { GDALClose(p); });
    OGRLayer* pLayer = pOut->CreateLayer("contour", nullptr, wkbLineString25D, nullptr);
    if (!pLayer)
        return;
    // A shapefile attribute name holds at most ten characters, which CLOSED_CON fills exactly.
    const struct
    {
        const char* pszName;
        int nWidth;
    } kFields[] = {{"NAME", 8}, {"LAYER", 32}, {"ELEVATION", 8}, {"CLOSED_CON", 8}};
    for (const auto& field : kFields)
    {
        OGRFieldDefn defn(field.pszName, OFTString);
        defn.SetWidth(field.nWidth);
        pLayer->CreateField(&defn);
    }
    // Looked up after creation because a driver may bring fields of its own, which shifts the
    // positions.
    OGRFeatureDefn* pDefn = pLayer->GetLayerDefn();
    const int nName = pDefn->GetFieldIndex("NAME"), nLayer = pDefn->GetFieldIndex("LAYER"),
              nElevation = pDefn->GetFieldIndex("ELEVATION"), nClosed = pDefn->GetFieldIndex("CLOSED_CON");

    StoreProgress(fProgress, 0.0f);
    const ContourSink toOgr = [&](double dLevel, const std::vector<EKPoint3d>& points) {
        OGRFeature feature(pDefn);
        const std::string text = LevelText(dLevel);
        feature.SetField(nName, text.c_str());
        feature.SetField(nElevation, text.c_str());
        feature.SetField(nLayer, nIndex(dLevel) % 5 == 0 ? "Contour Line, Intermediate" : "Contour Line, Minor");
        // Two equal ends mark a closed contour; CLOSED_CON stays unset on the others.
        if (points.size() > 1 && points.front() == points.back())
            feature.SetField(nClosed, "YES");
        OGRLineString* pLine = new OGRLineString;
        pLine->setNumPoints((int)points.size(), FALSE);
        for (size_t i = 0; i < points.size(); ++i)
            pLine->setPoint((int)i, points[i].x, points[i].y, points[i].z);
        feature.SetGeometryDirectly(pLine);
        // During the row loop a false answer reaches GDAL_CG_FeedLine through WriteContour and
        // ends the loop.
        return pLayer->CreateFeature(&feature) == OGRERR_NONE;
    };
    const bool bOk = GenerateContours(pBand, adfGeoTransform, dInterval, fProgress, toOgr);
    const std::string strPrj = folder.GetFolder().Str() + strTitle.Str() + ".prj";
    const bool bPrj = EKFile::WriteReplacing(EKString(strPrj), strWkt.data(), strWkt.size());
    // Closing the data set writes what is still buffered, and its errors show only in GDAL's error
    // state. So the state is cleared first, the data set closed, the state checked, and only then
    // the folder committed, with the data set no longer open.
    CPLErrorReset();
    out.reset();
    if (bOk && bPrj && CPLGetLastErrorType() != CE_Failure && CPLGetLastErrorType() != CE_Fatal)
        folder.Commit();
    else
        EKFile::WriteLogInfo("EKGdalVectorPlugin: contours of %s not written to %s", strDem.Cstr(), strOut.Cstr());
    // Reached after a failed run too, so 1 means finished, not written.
    StoreProgress(fProgress, 1.0f);
}

} // namespace EKC
