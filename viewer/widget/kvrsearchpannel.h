#pragma once

#include <QWidget>

namespace KVR {

class KVREngine;
class KVRRenderWidget;
class KVRSearchWidget;

// The left panel's search part: place search, search in layers and route planning.
class KVRSearchPannel : public QWidget
{
    Q_OBJECT

public:
    explicit KVRSearchPannel(QWidget* parent = nullptr);

    KVRSearchWidget* GetSearchWidget() const { return m_pSearchWidget; }
    void SetEngine(KVREngine* pEngine);
    void SetRenderWidget(KVRRenderWidget* pRenderWidget) { m_pRenderWidget = pRenderWidget; }

public slots:
    // Take the position of the last right click on the globe as the route's start or end.
    void SlotSetStartPoint();
    void SlotSetEndPoint();

private:
    KVREngine* m_pEngine = nullptr;
    KVRRenderWidget* m_pRenderWidget = nullptr;
    KVRSearchWidget* m_pSearchWidget;
};

} // namespace KVR
