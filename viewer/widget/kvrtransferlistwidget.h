#pragma once

#include "tool/kvrsingledownloadtool.h"
#include "tool/kvrtransferlog.h"

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QWidget>

class QTableWidget;

namespace KVR {

class KVRCloudServiceTool;

// One cloud file to download.
struct DownLoadItemInfo
{
    QString strFileName;  // the cloud node's name (roads.kml.zip); the local name once chosen
    QString strNodeGuid;
    int nNodeType = 0;    // a KVRCloudNodeType; folders are not downloaded
    QString strLocalPath; // the file the download writes; chosen here
};

// The transfer list page of the cloud window: downloads batches of cloud files, one tool per
// file, into unique local names, unpacks each archive into a layer folder, logs it and offers
// the new layers for loading when the last download has ended.
class KVRTransferListWidget : public QWidget
{
    Q_OBJECT

public:
    explicit KVRTransferListWidget(QWidget* parent = nullptr);
    ~KVRTransferListWidget() override;

    // Not owned; its network manager carries the downloads. Set before the first batch.
    void SetCloudServiceTool(KVRCloudServiceTool* pTool);

    QTableWidget* GetTable() const { return m_pTableWidget; }
    const QList<DownLoadItemInfo>& GetDownloadItems() const { return m_listDownloadItem; }

public slots:
    void SlotGetDownloadItem(QList<DownLoadItemInfo> list, QString strname);

signals:
    void SignalAddRow(DownLoadItemInfo stuInfo);
    void SignalDownload(QList<DownLoadItemInfo> list);
    void SignalSendCompleteParam(TransferCompleteParam stuParam);
    void SignalAddDataToLayer(QStringList list);
    void SignalSendDownLoadCompleteLayer(QString strLayer);

private slots:
    void SlotDeleteRow();
    void SlotOpenFolder();
    void SlotShowDownloadProcess(SignalDownLoadParam stuParam);
    void SlotDownloadFinished();
    void SlotDownloadError();
    void SlotNewDownloadTool(QList<DownLoadItemInfo> list);
    void SlotAddRow(DownLoadItemInfo stuInfo);
    void SlotAddDownLoadLayerToTree(QString strLayer);

private:
    // A download that failed, remembered so that asking for it again resumes it.
    struct FailedDownload
    {
        QString strNodeGuid;
        QString strFolder;
        QString strLocalPath;
    };

    void InitUI();
    void InitTable();
    QList<DownLoadItemInfo> PrepareDownloadItems(const QList<DownLoadItemInfo>& list);
    // A free local path for the file name in the save folder: the name itself, else with
    // "_hhmmss" after its base name, else "_hhmmss_2", "_hhmmss_3" ...
    QString UniqueLocalPath(const QString& strFileName) const;
    bool IsTaken(const QString& strPath) const;
    // The local path of a download in the list.
    bool IsRunning(const QString& strPath) const;
    // Takes the tool, its item and its row out of the list; the tool goes with the event loop.
    DownLoadItemInfo RemoveDownload(int index);
    // Unpacks the item's archive into the folder named after it and renames the layer files;
    // false when nothing was unpacked or the archive holds an entry that is refused.
    bool Unpack(const DownLoadItemInfo& item);
    void OfferFinishedLayers();

    QList<KVRSingleDownloadTool*> m_listDownloadTool;
    QList<DownLoadItemInfo> m_listDownloadItem;
    QString m_strSavePath;
    QStringList m_listFinishedLayer;
    KVRCloudServiceTool* m_pCloudServiceTool = nullptr;
    QTableWidget* m_pTableWidget = nullptr;
    QList<FailedDownload> m_listFailed;
    QHash<QString, qint64> m_resumeFrom; // by local path, for the batch being started
};

} // namespace KVR

Q_DECLARE_METATYPE(KVR::DownLoadItemInfo)
