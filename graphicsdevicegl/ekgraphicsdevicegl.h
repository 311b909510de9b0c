// EKGraphicsDeviceGL: the OpenGL render device on GLX.
#pragma once

#include <memory>

#include "ekgraphicsdevice.h"
#include "ekmap.h"

namespace EKC {

class EKGraphicsDeviceExGL;
class EKSupportGL;

// The one concrete device; created by CreateGraphicsDeviceGL and deleted by the engine through
// EKGraphicsDevice. Its operations are implemented in one source file per area, marked below.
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

    // The places the interface leaves open and the device's own extra operations: all empty.
    void MakeProjectionMatrix(double, double, double, double, double, double, EKMatrix4d&,
                              unsigned char) override
    {
    }
    void MakeOrthoMatrix(const double&, double, double, double, EKMatrix4d&, unsigned char) override {}
    void SetCullingMode(CullingMode) override {}
    void Present() override {}
    void SetRenderFont() override {}
    virtual void SetPointParameters(double, unsigned char, double, double, double, double, double) {}
    virtual EKRenderWindow* CreateRenderWindow(HWND window, EKMap<EKString, EKString>* params);
    virtual void SetPointSpritesEnabled(unsigned char) {}
    virtual void OneTimeContextInitialization();

    // ---- render state (ekgraphicsdeviceglstate.cpp) ----
    void SetShadingType(ShadeOptions options) override;
    void SetDepthBufferParams(unsigned char test, unsigned char write, RDCompareFunction function) override;
    void SetDepthBufferCheckEnabled(unsigned char enabled) override;
    void SetDepthBufferWriteEnabled(unsigned char enabled) override;
    void SetDepthBufferFunction(RDCompareFunction function) override;
    void SetDeptBufferRangle(double nearValue, double farValue) override;
    void SetColourBufferWriteEnabled(unsigned char red, unsigned char green, unsigned char blue,
                                     unsigned char alpha) override;
    void SetDepthBias(uint16_t bias) override;
    void SetStencilCheckEnabled(unsigned char enabled) override;
    void SetStencilBufferParams(RDCompareFunction function, uint32_t reference, uint32_t mask,
                                StencilOperation stencilFail, StencilOperation depthFail, StencilOperation pass,
                                unsigned char twoSided) override;
    // Clears only inside the current viewport; lifts the remembered write masks for the clear.
    void ClearFrameBuffer(uint32_t buffers, const EKColor3& colour, double depth, uint16_t stencil) override;
    void SetBlendFunc(RDBlendFactor source, RDBlendFactor destination) override;
    void SetAlphaRejectFunc(RDCompareFunction function, double value) override;
    void SetOpacity(double opacity) override;
    void BlendAlpha(unsigned char enabled) override;
    void EnableBlendAlphaUseDepth(unsigned char enabled) override;
    void SetPolygonMode(PolygonMode mode) override;
    void SetPolyFrontFace(PolygonFrontFace face) override;
    void SetFog(FogMode mode, const EKColor3& colour, double density, double start, double end) override;
    void SetPointSize(double size) override;
    void SetLineWidth(double width) override;
    void SetLineSmoothEnable(unsigned char enabled) override;
    void SetPointSmoothEnable(unsigned char enabled) override;
    void SetAmbientLight(float red, float green, float blue) override;
    void SetLightingEnabled(unsigned char enabled) override;
    unsigned char IsLightingEnable() override;
    void SetLightPos(int id, float x, float y, float z, float w) override;
    void SetLightColor(int id, int kind, const EKColor3& colour) override;
    void SetLightEnable(int id, unsigned char enabled) override;
    unsigned char GetLightEnabled(int id) override;
    void UseLight(const EKLight& light, const EKMatrix4d& view, unsigned char pushView) override;
    void TurnOffLight(const EKLight& light) override;
    void SetDefaultLight() override;
    void SetDefaultLightEnable(unsigned char enabled) override;
    void SetRenderColor(EKColor3& colour) override;
    void EnableState(GraphicsDeviceState state) override;
    void DisableState(GraphicsDeviceState state) override;
    void BindTexture(int texture, uint32_t unit) override;
    unsigned char SetDrawBuffer(_BufferMode mode) override;
    unsigned char SetReadBuffer(_BufferMode mode) override;
    void setClipPlanes(const EKArray<EKPlane>& planes) override;
    void resetClipPlanes() override;
    void setTextureFiltering(uint32_t unit, TextureFilterOptions minFilter, TextureFilterOptions magFilter,
                             TextureFilterOptions mipFilter) override;
    void setTextureAddressingMode(uint32_t unit, TextureAddressingMode u, TextureAddressingMode v,
                                  TextureAddressingMode w) override;
    // Line stipple of the 2D drawings; solid for 0 and unknown types.
    void SetLineType(EKELineType type);
    // GL compare function; GL_ALWAYS for values outside the enumeration.
    static unsigned convertCompareFunction(RDCompareFunction function);

    // ---- matrices, projection and picking (ekgraphicsdeviceglmatrix.cpp) ----
    // The engine's matrices act on row vectors, so their row form (M[i][j] at 4i + j) is the
    // array GL expects, and every matrix is handed to GL that way. MakePickRadial and
    // UnMakePickRadial alone transpose view and projection first; that is their contract and it
    // stays, but it makes their rays and window points wrong for any real camera (a perspective
    // projection or a moved view). Build pick rays with UnProject, whose row form is right.
    void SetWorldMatrix(const EKMatrix4d& matrix) override;
    void SetViewMatrix(const EKMatrix4d& matrix) override;
    // Loads the look-at into GL only; the stored view matrix stays.
    void SetLookAtViewMatrix(const EKVec3d& eye, const EKVec3d& centre, const EKVec3d& up) override;
    // Stores view, then loads the look-at of its eye, centre and up.
    void SetLookAtViewMatrix(const EKMatrix4d& view) override;
    // Leaves GL_PROJECTION selected.
    void SetFrustum(int left, int right, int bottom, int top, int nearValue, int farValue) override;
    void SetProjectionMatrix(const EKMatrix4d& matrix) override;
    void ConvertProjectionMatrix(const EKMatrix4d& matrix, EKMatrix4d& result, unsigned char forGpuProgram) override;
    // fovy in radians; loads gluPerspective into GL (GL_PROJECTION stays selected) and leaves result alone.
    void MakeProjectionMatrix(const double& fovy, double aspect, double nearValue, double farValue, EKMatrix4d& result,
                              unsigned char forGpuProgram) override;
    void Project(const EKVec3d& point, EKVec3d& window) override;
    // x, y from the top left of the current viewport (its bottom offset is not added); view
    // ZERO means the stored view matrix. Needs a current viewport.
    void MakePickRadial(int x, int y, EKVec3d& nearPoint, EKVec3d& farPoint, EKMatrix4d view) override;
    // Window coordinates of point, y from the bottom; the same matrices as MakePickRadial.
    void UnMakePickRadial(float& x, float& y, float& z, EKVec3d& point, EKMatrix4d view) override;
    void UnProject(const EKVec3d& window, EKVec3d& point, EKMatrix4d& view, EKMatrix4d& projection,
                   EKViewport* viewport) override;
    void UnProject(const EKVec3d& window, EKVec3d& point) override;
    void SetViewport(EKViewport* viewport) override;
    // World size of one screen pixel at the point's depth, through the current GL matrices.
    double ComputerOnePix2RealLength(const EKVec3d& point) override;
    // The push and pop pairs change GL only, never the stored matrices.
    void PushViewMatrix(const EKMatrix4d& matrix) override;
    void PushProjectionMatrix(const EKMatrix4d& matrix) override;
    void PopViewMatrix() override;
    // Leaves GL_PROJECTION selected.
    void PopProjectionMatrix() override;
    // Looks at the scene of view mirrored in the plane z = 0 (reflections); the stored view stays.
    virtual void SetReflectZViewMatrix(const EKMatrix4d& view);
    // Writes only the seven non-zero elements of a GL-style orthographic matrix (out[3][3] is -1)
    // and leaves the other nine as given.
    virtual void MakeOrhtoMatrix(double left, double right, double bottom, double top, double nearValue,
                                 double farValue, EKMatrix4d& out);
    // Float column form: out[4j + i] = matrix[i][j].
    void MakeGLMatrix(float* out, const EKMatrix4d& matrix);

    // ---- meshes, vertex buffers, display lists and frames (ekgraphicsdeviceglmesh.cpp) ----
    void Render(EKRenderElement& element) override;
    void BeginFrame() override;
    // Resets the face count and deletes the frame and render buffers that died in the frame.
    void EndFrame() override;
    void DeleteList(int list) override;
    void CallList(int list) override;
    void RenderEntity(EKRenderElement* element) override;
    void RenderNormalElement(EKRenderElement* element) override;
    void RenderSmoothNormalElement(EKRenderElement* element) override;
    void DeleteVBO(uint32_t buffer) override;
    void DeleteVBO(int count, uint32_t* buffers) override;
    // Unbinds both buffer targets when forced or when buffers are in use.
    void FinishVBORender(unsigned char force) override;
    // Each array comes from the mesh's buffer (made on first use, within the byte ceiling) or
    // from client memory; its client state is enabled either way.
    void BindVBOVertex(EKVBO& vbo, int count, float* vertices, unsigned char force) override;
    void BindVBONormal(EKVBO& vbo, int count, float* normals, unsigned char force) override;
    void BindVBOColors(EKVBO& vbo, int count, uint32_t* colours, unsigned char force) override;
    void BindVBOTextCoord(EKVBO& vbo, int components, int count, float* coordinates, unsigned char force) override;
    // The GL primitive of the element's kind; adds the element's faces to the face count.
    unsigned GetInnerDrawType(const EKRenderElement& element);

    // ---- frame buffers, VR targets and pixel reads (ekgraphicsdeviceglframebuffer.cpp) ----
    // The nearest depth in the (2·halfWidth + 1) × (2·halfHeight + 1) block centred on (x, y),
    // y from the viewport's top, clipped to the viewport and the read surface; 1.0 when
    // nothing is left to read.
    double GetDepth(int x, int y, uint16_t halfWidth, uint16_t halfHeight) override;
    EKRenderBuffer* createRenderBuffer() override;
    EKFrameBuffer* createFrameBuffer() override;
    // Remakes both eyes' targets when the size changed; whether the left eye has a target.
    unsigned char CheckVRFrameBuffers(int width, int height) override;
    // Resolves eye 0 or 1 into its resolve texture, then unbinds read and draw frame buffers.
    void FinishVRFrameBuffers(int eye) override;
    void RenderVRCompanionWindow(int width, int height) override;
    // The back buffer's lower-left width × height pixels, bottom row first, BGR, rows padded
    // to 4 bytes.
    void FetchPixel(unsigned char* pixels, int width, int height) override;
    void UseFBO(int frameBuffer) override;
    // One level of save: a second BeginUseFBO before EndUseFBO replaces the remembered one.
    void BeginUseFBO(int frameBuffer) override;
    void EndUseFBO() override;
    int CreateFBO() override;
    void DeleteFBO(int count, uint32_t* frameBuffers) override;
    void DeleteFBO(int frameBuffer) override;
    void BindBlurFBOAndTexture(uint32_t frameBuffer, EKTexture* texture) override;
    // Adds the texture onto the window's frame buffer.
    void RenderToScreen(int width, int height, int texture) override;
    // Reads the back buffer into the pixel-pack buffer and copies bytes of it out; false for
    // buffer 0 and when the buffer cannot be mapped.
    unsigned char FetchCopyPixelBuffer(uint32_t buffer, unsigned char* pixels, uint32_t bytes, int x, int y,
                                      int width, int height) override;
    // Replaces the buffer held in buffer by a new pixel-pack buffer of bytes bytes.
    unsigned char BindCopyPixelBuffer(uint32_t& buffer, unsigned char* pixels, uint32_t bytes) override;
    // One eye's 4-sample target and resolve target; false when the resolve target is
    // incomplete, leaving what was made in desc.
    bool CreateVRFrameBuffers(int width, int height, EKSVRFramebufferDesc& desc);
    // Deletes both eyes' objects and forgets their names and sizes.
    void DeleteVRFrameBuffers();
    // Deletes the render and frame buffers whose objects died since the last frame; called by
    // EndFrame on the rendering thread.
    void FlushDeletedFrameBuffers();

    // ---- terrain tiles and tile rasterising (ekgraphicsdevicegltile.cpp) ----
    // Layers go last-to-first onto GL units 0, 1, ...; a program gets them as uniforms, without
    // one the texture combiners stack them.
    void RenderTerrainTile(EKShader* program, EKRenderElement* tile) override;
    void RenderTerrainTile(EKShader* program, EKRenderElement* tile, EKTexture* (&textures)[2],
                           unsigned char alphaTest) override;
    void CreateTileFBO(EKTexture* texture, int) override;
    // A bracket painting into target, through frame buffer fbo or, for fbo <= 0, through the
    // back buffer and a copy at the end.
    void BeginRasterlizeTileData(int fbo, EKShader* program, EKTexture* target, const EKRect2d& area,
                                 EKRenderElement* base) override;
    void RasterlizeRender(EKRenderElement* element, unsigned char local, unsigned char blend,
                          const EKRect2d& area) override;
    void EndRasterlizeTileData(int fbo, EKTexture* target) override;

    // ---- points, boxes, axes and grids (ekgraphicsdeviceglprimitive.cpp) ----
    // The list forms draw the point at index highlighted (-1 for none) once more on top.
    void RenderSpritePoint(double* points, int count, unsigned char attenuate, float* attenuation,
                           int highlighted) override;
    void RenderSpritePoint(double x, double y, double z, unsigned char attenuate, float* attenuation) override;
    void RenderSimplePoint(double* points, int count, unsigned char smooth, int highlighted) override;
    void RenderSimplePoint(double x, double y, double z, unsigned char smooth) override;
    void DrawBoundingBox(const EKBBox& box) override;
    void DrawRadia(const EKVec3d& start, const EKVec3d& end, const EKVec3d& hit) override;
    void RenderPlain3DAxis(double length, double ratio) override;
    void RenderPlain3DGrid(double half, int cells, const EKColor3& colour, float width) override;
    void RenderTexturePoint(float half) override;
    // Quads of four vertices in strip order; a rotation stays in the current matrix.
    void RenderTexturePoint(EKRenderElement* element, double rotation) override;
    void RenderTexturePoint(float* vertices, float* coordinates, EKTexture* texture, const EKColor3& colour,
                            double rotation) override;
    // The bound texture over an orthographic width x height quad; replaces both matrices.
    void RenderTexture(int width, int height) override;
    void RenderBoundingBox(const EKBBox& box, EKTexture** textures) override;
    void RenderBoundingBox(const EKBBox& box) override;
    void RenderBoundingBox(const EKBBox& box, float alpha) override;
    void RenderBBoxCenterAxisLine(const EKBBox& box) override;
    void RenderBBoxCornerLine(const EKBBox& box, const EKColor3& colour) override;
    // Outline of a longitude-latitude rectangle on the 6378137 m sphere.
    void RenderViewRange(const EKRect2d& range) override;

    // ---- system-font text (ekgraphicsdeviceglfonttext.cpp) ----
    // Bitmap glyphs of a FreeType font made per call from a style (the default font is that of
    // a default EKTextStyle). Texts are UTF-8; a line longer than 255 UTF-16 characters draws
    // nothing. The window-point form has y up, the EKVec3d form takes window x and y with y down.
    void TextOut2DText(const char* text, const EKPoint2i& position) override;
    void TextOut2DText(const char* text, const EKVec3d& point) override;
    // The box is in window coordinates (y down) unless boxInGL is set; scale and rotation are
    // not read.
    void TextOut2DMultiLineText(const char* text, const EKRect2i& box, EKTextStyle* style, EKEnumAlign align,
                                float opacity, const EKPoint2i& offset, EKPoint2d scale, float rotation,
                                unsigned char boxInGL, unsigned char projection, unsigned char depthOff) override;
    // Lines split at "\n", a "\r" kept in its line; a trailing "\n" adds no gap.
    void GetMultilineTextSize(const char* text, EKTextStyle* style, int& width, int& height) override;
    // Extruded outline glyphs of the default font from the model-view's origin; the point is not
    // read. A null cache is made once (new[]: the glyph count, then one display list per glyph);
    // the caller owns it and the lists.
    void TextOut3DText(const char* text, const EKVec3d& point, const EKColor3& colour, int*& cache) override;

protected:
    // Draws every non-empty line at (x, y), stepping y down by lineGap + the line height after
    // each one; returns the number of "\n" plus one.
    int TextOut2DMultiLineText(const class EKSystemFontGL& font, int x, int y, const EKString& text, int lineGap,
                               int* viewport);
    // One glyph display list per character, made, called and deleted, from the raster position
    // (x, y) less the viewport's origin.
    void TextOut2DTextDirectly(const EKSystemFontGL& font, int x, int y, const char* text, int* viewport);

public:

    // ---- glyph-atlas text and feature labels (ekgraphicsdevicegltext.cpp) ----
    // Lines split at "\n" (a "\r" before it dropped); a trailing "\n" adds nothing.
    void GetMultilineTTFTextSize(const char* text, EKTextStyle* style, int& width, int& height) override;
    // The box is in window coordinates (y down) unless boxInGL is set; the unused flag is not read.
    void RenderMultiLineTTFScreenText(float* quads, const char* text, const EKRect2i& box, EKTextStyle* style,
                                      EKEnumAlign align, float opacity, const EKPoint2i& offset, EKPoint2d scale,
                                      float rotation, unsigned char boxInGL, unsigned char unused,
                                      unsigned char depthOff) override;
    // Both set up their transform and state and draw nothing yet.
    void RenderScreenText2D(const char* text, const EKPoint2i& position, EKTextStyle* style) override;
    void RenderGeoText2D(const char* text, const EKVec3d& position, EKTextStyle* style) override;
    // The label image stands upright on the origin, or on the end of its traction line.
    void RenderFeatureLabel(EKTexture* label, EKLabelStyle* style) override;
    // In the current matrices; glyph code 10 starts a new line.
    void RenderPlacemarkText(float* quads, float opacity, EKTextRenderElement* element, float x, float y,
                             double scale, double factor) override;
    // One line at a window position; returns the drawn width (0 and no state change without glyphs).
    float RenderScreenText(EKTextRenderElement* element, float* quads, const EKPoint2i& position) override;
    void ShowFrameStat() override;
    // The element's glyphs from the current origin, halo first when the style asks for one;
    // returns the style's scale times the pen advance.
    virtual float RenderSubTTFScreenText(EKTextRenderElement* element, float* quads, float opacity);
    // Top-left corner of a text block of textWidth × textHeight in a box (GL coordinates, top the
    // larger y) for align 0 to 8 and the offset; (0, 0) for other aligns. rowShift is added to
    // every row's y (the system-font way anchors at a baseline).
    static EKPoint2i AnchorTextBlock(const EKRect2i& box, int textWidth, int textHeight, EKEnumAlign align,
                                     const EKPoint2i& offset, int rowShift = 0);

    // ---- HUD images, 2D overlays, overview map, render to texture (ekgraphicsdevicegloverlay.cpp) ----
    // Overlays work in GL window pixels (origin bottom left) under their own pushed matrices; the
    // viewport arguments are not read. (x, y) is the image's top-left corner, y from the top when
    // topOrigin is set; the image is used only with the fill flag.
    void RenderHudImage(EKViewport* viewport, EKTexture* image, int x, int y, int width, int height, float rotation,
                        float opacity, unsigned char topOrigin, unsigned char tile, unsigned char fill,
                        unsigned char border, const EKColor3& fillColour, const EKColor3& borderColour,
                        float borderWidth, EKELineType borderType, unsigned char flip) override;
    void RenderScreenQuads(EKViewport* viewport, EKTexture* texture, const EKScreenQuad* quads, int count) override;
    // Records of four doubles (x, y and two unused); stars at or right of the viewport width are skipped.
    void Render2DStars(double* stars, EKColor3 colour, int count) override;
    void RenderWorldOverviewMap(EKViewport* viewport, EKTexture* map, const EKRect2i& mapBox, const EKPoint2i& mark,
                                const EKRect2i& viewBox, EKColor3& frameColour, const EKColor3& markColour,
                                float frameWidth, float markWidth, float opacity) override;
    void Render2DLineCross(EKViewport* viewport, float x, float y, EKColor3& colour, float halfLength,
                           float lineWidth) override;
    void Render2DScaler(EKViewport* viewport, const EKRect2i& box, EKColor3& colour, float lineWidth,
                        float opacity) override;
    void Render2DAtmosphere(EKViewport* viewport, EKRenderElement& mesh) override;
    // Face culling stays as the fill left it.
    void RenderRectangle2D(const EKRect2d& rect, const EKColor3& fillColour, const EKColor3& borderColour,
                           unsigned char fill, float borderWidth, EKELineType borderType) override;
    void RenderRectangle2D(const EKRect2d& rect, const EKColor3& colour) override;
    // Zooms about centre; the width and height arguments are not read.
    void PushOrthoMatrix(const EKViewport* viewport, EKVec3d centre, double width, double height,
                         double zoom) override;
    // Leaves GL_PROJECTION selected.
    void PopOrthoMatrix() override;
    // A bracket: Begin pushes the attributes and both matrices (the shorter side of the extent spans
    // 4096 units), End pops them; the caller binds the target to the current frame buffer.
    void BeginOrthoRender2Texture(int pass, EKTexture* target, const EKRect2d& extent) override;
    // The element's layers in one pass, its first texture unit on top.
    void OrthoRenderTexture(EKShader* program, EKRenderElement* layers, const EKRect2d& extent,
                            const EKRect2d& layerExtent) override;
    void EndOrthoRender2Texture(int pass, EKTexture* target) override;

    // One-time GL set-up on the first window's context.
    void InitGL();
    // 1D, 2D, cube map; 0 for anything else.
    unsigned GetGLTextureType(unsigned kind) const;
    EKSupportGL* GetSupport() const { return m_pSupport.get(); }

protected:
    // meshes (ekgraphicsdeviceglmesh.cpp)
    // glDrawElements with the indices from the mesh's index buffer or from client memory.
    virtual void DrawVBOElements(EKVBO& vbo, unsigned primitive, unsigned indexType, int count, void* indices,
                                 unsigned char force);

private:
    uint16_t GetNumTextureUnits() const;

    // -- render state --
    static unsigned GetGLBlendMode(RDBlendFactor factor);
    static unsigned GetGLCompareFunction(RDCompareFunction function);
    // With invert the increments and decrements swap.
    static unsigned convertStencilOp(StencilOperation op, bool invert);
    static unsigned getTextureAddressingMode(TextureAddressingMode mode);
    // Whether a partial opacity can blend with a constant alpha; -1 until first asked.
    signed char m_nConstantAlphaBlend = -1;

    // -- matrices --
    // out[4i + j] = matrix[i][j].
    static void MakeRowGLMatrix(double* out, const EKMatrix4d& matrix);
    // out[4j + i] = matrix[i][j].
    static void MakeColGLMatrix(double* out, const EKMatrix4d& matrix);
    // The viewport and the transposed matrices of the pick pair.
    void GetPickTransform(const EKMatrix4d& view, double* modelView, double* projection, int* viewport);

    // -- meshes --
    // Buffer objects supported, switched on for the device and wanted by the mesh.
    bool IsVBOUsable(const EKVBO& vbo);
    // The buffer rule for one array of a mesh: binds its buffer to target (made or updated as
    // needed) and returns offset 0, or returns data to read it from client memory.
    const void* BufferOrClientArray(const EKVBO& vbo, unsigned target, uint32_t& id, uint32_t& bytes,
                                    unsigned char& needsUpdate, int count, int elementBytes, const void* data,
                                    unsigned char force);
    // A mesh has one coordinate buffer: the first layer's coordinates may use it, a layer with
    // other coordinates reads them from client memory.
    void BindLayerTexCoords(EKVBO& vbo, int components, int count, float* coordinates, const float*& bufferCoords);
    // Each layer with coordinates and a texture that can be bound goes to GL unit i (its index) with
    // its coordinates; withMatrices also loads the layers' texture matrices.
    void BindMeshLayers(EKRenderElement& mesh, bool multiTexture, bool withMatrices);
    // The index packages in list order, each with its own primitive, from client memory.
    void DrawIndexPackages(EKRenderElement& element);
    // The 1 x 1 opaque white texture that lets unit 0 run its environment without a texture of
    // the mesh; made on first use, shared by the device's contexts.
    unsigned WhiteTexture();
    uint32_t m_nWhiteTexture = 0;
    // Start of RenderNormalElement and RenderSmoothNormalElement: line width, vertex and (when
    // given) colour arrays; returns the GL primitive.
    unsigned BeginNormalElement(EKRenderElement& mesh);
    // Their end: vertex and colour arrays off, buffers unbound, colour and line width reset.
    void FinishNormalElement();

    // -- terrain tiles --
    // Binds the element's layers last-to-first on GL units 0, 1, ... (see RenderTerrainTile);
    // quadCoords replaces the layers' own coordinates when given. Returns the units used.
    int BindTileLayers(const EKRenderElement& element, EKShader* program, const EKColor3& envColour,
                       unsigned firstCombine, const float* quadCoords, float (&opaque)[8], bool& blend);

    // -- primitives --
    // Draws the four-vertex strip with the quad index list and clears the quad's client state.
    void DrawQuadStrip(double rotation);

    // -- glyph-atlas text --
    // The box with top the larger y: flipped in the viewport from window coordinates (y down)
    // unless boxInGL is set.
    static EKRect2i TextBoxInGL(const EKRect2i& box, const int* viewport, bool boxInGL);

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
