#pragma once

class QAction;
class QMenu;

namespace EKC {
class EKGeometry;
class EKLayer;
} // namespace EKC

namespace KVR {

// The 3D view's right-click menu and its thirteen actions, trimmed to fit what was clicked.
// The main window keeps one as a member, connects the actions and runs the menu. The pointers
// never change; the record owns the menu and the actions (created without a parent).
class KVRGlobeContextMenu
{
public:
    // Creates the menu and the actions, laid out as ResetActions does.
    KVRGlobeContextMenu();
    ~KVRGlobeContextMenu();
    KVRGlobeContextMenu(const KVRGlobeContextMenu&) = delete;
    KVRGlobeContextMenu& operator=(const KVRGlobeContextMenu&) = delete;

    // Clears the menu and adds the standard layout:
    // 复制坐标, 全屏显示, 绕中心飞行, 测量地表距离 | 复制, 剪切, 另存为, 属性, 设为起点, 设为终点 | 删除.
    void ResetActions();
    // Removes 另存为, 复制, 剪切, 属性 and 删除; actions not in the menu are skipped.
    void RemoveObjectActions();
    // Removes the object actions and runs the menu modally at the cursor.
    void ExecWithoutObjectActions();
    // true appends 设为起点 and 设为终点 at the end of the menu, false removes them.
    void SetRoutePointActionsVisible(bool visible);
    // Trims for the layer holding the clicked feature: a server layer (alias "OnServer", any
    // case) loses the object actions, the search-result layer empties the menu. Null: no change.
    void AdjustForLayer(EKC::EKLayer* layer);
    // Trims for the clicked feature's geometry type (EKGeometry::GetType). Null: no change.
    void AdjustForGeometryType(EKC::EKGeometry* geometry);
    void AdjustForGeometryType(int type);

    QMenu* const menu;
    QAction* const copy;
    QAction* const copyCoordinates;
    QAction* const cut;
    QAction* const deleteAction;
    QAction* const properties;
    QAction* const saveAs;
    QAction* const measureSurfaceDistance;
    QAction* const chainage;
    QAction* const fullScreen; // checkable
    QAction* const flyAroundCentre;
    QAction* const setStartPoint;
    QAction* const setEndPoint;
    QAction* const dataDownload;

private:
    bool Contains(QAction* action) const;
};

} // namespace KVR
