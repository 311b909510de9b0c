// EKSystemFontLibraryGL: the FreeType library behind the system-font text, with its open faces.
#pragma once

#include "ekmap.h"
#include "ekmutex.h"
#include "ekstring.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace EKC {

// One per process. A font file is opened once and its face shared by every system font, each
// font with its own FT_Size, so making a font per call stays cheap. FreeType objects are not
// thread-safe: whoever uses the library or a face holds the lock.
class EKSystemFontLibraryGL
{
public:
    static EKSystemFontLibraryGL& Instance();

    EKSystemFontLibraryGL(const EKSystemFontLibraryGL&) = delete;
    EKSystemFontLibraryGL& operator=(const EKSystemFontLibraryGL&) = delete;

    EKMutex& GetLock() { return m_Lock; }
    // The face of a font file, opened on first use; null when it cannot be opened. Call with
    // the lock held.
    FT_FaceRec_* GetFace(const EKString& file);

private:
    EKSystemFontLibraryGL();
    ~EKSystemFontLibraryGL();

    EKMutex m_Lock;
    FT_LibraryRec_* m_pLibrary = nullptr;
    EKMap<EKString, FT_FaceRec_*> m_Faces;
};

} // namespace EKC
