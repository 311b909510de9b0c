// EKGraphicsDeviceGL: the OpenGL render device on GLX.
#pragma once

#include <memory>

#include "ekgraphicsdevice.h"
#include "ekmap.h"

namespace EKC {

class EKGraphicsDeviceExGL;
class EKSupportGL;

// The one concrete device; created by CreateGraphicsDeviceGL and deleted by the engine through
// EKGraphicsDevice. Operations that draw are filled in step by step; until then they do nothing.
class EKGraphicsDeviceGL : public EKGraphicsDevice
{
public:
    EKGraphicsDeviceGL();
    ~EKGraphicsDeviceGL() override;

    const EKString& GetName() const override;
    EKRenderWindow* CreateRenderWindow(HWND window) override;
    EKMatrix4d& GetWorldMatrix() override { return m_WorldMatrix; }
    EKMatrix4d& GetViewMatrix() override { return m_ViewMatrix; }
    EKMatrix4d& GetProjectionMatrix() override { return m_ProjectionMatrix; }

    EKTextureManager* CreateTextureManager() override;
    unsigned char IsSupportShader() override;
    EKShader* createGpuProgram(const EKString& name) override;
    void EnableFSAA(unsigned char enabled) override;
    unsigned char IsSupportTextureCompress() override;
    void SetSupportTextureCompress(unsigned char supported) override;
    unsigned char IsSupportVBO() override;
    unsigned char IsSupportFBO() override;
    unsigned char IsSupportMultisample() override;
    void SetSupportFBO(unsigned char supported) override;
    EKString GetVenderName() override;
    void GetGLVersionInfo(EKString& version, EKString& extensions) override;

    HGLRC GetCurrentContext() override;
    void SetCurrentContext(HGLRC context, HDC drawable) override;
    void EndCurrentContext(HGLRC context, HDC drawable) override;
    void ShareContext(HGLRC context) override;
    void ReleaseContext(HGLRC context) override;
    HGLRC CreateContext() override;
    EKGraphicsDeviceEx* GetExt() override;

    // Operations the interface leaves without drawing (not yet filled in).
    void Render(EKRenderElement&) override {}
    void SetShadingType(ShadeOptions) override {}
    void SetDepthBias(uint16_t) override {}
    void SetStencilCheckEnabled(unsigned char) override {}
    void ClearFrameBuffer(uint32_t, const EKColor3&, double, uint16_t) override {}
    void SetWorldMatrix(const EKMatrix4d&) override {}
    void SetViewMatrix(const EKMatrix4d&) override {}
    void SetLookAtViewMatrix(const EKVec3d&, const EKVec3d&, const EKVec3d&) override {}
    void SetLookAtViewMatrix(const EKMatrix4d&) override {}
    void SetFrustum(int, int, int, int, int, int) override {}
    void SetProjectionMatrix(const EKMatrix4d&) override {}
    void ConvertProjectionMatrix(const EKMatrix4d&, EKMatrix4d&, unsigned char) override {}
    void MakeProjectionMatrix(double, double, double, double, double, double, EKMatrix4d&,
                              unsigned char) override
    {
    }
    void MakeProjectionMatrix(const double&, double, double, double, EKMatrix4d&, unsigned char) override {}
    void MakeOrthoMatrix(const double&, double, double, double, EKMatrix4d&, unsigned char) override {}
    void Project(const EKVec3d&, EKVec3d&) override {}
    void MakePickRadial(int, int, EKVec3d&, EKVec3d&, EKMatrix4d) override {}
    void UnMakePickRadial(float&, float&, float&, EKVec3d&, EKMatrix4d) override {}
    void UnProject(const EKVec3d&, EKVec3d&, EKMatrix4d&, EKMatrix4d&,
                   EKViewport*) override
    {
    }
    void UnProject(const EKVec3d&, EKVec3d&) override {}
    void SetViewport(EKViewport*) override {}
    void SetBlendFunc(RDBlendFactor, RDBlendFactor) override {}
    void SetAlphaRejectFunc(RDCompareFunction, double) override {}
    void SetFog(FogMode, const EKColor3&, double, double, double) override {}
    void SetCullingMode(CullingMode) override {}
    void Present() override {}
    void TextOut2DText(const char*, const EKPoint2i&) override {}
    void RenderSpritePoint(double*, int, unsigned char, float*, int) override {}
    void RenderSpritePoint(double, double, double, unsigned char, float*) override {}
    void RenderSimplePoint(double*, int, unsigned char, int) override {}
    void RenderSimplePoint(double, double, double, unsigned char) override {}
    void SetPointSize(double) override {}
    void SetLineWidth(double) override {}
    void SetLineSmoothEnable(unsigned char) override {}
    void SetPointSmoothEnable(unsigned char) override {}
    void DrawBoundingBox(const EKBBox&) override {}
    void DrawRadia(const EKVec3d&, const EKVec3d&, const EKVec3d&) override {}
    void RenderPlain3DAxis(double, double) override {}
    void RenderPlain3DGrid(double, int, const EKColor3&, float) override {}
    void SetAmbientLight(float, float, float) override {}
    void SetLightingEnabled(unsigned char) override {}
    unsigned char IsLightingEnable() override { return 0; }
    void SetLightColor(int, int, const EKColor3&) override {}
    void SetLightEnable(int, unsigned char) override {}
    unsigned char GetLightEnabled(int) override { return 0; }
    void UseLight(const EKLight&, const EKMatrix4d&, unsigned char) override {}
    void TurnOffLight(const EKLight&) override {}
    void SetDefaultLight() override {}
    void SetDefaultLightEnable(unsigned char) override {}
    void RenderHudImage(EKViewport*, EKTexture*, int, int, int, int, float, float, unsigned char,
                        unsigned char, unsigned char, unsigned char, const EKColor3&, const EKColor3&, float,
                        EKELineType, unsigned char) override
    {
    }
    void Render2DStars(double*, EKColor3, int) override {}
    void RenderWorldOverviewMap(EKViewport*, EKTexture*, const EKRect2i&, const EKPoint2i&,
                                const EKRect2i&, EKColor3&, const EKColor3&, float, float,
                                float) override
    {
    }
    void Render2DLineCross(EKViewport*, float, float, EKColor3&, float, float) override {}
    void Render2DScaler(EKViewport*, const EKRect2i&, EKColor3&, float, float) override {}
    void ShowFrameStat() override {}
    double GetDepth(int, int, uint16_t, uint16_t) override { return 0.0; }
    void RenderTexturePoint(float) override {}
    void PushViewMatrix(const EKMatrix4d&) override {}
    void PushProjectionMatrix(const EKMatrix4d&) override {}
    void PushOrthoMatrix(const EKViewport*, EKVec3d, double, double, double) override {}
    void PopViewMatrix() override {}
    void PopProjectionMatrix() override {}
    void PopOrthoMatrix() override {}
    void SetRenderColor(EKColor3&) override {}
    unsigned char SetDrawBuffer(_BufferMode) override { return 0; }
    unsigned char SetReadBuffer(_BufferMode) override { return 0; }
    void setClipPlanes(const EKArray<EKPlane>&) override {}
    void resetClipPlanes() override {}
    void setTextureFiltering(uint32_t, TextureFilterOptions, TextureFilterOptions,
                             TextureFilterOptions) override
    {
    }
    void setTextureAddressingMode(uint32_t, TextureAddressingMode, TextureAddressingMode,
                                  TextureAddressingMode) override
    {
    }
    EKRenderBuffer* createRenderBuffer() override { return nullptr; }
    EKFrameBuffer* createFrameBuffer() override { return nullptr; }
    unsigned char CheckVRFrameBuffers(int, int) override { return 0; }
    void FinishVRFrameBuffers(int) override {}
    void RenderVRCompanionWindow(int, int) override {}
    void BeginOrthoRender2Texture(int, EKTexture*, const EKRect2d&) override {}
    void OrthoRenderTexture(EKShader*, EKRenderElement*, const EKRect2d&,
                            const EKRect2d&) override
    {
    }
    void EndOrthoRender2Texture(int, EKTexture*) override {}

    // The device's own operations, after the interface's.
    virtual void SetPointParameters(double, unsigned char, double, double, double, double, double) {}
    virtual EKRenderWindow* CreateRenderWindow(HWND window, EKMap<EKString, EKString>* params);
    virtual void SetReflectZViewMatrix(const EKMatrix4d&) {}
    virtual void MakeOrhtoMatrix(double, double, double, double, double, double, EKMatrix4d&) {}
    virtual void SetPointSpritesEnabled(unsigned char) {}
    virtual float RenderSubTTFScreenText(EKTextRenderElement*, float*, float) { return 0.0f; }
    virtual void OneTimeContextInitialization();

    // One-time GL set-up on the first window's context.
    void InitGL();
    // 1D, 2D, cube map; 0 for anything else.
    unsigned GetGLTextureType(unsigned kind) const;
    EKSupportGL* GetSupport() const { return m_pSupport.get(); }

protected:
    virtual void DrawVBOElements(EKVBO&, unsigned, unsigned, int, void*, unsigned char) {}

private:
    uint16_t GetNumTextureUnits() const;

    std::unique_ptr<EKSupportGL> m_pSupport;
    unsigned char m_bDepthWrite = 1;
    uint32_t m_nStencilMask = 0xFFFFFFFFu;
    unsigned char m_ColourMask[4] = {1, 1, 1, 1};
    uint16_t m_QuadIndices[4] = {0, 1, 2, 3};
    uint32_t m_nPreviousFBO = 0;
    uint32_t m_nCurrentFBO = 0;
    std::unique_ptr<EKGraphicsDeviceExGL> m_pExt;
};

} // namespace EKC
