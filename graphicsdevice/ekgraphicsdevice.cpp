/*
 * Keeps the state shared by graphics devices and supplies neutral base bodies for their drawing
 * operations. Interface textures are made through the texture manager and belong to the device, as
 * do the dig texture parameters, shaders, font manager and texture managers, which the destructor
 * deletes in a set order. Most drawing calls do nothing here and most capability queries answer 0
 * or null, so an API device overrides what it supports. The remaining methods store settings and
 * counters.
 */
#include "ekgraphicsdevice.h"

#include <cmath>
#include <cstdint>

#include "ekfontmanager.h"
#include "ekrawdata.h"
#include "ekrenderwindow.h"
#include "ekshader.h"
#include "ektexture.h"
#include "ektexturecreator.h"
#include "ektexturecreatormanager.h"
#include "ektexturemanager.h"
#include "ektextureparam.h"

namespace EKC {

namespace {

// Takes the pointer by reference so that the member itself becomes null, not a copy. Deleting a
// null pointer does nothing, so members that were never set need no check.
template <class T>
void DeleteAndNull(T*& pointer)
{
    delete pointer;
    pointer = nullptr;
}

} // namespace

EKGraphicsDevice::EKGraphicsDevice() = default;

// Textures go first, while the texture manager that creates them still exists. The viewport and
// the render windows are only forgotten, not deleted, so their owner must free them.
EKGraphicsDevice::~EKGraphicsDevice()
{
    DeleteAndNull(m_pDigBodyTexture);
    DeleteAndNull(m_pDigBottomTexture);
    DeleteAndNull(m_pDigBodyTextureParam);
    DeleteAndNull(m_pDigBottomTextureParam);
    DeleteAndNull(m_pRiseDownIconTexture);
    DeleteAndNull(m_pRiseUpIconTexture);
    DeleteAndNull(m_pNodeTexture);
    DeleteAndNull(m_pCloseTexture);
    DeleteAndNull(m_pOceanBoundaryTexture);
    DeleteAndNull(m_pSceneBkTexture);
    DeleteAndNull(m_pWorldOverviewTexture);
    DeleteAndNull(m_pLogoTexture);
    DeleteAndNull(m_pMouseWheelTexture);

    // Nobody may reach the factory through the process-wide holder once it is gone.
    EKTextureCreatorManager::ResetCreator(m_pTextureCreator);
    DeleteAndNull(m_pTextureCreator);
    // The fonts' atlas pages come from the device's texture manager, so the fonts are freed before
    // it.
    DeleteAndNull(m_pFontManager);
    DeleteAndNull(m_pTextureManager);
    for (int i = 0; i < m_TextureManagers.GetSize(); ++i)
        delete m_TextureManagers[i];
    m_TextureManagers.RemoveAll();
    m_pViewport = nullptr;

    EKString name;
    EKShader* shader = nullptr;
    for (auto pos = m_GpuPrograms.GetStartPosition(); !m_GpuPrograms.IsEOF(pos);)
    {
        // Moves pos on before the shader is deleted. The map keeps the stale pointers until
        // RemoveAll below, so nothing may look up a program in between.
        m_GpuPrograms.GetNextAssoc(pos, name, shader);
        delete shader;
    }
    m_GpuPrograms.RemoveAll();
    m_RenderWindowsByName.RemoveAll();
    m_RenderWindowsByPriority.RemoveAll();
}

// Only looks up programs that are already registered; an unknown name gives null and creates
// nothing. The device keeps ownership of the shader, which its destructor deletes.
EKShader* EKGraphicsDevice::getGpuProgram(const EKString& name) const
{
    EKShader* const* found = m_GpuPrograms.Lookup(name);
    return found ? *found : nullptr;
}

// Passes the camera on to each window in the name map, so that a window can drop its pointer to
// it. Null entries are skipped.
void EKGraphicsDevice::NotifyCameraRemoved(const EKCamera* camera)
{
    EKString name;
    EKRenderWindow* window = nullptr;
    for (auto pos = m_RenderWindowsByName.GetStartPosition(); !m_RenderWindowsByName.IsEOF(pos);)
    {
        m_RenderWindowsByName.GetNextAssoc(pos, name, window);
        if (window)
            window->NotifyCameraRemoved(camera);
    }
}

// The methods below do not take this lock themselves. A caller that needs several of them to run
// undisturbed must call Lock first and match it with Unlock on every path out.
void EKGraphicsDevice::Lock()
{
    m_Mutex.lock();
}

void EKGraphicsDevice::Unlock()
{
    m_Mutex.unlock();
}

// The stored signed value is read as unsigned: a stored -1 becomes 4294967295, which as a float
// rounds to 4294967296.
float EKGraphicsDevice::GetMinAllowVBOBytes() const
{
    return static_cast<float>(static_cast<uint32_t>(m_nMinAllowVBOBytes));
}

// The fraction is cut off, so 1500.9 stores 1500. A value of 3e9 is held at INT32_MAX and reads
// back as 2147483648, the nearest float. NaN stores 0.
void EKGraphicsDevice::SetMinAllowVBOBytes(float bytes)
{
    // Out-of-range floats have no integer value; keep the conversion defined.
    if (std::isnan(bytes))
        m_nMinAllowVBOBytes = 0;
    else if (bytes >= 2147483648.0f)
        m_nMinAllowVBOBytes = INT32_MAX;
    else if (bytes <= -2147483648.0f)
        m_nMinAllowVBOBytes = INT32_MIN;
    else
        m_nMinAllowVBOBytes = static_cast<int32_t>(bytes);
}

// Points into the device's own array, so the result lives only as long as the device. Any eye
// other than 0 or 1 gives null instead of reading outside the array.
EKSVRFramebufferDesc* EKGraphicsDevice::GetVRFrameBufferDesc(int eye)
{
    return (eye == 0 || eye == 1) ? &m_VRFrameBufferDescs[eye] : nullptr;
}

// ---- named interface textures ----

template <class Load>
void EKGraphicsDevice::MakeNamedTexture(EKTexture*& member, unsigned char replace, NamedTextureKind kind, Load load)
{
    // With replace 0 an existing texture is kept and nothing is loaded. Otherwise the old one is
    // deleted before the new one is made, so the member stays null if a later step fails.
    if (member)
    {
        if (!replace)
            return;
        DeleteAndNull(member);
    }
    if (!m_pTextureManager)
        return;
    member = m_pTextureManager->CreateTexture(EKString());
    if (!member)
        return;

    if (kind != NamedTextureKind::Overlay)
        member->SetTextureRepeatMode(0);
    // The load runs at once, inside this call. If it reports failure, the new texture is deleted
    // so that the member never keeps one without an image.
    if (!load(*member))
    {
        DeleteAndNull(member);
        return;
    }
    // The device's own reference, taken only once the image has loaded.
    member->AddRef();
    // Overlays lose mipmaps and get repeat mode 1 after loading, whereas the other kinds had mode
    // 0 set before it. Backgrounds add anisotropic filtering; icons need nothing more.
    if (kind == NamedTextureKind::Overlay)
    {
        member->SetMipMapUsed(0);
        member->SetTextureRepeatMode(1);
    }
    else if (kind == NamedTextureKind::Background)
    {
        member->SetAnisotropyUsed(1);
    }
}

// A null image returns before the current texture is touched, even with replace set, so passing
// null cannot be used to clear a texture.
void EKGraphicsDevice::SetNamedTexture(EKTexture*& member, EKRawData* image, unsigned char replace,
                                       NamedTextureKind kind)
{
    if (!image)
        return;
    // Capturing the bare pointer is enough because the lambda runs before MakeNamedTexture
    // returns. The image is only read here, so the caller still has to free it.
    MakeNamedTexture(member, replace, kind, [image](EKTexture& texture) {
        return texture.LoadImageData(image->GetData(), image->GetSize(), image->GetFormat());
    });
}

// Whichever member is filled, a file is loaded as a Background: repeat mode 0 and anisotropy on.
// An empty path leaves the current texture in place.
void EKGraphicsDevice::SetNamedTextureFromFile(EKTexture*& member, const EKString& path, unsigned char replace)
{
    if (path.IsEmpty())
        return;
    MakeNamedTexture(member, replace, NamedTextureKind::Background,
                     [&path](EKTexture& texture) { return texture.LoadImageData(path); });
}

// This and the four setters after it differ only in the member they fill; all use the Icon kind.
void EKGraphicsDevice::SetCloseTexture(EKRawData* image, unsigned char replace)
{
    SetNamedTexture(m_pCloseTexture, image, replace, NamedTextureKind::Icon);
}

void EKGraphicsDevice::SetNodeTexture(EKRawData* image, unsigned char replace)
{
    SetNamedTexture(m_pNodeTexture, image, replace, NamedTextureKind::Icon);
}

void EKGraphicsDevice::SetOceanBoundaryTexture(EKRawData* image, unsigned char replace)
{
    SetNamedTexture(m_pOceanBoundaryTexture, image, replace, NamedTextureKind::Icon);
}

void EKGraphicsDevice::SetRiseDownIconTexture(EKRawData* image, unsigned char replace)
{
    SetNamedTexture(m_pRiseDownIconTexture, image, replace, NamedTextureKind::Icon);
}

void EKGraphicsDevice::SetRiseUpIconTexture(EKRawData* image, unsigned char replace)
{
    SetNamedTexture(m_pRiseUpIconTexture, image, replace, NamedTextureKind::Icon);
}

// The logo, mouse wheel and world overview images share the Overlay kind, so they are drawn
// without mipmaps.
void EKGraphicsDevice::SetLogoTexture(EKRawData* image, unsigned char replace)
{
    SetNamedTexture(m_pLogoTexture, image, replace, NamedTextureKind::Overlay);
}

void EKGraphicsDevice::SetMouseWheelTexture(EKRawData* image, unsigned char replace)
{
    SetNamedTexture(m_pMouseWheelTexture, image, replace, NamedTextureKind::Overlay);
}

void EKGraphicsDevice::SetWorldOverviewTexture(EKRawData* image, unsigned char replace)
{
    SetNamedTexture(m_pWorldOverviewTexture, image, replace, NamedTextureKind::Overlay);
}

void EKGraphicsDevice::SetSceneBkTexture(EKRawData* image, unsigned char replace)
{
    SetNamedTexture(m_pSceneBkTexture, image, replace, NamedTextureKind::Background);
}

void EKGraphicsDevice::SetLogoTexture(const EKString& path, unsigned char replace)
{
    SetNamedTextureFromFile(m_pLogoTexture, path, replace);
}

void EKGraphicsDevice::SetSceneBkTexture(const EKString& path, unsigned char replace)
{
    SetNamedTextureFromFile(m_pSceneBkTexture, path, replace);
}

// Takes ownership of newParam, which the device deletes on the next change or in its destructor.
// Passing the current parameter again must return early, or it would be deleted and then used.
void EKGraphicsDevice::SetTextureParam(EKTextureParam*& param, EKTexture*& texture, EKTextureParam* newParam)
{
    if (!newParam || newParam == param)
        return;
    delete param;
    param = newParam;
    // Drops the device's reference and deletes the texture only when DecRef reports that it was
    // the last one.
    if (texture && texture->DecRef())
        delete texture;
    // Without a texture manager the parameter is still kept, but the texture becomes null.
    texture = m_pTextureManager ? m_pTextureManager->CreateTextureByParam(param, 1) : nullptr;
    if (texture)
        texture->AddRef();
}

void EKGraphicsDevice::SetDigBodyTextureParam(EKTextureParam* param)
{
    SetTextureParam(m_pDigBodyTextureParam, m_pDigBodyTexture, param);
}

void EKGraphicsDevice::SetDigBottomTextureParam(EKTextureParam* param)
{
    SetTextureParam(m_pDigBottomTextureParam, m_pDigBottomTexture, param);
}

// ---- base bodies of the virtual operations ----

uint32_t EKGraphicsDevice::ms_nDrawCallCount = 0;

// The draw call counter is static, so starting a frame on one device resets the count for all of
// them.
void EKGraphicsDevice::BeginFrame()
{
    ms_nDrawCallCount = 0;
    m_bBeginFrame = 1;
}

// Leaves the draw call count alone, so it can still be read until the next BeginFrame.
void EKGraphicsDevice::EndFrame()
{
    m_bBeginFrame = 0;
}

// The empty bodies from here on accept a call and change nothing, so code can run against a device
// that lacks the operation. An override need not call them.
void EKGraphicsDevice::SetDepthBufferParams(unsigned char, unsigned char, RDCompareFunction) {}
void EKGraphicsDevice::SetDepthBufferCheckEnabled(unsigned char) {}
void EKGraphicsDevice::SetDepthBufferWriteEnabled(unsigned char) {}
void EKGraphicsDevice::SetDepthBufferFunction(RDCompareFunction) {}
void EKGraphicsDevice::SetDeptBufferRangle(double, double) {}
void EKGraphicsDevice::SetColourBufferWriteEnabled(unsigned char, unsigned char, unsigned char, unsigned char) {}
void EKGraphicsDevice::SetStencilBufferParams(RDCompareFunction, uint32_t, uint32_t, StencilOperation,
                                              StencilOperation, StencilOperation, unsigned char)
{
}

// Null until a viewport has been set; the device does not own it.
EKViewport* EKGraphicsDevice::GetViewport()
{
    return m_pViewport;
}

void EKGraphicsDevice::SetOpacity(double) {}
void EKGraphicsDevice::BlendAlpha(unsigned char) {}
void EKGraphicsDevice::DeleteList(int) {}
void EKGraphicsDevice::CallList(int) {}
void EKGraphicsDevice::SetPolygonMode(PolygonMode) {}
void EKGraphicsDevice::SetPolyFrontFace(PolygonFrontFace) {}

// Call this before the geometry to be measured; both counters then start again from 0.
void EKGraphicsDevice::BeginGeometryCount()
{
    m_nVertexCount = 0;
    m_nFaceCount = 0;
}

uint32_t EKGraphicsDevice::GetFaceCount() const
{
    return m_nFaceCount;
}

uint32_t EKGraphicsDevice::GetVertexCount() const
{
    return m_nVertexCount;
}

// Writes nothing to the output, so a caller must give it a value beforehand.
void EKGraphicsDevice::ConvertColourValue(const EKColor3&, uint32_t*) {}

void EKGraphicsDevice::SetInvertVertexWinding(unsigned char invert)
{
    m_bInvertVertexWinding = invert;
}

void EKGraphicsDevice::TextOut2DText(const char*, const EKVec3d&) {}
void EKGraphicsDevice::TextOut2DMultiLineText(const char*, const EKRect2i&, EKTextStyle*, EKEnumAlign, float,
                                              const EKPoint2i&, EKPoint2d, float, unsigned char, unsigned char,
                                              unsigned char)
{
}
// Both sizes keep the values they came in with, as in the TTF form below; set them to 0 first if
// the device may not override this.
void EKGraphicsDevice::GetMultilineTextSize(const char*, EKTextStyle*, int&, int&) {}
void EKGraphicsDevice::GetMultilineTTFTextSize(const char*, EKTextStyle*, int&, int&) {}
void EKGraphicsDevice::RenderMultiLineTTFScreenText(float*, const char*, const EKRect2i&, EKTextStyle*, EKEnumAlign,
                                                    float, const EKPoint2i&, EKPoint2d, float, unsigned char,
                                                    unsigned char, unsigned char)
{
}
void EKGraphicsDevice::RenderScreenText2D(const char*, const EKPoint2i&, EKTextStyle*) {}
void EKGraphicsDevice::RenderGeoText2D(const char*, const EKVec3d&, EKTextStyle*) {}

// A fixed answer that ignores the position; a device that knows its view has to override it.
double EKGraphicsDevice::ComputerOnePix2RealLength(const EKVec3d&)
{
    return 100000.0;
}

void EKGraphicsDevice::SetStippleLine(unsigned char) {}
void EKGraphicsDevice::DrawTessObject(const EKVec3d&) {}
void EKGraphicsDevice::TextOut3DText(const char*, const EKVec3d&, const EKColor3&, int*&) {}
void EKGraphicsDevice::SetRenderFont() {}

void EKGraphicsDevice::DrawBoundingBoxEx(const EKBBox&) {}

void EKGraphicsDevice::SetLightPos(int, float, float, float, float) {}

void EKGraphicsDevice::Render2DAtmosphere(EKViewport*, EKRenderElement&) {}
void EKGraphicsDevice::EnableBlendAlphaUseDepth(unsigned char) {}
void EKGraphicsDevice::RenderBoundingBox(const EKBBox&, EKTexture**) {}
void EKGraphicsDevice::RenderBoundingBox(const EKBBox&) {}
void EKGraphicsDevice::RenderBoundingBox(const EKBBox&, float) {}
void EKGraphicsDevice::RenderBBoxCenterAxisLine(const EKBBox&) {}
void EKGraphicsDevice::RenderBBoxCornerLine(const EKBBox&, const EKColor3&) {}
void EKGraphicsDevice::RenderRectangle2D(const EKRect2d&, const EKColor3&, const EKColor3&, unsigned char, float,
                                         EKELineType)
{
}
void EKGraphicsDevice::RenderRectangle2D(const EKRect2d&, const EKColor3&) {}
void EKGraphicsDevice::RenderViewRange(const EKRect2d&) {}

// The base has no texture manager to offer, so a caller must be ready for null.
EKTextureManager* EKGraphicsDevice::CreateTextureManager()
{
    return nullptr;
}

unsigned char EKGraphicsDevice::IsSupportShader()
{
    return 0;
}

// Registers nothing either: after this call getGpuProgram still finds no program of that name.
EKShader* EKGraphicsDevice::createGpuProgram(const EKString&)
{
    return nullptr;
}

void EKGraphicsDevice::EnableFSAA(unsigned char) {}
void EKGraphicsDevice::RenderEntity(EKRenderElement*) {}

void EKGraphicsDevice::RenderTexturePoint(EKRenderElement*, double) {}
void EKGraphicsDevice::RenderTexturePoint(float*, float*, EKTexture*, const EKColor3&, double) {}
void EKGraphicsDevice::RenderPlacemarkText(float*, float, EKTextRenderElement*, float, float, double, double) {}

// Draws nothing and reports 0, leaving the array passed in unchanged.
float EKGraphicsDevice::RenderScreenText(EKTextRenderElement*, float*, const EKPoint2i&)
{
    return 0.0f;
}

void EKGraphicsDevice::RenderTerrainTile(EKShader*, EKRenderElement*, EKTexture* (&)[2], unsigned char) {}
void EKGraphicsDevice::RenderTerrainTile(EKShader*, EKRenderElement*) {}
void EKGraphicsDevice::RenderNormalElement(EKRenderElement*) {}
void EKGraphicsDevice::RenderSmoothNormalElement(EKRenderElement*) {}
void EKGraphicsDevice::BindBlurFBOAndTexture(uint32_t, EKTexture*) {}
void EKGraphicsDevice::CreateTileFBO(EKTexture*, int) {}
void EKGraphicsDevice::BeginRasterlizeTileData(int, EKShader*, EKTexture*, const EKRect2d&, EKRenderElement*) {}
void EKGraphicsDevice::RasterlizeRender(EKRenderElement*, unsigned char, unsigned char, const EKRect2d&) {}
void EKGraphicsDevice::EndRasterlizeTileData(int, EKTexture*) {}

void EKGraphicsDevice::DeleteVBO(uint32_t) {}
void EKGraphicsDevice::DeleteVBO(int, uint32_t*) {}
void EKGraphicsDevice::FinishVBORender(unsigned char) {}
void EKGraphicsDevice::BindVBOVertex(EKVBO&, int, float*, unsigned char) {}
void EKGraphicsDevice::BindVBONormal(EKVBO&, int, float*, unsigned char) {}
void EKGraphicsDevice::BindVBOColors(EKVBO&, int, uint32_t*, unsigned char) {}
void EKGraphicsDevice::BindVBOTextCoord(EKVBO&, int, int, float*, unsigned char) {}

unsigned char EKGraphicsDevice::IsUseVBO()
{
    return m_bUseVBO;
}

// Records a wish without checking IsSupportVBO: on the base, SetUseVBO(1) makes IsUseVBO return 1
// while IsSupportVBO still returns 0. The same holds for the FBO pair, so test both before using
// either kind of buffer.
void EKGraphicsDevice::SetUseVBO(unsigned char use)
{
    m_bUseVBO = use;
}

unsigned char EKGraphicsDevice::IsUseFBO()
{
    return m_bUseFBO;
}

void EKGraphicsDevice::SetUseFBO(unsigned char use)
{
    m_bUseFBO = use;
}

unsigned char EKGraphicsDevice::IsSupportTextureCompress()
{
    return 0;
}

// The request is ignored, so IsSupportTextureCompress goes on returning 0.
void EKGraphicsDevice::SetSupportTextureCompress(unsigned char) {}

unsigned char EKGraphicsDevice::IsSupportVBO()
{
    return 0;
}

unsigned char EKGraphicsDevice::IsSupportFBO()
{
    return 0;
}

unsigned char EKGraphicsDevice::IsSupportMultisample()
{
    return 0;
}

void EKGraphicsDevice::EnableState(GraphicsDeviceState) {}
void EKGraphicsDevice::DisableState(GraphicsDeviceState) {}

float EKGraphicsDevice::GetMaxAnisotropy()
{
    return m_fMaxAnisotropy;
}

// Only stores the mode; SetPolygonMode is not called, so drawing code has to read the value and
// apply it. The front face setting below works the same way.
void EKGraphicsDevice::SetEntirePolygonMode(PolygonMode mode)
{
    m_nEntirePolygonMode = mode;
}

PolygonMode EKGraphicsDevice::GetEntirePolygonMode()
{
    return m_nEntirePolygonMode;
}

void EKGraphicsDevice::SetEntirePolygonFrontFace(PolygonFrontFace face)
{
    m_nEntirePolygonFrontFace = face;
}

PolygonFrontFace EKGraphicsDevice::GetEntirePolygonFrontFace()
{
    return m_nEntirePolygonFrontFace;
}

void EKGraphicsDevice::RenderFeatureLabel(EKTexture*, EKLabelStyle*) {}
void EKGraphicsDevice::RenderScreenQuads(EKViewport*, EKTexture*, const EKScreenQuad*, int) {}

// The pixel buffer is left as it was, so its contents mean nothing unless a device overrides this.
void EKGraphicsDevice::FetchPixel(unsigned char*, int, int) {}
void EKGraphicsDevice::UseFBO(int) {}
void EKGraphicsDevice::BeginUseFBO(int) {}
void EKGraphicsDevice::EndUseFBO() {}

// Makes no frame buffer; the 0 must not be taken for a newly created one.
int EKGraphicsDevice::CreateFBO()
{
    return 0;
}

void EKGraphicsDevice::DeleteFBO(int, uint32_t*) {}
void EKGraphicsDevice::DeleteFBO(int) {}
void EKGraphicsDevice::SetSupportFBO(unsigned char) {}
void EKGraphicsDevice::BindTexture(int, uint32_t) {}
void EKGraphicsDevice::RenderTexture(int, int) {}
void EKGraphicsDevice::RenderToScreen(int, int, int) {}

// A result of 0 means that no pixels were copied and the destination is untouched.
unsigned char EKGraphicsDevice::FetchCopyPixelBuffer(uint32_t, unsigned char*, uint32_t, int, int, int, int)
{
    return 0;
}

// The buffer id passed by reference keeps its old value, so check the result before using it.
unsigned char EKGraphicsDevice::BindCopyPixelBuffer(uint32_t&, unsigned char*, uint32_t)
{
    return 0;
}

EKString EKGraphicsDevice::GetVenderName()
{
    return EKString();
}

// Both strings stay as the caller passed them.
void EKGraphicsDevice::GetGLVersionInfo(EKString&, EKString&) {}

} // namespace EKC
