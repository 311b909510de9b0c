// The render-state enumerations the device interface speaks in; the GL device converts them.
#pragma once

#include <cstdint>

namespace EKC {

// Shading model: flat, or smooth for any other value.
enum ShadeOptions : int32_t
{
    SO_FLAT = 0,
    SO_SMOOTH = 1
};

// Depth, stencil and alpha comparisons; values outside the list always pass.
enum RDCompareFunction : int32_t
{
    CMPF_NEVER = 0,
    CMPF_ALWAYS = 1,
    CMPF_LESS = 2,
    CMPF_LESS_EQUAL = 3,
    CMPF_EQUAL = 4,
    CMPF_NOT_EQUAL = 5,
    CMPF_GREATER_EQUAL = 6,
    CMPF_GREATER = 7
};

// What a stencil test does to the stored value; values outside the list zero it.
enum StencilOperation : int32_t
{
    SOP_KEEP = 0,
    SOP_ZERO = 1,
    SOP_REPLACE = 2,
    SOP_INCREMENT = 3,
    SOP_DECREMENT = 4,
    SOP_INCREMENT_WRAP = 5,
    SOP_DECREMENT_WRAP = 6,
    SOP_INVERT = 7
};

// Blend factors; values outside the list count as one.
enum RDBlendFactor : int32_t
{
    SBF_ONE = 0,
    SBF_ZERO = 1,
    SBF_DEST_COLOUR = 2,
    SBF_SOURCE_COLOUR = 3,
    SBF_ONE_MINUS_DEST_COLOUR = 4,
    SBF_ONE_MINUS_SOURCE_COLOUR = 5,
    SBF_DEST_ALPHA = 6,
    SBF_SOURCE_ALPHA = 7,
    SBF_ONE_MINUS_DEST_ALPHA = 8,
    SBF_ONE_MINUS_SOURCE_ALPHA = 9
};

// How polygons are rasterised; values outside the list fill.
enum PolygonMode : int32_t
{
    PM_POINTS = 1,
    PM_WIREFRAME = 2,
    PM_SOLID = 3
};

// Which faces are front; any value but 1 and 2 makes counter-clockwise faces front.
enum PolygonFrontFace : int32_t
{
    PFF_BOTH = 1,
    PFF_CLOCKWISE = 2,
    PFF_COUNTER_CLOCKWISE = 3
};

// Fog falloff; values outside the list switch fog off.
enum FogMode : int32_t
{
    FOG_NONE = 0,
    FOG_EXP = 1,
    FOG_EXP2 = 2,
    FOG_LINEAR = 3
};

// Face culling by winding; the GL device ignores it (front faces decide culling there).
enum CullingMode : int32_t
{
    CULL_NONE = 0,
    CULL_CLOCKWISE = 1,
    CULL_COUNTER_CLOCKWISE = 2
};

// Switches of EnableState and DisableState; values above the list do nothing.
enum GraphicsDeviceState : int32_t
{
    GDS_TEXTURE_2D = 0,
    GDS_BLEND = 1,
    GDS_LIGHTING = 2,
    GDS_VERTEX_ARRAY = 3,
    GDS_NORMAL_ARRAY = 4,
    GDS_COLOR_ARRAY = 5,
    GDS_TEXTURE_COORD_ARRAY = 6
};

// Texture filters: the first two sample the nearest texel, the last two interpolate.
enum TextureFilterOptions : int32_t
{
    TFO_NONE = 0,
    TFO_POINT = 1,
    TFO_LINEAR = 2,
    TFO_ANISOTROPIC = 3
};

// Texture-coordinate wrapping; values outside the list repeat.
enum TextureAddressingMode : int32_t
{
    TAM_WRAP = 0,
    TAM_MIRROR = 1,
    TAM_CLAMP = 2,
    TAM_BORDER = 3
};

// Where a text block sits in its box: rows top, middle, bottom; columns left, centre, right.
enum EKEnumAlign : int32_t
{
    EKALIGN_TOP_LEFT = 0,
    EKALIGN_TOP_CENTER = 1,
    EKALIGN_TOP_RIGHT = 2,
    EKALIGN_MIDDLE_LEFT = 3,
    EKALIGN_MIDDLE_CENTER = 4,
    EKALIGN_MIDDLE_RIGHT = 5,
    EKALIGN_BOTTOM_LEFT = 6,
    EKALIGN_BOTTOM_CENTER = 7,
    EKALIGN_BOTTOM_RIGHT = 8
};

// Line stipples (16-bit patterns 0x7777, 0x5555, 0x75D7, 0x5757); other values draw solid.
enum EKELineType : int32_t
{
    EKLT_SOLID = 0,
    EKLT_DASH = 1,
    EKLT_DOT = 2,
    EKLT_DASH_DOT = 3,
    EKLT_DOT_DOT_DASH = 4
};

} // namespace EKC
