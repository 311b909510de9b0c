// The cloud browser's operations on the selected items: new folder, rename, delete, move, share
// and the import of somebody else's share.
#include "widget/kvrclouddatawidget.h"

#include "dialog/kvrcloudtargetlayerdialog.h"
#include "dialog/kvrgetsharedfiledialog.h"
#include "dialog/kvrprompt.h"
#include "dialog/kvrsharedfileinfodialog.h"
#include "tool/kvrcloudservicetool.h"
#include "tool/kvrcloudtreewidgettool.h"
#include "tool/kvrdeferredcloseguard.h"
#include "tool/kvrlistiwidgettool.h"
#include "widget/kvrcloudlistwidget.h"
#include "widget/kvrcloudlistwidgetitem.h"
#include "widget/kvrcontroltoolbutton.h"
#include "widget/kvrenteredlineedit.h"

#include <QDebug>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>

namespace KVR {

namespace {

// Used twice in a move, when the dialog is about to open and again when the target arrives.
void ShowMoveHint(QWidget* pParent)
{
    KVRPrompt::Information(pParent, QStringLiteral("嗯，提示下"), QStringLiteral("要先选中移动哪个数据啦！"));
}

} // namespace

// The list is cleared before the null check, so ids left from an earlier call never survive, even
// without a grid. Items that are not cloud items are skipped.
void KVRCloudDataWidget::GetSelectedNodeIds(QListWidget* pGrid, QStringList& listNodeIds)
{
    listNodeIds.clear();
    if (!pGrid)
        return;
    for (QListWidgetItem* pItem : pGrid->selectedItems())
        if (auto* pCloudItem = dynamic_cast<KVRCloudListWidgetItem*>(pItem))
            listNodeIds << pCloudItem->GetNodeId();
}

// setText emits itemChanged just as a user's edit does, and SlotCloseEdit would answer it with a
// rename request. SlotCloseEdit calls this itself, so without the disconnect it would also
// re-enter itself. pItem must not be null.
void KVRCloudDataWidget::SetItemTextSilently(QListWidgetItem* pItem, const QString& strText)
{
    disconnect(m_pListWidget, &QListWidget::itemChanged, this, &KVRCloudDataWidget::SlotCloseEdit);
    pItem->setText(strText);
    connect(m_pListWidget, &QListWidget::itemChanged, this, &KVRCloudDataWidget::SlotCloseEdit);
}

// Both a missing service tool and a failed request end in the network message and false, with the
// node list unchanged. On success the grid is not refilled here; the caller lists the folder again
// to show the new entry.
bool KVRCloudDataWidget::NewFolderOnCloud(KVRCloudNodeType nodeType)
{
    KVRResultData folder;
    folder.nodeName = QStringLiteral("新建文件夹");
    folder.nodeType = nodeType;
    folder.parentGuid = m_strCurrentRootNodeID;
    if (!m_pCloudServiceTool || !m_pCloudServiceTool->NewFolder(m_strCurrentRootNodeID, folder)) {
        ShowNetworkError();
        qDebug().noquote() << QStringLiteral("新建文件夹失败");
        return false;
    }
    // A heap copy, because the node list owns its records and the local one ends with this call.
    m_listNodeData.append(new KVRResultData(folder));
    return true;
}

// Starts a rename; SlotCloseEdit finishes it. The full old name is kept in m_strOldName first,
// since the extension is cut from the item's text before the editor opens and has to be put back
// from there.
void KVRCloudDataWidget::SlotOpenEdit()
{
    auto* pItem = dynamic_cast<KVRCloudListWidgetItem*>(m_pListWidget->currentItem());
    if (!pItem)
        return;
    m_strOldName = pItem->text();
    // A layer file's extension is kept: the user edits the base name only.
    if (pItem->GetNodeType() == KVRCloudLayerFile)
        SetItemTextSilently(pItem, KVRListIWidgetTool::WithoutLastExtension(m_strOldName));
    m_pListWidget->editItem(pItem);
    pItem->SetEditing(true);
}

// Runs on itemChanged, takes the item's text as the new name and sends it to the cloud. An empty
// name is refused and the old text put back without a request.
void KVRCloudDataWidget::SlotCloseEdit(QListWidgetItem* pItem)
{
    KVRDeferredCloseGuard guard(window());
    auto* pCloudItem = dynamic_cast<KVRCloudListWidgetItem*>(pItem);
    if (!pCloudItem)
        return;
    QString strNewName = pCloudItem->text();
    if (strNewName.isEmpty()) {
        KVRPrompt::Information(this, QStringLiteral("提示"), QStringLiteral("文件名长度不能为空啦！"));
        SetItemTextSilently(pCloudItem, m_strOldName);
        return;
    }
    if (pCloudItem->GetNodeType() == KVRCloudLayerFile) {
        // Puts back the extension that SlotOpenEdit cut off. With the old name "roads.shp" and the
        // typed text "rivers", mid(nDot) is ".shp" and the item shows "rivers.shp". An old name
        // without a dot adds nothing.
        const int nDot = m_strOldName.lastIndexOf(QLatin1Char('.'));
        strNewName += nDot < 0 ? QString() : m_strOldName.mid(nDot);
        SetItemTextSilently(pCloudItem, strNewName);
        // Added after the text is set, so the grid shows "rivers.shp" while the stored file name
        // and the rename request carry "rivers.shp.zip".
        strNewName += QStringLiteral(".zip");
        pCloudItem->SetFileName(strNewName);
    }
    pCloudItem->SetEditing(false);
    m_strOldName.clear();
    if (!m_pCloudServiceTool || !m_pCloudServiceTool->RenameNode(pCloudItem->GetNodeId(), strNewName)) {
        ShowNetworkError();
        qDebug().noquote() << QStringLiteral("重命名失败");
    }
}

// Asks before deleting, then reports the outcome under the page's usage code: "03" when the user
// declines, "02" when the request fails, "01" when it is done. An empty selection gives a hint and
// no record.
void KVRCloudDataWidget::SlotDelete()
{
    KVRDeferredCloseGuard guard(window());
    QStringList listNodeIds;
    GetSelectedNodeIds(m_pListWidget, listNodeIds);
    if (listNodeIds.isEmpty()) {
        KVRPrompt::Information(this, QStringLiteral("嗯，提示下"), QStringLiteral("要先选中删除哪个数据啦！"));
        return;
    }
    QMessageBox box(this);
    QPushButton* pOkButton = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    box.setWindowTitle(QStringLiteral("提示下"));
    box.setText(QStringLiteral("您确定删除吗？删除不可恢复哦！"));
    const QString strCode = KindCode("0035", "0025");
    if (KVRPrompt::Exec(box) != pOkButton) {
        emit SignalRecordUserOperation(strCode, QStringLiteral("03"), QString());
        return;
    }
    if (!m_pCloudServiceTool || !m_pCloudServiceTool->DeleteNode(listNodeIds)) {
        ShowNetworkError();
        qDebug().noquote() << QStringLiteral("删除文件失败");
        emit SignalRecordUserOperation(strCode, QStringLiteral("02"), QString());
        return;
    }
    // Shows the grid without the deleted nodes and keeps the user where they were: a search result
    // is searched again, a folder listed again.
    if (IsSearchPage())
        SlotDoSearch();
    else
        SetCurrentRootNodeID(m_strCurrentRootNodeID);
    emit SignalRefreshCloudStorage();
    emit SignalRecordUserOperation(strCode, QStringLiteral("01"), QString());
}

// Opens the folder tree; the move itself happens in SlotMoveTarget when the dialog signals a
// target. The usage record goes out once the dialog has closed, whether or not something was
// moved.
void KVRCloudDataWidget::ShowMoveDialog()
{
    if (m_pListWidget->selectedItems().isEmpty()) {
        ShowMoveHint(this);
        return;
    }
    // Deletes itself on close.
    auto* pDialog = new KVRCloudTargetLayerDialog(this);
    pDialog->SetCloudServiceTool(m_pCloudServiceTool);
    // Both layer kinds start the tree at the layers root; other kinds start at the plots root.
    const bool bLayers = m_nWidgetKind == KVRCloudLayerFolder || m_nWidgetKind == KVRCloudLayerFile;
    pDialog->InitTree(bLayers ? m_strLayerRootNodeID : m_strPlotRootNodeID, m_nWidgetKind, KVRMoveOperation);
    connect(pDialog, &KVRCloudTargetLayerDialog::SignalMoveTarget, this, &KVRCloudDataWidget::SlotMoveTarget);
    // The dialog supplies the path to the target, so the back stack and breadcrumbs fit the folder
    // that SlotMoveTarget lists after the move.
    connect(pDialog, &KVRCloudTargetLayerDialog::SignalParentIDList, this,
            &KVRCloudDataWidget::SlotSetLastRootNodeIDList);
    connect(pDialog, &KVRCloudTargetLayerDialog::SignalSendNavigateList, this,
            &KVRCloudDataWidget::SlotReInitNavigateBar);
    pDialog->exec();
    emit SignalRecordUserOperation(KindCode("0038", "0028"), QString(), QString());
}

// Order matters here: refuse a bad target, find name clashes, rename those nodes, then move the
// whole selection in one request and open the target folder.
void KVRCloudDataWidget::SlotMoveTarget(const QString& strNodeID)
{
    KVRDeferredCloseGuard guard(window());
    const QList<QListWidgetItem*> listSelected = m_pListWidget->selectedItems();
    if (listSelected.isEmpty()) {
        ShowMoveHint(this);
        return;
    }
    QStringList listNodeIds;
    GetSelectedNodeIds(m_pListWidget, listNodeIds);
    // A folder cannot be moved into itself, so a target among the selected ids is refused before a
    // request is made.
    if (listNodeIds.contains(strNodeID)) {
        KVRPrompt::Information(this, QStringLiteral("云端"), QStringLiteral("咦，这是要移动到自己吗？不可以啦!"));
        return;
    }
    if (!m_pCloudServiceTool)
        return;
    QList<KVRCloudListWidgetItem*> listClashes;
    for (QListWidgetItem* pItem : listSelected) {
        auto* pCloudItem = dynamic_cast<KVRCloudListWidgetItem*>(pItem);
        bool bExists = false;
        // Counts as a clash only when the lookup worked and found the name; a failed lookup lets
        // the item through under its present name.
        if (pCloudItem && m_pTreeTool->IsExists(pCloudItem->GetFileName(), strNodeID, bExists) && bExists)
            listClashes << pCloudItem;
    }
    // Clashes are collected first, so the user gets one message however many there are. The
    // renames come before the move, so the items arrive under their new names. A failed rename is
    // logged and does not stop the move.
    if (!listClashes.isEmpty()) {
        KVRPrompt::Information(this, QStringLiteral("嗯"), QStringLiteral("存在同名内容，我们帮它加了个后缀哈！"));
        for (KVRCloudListWidgetItem* pItem : qAsConst(listClashes))
            if (!m_pCloudServiceTool->RenameNode(pItem->GetNodeId(),
                                                 KVRListIWidgetTool::TimeStampedName(pItem->GetFileName())))
                qDebug().noquote() << QStringLiteral("移动节点时重命名失败");
    }
    if (!m_pCloudServiceTool->MoveNode(listNodeIds, strNodeID)) {
        KVRPrompt::Information(this, QStringLiteral("有点问题"), QStringLiteral("啊哈，没移动过去，等会再试试吧！"));
        return;
    }
    // A move can start from a search result. The search text goes and both buttons are enabled
    // again, because an ordinary folder is shown next.
    m_pSearchEdit->clear();
    m_pNewFolderButton->setEnabled(true);
    m_pUploadButton->setEnabled(true);
    SetCurrentRootNodeID(strNodeID);
}

// Sends the selection first, because the QR code is made from the share code that this request
// fills in. An empty selection or a failed request ends with a message and no dialog.
void KVRCloudDataWidget::ShareNode(KVRShareInfo& shareInfo)
{
    QStringList listNodeIds;
    GetSelectedNodeIds(m_pListWidget, listNodeIds);
    if (listNodeIds.isEmpty()) {
        KVRPrompt::Information(nullptr, QStringLiteral("提示"), QStringLiteral("请选中需要分享的文件！"));
        return;
    }
    if (!m_pCloudServiceTool || !m_pCloudServiceTool->ShareNode(shareInfo, listNodeIds)) {
        KVRPrompt::Information(this, QStringLiteral("提示"), QStringLiteral("分享失败，请检查网络连接是否正常！"));
        qDebug().noquote() << QStringLiteral("分享失败");
        return;
    }
    QPixmap qrCode;
    // A missing QR code is logged only: the share already exists, so the dialog still opens, with
    // an empty picture.
    if (!m_pCloudServiceTool->CreateQrCode(shareInfo.shareCode, qrCode))
        qDebug().noquote() << QStringLiteral("获取二维码图片失败");
    // Deleted here after its run, unless its parent went meanwhile.
    QPointer<KVRSharedFileInfoDialog> pDialog = new KVRSharedFileInfoDialog(this);
    pDialog->SetShareInfo(shareInfo);
    pDialog->SetQrCode(qrCode);
    pDialog->exec();
    delete pDialog.data();
}

// The usage record is sent before the dialog opens, so it counts the opening and not an import.
// The dialog's signals replace the path, list the folder that received the import and pass storage
// and page changes on to this widget's own signals.
void KVRCloudDataWidget::SlotShowGetSharedDialog()
{
    KVRDeferredCloseGuard guard(window());
    emit SignalRecordUserOperation(KindCode("0034", "0024"), QString(), QString());
    // The import dialog is the code dialog's child and goes with it, after the run.
    QPointer<KVRSharedCodeDialog> pDialog = new KVRSharedCodeDialog(this);
    connect(pDialog, &KVRSharedCodeDialog::SignalParentIDList, this, &KVRCloudDataWidget::SlotSetLastRootNodeIDList);
    connect(pDialog, &KVRSharedCodeDialog::SignalSendNavigateList, this, &KVRCloudDataWidget::SlotReInitNavigateBar);
    connect(pDialog, &KVRSharedCodeDialog::SignalRefreshCloudStorage, this,
            &KVRCloudDataWidget::SignalRefreshCloudStorage);
    connect(pDialog, &KVRSharedCodeDialog::SignalInsertTarget, this, &KVRCloudDataWidget::SlotRefreshCurPage);
    connect(pDialog, &KVRSharedCodeDialog::SignalTitleTurnPage, this, &KVRCloudDataWidget::SignalTitleTurnPage);
    pDialog->SetCloudServiceTool(m_pCloudServiceTool);
    pDialog->SetLayerRootNodeID(m_strLayerRootNodeID);
    pDialog->SetPlotRootNodeID(m_strPlotRootNodeID);
    pDialog->exec();
    // The QPointer is null if the dialog was destroyed during its run, and deleting null does
    // nothing.
    delete pDialog.data();
}

} // namespace KVR
