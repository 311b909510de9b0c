#pragma once

#include <QWidget>

class QToolButton;

namespace KVR {

class KVREngine;

// The ribbon's View tab. The view control drives its full-screen, side-bar and lock buttons.
class KVRViewControlTabWidget : public QWidget
{
    Q_OBJECT

public:
    explicit KVRViewControlTabWidget(QWidget* parent = nullptr);

    void SetEngine(KVREngine* pEngine) { m_pEngine = pEngine; }
    QToolButton* GetFullScreenButton() const { return m_pFullScreenButton; }
    QToolButton* GetSidebarButton() const { return m_pSidebarButton; }
    QToolButton* GetLockVerticalViewButton() const { return m_pLockVerticalViewButton; }

    // Inverts the facade's vertical-view lock and shows the new state on the lock button.
    void UpdateLockVerticalViewButton();

private:
    KVREngine* m_pEngine = nullptr;
    QToolButton* m_pFullScreenButton;
    QToolButton* m_pSidebarButton;
    QToolButton* m_pLockVerticalViewButton;
};

} // namespace KVR
