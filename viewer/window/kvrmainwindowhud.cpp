// The HUD tool bar's commands, its Alt+1..4 shortcuts, Esc and the full-screen toggle.
#include "window/kvrmainwindow.h"

#include <QAbstractButton>
#include <QKeyEvent>

#include "ek3dwindow.h"
#include "ekglobe3dscene.h"
#include "ekglobe3dwindow.h"
#include "ekhudpanel.h"
#include "ekrenderargs.h"
#include "engine/kvrengine.h"
#include "widget/kvrrenderwidget.h"
#include "widget/kvrribboncontrolwidget.h"
#include "widget/kvrscenedatatreewidget.h"
#include "widget/kvrviewcontroltabwidget.h"
#include "widget/kvrvivov3atabwidget.h"

namespace KVR {

// Turns keys and HUD button names into tool actions. Alt with a digit leaves keyPressEvent as a
// signal carrying the key; SlotCtrlCombineShortCutKey maps such a key to one of the button names
// that SlotRenderWidgetHudButtonClicked also understands. Esc only emits a signal and changes no
// window state here, and SlotCancelFullScreen feeds a passed-in key event through the same
// handler.
void KVRMainWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        emit SignalCancelFullScreen();
    // An exact comparison: Alt+Shift+1 does not match, nor does a keypad digit where Qt adds
    // KeypadModifier.
    if (event->modifiers() == Qt::AltModifier) {
        const int key = event->key();
        if (key == Qt::Key_1 || key == Qt::Key_2 || key == Qt::Key_3 || key == Qt::Key_4)
            emit SignalCtrlCombineKeyPress(static_cast<Qt::Key>(key));
    }
}

void KVRMainWindow::SlotCancelFullScreen(QKeyEvent* event)
{
    keyPressEvent(event);
}

void KVRMainWindow::SlotCtrlCombineShortCutKey(Qt::Key key)
{
    // The shortcuts follow the tool bar: while it is missing or hidden, they do nothing.
    if (!m_pEngine->hudToolBar || !m_pEngine->hudToolBar->IsVisible())
        return;
    switch (key) {
    case Qt::Key_1:
        emit SignalToolbarShortCut("marker");
        m_pRenderWidget->LoadEngineCursor(0);
        break;
    case Qt::Key_2:
        emit SignalToolbarShortCut("line");
        break;
    case Qt::Key_3:
        emit SignalToolbarShortCut("polygon");
        break;
    case Qt::Key_4:
        emit SignalToolbarShortCut("select");
        break;
    default:
        break;
    }
}

void KVRMainWindow::SlotRenderWidgetHudButtonClicked(EKString strButtonName)
{
    if (strButtonName == "navigate") {
        if (m_pEngine->window)
            m_pEngine->window->SetAction(EKC::EKEA_NONE);
        emit SignalRecordUserOperation(QStringLiteral("0208"), QString(), QString());
    } else if (strButtonName == "line") {
        m_pSceneDataTreeWidget->SlotAddLine();
    } else if (strButtonName == "polygon") {
        m_pSceneDataTreeWidget->SlotAddPolygon();
    } else if (strButtonName == "select") {
        SlotShowOperateDialog(OperateSelectObject);
        // Set after the guide has opened, so that EKEA_SELECT is the action left in force whatever
        // the guide did.
        if (m_pEngine->window)
            m_pEngine->window->SetAction(EKC::EKEA_SELECT);
        if (m_pEngine->scene)
            m_pEngine->scene->GetRenderArgs()->SetEditSelectLocked(false);
        emit SignalRecordUserOperation(QStringLiteral("0209"), QString(), QString());
    } else if (strButtonName == "marker") {
        // Raised before the dialog is opened, so the flag already holds while
        // SlotShowAddMarkerDialog runs.
        m_pEngine->skipNextSelect = true;
        m_pRibbonControlWidget->m_pVivov3ATabWidget->SlotShowAddMarkerDialog();
    } else if (strButtonName == "model") {
        m_pSceneDataTreeWidget->SlotAddModel();
    }
}

void KVRMainWindow::SlotSetFullScreen()
{
    // Leaving goes through the signal, entering through a click on the ribbon's button, so the
    // button's own handler runs as if the user had pressed it.
    if (isFullScreen())
        emit SignalCancelFullScreen();
    else
        m_pRibbonControlWidget->m_pViewControlTabWidget->GetFullScreenButton()->click();
}

} // namespace KVR
