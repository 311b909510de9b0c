/*
 * Makes a uniquely named folder for a run and deletes it with its contents afterwards. Create
 * tries the output's own folder, then the fallback, and the stored path is set only on success,
 * which is what Remove goes by.
 */
#include "ekimporttempfolder.h"

#include <stdlib.h>

#include <string>
#include <vector>

#include "ekfile.h"

namespace EKC {

bool EKImportTempFolder::MakeUnique(const EKString& strDir, const EKString& strTitle, EKString& strOut)
{
    std::string pattern = strDir.Str();
    if (!pattern.empty() && pattern.back() != '/')
        pattern += '/';
    pattern += strTitle.Str() + "_temp_XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs a writable, null-terminated copy.
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (!::mkdtemp(buffer.data()))
        return false;
    strOut = EKString(std::string(buffer.data()) + "/");
    return true;
}

bool EKImportTempFolder::Create(const EKString& strPath, const EKString& strFallback)
{
    // Drops the folder of an earlier Create, whose path would otherwise be overwritten and lost.
    Remove();
    const EKString strTitle = EKFile::GetTitle(strPath);
    EKString strDir = EKFile::GetDir(strPath);
    if (strDir.IsEmpty())
        strDir = "./";
    if (MakeUnique(strDir, strTitle, m_strPath))
        return true;
    if (strFallback.IsEmpty() || !EKFile::MkDir(strFallback))
        return false;
    return MakeUnique(strFallback, strTitle, m_strPath);
}

void EKImportTempFolder::Remove()
{
    if (m_strPath.IsEmpty())
        return;
    EKFile::RmDir(m_strPath);
    m_strPath = EKString();
}

EKString LevelRangeFileName(const char* pszPrefix, int nLevel, int nBeginRow, int nEndRow, int nBeginCol,
                            int nEndCol)
{
    // Prefix "L", level 5, rows 0 to 3 and columns 8 to 11 give "L5_rs0_re3_cs8_ce11.tmp".
    EKString strName;
    strName.Format("%s%d_rs%d_re%d_cs%d_ce%d.tmp", pszPrefix, nLevel, nBeginRow, nEndRow, nBeginCol, nEndCol);
    return strName;
}

} // namespace EKC
