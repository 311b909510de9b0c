#include "ekgdalenv.h"

#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal_pam.h>
#include <gdal_priv.h>

#include <mutex>

#include "ekfile.h"
#include "eknetgetch.h"

namespace EKC {

namespace {

// GDAL's messages go to the engine log instead of stderr; addresses lose their queries.
void CPL_STDCALL QuietErrorHandler(CPLErr eClass, CPLErrorNum nError, const char* szMessage)
{
    if (eClass == CE_None || eClass == CE_Debug)
        return;
    const char* szClass = eClass == CE_Warning ? "warning" : (eClass == CE_Failure ? "error" : "fatal error");
    const EKString message = EKNetGetch::HideUrlSecrets(EKString(szMessage ? szMessage : ""));
    EKFile::WriteLogInfo("GDAL %s %d: %s", szClass, (int)nError, message.Cstr());
}

void InitOnce()
{
    CPLSetErrorHandler(QuietErrorHandler);
    CPLSetConfigOption("GDAL_FILENAME_IS_UTF8", "YES");
    CPLSetConfigOption("GDAL_PAM_ENABLED", "YES");

    // Side-car files of read-only folders go here; GDAL reads the option once.
    EKString pamDir = EKFile::m_strAppCachePath + "pam";
    if (!EKFile::MkDir(pamDir))
        EKFile::WriteLogInfo("GDAL: cannot create the side-car folder %s", pamDir.Cstr());
    CPLSetConfigOption("GDAL_PAM_PROXY_DIR", pamDir.Cstr());

    // Only a data folder shipped beside the library; otherwise GDAL's own default stands.
    const EKString gdalData = EKFile::m_strAppResourcePath + "GDAL_DATA";
    if (EKFile::IsExist(gdalData))
        CPLSetConfigOption("GDAL_DATA", gdalData.Cstr());

    GDALAllRegister();
}

} // namespace

void EKGdalEnv::Init()
{
    static std::once_flag s_once;
    std::call_once(s_once, InitOnce);
}

GDALDatasetH EKGdalEnv::Open(const EKString& path, unsigned int openFlags)
{
    Init();
    GDALDatasetH hDS = GDALOpenEx(path.Cstr(), openFlags, nullptr, nullptr, nullptr);
    if (!hDS)
    {
        EKFile::WriteLogInfo("GDAL: cannot open %s", EKNetGetch::HideUrlSecrets(path).Cstr());
        return nullptr;
    }
    if (!(openFlags & GDAL_OF_UPDATE))
    {
        // A reader must not leave statistics or other side-car files behind.
        if (GDALPamDataset* pPam = dynamic_cast<GDALPamDataset*>(GDALDataset::FromHandle(hDS)))
            pPam->SetPamFlags(pPam->GetPamFlags() | GPF_NOSAVE);
    }
    return hDS;
}

} // namespace EKC
