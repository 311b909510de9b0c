// Drag and drop in the scene tree: layers and terrains reordered, files dropped from outside.
#include "widget/kvrscenedatatreewidget.h"

#include <QDebug>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "model/kvrtreewidgetmodel.h"
#include "widget/kvrqtreewidgetitem.h"
#include "widget/kvrtreeitemkinds.h"

namespace KVR {

// A drag may carry local files (a URI list) or rows of a Qt item view, whose internal format is
// the second one. Anything else is ignored here, before hovering or dropping comes into play.
void KVRSceneDataTreeWidget::dragEnterEvent(QDragEnterEvent* pEvent)
{
    const QMimeData* data = pEvent->mimeData();
    if (data->hasFormat(QStringLiteral("text/uri-list")) ||
        data->hasFormat(QStringLiteral("application/x-qabstractitemmodeldatalist")))
        pEvent->acceptProposedAction();
    else
        pEvent->ignore();
}

void KVRSceneDataTreeWidget::dragMoveEvent(QDragMoveEvent* pEvent)
{
    QTreeWidgetItem* item = itemAt(pEvent->pos());
    if (!item)
        qDebug() << QStringLiteral("获取当前位置的item失败");
    // The old row is repainted only when the pointer has moved to another row or off the rows, so
    // at most one row carries the hover colour.
    if (m_pDragHoverItem && m_pDragHoverItem != item)
        m_pDragHoverItem->setBackground(0, m_normalBackground);
    // Only where a drop can land: the layer and terrain roots and what lies below them.
    const bool bDropZone = item && (m_pTreeWidgetModel->FindAncestorOfKind(item, KVRIK_LAYER_ROOT) ||
                                    m_pTreeWidgetModel->FindAncestorOfKind(item, KVRIK_TERRAIN_ROOT));
    // Outside the drop zones the pointer is cleared, so a later leave or drop has nothing to
    // repaint.
    if (bDropZone) {
        item->setBackground(0, m_hoverBackground);
        m_pDragHoverItem = item;
    } else {
        m_pDragHoverItem = nullptr;
    }
}

void KVRSceneDataTreeWidget::dragLeaveEvent(QDragLeaveEvent*)
{
    RestoreHoverItem();
}

// Shared by leave and drop. It ends with a null pointer, so calling it again does nothing.
void KVRSceneDataTreeWidget::RestoreHoverItem()
{
    if (m_pDragHoverItem)
        m_pDragHoverItem->setBackground(0, m_normalBackground);
    m_pDragHoverItem = nullptr;
}

// The source is null when the drag comes from another application, and HandleDrop tells files from
// tree rows by that alone.
void KVRSceneDataTreeWidget::dropEvent(QDropEvent* pEvent)
{
    HandleDrop(pEvent, pEvent->source());
}

void KVRSceneDataTreeWidget::HandleDrop(QDropEvent* pEvent, QObject* pSource)
{
    // The highlight goes first, while the hovered row is still the one that was painted; the
    // branches below may change the tree.
    RestoreHoverItem();
    // Never accepted as a move: the view would then remove the dragged rows itself.
    if (pSource)
        DropItem(pEvent, qobject_cast<QTreeWidget*>(pSource));
    else
        DropFiles(pEvent);
}

void KVRSceneDataTreeWidget::DropItem(QDropEvent* pEvent, QTreeWidget* pSourceTree)
{
    // The dragged row is the source tree's current item, not something read from the MIME data. A
    // source that is not a tree widget casts to null and ends the drop here.
    auto* dragged = pSourceTree ? dynamic_cast<KVRQTreeWidgetItem*>(pSourceTree->currentItem()) : nullptr;
    if (!dragged) {
        qDebug() << QStringLiteral("获取当前拖动的item失败");
        return;
    }
    auto* target = dynamic_cast<KVRQTreeWidgetItem*>(itemAt(pEvent->pos()));
    if (!target) {
        qDebug() << QStringLiteral("获取当前位置的item失败");
        return;
    }
    // Only siblings can be reordered: a layer dropped on a terrain has another parent and is left
    // where it was.
    if (dragged->parent() != target->parent() || dragged == target)
        return;
    KVRQTreeWidgetItem* moved = nullptr;
    // The shared parent chooses the model call. Two features inside one layer pass the sibling
    // test, but their parent is neither root, so they return without accepting the drop.
    if (target->parent() == m_pLayerRootItem)
        moved = m_pTreeWidgetModel->MoveLayerToItem(dragged, target);
    else if (target->parent() == m_pTerrainRootItem)
        moved = m_pTreeWidgetModel->MoveTerrainToItem(dragged, target);
    else
        return;
    if (moved)
        setCurrentItem(moved);
    pEvent->setDropAction(Qt::CopyAction);
    pEvent->accept();
}

void KVRSceneDataTreeWidget::DropFiles(QDropEvent* pEvent)
{
    QStringList paths;
    for (const QUrl& url : pEvent->mimeData()->urls()) {
        // A URL that is not a local file, such as a web address, gives an empty path and is left
        // out of the list.
        const QString path = url.toLocalFile();
        qDebug() << QStringLiteral("用户选择拖拽到侧栏加载：%1").arg(path);
        if (!path.isEmpty())
            paths << path;
    }
    QTreeWidgetItem* target = itemAt(pEvent->pos());
    if (!target) {
        qDebug() << QStringLiteral("获取当前位置的item失败");
        return;
    }
    // Terrain is chosen only at or below the terrain root; a drop on any other row goes to the
    // layers.
    if (m_pTreeWidgetModel->FindAncestorOfKind(target, KVRIK_TERRAIN_ROOT)) {
        qDebug() << QStringLiteral("准备添加到地形里");
        m_pTreeWidgetModel->AddTerrainData(paths);
    } else {
        qDebug() << QStringLiteral("准备添加到图层里");
        m_pTreeWidgetModel->AddLayerData(paths);
    }
    pEvent->setDropAction(Qt::CopyAction);
    pEvent->accept();
}

} // namespace KVR
