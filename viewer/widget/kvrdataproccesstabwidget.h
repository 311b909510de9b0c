#pragma once

#include <QWidget>

namespace KVR {

class KVREngine;
class KVRRenderWidget;

// The ribbon's Tools tab: data processing and engineering tools.
class KVRDataProccessTabWidget : public QWidget
{
    Q_OBJECT

public:
    explicit KVRDataProccessTabWidget(QWidget* parent = nullptr);

    void SetEngine(KVREngine* pEngine) { m_pEngine = pEngine; }
    void SetRenderWidget(KVRRenderWidget* pRenderWidget) { m_pRenderWidget = pRenderWidget; }

public slots:
    // Asks for the road centre line of the chainage.
    void ShowTargetPolylineDialog();

private:
    KVREngine* m_pEngine = nullptr;
    KVRRenderWidget* m_pRenderWidget = nullptr;
};

} // namespace KVR
