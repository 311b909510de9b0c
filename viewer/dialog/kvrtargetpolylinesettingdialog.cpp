/*
 * Lets the user supply a line by drawing one or selecting an existing one, and emits it with its
 * source. The two buttons are alternatives: each sets the window's action and connects its own
 * render widget signal while dropping the other's, so one input route is live at a time. A usable
 * line is emitted first and the dialog then closes itself. SetEngine and SetRenderWidget come
 * before the buttons are used, since without them no action is set and no signal connected.
 */
#include "dialog/kvrtargetpolylinesettingdialog.h"

#include "ekfeature.h"
#include "ekfeaturerenderer.h"
#include "ekglobe3dscene.h"
#include "ekglobe3dwindow.h"
#include "engine/kvrengine.h"
#include "tool/kvrdrawactiontool.h"
#include "widget/kvrhboxlayout.h"
#include "widget/kvrpushbutton.h"
#include "widget/kvrrenderwidget.h"
#include "widget/kvrtextedit.h"
#include "window/kvrmainwindow.h"

#include <QTextDocument>
#include <QVBoxLayout>

namespace KVR {

// m_pMainWindow is null when the parent is another kind of widget; the signal handover is then
// skipped.
KVRTargetPolylineSettingDialog::KVRTargetPolylineSettingDialog(QWidget* parent)
    : KVRBaseDialog(parent)
    , m_pMainWindow(qobject_cast<KVRMainWindow*>(parent))
    , m_pParent(parent)
    , m_pTextEdit(new KVRTextEdit(this))
    , m_pPickButton(new KVRPushButton(QStringLiteral("选择线"), this))
    , m_pDrawButton(new KVRPushButton(QStringLiteral("绘制线"), this))
{
    m_pTextEdit->setReadOnly(true);
    m_pTextEdit->setStyleSheet(QStringLiteral("QTextEdit{background:#ececec;border:0px;color:#000000;}"));
    m_pTextEdit->setAlignment(Qt::AlignCenter);
    // The prompt fills the narrow dialog on one line.
    m_pTextEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pTextEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pTextEdit->document()->setDocumentMargin(0);

    auto* textRow = new QHBoxLayout();
    KVRHBoxLayout::ClearMarginsAndSpacing(textRow);
    textRow->addWidget(m_pTextEdit, 1);
    textRow->addStretch();
    auto* buttonRow = new QHBoxLayout();
    KVRHBoxLayout::ClearMarginsAndSpacing(buttonRow);
    buttonRow->addWidget(m_pDrawButton);
    buttonRow->addStretch();
    buttonRow->addWidget(m_pPickButton);

    auto* layout = new QVBoxLayout();
    layout->setContentsMargins(20, 10, 20, 10);
    layout->setSpacing(0);
    layout->addLayout(textRow, 1);
    layout->addSpacing(10);
    layout->addLayout(buttonRow);
    layout->addSpacing(10);
    AddContentLayout(layout);

    setWindowTitle(QStringLiteral("中心线选择"));
    SetTitle(QStringLiteral("中心线选择"));
    setModal(false);
    setFixedSize(195, 120);
    if (parent)
        move(parent->pos() + QPoint(320, 300));

    connect(m_pDrawButton, &QPushButton::released, this, &KVRTargetPolylineSettingDialog::SlotDrawPolyline);
    connect(m_pPickButton, &QPushButton::released, this, &KVRTargetPolylineSettingDialog::SlotPickPolyline);
}

void KVRTargetPolylineSettingDialog::SetRenderWidget(KVRRenderWidget* pRenderWidget)
{
    m_pRenderWidget = pRenderWidget;
    // Has its counterpart in BeforeClose, which passes true; without that call the main window
    // would stay cut off from these signals.
    if (m_pMainWindow)
        m_pMainWindow->ConnectRenderWidgetDrawSignals(false);
}

void KVRTargetPolylineSettingDialog::SetPolylineDataSource(int nSource)
{
    m_nSource = nSource;
    if (nSource == PolylineFromScene) {
        m_pTextEdit->setPlainText(QStringLiteral("请选择或者绘制道路中心线"));
        m_pTextEdit->setAlignment(Qt::AlignCenter);
    }
}

QString KVRTargetPolylineSettingDialog::GetPromptText() const
{
    return m_pTextEdit->toPlainText();
}

void KVRTargetPolylineSettingDialog::SlotDrawPolyline()
{
    SetAction(EKC::EKEA_TRACK_POLYLINE);
    // The handle tests false before the first connection and again after a disconnect, so repeated
    // clicks do not connect twice and switching back connects anew.
    if (!m_drawnConnection && m_pRenderWidget)
        m_drawnConnection = connect(m_pRenderWidget, &KVRRenderWidget::SignalTrackPolylineAdded, this,
                                    &KVRTargetPolylineSettingDialog::SlotPolylineDrawn);
    if (m_pickConnection)
        disconnect(m_pickConnection);
}

void KVRTargetPolylineSettingDialog::SlotPickPolyline()
{
    // The action has to be read before SetAction replaces it, as it tells whether drawing was
    // under way and a track must be cleared.
    if (GetAction() == EKC::EKEA_TRACK_POLYLINE && m_pEngine && m_pEngine->scene)
        m_pEngine->scene->ClearLastTrackPolyline();
    SetAction(EKC::EKEA_SELECT);
    if (m_pEngine)
        m_pEngine->toolMode = 2;
    if (m_drawnConnection)
        disconnect(m_drawnConnection);
    if (!m_pickConnection && m_pRenderWidget)
        m_pickConnection = connect(m_pRenderWidget, &KVRRenderWidget::SignalSelectObject, this,
                                   &KVRTargetPolylineSettingDialog::SlotObjectPicked);
}

void KVRTargetPolylineSettingDialog::SlotPolylineDrawn(EKC::EKGeoPolyline3D* pPolyline)
{
    if (!pPolyline)
        return;
    emit SignalSelectedPolylineResult(pPolyline, PolylineDrawn);
    close();
}

void KVRTargetPolylineSettingDialog::SlotObjectPicked(EKC::EKPoint2i)
{
    // The clicked position is unused: the geometry comes from the engine's current selection.
    // Asking for GEO_POLYLINE is what the static_cast below relies on, and a null result leaves
    // the dialog open for another pick.
    EKC::EKGeometry* geometry = KVRDrawActionTool::GetSelectedGeometry(m_pEngine, EKC::EKGeometry::GEO_POLYLINE);
    if (!geometry)
        return;
    emit SignalSelectedPolylineResult(static_cast<EKC::EKGeoPolyline3D*>(geometry), PolylineFromScene);
    close();
}

bool KVRTargetPolylineSettingDialog::BeforeClose()
{
    emit SignalGUIEnabled(true);
    SetAction(EKC::EKEA_NONE);
    if (m_pMainWindow)
        m_pMainWindow->ConnectRenderWidgetDrawSignals(true);
    return true;
}

void KVRTargetPolylineSettingDialog::SetAction(int nAction)
{
    if (m_pEngine && m_pEngine->window)
        m_pEngine->window->SetAction(static_cast<EKC::EKEAction>(nAction));
}

int KVRTargetPolylineSettingDialog::GetAction() const
{
    // Without an engine or window the action reads as EKEA_NONE, so SlotPickPolyline clears no
    // track.
    return m_pEngine && m_pEngine->window ? m_pEngine->window->GetAction() : EKC::EKEA_NONE;
}

} // namespace KVR
