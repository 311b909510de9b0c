#pragma once

#include <QWidget>

class QToolButton;
class QVBoxLayout;

namespace KVR {

class KVREngine;
class KVRRenderWidget;
class KVRSceneDataTreeWidget;

// The left panel's scene part: the scene data tree below a title button that folds it.
class KVRSceneDataPanel : public QWidget
{
    Q_OBJECT

public:
    explicit KVRSceneDataPanel(QWidget* parent = nullptr);

    // Folds the panel to its title or unfolds it.
    void SetCollapsed(bool bCollapse);
    bool IsCollapsed() const { return m_bCollapsed; }
    KVRSceneDataTreeWidget* GetTreeWidget() const { return m_pTreeWidget; }
    QToolButton* GetTitleButton() const { return m_pTitleButton; }
    void SetEngine(KVREngine* pEngine);
    void SetRenderWidget(KVRRenderWidget* pRenderWidget);

private:
    QToolButton* m_pTitleButton;
    QVBoxLayout* m_pLayout;
    bool m_bCollapsed = false;
    KVRSceneDataTreeWidget* m_pTreeWidget;
    KVREngine* m_pEngine = nullptr;
    KVRRenderWidget* m_pRenderWidget = nullptr;
};

} // namespace KVR
