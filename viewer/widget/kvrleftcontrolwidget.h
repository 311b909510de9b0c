#pragma once

#include <QWidget>

namespace KVR {

class KVREngine;
class KVRRenderWidget;
class KVRSceneDataPanel;
class KVRSearchPannel;

// The left side panel: the search panel above the scene data panel.
class KVRLeftControlWidget : public QWidget
{
    Q_OBJECT

public:
    explicit KVRLeftControlWidget(QWidget* parent = nullptr);

    KVRSceneDataPanel* GetSceneDataPanel() const { return m_pSceneDataPanel; }
    KVRSearchPannel* GetSearchPannel() const { return m_pSearchPannel; }
    void SetRenderWidget(KVRRenderWidget* pRenderWidget);
    void SetEngine(KVREngine* pEngine);

private:
    KVRSearchPannel* m_pSearchPannel;
    KVRSceneDataPanel* m_pSceneDataPanel;
};

} // namespace KVR
