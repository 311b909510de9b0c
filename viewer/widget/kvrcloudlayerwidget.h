#pragma once

#include "tool/kvrtransferlog.h"
#include "widget/kvrclouddatawidget.h"
#include "widget/kvrtransferlistwidget.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

class QProgressDialog;
class QTemporaryDir;

namespace KVR {

class KVRUploadTool;

// The upload of one archive.
struct KVRUploadFileInfo
{
    QString fileName;    // the archive's name (roads.kml.zip); becomes the node name
    QString archivePath; // full local path of the archive
    qint64 size = 0;     // archive size in bytes
    QString target;      // GUID of the receiving cloud folder
};
typedef KVRUploadFileInfo UploadFileInfo;

// The cloud layers page: uploads local layer files as zip archives (their companion files
// packed along) one after the other, hands downloads to the transfer list and runs the folder
// operations of the browser for layer files. Each archive is packed into a temporary folder of
// its own, which goes when its upload has ended or the file was refused.
class KVRCloudLayerWidget : public KVRCloudDataWidget
{
    Q_OBJECT

public:
    explicit KVRCloudLayerWidget(QWidget* parent = nullptr);
    ~KVRCloudLayerWidget() override;

    // Appends the page's root breadcrumb {root, "云端图层"}.
    void InitNavigateBar(const QString& strRootGuid);
    // True when a node of the folder (types 1 to 4) has that name, regardless of case; a
    // failed listing counts as false.
    bool CheckFileNameExists(const QString& strName, const QString& strFolderGuid);
    // Packs one data file and checks storage and name; true with out filled when it may be
    // uploaded. A refused file's archive is gone when this returns.
    bool IsUploaded(const QString& strDataPath, const QString& strFolderGuid, KVRUploadFileInfo& out);

    // Uploads of the running (or last) batch that the server took.
    int GetBatchSuccessCount() const { return m_nBatchSuccessCount; }
    QProgressDialog* GetProgressDialog() const { return m_pProgressDialog; }

signals:
    void SignalSendDownloadInfo(QList<DownLoadItemInfo> list, QString strPath);
    // A batch has ended; carries the last upload's result code text.
    void SignalUploadFinished(QString strResult);
    void SignalSendCompleteParam(TransferCompleteParam stuParam);

public slots:
    void SlotUploadCloudLayer(UploadFileInfo& stuUploadFileInfo);
    // Starts a batch; an empty target means the current folder.
    void SlotSelectUploadLayerEx(QStringList strPathList, QString strTargetId);
    void SlotUploadFinished(QString strResult);
    void SlotUploadProcess(qlonglong sentBytes, qlonglong totalBytes);
    void SlotUploadError();

protected slots:
    void SlotUpload() override;
    void SlotDownload() override;
    void SlotNewFloder() override;
    void SlotShare() override;
    void SlotMove() override;
    void SlotDoSearch() override;

private slots:
    // 取消 in the progress window: the running upload and the rest of the batch are dropped.
    void SlotCancelUpload();

private:
    // Prepares pending files into the folder until one is accepted and uploads it; false when
    // the queue ran out first.
    bool UploadNextPending(const QString& strFolderGuid);
    void EndBatch(const QString& strResult);
    // Removes the current archive and its temporary folder.
    void DiscardArchive();
    void DeleteProgressDialog();
    void ReleaseUploadTool();

    QStringList m_listPendingPath;
    QString m_strCurrentUploadPath;
    QProgressDialog* m_pProgressDialog = nullptr;
    std::unique_ptr<QTemporaryDir> m_pArchiveDir;
    QPointer<KVRUploadTool> m_pUploadTool;
    int m_nBatchSuccessCount = 0;
};

} // namespace KVR
