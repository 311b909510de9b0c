// Speed of terrain tiles and tile rasterising: 256 tiles of 33 x 33 vertices with three layers
// through a GLSL program (ms per frame), and 100 polylines painted into a 256 x 256 tile texture
// through a frame buffer object (ms per tile).
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "benchwindow.h"
#include "ekimagedata.h"
#include "ekrect.h"
#include "ekrenderelement.h"
#include "ekshader.h"
#include "ektexturegl.h"

using namespace EKC;

namespace {

// Times two jobs on one device: drawing a square of textured terrain tiles through a GLSL program,
// then painting polylines into a texture through a frame buffer object. Tiles, textures and lines
// are built beforehand, so the clocks cover drawing only. Each loop makes one extra pass that is
// not counted, and every pass ends in glFinish. If the program does not build, the first job is
// skipped, the second still runs and the exit code is 1.
const char* kVertexShader = R"(#version 120
void main()
{
    gl_Position = ftransform();
    gl_TexCoord[0] = gl_TextureMatrix[0] * gl_MultiTexCoord0;
    gl_TexCoord[1] = gl_TextureMatrix[1] * gl_MultiTexCoord1;
    gl_TexCoord[2] = gl_TextureMatrix[2] * gl_MultiTexCoord2;
}
)";

// Three layers laid over each other by their opacities, as a globe tile program would.
const char* kFragmentShader = R"(#version 120
uniform int layerCount;
uniform sampler2D layerTexs[8];
uniform float layerOpaque[8];
uniform vec4 terrainColor;
uniform bool bUseColor;
void main()
{
    vec4 colour = texture2D(layerTexs[0], gl_TexCoord[0].st);
    if (layerCount > 1)
        colour = mix(colour, texture2D(layerTexs[1], gl_TexCoord[1].st), layerOpaque[1]);
    if (layerCount > 2)
        colour = mix(colour, texture2D(layerTexs[2], gl_TexCoord[2].st), layerOpaque[2]);
    gl_FragColor = bUseColor ? colour * terrainColor : colour;
}
)";

// 33 vertices a side make 32 cells, and the 33 * 33 = 1089 vertices of a tile fit 16-bit indices.
const int kGrid = 33;
const int kTilesPerSide = 16;
const int kWindow = 512;

std::unique_ptr<EKTextureGL> PatternTexture(EKGraphicsDeviceGL& device, int seed)
{
    std::unique_ptr<EKTextureGL> texture(new EKTextureGL("layer", device.GetSupport(), nullptr));
    EKImageData image;
    image.CreateData(256, 256, EKPF_R8G8B8A8);
    // The step of 3, 4 or 5, depending on the seed, gives each layer its own pattern; the cast
    // lets the values wrap at 256.
    for (unsigned int i = 0; i < image.GetSize(); ++i)
        image.GetData()[i] = (unsigned char)(i * (seed + 3));
    texture->LoadTexture(&image);
    return texture;
}

// A 33 x 33 grid over the tile's square of the window, two triangles per cell.
void MakeTile(EKRenderElement& tile, int column, int row, EKTexture* const (&layers)[3])
{
    // The window spans 2 units from -1 to 1, so a tile is 0.125 wide and column 15 ends at -1 + 16
    // * 0.125 = 1.
    const float size = 2.0f / kTilesPerSide;
    tile.SetVertexNum(kGrid * kGrid);
    float* coords = new float[kGrid * kGrid * 2];
    for (int y = 0; y < kGrid; ++y)
        for (int x = 0; x < kGrid; ++x)
        {
            const float u = (float)x / (kGrid - 1);
            const float v = (float)y / (kGrid - 1);
            tile.SetVertexValue(y * kGrid + x, -1.0f + (column + u) * size, -1.0f + (row + v) * size,
                                0.01 * std::sin(u * 6.0 + v));
            coords[2 * (y * kGrid + x)] = u;
            coords[2 * (y * kGrid + x) + 1] = v;
        }
    tile.AddTexCoordUnit(coords, kGrid * kGrid, 1, 0, 2);
    tile.m_bIndexed = 1;
    tile.m_nPrimitiveType = 4;
    // 32 * 32 cells with two triangles each make 6144 indices, the number the loops below write.
    tile.SetIndexNum((kGrid - 1) * (kGrid - 1) * 6);
    unsigned int n = 0;
    for (int y = 0; y + 1 < kGrid; ++y)
        for (int x = 0; x + 1 < kGrid; ++x)
        {
            // The first cell has the corners 0, 1, 33 and 34. Its triangles 0, 1, 34 and 0, 34, 33
            // share the diagonal from a to d and turn the same way.
            const unsigned short a = (unsigned short)(y * kGrid + x);
            const unsigned short b = (unsigned short)(a + 1);
            const unsigned short c = (unsigned short)(a + kGrid);
            const unsigned short d = (unsigned short)(c + 1);
            for (unsigned short index : {a, b, d, a, d, c})
                tile.SetIndexValue(n++, index);
        }
    tile.m_nRenderFlags = EKRenderElement::RF_TEXTURED;
    // The factor falls from 1 through 0.75 to 0.5, so the upper layers do not hide the ones below
    // completely.
    for (int i = 0; i < 3; ++i)
        tile.AddTextureUnit(layers[i], 0, EKVec3d(1, 1, 1), EKVec3d(), EKVec3d(), 1.0f - 0.25f * i, 0);
}

// A wavy polyline of 64 vertices across the 256 x 256 area.
void MakePolyline(EKRenderElement& line, int i)
{
    const int points = 64;
    line.SetVertexNum(points);
    for (int k = 0; k < points; ++k)
        line.SetVertexValue(k, 4.0 * k, 128.0 + 100.0 * std::sin(0.1 * k + 0.3 * i), 0.0);
    line.m_nPrimitiveType = 3;
    line.m_nRenderFlags = EKRenderElement::RF_CONSTANT_COLOR;
    // The three remainders repeat together only after 7 * 5 * 3 = 105 lines, so 100 lines all get
    // different colours.
    line.m_Color = EKColor3((i % 7) / 7.0f, (i % 5) / 5.0f, (i % 3) / 3.0f, 1.0f);
    line.m_fLineWidth = 2.0f;
}

} // namespace

int main()
{
    BenchWindow bench(kWindow, kWindow);
    if (!bench.IsReady())
        return 1;
    EKGraphicsDeviceGL& device = bench.Device();
    int result = 0;
    EKShader* program = device.createGpuProgram("tilebench");
    if (program)
        program->InstallShader(&kVertexShader, &kFragmentShader);
    if (!program || !program->IsValid())
    {
        fprintf(stderr, "the tile program did not build\n");
        result = 1;
    }
    // Declared before the tiles, which are given plain pointers to these textures, so the tiles
    // are destroyed first.
    std::unique_ptr<EKTextureGL> textures[3] = {PatternTexture(device, 0), PatternTexture(device, 1),
                                                PatternTexture(device, 2)};
    EKTexture* const layers[3] = {textures[0].get(), textures[1].get(), textures[2].get()};
    std::vector<std::unique_ptr<EKRenderElement>> tiles;
    for (int row = 0; row < kTilesPerSide; ++row)
        for (int column = 0; column < kTilesPerSide; ++column)
        {
            tiles.emplace_back(new EKRenderElement);
            MakeTile(*tiles.back(), column, row, layers);
        }

    const int frames = 10;
    double total = 0.0;
    // The test of result keeps a null or invalid program out of the loop. With <= there are 11
    // passes, of which 10 are summed and divided by frames.
    for (int frame = 0; result == 0 && frame <= frames; ++frame)
    {
        auto start = std::chrono::steady_clock::now();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Enabled once around all 256 tiles, so switching programs is not paid for per tile.
        program->EnableShader();
        for (auto& tile : tiles)
            device.RenderTerrainTile(program, tile.get());
        program->DisableShader();
        glFinish();
        if (frame > 0) // the first frame warms the driver up
            total += BenchMilliseconds(start);
    }
    if (result == 0)
        printf("256 terrain tiles, 33 x 33 vertices, 3 layers, program: %.1f ms per frame\n", total / frames);

    EKTextureGL target("target", device.GetSupport(), nullptr);
    // Makes an RGBA texture of the tile's size without an image; the lines are painted into it.
    target.GenGPUTexture(256, 256, EKPF_R8G8B8A8);
    std::vector<std::unique_ptr<EKRenderElement>> lines;
    for (int i = 0; i < 100; ++i)
    {
        lines.emplace_back(new EKRenderElement);
        MakePolyline(*lines.back(), i);
    }
    GLuint fbo = 0;
    glGenFramebuffersEXT(1, &fbo);
    // The same 0 to 256 range the polylines were built in, with the larger y given first.
    const EKRect2d area(0.0, 256.0, 256.0, 0.0);
    const int passes = 20;
    total = 0.0;
    for (int pass = 0; pass <= passes; ++pass)
    {
        auto start = std::chrono::steady_clock::now();
        // Begin and End enclose all the lines of a pass and are timed with them, so the figure
        // includes setting up and leaving the frame buffer.
        device.BeginRasterlizeTileData((int)fbo, nullptr, &target, area, nullptr);
        for (auto& line : lines)
            device.RasterlizeRender(line.get(), 0, 1, area);
        device.EndRasterlizeTileData((int)fbo, &target);
        glFinish();
        if (pass > 0)
            total += BenchMilliseconds(start);
    }
    // Done while the window and its context still exist, since bench is destroyed only when main
    // returns.
    glDeleteFramebuffersEXT(1, &fbo);
    printf("100 polylines into a 256 x 256 tile through a frame buffer: %.2f ms\n", total / passes);
    // The device deletes its programs after the window's context has gone.
    if (program)
        program->Release();
    return result;
}
