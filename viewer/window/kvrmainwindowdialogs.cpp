// The dialogs the main window opens for other widgets: feature properties, analysis guides,
// downloads and the flight along a line, and the routing of later picks and drawings to the
// analysis dispatcher.
#include "window/kvrmainwindow.h"

#include "control/kvroperatefunction.h"
#include "dialog/kvralonglineflydialog.h"
#include "dialog/kvrdatadownloaddialog.h"
#include "dialog/kvroperateinformationdialog.h"
#include "dialog/kvrpropertydialog.h"
#include "ek3dscene.h"
#include "ekglobe3dscene.h"
#include "ekfeature.h"
#include "ekfeaturerenderer.h"
#include "ekgeometry.h"
#include "ekgeopolyline3d.h"
#include "ekglobe3dwindow.h"
#include "engine/kvrengine.h"
#include "model/kvrimporttaskinfo.h"
#include "tool/kvrscreenpositiontool.h"
#include "widget/kvrqtreewidgetitem.h"
#include "widget/kvrscenedatatreewidget.h"
#include "widget/kvrtreeitemkinds.h"

namespace KVR {

// Opens child dialogs of the window and routes what the user picks or draws in the 3D view.
// Property dialogs all pass through OpenPropertyDialog, which keeps one at a time. Analysis guides
// and downloads share m_pOperateFunction, the dispatcher for picks and drawings: a guide installs
// a fully wired one, while an open download dialog makes each pick or drawing install a fresh one.
// The dialog pointers double as state that SlotSelectObject and RouteToDownloadDialog test, so
// they have to be nulled when a dialog goes.
void KVRMainWindow::OpenPropertyDialog(const std::function<KVRPropertyDialog*()>& make, KVRSceneDataTreeWidget* pTree,
                                       bool bCancelBySignature)
{
    // The old dialog is gone and its pointer nulled before make() runs, so two property dialogs
    // never exist together and nothing called during construction meets a deleted one.
    delete m_pPropertyDialog;
    m_pPropertyDialog = nullptr;
    // Reset before make(), so that a mode set while the new dialog is being built is not
    // overwritten.
    m_pEngine->toolMode = 0;

    KVRPropertyDialog* pDialog = make();
    m_pPropertyDialog = pDialog;
    pDialog->SetRenderWidget(m_pRenderWidget);

    connect(pDialog, SIGNAL(SignalSetGUIEnabled(bool)), this, SIGNAL(SignalGUIEnabled(bool)));
    if (pTree) {
        // The string form looks both methods up by name at run time and only prints a warning if
        // one is missing; the pointer form is checked when compiling. Renaming either method
        // therefore needs a change in both branches.
        if (bCancelBySignature)
            connect(pDialog, SIGNAL(SignalCancelFeature()), pTree, SLOT(SlotCancelItem()));
        else
            connect(pDialog, &KVRPropertyDialog::SignalCancelFeature, pTree, &KVRSceneDataTreeWidget::SlotCancelItem);
        connect(pDialog, SIGNAL(SignalSetCurrentItemState(Qt::CheckState)), pTree,
                SLOT(SlotCurrentItemState(Qt::CheckState)));
    }
    // QDialog emits finished on accept and reject alike. Without this connection m_pPropertyDialog
    // would stay set, and SlotSelectObject would go on keeping the highlight when the user clicks
    // on nothing.
    connect(pDialog, &QDialog::finished, this, &KVRMainWindow::SlotUpdatePropertyDialog);
    connect(pDialog, &KVRPropertyDialog::SignalRecordUserOperation, this, &KVRMainWindow::SignalRecordUserOperation);

    emit SignalGUIEnabled(false);
    pDialog->move(x(), y() + 150);
    pDialog->setModal(false);
    pDialog->show();
}

void KVRMainWindow::ShowPropertyDialog(KVRSceneDataTreeWidget* pTree, KVRPropertyDialogType ShowType)
{
    // Capturing by reference works because OpenPropertyDialog calls make() before it returns and
    // does not store it.
    OpenPropertyDialog(
        [&] { return new KVRPropertyDialog(m_pEngine, pTree, ShowType, EKPoint3d(), false, this); }, pTree, false);
}

void KVRMainWindow::SlotShowModelMarkerPropertyDialog(KVRSceneDataTreeWidget* sdtw, KVRPropertyDialogType ShowType,
                                                      EKC::EKPoint3d pntMarker, bool bAltitudeMode)
{
    OpenPropertyDialog(
        [&] { return new KVRPropertyDialog(m_pEngine, sdtw, ShowType, pntMarker, bAltitudeMode, this); }, sdtw, false);
}

void KVRMainWindow::SlotShowModelRectanglePropertyDialog(KVRSceneDataTreeWidget* pTree, KVRPropertyDialogType ShowType,
                                                         EKC::EKGeoPolygon3D* pPolygon)
{
    OpenPropertyDialog([&] { return new KVRPropertyDialog(m_pEngine, pTree, ShowType, pPolygon, this); }, pTree, false);
}

void KVRMainWindow::SlotAddDragDropModel(QStringList strFileList, EKPoint2i pntTmp)
{
    if (strFileList.isEmpty())
        return;
    EKPoint3d position;
    // The drop point is turned from screen pixels into a globe position first, because the dialog
    // takes the position in its constructor.
    GetGeoPositionAtScreenPoint(position, pntTmp, m_pEngine);
    OpenPropertyDialog(
        [&] {
            // One dialog is opened for the first file only: of three dropped files, the second and
            // third are ignored.
            return new KVRPropertyDialog(m_pEngine, m_pSceneDataTreeWidget, PropertyDroppedModel, position, false,
                                         strFileList.first(), this);
        },
        m_pSceneDataTreeWidget, true);
}

void KVRMainWindow::SlotUpdatePropertyDialog()
{
    // The dialog is still inside its own finished signal here, so the pointer is only dropped and
    // the object left alone.
    m_pPropertyDialog = nullptr;
}

void KVRMainWindow::SlotShowPropertyDialogForDblClk(EKC::EKFeature* pFeature)
{
    for (QObject* pChild : children()) {
        const QString strName = pChild->objectName();
        const bool bGuide = strName.compare(QLatin1String("OperateInfomationDialog"), Qt::CaseInsensitive) == 0;
        // An edit dialog counts only while toolMode is 2; a guide counts in any mode. With neither
        // among the window's direct children, the double click does nothing here.
        const bool bEdit = m_pEngine->toolMode == 2
            && strName.compare(QLatin1String("EditObjectDialog"), Qt::CaseInsensitive) == 0;
        if (!bGuide && !bEdit)
            continue;
        if (QWidget* pWidget = qobject_cast<QWidget*>(pChild))
            pWidget->close();
        emit SignalSetCurrentItemByFeature(pFeature);
        emit SignalShowPropertyDialog(pFeature);
        emit SignalSetCurrentFeatureHighLight(pFeature);
        // Leaving after the first match matters: the close or a receiver of these signals may
        // change children(), which the loop is still walking.
        return;
    }
}

KVROperateFunction* KVRMainWindow::NewOperateFunction()
{
    auto* function = new KVROperateFunction(this);
    connect(function, SIGNAL(SignalSetGUIEnabled(bool)), this, SIGNAL(SignalGUIEnabled(bool)));
    connect(function, SIGNAL(SignalDisHighlightSelectFeature()), this, SLOT(SlotDisHightLighSelectFeature()));
    connect(function, &KVROperateFunction::SignalAddBufferDataToNode, m_pSceneDataTreeWidget,
            &KVRSceneDataTreeWidget::SlotAddBufferDataToNode);
    // Qt normalises signature strings, so the space before the comma does no harm, but the type
    // names must match the declarations, including the EKC:: prefix.
    connect(function, SIGNAL(SignalAddModelMarkerToTree(EKC::EKPoint3d ,bool)), m_pSceneDataTreeWidget,
            SLOT(SlotAddMarker(EKC::EKPoint3d ,bool)));
    connect(function, SIGNAL(SignalAddeRectangleToTree(EKC::EKGeoPolygon3D*)), m_pSceneDataTreeWidget,
            SLOT(SlotAddRectangle(EKC::EKGeoPolygon3D*)));
    connect(function, SIGNAL(SignalClearDrawPolygon()), this, SLOT(SlotClearDrawPolygon()));
    connect(function, SIGNAL(SignalDisSetSelectedFeature(bool)), this, SLOT(SlotDisSetSelectedFeature(bool)));
    connect(function, &KVROperateFunction::SignalRecordUserOperation, this,
            &KVRMainWindow::SignalRecordUserOperation);

    function->SetEngine(m_pEngine);
    // Offset from the window's own position: a window at (200, 100) puts the dispatcher's dialogs
    // at (350, 250).
    function->SetDialogPosition(x() + 150, y() + 150);
    return function;
}

void KVRMainWindow::SlotShowOperateDialog(KVROperateDialogType typ)
{
    // Later picks and drawings go to this dispatcher until another guide, or a pick with a
    // download dialog open, installs the next one.
    m_pOperateFunction = NewOperateFunction();
    m_pOperateFunction->SlotShowOperateDialog(typ);

    // Read only after SlotShowOperateDialog has run, since the panel may be created there. A null
    // result is allowed and makes SlotSelectObject skip its measuring step.
    m_pOperateInformationDialog = m_pOperateFunction->m_pOperateInformationDialog;
    if (m_pOperateInformationDialog)
        connect(m_pOperateInformationDialog, SIGNAL(SignalDeleteOperateInfoDialog()), this,
                SLOT(SlotDeleteOperateInfoDialog()));
}

void KVRMainWindow::SlotDeleteOperateInfoDialog()
{
    // The panel asks for this from inside its own signal: it goes once that has returned.
    if (m_pOperateFunction && m_pOperateFunction->m_pOperateInformationDialog) {
        m_pOperateFunction->m_pOperateInformationDialog->deleteLater();
        m_pOperateFunction->m_pOperateInformationDialog = nullptr;
    }
    // The window and the dispatcher each hold a pointer to the same panel, so both are cleared
    // before the deferred deletion takes place.
    m_pOperateInformationDialog = nullptr;
}

void KVRMainWindow::RouteToDownloadDialog()
{
    // With no download dialog open the current dispatcher stays, so an analysis guide keeps
    // receiving its picks.
    if (!m_pDataDownLoadDialog)
        return;
    // A child of the window, so the dispatchers made pick after pick go with it.
    m_pOperateFunction = new KVROperateFunction(this);
    // Unlike in NewOperateFunction, no signals are connected here; this dispatcher is given just
    // the download dialog and the engine.
    m_pOperateFunction->SetDataDownLoadDialog(m_pDataDownLoadDialog);
    m_pOperateFunction->SetEngine(m_pEngine);
}

void KVRMainWindow::SlotDrawPolygonObject(EKPoint2i pntTmp)
{
    RouteToDownloadDialog();
    if (!m_pOperateFunction)
        return;
    // The shapes are handed over after the routing, which may have replaced the dispatcher; set
    // earlier, they would go to the old one.
    m_pOperateFunction->SetTrackPolygon(m_pTrackPolygon);
    m_pOperateFunction->SetTrackPolyline(m_pTrackPolyline);
    m_pOperateFunction->SlotDrawPolygonObject(pntTmp);
}

void KVRMainWindow::SlotDrawRectObject(EKPoint2i pntTmp)
{
    RouteToDownloadDialog();
    if (!m_pOperateFunction)
        return;
    m_pOperateFunction->SetTrackPolygon(m_pTrackPolygon);
    m_pOperateFunction->SlotDrawRectObject(pntTmp);
}

void KVRMainWindow::SlotSelectObject(EKPoint2i pntTmp)
{
    if (m_pEngine->window && m_pOperateInformationDialog) {
        const EKC::EKEAction action = m_pEngine->window->GetAction();
        // Only these three analysis actions switch the panel to measuring; a pick under any other
        // action leaves it as it is.
        if (action == EKC::EKEA_VIEW_ENVELOPE || action == EKC::EKEA_VIEWSHED || action == EKC::EKEA_LINE_OF_SIGHT)
            m_pOperateInformationDialog->SetMeasuring(true);
    }
    if (!m_pEngine->scene)
        return;

    EKC::EKRenderer* pSelected = m_pEngine->scene->GetSelectedObject();
    if (pSelected && pSelected->IsFeatureRenderer()) {
        // The cast is valid only because IsFeatureRenderer() was tested first.
        EKFeature* pFeature = static_cast<EKC::EKFeatureRenderer*>(pSelected)->GetFeature();
        // Picking the same feature again keeps its highlight; only a change of feature switches
        // the old one off.
        if (m_pHighLightFeature && m_pHighLightFeature != pFeature)
            m_pHighLightFeature->SetHighlight(false);
        m_pHighLightFeature = pFeature;
        m_pSceneDataTreeWidget->SlotSetCurrentItemByFeature(pFeature);
    } else if (!pSelected && !m_pPropertyDialog && m_pHighLightFeature) {
        // Reached only by a click on nothing while no property dialog is open. A selected object
        // that is not a feature leaves the highlight alone.
        m_pHighLightFeature->SetHighlight(false);
        m_pHighLightFeature = nullptr;
    }

    RouteToDownloadDialog();
    // "选择线路" of a fly-along dialog opened from the scene tree leaves no dispatcher behind.
    if (!m_pOperateFunction && m_pEngine->pendingDrawKind == 14)
        m_pOperateFunction = NewOperateFunction();
    if (m_pOperateFunction)
        m_pOperateFunction->SlotSelectObject(pntTmp);
}

void KVRMainWindow::SlotShowDataDownLoadDialog(KVROperateDialogType DataDownlodType, KVRImportTaskInfo* importTaskInfo)
{
    // A task not yet imported puts the 3D view into rectangle tracking. A null or already imported
    // task leaves the action and the tool state untouched.
    if (importTaskInfo && !importTaskInfo->bImported) {
        if (m_pEngine->window)
            m_pEngine->window->SetAction(EKC::EKEA_TRACK_RECT);
        m_pEngine->pendingDrawKind = 2;
        m_pEngine->toolMode = 2;
    }

    m_pDataDownLoadDialog = new KVRDataDownLoadDialog(this);
    m_pDataDownLoadDialog->SetEngine(m_pEngine);
    // Only a terrain download sets type, title and task info; for other types the dialog keeps its
    // own defaults and importTaskInfo is not passed on.
    if (DataDownlodType == OperateTerrainDownload) {
        m_pDataDownLoadDialog->m_nDownloadType = 2;
        m_pDataDownLoadDialog->setWindowTitle(QStringLiteral("地形下载"));
        m_pDataDownLoadDialog->ApplyDownloadType();
        m_pDataDownLoadDialog->SetImportTaskInfo(importTaskInfo);
    }

    connect(m_pDataDownLoadDialog, SIGNAL(SignalSetGUIEnabled(bool)), this, SIGNAL(SignalGUIEnabled(bool)));
    connect(m_pDataDownLoadDialog, SIGNAL(SignalDeleteImportTaskLayer()), m_pSceneDataTreeWidget, SLOT(SlotCancelItem()));
    connect(m_pDataDownLoadDialog, SIGNAL(SignalDeleteDataDownLoadPoint()), this, SLOT(SlotDeleteDataDownLoadPoint()));
    connect(m_pDataDownLoadDialog, SIGNAL(SignalRecordUserOperation(QString,QString,QString)), this, SIGNAL(SignalRecordUserOperation(QString,QString,QString)));

    emit SignalGUIEnabled(false);
    // Has to come before show(), because setWindowFlags hides a widget that is already visible.
    m_pDataDownLoadDialog->setWindowFlags(Qt::Drawer | Qt::WindowCloseButtonHint);
    m_pDataDownLoadDialog->move(x() + 150, y() + 150);
    m_pDataDownLoadDialog->resize(545, 560);
    m_pDataDownLoadDialog->show();
}

void KVRMainWindow::SlotDeleteDataDownLoadPoint()
{
    // Ends the routing: from now on RouteToDownloadDialog returns early and no more dispatchers
    // are made per pick.
    m_pDataDownLoadDialog = nullptr;
}

void KVRMainWindow::SlotFlyAlongLineAction()
{
    // The cast gives null both for no current item and for an item of another class, so one test
    // covers the two.
    auto* pItem = dynamic_cast<KVRQTreeWidgetItem*>(m_pSceneDataTreeWidget->currentItem());
    // Only feature items carry a feature; other kinds carry layers, terrains or folders.
    if (!pItem || !pItem->GetData() || pItem->GetType() < KVRIK_FEATURE_FIRST || pItem->GetType() > KVRIK_FEATURE_LAST)
        return;
    const EKC::EKGeometry* pGeometry = static_cast<EKFeature*>(pItem->GetData())->GetGeometry();
    if (!pGeometry || pGeometry->GetType() != EKC::EKGeometry::GEO_POLYLINE)
        return;
    // show() below returns at once, so the feature may be changed or removed while the dialog is
    // open. The copy keeps the flight line independent of it.
    auto* pLine = new EKGeoPolyline3D(*static_cast<const EKGeoPolyline3D*>(pGeometry));

    auto* pDialog = new KVRAlongLineFlyDialog(this);
    connect(pDialog, SIGNAL(SignalSetGUIEnabled(bool)), this, SIGNAL(SignalGUIEnabled(bool)));
    connect(pDialog, &KVRAlongLineFlyDialog::SignalRecordUserOperation, this, &KVRMainWindow::SignalRecordUserOperation);
    pDialog->SetEngine(m_pEngine);
    pDialog->SetFlyLine(pLine);
    emit SignalGUIEnabled(false);
    pDialog->show();
}

} // namespace KVR
