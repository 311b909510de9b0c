/*
 * Turns a start point, an end point and a route style into a route request, and shows the answer
 * as list rows whose lines lie in the scene's memory layer. A point comes from a globe click in
 * pick mode or through a slot that takes a position; both ways write the text field, place a
 * marker and then call PlanIfReady. The text fields are what the request is built from, while the
 * markers only show the points. A disabled point button doubles as the flag for a pending pick, so
 * code that toggles these buttons also decides whether planning may run. Rows should leave through
 * ClearRouteRows, which takes their lines out of the layer before the list drops them.
 */
#include "widget/kvrrouteplanningwidget.h"

#include "dialog/kvrprompt.h"
#include "engine/kvrengine.h"
#include "tool/kvrlayertool.h"
#include "tool/kvrlistiwidgettool.h"
#include "tool/kvrscreenpositiontool.h"
#include "tool/kvrtdtservicetool.h"
#include "widget/kvrenteredlineedit.h"
#include "widget/kvrrouteplanningitemwidget.h"

#include "ekfeature.h"
#include "ekfile.h"
#include "ekgeopoint3d.h"
#include "ekglobe3dscene.h"
#include "ekglobe3dwindow.h"
#include "ekhudpanel.h"
#include "eklayer.h"
#include "ekmemorylayer.h"
#include "ekiconpointstyle3d.h"

#include <QButtonGroup>
#include <QDebug>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace KVR {

namespace {

const char* const kStartIcon = "Resource/image/startpoint.png";
const char* const kEndIcon = "Resource/image/endpoint.png";

// Gives x, then y, with ten decimals and no space: x 116.5 and y 39.9 become
// "116.5000000000,39.9000000000". The fixed format keeps tiny values out of exponent notation.
// This text goes to the route service as it stands.
QString PointText(const EKPoint3d& point)
{
    return QStringLiteral("%1,%2").arg(point.x, 0, 'f', 10).arg(point.y, 0, 'f', 10);
}

QPushButton* NamedButton(const QString& strText, const char* objectName, QWidget* parent)
{
    auto* button = new QPushButton(strText, parent);
    button->setObjectName(QLatin1String(objectName));
    return button;
}

} // namespace

KVRRoutePlanningWidget::KVRRoutePlanningWidget(QWidget* parent)
    : QWidget(parent)
    , m_pRouteTool(new KVRTDTServiceTool(this))
{
    // Must come before the connections below, which need the buttons it creates.
    InitUI();
    // The rules select by object name, so these names must match the ones given in InitUI letter
    // for letter; the buttons sharing a name share its rule.
    setStyleSheet(QStringLiteral(
        "#BottomButton{border:1px solid #bcbcbc;border-radius:3px;background-color:white;min-width:70px;"
        "min-height:23px;}"
        "#BottomButton:hover{color:white;background-color:#0187ff;border:0px;}"
        "#TopButton{background-color:white;width:70px;height:26px;border:0px;}"
        "#TopButton:hover,#TopButton:checked{background-color:#3B99FC;}"
        "#PointEdit{border:1px solid #cccccc;background-color:white;width:258px;height:24px;}"
        "#PlanningRestulListWidget{border:1px solid #cccccc;background-color:white;}"
        "#SelectPointBtn{border:0px;}"));
    connect(m_pStartPointButton, &QPushButton::clicked, this, &KVRRoutePlanningWidget::SlotSelectStartPoint);
    connect(m_pEndPointButton, &QPushButton::clicked, this, &KVRRoutePlanningWidget::SlotSelectEndPoint);
    connect(m_pResetButton, &QPushButton::clicked, this, &KVRRoutePlanningWidget::SlotReset);
    connect(m_pExportButton, &QPushButton::clicked, this, &KVRRoutePlanningWidget::SlotExportPlanningResult);
}

void KVRRoutePlanningWidget::InitUI()
{
    m_pStyleGroup = new QButtonGroup(this);
    auto* styleRow = new QHBoxLayout;
    styleRow->setContentsMargins(0, 0, 0, 0);
    styleRow->setSpacing(0);
    styleRow->addSpacing(10);
    // The position in the loop is the style number sent to the service: 0 fastest, 1 shortest, 2
    // no highway, 3 walking. Reordering the buttons or the texts changes what is requested.
    int nStyle = 0;
    for (QPushButton** button : {&m_pFastestButton, &m_pShortestButton, &m_pNoHighwayButton, &m_pWalkButton}) {
        static const char* const texts[] = {"最快", "最短", "不走高速", "步行"};
        *button = NamedButton(QString::fromUtf8(texts[nStyle]), "TopButton", this);
        (*button)->setCheckable(true);
        (*button)->setAutoExclusive(true);
        m_pStyleGroup->addButton(*button);
        // The number is captured by value, so each button keeps its own while the counter moves
        // on. The clicked signal fires for the user's clicks but not for setChecked, so code that
        // checks a button must set m_nPlanningStyle itself.
        connect(*button, &QPushButton::clicked, this, [this, nStyle] { SlotChangePlanningStyle(nStyle); });
        styleRow->addWidget(*button);
        ++nStyle;
    }
    styleRow->addStretch();
    m_pFastestButton->setChecked(true);

    // Takes the member pointers by reference, so one call fills both the field and the button of
    // its row.
    auto pointRow = [this](KVREnteredLineEdit*& edit, QPushButton*& button, const QString& strPlaceholder) {
        edit = new KVREnteredLineEdit(this);
        edit->setObjectName(QStringLiteral("PointEdit"));
        edit->setPlaceholderText(strPlaceholder);
        // Neither tabbing nor clicking gives the field keyboard focus; its text is set by the
        // point methods.
        edit->setFocusPolicy(Qt::NoFocus);
        button = NamedButton(QString(), "SelectPointBtn", this);
        button->setIcon(QIcon(QStringLiteral(":/Images/kvr_icon/sidecolumn/xzdz.png")));
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        row->addSpacing(10);
        row->addWidget(edit);
        row->addSpacing(10);
        row->addWidget(button);
        return row;
    };
    QHBoxLayout* startRow = pointRow(m_pStartPointEdit, m_pStartPointButton, QStringLiteral("请选择起点"));
    QHBoxLayout* endRow = pointRow(m_pEndPointEdit, m_pEndPointButton, QStringLiteral("请选择终点"));

    m_pResultList = new QListWidget(this);
    m_pResultList->setObjectName(QStringLiteral("PlanningRestulListWidget"));
    m_pResultList->setViewMode(QListView::ListMode);
    m_pResultList->setMovement(QListView::Static);
    auto* listRow = new QHBoxLayout;
    listRow->addSpacing(10);
    listRow->addWidget(m_pResultList);
    listRow->addSpacing(10);

    m_pResetButton = NamedButton(QStringLiteral("重置"), "BottomButton", this);
    m_pExportButton = NamedButton(QStringLiteral("导出"), "BottomButton", this);
    // Reset is enabled once a point has been picked or a route found, export once a route has been
    // found.
    m_pResetButton->setEnabled(false);
    m_pExportButton->setEnabled(false);
    auto* bottomRow = new QHBoxLayout;
    bottomRow->addStretch();
    bottomRow->addWidget(m_pResetButton);
    bottomRow->addStretch();
    bottomRow->addWidget(m_pExportButton);
    bottomRow->addStretch();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(styleRow);
    column->addSpacing(14);
    column->addLayout(startRow);
    column->addSpacing(8);
    column->addLayout(endRow);
    column->addSpacing(8);
    column->addLayout(listRow);
    column->addSpacing(20);
    column->addLayout(bottomRow);
    column->addSpacing(10);
    setMinimumHeight(220);
}

// Drops the connections from the former view first, so that only the current one delivers clicks.
// The signal is looked up by its text at run time because only a QObject is known here; a
// signature that doesn't match exactly gives a warning and no clicks instead of a build error.
void KVRRoutePlanningWidget::SetRenderWidget(QObject* pRenderWidget)
{
    if (m_pRenderWidget)
        disconnect(m_pRenderWidget, nullptr, this, nullptr);
    m_pRenderWidget = pRenderWidget;
    if (pRenderWidget)
        connect(pRenderWidget, SIGNAL(SignalGetCurPoint(EKPoint2i)), this, SLOT(SlotGetScreenPoint(EKPoint2i)));
}

// The export button is left out because it depends on a route being there. Enabling the point
// buttons also clears the pending pick flag that IsRouteReady reads.
void KVRRoutePlanningWidget::SetControlsEnabled(bool bEnabled)
{
    for (QPushButton* button : {m_pFastestButton, m_pShortestButton, m_pNoHighwayButton, m_pWalkButton,
                                m_pStartPointButton, m_pEndPointButton, m_pResetButton})
        button->setEnabled(bEnabled);
}

void KVRRoutePlanningWidget::BeginPick(QPushButton* pButton, int nPointKind)
{
    if (!m_pEngine)
        return;
    // A pick that supersedes a pending one keeps the tool bar state from before the first, and
    // frees the first one's button, which would otherwise stay disabled for good.
    if (m_pEngine->toolMode != 3)
        m_bHudToolBarVisible = m_pEngine->hudToolBar && m_pEngine->hudToolBar->IsVisible();
    // Both are enabled before one is disabled, so exactly one pick is pending afterwards.
    m_pStartPointButton->setEnabled(true);
    m_pEndPointButton->setEnabled(true);
    pButton->setEnabled(false);
    m_pEngine->toolMode = 3;
    // Tells SlotGetScreenPoint which end the next click sets: 0 for the start, 1 for the end.
    m_pEngine->routePointKind = nPointKind;
    m_pEngine->SetHudPanelToolBarVisible(false);
}

void KVRRoutePlanningWidget::SlotSelectStartPoint()
{
    BeginPick(m_pStartPointButton, 0);
}

void KVRRoutePlanningWidget::SlotSelectEndPoint()
{
    // Refuses only while a start pick is pending and no start is set yet. If an existing start is
    // being picked again, its text is still there, and the end pick replaces the pending one.
    if (!m_pStartPointButton->isEnabled() && m_pStartPointEdit->text().isEmpty()) {
        KVRPrompt::Information(this, QStringLiteral("提示"), QStringLiteral("请先选择起点"), QMessageBox::Ok);
        return;
    }
    BeginPick(m_pEndPointButton, 1);
}

// Handles a click only in tool mode 3, so clicks made with other tools pass by without effect.
void KVRRoutePlanningWidget::SlotGetScreenPoint(EKPoint2i point)
{
    if (!m_pEngine || m_pEngine->toolMode != 3)
        return;
    EKPoint3d position(0.0, 0.0, 0.0);
    GetGeoPositionAtScreenPoint(position, point, m_pEngine);
    const QString text = PointText(position);
    if (m_pEngine->routePointKind == 0) {
        CreateStartPointFeature(text, position);
        m_pResetButton->setEnabled(true);
    } else if (m_pEngine->routePointKind == 1) {
        CreateEndPointFeature(text, position);
        m_pResetButton->setEnabled(true);
    }
    // Pick mode ends and the tool bar returns before planning, because planning can stop at a
    // prompt. The point button was already enabled again above, without which PlanIfReady would do
    // nothing.
    m_pEngine->toolMode = 0;
    m_pEngine->SetHudPanelToolBarVisible(m_bHudToolBarVisible);
    PlanIfReady();
}

// While a point is picked again both texts are still filled, but its button is disabled, so a
// change of style doesn't plan with the point about to be replaced.
bool KVRRoutePlanningWidget::IsRouteReady() const
{
    return m_pStartPointButton->isEnabled() && m_pEndPointButton->isEnabled() && !m_pStartPointEdit->text().isEmpty() &&
           !m_pEndPointEdit->text().isEmpty();
}

void KVRRoutePlanningWidget::PlanIfReady()
{
    if (!IsRouteReady())
        return;
    // With the buttons disabled IsRouteReady is false, so a call that arrives during the request
    // can't start a second one. Even a new start point enables only its own button and leaves the
    // end button disabled.
    SetControlsEnabled(false);
    SlotRoutePlanning();
    SetControlsEnabled(true);
}

// Creates the marker on the first call and moves the same feature on later ones. The caller's
// pointer is set only when the layer accepts the feature; after a refusal it stays null and the
// next call tries again.
void KVRRoutePlanningWidget::PlacePointMarker(EKFeature*& pFeature, const QString& strIcon, const EKPoint3d& point)
{
    EKC::EKMemoryLayer* layer = m_pEngine && m_pEngine->scene ? m_pEngine->scene->GetMemoryLayer() : nullptr;
    if (!pFeature && layer) {
        EKC::EKMarkerStyle3D style;
        style.SetIconPath(EKC::EKFile::GetModulePath("Common") + strIcon.toLocal8Bit().constData());
        EKC::EKGeoMarker marker;
        marker.SetAltitudeMode(EKC::EKGeometry::ALTITUDE_CLAMP);
        marker.SetStyleCopy(&style);
        auto* feature = new EKFeature();
        feature->SetGeometryCopy(&marker);
        feature->SetName("Point");
        if (layer->AddFeature(feature))
            pFeature = feature;
        else
            delete feature;
    }
    if (!pFeature || !pFeature->GetGeometry())
        return;
    pFeature->GetGeometry()->SetPosition(point);
    // The geometry was moved in place, so the feature is flagged for a rebuild before the window
    // is refreshed.
    pFeature->SetNeedRebuildRenderer(true);
    if (m_pEngine->window)
        m_pEngine->window->Refresh();
}

// The pointer is nulled even without a layer, so that the next PlacePointMarker makes a new
// feature instead of moving a removed one.
void KVRRoutePlanningWidget::RemovePointMarker(EKFeature*& pFeature)
{
    EKC::EKMemoryLayer* layer = m_pEngine && m_pEngine->scene ? m_pEngine->scene->GetMemoryLayer() : nullptr;
    if (pFeature && layer)
        layer->RemoveFeature(pFeature);
    pFeature = nullptr;
}

void KVRRoutePlanningWidget::CreateStartPointFeature(QString strText, EKPoint3d point)
{
    m_pStartPointEdit->setText(strText);
    // Ends the pending state of this point. It has to happen before the caller runs PlanIfReady.
    m_pStartPointButton->setEnabled(true);
    PlacePointMarker(m_pStartPointFeature, QString::fromLatin1(kStartIcon), point);
}

void KVRRoutePlanningWidget::CreateEndPointFeature(QString strText, EKPoint3d point)
{
    m_pEndPointEdit->setText(strText);
    m_pEndPointButton->setEnabled(true);
    PlacePointMarker(m_pEndPointFeature, QString::fromLatin1(kEndIcon), point);
}

// Sets the start from a given position without a pick. The text must be written before
// PlanIfReady, which tests it; the operation is recorded whether or not a route was planned.
void KVRRoutePlanningWidget::SlotSetStartPoint(EKPoint3d point)
{
    CreateStartPointFeature(PointText(point), point);
    PlanIfReady();
    emit SignalRecordUserOperation(QStringLiteral("0213"), QString(), QString());
}

void KVRRoutePlanningWidget::SlotSetEndPoint(EKPoint3d point)
{
    CreateEndPointFeature(PointText(point), point);
    PlanIfReady();
    emit SignalRecordUserOperation(QStringLiteral("0214"), QString(), QString());
}

void KVRRoutePlanningWidget::SlotChangePlanningStyle(int nPlanningStyle)
{
    // Kept even when no route can be planned yet, so the next request uses it.
    m_nPlanningStyle = nPlanningStyle;
    PlanIfReady();
}

void KVRRoutePlanningWidget::SlotRoutePlanning()
{
    // PlanIfReady has tested this already, but the slot is public and can be called directly.
    if (m_pStartPointEdit->text().isEmpty() || m_pEndPointEdit->text().isEmpty()) {
        qDebug().noquote() << QStringLiteral("起点或者终点坐标不能为空！");
        return;
    }
    emit SignalRecordUserOperation(QStringLiteral("0202"), QString(), QString());
    KVRRoutePlanningParameter parameter;
    parameter.strOrig = m_pStartPointEdit->text();
    parameter.strDest = m_pEndPointEdit->text();
    parameter.strStyle = QString::number(m_nPlanningStyle);
    KVRRoutePlanningResult result;
    if (!m_pRouteTool->PlanRoute(parameter, result)) {
        KVRPrompt::Information(this, QStringLiteral("提示"), QStringLiteral("未搜索到路径"), QMessageBox::Ok);
        // Removes the rows of an earlier route, which would not belong to the points now shown.
        ClearRouteRows();
        return;
    }
    // The old route goes only now that the new one is there, so it stays in place during the
    // request.
    ClearRouteRows();
    m_pResetButton->setEnabled(true);
    m_pExportButton->setEnabled(true);

    auto nameOrUnknown = [](const QString& name) { return name.isEmpty() ? QStringLiteral("未知") : name; };
    // An empty street list gives an unknown name at both ends, as value(0) tolerates an empty list
    // while last() does not. Names "A" and "B" with distance "12.3" give "A-B(12.3KM)". All three
    // texts are filled in one call, so a percent sign in a name isn't taken for a placeholder.
    const QString summary = QStringLiteral("%1-%2(%3KM)")
                                .arg(nameOrUnknown(result.listStreetName.value(0)),
                                     nameOrUnknown(result.listStreetName.isEmpty() ? QString() : result.listStreetName.last()),
                                     result.strDistance);
    auto* summaryRow = new KVRRoutePlanningItemWidget(m_pResultList);
    // The engine goes in first because SetRouteLine needs it to reach the memory layer.
    summaryRow->SetEngine(m_pEngine);
    summaryRow->SetRouteLine(result.strRouteLatLon);
    summaryRow->SetText(summary);
    AddRow(summaryRow, summary.length(), 0);
    for (const KVRRoutePlanningStep& step : result.listStep) {
        auto* stepRow = new KVRRoutePlanningItemWidget(m_pResultList);
        stepRow->SetEngine(m_pEngine);
        stepRow->SetRouteStep(step);
        // The current count as index appends the row, so the first step lands at 1 below the
        // summary. A guide of 20 characters with index "3" counts as 22 for the row size.
        AddRow(stepRow, step.strGuide.length() + step.strIndex.length() + 1, m_pResultList->count());
    }
    if (m_pEngine && m_pEngine->window)
        m_pEngine->window->Refresh();
}

void KVRRoutePlanningWidget::AddRow(KVRRoutePlanningItemWidget* pRow, int nTextLength, int nIndex)
{
    auto* item = new QListWidgetItem;
    // The size is worked out once from this widget's present width; a later resize doesn't
    // recompute it.
    item->setSizeHint(KVRListIWidgetTool::CalcItemSize(width(), nTextLength));
    // The item must be in the list before a widget can be set on it.
    m_pResultList->insertItem(nIndex, item);
    m_pResultList->setItemWidget(item, pRow);
    connect(pRow, &KVRRoutePlanningItemWidget::SignalAddFeatureToMyPlace, this,
            &KVRRoutePlanningWidget::SignalAddFeatureToMyPlace);
    connect(pRow, &KVRRoutePlanningItemWidget::SignalRecordUserOperation, this,
            &KVRRoutePlanningWidget::SignalRecordUserOperation);
}

void KVRRoutePlanningWidget::ClearRouteRows()
{
    EKC::EKMemoryLayer* layer = m_pEngine && m_pEngine->scene ? m_pEngine->scene->GetMemoryLayer() : nullptr;
    for (int i = 0; i < m_pResultList->count(); ++i) {
        auto* row = qobject_cast<KVRRoutePlanningItemWidget*>(m_pResultList->itemWidget(m_pResultList->item(i)));
        // A row forgets its feature only when the layer really removed it. This must precede
        // clear(), which discards the rows and the pointers they hold.
        if (row && row->GetFeature() && layer && layer->RemoveFeature(row->GetFeature()))
            row->ClearFeature();
    }
    m_pResultList->clear();
    if (m_pEngine && m_pEngine->window)
        m_pEngine->window->Refresh();
}

void KVRRoutePlanningWidget::SlotReset()
{
    m_pResetButton->setEnabled(false);
    m_pExportButton->setEnabled(false);
    m_pEndPointEdit->clear();
    m_pStartPointEdit->clear();
    ClearRouteRows();
    RemovePointMarker(m_pStartPointFeature);
    RemovePointMarker(m_pEndPointFeature);
    // setChecked doesn't emit clicked, so the style number is reset by hand to match the button.
    m_pFastestButton->setChecked(true);
    m_nPlanningStyle = 0;
    if (m_pEngine && m_pEngine->window)
        m_pEngine->window->Refresh();
    emit SignalRecordUserOperation(QStringLiteral("0204"), QString(), QString());
}

void KVRRoutePlanningWidget::SlotExportPlanningResult()
{
    KVRLayerTool layerTool(m_pEngine, this);
    // The path is asked for first, so a cancelled dialog leaves no temporary layer behind.
    const QString path = layerTool.GetSaveAsFileName();
    if (path.isEmpty())
        return;
    EKC::EKLayer* layer = layerTool.CreateTempKmlLayer();
    if (!layer)
        return;
    for (int i = 0; i < m_pResultList->count(); ++i) {
        auto* row = qobject_cast<KVRRoutePlanningItemWidget*>(m_pResultList->itemWidget(m_pResultList->item(i)));
        if (row && row->GetFeature())
            layer->AddFeature(row->GetFeature());
    }
    const bool bSaved = layerTool.SaveDataAs(layer, path);
    // The temporary layer goes whether or not saving worked, and before the prompt can hold things
    // up.
    layerTool.RemoveLayer(layer);
    // A failed export must not count as one.
    if (!bSaved) {
        KVRPrompt::Information(this, QStringLiteral("提示"), QStringLiteral("保存失败！"), QMessageBox::Ok);
        return;
    }
    emit SignalRecordUserOperation(QStringLiteral("0203"), QString(), QString());
}

} // namespace KVR
