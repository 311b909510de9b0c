/*
 * Runs the cloud browser's layers page, above all its batch upload, which sends one file at a
 * time. SlotSelectUploadLayerEx queues the paths, UploadNextPending takes the next one that
 * IsUploaded can pack and check, and SlotUploadCloudLayer sends it with a new upload tool. The
 * tool's finished signal starts the next file or ends the batch, while an error or a cancel drops
 * the rest of the queue. The queue, the temporary archive, the tool and the progress window are
 * shared by these steps. Download is handed on by signal; new folder, share, move and search rely
 * on the base class.
 */
#include "widget/kvrcloudlayerwidget.h"

#include "dialog/kvrprompt.h"
#include "dialog/kvrselectuploaddatadialog.h"
#include "tool/kvrcloudservicetool.h"
#include "tool/kvrdeferredcloseguard.h"
#include "tool/kvrfiletool.h"
#include "tool/kvrlastopenfilepath.h"
#include "tool/kvronlinesettings.h"
#include "tool/kvruploadtool.h"
#include "widget/kvrcloudlistwidget.h"
#include "widget/kvrcloudlistwidgetitem.h"
#include "widget/kvrcontroltoolbutton.h"
#include "widget/kvrenteredlineedit.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QPointer>
#include <QProgressDialog>
#include <QTemporaryDir>
#include <QUrl>

namespace KVR {

namespace {

const char* const kTroubleTitle = "呃，有情况";

void ShowTrouble(QWidget* pParent, const QString& strText)
{
    KVRPrompt::Information(pParent, QString::fromUtf8(kTroubleTitle), strText);
}

// Keeps a value from breaking the query string: "a&b" becomes "a%26b", so the & does not start a
// new parameter. Non-ASCII names are sent as percent-encoded UTF-8.
QByteArray QueryValue(const QString& strValue)
{
    return QUrl::toPercentEncoding(strValue);
}

} // namespace

KVRCloudLayerWidget::KVRCloudLayerWidget(QWidget* parent)
    : KVRCloudDataWidget(KVRCloudLayerFolder, parent)
{
}

// The tool is a child of this widget and would otherwise be deleted by the base class destructor,
// after the member that holds the archive folder is gone.
KVRCloudLayerWidget::~KVRCloudLayerWidget()
{
    // The running upload goes first, while its archive still exists.
    delete m_pUploadTool.data();
}

void KVRCloudLayerWidget::InitNavigateBar(const QString& strRootGuid)
{
    AppendRootBreadcrumb(strRootGuid, QStringLiteral("云端图层"));
}

// Compares without regard to case, so "Roads.zip" clashes with "roads.zip", and looks only at
// nodes whose type lies from KVRCloudLayerFolder to KVRCloudPlot. A failed listing is logged and
// returns false, so the caller goes on as if the name were free.
bool KVRCloudLayerWidget::CheckFileNameExists(const QString& strName, const QString& strFolderGuid)
{
    QList<KVRResultData> nodes;
    if (!m_pCloudServiceTool || !m_pCloudServiceTool->GetChildNode(strFolderGuid, nodes)) {
        qDebug().noquote() << QStringLiteral("重名检测时获取子目录结构失败");
        return false;
    }
    for (const KVRResultData& node : qAsConst(nodes))
        if (node.nodeType >= KVRCloudLayerFolder && node.nodeType <= KVRCloudPlot &&
            node.nodeName.compare(strName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Sends nothing: it packs the data, then checks the user's storage and the name in the target
// folder. True means that out is filled and the archive is waiting on disk. On false, out is
// untouched and the archive is already discarded.
bool KVRCloudLayerWidget::IsUploaded(const QString& strDataPath, const QString& strFolderGuid,
                                     KVRUploadFileInfo& out)
{
    // The archive goes into a folder of its own: the user's files beside the data stay untouched.
    m_pArchiveDir = std::make_unique<QTemporaryDir>();
    // Stays empty when the temporary folder could not be made, so that case and a failed packing
    // share the branch below.
    QString strZipPath;
    if (m_pArchiveDir->isValid())
        KVRFileTool::CompressDataFile(strDataPath, strZipPath, m_pArchiveDir->path());
    if (strZipPath.isEmpty()) {
        qWarning().noquote() << QStringLiteral("打包失败 %1").arg(strDataPath);
        DiscardArchive();
        return false;
    }
    const qint64 nSize = KVRFileTool::GetFileSize(strZipPath);
    int nStorageCode = 0;
    // The return value tells whether the check could be made, the code what it found. Only code 1
    // lets the upload go on.
    if (!m_pCloudServiceTool || !m_pCloudServiceTool->CheckUserStorage(nSize, nStorageCode)) {
        DiscardArchive();
        ShowTrouble(this, QStringLiteral("网络君好像挂了，等会再试试看！"));
        return false;
    }
    if (nStorageCode != 1) {
        DiscardArchive();
        ShowTrouble(this, QStringLiteral("空间的面积不够了，文件的体积又胖了！求扩容！"));
        return false;
    }
    // The archive's name is the one checked and sent as the node name, not the name of the data
    // file it was made from.
    const QString strFileName = KVRFileTool::GetFileName(strZipPath);
    qDebug().noquote() << QStringLiteral("上传文件名称 %1, 上传文件路径 %2").arg(strFileName, strZipPath);
    if (CheckFileNameExists(strFileName, strFolderGuid)) {
        DiscardArchive();
        KVRPrompt::Information(this, QStringLiteral("提示"), QStringLiteral("图层文件有重名的啦！"));
        return false;
    }
    out.fileName = strFileName;
    out.archivePath = strZipPath;
    out.size = nSize;
    out.target = strFolderGuid;
    return true;
}

// Starts a new batch: the queue is replaced and the success count goes back to zero. An empty
// target means the current folder.
void KVRCloudLayerWidget::SlotSelectUploadLayerEx(QStringList strPathList, QString strTargetId)
{
    // The storage and name checks wait in nested loops.
    KVRDeferredCloseGuard guard(window());
    m_listPendingPath = strPathList;
    m_nBatchSuccessCount = 0;
    UploadNextPending(strTargetId.isEmpty() ? m_strCurrentRootNodeID : strTargetId);
}

// Returns true once an upload has started and false when the queue ran out first. With three paths
// of which the second has a name clash, the first call starts the first; the call after it
// finishes drops the second and starts the third.
bool KVRCloudLayerWidget::UploadNextPending(const QString& strFolderGuid)
{
    while (!m_listPendingPath.isEmpty()) {
        // Taken off the queue before the checks, so a refused file is not tried again. The path is
        // kept for the completion record.
        m_strCurrentUploadPath = m_listPendingPath.takeFirst();
        KVRUploadFileInfo info;
        if (!IsUploaded(m_strCurrentUploadPath, strFolderGuid, info))
            continue;
        // Listed again when the batch ends.
        m_strCurrentRootNodeID = strFolderGuid;
        SlotUploadCloudLayer(info);
        return true;
    }
    return false;
}

// The values are percent-encoded one by one and the address is read with fromEncoded, so they are
// not encoded a second time.
void KVRCloudLayerWidget::SlotUploadCloudLayer(UploadFileInfo& stuUploadFileInfo)
{
    const QByteArray address = KVROnlineSettings::WebServerBaseUrl().toUtf8() + "uploadFileData?parentGuid=" +
                               QueryValue(stuUploadFileInfo.target) + "&nodeName=" +
                               QueryValue(stuUploadFileInfo.fileName) + "&nodeType=" +
                               QByteArray::number(int(KVRCloudLayerFile)) + "&filesize=" +
                               QByteArray::number(stuUploadFileInfo.size);
    auto* pTool = new KVRUploadTool;
    pTool->setParent(this);
    // The member is set and the signals are connected before UploadFile, so that the slots already
    // find the tool when its first signal comes.
    m_pUploadTool = pTool;
    pTool->SetNetworkManager(m_pCloudServiceTool ? m_pCloudServiceTool->GetNetworkManager() : nullptr);
    connect(pTool, &KVRUploadTool::SignalUploadFinished, this, &KVRCloudLayerWidget::SlotUploadFinished);
    connect(pTool, &KVRUploadTool::SignalUploadProcess, this, &KVRCloudLayerWidget::SlotUploadProcess);
    connect(pTool, &KVRUploadTool::SignalUploadError, this, &KVRCloudLayerWidget::SlotUploadError);
    pTool->UploadFile(QUrl::fromEncoded(address), stuUploadFileInfo.archivePath);
}

void KVRCloudLayerWidget::SlotUploadProcess(qlonglong sentBytes, qlonglong totalBytes)
{
    // Progress that arrives after the tool was released is ignored; otherwise it would open a new
    // window for an upload that has ended.
    if (!m_pUploadTool)
        return;
    if (!m_pProgressDialog) {
        m_pProgressDialog = new QProgressDialog(QStringLiteral("正在上传"), QStringLiteral("取消"), 0, 100, this);
        m_pProgressDialog->setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
        // The window serves the whole batch, so it must not reset or hide itself; EndBatch, an
        // error or a cancel removes it.
        m_pProgressDialog->setAutoClose(false);
        m_pProgressDialog->setAutoReset(false);
        // QProgressDialog also emits canceled when its window is closed, so closing it stops the
        // upload too.
        connect(m_pProgressDialog, &QProgressDialog::canceled, this, &KVRCloudLayerWidget::SlotCancelUpload);
        m_pProgressDialog->show();
    }
    // 512 of 2048 bytes give 25. An unknown total, zero or negative, gives 0 and avoids a division
    // by zero.
    int nValue = totalBytes > 0 ? int(double(sentBytes) / double(totalBytes) * 100.0) : 0;
    // The window never shows 100: the server's answer is still to come.
    if (nValue >= 100)
        nValue = 99;
    m_pProgressDialog->setValue(qMax(0, nValue));
}

// Handles the server's answer. "1" is success; text that is not a number converts to 0 and counts
// as failure. A refused file does not stop the batch, unlike SlotUploadError.
void KVRCloudLayerWidget::SlotUploadFinished(QString strResult)
{
    ReleaseUploadTool();
    KVRDeferredCloseGuard guard(window());
    if (strResult.toInt() == 1) {
        ++m_nBatchSuccessCount;
        KVRTransferCompleteParam record;
        record.Name = KVRFileTool::GetFileName(m_strCurrentUploadPath);
        record.Date = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        record.Type = 0;
        record.Path = m_strCurrentUploadPath;
        record.ParentGuid = m_strCurrentRootNodeID;
        emit SignalSendCompleteParam(record);
        emit SignalRefreshCloudStorage();
    }
    // Goes before the next file is packed, since one member holds the archive folder for the whole
    // batch.
    DiscardArchive();
    if (!m_listPendingPath.isEmpty()) {
        if (m_pProgressDialog)
            m_pProgressDialog->setValue(0);
        // When none of the remaining files passes its checks, no further finished signal will
        // come, so the batch is ended below.
        if (UploadNextPending(m_strCurrentRootNodeID))
            return;
    }
    EndBatch(strResult);
}

// strResult is the answer for the last file that was sent; files refused by the checks before
// sending do not change it.
void KVRCloudLayerWidget::EndBatch(const QString& strResult)
{
    DeleteProgressDialog();
    SetCurrentRootNodeID(m_strCurrentRootNodeID);
    emit SignalUploadFinished(strResult);
}

// Ends the whole batch. The upload state is cleared before the message appears, so nothing is left
// running while the message waits for the user.
void KVRCloudLayerWidget::SlotUploadError()
{
    ReleaseUploadTool();
    DiscardArchive();
    DeleteProgressDialog();
    m_listPendingPath.clear();
    ShowTrouble(this, QStringLiteral("网络君好像挂了，反正上传失败，等会再试试看！"));
}

void KVRCloudLayerWidget::SlotCancelUpload()
{
    // The tool is null between two files, while the next one is being checked. Clearing the queue
    // below then keeps the files after it from starting.
    if (m_pUploadTool) {
        m_pUploadTool->AbortUpload();
        ReleaseUploadTool();
    }
    m_listPendingPath.clear();
    DiscardArchive();
    // The window is the sender: it goes with the event loop.
    if (m_pProgressDialog) {
        m_pProgressDialog->hide();
        m_pProgressDialog->deleteLater();
        // Cleared at once, so a later upload builds a new window and does not use the one waiting
        // for deletion.
        m_pProgressDialog = nullptr;
    }
    KVRDeferredCloseGuard guard(window());
    // Files of the batch that were sent before the cancel are in the cloud already; the new
    // listing shows them.
    SetCurrentRootNodeID(m_strCurrentRootNodeID);
}

void KVRCloudLayerWidget::DiscardArchive()
{
    // The temporary folder takes the archive with it.
    m_pArchiveDir.reset();
}

// Deletes at once, because the callers run on the upload tool's signals and not on the window's
// own. Without a window it does nothing.
void KVRCloudLayerWidget::DeleteProgressDialog()
{
    delete m_pProgressDialog;
    m_pProgressDialog = nullptr;
}

// Called from slots of the tool's own signals, so deletion has to wait for the event loop. The
// member is cleared now, which makes SlotUploadProcess ignore late progress and frees it for the
// next tool.
void KVRCloudLayerWidget::ReleaseUploadTool()
{
    if (m_pUploadTool)
        m_pUploadTool->deleteLater();
    m_pUploadTool = nullptr;
}

// The dialog only picks the data; its signal starts the batch. The usage record follows when the
// dialog closes, even if nothing was picked.
void KVRCloudLayerWidget::SlotUpload()
{
    QPointer<KVRSelectUploadDataDialog> pDialog = new KVRSelectUploadDataDialog(this);
    pDialog->SetDataType(2);
    connect(pDialog, &KVRSelectUploadDataDialog::SignalUploadedLayerPath, this,
            &KVRCloudLayerWidget::SlotSelectUploadLayerEx);
    pDialog->SetSceneDataTreeWidget(m_pSceneDataTree);
    pDialog->exec();
    delete pDialog.data();
    emit SignalRecordUserOperation(QStringLiteral("0030"), QString(), QString());
}

void KVRCloudLayerWidget::SlotDownload()
{
    const QList<QListWidgetItem*> listSelected = m_pListWidget->selectedItems();
    if (listSelected.isEmpty()) {
        KVRPrompt::Information(this, QStringLiteral("嗯，提示下"), QStringLiteral("要先选中下载哪个数据啦！"));
        return;
    }
    auto* pFirst = dynamic_cast<KVRCloudListWidgetItem*>(listSelected.first());
    if (pFirst && pFirst->GetNodeType() == KVRCloudLayerFolder) {
        KVRPrompt::Information(this, QStringLiteral("嗯，提示下"), QStringLiteral("文件夹施工中，敬请期待！"));
        return;
    }
    const QString strFolder =
        KVRPrompt::GetExistingDirectory(this, QStringLiteral("选择下载数据文件夹"), GetLastOpenFilePath());
    if (strFolder.isEmpty())
        return;
    // Remembered before the transfer starts, so the next folder dialog opens here however the
    // download ends.
    SetLastOpenFilePath(strFolder);
    QList<DownLoadItemInfo> listItems;
    for (QListWidgetItem* pItem : listSelected) {
        auto* pCloudItem = dynamic_cast<KVRCloudListWidgetItem*>(pItem);
        if (!pCloudItem)
            continue;
        DownLoadItemInfo info;
        // The stored file name, not the item's text: after a rename the grid shows "rivers.shp"
        // while the file name is "rivers.shp.zip".
        info.strFileName = pCloudItem->GetFileName();
        info.strNodeGuid = pCloudItem->GetNodeId();
        info.nNodeType = pCloudItem->GetNodeType();
        listItems << info;
    }
    // The page does not download anything itself. It hands over the list and the folder first,
    // then asks for the page change.
    emit SignalSendDownloadInfo(listItems, strFolder);
    emit SignalTitleTurnPage(QStringLiteral("2"));
    emit SignalRecordUserOperation(QStringLiteral("0031"), QString(), QString());
}

void KVRCloudLayerWidget::SlotNewFloder()
{
    KVRDeferredCloseGuard guard(window());
    // Disabled while the request runs, so a second click cannot create another folder; enabled
    // again whether or not it worked.
    m_pNewFolderButton->setEnabled(false);
    if (NewFolderOnCloud(KVRCloudLayerFolder))
        SetCurrentRootNodeID(m_strCurrentRootNodeID);
    m_pNewFolderButton->setEnabled(true);
    emit SignalRecordUserOperation(QStringLiteral("0032"), QString(), QString());
}

void KVRCloudLayerWidget::SlotShare()
{
    KVRDeferredCloseGuard guard(window());
    KVRShareInfo share;
    share.shareLength = QStringLiteral("0");
    share.shareType = QStringLiteral("1");
    share.shareObjectType = QStringLiteral("2");
    // ShareNode shows its own messages and returns nothing, so the usage record below is sent
    // whatever the outcome.
    ShareNode(share);
    emit SignalRecordUserOperation(QStringLiteral("0033"), QString(), QString());
}

void KVRCloudLayerWidget::SlotMove()
{
    KVRDeferredCloseGuard guard(window());
    // Set first, because ShowMoveDialog chooses the tree's root and the usage code's page by kind.
    m_nWidgetKind = KVRCloudLayerFolder;
    ShowMoveDialog();
}

// SlotDelete also calls this to refresh a search result, so such a refresh is recorded as a search
// too.
void KVRCloudLayerWidget::SlotDoSearch()
{
    KVRDeferredCloseGuard guard(window());
    if (SearchBelowRoot("1", "KVRLayer"))
        emit SignalRecordUserOperation(QStringLiteral("0036"), QString(), QString());
}

} // namespace KVR
