/*
 * Tree item that keeps its own kind, data pointer and permissions beside what Qt stores. Drag,
 * drop and enabled switches go straight into the Qt item flags, while the rename permission is a
 * plain member that Qt does not consult.
 */
#include "widget/kvrqtreewidgetitem.h"

namespace KVR {

KVRQTreeWidgetItem::KVRQTreeWidgetItem()
    : QTreeWidgetItem(QTreeWidgetItem::Type)
{
    Qt::ItemFlags itemFlags = flags();
    itemFlags |= Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled | Qt::ItemIsUserCheckable
        | Qt::ItemIsEnabled;
    // Editing in place and automatic tristate are cleared, so a parent's check state does not
    // follow its children by itself.
    itemFlags &= ~(Qt::ItemIsEditable | Qt::ItemIsAutoTristate | Qt::ItemNeverHasChildren);
    setFlags(itemFlags);
}

KVRQTreeWidgetItem::~KVRQTreeWidgetItem() = default;

int KVRQTreeWidgetItem::GetType() const
{
    return m_nType;
}

void KVRQTreeWidgetItem::SetType(int nType)
{
    m_nType = nType;
}

void* KVRQTreeWidgetItem::GetData() const
{
    return m_pData;
}

void KVRQTreeWidgetItem::SetData(void* pData)
{
    m_pData = pData;
}

int KVRQTreeWidgetItem::GetCheckState() const
{
    return m_nCheckState;
}

void KVRQTreeWidgetItem::SetCheckState(int nColumn, Qt::CheckState state)
{
    // The shown state changes first, so a connected tree still sees a check change and
    // propagates it.
    setCheckState(nColumn, state);
    // One value serves all columns, so the last column set wins. A click by the user changes the
    // shown state without passing here.
    m_nCheckState = state;
}

void KVRQTreeWidgetItem::SetDeletable(bool bDeletable)
{
    m_bDeletable = bDeletable;
}

bool KVRQTreeWidgetItem::IsRenamable() const
{
    return m_bRenamable;
}

void KVRQTreeWidgetItem::SetRenamable(bool bRenamable)
{
    m_bRenamable = bRenamable;
}

void KVRQTreeWidgetItem::SetDragEnabled(bool bEnabled)
{
    SetFlag(Qt::ItemIsDragEnabled, bEnabled);
}

void KVRQTreeWidgetItem::SetDropEnabled(bool bEnabled)
{
    SetFlag(Qt::ItemIsDropEnabled, bEnabled);
}

void KVRQTreeWidgetItem::SetEnabled(bool bEnabled)
{
    SetFlag(Qt::ItemIsEnabled, bEnabled);
}

void KVRQTreeWidgetItem::SetFlag(Qt::ItemFlag flag, bool bOn)
{
    setFlags(bOn ? flags() | flag : flags() & ~flag);
}

KVRQTreeWidgetItem* KVRQTreeWidgetItem::child(int nIndex) const
{
    // The qualified call reaches the base lookup that this method hides; without it the method
    // would call itself.
    return dynamic_cast<KVRQTreeWidgetItem*>(QTreeWidgetItem::child(nIndex));
}

} // namespace KVR
