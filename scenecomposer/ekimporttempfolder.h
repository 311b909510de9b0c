// EKImportTempFolder: the temporary folder of one import run.
#pragma once

#include "ekstring.h"

namespace EKC {

// A new folder "<dir><title>_temp_XXXXXX" made for one run, so a user folder of any name beside
// the output is never reused or removed. Removed as a whole by Remove or at destruction.
class EKImportTempFolder
{
public:
    EKImportTempFolder() = default;
    ~EKImportTempFolder() { Remove(); }

    EKImportTempFolder(const EKImportTempFolder&) = delete;
    EKImportTempFolder& operator=(const EKImportTempFolder&) = delete;

    // Makes the folder beside strPath (named after its title); when that fails and strFallback
    // is not empty, inside strFallback instead. False when no folder could be made.
    bool Create(const EKString& strPath, const EKString& strFallback);
    // The folder with its trailing "/"; empty before Create.
    const EKString& GetPath() const { return m_strPath; }
    // The folder followed by the name.
    EKString File(const EKString& strName) const { return EKString(m_strPath.Str() + strName.Str()); }
    void Remove();

private:
    static bool MakeUnique(const EKString& strDir, const EKString& strTitle, EKString& strOut);

    EKString m_strPath;
};

// The name of a level range tile file: prefix, then "%d_rs%d_re%d_cs%d_ce%d.tmp" of the level
// and its rows and columns (tiles, or bags for terrain).
EKString LevelRangeFileName(const char* pszPrefix, int nLevel, int nBeginRow, int nEndRow, int nBeginCol,
                            int nEndCol);

} // namespace EKC
