// The cloud drive, opened on its own or to upload the current layer or feature.
#include "widget/kvrscenedatatreewidget.h"

#include "dialog/kvrclouddialog.h"
#include "dialog/kvrprompt.h"
#include "widget/kvrqtreewidgetitem.h"
#include "widget/kvrscenetreecontextmenu.h"
#include "widget/kvrtreeitemkinds.h"
#include "window/kvrglobals.h"

#include "ekfeaturearray.h"
#include "eklayer.h"

namespace KVR {

namespace {

// Opens the cloud dialog for browsing or uses it to upload the current item, in both cases only
// when the user is logged in. NewCloudDialog disables the interface, links the dialog to this tree
// and picks the page from the sending action. The upload slot does not show the dialog itself but
// hands it a layer name or a feature.
bool AskedToLogIn(QWidget* pParent)
{
    if (g_bLoggedIn)
        return false;
    KVRPrompt::Information(pParent, QStringLiteral("嗯，提示下"), QStringLiteral("别闹，云端需要先登录啦，登录按钮在隔壁。"));
    return true;
}

} // namespace

KVRCloudDialog* KVRSceneDataTreeWidget::NewCloudDialog()
{
    emit SignalSetGUIEnabled(false);
    auto* dialog = new KVRCloudDialog(m_pOwnerWidget);
    // Signal to signal: the dialog can enable the interface again through this tree.
    connect(dialog, &KVRCloudDialog::SignalSetGUIEnabled, this, &KVRSceneDataTreeWidget::SignalSetGUIEnabled);
    dialog->SetSceneDataTreeWidget(this);
    // sender() still refers to the action here, as this runs inside the slot it triggered. Any
    // other sender gets page 1.
    dialog->SetCurrentPage(sender() == m_pSceneTreeContextMenu->GetViewCloudDataAction() ? 0 : 1);
    return dialog;
}

void KVRSceneDataTreeWidget::SlotShowCloudDialog()
{
    if (AskedToLogIn(this))
        return;
    PostRecord(QStringLiteral("0018"), QString());
    KVRCloudDialog* dialog = NewCloudDialog();
    dialog->exec();
}

void KVRSceneDataTreeWidget::SlotShowCloudTargetLayerDialog()
{
    if (AskedToLogIn(this))
        return;
    KVRCloudDialog* dialog = NewCloudDialog();
    KVRQTreeWidgetItem* item = GetCurrentItem();
    if (item->GetType() == KVRIK_FEATURE_LAYER && item->GetData()) {
        auto* layer = static_cast<EKLayer*>(item->GetData());
        // A layer is passed on by name, a folder or feature by pointer in an array of one.
        dialog->SlotUploadLayer(QStringList{QString::fromLocal8Bit(layer->GetName().Cstr())});
    } else if (item->GetData() && (item->GetType() == KVRIK_FOLDER || (item->GetType() >= KVRIK_FEATURE_FIRST &&
                                                                       item->GetType() <= KVRIK_FEATURE_LAST))) {
        EKC::EKFeatureArray features;
        features.Add(static_cast<EKFeature*>(item->GetData()));
        dialog->SlotUploadPlot(features);
    }
    PostRecord(QStringLiteral("0173"), QString());
}

} // namespace KVR
