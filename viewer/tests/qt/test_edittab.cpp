// The Edit tab: the rectangle prepares the 3D window and the facade before it asks for its
// guide; placemarks go up as a request; lines and polygons wait for the tree.
#include "widget/kvrcontroltabwidget.h"
#include "dialog/kvreditobjectdialog.h"
#include "dialog/kvrflytopointdialog.h"
#include "ribbonbuttonlookup.h"
#include "widget/kvrribbonbutton.h"
#include "widget/kvrscenedatatreewidget.h"

#include "scenetreefixture.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace KVR;

namespace {

// Clicks the ribbon buttons of a KVRControlTabWidget that sits in a bare main window, with the
// engine and the scene tree coming from the inherited fixture. Each test looks its buttons up by
// caption and then reads the outcome from signals, from engine state or from dialogs found below
// the main window. The tab starts with neither engine nor tree, so a test can click before
// SetEngine or SetSceneDataTreeWidget to see what is ignored, and again afterwards to see what
// changed.
class EditTab : public SceneTreeTest::SceneTreeTest
{
protected:
    // Must stay declared before the tab, which takes its address as parent. Members are destroyed
    // in reverse order, so the tab leaves its parent first and the window never tries to delete a
    // member object.
    QWidget mainWindow;
    KVRControlTabWidget tab{&mainWindow};
};

} // namespace

TEST_F(EditTab, RectangleTracksAndMarksTheDrawingBeforeItAsksForTheGuide)
{
    struct Seen
    {
        int action, kind, mode;
        KVROperateDialogType type;
    };
    QList<Seen> seen;
    // The engine is read inside the slot, at the moment the signal fires. Reading it after click()
    // returned would show the same values even if they had been set too late, so the order could
    // not be proven.
    QObject::connect(&tab, &KVRControlTabWidget::SignalShowOperateDialog, [&](KVROperateDialogType type) {
        seen.append({int(engine.window->GetAction()), engine.pendingDrawKind, engine.toolMode, type});
    });
    KVRRibbonButton* rectangle = FindRibbonButton(&tab, QStringLiteral("绘制矩形"));
    ASSERT_NE(nullptr, rectangle);
    // Ignored until the engine has started.
    rectangle->click();
    EXPECT_TRUE(seen.isEmpty());

    tab.SetEngine(&engine);
    rectangle->click();
    ASSERT_EQ(1, seen.size());
    EXPECT_EQ(int(EKC::EKEA_TRACK_RECT), seen[0].action);
    EXPECT_EQ(20, seen[0].kind);
    EXPECT_EQ(2, seen[0].mode);
    EXPECT_EQ(OperateAddRectangle, seen[0].type);
}

TEST_F(EditTab, PlacemarkIsARequestOfTheTab)
{
    QSignalSpy markers(&tab, &KVRControlTabWidget::SignalShowAddMarkerDialog);
    // No engine has been handed over here, and the signal is still expected: unlike the rectangle,
    // this button does not wait for SetEngine.
    FindRibbonButton(&tab, QStringLiteral("添加地标"))->click();
    EXPECT_EQ(1, markers.size());
}

TEST_F(EditTab, LinesAndPolygonsReachTheTreeOnlyOnceItIsSet)
{
    KVRRibbonButton* line = FindRibbonButton(&tab, QStringLiteral("绘制线"));
    KVRRibbonButton* polygon = FindRibbonButton(&tab, QStringLiteral("绘制面"));
    ASSERT_NE(nullptr, line);
    ASSERT_NE(nullptr, polygon);
    line->click();
    polygon->click();
    // disconnect returns false when there is nothing to disconnect, so it serves as a probe for a
    // missing connection after the clicks without a tree.
    EXPECT_FALSE(QObject::disconnect(line, &QToolButton::released, tree.get(), &KVRSceneDataTreeWidget::SlotAddLine));
    EXPECT_FALSE(
        QObject::disconnect(polygon, &QToolButton::released, tree.get(), &KVRSceneDataTreeWidget::SlotAddPolygon));

    // Handing the tree over twice still connects each button once.
    tab.SetSceneDataTreeWidget(tree.get());
    tab.SetSceneDataTreeWidget(tree.get());
    EXPECT_TRUE(QObject::disconnect(line, &QToolButton::released, tree.get(), &KVRSceneDataTreeWidget::SlotAddLine));
    EXPECT_FALSE(QObject::disconnect(line, &QToolButton::released, tree.get(), &KVRSceneDataTreeWidget::SlotAddLine));
    EXPECT_TRUE(
        QObject::disconnect(polygon, &QToolButton::released, tree.get(), &KVRSceneDataTreeWidget::SlotAddPolygon));
    EXPECT_FALSE(
        QObject::disconnect(polygon, &QToolButton::released, tree.get(), &KVRSceneDataTreeWidget::SlotAddPolygon));
}

TEST_F(EditTab, EditingPaletteAndFlyToPointOpenWithTheTabsPointersAndHoldTheInterface)
{
    QList<bool> enabled;
    // Keeps every emission in order, so the two openings and the two closings can be told apart
    // further down.
    QObject::connect(&tab, &KVRControlTabWidget::SignalSetGUIEnabled, [&](bool b) { enabled << b; });
    KVRRibbonButton* edit = FindRibbonButton(&tab, QStringLiteral("编辑"));
    KVRRibbonButton* fly = FindRibbonButton(&tab, QStringLiteral("飞到坐标点"));
    ASSERT_NE(nullptr, edit);
    ASSERT_NE(nullptr, fly);
    // Ignored until the engine has started.
    edit->click();
    fly->click();
    EXPECT_TRUE(mainWindow.findChildren<QDialog*>().isEmpty());

    tab.SetEngine(&engine);
    tab.SetSceneDataTreeWidget(tree.get());
    // Gives the window a known origin for the position check: a palette 300 wide would be expected
    // at x = 40 + 150 = 190, and y = 180 lies 150 below the window's 30.
    mainWindow.move(40, 30);
    edit->click();
    fly->click();
    const QList<KVREditObjectDialog*> palettes = mainWindow.findChildren<KVREditObjectDialog*>();
    const QList<KVRFlyToPointDialog*> flights = mainWindow.findChildren<KVRFlyToPointDialog*>();
    ASSERT_EQ(1, palettes.size());
    ASSERT_EQ(1, flights.size());
    EXPECT_EQ(&engine, palettes[0]->GetEngine());
    EXPECT_EQ(tree.get(), palettes[0]->GetSceneDataTree());
    EXPECT_EQ(QPoint(40 + palettes[0]->width() / 2, 180), palettes[0]->pos());
    EXPECT_EQ(&engine, flights[0]->GetEngine());
    EXPECT_EQ(tree.get(), flights[0]->GetSceneDataTree());
    EXPECT_TRUE(flights[0]->isVisible() && flights[0]->isEnabled());
    EXPECT_EQ((QList<bool>{false, false}), enabled);

    // Each hands the interface back when it closes.
    palettes[0]->close();
    flights[0]->close();
    EXPECT_EQ((QList<bool>{false, false, true, true}), enabled);
}
