/*
 * Checks how KVRBubbleLayout computes balloon sizes and positions, using tables of inputs and
 * expected rectangles. MessageSize turns a comma-separated message into a clamped size. Fit then
 * combines that size with a click and a KVRBubbleHost, following one rule for a maximized window
 * and another for a normal one. InitialPos is checked on its own. The window geometry is plain
 * numbers filled in by each test.
 */
#include "widget/kvrbubblelayout.h"

#include <gtest/gtest.h>

using namespace KVR;

namespace {

// Rectangles are compared as text so that a failed check shows their position and size.
std::string Text(const QRect& r)
{
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x"
           + std::to_string(r.height());
}

KVRBubbleHost NormalHost(const QSize& view)
{
    KVRBubbleHost host;
    host.pos = QPoint(100, 50);
    host.size = QSize(1400, 900);
    host.ribbonHeight = 120;
    host.leftPanelWidth = 300;
    host.leftPanelVisible = true;
    host.viewSize = view;
    return host;
}

} // namespace

TEST(BubbleLayout, MessageGivesClampedSize)
{
    struct Case
    {
        const char* msg;
        QSize size;
    };
    // Each content length gets 25 added and is held to 320..975 by 160..495: 949 gives 974, while
    // 951 stops at 975. A pair of CSS sizes gets 30 instead, so 300px gives 330. Fewer than four
    // parts give the smallest size, and a fifth part is ignored.
    const Case cases[] = {
        {"2000,30,-1,-1", QSize(975, 160)},
        {"100,50,300px,200px", QSize(330, 230)},
        {"400,300,-1,-1", QSize(425, 325)},
        {"0,abc,-1,-1", QSize(320, 160)},
        {"500,1000,-1,-1", QSize(525, 495)},
        {"951,471,-1,-1", QSize(975, 495)},
        {"949,469,-1,-1", QSize(974, 494)},
        {"-5,-5,-1,-1", QSize(320, 160)},
        // Only both CSS sizes together replace the content size.
        {"400,300,200px,-1", QSize(425, 325)},
        {"400,300,-1,200px", QSize(425, 325)},
        {"400,300,x,y", QSize(320, 160)},
        {"400,300,-1,-1,extra", QSize(425, 325)},
        {"400,300,-1", QSize(320, 160)},
        {"400,300", QSize(320, 160)},
        {"", QSize(320, 160)},
        {",,,", QSize(320, 160)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.msg);
        EXPECT_EQ(KVRBubbleLayout::MessageSize(QString::fromLatin1(c.msg)), c.size);
    }
}

TEST(BubbleLayout, MaximizedWindowKeepsBalloonOnScreen)
{
    KVRBubbleHost host;
    host.maximized = true;
    host.size = QSize(1920, 1080);
    host.viewSize = QSize(1600, 900);
    host.ribbonHeight = 120;
    host.leftPanelWidth = 300;
    const QSize size = KVRBubbleLayout::MessageSize("400,300,-1,-1");
    struct Case
    {
        QPoint at;
        QRect placed;
    };
    // The balloon starts at the click's x while it fits: 1495 + 425 = 1920 stays, but 1496 flips
    // to 1496 - 425 = 1071. Tops move from the click in steps of 162, half of 325 rounded down:
    // 400 goes up to 238, 1000 goes up twice to 676, and 100 goes down to 262.
    const Case cases[] = {
        {QPoint(1700, 100), QRect(1275, 262, 425, 325)},
        {QPoint(500, 1000), QRect(500, 676, 425, 325)},
        {QPoint(500, 400), QRect(500, 238, 425, 325)},
        {QPoint(1495, 162), QRect(1495, 162, 425, 325)},
        {QPoint(1496, 163), QRect(1071, 163, 425, 325)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Text(QRect(c.at, size)));
        EXPECT_EQ(Text(KVRBubbleLayout::Fit(c.at, size, host)), Text(c.placed));
    }
}

TEST(BubbleLayout, NormalWindowCentresBalloonOnView)
{
    struct Case
    {
        const char* name;
        QSize view;
        const char* msg;
        QRect placed;
    };
    // The balloon's centre lies (12, 22) from the view's centre. For "fits", left is 100 + 300 +
    // 500 + 12 - 500 = 412 and top is 50 + 120 + 350 + 22 - 110 = 432. The message size grows by
    // 25 x 60, is cut to 39 less than the view, and stops shrinking at 345 x 185.
    const Case cases[] = {
        {"fits", QSize(1000, 700), "2000,30,-1,-1", QRect(412, 432, 1000, 220)},
        {"wider than the view", QSize(800, 600), "2000,30,-1,-1", QRect(432, 382, 761, 220)},
        {"taller than the view", QSize(1000, 500), "400,470,-1,-1", QRect(687, 212, 450, 461)},
        {"small view keeps smallest balloon", QSize(300, 150), "400,300,-1,-1", QRect(390, 175, 345, 185)},
        {"no view found", QSize(0, 0), "400,300,-1,-1", QRect(240, 100, 345, 185)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QSize size = KVRBubbleLayout::MessageSize(c.msg);
        // The click at (5, 5) plays no part in the expected rectangles.
        EXPECT_EQ(Text(KVRBubbleLayout::Fit(QPoint(5, 5), size, NormalHost(c.view))), Text(c.placed));
    }
}

TEST(BubbleLayout, ConstructionOffsetsClickByRibbonAndShownLeftPanel)
{
    KVRBubbleHost host = NormalHost(QSize(1000, 700));
    // With the window at the origin, the remaining offsets are the panel, the ribbon and the first
    // argument: 10 + 200 + 300 = 510 and 20 + 150 + 120 = 290.
    host.pos = QPoint(0, 0);
    EXPECT_EQ(KVRBubbleLayout::InitialPos(QPoint(0, 0), QPoint(200, 150), host), QPoint(500, 270));
    EXPECT_EQ(KVRBubbleLayout::InitialPos(QPoint(10, 20), QPoint(200, 150), host), QPoint(510, 290));
    host.leftPanelVisible = false;
    EXPECT_EQ(KVRBubbleLayout::InitialPos(QPoint(0, 0), QPoint(200, 150), host), QPoint(200, 270));
}
