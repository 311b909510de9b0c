/*
 * Carries an analysis operation from its guide panel to the dialog that does the work. Opening the
 * panel disables the interface; after that the engine's toolMode and pendingDrawKind decide what a
 * click or a finished drawing means. A picked feature reaches its dialog through SlotSelectObject
 * and HandPickedGeometry, while drawn shapes are read from m_pTrackPolygon and m_pTrackPolyline,
 * which must be set before the drawing slots run. Where a dialog is opened, the order is
 * CreateDialog, the geometry setter, then ShowDialog.
 */
#include "control/kvroperatefunction.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>
#include <QWidget>

#include "control/kvroperateguide.h"
#include "dialog/kvralonglineflydialog.h"
#include "dialog/kvrcontourspreviewdialog.h"
#include "dialog/kvrcreatebufferdialog.h"
#include "dialog/kvrdatadownloaddialog.h"
#include "dialog/kvrfillandcutanalysisdialog.h"
#include "dialog/kvrfloodanalysisdialog.h"
#include "dialog/kvrgetaltitudepointsdialog.h"
#include "dialog/kvroperateinformationdialog.h"
#include "dialog/kvrprofileanalysisdialog.h"
#include "dialog/kvrprompt.h"
#include "ekfeature.h"
#include "ekfeaturerenderer.h"
#include "ekgeopolygon3d.h"
#include "ekgeopolyline3d.h"
#include "ekglobe3dscene.h"
#include "ekglobe3dwindow.h"
#include "ekrenderselection.h"
#include "engine/kvrengine.h"
#include "tool/kvronlinesettings.h"
#include "tool/kvrscreenpositiontool.h"

namespace KVR {

namespace {

// A null geometry matches no type, so the IsPolygon and IsPolyline checks built on this also cover
// null before the casts that follow them.
bool IsType(const EKC::EKGeometry* pGeometry, int nType)
{
    return pGeometry && pGeometry->GetType() == nType;
}

bool IsPolygon(const EKC::EKGeometry* pGeometry)
{
    return IsType(pGeometry, EKC::EKGeometry::GEO_POLYGON);
}

bool IsPolyline(const EKC::EKGeometry* pGeometry)
{
    return IsType(pGeometry, EKC::EKGeometry::GEO_POLYLINE);
}

} // namespace

// A parent that is not a widget leaves m_pParentWidget null, and the panel and dialogs are then
// created without a parent.
KVROperateFunction::KVROperateFunction(QObject* parent)
    : QObject(parent)
    , m_pParentWidget(qobject_cast<QWidget*>(parent))
{
}

// The panel's signals are relayed signal to signal, so listeners connect to this object and need
// not know which panel is open. A type without a guide still gets its panel, just unfilled,
// because FillPanel reports nothing back.
void KVROperateFunction::SlotShowOperateDialog(KVROperateDialogType typ)
{
    m_type = typ;
    m_pOperateInformationDialog = new KVROperateInformationDialog(m_pEngine, m_pParentWidget);
    connect(m_pOperateInformationDialog, SIGNAL(SignalDisHighlightSelectFeature()), this,
            SIGNAL(SignalDisHighlightSelectFeature()));
    connect(m_pOperateInformationDialog, SIGNAL(SignalDisSetSelectedFeature(bool)), this,
            SIGNAL(SignalDisSetSelectedFeature(bool)));
    m_pOperateInformationDialog->SetOperateType(typ);
    FillPanel(typ);
    // Changing the window flags hides a widget in Qt, so this has to come before show().
    m_pOperateInformationDialog->setWindowFlags(Qt::Drawer | Qt::WindowCloseButtonHint);
    connect(m_pOperateInformationDialog, SIGNAL(SignalSetGUIEnabled(bool)), this, SIGNAL(SignalSetGUIEnabled(bool)));
    // Nothing in this slot enables the interface again. That comes later, through a signal relayed
    // from the panel or a dialog, or from the drawn rectangle of kind 20.
    emit SignalSetGUIEnabled(false);
    m_pOperateInformationDialog->move(m_dialogPosition);
    m_pOperateInformationDialog->show();
}

void KVROperateFunction::FillPanel(KVROperateDialogType typ)
{
    KVROperateGuide guide;
    if (!GetOperateGuide(typ, KVROnlineSettings::HelpPagesUrl(), KVROnlineSettings::Srtm3SiteName(), guide))
        return;
    KVROperateInformationDialog* panel = m_pOperateInformationDialog;
    panel->setWindowTitle(guide.title);
    // A plain guide must not go through setHtml(), which would read angle brackets as tags and run
    // its lines together.
    if (guide.richText)
        panel->GetTextEdit()->setHtml(guide.text);
    else
        panel->GetTextEdit()->setPlainText(guide.text);
    panel->GetSelectButton()->setText(guide.selectText);
    panel->GetSelectButton()->setVisible(!guide.selectText.isEmpty());
    panel->GetDrawButton()->setText(guide.drawText);
    panel->GetDrawButton()->setVisible(!guide.drawText.isEmpty());
    if (typ == OperateSelectObject || typ == OperateSRTM3Download)
        panel->resize(290, 200);
    if (typ == OperateViewArea || typ == OperateRadar)
        panel->ShowViewHeightBox();
}

// The click position matters only for a marker in toolMode 1; in toolMode 2 the pick is taken from
// the scene's selection. For example, kind 7 with a polygon opens the fill-and-cut dialog and
// resets the action, while kind 7 with a line only shows a prompt, so the next click is tried
// again.
void KVROperateFunction::SlotSelectObject(EKPoint2i pntTmp)
{
    if (!m_pEngine)
        return;
    if (m_pEngine->toolMode == 1) {
        PlaceMarker(pntTmp);
        return;
    }
    if (m_pEngine->toolMode != 2 || !m_pEngine->scene)
        return;

    EKC::EKGlobe3DScene* scene = m_pEngine->scene;
    // Done before the selection is looked at, so it takes effect even when nothing was picked.
    scene->GetRenderArgs()->SetEditSelectLocked(false);
    EKC::EKRenderer* selected = scene->GetSelectedObject();
    // The renderer test makes the static_cast below valid. A selected object of another kind is
    // ignored without a prompt.
    if (!selected || !selected->IsFeatureRenderer())
        return;
    EKC::EKFeature* feature = static_cast<EKC::EKFeatureRenderer*>(selected)->GetFeature();
    EKC::EKGeometry* geometry = feature ? feature->GetGeometry() : nullptr;
    if (!geometry) {
        Refuse(QStringLiteral("请选择一个目标对象"));
        return;
    }
    // False means the pick was refused or its dialog could not open; the panel's delete signal and
    // the action reset are then skipped.
    if (!HandPickedGeometry(m_pEngine->pendingDrawKind, geometry))
        return;
    if (m_pOperateInformationDialog)
        emit m_pOperateInformationDialog->SignalDeleteOperateInfoDialog();
    SetAction(EKC::EKEA_NONE);
}

// Each kind with a case checks the geometry type before it touches the panel, so a wrong pick
// leaves the guide open for another try. True lets SlotSelectObject finish the operation, and a
// kind without a case, such as 0, returns true as well. The scene is used untested because the
// caller has already checked it.
bool KVROperateFunction::HandPickedGeometry(int nMode, EKC::EKGeometry* pGeometry)
{
    switch (nMode) {
    case 1:
        if (!IsPolygon(pGeometry)) {
            Refuse(QStringLiteral("请选中一个用于下载Google Earth数据的面"));
            m_pEngine->scene->ClearLastTrackRect();
            return false;
        }
        // Without a download dialog the polygon goes nowhere, yet the pick still counts as done.
        if (m_pDataDownLoadDialog)
            m_pDataDownLoadDialog->SetRangeGeometry(pGeometry);
        return true;
    case 3:
        if (!IsPolygon(pGeometry)) {
            Refuse(QStringLiteral("请选中一个用于提取高程点的面"));
            return false;
        }
        AcceptPanel();
        // The terrain test needs the dialog, so the panel has already been accepted when it fails;
        // it is then closed and the pick ends as refused.
        if (!OpenAltitudePoints(pGeometry)) {
            ClosePanel();
            return false;
        }
        return true;
    case 5: {
        if (!IsPolygon(pGeometry)) {
            Refuse(QStringLiteral("请选中一个用于提取等高线的面"));
            return false;
        }
        AcceptPanel();
        auto* dialog = CreateDialog<KVRContoursPreviewDialog>();
        dialog->SetGeometry(pGeometry);
        ShowDialog(dialog);
        return true;
    }
    case 7: {
        if (!IsPolygon(pGeometry)) {
            Refuse(QStringLiteral("请选中一个用于填挖方分析的面"));
            return false;
        }
        AcceptPanel();
        ClearRenderSelection();
        auto* dialog = CreateDialog<KVRFillAndCutAnalysisDialog>();
        // The fill-and-cut and flood dialogs get a copy of the picked polygon, which keeps them
        // independent of the feature it came from.
        dialog->SetPolygon(CopyForDialog(pGeometry, dialog));
        ShowDialog(dialog);
        return true;
    }
    case 9: {
        if (!IsPolyline(pGeometry)) {
            Refuse(QStringLiteral("请选中一条用于剖面分析的线"));
            return false;
        }
        AcceptPanel();
        auto* dialog = CreateDialog<KVRProfileAnalysisDialog>();
        dialog->SetPolyline(static_cast<EKC::EKGeoPolyline3D*>(pGeometry));
        dialog->resize(1000, 580);
        ShowDialog(dialog);
        return true;
    }
    case 11: {
        if (!IsPolygon(pGeometry)) {
            Refuse(QStringLiteral("请选中一个用于淹没模拟的面"));
            return false;
        }
        AcceptPanel();
        auto* dialog = CreateDialog<KVRFloodAnalysisDialog>();
        dialog->SetPolygon(CopyForDialog(pGeometry, dialog));
        ClearRenderSelection();
        ShowDialog(dialog);
        return true;
    }
    case 13: {
        if (!IsType(pGeometry, EKC::EKGeometry::GEO_MARKER) && !IsPolyline(pGeometry) && !IsPolygon(pGeometry)) {
            Refuse(QStringLiteral("请选中一个用于创建缓冲区的点、线或者面！"));
            return false;
        }
        AcceptPanel();
        // The target layer is fetched before the dialog is created, so without one there is no
        // dialog to delete, only the accepted panel to close.
        EKC::EKLayer* target = m_pEngine->scene->GetDestLayerFeatureAdd();
        if (!target) {
            Refuse(QStringLiteral("当前没有目标图层，请先设置目标图层！"));
            ClosePanel();
            return false;
        }
        auto* dialog = CreateDialog<KVRCreateBufferDialog>();
        // Only this dialog has the signal, so it is connected here and not in CreateDialog. The
        // compiler checks this form of connect, so both signals must keep matching parameters.
        connect(dialog, &KVRCreateBufferDialog::SignalAddBufferDataToNode, this,
                &KVROperateFunction::SignalAddBufferDataToNode);
        dialog->SetTargetLayer(target);
        dialog->SetSourceGeometry(pGeometry);
        ShowDialog(dialog);
        return true;
    }
    case 14: {
        if (!IsPolyline(pGeometry)) {
            Refuse(QStringLiteral("请选中一个用于沿线飞行的线路"));
            return false;
        }
        AcceptPanel();
        auto* dialog = CreateDialog<KVRAlongLineFlyDialog>();
        // The dialog owns the line it flies along.
        dialog->SetFlyLine(new EKC::EKGeoPolyline3D(*static_cast<EKC::EKGeoPolyline3D*>(pGeometry)));
        dialog->resize(350, 200);
        // Passing false keeps the dialog's own window flags instead of the drawer flags.
        ShowDialog(dialog, false);
        return true;
    }
    default:
        return true;
    }
}

// Leaves marker mode first, so the next click does not place another marker. m_bAltitudeMode is a
// constant false, so the signal carries false each time.
void KVROperateFunction::PlaceMarker(const EKPoint2i& pntScreen)
{
    m_pEngine->toolMode = 0;
    SetAction(EKC::EKEA_NONE);
    // Reset so that no coordinate of an earlier click stays in the member.
    m_markerPoint = EKC::EKPoint3d();
    GetGeoPositionAtScreenPoint(m_markerPoint, pntScreen, m_pEngine);
    ClosePanel();
    emit SignalAddModelMarkerToTree(m_markerPoint, m_bAltitudeMode);
}

// HasTerrain belongs to the dialog, so the dialog must exist, with its engine and area set, before
// the question can be asked. Without terrain it is deleted at once, before it was ever shown, and
// the tracked rectangle is cleared from the scene.
bool KVROperateFunction::OpenAltitudePoints(EKC::EKGeometry* pArea)
{
    auto* dialog = CreateDialog<KVRGetAltitudePointsDialog>();
    dialog->SetGeometry(pArea);
    if (!dialog->HasTerrain()) {
        Refuse(QStringLiteral("当前没有地形数据，请加载地形数据后重新提取"));
        delete dialog;
        if (m_pEngine->scene)
            m_pEngine->scene->ClearLastTrackRect();
        return false;
    }
    ShowDialog(dialog);
    return true;
}

// The click position is unused; the shape comes from m_pTrackPolygon. With toolMode 2 and kind 6,
// for example, the panel closes, the contours dialog opens on the rectangle, and then the pointer,
// kind and action are cleared. In another toolMode, or without a polygon, no operation runs but
// that clearing still happens.
void KVROperateFunction::SlotDrawRectObject(EKPoint2i)
{
    if (!m_pEngine || !m_pEngine->window)
        return;
    // Only a tracked rectangle counts, not what a sight analysis reports.
    if (GetAction() != EKC::EKEA_TRACK_RECT)
        return;
    EKC::EKGlobe3DScene* scene = m_pEngine->scene;
    if (!m_pTrackPolygon && scene)
        scene->ClearLastTrackRect();
    if (m_pEngine->toolMode == 2 && m_pTrackPolygon) {
        switch (m_pEngine->pendingDrawKind) {
        case 2:
            if (m_pDataDownLoadDialog)
                m_pDataDownLoadDialog->SetRangeGeometry(m_pTrackPolygon);
            break;
        case 4:
            ClosePanel();
            if (!OpenAltitudePoints(m_pTrackPolygon))
                return;
            break;
        case 6: {
            ClosePanel();
            auto* dialog = CreateDialog<KVRContoursPreviewDialog>();
            dialog->SetGeometry(m_pTrackPolygon);
            ShowDialog(dialog);
            break;
        }
        // No dialog follows here, so the interface that was disabled with the panel is enabled
        // directly.
        case 20:
            AcceptPanel();
            emit SignalSetGUIEnabled(true);
            emit SignalAddeRectangleToTree(m_pTrackPolygon);
            break;
        default:
            break;
        }
    }
    // Only the pointer is dropped, since the polygon is not owned here. Resetting the kind keeps a
    // later rectangle from being taken for the same operation.
    m_pTrackPolygon = nullptr;
    m_pEngine->pendingDrawKind = 0;
    SetAction(EKC::EKEA_NONE);
    emit SignalClearDrawPolygon();
}

// A measurement simply ends here. Of the waiting kinds, 2, 8 and 12 take a tracked polygon, and 10
// and 15 a tracked line; a shape drawn for another kind is just forgotten.
void KVROperateFunction::SlotDrawPolygonObject(EKPoint2i)
{
    if (!m_pEngine || !m_pEngine->window)
        return;
    const int action = GetAction();
    EKC::EKGlobe3DScene* scene = m_pEngine->scene;
    const bool bWaiting = m_pEngine->toolMode == 2;
    if (action == EKC::EKEA_MEASURE_DISTANCE || action == EKC::EKEA_MEASURE_AREA
        || action == EKC::EKEA_MEASURE_HEIGHT) {
        SetAction(EKC::EKEA_NONE);
    } else if (action == EKC::EKEA_TRACK_POLYGON) {
        if (!m_pTrackPolygon && scene)
            scene->ClearLastTrackPolygon();
        if (bWaiting && m_pTrackPolygon) {
            switch (m_pEngine->pendingDrawKind) {
            case 12: {
                ClosePanel();
                auto* dialog = CreateDialog<KVRFloodAnalysisDialog>();
                dialog->SetPolygon(m_pTrackPolygon);
                ClearRenderSelection();
                ShowDialog(dialog);
                break;
            }
            case 8: {
                ClosePanel();
                ClearRenderSelection();
                auto* dialog = CreateDialog<KVRFillAndCutAnalysisDialog>();
                dialog->SetPolygon(m_pTrackPolygon);
                ShowDialog(dialog);
                break;
            }
            // A download range may be a rectangle or a polygon, so both drawing slots handle kind
            // 2. The download dialog is already open and only receives the range.
            case 2:
                if (m_pDataDownLoadDialog)
                    m_pDataDownLoadDialog->SetRangeGeometry(m_pTrackPolygon);
                break;
            default:
                break;
            }
        }
        m_pEngine->pendingDrawKind = 0;
        SetAction(EKC::EKEA_NONE);
        m_pTrackPolygon = nullptr;
    } else if (action == EKC::EKEA_TRACK_POLYLINE) {
        if (!m_pTrackPolyline && scene)
            scene->ClearLastTrackPolyline();
        if (bWaiting && m_pTrackPolyline) {
            switch (m_pEngine->pendingDrawKind) {
            case 10: {
                ClosePanel();
                auto* dialog = CreateDialog<KVRProfileAnalysisDialog>();
                dialog->SetPolyline(m_pTrackPolyline);
                dialog->resize(1000, 580);
                ShowDialog(dialog);
                break;
            }
            case 15: {
                ClosePanel();
                auto* dialog = CreateDialog<KVRAlongLineFlyDialog>();
                // The dialog owns the line it flies along.
                dialog->SetFlyLine(new EKC::EKGeoPolyline3D(*m_pTrackPolyline));
                // The line is already given, so the widgets for choosing one are hidden and the
                // dialog is 170 high instead of the 200 used after a pick.
                dialog->GetChooseLinePrompt()->hide();
                dialog->GetChooseLineButton()->hide();
                dialog->GetChosenLineCaption()->hide();
                dialog->GetChosenLineName()->hide();
                dialog->resize(350, 170);
                ShowDialog(dialog, false);
                break;
            }
            default:
                break;
            }
        }
        SetAction(EKC::EKEA_NONE);
        m_pTrackPolyline = nullptr;
    }
}

// SIGNAL strings are matched at run time: a dialog class that lacks one of these signals, or
// declares other parameters, still compiles, but its relay fails with only a warning. SetEngine,
// in contrast, is checked by the compiler. Callers set the geometry after this returns, so the
// dialog already has its engine by then.
template <class Dialog>
Dialog* KVROperateFunction::CreateDialog()
{
    auto* dialog = new Dialog(m_pParentWidget);
    connect(dialog, SIGNAL(SignalSetGUIEnabled(bool)), this, SIGNAL(SignalSetGUIEnabled(bool)));
    connect(dialog, SIGNAL(SignalRecordUserOperation(QString, QString, QString)), this,
            SIGNAL(SignalRecordUserOperation(QString, QString, QString)));
    dialog->SetEngine(m_pEngine);
    return dialog;
}

// The flags must be set before show(), because changing them hides the window. show() does not
// wait for the dialog to close, so callers go on to reset their own state while it is open.
void KVROperateFunction::ShowDialog(QDialog* pDialog, bool bDrawerFlags)
{
    emit SignalSetGUIEnabled(false);
    if (bDrawerFlags)
        pDialog->setWindowFlags(Qt::Drawer | Qt::WindowCloseButtonHint);
    pDialog->move(m_dialogPosition);
    pDialog->show();
}

// The cast is unchecked, so the caller must have tested for a polygon. Qt emits destroyed() from
// the QObject destructor, after the dialog's own destructor has run, so the dialog can use the
// copy to its very end. A dialog that is closed but not deleted keeps its copy.
EKC::EKGeoPolygon3D* KVROperateFunction::CopyForDialog(const EKC::EKGeometry* pPolygon, QDialog* pDialog)
{
    auto* copy = new EKC::EKGeoPolygon3D(*static_cast<const EKC::EKGeoPolygon3D*>(pPolygon));
    connect(pDialog, &QObject::destroyed, [copy] { delete copy; });
    return copy;
}

void KVROperateFunction::AcceptPanel()
{
    if (m_pOperateInformationDialog)
        m_pOperateInformationDialog->accept();
}

// Does nothing while there is no panel, so the result handlers can call it without a test.
void KVROperateFunction::ClosePanel()
{
    if (m_pOperateInformationDialog)
        m_pOperateInformationDialog->close();
}

void KVROperateFunction::Refuse(const QString& strText)
{
    KVRPrompt::Information(m_pParentWidget, QStringLiteral("提示"), strText);
}

// Takes an int because the header does not declare EKEAction; callers must pass one of its values.
// Without an engine or a window the call does nothing.
void KVROperateFunction::SetAction(int nAction)
{
    if (m_pEngine && m_pEngine->window)
        m_pEngine->window->SetAction(static_cast<EKC::EKEAction>(nAction));
}

// Reports EKEA_NONE when there is no engine or window, so callers can compare the result without a
// null test.
int KVROperateFunction::GetAction() const
{
    return m_pEngine && m_pEngine->window ? m_pEngine->window->GetAction() : EKC::EKEA_NONE;
}

// The fill-and-cut and flood paths call this before showing their dialogs, for picked and drawn
// areas alike.
void KVROperateFunction::ClearRenderSelection()
{
    if (m_pEngine && m_pEngine->scene)
        m_pEngine->scene->GetRenderArgs()->GetRenderSelection()->Clear();
}

} // namespace KVR
