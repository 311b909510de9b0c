#pragma once

#include <QObject>
#include <QString>

namespace KVR {

class KVREngine;
class KVRMainWindow;

// Switches how the main window shows the 3D view: map full screen and back, the stereo split
// screens, the left side panel, and the interface while a tool dialog works. Rendering is
// paused while the widgets change.
class KVRViewControl : public QObject
{
    Q_OBJECT

public:
    explicit KVRViewControl(QObject* parent = nullptr);

    void SetEngine(KVREngine* pEngine);
    void SetMainWindow(KVRMainWindow* pMainWindow);
    // Connects the View tab's buttons and the main window's signals, then shows the left panel.
    void InitConnect();
    // Shows the left panel when it is hidden, hides it otherwise.
    void SwitchSidebar();

signals:
    void SignalRecordUserOperation(QString strOperation, QString strStatus, QString strTarget);

private slots:
    void SlotFullScreen();
    void SlotCancelFullScreen();
    void SlotSplitScreenLeftAndRight();
    void SlotSplitScreenUpAndDown();
    void SlotSidebarControl();
    void SlotSetGUIEnabled(bool bEnabled);

private:
    bool IsHudToolBarVisible() const;
    void SplitScreen(int nStereoMode);
    void Record(const QString& strOperation);

    bool m_bWasMaximized;
    bool m_bSidebarHidden;
    bool m_bHudToolBarVisible;
    KVREngine* m_pEngine;
    KVRMainWindow* m_pMainWindow;
};

} // namespace KVR
