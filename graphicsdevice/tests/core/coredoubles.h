// Device-level doubles: a device with empty drawing that records buffer deletions, and a
// texture (with its manager) that keeps what is uploaded into it in a CPU page.
#pragma once

#include <string>
#include <vector>

#include "ekgraphicsdevice.h"
#include "texturedoubles.h"

namespace GDTest {

// One LoadSubTexture call; the bytes themselves land in the texture's page.
struct SubTextureUpload
{
    // Position and size are stored exactly as passed, before the range check, so rejected uploads
    // can be examined too.
    int x;
    int y;
    int width;
    int height;
    EKC::enumPixelFormat format;
    // Only recorded; the copy into the page does not depend on it.
    unsigned char aligned;
};

// A counting texture that records GenGPUTexture and LoadSubTexture and copies uploaded pixel
// rows into a CPU page of the generated size, so atlas tests can read back what a GPU got.
class RecordingTexture : public CountingTexture
{
public:
    // One GenGPUTexture call. The newest entry describes the current page, and its width is the
    // row length used to locate pixels. Negative sides stay as passed here, although the page
    // treats them as 0.
    struct GpuStorage
    {
        int width;
        int height;
        EKC::enumPixelFormat format;
    };

    RecordingTexture(const EKC::EKString& name, EKC::EKTextureManager* manager, TextureDeaths* deaths);

    // Each call replaces the page, so pixels uploaded earlier are lost while their upload records
    // remain.
    void GenGPUTexture(int width, int height, EKC::enumPixelFormat format) override;
    // Reads width * height pixels from data, packed row after row. Null data, or a call before any
    // storage exists, is recorded but neither copied nor counted as out of page.
    void LoadSubTexture(int x, int y, int width, int height, EKC::enumPixelFormat format, unsigned char* data,
                        unsigned char aligned) override;

    // Bytes of the page pixel at (x, y) (row 0 is the first row uploaded, the bottom).
    const unsigned char* PixelAt(int x, int y) const;
    // 0 until storage is generated, then 1 to 4 according to the latest format.
    int BytesPerPixel() const { return m_nPixelBytes; }

    // In call order; while this is empty there is no page, and PixelAt returns null.
    std::vector<GpuStorage> m_GenCalls;
    // An entry does not prove that bytes were written, since skipped and rejected calls are listed
    // as well.
    std::vector<SubTextureUpload> m_Uploads;
    // Uploads that reached outside the page (none is written).
    int m_nOutOfPage = 0;

private:
    // Rows lie end to end without padding: a 4 x 2 page at 3 bytes per pixel holds 24 bytes. The
    // next GenGPUTexture call invalidates pointers obtained from PixelAt.
    std::vector<unsigned char> m_Page;
    // Belongs to the page, not to an upload; an upload whose format has another pixel size is
    // refused.
    int m_nPixelBytes = 0;
};

// A registry manager whose unregistered textures (CreateTexture) are recording textures.
class RecordingTextureManager : public RegistryTextureManager
{
public:
    // Being explicit, it keeps a bare TextureDeaths pointer from turning into a manager unnoticed.
    explicit RecordingTextureManager(TextureDeaths* deaths = nullptr) : RegistryTextureManager(deaths) {}
    // Makes a new object on every call, even for a name used before, and leaves the registry map
    // alone, so the caller has to dispose of it.
    EKC::EKTexture* CreateTexture(const EKC::EKString& name) override;

    // Textures made by CreateTexture so far.
    int m_nCreated = 0;
};

// A device whose abstract operations do nothing. It owns a recording texture manager and a
// font manager bound to itself; DeleteVBO and DeleteList are recorded in call order.
class DeviceDouble : public EKC::EKGraphicsDevice
{
public:
    // Hands the log to the texture manager, then creates the font manager and binds it to this
    // device, so both exist once construction ends.
    explicit DeviceDouble(TextureDeaths* deaths = nullptr);

    // Takes the creator over and registers it process-wide, as a real device does.
    void InstallTextureCreator(EKC::EKTextureCreator* creator);
    // Relies on the constructor having put a RecordingTextureManager in the base pointer. The cast
    // is not checked at run time, so a different manager must not be put there.
    RecordingTextureManager* GetRecordingManager() const;

    // "DeleteVBO <name>" and "DeleteList <name>".
    std::vector<std::string> m_Deletions;

    // Records every name, 0 included. An EKVBO::Release with this device therefore leaves five
    // DeleteVBO entries, in the order vertex, normal, texture coordinate, index, colour, followed
    // by one DeleteList.
    void DeleteVBO(uint32_t buffer) override;
    void DeleteList(int list) override;

    // Returns a reference to a member, valid only as long as the device.
    const EKC::EKString& GetName() const override { return m_strName; }
    // Yields null, so a test that needs a window has to get it elsewhere.
    EKC::EKRenderWindow* CreateRenderWindow(HWND) override { return nullptr; }
    void Render(EKC::EKRenderElement&) override {}
    void SetShadingType(EKC::ShadeOptions) override {}
    void SetDepthBias(uint16_t) override {}
    void SetStencilCheckEnabled(unsigned char) override {}
    void ClearFrameBuffer(uint32_t, const EKC::EKColor3&, double, uint16_t) override {}
    // The argument is dropped, so GetWorldMatrix does not show it. A test that needs a certain
    // matrix has to write through the reference the getter returns; the view and projection pairs
    // behave the same way.
    void SetWorldMatrix(const EKC::EKMatrix4d&) override {}
    EKC::EKMatrix4d& GetWorldMatrix() override { return m_WorldMatrix; }
    void SetViewMatrix(const EKC::EKMatrix4d&) override {}
    EKC::EKMatrix4d& GetViewMatrix() override { return m_ViewMatrix; }
    void SetLookAtViewMatrix(const EKC::EKVec3d&, const EKC::EKVec3d&, const EKC::EKVec3d&) override {}
    void SetLookAtViewMatrix(const EKC::EKMatrix4d&) override {}
    void SetFrustum(int, int, int, int, int, int) override {}
    void SetProjectionMatrix(const EKC::EKMatrix4d&) override {}
    EKC::EKMatrix4d& GetProjectionMatrix() override { return m_ProjectionMatrix; }
    // The output matrix is left as the caller passed it, as in the Make functions below, so
    // callers should initialise it.
    void ConvertProjectionMatrix(const EKC::EKMatrix4d&, EKC::EKMatrix4d&, unsigned char) override {}
    void MakeProjectionMatrix(double, double, double, double, double, double, EKC::EKMatrix4d&,
                              unsigned char) override
    {
    }
    void MakeProjectionMatrix(const double&, double, double, double, EKC::EKMatrix4d&, unsigned char) override {}
    void MakeOrthoMatrix(const double&, double, double, double, EKC::EKMatrix4d&, unsigned char) override {}
    // Writes no result: the output vector keeps its earlier value, as in the picking and UnProject
    // calls that follow.
    void Project(const EKC::EKVec3d&, EKC::EKVec3d&) override {}
    void MakePickRadial(int, int, EKC::EKVec3d&, EKC::EKVec3d&, EKC::EKMatrix4d) override {}
    void UnMakePickRadial(float&, float&, float&, EKC::EKVec3d&, EKC::EKMatrix4d) override {}
    void UnProject(const EKC::EKVec3d&, EKC::EKVec3d&, EKC::EKMatrix4d&, EKC::EKMatrix4d&,
                   EKC::EKViewport*) override
    {
    }
    void UnProject(const EKC::EKVec3d&, EKC::EKVec3d&) override {}
    // The viewport is not remembered.
    void SetViewport(EKC::EKViewport*) override {}
    void SetBlendFunc(EKC::RDBlendFactor, EKC::RDBlendFactor) override {}
    void SetAlphaRejectFunc(EKC::RDCompareFunction, double) override {}
    void SetFog(EKC::FogMode, const EKC::EKColor3&, double, double, double) override {}
    void SetCullingMode(EKC::CullingMode) override {}
    void Present() override {}
    void TextOut2DText(const char*, const EKC::EKPoint2i&) override {}
    void RenderSpritePoint(double*, int, unsigned char, float*, int) override {}
    void RenderSpritePoint(double, double, double, unsigned char, float*) override {}
    void RenderSimplePoint(double*, int, unsigned char, int) override {}
    void RenderSimplePoint(double, double, double, unsigned char) override {}
    void SetPointSize(double) override {}
    void SetLineWidth(double) override {}
    void SetLineSmoothEnable(unsigned char) override {}
    void SetPointSmoothEnable(unsigned char) override {}
    void DrawBoundingBox(const EKC::EKBBox&) override {}
    void DrawRadia(const EKC::EKVec3d&, const EKC::EKVec3d&, const EKC::EKVec3d&) override {}
    void RenderPlain3DAxis(double, double) override {}
    void RenderPlain3DGrid(double, int, const EKC::EKColor3&, float) override {}
    void SetAmbientLight(float, float, float) override {}
    void SetLightingEnabled(unsigned char) override {}
    // Stays 0 even after SetLightingEnabled(1), since that setter stores nothing.
    unsigned char IsLightingEnable() override { return 0; }
    void SetLightColor(int, int, const EKC::EKColor3&) override {}
    void SetLightEnable(int, unsigned char) override {}
    // Reports every light as off, whatever SetLightEnable was given.
    unsigned char GetLightEnabled(int) override { return 0; }
    void UseLight(const EKC::EKLight&, const EKC::EKMatrix4d&, unsigned char) override {}
    void TurnOffLight(const EKC::EKLight&) override {}
    void SetDefaultLight() override {}
    void SetDefaultLightEnable(unsigned char) override {}
    void RenderHudImage(EKC::EKViewport*, EKC::EKTexture*, int, int, int, int, float, float, unsigned char,
                        unsigned char, unsigned char, unsigned char, const EKC::EKColor3&, const EKC::EKColor3&, float,
                        EKC::EKELineType, unsigned char) override
    {
    }
    void Render2DStars(double*, EKC::EKColor3, int) override {}
    void RenderWorldOverviewMap(EKC::EKViewport*, EKC::EKTexture*, const EKC::EKRect2i&, const EKC::EKPoint2i&,
                                const EKC::EKRect2i&, EKC::EKColor3&, const EKC::EKColor3&, float, float,
                                float) override
    {
    }
    void Render2DLineCross(EKC::EKViewport*, float, float, EKC::EKColor3&, float, float) override {}
    void Render2DScaler(EKC::EKViewport*, const EKC::EKRect2i&, EKC::EKColor3&, float, float) override {}
    void ShowFrameStat() override {}
    // The same depth for every position, so no test can tell points apart by it.
    double GetDepth(int, int, uint16_t, uint16_t) override { return 0.0; }
    void RenderTexturePoint(float) override {}
    // No stack is kept, so the matrix getters do not change between push and pop, and an unmatched
    // pair goes unnoticed.
    void PushViewMatrix(const EKC::EKMatrix4d&) override {}
    void PushProjectionMatrix(const EKC::EKMatrix4d&) override {}
    void PushOrthoMatrix(const EKC::EKViewport*, EKC::EKVec3d, double, double, double) override {}
    void PopViewMatrix() override {}
    void PopProjectionMatrix() override {}
    void PopOrthoMatrix() override {}
    void SetRenderColor(EKC::EKColor3&) override {}
    // Null here and from CreateContext: no rendering context ever exists behind this device.
    HGLRC GetCurrentContext() override { return nullptr; }
    void SetCurrentContext(HGLRC, HDC) override {}
    void EndCurrentContext(HGLRC, HDC) override {}
    void ShareContext(HGLRC) override {}
    void ReleaseContext(HGLRC) override {}
    HGLRC CreateContext() override { return nullptr; }
    // Code that uses the extension interface has to cope with null when it runs on this double.
    EKC::EKGraphicsDeviceEx* GetExt() override { return nullptr; }
    // Returns 0 for every mode, as does SetReadBuffer.
    unsigned char SetDrawBuffer(_BufferMode) override { return 0; }
    unsigned char SetReadBuffer(_BufferMode) override { return 0; }
    void setClipPlanes(const EKC::EKArray<EKC::EKPlane>&) override {}
    void resetClipPlanes() override {}
    void setTextureFiltering(uint32_t, EKC::TextureFilterOptions, EKC::TextureFilterOptions,
                             EKC::TextureFilterOptions) override
    {
    }
    void setTextureAddressingMode(uint32_t, EKC::TextureAddressingMode, EKC::TextureAddressingMode,
                                  EKC::TextureAddressingMode) override
    {
    }
    // No buffer object is made, so render-to-texture code gets null from this call and the next.
    EKC::EKRenderBuffer* createRenderBuffer() override { return nullptr; }
    EKC::EKFrameBuffer* createFrameBuffer() override { return nullptr; }
    // Returns 0 for every size.
    unsigned char CheckVRFrameBuffers(int, int) override { return 0; }
    void FinishVRFrameBuffers(int) override {}
    void RenderVRCompanionWindow(int, int) override {}
    void BeginOrthoRender2Texture(int, EKC::EKTexture*, const EKC::EKRect2d&) override {}
    void OrthoRenderTexture(EKC::EKShader*, EKC::EKRenderElement*, const EKC::EKRect2d&,
                            const EKC::EKRect2d&) override
    {
    }
    void EndOrthoRender2Texture(int, EKC::EKTexture*) override {}

private:
    // The same text for every instance, so the name cannot tell two doubles apart.
    EKC::EKString m_strName = "DeviceDouble";
};

} // namespace GDTest
