#pragma once

#include "control/kvroperatedialogtype.h"
#include "widget/kvrribbontabwidget.h"

namespace KVR {

class KVREngine;
class KVRRenderWidget;
class KVRRibbonButton;
class KVRSceneDataTreeWidget;

// The ribbon's Edit tab: drawing placemarks, lines, polygons and rectangles on the globe.
class KVRControlTabWidget : public KVRRibbonTabWidget
{
    Q_OBJECT

public:
    // The main window is the parent of the tab's dialogs.
    explicit KVRControlTabWidget(QWidget* pMainWindow);

    void SetEngine(KVREngine* pEngine) { m_pEngine = pEngine; }
    void SetRenderWidget(KVRRenderWidget* pRenderWidget) { m_pRenderWidget = pRenderWidget; }
    // Lines and polygons are drawn by the tree; their buttons do nothing before it is set.
    void SetSceneDataTreeWidget(KVRSceneDataTreeWidget* pTree);

signals:
    void SignalShowOperateDialog(KVROperateDialogType type);
    void SignalShowAddMarkerDialog();
    void SignalSetGUIEnabled(bool bEnabled);

public slots:
    // Starts tracking a rectangle in the 3D window and asks for its guide.
    void SlotShowAddRectangleDialog();
    // The vector editing palette, beside the main window; the rest of the interface waits for it.
    void SlotShowEditObjectDialog();
    void SlotShowFlyToPointDialog();

private:
    QWidget* m_pMainWindow;
    KVREngine* m_pEngine = nullptr;
    KVRRenderWidget* m_pRenderWidget = nullptr;
    KVRSceneDataTreeWidget* m_pSceneDataTreeWidget = nullptr;
    KVRRibbonButton* m_pDrawLineButton;
    KVRRibbonButton* m_pDrawPolygonButton;
};

} // namespace KVR
