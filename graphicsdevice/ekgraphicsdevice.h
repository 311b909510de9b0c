// EKGraphicsDevice: the abstract render device through which the engine draws.
#pragma once

#include <cstdint>

#include "ekarray.h"
#include "ekcolor3.h"
#include "ekgraphicsdeviceenums.h"
#include "ekmap.h"
#include "ekmatrix4d.h"
#include "ekmutex.h"
#include "ekplatform.h"
#include "ekpoint.h"
#include "ekscreenquad.h"
#include "ekstring.h"
#include "ekvec.h"

namespace EKC {

// These types appear below only behind pointers or references, so their names are enough and their
// headers need not be included here. A member held by value, or inline code that looks inside one
// of them, would need the full definition first.
class EKBBox;
class EKCamera;
class EKFontManager;
class EKFrameBuffer;
class EKGraphicsDeviceEx;
class EKLabelStyle;
class EKLight;
class EKPlane;
class EKRawData;
class EKRect2d;
class EKRect2i;
class EKRenderBuffer;
class EKRenderElement;
class EKRenderWindow;
class EKShader;
class EKTextRenderElement;
class EKTextStyle;
class EKTexture;
class EKTextureCreator;
class EKTextureManager;
class EKTextureParam;
class EKVBO;
class EKViewport;

// The frame buffers of one eye of a VR headset; all names 0 until the GL device makes them.
struct EKSVRFramebufferDesc
{
    // One size serves both the render pair and the resolve pair below, so neither can be resized
    // without the other.
    uint32_t m_nWidth = 0;
    uint32_t m_nHeight = 0;
    // OpenGL does not hand out 0 as a generated name, so 0 can mark a name as not made yet.
    // Binding framebuffer 0 is no error, though: it selects the window's own framebuffer, so
    // drawing with a descriptor that is still empty would land there.
    uint32_t m_nDepthBufferId = 0;
    uint32_t m_nRenderTextureId = 0;
    uint32_t m_nRenderFramebufferId = 0;
    uint32_t m_nResolveTextureId = 0;
    uint32_t m_nResolveFramebufferId = 0;
};

// The state every device shares (managers, matrices, VBO budget, device-wide polygon state,
// named interface textures, frame flag, counters, lock) and the virtual table the engine draws
// through. The order of the virtual operations is fixed: the GL device and the engine libraries
// are compiled against it. Of the four abstract places the interface leaves open, the first
// holds MakeProjectionMatrix with six doubles (beside its overload), the second MakeOrthoMatrix,
// the third SetCullingMode and the fourth Present; SetPointParameters and
// SetPointSpritesEnabled are the GL device's own first and fifth added operations.
class EKGraphicsDevice
{
public:
    // Draw and read buffers.
    enum _BufferMode : int32_t
    {
        // The values run from 0 to 9 and are not OpenGL tokens: GL_FRONT is 0x0404, while BM_FRONT
        // is 5. Only BM_NONE equals its counterpart, so a GL device has to translate a mode before
        // handing it to the driver.
        BM_NONE = 0,
        BM_FRONT_LEFT = 1,
        BM_FRONT_RIGHT = 2,
        BM_BACK_LEFT = 3,
        BM_BACK_RIGHT = 4,
        // The modes from here on name groups of the four buffers above, but they are not bit
        // masks. BM_FRONT_LEFT | BM_FRONT_RIGHT is 1 | 2 = 3, which is BM_BACK_LEFT and not
        // BM_FRONT, so modes must not be combined with operators.
        BM_FRONT = 5,
        BM_BACK = 6,
        BM_LEFT = 7,
        BM_RIGHT = 8,
        BM_FRONT_AND_BACK = 9
    };

    // Runs only as the base part of a derived device, since the class is abstract. While it runs,
    // virtual calls resolve to this class, so no pure operation may be called from it; work that
    // needs the derived device has to wait until that is built.
    EKGraphicsDevice();
    // The device owns managers, a texture factory and shaders through raw pointers. A
    // member-by-member copy would leave two devices deleting the same objects, so copying is ruled
    // out.
    EKGraphicsDevice(const EKGraphicsDevice&) = delete;
    EKGraphicsDevice& operator=(const EKGraphicsDevice&) = delete;

    EKTextureManager* GetTextureManager() const { return m_pTextureManager; }
    EKFontManager* GetFontManager() const { return m_pFontManager; }
    // Null for a name not in the program table.
    EKShader* getGpuProgram(const EKString& name) const;
    void NotifyCameraRemoved(const EKCamera* camera);
    unsigned char IsBeginFrame() const { return m_bBeginFrame; }
    // Draw calls since the frame began (one count for the process: the GUI thread draws).
    uint32_t GetDrawCallCount() const { return ms_nDrawCallCount; }
    // The increment is neither atomic nor made under the lock, which holds as long as a single
    // thread draws. Being static, it needs no device at hand, and draws of several devices add to
    // the same number.
    static void CountDrawCall() { ++ms_nDrawCallCount; }
    // The largest frame-buffer width or height the device can render into; 0 before a window
    // made the first context.
    int GetMaxFrameBufferSize() const { return m_nMaxFrameBufferSize; }
    // The inline getters and setters of this class do not take the lock, so a caller that needs
    // several values to agree has to hold it across all of them. Each Lock needs its Unlock on
    // every way out, early returns included.
    void Lock();
    void Unlock();

    float GetVBOBytes() const { return m_fVBOBytes; }
    // Replaces the total instead of adding to it, so accounting for a new buffer means reading,
    // adding and writing back: SetVBOBytes(GetVBOBytes() + bytes). The result is not compared with
    // the maximum here.
    void SetVBOBytes(float bytes) { m_fVBOBytes = bytes; }
    float GetMaxVBOBytes() const { return m_fMaxVBOBytes; }
    // Stores the new ceiling and nothing more. Lowering it below the bytes in use releases no
    // buffer at this point.
    void SetMaxVBOBytes(float bytes) { m_fMaxVBOBytes = bytes; }
    // The value is kept as an integer and given back as a float, so 6000.9 set below is read here
    // as 6000.
    float GetMinAllowVBOBytes() const;
    // Truncated to a whole number of bytes.
    void SetMinAllowVBOBytes(float bytes);

    // Eyes 0 and 1; null for any other.
    EKSVRFramebufferDesc* GetVRFrameBufferDesc(int eye);

    // These getters return the field as it stands and make nothing, so callers must expect null. A
    // later setter call can change the field, so fetch the pointer again for each use instead of
    // keeping it.
    EKTexture* GetDigBodyTexture() const { return m_pDigBodyTexture; }
    EKTexture* GetDigBottomTexture() const { return m_pDigBottomTexture; }
    EKTexture* GetRiseDownIconTexture() const { return m_pRiseDownIconTexture; }
    EKTexture* GetRiseUpIconTexture() const { return m_pRiseUpIconTexture; }
    EKTexture* GetNodeTexture() const { return m_pNodeTexture; }
    EKTexture* GetCloseTexture() const { return m_pCloseTexture; }
    EKTexture* GetOceanBoundaryTexture() const { return m_pOceanBoundaryTexture; }
    EKTexture* GetSceneBkTexture() const { return m_pSceneBkTexture; }
    EKTexture* GetWorldOverviewTexture() const { return m_pWorldOverviewTexture; }
    EKTexture* GetLogoTexture() const { return m_pLogoTexture; }
    EKTexture* GetMouseWheelTexture() const { return m_pMouseWheelTexture; }
    EKTextureParam* GetDigBodyTextureParam() const { return m_pDigBodyTextureParam; }
    EKTextureParam* GetDigBottomTextureParam() const { return m_pDigBottomTextureParam; }

    // Named interface textures from encoded image bytes. A held texture stays unless replace
    // is set; a texture that cannot be made or decoded leaves the getter null.
    void SetCloseTexture(EKRawData* image, unsigned char replace);
    // With replace at 0 this works as make-once: a second call with another image leaves the first
    // texture in place. With replace set, an image that cannot be decoded leaves no texture at
    // all, not the old one.
    void SetNodeTexture(EKRawData* image, unsigned char replace);
    void SetOceanBoundaryTexture(EKRawData* image, unsigned char replace);
    void SetRiseDownIconTexture(EKRawData* image, unsigned char replace);
    void SetRiseUpIconTexture(EKRawData* image, unsigned char replace);
    void SetLogoTexture(EKRawData* image, unsigned char replace);
    void SetMouseWheelTexture(EKRawData* image, unsigned char replace);
    void SetWorldOverviewTexture(EKRawData* image, unsigned char replace);
    void SetSceneBkTexture(EKRawData* image, unsigned char replace);
    // The same from an image file; an empty path changes nothing.
    void SetLogoTexture(const EKString& path, unsigned char replace);
    void SetSceneBkTexture(const EKString& path, unsigned char replace);
    // Takes the parameters over and makes the texture from them; null or the parameters
    // already held change nothing.
    void SetDigBodyTextureParam(EKTextureParam* param);
    // The caller must not delete the parameters afterwards. Because the held object is recognised
    // by its pointer, changing it in place and passing it again does not rebuild the texture; a
    // new parameter object is needed for that.
    void SetDigBottomTextureParam(EKTextureParam* param);

    // ---- object, name, windows and drawing ----
    virtual ~EKGraphicsDevice();
    // Returns a reference, so a derived device has to keep the string for as long as it lives, for
    // example as a member. A string built inside the function would be gone before the caller
    // reads it.
    virtual const EKString& GetName() const = 0;
    // The first window also brings the first context and the one-time initialisation, so values
    // that come from the driver, such as the largest frame-buffer size, can be relied on only
    // after this has succeeded once.
    virtual EKRenderWindow* CreateRenderWindow(HWND window) = 0;
    virtual void Render(EKRenderElement& element) = 0;

    // ---- frames ----
    virtual void BeginFrame();
    // Operations without = 0 have a body in this class. A derived device may leave them out and
    // still be created, and a call then runs the base body, so a forgotten override shows up at
    // run time and not when compiling.
    virtual void EndFrame();

    // ---- depth, colour, stencil and clearing ----
    virtual void SetShadingType(ShadeOptions options) = 0;
    // In OpenGL the depth buffer is not written while the depth test is off, whatever the write
    // flag says. To write depth without comparing, keep the test on and choose the function that
    // lets everything pass.
    virtual void SetDepthBufferParams(unsigned char test, unsigned char write, RDCompareFunction function);
    virtual void SetDepthBufferCheckEnabled(unsigned char enabled);
    virtual void SetDepthBufferWriteEnabled(unsigned char enabled);
    virtual void SetDepthBufferFunction(RDCompareFunction function);
    virtual void SetDeptBufferRangle(double nearValue, double farValue);
    virtual void SetColourBufferWriteEnabled(unsigned char red, unsigned char green, unsigned char blue,
                                             unsigned char alpha);
    virtual void SetDepthBias(uint16_t bias) = 0;
    virtual void SetStencilCheckEnabled(unsigned char enabled) = 0;
    virtual void SetStencilBufferParams(RDCompareFunction function, uint32_t reference, uint32_t mask,
                                        StencilOperation stencilFail, StencilOperation depthFail,
                                        StencilOperation pass, unsigned char twoSided);
    // OpenGL applies the colour, depth and stencil write masks to clears too. A write switched off
    // through the setters above therefore also keeps that buffer from being cleared, unless the
    // device turns it on for the clear.
    virtual void ClearFrameBuffer(uint32_t buffers, const EKColor3& colour, double depth, uint16_t stencil) = 0;

    // ---- matrices, projection, picking and viewport ----
    virtual void SetWorldMatrix(const EKMatrix4d& matrix) = 0;
    // The reference is writable, and a change made through it goes around SetWorldMatrix and
    // whatever the device does there. The same holds for the view and projection getters.
    virtual EKMatrix4d& GetWorldMatrix() = 0;
    virtual void SetViewMatrix(const EKMatrix4d& matrix) = 0;
    virtual EKMatrix4d& GetViewMatrix() = 0;
    // The eye and the target must differ, and up must not be parallel to the line between them.
    // Otherwise a cross product comes out as zero and gives no direction for the side axis.
    virtual void SetLookAtViewMatrix(const EKVec3d& eye, const EKVec3d& target, const EKVec3d& up) = 0;
    virtual void SetLookAtViewMatrix(const EKMatrix4d& matrix) = 0;
    // The planes are whole numbers, so a near distance of 0.5 would arrive as 0, which a
    // perspective frustum cannot have. Fractional planes need MakeProjectionMatrix.
    virtual void SetFrustum(int left, int right, int bottom, int top, int nearValue, int farValue) = 0;
    virtual void SetProjectionMatrix(const EKMatrix4d& matrix) = 0;
    virtual EKMatrix4d& GetProjectionMatrix() = 0;
    virtual void ConvertProjectionMatrix(const EKMatrix4d& matrix, EKMatrix4d& result, unsigned char forGpuProgram) = 0;
    virtual void MakeProjectionMatrix(double left, double right, double bottom, double top, double nearValue,
                                      double farValue, EKMatrix4d& result, unsigned char forGpuProgram) = 0;
    // The mix of const double& for the first value and plain double for the rest is part of the
    // signature, and an override must repeat it exactly. With a plain double first, it would be a
    // new function beside this one; marking it override turns that slip into a compile error.
    virtual void MakeProjectionMatrix(const double& fovy, double aspect, double nearValue, double farValue,
                                      EKMatrix4d& result, unsigned char forGpuProgram) = 0;
    // Takes the same parameter list as the overload above, so the compiler cannot tell when one is
    // called in place of the other.
    virtual void MakeOrthoMatrix(const double& fovy, double aspect, double nearValue, double farValue,
                                 EKMatrix4d& result, unsigned char forGpuProgram) = 0;
    virtual void Project(const EKVec3d& point, EKVec3d& window) = 0;
    // The matrix is passed by value, so the implementation works on its own copy and the caller's
    // view stays as it was.
    virtual void MakePickRadial(int x, int y, EKVec3d& origin, EKVec3d& direction, EKMatrix4d view) = 0;
    virtual void UnMakePickRadial(float& x, float& y, float& z, EKVec3d& point, EKMatrix4d view) = 0;
    // Here the caller supplies both matrices and the viewport. The shorter overload has no such
    // arguments and can rely only on state the device already holds, so that state must be set
    // before it is called.
    virtual void UnProject(const EKVec3d& window, EKVec3d& point, EKMatrix4d& view, EKMatrix4d& projection,
                           EKViewport* viewport) = 0;
    virtual void UnProject(const EKVec3d& window, EKVec3d& point) = 0;
    virtual void SetViewport(EKViewport* viewport) = 0;
    virtual EKViewport* GetViewport();

    // ---- blending, display lists, polygon state, fog and geometry counters ----
    virtual void SetBlendFunc(RDBlendFactor source, RDBlendFactor destination) = 0;
    virtual void SetAlphaRejectFunc(RDCompareFunction function, double value) = 0;
    virtual void SetOpacity(double opacity);
    virtual void BlendAlpha(unsigned char enabled);
    virtual void DeleteList(int list);
    virtual void CallList(int list);
    virtual void SetPolygonMode(PolygonMode mode);
    virtual void SetPolyFrontFace(PolygonFrontFace face);
    virtual void SetFog(FogMode mode, const EKColor3& colour, double density, double start, double end) = 0;
    virtual void SetCullingMode(CullingMode mode) = 0;
    virtual void Present() = 0;
    virtual void BeginGeometryCount();
    // The const belongs to the signature. An override without it would be a separate function, and
    // calls through the base would still reach the body of this class.
    virtual uint32_t GetFaceCount() const;
    virtual uint32_t GetVertexCount() const;
    virtual void ConvertColourValue(const EKColor3& colour, uint32_t* packed);
    virtual void SetInvertVertexWinding(unsigned char invert);

    // ---- text ----
    virtual void TextOut2DText(const char* text, const EKPoint2i& position) = 0;
    // A derived class that declares just one overload of a name hides the others for calls made
    // through the derived type. It should override them all or bring them back with a using
    // declaration.
    virtual void TextOut2DText(const char* text, const EKVec3d& point);
    // The switches are unsigned char and convert silently to and from the float opacity and
    // rotation, so arguments in the wrong order still compile. Check the order at each call.
    virtual void TextOut2DMultiLineText(const char* text, const EKRect2i& box, EKTextStyle* style, EKEnumAlign align,
                                        float opacity, const EKPoint2i& offset, EKPoint2d scale, float rotation,
                                        unsigned char boxInGL, unsigned char projection, unsigned char depthOff);
    virtual void GetMultilineTextSize(const char* text, EKTextStyle* style, int& width, int& height);
    virtual void GetMultilineTTFTextSize(const char* text, EKTextStyle* style, int& width, int& height);
    // The parameter named unused still has its place in the fixed signature, so callers pass a
    // value for it and it cannot be dropped. The quads array comes without a length, so the caller
    // has to size it for the text being drawn.
    virtual void RenderMultiLineTTFScreenText(float* quads, const char* text, const EKRect2i& box, EKTextStyle* style,
                                              EKEnumAlign align, float opacity, const EKPoint2i& offset,
                                              EKPoint2d scale, float rotation, unsigned char boxInGL,
                                              unsigned char unused, unsigned char depthOff);
    virtual void RenderScreenText2D(const char* text, const EKPoint2i& position, EKTextStyle* style);
    virtual void RenderGeoText2D(const char* text, const EKVec3d& position, EKTextStyle* style);
    virtual double ComputerOnePix2RealLength(const EKVec3d& point);
    virtual void SetStippleLine(unsigned char enabled);
    virtual void DrawTessObject(const EKVec3d& point);
    // The cache is a reference to a pointer, so the implementation can store a new pointer in the
    // caller's variable. Keep one variable across calls and initialise it before the first.
    virtual void TextOut3DText(const char* text, const EKVec3d& point, const EKColor3& colour, int*& cache);
    virtual void SetRenderFont();

    // ---- points, lines and auxiliary shapes ----
    virtual void RenderSpritePoint(double* points, int count, unsigned char sprites, float* colour, int stride) = 0;
    virtual void RenderSpritePoint(double x, double y, double z, unsigned char sprites, float* colour) = 0;
    virtual void RenderSimplePoint(double* points, int count, unsigned char smooth, int stride) = 0;
    virtual void RenderSimplePoint(double x, double y, double z, unsigned char smooth) = 0;
    // In OpenGL the point size and line width stay in force until they are set again, so code that
    // depends on a value should set it before drawing and not assume a default.
    virtual void SetPointSize(double size) = 0;
    virtual void SetLineWidth(double width) = 0;
    virtual void SetLineSmoothEnable(unsigned char enabled) = 0;
    virtual void SetPointSmoothEnable(unsigned char enabled) = 0;
    virtual void DrawBoundingBox(const EKBBox& box) = 0;
    virtual void DrawBoundingBoxEx(const EKBBox& box);
    virtual void DrawRadia(const EKVec3d& origin, const EKVec3d& direction, const EKVec3d& end) = 0;
    virtual void RenderPlain3DAxis(double length, double width) = 0;
    virtual void RenderPlain3DGrid(double size, int cells, const EKColor3& colour, float width) = 0;

    // ---- lights ----
    virtual void SetAmbientLight(float red, float green, float blue) = 0;
    virtual void SetLightingEnabled(unsigned char enabled) = 0;
    virtual unsigned char IsLightingEnable() = 0;
    // For an OpenGL light, w = 0 makes x, y, z a direction and w = 1 a place. The value is
    // transformed by the model-view matrix in force at the time of the call, so the view has to be
    // loaded before the light is placed.
    virtual void SetLightPos(int id, float x, float y, float z, float w);
    virtual void SetLightColor(int id, int kind, const EKColor3& colour) = 0;
    virtual void SetLightEnable(int id, unsigned char enabled) = 0;
    virtual unsigned char GetLightEnabled(int id) = 0;
    virtual void UseLight(const EKLight& light, const EKMatrix4d& view, unsigned char pushView) = 0;
    virtual void TurnOffLight(const EKLight& light) = 0;
    virtual void SetDefaultLight() = 0;
    virtual void SetDefaultLightEnable(unsigned char enabled) = 0;

    // ---- screen overlays, 2D drawing and bounding boxes ----
    virtual void RenderHudImage(EKViewport* viewport, EKTexture* image, int x, int y, int width, int height,
                                float rotation, float opacity, unsigned char topOrigin, unsigned char tile,
                                unsigned char fill, unsigned char border, const EKColor3& fillColour,
                                const EKColor3& borderColour, float borderWidth, EKELineType borderType,
                                unsigned char flip) = 0;
    // The quads in one draw call: textured by the texture once it is loaded (null: plain colour),
    // each modulated by its colour, blended, over everything. The base draws nothing.
    virtual void RenderScreenQuads(EKViewport* viewport, EKTexture* texture, const EKScreenQuad* quads, int count);
    virtual void Render2DStars(double* stars, EKColor3 colour, int count) = 0;
    // The frame colour is a non-const reference, so it needs a named variable, while the view
    // colour also accepts a temporary.
    virtual void RenderWorldOverviewMap(EKViewport* viewport, EKTexture* map, const EKRect2i& box,
                                        const EKPoint2i& position, const EKRect2i& view, EKColor3& frameColour,
                                        const EKColor3& viewColour, float opacity, float lineWidth,
                                        float markSize) = 0;
    virtual void Render2DLineCross(EKViewport* viewport, float x, float y, EKColor3& colour, float size,
                                   float width) = 0;
    virtual void Render2DScaler(EKViewport* viewport, const EKRect2i& box, EKColor3& colour, float length,
                                float width) = 0;
    virtual void ShowFrameStat() = 0;
    virtual double GetDepth(int x, int y, uint16_t width, uint16_t height) = 0;
    virtual void Render2DAtmosphere(EKViewport* viewport, EKRenderElement& element);
    virtual void EnableBlendAlphaUseDepth(unsigned char enabled);
    // The texture array comes without a count, so nothing checks that it is long enough for the
    // box.
    virtual void RenderBoundingBox(const EKBBox& box, EKTexture** textures);
    virtual void RenderBoundingBox(const EKBBox& box);
    // A literal 0 as the second argument fits this overload and the texture one equally well, and
    // the call does not compile. Write 0.0f for a width or nullptr for the textures.
    virtual void RenderBoundingBox(const EKBBox& box, float width);
    virtual void RenderBBoxCenterAxisLine(const EKBBox& box);
    virtual void RenderBBoxCornerLine(const EKBBox& box, const EKColor3& colour);
    virtual void RenderRectangle2D(const EKRect2d& rect, const EKColor3& fillColour, const EKColor3& borderColour,
                                   unsigned char fill, float borderWidth, EKELineType borderType);
    virtual void RenderRectangle2D(const EKRect2d& rect, const EKColor3& colour);
    virtual void RenderViewRange(const EKRect2d& range);

    // ---- texture manager, shaders, anti-aliasing and entities ----
    virtual EKTextureManager* CreateTextureManager();
    virtual unsigned char IsSupportShader();
    virtual EKShader* createGpuProgram(const EKString& name);
    virtual void EnableFSAA(unsigned char enabled);
    virtual void RenderEntity(EKRenderElement* element);

    // ---- texture points, placemark and screen text, terrain tiles and tile rasterising ----
    virtual void RenderTexturePoint(float size) = 0;
    virtual void RenderTexturePoint(EKRenderElement* element, double size);
    virtual void RenderTexturePoint(float* points, float* sizes, EKTexture* texture, const EKColor3& colour,
                                    double size);
    virtual void RenderPlacemarkText(float* quads, float opacity, EKTextRenderElement* element, float x, float y,
                                     double scale, double factor);
    virtual float RenderScreenText(EKTextRenderElement* element, float* quads, const EKPoint2i& position);
    // The textures are a reference to an array of exactly two pointers, so a plain pointer or an
    // array of another length is refused by the compiler.
    virtual void RenderTerrainTile(EKShader* shader, EKRenderElement* element, EKTexture* (&textures)[2],
                                   unsigned char blend);
    virtual void RenderTerrainTile(EKShader* shader, EKRenderElement* element);
    virtual void RenderNormalElement(EKRenderElement* element);
    virtual void RenderSmoothNormalElement(EKRenderElement* element);
    virtual void BindBlurFBOAndTexture(uint32_t frameBuffer, EKTexture* texture);
    virtual void CreateTileFBO(EKTexture* texture, int size);
    // The pass and the texture are asked for again by EndRasterlizeTileData, so the caller keeps
    // both until the tile is finished.
    virtual void BeginRasterlizeTileData(int pass, EKShader* shader, EKTexture* texture, const EKRect2d& extent,
                                         EKRenderElement* element);
    virtual void RasterlizeRender(EKRenderElement* element, unsigned char blend, unsigned char depth,
                                  const EKRect2d& extent);
    virtual void EndRasterlizeTileData(int pass, EKTexture* texture);

    // ---- vertex buffers ----
    virtual void DeleteVBO(uint32_t buffer);
    // OpenGL buffer names belong to a context and those it shares with. Deletion needs such a
    // context current on the calling thread; in an unrelated context the same number may name a
    // different buffer.
    virtual void DeleteVBO(int count, uint32_t* buffers);
    // While an OpenGL array buffer is bound, the pointer arguments of the vertex array calls are
    // read as byte offsets into it. Drawing from client memory afterwards therefore needs the
    // buffer unbound first.
    virtual void FinishVBORender(unsigned char unbind);
    virtual void BindVBOVertex(EKVBO& vbo, int count, float* vertices, unsigned char update);
    virtual void BindVBONormal(EKVBO& vbo, int count, float* normals, unsigned char update);
    virtual void BindVBOColors(EKVBO& vbo, int count, uint32_t* colours, unsigned char update);
    // Of the four bind operations only this one takes a component count, and it comes before the
    // vertex count. Both are int, so swapping them still compiles.
    virtual void BindVBOTextCoord(EKVBO& vbo, int components, int count, float* coordinates, unsigned char update);
    virtual unsigned char IsUseVBO();
    virtual void SetUseVBO(unsigned char use);
    virtual unsigned char IsUseFBO();
    virtual void SetUseFBO(unsigned char use);

    // ---- capabilities, state switches, anisotropy, device-wide polygon state and labels ----
    virtual unsigned char IsSupportTextureCompress();
    virtual void SetSupportTextureCompress(unsigned char supported);
    virtual unsigned char IsSupportVBO();
    virtual unsigned char IsSupportFBO();
    virtual unsigned char IsSupportMultisample();
    virtual void EnableState(GraphicsDeviceState state);
    virtual void DisableState(GraphicsDeviceState state);
    virtual float GetMaxAnisotropy();
    virtual void SetEntirePolygonMode(PolygonMode mode);
    virtual PolygonMode GetEntirePolygonMode();
    virtual void SetEntirePolygonFrontFace(PolygonFrontFace face);
    virtual PolygonFrontFace GetEntirePolygonFrontFace();
    virtual void RenderFeatureLabel(EKTexture* label, EKLabelStyle* style);

    // ---- matrix stacks, colour, rendering contexts and extension ----
    virtual void PushViewMatrix(const EKMatrix4d& matrix) = 0;
    virtual void PushProjectionMatrix(const EKMatrix4d& matrix) = 0;
    virtual void PushOrthoMatrix(const EKViewport* viewport, EKVec3d centre, double width, double height,
                                 double depth) = 0;
    virtual void PopViewMatrix() = 0;
    virtual void PopProjectionMatrix() = 0;
    virtual void PopOrthoMatrix() = 0;
    virtual void SetRenderColor(EKColor3& colour) = 0;
    virtual HGLRC GetCurrentContext() = 0;
    // An OpenGL context can be current on only one thread at a time, so a thread must give it up
    // before another makes it current.
    virtual void SetCurrentContext(HGLRC context, HDC drawable) = 0;
    virtual void EndCurrentContext(HGLRC context, HDC drawable) = 0;
    // With WGL, sharing should be set up before the joining context has made objects of its own.
    // Textures and buffers are then common to both contexts, but framebuffer objects are not and
    // must be made in each.
    virtual void ShareContext(HGLRC context) = 0;
    virtual void ReleaseContext(HGLRC context) = 0;
    virtual HGLRC CreateContext() = 0;
    virtual EKGraphicsDeviceEx* GetExt() = 0;

    // ---- pixels, frame buffers, pixel buffers, textures and vendor ----
    virtual void FetchPixel(unsigned char* pixels, int width, int height);
    virtual void UseFBO(int frameBuffer);
    virtual void BeginUseFBO(int frameBuffer);
    // Takes no name, so the frame buffer it goes back to has to come from the device and not from
    // the caller.
    virtual void EndUseFBO();
    virtual int CreateFBO();
    // This form takes unsigned names, while CreateFBO returns an int, so names collected from it
    // have to be stored as uint32_t before they are passed here.
    virtual void DeleteFBO(int count, uint32_t* frameBuffers);
    virtual void DeleteFBO(int frameBuffer);
    virtual void SetSupportFBO(unsigned char supported);
    virtual void BindTexture(int texture, uint32_t unit);
    virtual void RenderTexture(int texture, int unit);
    virtual void RenderToScreen(int width, int height, int texture);
    virtual unsigned char FetchCopyPixelBuffer(uint32_t buffer, unsigned char* pixels, uint32_t bytes, int x, int y,
                                              int width, int height);
    // The buffer name is a reference, so the implementation can make a buffer and return its name
    // in it. Initialise the variable first and pass the same one each time; FetchCopyPixelBuffer
    // takes the name by value and cannot change it.
    virtual unsigned char BindCopyPixelBuffer(uint32_t& buffer, unsigned char* pixels, uint32_t bytes);
    virtual EKString GetVenderName();
    virtual void GetGLVersionInfo(EKString& version, EKString& renderer);

    // ---- draw and read buffers, clip planes, texture sampling, render and frame buffers, VR
    // and render to texture ----
    virtual unsigned char SetDrawBuffer(_BufferMode mode) = 0;
    virtual unsigned char SetReadBuffer(_BufferMode mode) = 0;
    // OpenGL guarantees only six clip planes, so a longer array may be more than the driver
    // supports. The planes stay in force for later drawing until resetClipPlanes is called.
    virtual void setClipPlanes(const EKArray<EKPlane>& planes) = 0;
    virtual void resetClipPlanes() = 0;
    // OpenGL folds the minification and mip filters into one setting: linear with nearest mip
    // becomes GL_LINEAR_MIPMAP_NEAREST. Magnification does not use mip levels and knows only
    // nearest and linear.
    virtual void setTextureFiltering(uint32_t unit, TextureFilterOptions minFilter, TextureFilterOptions magFilter,
                                     TextureFilterOptions mipFilter) = 0;
    // The third mode matters only for textures that have a third coordinate.
    virtual void setTextureAddressingMode(uint32_t unit, TextureAddressingMode u, TextureAddressingMode v,
                                          TextureAddressingMode w) = 0;
    virtual EKRenderBuffer* createRenderBuffer() = 0;
    virtual EKFrameBuffer* createFrameBuffer() = 0;
    virtual unsigned char CheckVRFrameBuffers(int width, int height) = 0;
    virtual void FinishVRFrameBuffers(int eye) = 0;
    virtual void RenderVRCompanionWindow(int width, int height) = 0;
    // As with tile rasterising, the closing call takes the same pass and texture, and the drawing
    // between the two relies on the target set up here.
    virtual void BeginOrthoRender2Texture(int pass, EKTexture* texture, const EKRect2d& extent) = 0;
    virtual void OrthoRenderTexture(EKShader* shader, EKRenderElement* element, const EKRect2d& extent,
                                    const EKRect2d& textureExtent) = 0;
    virtual void EndOrthoRender2Texture(int pass, EKTexture* texture) = 0;

protected:
    // Not owned; no operation of the device libraries fills them.
    EKMap<EKString, EKRenderWindow*> m_RenderWindowsByName;
    // Keyed by the window's priority byte.
    EKMap<unsigned char, EKRenderWindow*> m_RenderWindowsByPriority;
    // The further managers are kept apart in m_TextureManagers, so code that must reach every
    // manager has to visit both.
    EKTextureManager* m_pTextureManager = nullptr;
    unsigned char m_bInvertVertexWinding = 0;
    uint32_t m_nVertexCount = 0;
    uint32_t m_nFaceCount = 0;
    // A float holds every whole number only up to 16777216. Near the default ceiling neighbouring
    // values lie 32 apart, so adding 10 bytes there leaves the total unchanged; treat it as an
    // estimate.
    float m_fVBOBytes = 0.0f;
    // 400 * 1024 * 1024 bytes, a value a float holds exactly.
    float m_fMaxVBOBytes = 419430400.0f;
    // An integer, unlike the two totals above. A float beyond the int32_t range has no defined
    // conversion, so limits must stay below 2147483648.
    int32_t m_nMinAllowVBOBytes = 6000;
    EKViewport* m_pViewport = nullptr;
    // The matrices start as zero and not as identity. A zero matrix sends every point to the
    // origin and has no inverse, so all three need real values before drawing or picking.
    EKMatrix4d m_WorldMatrix = EKMatrix4d::ZERO;
    EKMatrix4d m_ViewMatrix = EKMatrix4d::ZERO;
    EKMatrix4d m_ProjectionMatrix = EKMatrix4d::ZERO;
    // 0 is not a degree OpenGL accepts: its values start at 1.0, which means no anisotropic
    // filtering. Test for 0 before passing this on.
    float m_fMaxAnisotropy = 0.0f;
    // Further managers made by CreateTextureManager; owned.
    EKArray<EKTextureManager*> m_TextureManagers;
    // The derived device's texture factory; owned, withdrawn from the process-wide holder
    // before it is deleted.
    EKTextureCreator* m_pTextureCreator = nullptr;
    EKFontManager* m_pFontManager = nullptr;
    // Filled polygons with counter-clockwise fronts are also the state an OpenGL context starts
    // with, so these defaults agree with a new context.
    PolygonMode m_nEntirePolygonMode = PM_SOLID;
    PolygonFrontFace m_nEntirePolygonFrontFace = PFF_COUNTER_CLOCKWISE;
    // Set by the GL device once its first window has run the one-time initialisation.
    unsigned char m_bFirstWindow = 0;
    unsigned char m_bUseVBO = 0;
    unsigned char m_bUseFBO = 0;
    EKSVRFramebufferDesc m_VRFrameBufferDescs[2];
    EKTextureParam* m_pDigBodyTextureParam = nullptr;
    EKTextureParam* m_pDigBottomTextureParam = nullptr;
    EKTexture* m_pDigBodyTexture = nullptr;
    EKTexture* m_pDigBottomTexture = nullptr;
    EKTexture* m_pRiseDownIconTexture = nullptr;
    EKTexture* m_pRiseUpIconTexture = nullptr;
    EKTexture* m_pNodeTexture = nullptr;
    EKTexture* m_pCloseTexture = nullptr;
    EKTexture* m_pOceanBoundaryTexture = nullptr;
    EKTexture* m_pSceneBkTexture = nullptr;
    EKTexture* m_pWorldOverviewTexture = nullptr;
    EKTexture* m_pLogoTexture = nullptr;
    EKTexture* m_pMouseWheelTexture = nullptr;
    unsigned char m_bBeginFrame = 0;
    int m_nMaxFrameBufferSize = 0;
    static uint32_t ms_nDrawCallCount;
    // Owned shaders.
    EKMap<EKString, EKShader*> m_GpuPrograms;
    // Declared last, so it is destroyed first among the members. Nothing that runs during the
    // destruction of the other members may take the lock.
    EKMutex m_Mutex{0};

private:
    // How a named texture is prepared around the load of its image (files load as backgrounds).
    enum class NamedTextureKind
    {
        // A scoped enum does not convert to unsigned char, so a kind cannot be passed by mistake
        // as the replace flag beside it.
        Icon,
        Overlay,
        Background
    };

    // Makes the texture, lets load fill it (bool load(EKTexture&)) and prepares it by kind.
    template <class Load>
    void MakeNamedTexture(EKTexture*& member, unsigned char replace, NamedTextureKind kind, Load load);
    // The field comes in as a reference to the pointer, so one routine can serve every named
    // texture and write the new pointer, or null after a failure, straight into the device.
    void SetNamedTexture(EKTexture*& member, EKRawData* image, unsigned char replace, NamedTextureKind kind);
    void SetNamedTextureFromFile(EKTexture*& member, const EKString& path, unsigned char replace);
    // Both fields are passed by reference so that the parameters and the texture made from them
    // are replaced together and do not drift apart.
    void SetTextureParam(EKTextureParam*& param, EKTexture*& texture, EKTextureParam* newParam);
};

} // namespace EKC
