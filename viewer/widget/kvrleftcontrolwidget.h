#pragma once

#include <QWidget>

namespace KVR {

class KVREngine;
class KVRMessageWebView;
class KVRRenderWidget;
class KVRSceneDataPanel;
class KVRSearchPannel;

// The left side panel: the scene data panel above the search panel in a splitter, the
// advertisement panel below them. At most one of the two panels is folded at a time.
class KVRLeftControlWidget : public QWidget
{
    Q_OBJECT

public:
    explicit KVRLeftControlWidget(QWidget* parent = nullptr);

    KVRSceneDataPanel* GetSceneDataPanel() const { return m_pSceneDataPanel; }
    KVRSearchPannel* GetSearchPannel() const { return m_pSearchPannel; }
    KVRMessageWebView* GetAdvertPanel() const { return m_pAdvertPanel; }
    // Both hand the object on to the two panels.
    void SetRenderWidget(KVRRenderWidget* pRenderWidget);
    void SetEngine(KVREngine* pEngine);

private slots:
    // Each folds or unfolds its panel and disables the other title while folded; nothing
    // happens while the other panel is folded.
    void SlotSceneDataWidgetTitleClicked();
    void SlotSearchWidgetTitleClicked();

private:
    KVRSearchPannel* m_pSearchPannel;
    KVRSceneDataPanel* m_pSceneDataPanel;
    KVREngine* m_pEngine = nullptr;
    KVRRenderWidget* m_pRenderWidget = nullptr;
    KVRMessageWebView* m_pAdvertPanel;
};

} // namespace KVR
