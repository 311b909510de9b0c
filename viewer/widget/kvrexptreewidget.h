#pragma once

#include <QTreeWidget>

namespace KVR {

// One-column tree of KVRQTreeWidgetItem that keeps parent and child check states consistent.
class KVRExpTreeWidget : public QTreeWidget
{
    Q_OBJECT

public:
    explicit KVRExpTreeWidget(QWidget* parent = nullptr);

    void ConnectItemChanged();
    void DisconnectItemChanged();
    // Sets every ancestor of the item checked, partly checked or unchecked as its children are.
    static void UpdateAncestorsState(QTreeWidgetItem* pItem);

signals:
    // Emitted once per user check change, after it has been propagated.
    void CheckedChanged(QTreeWidgetItem* pItem);

public slots:
    void SlotItemChanged(QTreeWidgetItem* item, int column);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    static void SetItemState(QTreeWidgetItem* pItem, int nColumn, Qt::CheckState state);
    static void SetDescendantsState(QTreeWidgetItem* pItem, Qt::CheckState state);
};

} // namespace KVR
