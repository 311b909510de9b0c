// What the status bar writes and how long the scale bar is.
#include <gtest/gtest.h>

#include "ekhuddrawer.h"
#include "eklonlatformat.h"
#include "ekscreentextfeaturerenderer.h"

using namespace EKC;

namespace {

TEST(LonLatFormat, FourNotations)
{
    struct Case
    {
        double lon, lat;
        int mode;
        const char* text;
    };
    // Mode 0 writes degrees, minutes and seconds, 1 degrees and decimal minutes, 2 decimal
    // degrees; 7 is unknown and gives the same as 2. 0.3° is 18 minutes. A longitude of 370 wraps
    // to 10, and the sign becomes a hemisphere letter.
    const Case cases[] = {
        {116.3, 39.9, 2, "116.300000°E  39.900000°N"},
        {-0.5, -33.25, 2, "0.500000°W  33.250000°S"},
        {116.3, 39.9, 0, "116°18′00.00″E  39°54′00.00″N"},
        // 59.9999″ rounds up into the next minute, not to 60.00″.
        {10.0 + 59.0 / 60.0 + 59.9999 / 3600.0, 0.0, 0, "11°00′00.00″E  0°00′00.00″N"},
        {116.3, 39.9, 1, "116° 18.000′E  39° 54.000′N"},
        {370.0, 0.0, 2, "10.000000°E  0.000000°N"},
        {116.3, 39.9, 7, "116.300000°E  39.900000°N"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(EKLonLatFormat::Format(c.lon, c.lat, c.mode).Str(), c.text);
    }
}

TEST(LonLatFormat, UtmMatchesProj)
{
    // Reference values from PROJ (EPSG:32650 and EPSG:32733).
    struct Case
    {
        double lon, lat;
        int zone;
        double easting, northing;
    };
    // Zones are 6° wide and start at -180: (116.3 + 180) / 6 = 49.4 puts the first point in zone
    // 50. It lies west of that zone's central meridian, 117°, so its easting is below 500,000.
    // Southern northings count down from 10,000,000.
    const Case cases[] = {
        {116.3, 39.9, 50, 440160.873, 4416892.772},
        {16.0, -33.9, 33, 592457.694, 6248481.692},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        int zone = 0;
        double e = 0.0, n = 0.0;
        EKLonLatFormat::ToUtm(c.lon, c.lat, zone, e, n);
        EXPECT_EQ(zone, c.zone);
        EXPECT_NEAR(e, c.easting, 0.01);
        EXPECT_NEAR(n, c.northing, 0.01);
    }
    EXPECT_EQ(EKLonLatFormat::Format(116.3, 39.9, 3).Str(), "UTM 50N  E 440160.87  N 4416892.77");
    EXPECT_EQ(EKLonLatFormat::FormatLength(850.0).Str(), "850.00 m");
    // Long distances are given in kilometres, rounded to two decimals: 20,598.959 becomes
    // 20598.96.
    EXPECT_EQ(EKLonLatFormat::FormatLength(20598959.0).Str(), "20598.96 km");
}

TEST(ScaleBar, RoundLengthsFitTheBar)
{
    struct Case
    {
        double metresPerPixel;
        double metres;
        int pixels;
    };
    // The length is the largest 1, 2 or 5 times a power of ten that fits in 120 pixels. At 4 m per
    // pixel the bar could show 480 m, so it takes 200 m, which is 50 pixels. At 45 it could show
    // 5400 m and takes 5000, or 111.1 pixels, rounded to 111.
    const Case cases[] = {
        {1.0, 100.0, 100},       {10.0, 1000.0, 100},  {1000.0 / 120.0, 1000.0, 120},
        {0.5, 50.0, 100},        {4.0, 200.0, 50},     {20000.0, 2000000.0, 100},
        {0.001, 0.1, 100},       {45.0, 5000.0, 111},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.metresPerPixel);
        const EKHudDrawer::ScaleLength length = EKHudDrawer::RoundScaleLength(c.metresPerPixel, 120);
        EXPECT_DOUBLE_EQ(length.metres, c.metres);
        EXPECT_EQ(length.pixels, c.pixels);
        EXPECT_LE(length.pixels, 120);
    }
    // A scale of zero has no length to show, and the pixel count would need a division by it; the
    // answer is 0 pixels.
    EXPECT_EQ(EKHudDrawer::RoundScaleLength(0.0, 120).pixels, 0);
}

TEST(ScreenText, AlignmentAndOffsetPlaceTheBlock)
{
    struct Case
    {
        const char* name;
        int align, posAlign;
        double ox, oy;
        EKRect2i rect;
    };
    // A 100 × 20 block in an 800 × 600 viewport.
    const Case cases[] = {
        {"caption", 8, 8, 16, 25, EKRect2i(684, 555, 784, 575)},
        {"top left", 0, 0, 5, 5, EKRect2i(5, 5, 105, 25)},
        {"centred", 4, 4, 0, 0, EKRect2i(350, 290, 450, 310)},
        {"top right corner", 2, 2, 0, 0, EKRect2i(700, 0, 800, 20)},
        {"out of range", 12, 12, 0, 0, EKRect2i(0, 0, 100, 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The caption is placed from the bottom right corner: its right edge is 800 - 16 = 784 and
        // its bottom 600 - 25 = 575. Unlike a HUD control, the centred block is moved back by half
        // its own size, 400 - 50 = 350. Values out of range act as top left.
        EXPECT_EQ(EKScreenTextFeatureRenderer::PlaceText(c.align, c.posAlign, c.ox, c.oy, 100, 20, 800, 600), c.rect);
    }
}

} // namespace
