/*
 * Lets the user supply a range polygon by drawing one, drawing a rectangle or picking an existing
 * one in the scene. The buttons only switch the mouse action of the globe window; the outcome
 * comes back through signals of the render widget and leaves as SignalPolygonResult.
 * SetRenderWidget must therefore have been called before any result can arrive.
 */
#include "widget/kvrselectpolygonwidget.h"

#include "engine/kvrengine.h"
#include "tool/kvrdrawactiontool.h"
#include "widget/kvrpushbutton.h"
#include "widget/kvrrenderwidget.h"
#include "widget/kvrtextedit.h"

#include "ekeaction.h"
#include "ekglobe3dscene.h"
#include "ekglobe3dwindow.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace KVR {

KVRSelectPolygonWidget::KVRSelectPolygonWidget(KVREngine* pEngine, QWidget* parent)
    : QWidget(parent)
    , m_pEngine(pEngine)
    , m_pPrompt(new KVRTextEdit(this))
    , m_pDrawPolygonButton(new KVRPushButton(QStringLiteral("绘制面"), this))
    , m_pDrawRectButton(new KVRPushButton(QStringLiteral("绘制矩形"), this))
    , m_pSelectButton(new KVRPushButton(QStringLiteral("选择面"), this))
{
    // The text edit only displays the prompt, so typing is off.
    m_pPrompt->setReadOnly(true);
    m_pPrompt->setStyleSheet(QStringLiteral("QTextEdit{background:#ececec;border:0px;color:#000000;}"));

    auto* buttonRow = new QHBoxLayout();
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(0);
    buttonRow->addWidget(m_pDrawPolygonButton);
    buttonRow->addSpacing(10);
    buttonRow->addWidget(m_pDrawRectButton);
    buttonRow->addSpacing(10);
    buttonRow->addWidget(m_pSelectButton);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_pPrompt);
    layout->addSpacing(10);
    layout->addLayout(buttonRow);
    layout->addSpacing(20);

    connect(m_pDrawPolygonButton, &QPushButton::released, this, &KVRSelectPolygonWidget::SlotDrawPolygon);
    connect(m_pDrawRectButton, &QPushButton::released, this, &KVRSelectPolygonWidget::SlotDrawRect);
    connect(m_pSelectButton, &QPushButton::released, this, &KVRSelectPolygonWidget::SlotSelectPolygon);
}

// May be called again to change the view, or with null to detach.
void KVRSelectPolygonWidget::SetRenderWidget(KVRRenderWidget* pRenderWidget)
{
    // Drops every connection from the old view to this widget; without it, setting the same view
    // twice would report each polygon twice.
    if (m_pRenderWidget)
        disconnect(m_pRenderWidget, nullptr, this, nullptr);
    m_pRenderWidget = pRenderWidget;
    if (!pRenderWidget)
        return;
    connect(pRenderWidget, &KVRRenderWidget::SignalTrackPolygonAdded, this, &KVRSelectPolygonWidget::SlotPolygonDrawn);
    // Rectangles arrive as polygons too, so both drawing signals share one slot.
    connect(pRenderWidget, &KVRRenderWidget::SignalTrackRectAdded, this, &KVRSelectPolygonWidget::SlotPolygonDrawn);
    connect(pRenderWidget, &KVRRenderWidget::SignalSelectObject, this, &KVRSelectPolygonWidget::SlotObjectSelected);
}

// 0 words the prompt for downloading and 1 for capturing, while any other value gives a neutral
// text. The fixed size is set here too, not in the constructor.
void KVRSelectPolygonWidget::SetRangePurpose(int nPurpose)
{
    m_nPurpose = nPurpose;
    if (nPurpose == 0)
        m_pPrompt->setPlainText(QStringLiteral("请在地图区域绘制或者选择一个用于下载的范围面"));
    else if (nPurpose == 1)
        m_pPrompt->setPlainText(QStringLiteral("请在地图区域绘制或者选择一个用于抓取的范围面"));
    else
        m_pPrompt->setPlainText(QStringLiteral("请在地图区域绘制或者选择一个范围面"));
    setFixedSize(305, 80);
}

QString KVRSelectPolygonWidget::GetPromptText() const
{
    return m_pPrompt->toPlainText();
}

void KVRSelectPolygonWidget::SlotDrawPolygon()
{
    KVRDrawActionTool::SetMouseAction(m_pEngine, 2, EKC::EKEA_TRACK_POLYGON, -1);
}

void KVRSelectPolygonWidget::SlotDrawRect()
{
    KVRDrawActionTool::SetMouseAction(m_pEngine, 2, EKC::EKEA_TRACK_RECT, -1);
}

void KVRSelectPolygonWidget::SlotSelectPolygon()
{
    KVRDrawActionTool::SetMouseAction(m_pEngine, 1, EKC::EKEA_SELECT, 2);
}

void KVRSelectPolygonWidget::SlotPolygonDrawn(EKC::EKGeoPolygon3D* pPolygon)
{
    if (!pPolygon)
        return;
    // Drawing is ended before the result is sent, so receivers run with the drawing tool already
    // off and may set an action of their own.
    if (m_pEngine && m_pEngine->window)
        m_pEngine->window->SetAction(EKC::EKEA_NONE);
    emit SignalPolygonResult(pPolygon, PolygonDrawn);
}

// The click position is not needed, as the geometry is taken from the engine's selection. Unlike
// after drawing, the mouse action is left as it is.
void KVRSelectPolygonWidget::SlotObjectSelected(EKC::EKPoint2i)
{
    // Asking for GEO_POLYGON is what makes the static_cast valid; a null result, with no polygon
    // to report, sends nothing. PolygonFromScene tells the receiver that the polygon belongs to an
    // existing object and was not just drawn.
    if (EKC::EKGeometry* geometry = KVRDrawActionTool::GetSelectedGeometry(m_pEngine, EKC::EKGeometry::GEO_POLYGON))
        emit SignalPolygonResult(static_cast<EKC::EKGeoPolygon3D*>(geometry), PolygonFromScene);
}

} // namespace KVR
