/*
 * Spreads a check change made on one tree item down to its descendants and up to its ancestors.
 * The item-changed slot compares the item's displayed state with the one it keeps itself, and does
 * the spreading with its own connection removed. The constructor does not make that connection:
 * ConnectItemChanged() has to be called before changes spread.
 */
#include "widget/kvrexptreewidget.h"

#include "widget/kvrqtreewidgetitem.h"

#include <QHeaderView>
#include <QSignalBlocker>

namespace KVR {

KVRExpTreeWidget::KVRExpTreeWidget(QWidget* parent)
    : QTreeWidget(parent)
{
    setColumnCount(1);
    setColumnWidth(0, 280);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHeaderHidden(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
}

void KVRExpTreeWidget::ConnectItemChanged()
{
    // UniqueConnection makes repeated calls harmless; a second connection would run the slot twice
    // per change.
    connect(this, &QTreeWidget::itemChanged, this, &KVRExpTreeWidget::SlotItemChanged, Qt::UniqueConnection);
}

void KVRExpTreeWidget::DisconnectItemChanged()
{
    disconnect(this, &QTreeWidget::itemChanged, this, &KVRExpTreeWidget::SlotItemChanged);
}

// Items of the project's own type go through their own setter, because SlotItemChanged() compares
// against their GetCheckState().
void KVRExpTreeWidget::SetItemState(QTreeWidgetItem* pItem, int nColumn, Qt::CheckState state)
{
    if (auto* pKVRItem = dynamic_cast<KVRQTreeWidgetItem*>(pItem))
        pKVRItem->SetCheckState(nColumn, state);
    else
        pItem->setCheckState(nColumn, state);
}

void KVRExpTreeWidget::SetDescendantsState(QTreeWidgetItem* pItem, Qt::CheckState state)
{
    for (int i = 0; i < pItem->childCount(); ++i) {
        QTreeWidgetItem* pChild = pItem->child(i);
        if (pChild->checkState(0) != state)
            SetItemState(pChild, 0, state);
    }
    // Descends even into children that already had the state, since items below them may differ.
    for (int i = 0; i < pItem->childCount(); ++i) {
        QTreeWidgetItem* pChild = pItem->child(i);
        if (pChild->childCount() > 0)
            SetDescendantsState(pChild, state);
    }
}

// Works from the nearest parent upwards, as each level reads the result of the one below. Two of
// three children checked gives partly checked; none checked but one partly checked gives the same.
void KVRExpTreeWidget::UpdateAncestorsState(QTreeWidgetItem* pItem)
{
    for (QTreeWidgetItem* pParent = pItem->parent(); pParent; pParent = pParent->parent()) {
        const int nChildren = pParent->childCount();
        int nChecked = 0;
        int nPartial = 0;
        for (int i = 0; i < nChildren; ++i) {
            const Qt::CheckState childState = pParent->child(i)->checkState(0);
            if (childState == Qt::Checked)
                ++nChecked;
            else if (childState == Qt::PartiallyChecked)
                ++nPartial;
        }
        Qt::CheckState state = Qt::Checked;
        if (nChildren == 0 || nChecked == 0)
            state = nPartial > 0 ? Qt::PartiallyChecked : Qt::Unchecked;
        else if (nChecked < nChildren)
            state = Qt::PartiallyChecked;
        SetItemState(pParent, 0, state);
    }
}

void KVRExpTreeWidget::SlotItemChanged(QTreeWidgetItem* item, int column)
{
    auto* pItem = dynamic_cast<KVRQTreeWidgetItem*>(item);
    if (!pItem)
        return;
    const Qt::CheckState state = item->checkState(column);
    // An unchanged check state means the text or another role changed.
    if (state == pItem->GetCheckState())
        return;

    // The state changes below would otherwise re-enter this slot.
    DisconnectItemChanged();
    const bool bExpanded = item->isExpanded();
    if (bExpanded)
        item->setExpanded(false);

    pItem->SetCheckState(column, state);
    {
        // The model would look up every changed item's row, a search through its siblings the
        // first time: quadratic for a layer of many features. Nothing else listens while the
        // item-change handling is disconnected, so one repaint replaces the per-item signals.
        const QSignalBlocker blocker(model());
        SetDescendantsState(item, state);
        // Needs the item's own new state, set above, because its parent counts it.
        UpdateAncestorsState(item);
    }
    viewport()->update();

    if (bExpanded)
        item->setExpanded(true);
    // Reconnected before the signal, so check changes made by a listener spread as well.
    ConnectItemChanged();
    emit CheckedChanged(item);
}

void KVRExpTreeWidget::resizeEvent(QResizeEvent*)
{
    // The horizontal scroll bar is off, so the column has to follow the widget's width.
    setColumnWidth(0, width() - 20);
}

} // namespace KVR
