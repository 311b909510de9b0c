// The Edit tab: the rectangle prepares the 3D window and the facade before it asks for its
// guide; placemarks go up as a request; lines and polygons wait for the tree.
#include "widget/kvrcontroltabwidget.h"
#include "ribbonbuttonlookup.h"
#include "widget/kvrribbonbutton.h"
#include "widget/kvrscenedatatreewidget.h"

#include "scenetreefixture.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace KVR;

namespace {

class EditTab : public SceneTreeTest::SceneTreeTest
{
protected:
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
