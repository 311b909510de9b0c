#include "eksystemfontlibrarygl.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include "ekfile.h"

namespace EKC {

EKSystemFontLibraryGL& EKSystemFontLibraryGL::Instance()
{
    static EKSystemFontLibraryGL library;
    return library;
}

EKSystemFontLibraryGL::EKSystemFontLibraryGL()
{
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) == 0)
        m_pLibrary = library;
}

EKSystemFontLibraryGL::~EKSystemFontLibraryGL()
{
    // Closing the library closes every face it opened.
    if (m_pLibrary)
        FT_Done_FreeType(m_pLibrary);
}

FT_FaceRec_* EKSystemFontLibraryGL::GetFace(const EKString& file)
{
    FT_Face face = nullptr;
    if (m_Faces.Lookup(file, face))
        return face;
    if (!m_pLibrary || FT_New_Face(m_pLibrary, file.Cstr(), 0, &face) != 0)
    {
        EKFile::WriteLogInfo("装载字体失败");
        face = nullptr;
    }
    // A file that failed stays failed; it is not retried on every call.
    m_Faces.SetAt(file, face);
    return face;
}

} // namespace EKC
