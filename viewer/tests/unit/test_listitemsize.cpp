#include "tool/kvrlistiwidgettool.h"

#include <gtest/gtest.h>

using KVR::KVRListIWidgetTool;

TEST(ListItemSize, WrappedRowHeightsAndWidths)
{
    struct Case
    {
        int availableWidth;
        int textLength;
        int width;
        int height;
    };
    const Case cases[] = {
        // 25 characters a line at 300 pixels, across every height band.
        {300, 0, 200, 39},
        {300, 12, 200, 39},
        {300, 13, 200, 48},
        {300, 50, 200, 72},
        {300, 75, 200, 94},
        {300, 300, 200, 238},
        {300, 362, 200, 270},
        {300, 363, 200, 296},
        {300, 1225, 200, 840},
        {300, 1250, 200, 458},
        // Halves round away from zero: 2 characters a line.
        {116, 1, 16, 48},
        {116, 5, 16, 94},
        // Fewer than one character a line: one is counted, the width never goes below 0.
        {108, 10, 8, 206},
        {107, 10, 7, 206},
        {104, 10, 4, 206},
        {100, 10, 0, 206},
        {50, 10, 0, 206},
        {0, 0, 0, 39},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.availableWidth << " / " << c.textLength);
        const QSize size = KVRListIWidgetTool::CalcItemSize(c.availableWidth, c.textLength);
        EXPECT_EQ(size.width(), c.width);
        EXPECT_EQ(size.height(), c.height);
    }
}
