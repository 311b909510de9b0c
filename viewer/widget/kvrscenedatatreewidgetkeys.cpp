// Keys of the scene tree: Delete, F2 and Ctrl+C/V/X only.
#include "widget/kvrscenedatatreewidget.h"

#include <QKeyEvent>

#include "model/kvrtreewidgetmodel.h"
#include "widget/kvrqtreewidgetitem.h"

namespace KVR {

void KVRSceneDataTreeWidget::keyPressEvent(QKeyEvent* pEvent)
{
    // The base handling is skipped on purpose: arrows and typing must not move the current item.
    const int nSelected = selectedItems().size();
    if (nSelected > 1) {
        if (pEvent->key() == Qt::Key_Delete)
            SlotDeleteItem();
        return;
    }
    if (nSelected != 1)
        return;
    KVRQTreeWidgetItem* item = GetCurrentItem();
    const bool bControl = pEvent->modifiers() == Qt::ControlModifier;
    switch (pEvent->key()) {
    case Qt::Key_Delete:
        if (m_pTreeWidgetModel->CanDelete(item))
            SlotDeleteItem();
        break;
    case Qt::Key_F2:
        if (m_pTreeWidgetModel->CanRename(item))
            RenameTreeItem(item);
        break;
    case Qt::Key_C:
        if (bControl && m_pTreeWidgetModel->CanCopy(item))
            SlotCopyItem();
        break;
    case Qt::Key_V:
        if (bControl && m_pTreeWidgetModel->CanPaste(item))
            SlotPasteItem();
        break;
    case Qt::Key_X:
        if (bControl && m_pTreeWidgetModel->CanCut(item))
            SlotCutItem();
        break;
    default:
        break;
    }
}

} // namespace KVR
