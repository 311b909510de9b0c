/*
 * Reshapes one long-lived menu for each click by taking a fixed set of actions in and out.
 * ResetActions restores the full layout, and the Adjust methods then trim what is there, so a
 * reset has to come before them or the cuts of an earlier click remain. Both Adjust steps can
 * follow each other: each tolerates actions that the other has already removed.
 */
#include "widget/kvrglobecontextmenu.h"

#include "ekfile.h"
#include "ekgeometry.h"
#include "eklayer.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

namespace KVR {

namespace {

QAction* NewAction(const char* text)
{
    // QMenu::clear() deletes actions that belong to the menu, so the null parent is what keeps
    // these alive across resets.
    return new QAction(QString::fromUtf8(text), nullptr);
}

QAction* NewCheckableAction(const char* text)
{
    QAction* action = NewAction(text);
    action->setCheckable(true);
    return action;
}

} // namespace

KVRGlobeContextMenu::KVRGlobeContextMenu()
    : menu(new QMenu())
    , copy(NewAction("复制"))
    , copyCoordinates(NewAction("复制坐标"))
    , cut(NewAction("剪切"))
    , deleteAction(NewAction("删除"))
    , properties(NewAction("属性"))
    , saveAs(NewAction("另存为"))
    , measureSurfaceDistance(NewAction("测量地表距离"))
    , chainage(NewAction("桩号生成"))
    , fullScreen(NewCheckableAction("全屏显示"))
    , flyAroundCentre(NewAction("绕中心飞行"))
    , setStartPoint(NewAction("设为起点"))
    , setEndPoint(NewAction("设为终点"))
    , dataDownload(NewAction("数据下载"))
{
    ResetActions();
}

KVRGlobeContextMenu::~KVRGlobeContextMenu()
{
    // The menu goes first so that it never refers to a deleted action.
    delete menu;
    for (QAction* action : {copy, copyCoordinates, cut, deleteAction, properties, saveAs, measureSurfaceDistance,
                            chainage, fullScreen, flyAroundCentre, setStartPoint, setEndPoint, dataDownload})
        delete action;
}

void KVRGlobeContextMenu::ResetActions()
{
    // clear() also deletes the separators the menu made.
    menu->clear();
    menu->addActions({copyCoordinates, fullScreen, flyAroundCentre, measureSurfaceDistance});
    menu->addSeparator();
    menu->addActions({copy, cut, saveAs, properties, setStartPoint, setEndPoint});
    menu->addSeparator();
    menu->addAction(deleteAction);
}

void KVRGlobeContextMenu::RemoveObjectActions()
{
    // The separators stay behind; by default QMenu hides those at the ends and merges neighbouring
    // ones.
    for (QAction* action : {saveAs, copy, cut, properties, deleteAction})
        menu->removeAction(action);
}

void KVRGlobeContextMenu::ExecWithoutObjectActions()
{
    RemoveObjectActions();
    menu->exec(QCursor::pos());
}

void KVRGlobeContextMenu::SetRoutePointActionsVisible(bool visible)
{
    if (visible) {
        // addAction moves an action already in the menu to the end instead of doubling it.
        menu->addAction(setStartPoint);
        menu->addAction(setEndPoint);
    } else {
        menu->removeAction(setStartPoint);
        menu->removeAction(setEndPoint);
    }
}

void KVRGlobeContextMenu::AdjustForLayer(EKC::EKLayer* layer)
{
    if (!layer)
        return;
    if (layer->GetAlias().CompareNoCase("OnServer") == 0)
        RemoveObjectActions();
    else if (layer->GetName() == EKC::EKFile::GetSystemAppDataPath() + "/Orvanta/TempSearchPosLayer.kml")
        menu->clear();
    // Reached for every non-null layer, also one that matches neither case, so the route-point
    // actions vanish whenever a layer is known.
    SetRoutePointActionsVisible(false);
}

void KVRGlobeContextMenu::AdjustForGeometryType(EKC::EKGeometry* geometry)
{
    // With a null geometry even the route-point actions stay, because the removal sits in the
    // overload for types.
    if (geometry)
        AdjustForGeometryType(geometry->GetType());
}

void KVRGlobeContextMenu::AdjustForGeometryType(int type)
{
    switch (type) {
    case EKC::EKGeometry::GEO_MULTI:
        menu->clear();
        break;
    case EKC::EKGeometry::GEO_POLYLINE:
        // Inserting before an action the menu lacks would append instead, and could make a
        // cleared menu (search results) non-empty again.
        if (Contains(copy))
            menu->insertSeparator(copy);
        break;
    case EKC::EKGeometry::GEO_POLYGON:
        // After a reset the menu starts 复制坐标, 全屏显示; the insertion makes it 复制坐标, 数据下载, 全屏显示. The
        // next reset clears it out again, as the standard layout does not contain 数据下载.
        if (Contains(fullScreen))
            menu->insertAction(fullScreen, dataDownload);
        break;
    case EKC::EKGeometry::GEO_MODEL:
        // Unlike RemoveObjectActions, this leaves 剪切 and 属性 in the menu.
        for (QAction* action : {saveAs, copy, deleteAction})
            menu->removeAction(action);
        break;
    case 405:
        // The same cut as for a server layer; running it twice for one click does no harm.
        RemoveObjectActions();
        break;
    case 409:
        menu->removeAction(saveAs);
        menu->removeAction(properties);
        break;
    default:
        break;
    }
    // Applies to every type, including those that fall to default.
    SetRoutePointActionsVisible(false);
}

bool KVRGlobeContextMenu::Contains(QAction* action) const
{
    return menu->actions().contains(action);
}

} // namespace KVR
