/*
 * Checks which actions the globe's context menu shows, and in what order, by flattening the live
 * menu into one string and comparing it with an expected layout. The tests trim or extend a menu
 * by geometry type, by layer or through the route-point and object switches, then flatten it
 * again. Adjustments work on what the menu holds at that moment, so the order of calls matters and
 * a reset is needed to get back to the start. The last test runs the menu's blocking event loop
 * and inspects the popup from a timer.
 */
#include "widget/kvrglobecontextmenu.h"

#include "treefixtures.h"

#include "eklayer.h"
#include "tempappdata.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace KVR;

namespace {

// The menu's actions in order, "|" for a separator.
std::string Layout(const QList<QAction*>& actions)
{
    QStringList parts;
    for (const QAction* action : actions)
        parts << (action->isSeparator() ? QStringLiteral("|") : action->text());
    // Parts are joined by single spaces, so an empty menu gives an empty string and two
    // neighbouring separators give "| |". The expected strings depend on both.
    return parts.join(QLatin1Char(' ')).toStdString();
}

std::string Layout(const KVRGlobeContextMenu& menu)
{
    return Layout(menu.menu->actions());
}

// Eleven of the thirteen actions; chainage and dataDownload exist but start outside the menu.
const std::string kStandard = "复制坐标 全屏显示 绕中心飞行 测量地表距离 | 复制 剪切 另存为 属性 设为起点 设为终点 | 删除";
// The standard layout once an adjustment took the route-point actions out.
const std::string kAdjusted = "复制坐标 全屏显示 绕中心飞行 测量地表距离 | 复制 剪切 另存为 属性 | 删除";
// Only the object and route-point actions go. Both separators stay behind, hence the "| |" at the
// end.
const std::string kNoObjects = "复制坐标 全屏显示 绕中心飞行 测量地表距离 | |";

// Builds the path inside the test's own application data directory. The layer rule compares the
// whole path, so the same file name under another directory does not count as the search layer.
std::string SearchLayerName(const TestSupport::TempAppData& appData)
{
    return (appData.Path() + QStringLiteral("/Orvanta/TempSearchPosLayer.kml")).toStdString();
}

} // namespace

TEST(GlobeContextMenu, StartsWithTheStandardLayoutAndAllThirteenActions)
{
    KVRGlobeContextMenu menu;
    EXPECT_EQ(Layout(menu), kStandard);

    // Pairs each action with its text, so a failure names the action through SCOPED_TRACE.
    struct Named
    {
        QAction* action;
        const char* text;
    };
    const Named actions[] = {{menu.copy, "复制"},
                             {menu.copyCoordinates, "复制坐标"},
                             {menu.cut, "剪切"},
                             {menu.deleteAction, "删除"},
                             {menu.properties, "属性"},
                             {menu.saveAs, "另存为"},
                             {menu.measureSurfaceDistance, "测量地表距离"},
                             {menu.chainage, "桩号生成"},
                             {menu.fullScreen, "全屏显示"},
                             {menu.flyAroundCentre, "绕中心飞行"},
                             {menu.setStartPoint, "设为起点"},
                             {menu.setEndPoint, "设为终点"},
                             {menu.dataDownload, "数据下载"}};
    for (const Named& n : actions) {
        SCOPED_TRACE(n.text);
        ASSERT_NE(n.action, nullptr);
        EXPECT_EQ(n.action->text().toStdString(), n.text);
        // Comparing with menu.fullScreen makes this one line check both that full screen is
        // checkable and that the other twelve are not.
        EXPECT_EQ(n.action->isCheckable(), n.action == menu.fullScreen);
        EXPECT_FALSE(n.action->isChecked());
        // Without a parent an action is not deleted by Qt's object tree, so it can leave the menu
        // and be put back later.
        EXPECT_EQ(n.action->parent(), nullptr);
    }
    EXPECT_FALSE(menu.menu->actions().contains(menu.chainage));
    EXPECT_FALSE(menu.menu->actions().contains(menu.dataDownload));
}

TEST(GlobeContextMenu, GeometryTypeTrimsTheMenu)
{
    struct Case
    {
        int nType;
        bool bCodeForm; // no geometry class for the type: the type-code overload
        std::string layout;
    };
    // A polyline gains a second separator after the first group, a polygon gains dataDownload
    // after the first action, and GEO_MULTI empties the menu, separators included.
    const Case cases[] = {
        {EKC::EKGeometry::GEO_MULTI, false, ""},
        {EKC::EKGeometry::GEO_POLYLINE, false, "复制坐标 全屏显示 绕中心飞行 测量地表距离 | | 复制 剪切 另存为 属性 | 删除"},
        {EKC::EKGeometry::GEO_POLYGON, false, "复制坐标 数据下载 全屏显示 绕中心飞行 测量地表距离 | 复制 剪切 另存为 属性 | 删除"},
        {EKC::EKGeometry::GEO_MODEL, false, "复制坐标 全屏显示 绕中心飞行 测量地表距离 | 剪切 属性 |"},
        {405, true, kNoObjects},
        {409, true, "复制坐标 全屏显示 绕中心飞行 测量地表距离 | 复制 剪切 | 删除"},
        {EKC::EKGeometry::GEO_POINT, false, kAdjusted},
        {EKC::EKGeometry::GEO_MARKER, false, kAdjusted},
        {EKC::EKGeometry::GEO_MODEL_LOD, false, kAdjusted},
        {406, true, kAdjusted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nType);
        // A new menu for each case, because adjustments add up and an earlier trim would show in
        // the next layout.
        KVRGlobeContextMenu menu;
        if (c.bCodeForm) {
            menu.AdjustForGeometryType(c.nType);
        } else {
            std::unique_ptr<EKC::EKGeometry> geometry(TreeTest::MakeGeometry(c.nType));
            // Guards the case itself: if the fixture built another type, the layout below would be
            // checked against the wrong rule.
            ASSERT_EQ(geometry->GetType(), c.nType);
            menu.AdjustForGeometryType(geometry.get());
        }
        EXPECT_EQ(Layout(menu), c.layout);
    }

    KVRGlobeContextMenu menu;
    // A null geometry changes nothing, so even the route-point actions stay, which the point and
    // marker cases lose.
    menu.AdjustForGeometryType(static_cast<EKC::EKGeometry*>(nullptr));
    EXPECT_EQ(Layout(menu), kStandard);
}

TEST(GlobeContextMenu, LayerTrimsTheMenu)
{
    TestSupport::TempAppData appData;
    const std::string searchLayer = SearchLayerName(appData);
    struct Case
    {
        const char* alias;
        std::string name;
        std::string layout;
    };
    // The alias must match as a whole but in either case: "ONSERVER" counts, "OnServer2" and
    // "Server" do not. The path must match exactly, so a lower-case file name or an added ".bak"
    // gets the ordinary trim.
    const Case cases[] = {
        {"OnServer", "/data/a.kml", kNoObjects},
        {"onserver", "/data/a.kml", kNoObjects},
        {"ONSERVER", "/data/a.kml", kNoObjects},
        {"OnServer2", "/data/a.kml", kAdjusted},
        {"Server", "/data/a.kml", kAdjusted},
        {"", "/data/a.kml", kAdjusted},
        {"", searchLayer, ""},
        // The server rule comes first.
        {"OnServer", searchLayer, kNoObjects},
        {"", "/data/Orvanta/TempSearchPosLayer.kml", kAdjusted},
        {"", (appData.Path() + QStringLiteral("/Orvanta/tempsearchposlayer.kml")).toStdString(), kAdjusted},
        {"", searchLayer + ".bak", kAdjusted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.alias) + " " + c.name);
        EKC::EKLayer layer(nullptr, c.name);
        layer.SetAlias(c.alias);
        KVRGlobeContextMenu menu;
        menu.AdjustForLayer(&layer);
        EXPECT_EQ(Layout(menu), c.layout);
    }

    KVRGlobeContextMenu menu;
    menu.AdjustForLayer(nullptr);
    EXPECT_EQ(Layout(menu), kStandard);
}

// The main window adjusts for the layer, then for the geometry: a trimmed menu must not grow back.
TEST(GlobeContextMenu, LayerThenGeometryAdjustments)
{
    TestSupport::TempAppData appData;
    struct Case
    {
        const char* alias;
        std::string name;
        int nType;
        std::string layout;
    };
    // An emptied menu stays empty even for a polygon, which otherwise adds dataDownload. On a
    // server layer the polygon still adds it, while the polyline adds no second separator.
    const Case cases[] = {
        {"", SearchLayerName(appData), EKC::EKGeometry::GEO_POLYGON, ""},
        {"", SearchLayerName(appData), EKC::EKGeometry::GEO_POLYLINE, ""},
        {"", SearchLayerName(appData), EKC::EKGeometry::GEO_MARKER, ""},
        {"OnServer", "/data/a.kml", EKC::EKGeometry::GEO_POLYLINE, kNoObjects},
        {"OnServer", "/data/a.kml", EKC::EKGeometry::GEO_POLYGON, "复制坐标 数据下载 全屏显示 绕中心飞行 测量地表距离 | |"},
        {"OnServer", "/data/a.kml", EKC::EKGeometry::GEO_MODEL, kNoObjects},
        {"", "/data/a.kml", EKC::EKGeometry::GEO_MODEL, "复制坐标 全屏显示 绕中心飞行 测量地表距离 | 剪切 属性 |"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.alias) + " " + c.name + " " + std::to_string(c.nType));
        EKC::EKLayer layer(nullptr, c.name);
        layer.SetAlias(c.alias);
        std::unique_ptr<EKC::EKGeometry> geometry(TreeTest::MakeGeometry(c.nType));
        KVRGlobeContextMenu menu;
        menu.AdjustForLayer(&layer);
        menu.AdjustForGeometryType(geometry.get());
        EXPECT_EQ(Layout(menu), c.layout);
        // QMenu::isEmpty() ignores separators, whereas an empty string means that not even a
        // separator is left. They agree here because each non-empty layout holds at least one
        // action.
        EXPECT_EQ(menu.menu->isEmpty(), c.layout.empty());
    }
}

TEST(GlobeContextMenu, ResetRestoresTheStandardLayoutAfterEveryTrim)
{
    TestSupport::TempAppData appData;
    EKC::EKLayer searchLayer(nullptr, SearchLayerName(appData));
    KVRGlobeContextMenu menu;
    // Kept to prove after the resets that the menu holds the same object and not a new action with
    // the same text.
    QAction* const fullScreen = menu.fullScreen;
    fullScreen->setChecked(true);
    // 302 and 303 come twice, so their trims are also tried on a menu that has been trimmed and
    // reset before.
    for (int nType : {1, 302, 303, 305, 405, 409, 302, 303}) {
        SCOPED_TRACE(nType);
        menu.AdjustForGeometryType(nType);
        menu.ResetActions();
        EXPECT_EQ(Layout(menu), kStandard);
    }
    menu.AdjustForLayer(&searchLayer);
    menu.ResetActions();
    EXPECT_EQ(Layout(menu), kStandard);
    // This moves the route-point actions to the end, so the reset has to put them back in the
    // middle group, not merely make them present.
    menu.SetRoutePointActionsVisible(true);
    menu.ResetActions();
    EXPECT_EQ(Layout(menu), kStandard);
    // The same actions throughout, so the main window's connections hold; the check mark stays.
    EXPECT_EQ(menu.menu->actions().at(1), fullScreen);
    EXPECT_TRUE(fullScreen->isChecked());
}

TEST(GlobeContextMenu, RouteAndObjectActionsComeAndGo)
{
    KVRGlobeContextMenu menu;
    menu.RemoveObjectActions();
    EXPECT_EQ(Layout(menu), "复制坐标 全屏显示 绕中心飞行 测量地表距离 | 设为起点 设为终点 |");
    // A second removal finds nothing to take out and must leave the layout as it is.
    menu.RemoveObjectActions();
    EXPECT_EQ(Layout(menu), "复制坐标 全屏显示 绕中心飞行 测量地表距离 | 设为起点 设为终点 |");

    menu.ResetActions();
    menu.SetRoutePointActionsVisible(true);
    // Showing the actions moves them from the middle group to the end of the menu. Repeating the
    // call must not add them twice.
    EXPECT_EQ(Layout(menu), "复制坐标 全屏显示 绕中心飞行 测量地表距离 | 复制 剪切 另存为 属性 | 删除 设为起点 设为终点");
    menu.SetRoutePointActionsVisible(true);
    EXPECT_EQ(Layout(menu), "复制坐标 全屏显示 绕中心飞行 测量地表距离 | 复制 剪切 另存为 属性 | 删除 设为起点 设为终点");
    menu.SetRoutePointActionsVisible(false);
    EXPECT_EQ(Layout(menu), kAdjusted);
    menu.SetRoutePointActionsVisible(false);
    EXPECT_EQ(Layout(menu), kAdjusted);

    // The route planner brings them back after an adjustment took them out.
    menu.AdjustForGeometryType(EKC::EKGeometry::GEO_POLYGON);
    menu.SetRoutePointActionsVisible(true);
    EXPECT_EQ(Layout(menu), "复制坐标 数据下载 全屏显示 绕中心飞行 测量地表距离 | 复制 剪切 另存为 属性 | 删除 设为起点 设为终点");
    // The point adjustment takes the route-point actions out again but leaves the dataDownload
    // entry that the polygon added; only a reset would remove it.
    menu.AdjustForGeometryType(EKC::EKGeometry::GEO_POINT);
    EXPECT_EQ(Layout(menu), "复制坐标 数据下载 全屏显示 绕中心飞行 测量地表距离 | 复制 剪切 另存为 属性 | 删除");
}

TEST(GlobeContextMenu, ExecWithoutObjectActionsShowsTheRestAtTheCursor)
{
    KVRGlobeContextMenu menu;
    const QPoint cursor(120, 90);
    QCursor::setPos(cursor);

    QWidget* popup = nullptr;
    std::string shown;
    QPoint shownAt;
    QTimer poll;
    // ExecWithoutObjectActions() blocks in the menu's own event loop, so the popup can only be
    // examined from a timer that fires inside that loop.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* active = QApplication::activePopupWidget();
        // No popup is open yet, so wait for the next tick.
        if (!active)
            return;
        popup = active;
        // Layout and position are read before close(), while the menu is still on screen.
        shown = Layout(active->actions());
        shownAt = active->pos();
        poll.stop();
        active->close();
    });
    poll.start(5);
    // A failure must not leave the test hanging in the menu's event loop.
    QTimer::singleShot(5000, menu.menu, &QMenu::close);
    // Returns once the poll or the five-second fallback has closed the menu.
    menu.ExecWithoutObjectActions();

    // If the poll saw no popup, this pointer is still null and the check fails.
    EXPECT_EQ(popup, menu.menu);
    EXPECT_EQ(shown, "复制坐标 全屏显示 绕中心飞行 测量地表距离 | 设为起点 设为终点 |");
    EXPECT_EQ(shownAt, QCursor::pos());
    EXPECT_FALSE(menu.menu->isVisible());
}
