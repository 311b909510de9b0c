// Locations and texts on the clipboard, colours between Qt and the engine.
#include "tool/kvrclipboardtool.h"
#include "tool/kvrcolortool.h"
#include "widget/kvrclickedlineedit.h"
#include "widget/kvrsetcolorwidget.h"

#include <QClipboard>
#include <QGuiApplication>
#include <gtest/gtest.h>

using namespace EKC;
using namespace KVR;

namespace {

// The third component of each point differs, 50, 0 and -3, and must leave no trace in the text.
TEST(ClipboardTools, LocationsAreCopiedWithTenDecimalsAndNoHeight)
{
    struct Case
    {
        EKPoint3d point;
        const char* text;
    };
    // The second latitude has twelve decimals and is cut to ten by rounding; the last one is a
    // zero, which has to be kept.
    const Case cases[] = {
        {EKPoint3d(116.3, 39.9, 50), "116.3000000000,39.9000000000"},
        {EKPoint3d(-0.5, -89.123456789012, 0), "-0.5000000000,-89.1234567890"},
        {EKPoint3d(180, 0, -3), "180.0000000000,0.0000000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Seeds a different text, so a copy that does nothing cannot pass on what an earlier case
        // left behind.
        QGuiApplication::clipboard()->setText("old");
        CopyLocationToClipboard(c.point);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), c.text);
    }
    CopyTextToClipboard("行政区 A");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "行政区 A");
}

TEST(ColorTools, ColoursRoundTripBetweenQtAndTheEngine)
{
    const QColor colors[] = {QColor(0, 0, 0, 0), QColor(255, 255, 255, 255), QColor(85, 255, 0, 100),
                             QColor(1, 2, 3, 4), QColor(252, 222, 111, 255)};
    for (const QColor& color : colors) {
        SCOPED_TRACE(color.name(QColor::HexArgb).toStdString());
        EKColor3 engine;
        QColorToEKColor3(color, engine);
        // The engine holds channels as fractions: alpha 100 becomes 100/255, about 0.392. The way
        // back must still give an equal QColor.
        EXPECT_FLOAT_EQ(engine.r, (float)color.redF());
        EXPECT_FLOAT_EQ(engine.a, (float)color.alphaF());
        EXPECT_EQ(EKColor3ToQColor(engine, nullptr), color);
    }
}

TEST(ColorTools, AColourRowShowsAndKeepsTheEngineColour)
{
    KVRSetColorWidget row("颜色", true);
    EKColor3 color;
    color.SetValue4i(85, 255, 0, 100);
    // Passing the row makes the conversion also store the colour in it and paint its edit; with
    // nullptr it only converts.
    const QColor result = EKColor3ToQColor(color, &row);
    EXPECT_EQ(result, QColor(85, 255, 0, 100));
    EXPECT_EQ(row.m_color, result);
    // A fresh edit given the same colour supplies the expected style sheet, so the whole sheet
    // need not be spelled out here.
    KVRClickedLineEdit expected;
    expected.SetBackgroundColor(result, true);
    EXPECT_EQ(row.m_pLineEdit->styleSheet(), expected.styleSheet());
    EXPECT_TRUE(row.m_pLineEdit->styleSheet().contains("rgba(85,255,0,100)"));
}

} // namespace
