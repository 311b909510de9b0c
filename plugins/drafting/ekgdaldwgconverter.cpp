/*
 * Turns a DWG drawing into a DXF file by opening it with GDAL's CAD driver and running GDAL's
 * vector translation on it. The opposite direction only logs a line and returns false.
 */
#include "ekgdaldwgconverter.h"

#include <gdal_utils.h>

#include "ekfile.h"
#include "ekgdalenv.h"

namespace EKC {

bool EKGdalDwgConverter::DwgToDxf(const EKString& strDwg, const EKString& strDxf)
{
    EKGdalEnv::Init();
    // The null-terminated list restricts GDAL to this driver, so a file of another format is not
    // accepted as a drawing.
    const char* const apszDrivers[] = {"CAD", nullptr};
    GDALDatasetH hDwg = GDALOpenEx(strDwg.Cstr(), GDAL_OF_VECTOR | GDAL_OF_READONLY, apszDrivers, nullptr, nullptr);
    if (!hDwg)
    {
        EKFile::WriteLogInfo("EKGdalDwgConverter: cannot read the drawing %s", strDwg.Cstr());
        return false;
    }
    // A cache file of an earlier conversion would be opened for update, not replaced.
    EKFile::Delete(strDxf);
    char* apszArgs[] = {const_cast<char*>("-f"), const_cast<char*>("DXF"), nullptr};
    GDALVectorTranslateOptions* pOptions = GDALVectorTranslateOptionsNew(apszArgs, nullptr);
    int bUsageError = FALSE;
    GDALDatasetH hDxf = pOptions ? GDALVectorTranslate(strDxf.Cstr(), nullptr, 1, &hDwg, pOptions, &bUsageError)
                                 : nullptr;
    GDALVectorTranslateOptionsFree(pOptions);
    GDALClose(hDwg);
    if (!hDxf)
    {
        // Removes whatever a failed translation has left behind.
        EKFile::Delete(strDxf);
        EKFile::WriteLogInfo("EKGdalDwgConverter: cannot write %s from %s", strDxf.Cstr(), strDwg.Cstr());
        return false;
    }
    // Closing flushes the DXF to disk, so it must come before the caller reads the file.
    GDALClose(hDxf);
    return true;
}

bool EKGdalDwgConverter::DxfToDwg(const EKString& strDxf, const EKString& strDwg)
{
    EKFile::WriteLogInfo("EKGdalDwgConverter: cannot write the drawing %s from %s: no DWG writer on this platform",
                         strDwg.Cstr(), strDxf.Cstr());
    return false;
}

} // namespace EKC
