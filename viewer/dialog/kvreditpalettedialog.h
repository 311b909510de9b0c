#pragma once

#include <QDialog>
#include <QList>
#include <QString>

class QBoxLayout;
class QCloseEvent;
class QTextEdit;
class QToolButton;

namespace KVR {

class KVREngine;
class KVRRenderWidget;
class KVRSceneDataTreeWidget;

// What the vector and model editing palettes share: their look, tool buttons and guide, the
// tool state they write into the engine facade, the main window's pick handling they hold
// while open, and one end however they are closed (close button, Escape, a parent's request).
class KVREditPaletteDialog : public QDialog
{
    Q_OBJECT

public:
    KVREngine* GetEngine() const { return m_pEngine; }
    KVRRenderWidget* GetRenderWidget() const { return m_pRenderWidget; }
    KVRSceneDataTreeWidget* GetSceneDataTree() const { return m_pSceneDataTree; }
    const QList<QToolButton*>& GetToolButtons() const { return m_listToolButton; }
    QString GetGuideText() const;
    // -1 until the user presses a tool.
    int GetCurrentTool() const { return m_nCurrentTool; }

    void reject() override;

public slots:
    virtual void SlotDoEdit(int nTool) = 0;

signals:
    void SignalSetGUIEnabled(bool bEnabled);
    void SignalRecordUserOperation(QString strOperation, QString strStatus, QString strTarget);

protected:
    KVREditPaletteDialog(KVREngine* pEngine, QWidget* parent);

    void closeEvent(QCloseEvent* event) override;
    // The palette's own end; runs once, before the interface is handed back.
    virtual void EndEditing() = 0;
    // EndEditing, the window's pick slot back, the interface enabled, closed and deleted.
    void FinishEditing();

    // A 30 by 30 button with the icon ":/Images/kvr_icon/operate/<strIcon>", appended to the
    // row and to the tool buttons; its click chooses the next tool index.
    void AddToolButton(const QString& strTip, const QString& strIcon, QBoxLayout* pRow);
    // Shows the current tool's button pressed and every other released.
    void PressToolButton();
    void ShowGuide(const QString& strText);

    // The 3D window's mouse action (once there is a window) and the facade's tool mode.
    void SetTool(int nAction, int nToolMode);
    void ClearRenderSelection();
    void UnlockEditSelection();
    // Takes the render widget's picks from the main window (when the parent is one) and turns
    // off the window's highlighted feature.
    void SuspendMainWindowPick();

    KVREngine* m_pEngine;
    KVRRenderWidget* m_pRenderWidget = nullptr;
    QWidget* m_pMainWindow;
    KVRSceneDataTreeWidget* m_pSceneDataTree = nullptr;
    int m_nCurrentTool = -1;
    QList<QToolButton*> m_listToolButton;
    QTextEdit* m_pGuideTextEdit = nullptr;

private:
    bool m_bFinished = false;
};

} // namespace KVR
