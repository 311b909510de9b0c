// Durations and data sizes as the progress displays write them.
#include "tool/kvrterraintool.h"
#include "tool/kvrtreewidgettool.h"

#include <gtest/gtest.h>

#include <limits>

using namespace KVR;

namespace {

// Parts that are zero are left out, even between two others: 3601 gives hours and seconds without
// minutes. Days are the largest unit, so 400 days are not turned into months or years.
TEST(ProgressTexts, Durations)
{
    struct Case
    {
        qint64 seconds;
        const char* text;
    };
    // Negative input reads as zero seconds. The lowest qint64 is among the cases because negating
    // it would overflow. 90061 is 86400 + 3600 + 60 + 1, one of each unit.
    const Case cases[] = {
        {std::numeric_limits<qint64>::min(), "0秒"},
        {-5, "0秒"},
        {0, "0秒"},
        {1, "1秒"},
        {59, "59秒"},
        {60, "1分钟"},
        {61, "1分钟 1秒"},
        {3599, "59分钟 59秒"},
        {3600, "1小时"},
        {3601, "1小时 1秒"},
        {3661, "1小时 1分钟 1秒"},
        {7200, "2小时"},
        {86400, "1天"},
        {86460, "1天 1分钟"},
        {90061, "1天 1小时 1分钟 1秒"},
        {400 * 86400LL + 5, "400天 5秒"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(KVRTerrainTool::TimeToText(c.seconds), QString::fromUtf8(c.text));
    }
}

TEST(ProgressTexts, WholeByteCounts)
{
    struct Case
    {
        qint64 bytes;
        bool perSecond;
        const char* text;
    };
    // The unit is chosen before rounding: 1048575 is one byte short of a megabyte, so it stays in
    // KB and rounds up to 1024.00. GB is the largest unit, so 5 * 1024 GB is written as 5120.00
    // GB.
    const Case cases[] = {
        {-7, false, "0.00 B"},
        {0, false, "0.00 B"},
        {1023, false, "1023.00 B"},
        {1024, false, "1.00 KB"},
        {1536, false, "1.50 KB"},
        {1048575, false, "1024.00 KB"},
        {1048576, true, "1.00 MB/S"},
        {1LL << 30, false, "1.00 GB"},
        {5LL << 40, false, "5120.00 GB"},
        {0, true, "0.00 B/S"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(KVRTreeWidgetTool::SizeToText(c.bytes, c.perSecond), c.text);
    }
}

TEST(ProgressTexts, FractionalByteCounts)
{
    struct Case
    {
        double bytes;
        bool perSecond;
        const char* text;
    };
    // Unlike the whole counts, negative values keep their sign here, and they are not scaled:
    // -4096 stays in bytes.
    const Case cases[] = {
        {-5.0, false, "-5.00 B"},
        {-4096.0, true, "-4096.00 B/S"},
        {0.5, false, "0.50 B"},
        {1536.0, true, "1.50 KB/S"},
        {1073741824.0 * 2.5, false, "2.50 GB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(KVRTreeWidgetTool::SizeToTextEx(c.bytes, c.perSecond), c.text);
    }
}

} // namespace
