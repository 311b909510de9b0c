/*
 * Reprojects vector and raster datasets with GDAL's library forms of ogr2ogr and gdalwarp. Both
 * calls take the same path: the input is opened and the SRS texts become WKT, the output's
 * extension picks the driver, and GDAL writes into a save folder whose content is moved to the
 * output path only after a successful close. The caller's progress function is wrapped in a relay
 * that remembers a cancel, so that it can be told from a write failure at the end. The outcome is
 * returned as an EKRP_ code.
 */
#include "ekdataprocessutility.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal.h>
#include <gdal_utils.h>
#include <ogr_srs_api.h>

#include <memory>
#include <string>
#include <vector>

#include "ekfile.h"
#include "ekgdalenv.h"

namespace EKC {

namespace {

// Closes the input on whichever return the caller takes. unique_ptr does not call it for a null
// handle, so a failed open needs no check.
struct DatasetCloser
{
    void operator()(GDALDatasetH h) const { GDALClose(h); }
};
// GDALDatasetH is itself a pointer type, so the pointer is stripped here for unique_ptr to add it
// back.
typedef std::unique_ptr<std::remove_pointer<GDALDatasetH>::type, DatasetCloser> DatasetPtr;

// The caller's progress, remembering whether it asked to stop.
struct ProgressRelay
{
    // May be null when the caller wants no progress; the run then cannot be cancelled.
    EKDataProcessUtility::ProgressFunc pfn = nullptr;
    void* pUser = nullptr;
    // GDAL's result alone does not say why a run stopped, so the cancel is recorded here for
    // Finish.
    bool bCancelled = false;

    // GDAL calls this through a plain C function pointer, so it is static and gets its object
    // through pArg. Returning 0 tells GDAL to stop, 1 to go on.
    static int CPL_STDCALL Call(double fraction, const char* pszMessage, void* pArg)
    {
        auto* relay = static_cast<ProgressRelay*>(pArg);
        if (relay->pfn && relay->pfn(fraction, pszMessage, relay->pUser) == 0)
        {
            relay->bCancelled = true;
            return 0;
        }
        return 1;
    }
};

// The SRS as WKT, or "" when GDAL cannot read it.
EKString NormaliseSrs(const EKString& text)
{
    OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
    char* pWkt = nullptr;
    EKString wkt;
    // The user input may take several forms, such as an EPSG code, a PROJ string or WKT. The
    // result stays empty if either step fails.
    if (OSRSetFromUserInput(srs, text.Cstr()) == OGRERR_NONE && OSRExportToWkt(srs, &pWkt) == OGRERR_NONE && pWkt)
        wkt = pWkt;
    // GDAL allocated the text, so GDAL frees it. CPLFree accepts null, which lets the failure
    // cases share this cleanup.
    CPLFree(pWkt);
    OSRDestroySpatialReference(srs);
    return wkt;
}

// The extension keeps its dot, and lower case makes "A.KML" and "a.kml" choose the same driver.
EKString LowerExt(const EKString& path)
{
    EKString ext = EKFile::GetExt(path);
    ext.MakeLower();
    return ext;
}

// An extension not listed here, or none at all, falls through to a shapefile.
const char* VectorDriver(const EKString& out)
{
    const EKString ext = LowerExt(out);
    if (ext == ".dxf")
        return "DXF";
    // LIBKML is an optional part of a GDAL build, so the simpler KML driver stands in when it is
    // not registered.
    if (ext == ".kml")
        return GDALGetDriverByName("LIBKML") ? "LIBKML" : "KML";
    if (ext == ".geojson")
        return "GeoJSON";
    if (ext == ".gpkg")
        return "GPKG";
    if (ext == ".tab" || ext == ".mif")
        return "MapInfo File";
    if (ext == ".gml")
        return "GML";
    return "ESRI Shapefile";
}

// Only .img gets its own driver; any other extension is written as GeoTIFF.
const char* RasterDriver(const EKString& out)
{
    const EKString ext = LowerExt(out);
    return ext == ".img" ? "HFA" : "GTiff";
}

// argv for the GDAL utilities: format, SRS pair and the extra switches.
std::vector<std::string> Arguments(const char* pszFormat, const EKString& srcWkt, const EKString& dstWkt, const EKString& ext)
{
    // The format switch must stay first, because ReprojectVectorData overwrites element 0.
    std::vector<std::string> args = {"-of", pszFormat, "-t_srs", dstWkt.Str()};
    // Without -s_srs GDAL uses the SRS stored in the input.
    if (!srcWkt.IsEmpty())
    {
        args.push_back("-s_srs");
        args.push_back(srcWkt.Str());
    }
    // The MapInfo driver serves both formats and writes TAB unless this dataset option asks for
    // MIF.
    if (ext == ".mif")
    {
        args.push_back("-dsco");
        args.push_back("FORMAT=MIF");
    }
    return args;
}

// The pointers lead into the strings of args, so args must outlive the result and must not change
// after this call. The closing null marks the end of the list for GDAL.
std::vector<char*> Argv(std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(&arg[0]);
    argv.push_back(nullptr);
    return argv;
}

// Opens the input and the SRS pair; sets the normalised WKTs.
int Prepare(const EKString& in, unsigned int flags, const EKString& srcText, const EKString& dstText, DatasetPtr& source,
            EKString& srcWkt, EKString& dstWkt)
{
    EKGdalEnv::Init();
    source.reset(EKGdalEnv::Open(in, flags | GDAL_OF_READONLY));
    if (!source)
        return EKDataProcessUtility::EKRP_CANNOT_OPEN;
    dstWkt = NormaliseSrs(dstText);
    srcWkt = srcText.IsEmpty() ? EKString() : NormaliseSrs(srcText);
    // An empty source text is allowed and means the input's own SRS; a text that cannot be read is
    // an error, as is a target without WKT. The input is then still open, and the caller's
    // DatasetPtr closes it.
    if (dstWkt.IsEmpty() || (!srcText.IsEmpty() && srcWkt.IsEmpty()))
        return EKDataProcessUtility::EKRP_BAD_SRS;
    return EKDataProcessUtility::EKRP_OK;
}

// Closes what GDAL wrote and moves it into place; the outcome of the whole run.
int Finish(GDALDatasetH written, const ProgressRelay& relay, EKFile::SaveFolder& folder, const EKString& out)
{
    // Stays false when GDAL returned no dataset, which then counts as a write failure unless the
    // user cancelled.
    bool closed = false;
    if (written)
    {
        // Flushing happens on close; its failure shows in the error state.
        CPLErrorReset();
        // Takes over the handle: the caller must not use or close it afterwards. It has to be
        // closed before Commit, as data may still be unwritten until then.
        GDALClose(written);
        closed = CPLGetLastErrorType() != CE_Failure && CPLGetLastErrorType() != CE_Fatal;
    }
    // Tested before the write failure, since a cancelled run may also come back without a dataset.
    // Returning here skips Commit, so a partial result is not moved into place.
    if (relay.bCancelled)
        return EKDataProcessUtility::EKRP_CANCELLED;
    // Commit runs only if the close succeeded.
    if (!closed || !folder.Commit())
    {
        EKFile::WriteLogInfo("EKDataProcessUtility: cannot write %s", out.Cstr());
        return EKDataProcessUtility::EKRP_WRITE_FAILED;
    }
    return EKDataProcessUtility::EKRP_OK;
}

} // namespace

// Created on the first call; C++ makes that initialisation happen once even when threads race for
// it.
EKDataProcessUtility& EKDataProcessUtility::Instance()
{
    static EKDataProcessUtility s_instance;
    return s_instance;
}

int EKDataProcessUtility::ReprojectVectorData(const EKString& in, const EKString& out, const EKString& srcText,
                                              const EKString& dstText, ProgressFunc progress, void* user)
{
    DatasetPtr source;
    EKString srcWkt, dstWkt;
    const int prepared = Prepare(in, GDAL_OF_VECTOR, srcText, dstText, source, srcWkt, dstWkt);
    if (prepared != EKRP_OK)
        return prepared;
    // GDAL writes to this folder's path instead of the output path, and only Commit in Finish
    // moves the result there.
    EKFile::SaveFolder folder(out);
    if (!folder.IsValid())
        return EKRP_WRITE_FAILED;
    std::vector<std::string> args = Arguments(VectorDriver(out), srcWkt, dstWkt, LowerExt(out));
    // Replaces the -of that Arguments put first with ogr2ogr's usual format switch.
    args[0] = "-f";
    // Without it ogr2ogr never calls the progress function, so it could not be cancelled.
    args.push_back("-progress");
    // Only now that the list is complete: a later push_back could move the strings these pointers
    // lead to.
    std::vector<char*> argv = Argv(args);
    GDALVectorTranslateOptions* pOptions = GDALVectorTranslateOptionsNew(argv.data(), nullptr);
    if (!pOptions)
        return EKRP_WRITE_FAILED;
    ProgressRelay relay{progress, user};
    // The options keep the relay's address, so it has to live until the translation is over.
    GDALVectorTranslateOptionsSetProgress(pOptions, ProgressRelay::Call, &relay);
    GDALDatasetH sources[1] = {source.get()};
    int usageError = 0;
    // The target is given by name with no open dataset, so GDAL creates it. The source is only
    // lent and stays open until this function returns, after Finish has closed the output.
    GDALDatasetH written = GDALVectorTranslate(folder.GetPath().Cstr(), nullptr, 1, sources, pOptions, &usageError);
    GDALVectorTranslateOptionsFree(pOptions);
    return Finish(written, relay, folder, out);
}

int EKDataProcessUtility::ReprojectRasterData(const EKString& in, const EKString& out, const EKString& srcText,
                                              const EKString& dstText, ProgressFunc progress, void* user)
{
    DatasetPtr source;
    EKString srcWkt, dstWkt;
    const int prepared = Prepare(in, GDAL_OF_RASTER, srcText, dstText, source, srcWkt, dstWkt);
    if (prepared != EKRP_OK)
        return prepared;
    EKFile::SaveFolder folder(out);
    if (!folder.IsValid())
        return EKRP_WRITE_FAILED;
    // gdalwarp takes -of, so the list is used as built. It names no resampling method, which
    // leaves gdalwarp's default, nearest neighbour: cell values are carried over, not blended.
    std::vector<std::string> args = Arguments(RasterDriver(out), srcWkt, dstWkt, LowerExt(out));
    std::vector<char*> argv = Argv(args);
    GDALWarpAppOptions* pOptions = GDALWarpAppOptionsNew(argv.data(), nullptr);
    if (!pOptions)
        return EKRP_WRITE_FAILED;
    ProgressRelay relay{progress, user};
    GDALWarpAppOptionsSetProgress(pOptions, ProgressRelay::Call, &relay);
    GDALDatasetH sources[1] = {source.get()};
    int usageError = 0;
    GDALDatasetH written = GDALWarp(folder.GetPath().Cstr(), nullptr, 1, sources, pOptions, &usageError);
    GDALWarpAppOptionsFree(pOptions);
    return Finish(written, relay, folder, out);
}

} // namespace EKC
