/*
 * Moves pixels between the CPU copy in m_TextureData and a GL texture whose name is the bind ID,
 * zero meaning no texture yet. A load binds or generates the name, sets filter, wrap and
 * anisotropy on the bound texture, then uploads one image or a chain of levels. Stored levels run
 * from smallest to largest, the reverse of GL's order, so the loops count the two indices in
 * opposite directions. Upload, GenGPUTexture and LoadMipMapTexture do nothing once a name exists;
 * DeleteTexture clears it. Uploads need a current GL context.
 */
#include "ektexturegl.h"

#include <epoxy/gl.h>
#include <epoxy/glx.h>
#include <GL/glu.h>

#include <cstring>

#include "ekimagedata.h"
#include "ekimgutility.h"
#include "ekmipmapimagedata.h"
#include "ekpixelutilgl.h"
#include "eksupportgl.h"

namespace EKC {

EKTextureGL::EKTextureGL(const EKString& name, EKSupportGL* support, EKTextureManager* manager)
    : EKTexture(name, manager), m_pSupportGL(support)
{
}

EKTextureGL::~EKTextureGL()
{
    // The argument 1 releases the CPU image data along with the GL names.
    DeleteTexture(1);
}

// Bytes of a DXT image, stored as 4 x 4 blocks with partial blocks rounded up: 10 x 6 pixels are 3
// x 2 = 6 blocks, so 48 bytes as DXT1 and 96 as DXT5. Formats outside the switch give 0.
uint32_t EKTextureGL::CompressedSize(enumPixelFormat format, int width, int height)
{
    uint32_t blocks = (uint32_t)((height + 3) / 4) * (uint32_t)((width + 3) / 4);
    switch (format)
    {
    case EKPF_DXT1:
    case EKPF_DXT1A:
        return blocks * 8;
    case EKPF_DXT3:
    case EKPF_DXT5:
        return blocks * 16;
    default:
        return 0;
    }
}

// Leaves the new texture bound, so the glTexParameter calls that follow in the callers apply to
// it. The name is not stored here; the caller does that with SetBindID.
unsigned int EKTextureGL::NewName() const
{
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    return name;
}

float EKTextureGL::MaxAnisotropy() const
{
    // Zero makes the anisotropy helpers leave the parameter untouched.
    return m_pSupportGL ? m_pSupportGL->GetMaxMaxAnisotropy() : 0.0f;
}

int EKTextureGL::MaxTextureSize() const
{
    // Without a known limit the result is 1 << 30, so that no realistic image counts as too large.
    return m_pSupportGL && m_pSupportGL->GetMaxTextureSize() > 0 ? m_pSupportGL->GetMaxTextureSize() : 1 << 30;
}

void EKTextureGL::WrapByMode() const
{
    GLint wrap = m_bRepeatMode ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

static void ClampedWrap()
{
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

static void Filters(GLint minification)
{
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minification);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

void EKTextureGL::RequestedAnisotropy() const
{
    float maximum = MaxAnisotropy();
    if (maximum <= 0.0f || !m_bAnisotropyUsed)
        return;
    // A request strictly between 0 and the maximum is kept, anything else becomes the maximum:
    // with a maximum of 16, 4 stays 4, while 0 and 32 both give 16.
    float value = m_fAnisotropy > 0.0f && m_fAnisotropy < maximum ? m_fAnisotropy : maximum;
    glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, value);
}

void EKTextureGL::MaximumAnisotropy() const
{
    float maximum = MaxAnisotropy();
    if (maximum > 0.0f)
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, maximum);
}

// Fills one level of the currently bound texture and returns the byte count for the memory totals.
// DXT data goes up as it is only when allowCompressed is set; otherwise it takes the glTexImage2D
// route.
uint32_t EKTextureGL::UploadLevel(const EKImageData& image, int glLevel, bool allowCompressed) const
{
    enumPixelFormat format = image.GetPixelFormat();
    if (allowCompressed && image.IsCompressedDXTData())
    {
        // glCompressedTexImage2D requires the exact byte size for the format and dimensions, so it
        // is computed from the blocks.
        uint32_t bytes = CompressedSize(format, image.GetWidth(), image.GetHeight());
        glCompressedTexImage2D(GL_TEXTURE_2D, glLevel, EKPixelUtilGL::getGLOriginFormat(format), image.GetWidth(),
                               image.GetHeight(), 0, (GLsizei)bytes, image.GetData());
        return bytes;
    }
    glTexImage2D(GL_TEXTURE_2D, glLevel, EKPixelUtilGL::getClosestGLInternalFormat(format, false), image.GetWidth(),
                 image.GetHeight(), 0, EKPixelUtilGL::getGLOriginFormat(format),
                 EKPixelUtilGL::getGLOriginDataType(format), image.GetData());
    return image.GetSize();
}

void EKTextureGL::BindTexture()
{
    glBindTexture(GL_TEXTURE_2D, GetBindID());
}

// Drops the GL names, the frame names and the memory accounting, and the CPU data too when asked.
// Names are forgotten even without a context, so a later load starts afresh.
void EKTextureGL::DeleteTexture(unsigned char releaseImage)
{
    if (releaseImage)
        m_TextureData.Release();
    // Without a current context there is nothing to call GL on; the names went with the contexts.
    const bool current = glXGetCurrentContext() != nullptr;
    if (m_nBindID && current)
        glDeleteTextures(1, &m_nBindID);
    m_nBindID = 0;
    for (int i = 0; current && i < (int)m_FrameBindIDs.GetSize(); ++i)
    {
        if (m_FrameBindIDs[i])
            glDeleteTextures(1, &m_FrameBindIDs[i]);
    }
    m_FrameBindIDs.RemoveAll();
    // Subtracted before the field is cleared, so a second call takes off nothing.
    m_sCurMemOneFrame -= m_nGPUBytes;
    m_nGPUBytes = 0;
    m_nRef = 0;
}

// Records the size and format of the image in m_TextureData but not its pixels; LoadSubTexture
// later compares its format with the one set here.
void EKTextureGL::UploadImage(const EKImageData& image)
{
    UploadLevel(image, 0, false);
    m_TextureData.SetWidth(image.GetWidth());
    m_TextureData.SetHeight(image.GetHeight());
    m_TextureData.SetPixelFormat(image.GetPixelFormat());
    m_nGPUBytes = image.GetSize();
    m_sCurMemOneFrame += m_nGPUBytes;
}

void EKTextureGL::LoadTexture(EKImageData* image)
{
    if (!image)
        return;
    // An existing texture is refilled under its old name, so holders of that name see the new
    // image.
    unsigned int name = GetBindID();
    if (name)
        glBindTexture(GL_TEXTURE_2D, name);
    else
        name = NewName();
    Filters(GL_LINEAR);
    ClampedWrap();
    UploadImage(*image);
    SetBindID(name);
}

void EKTextureGL::LoadTexture(unsigned char releaseImage)
{
    Upload(0, releaseImage, false);
}

void EKTextureGL::LoadTexture(int maxLevels, unsigned char releaseImage)
{
    Upload(maxLevels, releaseImage, true);
}

// Shared body of the two LoadTexture overloads. It has three routes: GLU builds the mipmaps when
// fewer than two levels are stored, the stored levels are uploaded when mipmapping is on, and
// otherwise a single image goes up. With capped set, maxLevels applies and DXT data is not passed
// through compressed.
void EKTextureGL::Upload(int maxLevels, unsigned char releaseImage, bool capped)
{
    EKImageData* image = GetImageData();
    if (GetBindID() || !IsImageLoaded() || !image || !image->GetData())
        return;
    unsigned int name = NewName();
    int limit = MaxTextureSize();
    bool tooLarge = image->GetHeight() > limit || image->GetWidth() > limit;
    // A too-large image gets the mipmap filter as well, because gluBuild2DMipmaps scales it down
    // to a supported size and makes a full chain.
    Filters(m_bMipMapUsed || tooLarge ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    RequestedAnisotropy();
    WrapByMode();
    EKMipmapImageData& mipmap = m_TextureData.GetMipmapData();
    int levels = mipmap.GetLevelNum();
    enumPixelFormat format = m_TextureData.GetPixelFormat();
    if ((tooLarge || m_bMipMapUsed) && levels < 2)
    {
        gluBuild2DMipmaps(GL_TEXTURE_2D, EKPixelUtilGL::getClosestGLInternalFormat(format, false), image->GetWidth(),
                          image->GetHeight(), EKPixelUtilGL::getGLOriginFormat(format),
                          EKPixelUtilGL::getGLOriginDataType(format), image->GetData());
        // Counts the source image only, not the levels GLU derives from it.
        m_nGPUBytes = image->GetSize();
        if (releaseImage)
            m_TextureData.ReleaseImageBuffer();
    }
    else if (m_bMipMapUsed)
    {
        // A cap counts only between 0 and the stored number: with 10 levels, maxLevels 4 gives top
        // 4 and GL_TEXTURE_MAX_LEVEL 3, while 0 or 12 leaves all 10 in use.
        int top = capped && maxLevels > 0 && maxLevels < levels ? maxLevels : levels;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, top - 1);
        m_nGPUBytes = 0;
        // With 3 stored levels, level 2 goes to GL level 0 and level 0 to GL level 2.
        for (int level = levels - 1, glLevel = 0; level >= 0; --level, ++glLevel)
        {
            EKImageData* levelImage = mipmap.GetLevelImage(level);
            if (!levelImage || !levelImage->GetData())
                continue;
            m_nGPUBytes += UploadLevel(*levelImage, glLevel, !capped);
            if (capped)
                mipmap.AddGPULoadedNum();
            else
                mipmap.SetLevelLoadStatus(level, 7);
            if (releaseImage)
                levelImage->ReleaseBuffer();
        }
    }
    else
    {
        if (capped)
            glTexImage2D(GL_TEXTURE_2D, 0, EKPixelUtilGL::getClosestGLInternalFormat(format, false), image->GetWidth(),
                         image->GetHeight(), 0, EKPixelUtilGL::getGLOriginFormat(format),
                         EKPixelUtilGL::getGLOriginDataType(format), image->GetData());
        else
            UploadLevel(*image, 0, true);
        // Follows the route taken above: block size for data sent compressed, otherwise the size
        // of the image.
        m_nGPUBytes = image->IsCompressedDXTData() && !capped
                          ? CompressedSize(image->GetPixelFormat(), image->GetWidth(), image->GetHeight())
                          : image->GetSize();
        if (releaseImage)
            m_TextureData.ReleaseImageBuffer();
    }
    m_sCurMemOneFrame += m_nGPUBytes;
    SetBindID(name);
}

void EKTextureGL::LoadAnisotropyTexture(unsigned char releaseImage)
{
    LoadAnisotropyTexture(releaseImage, -1.0f);
}

// The sign of anisotropy chooses the set-up: negative takes the maximum and clamps the edges, zero
// sets no anisotropy, positive is passed on unchanged. The last two wrap by the repeat mode.
void EKTextureGL::LoadAnisotropyTexture(unsigned char releaseImage, float anisotropy)
{
    EKImageData* image = GetImageData();
    if (GetBindID() || !IsImageLoaded() || !image || !image->GetData())
        return;
    unsigned int name = NewName();
    Filters(GL_LINEAR);
    if (anisotropy < 0.0f)
    {
        MaximumAnisotropy();
        ClampedWrap();
    }
    else
    {
        if (anisotropy > 0.0f)
            glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy);
        WrapByMode();
    }
    UploadLevel(*image, 0, false);
    m_nGPUBytes = image->GetSize();
    m_sCurMemOneFrame += m_nGPUBytes;
    SetBindID(name);
    // Released last, since both the upload and the byte count read the image.
    if (releaseImage)
        m_TextureData.ReleaseImageBuffer();
}

// Takes a caller's image and, unlike the overloads on the texture's own data, also works on a
// texture that already has a name, replacing its contents.
void EKTextureGL::LoadAnisotropyTexture(EKImageData* image)
{
    if (!image)
        return;
    if (!m_nBindID)
        glGenTextures(1, &m_nBindID);
    glBindTexture(GL_TEXTURE_2D, m_nBindID);
    Filters(GL_LINEAR);
    MaximumAnisotropy();
    ClampedWrap();
    UploadImage(*image);
}

// Rebuilds the texture from stored level top down to 0 and returns how many levels went up; levels
// without data are skipped and not counted. With top = 4, level 4 becomes GL level 0 and level 0
// becomes GL level 4. A larger top shifts every GL index, which is why the whole chain is sent
// again.
int EKTextureGL::UploadLevelsFromTop(int top, unsigned char releaseImage)
{
    EKMipmapImageData& mipmap = m_TextureData.GetMipmapData();
    unsigned int name = GetBindID();
    // Names above 1 are deleted and their bytes taken off the total before a new one is made. The
    // name 1 is kept and only bound again, without setting filter and wrap anew.
    if (name > 1)
    {
        glDeleteTextures(1, &name);
        SetBindID(0);
        m_sCurMemOneFrame -= m_nGPUBytes;
        m_nGPUBytes = 0;
        name = 0;
    }
    if (name == 1)
    {
        glBindTexture(GL_TEXTURE_2D, name);
    }
    else
    {
        SetBindID(NewName());
        Filters(GL_LINEAR_MIPMAP_LINEAR);
        RequestedAnisotropy();
        WrapByMode();
    }
    // Set to the last level of the chain, because mipmap filtering needs every level up to this
    // one to be present.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, top);
    m_nGPUBytes = 0;
    int uploaded = 0;
    for (int level = top, glLevel = 0; level >= 0; --level, ++glLevel)
    {
        EKImageData* levelImage = mipmap.GetLevelImage(level);
        if (!levelImage || !levelImage->GetData())
            continue;
        // Size is read from the upload before the buffer may be released below.
        m_nGPUBytes += UploadLevel(*levelImage, glLevel, true);
        if (releaseImage)
            levelImage->ReleaseBuffer();
        mipmap.SetLevelLoadStatus(level, 7);
        ++uploaded;
    }
    m_sCurMemOneFrame += m_nGPUBytes;
    return uploaded;
}

void EKTextureGL::CheckLoadLevelDatasToGPU(unsigned char releaseImage)
{
    EKMipmapImageData& mipmap = m_TextureData.GetMipmapData();
    if (mipmap.GetLevelNum() <= 0 || mipmap.GetCurValidLevelNum() <= 0)
        return;
    // The count of valid levels becomes the index of the largest: 3 valid levels make level 2 the
    // top. With none, the early return leaves the texture as it was.
    mipmap.SetGPULoadedNum(UploadLevelsFromTop(mipmap.GetCurValidLevelNum() - 1, releaseImage));
}

// Same rebuild with the top level chosen by the caller instead of taken from the valid count.
void EKTextureGL::LoadLevelsDataToGPU(int topLevel, unsigned char releaseImage)
{
    m_TextureData.GetMipmapData().SetGPULoadedNum(UploadLevelsFromTop(topLevel, releaseImage));
}

// Adds a single level to the texture, creating it on first use. The level must hold data and have
// load status 7, otherwise nothing happens.
void EKTextureGL::LoadLevelDataToGPU(int level, unsigned char releaseImage)
{
    EKMipmapImageData& mipmap = m_TextureData.GetMipmapData();
    EKImageData* levelImage = mipmap.GetLevelImage(level);
    if (!levelImage || !levelImage->GetData() || mipmap.GetLevelLoadStatus(level) != 7)
        return;
    int levels = mipmap.GetLevelNum();
    if (GetBindID())
    {
        glBindTexture(GL_TEXTURE_2D, GetBindID());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
    }
    else
    {
        SetBindID(NewName());
        Filters(GL_LINEAR_MIPMAP_LINEAR);
        RequestedAnisotropy();
        WrapByMode();
        m_nGPUBytes += levelImage->GetSize();
        m_sCurMemOneFrame += levelImage->GetSize();
    }
    // The place in the full chain is fixed by the total count, so levels can arrive in separate
    // calls: of 5 levels, level 4 goes to GL level 0 and level 1 to GL level 3.
    glTexImage2D(GL_TEXTURE_2D, levels - level - 1,
                 EKPixelUtilGL::getClosestGLInternalFormat(levelImage->GetPixelFormat(), false),
                 levelImage->GetWidth(), levelImage->GetHeight(), 0,
                 EKPixelUtilGL::getGLOriginFormat(levelImage->GetPixelFormat()),
                 EKPixelUtilGL::getGLOriginDataType(levelImage->GetPixelFormat()), levelImage->GetData());
    mipmap.AddGPULoadedNum();
    if (releaseImage)
        levelImage->ReleaseBuffer();
}

// Reserves storage without pixels; the contents stay undefined until something is written, for
// example through LoadSubTexture. A texture that already has a name is left alone.
void EKTextureGL::GenGPUTexture(int width, int height, enumPixelFormat format)
{
    if (GetBindID())
        return;
    m_TextureData.ReleaseImageBuffer();
    m_TextureData.SetPixelFormat(format);
    m_TextureData.SetWidth(width);
    m_TextureData.SetHeight(height);
    unsigned int name = NewName();
    Filters(GL_LINEAR);
    MaximumAnisotropy();
    ClampedWrap();
    glTexImage2D(GL_TEXTURE_2D, 0, EKPixelUtilGL::getClosestGLInternalFormat(format, false), width, height, 0,
                 EKPixelUtilGL::getGLOriginFormat(format), GL_UNSIGNED_BYTE, nullptr);
    SetBindID(name);
}

// Replaces a rectangle in the GL texture if there is one, otherwise in the CPU image. The format
// must equal the texture's, since no conversion is done.
void EKTextureGL::LoadSubTexture(int x, int y, int width, int height, enumPixelFormat format, unsigned char* data,
                                 unsigned char aligned)
{
    if (format != m_TextureData.GetPixelFormat() || !data)
        return;
    if (GetBindID())
    {
        glBindTexture(GL_TEXTURE_2D, GetBindID());
        // Tells how source rows are padded: 5 pixels of 3 bytes take 15 bytes when packed and 16
        // when aligned. The value 4 is put back afterwards because it is context state that
        // NewName also sets.
        glPixelStorei(GL_UNPACK_ALIGNMENT, aligned ? 4 : 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, EKPixelUtilGL::getGLOriginFormat(format),
                        EKPixelUtilGL::getGLOriginDataType(format), data);
        if (!aligned)
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        return;
    }
    EKImageData* image = GetImageData();
    if (!image || !image->GetData())
        return;
    // Only the part of the rectangle inside the image is copied.
    int pixelBytes = EKImgUtility::GetPixelBytes(format);
    int rowBytes = m_TextureData.GetWidthBytes();
    // Clips at the right edge: in an image 64 wide, x = 60 with width 8 copies 4 pixels per row.
    // The source still steps by the full width, so rows stay in line.
    int copyWidth = std::min(width, image->GetWidth() - x);
    if (x < 0 || y < 0 || copyWidth <= 0 || pixelBytes <= 0)
        return;
    for (int row = 0; row < height && y + row < image->GetHeight(); ++row)
        memcpy(image->GetData() + (size_t)(y + row) * rowBytes + (size_t)x * pixelBytes,
               data + (size_t)row * width * pixelBytes, (size_t)copyWidth * pixelBytes);
}

// Reads level 0 back into image; false when there is no texture or the buffer cannot be created.
bool EKTextureGL::downloadGpuData(EKImageData& image) const
{
    unsigned int name = GetBindID();
    if (!name)
        return false;
    enumPixelFormat format = m_TextureData.GetPixelFormat();
    // Must come before the read, which writes straight into this buffer.
    if (!image.CreateData(m_TextureData.GetWidth(), m_TextureData.GetHeight(), format))
        return false;
    glBindTexture(GL_TEXTURE_2D, name);
    if (m_bCompressedUsed)
        glGetCompressedTexImage(GL_TEXTURE_2D, 0, image.GetData());
    else
        glGetTexImage(GL_TEXTURE_2D, 0, EKPixelUtilGL::getGLOriginFormat(image.GetPixelFormat()),
                      EKPixelUtilGL::getGLOriginDataType(format), image.GetData());
    return true;
}

// Uploads every stored level that has data, never in compressed form, and needs no mipmap flag.
// Anisotropy is not set here.
void EKTextureGL::LoadMipMapTexture(unsigned char releaseImage)
{
    EKMipmapImageData& mipmap = m_TextureData.GetMipmapData();
    int levels = mipmap.GetLevelNum();
    if (GetBindID() || !IsImageLoaded() || levels <= 0)
        return;
    unsigned int name = NewName();
    Filters(GL_LINEAR_MIPMAP_LINEAR);
    WrapByMode();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // Ends the chain at the last stored level; GL's default limit would expect levels down to 1 x
    // 1.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
    uint32_t total = 0;
    for (int level = levels - 1, glLevel = 0; level >= 0; --level, ++glLevel)
    {
        EKImageData* levelImage = mipmap.GetLevelImage(level);
        if (!levelImage || !levelImage->GetData())
            continue;
        total += UploadLevel(*levelImage, glLevel, false);
        mipmap.AddGPULoadedNum();
        if (releaseImage)
            levelImage->ReleaseBuffer();
    }
    m_nGPUBytes = total;
    m_sCurMemOneFrame += total;
    SetBindID(name);
}

} // namespace EKC
