/*
 * Common base of the editing palettes: it owns the tool buttons and the guide text, passes actions
 * and modes to the engine, and takes selection over from the main window while open. A button
 * click calls the derived SlotDoEdit with the button's number. Closing by whatever route ends in
 * FinishEditing, which lets the derived class clean up through EndEditing and then gives selection
 * back.
 */
#include "dialog/kvreditpalettedialog.h"

#include "engine/kvrengine.h"
#include "widget/kvrrenderwidget.h"
#include "window/kvrmainwindow.h"

#include "ekglobe3dscene.h"
#include "ekglobe3dwindow.h"
#include "ekrenderargs.h"
#include "ekrenderselection.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QIcon>
#include <QTextEdit>
#include <QToolButton>

namespace KVR {

KVREditPaletteDialog::KVREditPaletteDialog(KVREngine* pEngine, QWidget* parent)
    : QDialog(parent)
    , m_pEngine(pEngine)
    , m_pMainWindow(parent)
{
    setStyleSheet(QStringLiteral(
        "QWidget{background-color:#ffffff;font-size:13px; font-family:'Microsoft YaHei';color:#666666;}"
        "QToolButton{border:0px;}QToolButton:hover,pressed{background-color:#c4c4c4;}"
        "QTextEdit{background:#f0f0f0;border:0px solid #828790;color:#555555;}"));
    setWindowFlags(Qt::WindowFlags(0x8000007));
    setObjectName(QStringLiteral("EditObjectDialog"));
    // The dialog deletes itself after closing, so it must be created on the heap and not used by
    // its owner afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    m_pGuideTextEdit = new QTextEdit(this);
    m_pGuideTextEdit->setReadOnly(true);
}

QString KVREditPaletteDialog::GetGuideText() const
{
    return m_pGuideTextEdit->toPlainText();
}

void KVREditPaletteDialog::AddToolButton(const QString& strTip, const QString& strIcon, QBoxLayout* pRow)
{
    auto* button = new QToolButton(this);
    button->setToolTip(strTip);
    button->setIcon(QIcon(QStringLiteral(":/Images/kvr_icon/operate/") + strIcon));
    button->setIconSize(QSize(30, 30));
    button->setFixedSize(30, 30);
    // The number is the list size before appending, captured by value: the first button added is
    // tool 0, the second tool 1.
    const int n = m_listToolButton.size();
    connect(button, &QToolButton::clicked, this, [this, n] { SlotDoEdit(n); });
    m_listToolButton << button;
    pRow->addWidget(button);
}

void KVREditPaletteDialog::PressToolButton()
{
    for (int i = 0; i < m_listToolButton.size(); ++i) {
        const bool current = i == m_nCurrentTool;
        m_listToolButton[i]->setDown(current);
        m_listToolButton[i]->setStyleSheet(current ? QStringLiteral("QToolButton{background-color:#c4c4c4;}")
                                                   : QStringLiteral("QToolButton{border:0px;}"));
    }
}

void KVREditPaletteDialog::ShowGuide(const QString& strText)
{
    m_pGuideTextEdit->clear();
    m_pGuideTextEdit->setText(strText);
}

void KVREditPaletteDialog::SetTool(int nAction, int nToolMode)
{
    if (!m_pEngine)
        return;
    // The mode below is set even when there is no window.
    if (m_pEngine->window)
        m_pEngine->window->SetAction(static_cast<EKC::EKEAction>(nAction));
    m_pEngine->toolMode = nToolMode;
}

void KVREditPaletteDialog::ClearRenderSelection()
{
    if (m_pEngine && m_pEngine->scene)
        m_pEngine->scene->GetRenderArgs()->GetRenderSelection()->Clear();
}

void KVREditPaletteDialog::UnlockEditSelection()
{
    if (m_pEngine && m_pEngine->scene)
        m_pEngine->scene->GetRenderArgs()->SetEditSelectLocked(false);
}

void KVREditPaletteDialog::SuspendMainWindowPick()
{
    auto* mainWindow = qobject_cast<KVRMainWindow*>(m_pMainWindow);
    if (!mainWindow)
        return;
    mainWindow->SlotDisHightLighSelectFeature();
    if (m_pRenderWidget)
        disconnect(m_pRenderWidget, &KVRRenderWidget::SignalSelectObject, mainWindow, &KVRMainWindow::SlotSelectObject);
}

void KVREditPaletteDialog::FinishEditing()
{
    // close() at the end sends a close event, whose handler calls this again; the flag makes that
    // second run return at once.
    if (m_bFinished)
        return;
    m_bFinished = true;
    // Runs first, while the tool, the selection and the signal connections are still in place.
    EndEditing();
    // Closed palettes live until the event loop deletes them; they must not react meanwhile.
    if (m_pRenderWidget)
        m_pRenderWidget->disconnect(this);
    ClearRenderSelection();
    SetTool(0, 0);
    auto* mainWindow = qobject_cast<KVRMainWindow*>(m_pMainWindow);
    // Restores what SuspendMainWindowPick cut. The unique connection keeps the main window from
    // handling a pick twice if it is already attached.
    if (mainWindow && m_pRenderWidget)
        connect(m_pRenderWidget, &KVRRenderWidget::SignalSelectObject, mainWindow, &KVRMainWindow::SlotSelectObject,
                Qt::UniqueConnection);
    emit SignalSetGUIEnabled(true);
    close();
}

void KVREditPaletteDialog::closeEvent(QCloseEvent* event)
{
    FinishEditing();
    // Not QDialog's: it would reject, which ends here again and leaves the palette open.
    event->accept();
}

// Qt calls this for Escape. QDialog's version would merely hide the dialog, skipping the cleanup
// and the deletion on close.
void KVREditPaletteDialog::reject()
{
    FinishEditing();
}

} // namespace KVR
