// The context-menu actions whose slots draw, add data or open dialogs.
#include "widget/kvrscenedatatreewidget.h"

#include <QAction>

#include "widget/kvrscenetreecontextmenu.h"

namespace KVR {

// Connects the context-menu actions to the tree's slots from a table of action and slot pairs. The
// menu has to exist before this runs, and a second run would make every click call its slot twice.
// A new action needs one more row with a slot that takes no arguments.
void KVRSceneDataTreeWidget::ConnectCommandActions()
{
    using Slot = void (KVRSceneDataTreeWidget::*)();
    KVRSceneTreeContextMenu* menu = m_pSceneTreeContextMenu.get();
    const struct
    {
        QAction* action;
        // One pointer type fits all rows because the slots have no parameters; the checked flag of
        // triggered is dropped.
        Slot slot;
    } wiring[] = {
        {menu->GetAddLineAction(), &KVRSceneDataTreeWidget::SlotAddLine},
        {menu->GetAddPolygonAction(), &KVRSceneDataTreeWidget::SlotAddPolygon},
        {menu->GetAddFolderAction(), &KVRSceneDataTreeWidget::SlotAddFeatureFolder},
        {menu->GetAddModelAction(), &KVRSceneDataTreeWidget::SlotAddModel},
        {menu->GetAddLayerAction(), &KVRSceneDataTreeWidget::SlotAddLayerOrTerrian},
        {menu->GetAddTerrainAction(), &KVRSceneDataTreeWidget::SlotAddLayerOrTerrian},
        {menu->GetCreateLayerAction(), &KVRSceneDataTreeWidget::SlotCreateLayer},
        {menu->GetUploadAction(), &KVRSceneDataTreeWidget::SlotShowCloudTargetLayerDialog},
        {menu->GetOpenAttributeTableAction(), &KVRSceneDataTreeWidget::SlotShowShpLayerProperty},
        {menu->GetPropertyStyleAction(), &KVRSceneDataTreeWidget::SlotShowFeatureFolderDialog},
        {menu->GetCreateBufferAction(), &KVRSceneDataTreeWidget::SlotCreateBuffer},
        {menu->GetViewCloudDataAction(), &KVRSceneDataTreeWidget::SlotShowCloudDialog},
        {menu->GetPropertyEditAction(), QOverload<>::of(&KVRSceneDataTreeWidget::SlotShowFeatureProperty)},
        {menu->GetLayerPropertyAction(), &KVRSceneDataTreeWidget::SlotShowLayerPropertyProperty},
    };
    // SlotAddLayerOrTerrian and NewCloudDialog read sender(), so the actions have to be connected
    // to this tree directly and not relayed through another object.
    for (const auto& entry : wiring)
        connect(entry.action, &QAction::triggered, this, entry.slot);
}

} // namespace KVR
