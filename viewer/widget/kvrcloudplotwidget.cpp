/*
 * Converts drawn features into cloud plot records and back. An upload runs from the selection
 * dialog through SlotSelectUploadFeatureEx() to SlotSynchronizeCloudPlot(), which fills one record
 * per feature and sends it. A download gathers the features of the selected nodes in one array and
 * adds them to the scene tree in a single step. The folder operations set the plot-specific values
 * and leave the work to the base class. Uploads and listings share m_strCurrentRootNodeID, so
 * changing it moves both.
 */
#include "widget/kvrcloudplotwidget.h"

#include "dialog/kvrprompt.h"
#include "dialog/kvrselectuploaddatadialog.h"
#include "tool/kvrcloudplotdata.h"
#include "tool/kvrcloudservicetool.h"
#include "tool/kvrdeferredcloseguard.h"
#include "tool/kvrlistiwidgettool.h"
#include "widget/kvrcloudlistwidget.h"
#include "widget/kvrcloudlistwidgetitem.h"
#include "widget/kvrcontroltoolbutton.h"
#include "widget/kvrenteredlineedit.h"
#include "widget/kvrscenedatatreewidget.h"

#include "ekfeature.h"
#include "ekgeopartsgeometry.h"
#include "ekgeopoint3d.h"
#include "ekiconpointstyle3d.h"
#include "ekpolygonstyle3d.h"
#include "eksimplelinestyle3d.h"
#include "ektextstyle.h"

#include <QPointer>

namespace KVR {

namespace {

// Engine strings are read in the local 8-bit encoding; reading them as UTF-8 would garble Chinese
// names wherever the two differ.
QString LocalText(const EKC::EKString& text)
{
    return QString::fromLocal8Bit(text.Cstr());
}

void FillLineStyle(const EKC::EKStyle* pStyle, KVRCloudPlotData& plot)
{
    // The cast yields null for a missing style as well as for one of another class; either way the
    // plot keeps the line values it had.
    const auto* pLine = dynamic_cast<const EKC::EKSimpleLineStyle3D*>(pStyle);
    if (!pLine)
        return;
    plot.outColor = KVRCloudPlotData::ColorText(pLine->GetLineColor());
    plot.lineWidth = pLine->GetLineWidth();
    plot.lineType = pLine->GetLineType();
}

QString FirstPartText(const EKC::EKGeometry* pGeometry)
{
    const auto* pParts = dynamic_cast<const EKC::EKGeoPartsGeometry*>(pGeometry);
    // Just part 0 goes into the record: of a geometry with 3 parts, parts 1 and 2 are not stored.
    // No parts at all gives an empty text.
    if (!pParts || pParts->GetSubCount() == 0)
        return QString();
    return KVRCloudPlotData::PointsText(pParts->GetPoints(0), pParts->GetSubPntCount(0));
}

// The cloud record of a feature with geometry, filled by its geometry type.
void FillPlotData(const EKC::EKFeature& feature, KVRCloudPlotData& plot)
{
    // The geometry is used without a null test, so callers have to check it first, as
    // SlotSynchronizeCloudPlot() does.
    const EKC::EKGeometry* pGeometry = feature.GetGeometry();
    plot.featureName = LocalText(feature.GetName());
    plot.remark = LocalText(feature.GetDescription());
    plot.altitudeMode = pGeometry->GetAltitudeMode();
    switch (pGeometry->GetType()) {
    case EKC::EKGeometry::GEO_MARKER: {
        const auto* pMarker = static_cast<const EKC::EKGeoMarker*>(pGeometry);
        // The feature type tells how to read the record: 0 marker, 1 line, 2 polygon.
        plot.featureType = 0;
        plot.featureText = LocalText(pMarker->GetText());
        const EKC::EKPoint3d position = pMarker->GetPosition();
        plot.points = KVRCloudPlotData::PointsText(&position, 1);
        // Text and position are already stored here, so a marker without an icon style still
        // uploads, with the style fields left as they were.
        const auto* pIcon = dynamic_cast<const EKC::EKIconPointStyle3D*>(pGeometry->GetStyle());
        if (!pIcon)
            break;
        plot.iconPath = LocalText(pIcon->GetIconPath());
        plot.iconScale = int(pIcon->GetIconScale());
        // A plain icon style that is no marker style ends up with a null text style: the icon path
        // and scale are kept, while colours and font are skipped.
        const auto* pMarkerStyle = dynamic_cast<const EKC::EKMarkerStyle3D*>(pIcon);
        const EKC::EKTextStyle* pText = pMarkerStyle ? pMarkerStyle->GetTextStyle() : nullptr;
        if (!pText)
            break;
        plot.fillColor = KVRCloudPlotData::ColorText(pText->GetForeColor());
        plot.outColor = KVRCloudPlotData::ColorText(pText->GetOutLineColor());
        plot.fontSize = int(pText->GetFontSize());
        plot.font = LocalText(pText->GetFaceName());
        plot.textScale = int(pText->GetScale());
        break;
    }
    case EKC::EKGeometry::GEO_POLYLINE:
        plot.featureType = 1;
        plot.points = FirstPartText(pGeometry);
        FillLineStyle(pGeometry->GetStyle(), plot);
        break;
    case EKC::EKGeometry::GEO_POLYGON: {
        plot.featureType = 2;
        plot.points = FirstPartText(pGeometry);
        const auto* pPolygonStyle = dynamic_cast<const EKC::EKSimplePolygonStyle3D*>(pGeometry->GetStyle());
        // Without a simple polygon style there is no outline to read, so width 1 and type 0 are
        // set directly; otherwise the outline goes through the same helper as a line.
        if (!pPolygonStyle) {
            plot.lineWidth = 1.0f;
            plot.lineType = 0;
            break;
        }
        plot.fillColor = KVRCloudPlotData::ColorText(pPolygonStyle->GetFillColor());
        FillLineStyle(pPolygonStyle->GetOutlineStyle(), plot);
        break;
    }
    default:
        break;
    }
}

} // namespace

KVRCloudPlotWidget::KVRCloudPlotWidget(QWidget* parent)
    : KVRCloudDataWidget(KVRCloudPlotFolder, parent)
{
}

void KVRCloudPlotWidget::InitNavigateBar(const QString& strRootGuid)
{
    AppendRootBreadcrumb(strRootGuid, QStringLiteral("云端标绘"));
}

void KVRCloudPlotWidget::SlotSelectUploadFeatureEx(EKC::EKFeatureArray arFeatureArray, QString strTargetId)
{
    if (arFeatureArray.GetSize() == 0)
        return;
    KVRDeferredCloseGuard guard(window());
    // The target replaces the page's current folder for good, not just for this batch: the uploads
    // below and the listing at the end both read the member.
    if (!strTargetId.isEmpty())
        m_strCurrentRootNodeID = strTargetId;
    // A failed upload does not stop the batch: with 3 features and no network the user gets 3
    // prompts, and the folder is still listed afterwards.
    for (int i = 0; i < int(arFeatureArray.GetSize()); ++i)
        SlotSynchronizeCloudPlot(arFeatureArray[i]);
    SetCurrentRootNodeID(m_strCurrentRootNodeID);
}

void KVRCloudPlotWidget::SlotSynchronizeCloudPlot(EKC::EKFeature* pFeature)
{
    if (!pFeature || !pFeature->GetGeometry() || !m_pCloudServiceTool)
        return;
    KVRDeferredCloseGuard guard(window());
    KVRCloudPlotData plot;
    FillPlotData(*pFeature, plot);
    QString strResult;
    if (!m_pCloudServiceTool->UploadCloudData(m_strCurrentRootNodeID, KVRCloudPlot, plot, strResult)) {
        KVRPrompt::Information(this, QStringLiteral("呃，有情况"),
                               QStringLiteral("网络君好像挂了，反正上传失败，等会再试试看！"));
        return;
    }
    // Goes out once per stored feature, so a batch with 5 accepted plots emits it 5 times.
    emit SignalUploadFinished(strResult);
}

void KVRCloudPlotWidget::SlotUpload()
{
    // exec() runs its own event loop, in which the dialog may get deleted; the QPointer is null
    // then and the delete below does nothing.
    QPointer<KVRSelectUploadDataDialog> pDialog = new KVRSelectUploadDataDialog(this);
    pDialog->SetDataType(4);
    connect(pDialog, &KVRSelectUploadDataDialog::SignalUploadedFeature, this,
            &KVRCloudPlotWidget::SlotSelectUploadFeatureEx);
    pDialog->SetSceneDataTreeWidget(m_pSceneDataTree);
    pDialog->exec();
    delete pDialog.data();
    // Recorded once the dialog has closed, whether or not anything was uploaded.
    emit SignalRecordUserOperation(QStringLiteral("0020"), QString(), QString());
}

void KVRCloudPlotWidget::SlotDownload()
{
    const QList<QListWidgetItem*> listSelected = m_pListWidget->selectedItems();
    if (listSelected.isEmpty()) {
        KVRPrompt::Information(this, QStringLiteral("嗯，提示下"), QStringLiteral("要先选中下载哪个数据啦！"));
        return;
    }
    KVRDeferredCloseGuard guard(window());
    EKC::EKFeatureArray features;
    for (QListWidgetItem* pItem : listSelected) {
        auto* pCloudItem = dynamic_cast<KVRCloudListWidgetItem*>(pItem);
        if (!pCloudItem)
            continue;
        // A folder has its features collected through the service tool, while a plot is rebuilt
        // from the texts its item already holds. Nodes of other types are passed over.
        if (pCloudItem->GetNodeType() == KVRCloudPlotFolder)
            KVRListIWidgetTool::GetDownloadFeatrueArray(m_pCloudServiceTool, pCloudItem, features);
        else if (pCloudItem->GetNodeType() == KVRCloudPlot)
            KVRListIWidgetTool::GetFeatureFromItem(pCloudItem, features);
    }
    if (m_pSceneDataTree && features.GetSize() > 0)
        m_pSceneDataTree->AddFeaturesToNode(m_pSceneDataTree->GetMyPlaceItem(), features);
    // The features live on in the my-places layer; the page gives up its references.
    EKC::ReleaseFeatures(features);
    emit SignalRecordUserOperation(QStringLiteral("0021"), QString(), QString());
}

void KVRCloudPlotWidget::SlotNewFloder()
{
    KVRDeferredCloseGuard guard(window());
    // Disabled for the duration of the call, so that a second click cannot start another folder
    // meanwhile. The list is refreshed only when the folder was created.
    m_pNewFolderButton->setEnabled(false);
    if (NewFolderOnCloud(KVRCloudPlotFolder))
        SetCurrentRootNodeID(m_strCurrentRootNodeID);
    m_pNewFolderButton->setEnabled(true);
    emit SignalRecordUserOperation(QStringLiteral("0022"), QString(), QString());
}

void KVRCloudPlotWidget::SlotShare()
{
    KVRDeferredCloseGuard guard(window());
    KVRShareInfo share;
    share.shareLength = QStringLiteral("0");
    share.shareType = QStringLiteral("1");
    share.shareObjectType = QStringLiteral("1");
    // Recorded before ShareNode() runs, so the entry does not depend on how the sharing ends.
    emit SignalRecordUserOperation(QStringLiteral("0023"), QString(), QString());
    ShareNode(share);
}

void KVRCloudPlotWidget::SlotMove()
{
    KVRDeferredCloseGuard guard(window());
    // ShowMoveDialog() takes no argument, so the node kind is put into the member before the call.
    m_nWidgetKind = KVRCloudPlotFolder;
    ShowMoveDialog();
}

void KVRCloudPlotWidget::SlotDoSearch()
{
    KVRDeferredCloseGuard guard(window());
    // Copied before the search, so the record holds the text as typed even if the edit changes
    // meanwhile. Nothing is recorded when SearchBelowRoot() returns false.
    const QString strText = m_pSearchEdit->text();
    if (SearchBelowRoot("2", "KVRPlot"))
        emit SignalRecordUserOperation(QStringLiteral("0026"), QString(), strText);
}

} // namespace KVR
