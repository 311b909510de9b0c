/*
 * Registers the projection of a file with the shared projection manager and swaps one held
 * registration for another.
 */
#include "ekbuilderutility.h"

#include "ekdatahubutility.h"
#include "ekfile.h"
#include "ekprojmanager.h"
#include "ekutility.h"

namespace EKC {

int EKBuilderUtility::LoadProject(const EKString& strPath)
{
    EKString strProj4;
    // Tried before the extension is looked at, so a ".prj" reaches the ESRI conversion only when
    // this reading fails.
    if (EKUtility::ReadProjectFile(EKString(strPath), strProj4))
        return EKProjManager::Instance()->AddProject(strProj4);

    if (EKFile::GetExt(strPath).CompareNoCase(".prj") == 0)
        strProj4 = EKDataHubUtility::ConvertEsriPrjFileToProj4(strPath);
    else
        strProj4 = EKDataHubUtility::GetProj4FromDataFile(strPath);
    if (strProj4.IsEmpty())
        return 0;
    return EKProjManager::Instance()->AddProject(strProj4);
}

bool EKBuilderUtility::ReplaceProject(int& nProjectId, const EKString& strProj4)
{
    EKProjManager* manager = EKProjManager::Instance();
    if (nProjectId > 0)
        manager->RemovePorject(nProjectId);
    // The old registration is already gone here, so a refusal leaves the caller without one.
    nProjectId = manager->AddProject(strProj4);
    if (nProjectId < 1)
        return false;
    manager->SetProject(nProjectId);
    return true;
}

} // namespace EKC
