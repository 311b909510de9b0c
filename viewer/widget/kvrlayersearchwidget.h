#pragma once

#include <QWidget>

class QTreeWidgetItem;

namespace KVR {

class KVREngine;

// Search inside the loaded layers, a tab of the search panel.
class KVRLayerSearchWidget : public QWidget
{
    Q_OBJECT

public:
    explicit KVRLayerSearchWidget(QWidget* parent = nullptr);

    void SetEngine(KVREngine* pEngine) { m_pEngine = pEngine; }

signals:
    // A result's visibility changed here; the scene tree mirrors it.
    void SignalTreeItemSynByItemCheckedChanged(QTreeWidgetItem* pItem);

private:
    KVREngine* m_pEngine = nullptr;
};

} // namespace KVR
