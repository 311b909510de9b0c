#pragma once

#include <QWidget>

namespace KVR {

class KVREngine;

// Place search of the search panel: the result list, its paging and the result layer.
class KVRSearchWidget : public QWidget
{
    Q_OBJECT

public:
    explicit KVRSearchWidget(QWidget* parent = nullptr);

    void SetEngine(KVREngine* pEngine) { m_pEngine = pEngine; }

public slots:
    // Clears the result list, the paging text and the result layer.
    void SlotClearSearchResultAndLayer();

private:
    KVREngine* m_pEngine = nullptr;
};

} // namespace KVR
