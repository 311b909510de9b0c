// Icons drawn over the globe: what reaches the device's quad batches.
#include <gtest/gtest.h>

#include "ekfeature.h"
#include "ekgeopoint3d.h"
#include "ekiconpointstyle3d.h"
#include "ekmemorylayer.h"
#include "headlesswindow.h"

using namespace EKC;

namespace {

// Frames the window draws with the markers given (position, colour), each with its own style
// object naming the same picture, and answers the quads of the last frame.
int QuadsOfOneFrame(const std::vector<std::pair<EKPoint3d, EKColor3>>& markers)
{
    HeadlessWindow headless;
    headless.LookAt(116.3, 39.9, 20000.0);
    for (const auto& [position, colour] : markers) {
        auto* marker = new EKGeoMarker;
        marker->SetPosition(position.x, position.y, position.z);
        auto* style = new EKMarkerStyle3D;
        // Unreadable: drawn as a dot, which needs no picture on disk.
        style->SetIconPath("missing-icon.png");
        style->SetIconColor(colour);
        marker->SetStyleDirectly(style);
        auto* feature = new EKFeature;
        feature->SetGeometryDirectly(marker);
        EXPECT_TRUE(headless.Scene()->GetMemoryLayer()->AddFeature(feature));
    }
    headless.window->Refresh();
    headless.window->Render();
    const int before = headless.device->m_nScreenQuads;
    headless.window->Refresh();
    headless.window->Render();
    return headless.device->m_nScreenQuads - before;
}

} // namespace

TEST(ScreenIcons, AnIconCoveredByAnIdenticalNearerOneIsDrawnOnce)
{
    const EKColor3 red(1.0f, 0.0f, 0.0f, 1.0f), blue(0.0f, 0.0f, 1.0f, 1.0f);
    const EKPoint3d here(116.3, 39.9, 0.0), there(116.31, 39.9, 0.0);
    struct Case
    {
        const char* name;
        std::vector<std::pair<EKPoint3d, EKColor3>> markers;
        int quads;
    };
    const Case cases[] = {
        {"one marker", {{here, red}}, 1},
        {"fifty in one place", std::vector<std::pair<EKPoint3d, EKColor3>>(50, {here, red}), 1},
        {"two places", {{here, red}, {there, red}, {here, red}}, 2},
        {"another colour in the same place", {{here, red}, {here, blue}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QuadsOfOneFrame(c.markers), c.quads);
    }
}
