// Nearest-hit picking over one 200,000-triangle indexed mesh (time per ray), and the first use
// of 500 distinct CJK glyphs at size 12 (rasterising, packing and uploading them).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>

#include "coredoubles.h"
#include "ekfontmanager.h"
#include "ekmatrix4d.h"
#include "ekrenderelement.h"
#include "ekrenderelementlist.h"
#include "ektextrenderelement.h"
#include "ektextstyle.h"

using namespace EKC;

namespace {

// A gently waved 400 x 250 grid of quads over [0, 400] x [0, 250]: 200,000 triangles.
constexpr unsigned kColumns = 400;
constexpr unsigned kRows = 250;

// The mesh is built on the first call and then kept, so a benchmark that calls this before its
// loop does not time the construction.
EKRenderElementList& Terrain()
{
    static EKRenderElementList list = [] {
        EKRenderElementList made;
        auto* mesh = new EKRenderElement(1, 4, 0, 0);
        const unsigned across = kColumns + 1;
        mesh->SetVertexNum(across * (kRows + 1));
        for (unsigned r = 0; r <= kRows; ++r)
            for (unsigned c = 0; c <= kColumns; ++c)
                mesh->SetVertexValue(r * across + c, c, r, 0.5 * std::sin(c * 0.1) * std::cos(r * 0.1));
        // The grid has 401 x 251 = 100,651 vertices, more than 16-bit indices can address, so the
        // 600,000 indices go through the big-index calls.
        mesh->SetBigIndexNum(kColumns * kRows * 6);
        unsigned k = 0;
        for (unsigned r = 0; r < kRows; ++r)
        {
            for (unsigned c = 0; c < kColumns; ++c)
            {
                const unsigned a = r * across + c;
                // Splits the quad along the diagonal from a to a + across + 1, with both triangles
                // wound the same way. The first quad gives 0, 1, 402 and 0, 402, 401.
                for (unsigned index : {a, a + 1, a + across + 1, a, a + across + 1, a + across})
                    mesh->SetBigIndexValue(k++, index);
            }
        }
        made.AddTail(mesh);
        return made;
    }();
    return list;
}

void BM_IntersectNearest(benchmark::State& state)
{
    const EKRenderElementList& list = Terrain();
    // The fixed seed repeats the same rays in each run. Drawing them is part of the timed loop.
    std::mt19937_64 random(20240611);
    std::uniform_real_distribution<double> x(1.0, kColumns - 1.0);
    std::uniform_real_distribution<double> y(1.0, kRows - 1.0);
    const EKMatrix4d identity;
    int hits = 0;
    for (auto _ : state)
    {
        EKVec3d hit;
        double distance = 0.0;
        // From height 50 a ray drifts about 2.5 in x before it reaches the mesh, so starts beyond
        // about x = 397.5 pass its edge and the hit ratio stays a little below 1.
        hits += list.IntersectNearest(EKVec3d(x(random), y(random), 50.0), EKVec3d(0.05, -0.02, -1.0), hit, distance,
                                      identity, 1);
        benchmark::DoNotOptimize(distance);
    }
    state.counters["hit ratio"] = benchmark::Counter(hits, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_IntersectNearest)->Unit(benchmark::kMicrosecond);

// 500 code points from U+4E00 on, as UTF-8.
std::string CjkText()
{
    std::string text;
    // Each of these code points takes three bytes in UTF-8; U+4E00 becomes E4 B8 80.
    for (char32_t code = 0x4E00; code < 0x4E00 + 500; ++code)
    {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
    return text;
}

void BM_FirstUseOf500CjkGlyphs(benchmark::State& state)
{
    const std::string text = CjkText();
    EKTextStyle style;
    style.SetFontSize(12.0);
    for (auto _ : state)
    {
        state.PauseTiming();
        // A new device for each iteration, so that glyphs made in one pass are not found ready in
        // the next.
        auto device = std::make_unique<GDTest::DeviceDouble>();
        // Opens the face, so only the glyphs are timed.
        EKTextRenderElement opener;
        opener.m_strText = "a";
        opener.SetTextStyle(&style);
        device->GetFontManager()->GetTextFontItems(&opener);
        EKTextRenderElement element;
        element.m_strText = text.c_str();
        element.SetTextStyle(&style);
        state.ResumeTiming();

        device->GetFontManager()->GetTextFontItems(&element);
        benchmark::DoNotOptimize(element.m_Size.width);

        state.PauseTiming();
        // One font item per code point is expected; any other count means the timed call did not
        // do the work being measured.
        if (element.m_FontItems.GetSize() != 500)
            state.SkipWithError("not every glyph was made");
        // Destroyed while the timer is paused, to keep the device's teardown out of the result.
        device.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstUseOf500CjkGlyphs)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
