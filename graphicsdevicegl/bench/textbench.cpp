// Text speed: frames of 200 three-line glyph-atlas labels (glyphs already in the atlas) and
// 1,000 label pictures painted on the CPU.
#include <chrono>
#include <cstdio>
#include <vector>

#include "benchwindow.h"
#include "ekimagedata.h"
#include "eklabelstyle.h"
#include "ekrect.h"
#include "ektextstyle.h"

using namespace EKC;

namespace {

// Times two ways of producing labels: drawing text through the device, and having the render
// window paint label pictures into memory. The label texts are formatted once and used by both
// parts. An untimed frame comes first, and each frame waits in glFinish so that the drawing is
// finished when the clock is read.
const int kWidth = 800;
const int kHeight = 600;
const int kLabels = 200;

void DrawLabels(EKGraphicsDeviceGL& device, const std::vector<EKString>& texts, EKTextStyle& style, float* quads)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (int i = 0; i < kLabels; ++i)
    {
        // Ten columns of 80 pixels and twenty rows of 30 fill the 800 x 600 window exactly; label
        // 199 starts at (720, 570).
        const int x = (i % 10) * 80;
        const int y = (i / 10) * 30;
        device.RenderMultiLineTTFScreenText(quads, texts[i].Cstr(), EKRect2i(x, y, x + 80, y + 30), &style,
                                            EKALIGN_MIDDLE_CENTER, 1.0f, EKPoint2i(0, 0), EKPoint2d(1.0, 1.0), 0.0f,
                                            0, 0, 1);
    }
    glFinish();
}

} // namespace

int main()
{
    BenchWindow bench(kWidth, kHeight);
    if (!bench.IsReady())
        return 1;
    EKGraphicsDeviceGL& device = bench.Device();
    std::vector<EKString> texts;
    for (int i = 0; i < kLabels; ++i)
    {
        EKString text;
        // The numbers make each label's text different; label 2 reads 114 m and 0.5.
        text.Format("Station %d\n海拔 %d m\nFlow %.1f", i, 100 + i * 7, i * 0.25);
        texts.push_back(text);
    }
    EKTextStyle style;
    float quads[12] = {};
    // The first frame puts every glyph into the atlas.
    DrawLabels(device, texts, style, quads);
    const int frames = 20;
    auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < frames; ++frame)
        DrawLabels(device, texts, style, quads);
    printf("200 three-line labels: %.2f ms per frame\n", BenchMilliseconds(start) / frames);

    EKLabelStyle labelStyle;
    labelStyle.SetBkEffect(3);
    labelStyle.SetBkBeginColor(EKColor3(1.0f, 0.0f, 0.0f, 1.0f));
    labelStyle.SetBkEndColor(EKColor3(0.0f, 0.0f, 1.0f, 1.0f));
    labelStyle.SetOutlineWidth(2.0f);
    const int pictures = 1000;
    start = std::chrono::steady_clock::now();
    for (int i = 0; i < pictures; ++i)
    {
        // Null for each round, and the picture is deleted inside the timed loop, so the figure
        // includes allocating and freeing. The 200 texts are painted five times each.
        EKImageData* image = nullptr;
        bench.RenderWindow().GenLabelImageData(image, texts[i % kLabels], "", &labelStyle);
        delete image;
    }
    printf("1000 label pictures: %.1f ms\n", BenchMilliseconds(start));
    return 0;
}
