// A click on a feature: the SRTM3 tile download, the feature's balloon or its picture viewer.
#include "window/kvrmainwindow.h"

#include "dialog/kvrsrtm3configdialog.h"
#include "dialog/kvrthumbdialog.h"
#include "ekfeature.h"
#include "eklayer.h"
#include "tool/kvrballoonpictures.h"
#include "tool/kvrfiletool.h"
#include "widget/kvrbubblewebview.h"
#include "widget/kvrrenderwidget.h"

namespace KVR {

// Handles a click in three steps: a layer whose name ends in SRTM3Global2.kml opens the tile
// dialog, a feature without a description is ignored, and any other description is shown as HTML
// in a balloon or as pictures in a thumbnail dialog. One balloon at most is held in
// m_pBubbleWebView, and every path that removes it also nulls that pointer. A camera move deletes
// the open balloon through a connection that removes itself.
void KVRMainWindow::SlotFeatureMouseClick(EKFeature* pFeature, EKPoint2i pntMousePos, EKVec3d)
{
    EKC::EKLayer* layer = pFeature ? pFeature->GetLayer() : nullptr;
    if (!layer)
        return;
    const QString layerName = QString::fromLocal8Bit(layer->GetName().Cstr());
    const QString featureName = QString::fromLocal8Bit(pFeature->GetName().Cstr());

    if (layerName.endsWith(QLatin1String("SRTM3Global2.kml"))) {
        auto* dialog = new KVRSRTM3ConfigDialog(this);
        dialog->SetTileInfo(featureName, QString::fromLocal8Bit(pFeature->GetDescription().Cstr()));
        dialog->SetEngine(m_pEngine);
        dialog->show();
        if (QWidget* guide = findChild<QWidget*>(QStringLiteral("OperateInfomationDialog")))
            guide->close();
        emit SignalGUIEnabled(false);
        connect(dialog, SIGNAL(SignalSetGuiEnabled(bool)), this, SIGNAL(SignalGUIEnabled(bool)));
        connect(dialog, &KVRSRTM3ConfigDialog::SignalRecordUserOperation, this,
                &KVRMainWindow::SignalRecordUserOperation);
        return;
    }

    const QString description = QString::fromLocal8Bit(pFeature->GetDescription().Cstr());
    if (description.isEmpty())
        return;
    // The old balloon goes even when the new description leads to pictures, so it never stays
    // beside another feature's content.
    delete m_pBubbleWebView;
    m_pBubbleWebView = nullptr;
    if (!IsBalloonPictureLink(description)) {
        m_pBubbleWebView = new KVRBubbleWebView(pntMousePos, this);
        connect(m_pBubbleWebView, &KVRBubbleWebView::SignalCloseWebView, this, &KVRMainWindow::CloseBubbleWebView);
        // A balloon closed by its own signal leaves this connection in place; UniqueConnection
        // keeps the next balloon from adding a second one.
        connect(m_pRenderWidget, &KVRRenderWidget::SignalCameraBeginMove, this, &KVRMainWindow::SlotCameraBeginMove,
                Qt::UniqueConnection);
        m_pBubbleWebView->SetHtml(description, layerName);
        m_pBubbleWebView->setWindowTitle(featureName);
        m_pBubbleWebView->show();
    } else {
        auto* thumbs = new KVRThumbDialog(BalloonPicturePaths(description),
                                          KVRFileTool::GetEKStringFileDir(layer->GetName()), this);
        thumbs->setAttribute(Qt::WA_DeleteOnClose);
        // WA_DeleteOnClose acts only on a close, so a dialog that found no pictures and is never
        // shown has to be deleted by hand.
        if (thumbs->GetPictureList().isEmpty())
            delete thumbs;
        else
            thumbs->show();
    }
    if (m_bRemoveRightActions)
        emit SignalSetSelectFeature(pFeature);
    emit SignalSetCurrentItemByFeature(pFeature);
}

void KVRMainWindow::CloseBubbleWebView()
{
    // Reached from the balloon's own close event: it may only go once that has returned.
    if (m_pBubbleWebView)
        m_pBubbleWebView->deleteLater();
    // Cleared at once although the object lives until the event loop deletes it, so a click or
    // camera move in between no longer touches it.
    m_pBubbleWebView = nullptr;
}

void KVRMainWindow::SlotCameraBeginMove()
{
    // Makes the slot one-shot: the next balloon connects it again.
    disconnect(m_pRenderWidget, &KVRRenderWidget::SignalCameraBeginMove, this, &KVRMainWindow::SlotCameraBeginMove);
    delete m_pBubbleWebView;
    m_pBubbleWebView = nullptr;
}

} // namespace KVR
