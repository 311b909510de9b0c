// EKColor3: an RGBA colour of four floats, with the packed 32-bit forms the engine stores.
#pragma once

#include <cstdint>

#include "ekstring.h"

namespace EKC {

// Packs 8-bit red, green and blue as R | G<<8 | B<<16 (memory order R, G, B).
#define EKRGB(r, g, b) \
    ((uint32_t)(((uint32_t)(uint8_t)(r)) | (((uint32_t)(uint8_t)(g)) << 8) | (((uint32_t)(uint8_t)(b)) << 16)))
#define EKREDVAL(rgb) ((uint8_t)((rgb) & 0xFF))
#define EKGREENVAL(rgb) ((uint8_t)(((rgb) >> 8) & 0xFF))
#define EKBLUEVAL(rgb) ((uint8_t)(((rgb) >> 16) & 0xFF))

// A colour as the device draws it: red, green, blue, alpha, each 0..1; starts opaque white.
class EKColor3
{
public:
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    static const EKColor3 White;
    static const EKColor3 Black;

    EKColor3() = default;
    constexpr EKColor3(float red, float green, float blue, float alpha = 1.0f) : r(red), g(green), b(blue), a(alpha) {}
    // Reads a value packed by GetAsRGBA.
    explicit EKColor3(uint32_t rgba) { SetFromRGBA(rgba); }

    void SetValue4f(float red, float green, float blue, float alpha)
    {
        r = red;
        g = green;
        b = blue;
        a = alpha;
    }
    // Components 0..255.
    void SetValue4i(int red, int green, int blue, int alpha)
    {
        SetValue4f(red / 255.0f, green / 255.0f, blue / 255.0f, alpha / 255.0f);
    }
    void SetFromRGBA(uint32_t rgba)
    {
        SetValue4i(rgba & 0xFF, (rgba >> 8) & 0xFF, (rgba >> 16) & 0xFF, (rgba >> 24) & 0xFF);
    }

    // Components 0..255, rounded and clamped.
    void GetRGBA(int& red, int& green, int& blue, int& alpha) const
    {
        red = ToByte(r);
        green = ToByte(g);
        blue = ToByte(b);
        alpha = ToByte(a);
    }
    // R | G<<8 | B<<16 | A<<24: bytes R, G, B, A in memory, as the device uploads colours.
    uint32_t GetAsRGBA() const
    {
        return uint32_t(ToByte(r)) | (uint32_t(ToByte(g)) << 8) | (uint32_t(ToByte(b)) << 16) |
               (uint32_t(ToByte(a)) << 24);
    }
    // Red in the top byte, alpha in the lowest, as a signed value.
    int32_t GetAsRGBA_BE() const
    {
        return int32_t((uint32_t(ToByte(r)) << 24) | (uint32_t(ToByte(g)) << 16) | (uint32_t(ToByte(b)) << 8) |
                       uint32_t(ToByte(a)));
    }

    // Accepts "#aarrggbb" and "#rrggbb" (any case); anything else leaves the colour unchanged
    // and answers false.
    bool FromARGBString(const char* text);
    bool FromARGBString(const EKString& text) { return FromARGBString(text.Cstr()); }

    bool operator==(const EKColor3& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const EKColor3& o) const { return !(*this == o); }

    // A component 0..1 as a byte: rounded, clamped, NaN as 0.
    static int ToByte(float v)
    {
        if (!(v > 0.0f)) {
            return 0;
        }
        if (v >= 1.0f) {
            return 255;
        }
        return int(double(v) * 255.0 + 0.5);
    }
};

} // namespace EKC
