#pragma once

#include <QTreeWidgetItem>

namespace KVR {

// Tree item carrying an item kind, the engine object it stands for and a cached check state.
class KVRQTreeWidgetItem : public QTreeWidgetItem
{
public:
    KVRQTreeWidgetItem();
    ~KVRQTreeWidgetItem() override;

    int GetType() const;
    void SetType(int nType);
    // The engine object (EKLayer, EKTerrain, EKFeatureFolder or EKFeature by kind); not owned.
    void* GetData() const;
    void SetData(void* pData);
    // The cached state, not necessarily the state shown.
    int GetCheckState() const;
    // Sets the shown check state of the column and caches it.
    void SetCheckState(int nColumn, Qt::CheckState state);
    void SetDeletable(bool bDeletable);
    bool IsRenamable() const;
    void SetRenamable(bool bRenamable);
    void SetDragEnabled(bool bEnabled);
    void SetDropEnabled(bool bEnabled);
    void SetEnabled(bool bEnabled);
    // The child at the index; null when out of range or not an item of this class.
    KVRQTreeWidgetItem* child(int nIndex) const;

private:
    void SetFlag(Qt::ItemFlag flag, bool bOn);

    int m_nType = 0;
    bool m_bDeletable = true;
    bool m_bRenamable = true;
    void* m_pData = nullptr;
    int m_nCheckState = Qt::Unchecked;
};

} // namespace KVR
