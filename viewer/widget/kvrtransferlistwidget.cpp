/*
 * Runs the downloads and shows each as a table row until it ends. A request goes from
 * SlotGetDownloadItem through PrepareDownloadItems, which picks local names and adds rows, to
 * SlotNewDownloadTool, which starts one tool per item. Table rows, m_listDownloadItem and
 * m_listDownloadTool share one index, so a tool's place in its list is its row; RemoveDownload
 * takes a download out of all three. A finished zip is unpacked and its layer offered for loading
 * once no download is left. A failed download goes into m_listFailed, so that a later request can
 * resume it.
 */
#include "widget/kvrtransferlistwidget.h"

#include "dialog/kvrprompt.h"
#include "tool/kvrclock.h"
#include "tool/kvrcloudservicetool.h"
#include "tool/kvrfiletool.h"
#include "tool/kvronlinesettings.h"
#include "tool/kvrresultdata.h"
#include "widget/kvrtransfercompletionlistwidget.h"

#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace KVR {

namespace {

const int kRowHeight = 40;
const char* const kDeleteIcon = ":/Images/kvr_icon/cloud/chuanshuliebiao/shanchu.png";
const char* const kFolderIcon = ":/Images/kvr_icon/cloud/chuanshuliebiao/xinjian.png";

// The path without the last extension of its file name (roads.kml.zip -> roads.kml).
QString WithoutLastExtension(const QString& path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    // The dot must come after the first character of the file name, so .kml stays as it is, and a
    // dot in a folder name is not taken for an extension.
    return dot > slash + 1 ? path.left(dot) : path;
}

// A cloud node's name as a plain file name: no folder part may come from the server.
QString LocalFileName(const QString& nodeName)
{
    // Backslashes become slashes first, so that QFileInfo sees them as separators on every
    // platform: ..\x\roads.kml.zip gives roads.kml.zip. A name that ends in a slash leaves nothing
    // and gets the fallback.
    QString name = QFileInfo(QString(nodeName).replace(QLatin1Char('\\'), QLatin1Char('/'))).fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("download.zip");
    return name;
}

QString NormalPath(const QString& path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

KVRTransferListWidget::KVRTransferListWidget(QWidget* parent)
    : QWidget(parent)
{
    qRegisterMetaType<DownLoadItemInfo>("DownLoadItemInfo");
    qRegisterMetaType<QList<DownLoadItemInfo>>("QList<DownLoadItemInfo>");
    qRegisterMetaType<SignalDownLoadParam>("SignalDownLoadParam");
    qRegisterMetaType<KVRTransferCompleteParam>("TransferCompleteParam");
    InitUI();
    InitTable();
    // Direct connections run the slots inside the emit, so a row is in the table before the next
    // item is prepared, and the tools exist when SlotGetDownloadItem returns.
    connect(this, &KVRTransferListWidget::SignalAddRow, this, &KVRTransferListWidget::SlotAddRow, Qt::DirectConnection);
    connect(this, &KVRTransferListWidget::SignalDownload, this, &KVRTransferListWidget::SlotNewDownloadTool, Qt::DirectConnection);
    connect(this, &KVRTransferListWidget::SignalSendDownLoadCompleteLayer, this, &KVRTransferListWidget::SlotAddDownLoadLayerToTree,
            Qt::DirectConnection);
}

KVRTransferListWidget::~KVRTransferListWidget()
{
    // Running downloads end with the list; their partial files stay.
    for (KVRSingleDownloadTool* tool : m_listDownloadTool) {
        // Disconnected first, so that nothing a tool emits while it is deleted reaches this
        // half-destroyed list. The tools are made without a parent, so the ones still listed have
        // to be freed here.
        disconnect(tool, nullptr, this, nullptr);
        delete tool;
    }
}

void KVRTransferListWidget::SetCloudServiceTool(KVRCloudServiceTool* pTool)
{
    m_pCloudServiceTool = pTool;
}

void KVRTransferListWidget::InitUI()
{
    m_pTableWidget = new QTableWidget(this);
    QVBoxLayout* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pTableWidget);
    setObjectName(QStringLiteral("TransferWidget"));
    setFixedSize(800, 450);
    setStyleSheet(QStringLiteral("QWidget#TransferWidget{background:white;font-size:12px;font-family:'Microsoft YaHei';color:#666666;}")
                  + KVRTransferCompletionListWidget::TableStyleSheet());
}

void KVRTransferListWidget::InitTable()
{
    m_pTableWidget->setColumnCount(7);
    m_pTableWidget->setHorizontalHeaderLabels({QStringLiteral("文件名"), QStringLiteral("剩余时间"), QStringLiteral("速度"),
                                               QStringLiteral("进度"), QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" ")});
    m_pTableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pTableWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTableWidget->verticalHeader()->setVisible(false);
    QHeaderView* header = m_pTableWidget->horizontalHeader();
    header->setStretchLastSection(true);
    header->setHighlightSections(false);
    header->setFixedHeight(40);
    header->setSectionResizeMode(QHeaderView::Fixed);
    m_pTableWidget->setShowGrid(false);
    const int widths[] = {330, 130, 130, 75, 35, 35, 35};
    for (int column = 0; column < 7; ++column)
        m_pTableWidget->setColumnWidth(column, widths[column]);
}

void KVRTransferListWidget::SlotGetDownloadItem(QList<DownLoadItemInfo> list, QString strname)
{
    m_strSavePath = QDir::cleanPath(strname);
    if (!QDir().mkpath(m_strSavePath))
        qWarning() << "Cannot make the download folder" << m_strSavePath;
    const QList<DownLoadItemInfo> added = PrepareDownloadItems(list);
    if (!added.isEmpty())
        emit SignalDownload(added);
}

QList<DownLoadItemInfo> KVRTransferListWidget::PrepareDownloadItems(const QList<DownLoadItemInfo>& list)
{
    QList<DownLoadItemInfo> added;
    for (DownLoadItemInfo item : list) {
        if (item.nNodeType == KVRCloudLayerFolder)
            continue;
        QString local;
        for (int i = 0; i < m_listFailed.size(); ++i) {
            // An earlier failure is taken up again only for the same node and folder, and only
            // while its partial file is there and no running download writes to it.
            const FailedDownload& failed = m_listFailed[i];
            if (failed.strNodeGuid == item.strNodeGuid && NormalPath(failed.strFolder) == NormalPath(m_strSavePath)
                && QFileInfo(failed.strLocalPath).isFile() && !IsRunning(failed.strLocalPath)) {
                // Going on where it broke off: same name, the rest asked for.
                local = failed.strLocalPath;
                // The offset waits here under the local path until SlotNewDownloadTool takes it
                // out; a path without an entry gives 0 and starts from the beginning.
                m_resumeFrom.insert(local, QFileInfo(local).size());
                m_listFailed.removeAt(i);
                break;
            }
        }
        if (local.isEmpty())
            local = UniqueLocalPath(LocalFileName(item.strFileName));
        item.strFileName = QFileInfo(local).fileName();
        item.strLocalPath = local;
        // Added before the next item is named, so two items called roads.kml.zip in one request
        // find each other through IsRunning and get different files.
        m_listDownloadItem.append(item);
        emit SignalAddRow(item);
        added.append(item);
    }
    return added;
}

bool KVRTransferListWidget::IsTaken(const QString& strPath) const
{
    // The folder that unpacking would fill counts as well: roads.kml.zip is taken if a file or
    // folder named roads is there, or if a running download has that path, even when its file has
    // not been created yet.
    return QFileInfo::exists(strPath) || QFileInfo::exists(WithoutLastExtension(WithoutLastExtension(strPath)))
           || IsRunning(strPath);
}

bool KVRTransferListWidget::IsRunning(const QString& strPath) const
{
    for (const DownLoadItemInfo& item : m_listDownloadItem)
        if (NormalPath(item.strLocalPath) == NormalPath(strPath))
            return true;
    return false;
}

QString KVRTransferListWidget::UniqueLocalPath(const QString& strFileName) const
{
    const QString folder = m_strSavePath + QLatin1Char('/');
    if (!IsTaken(folder + strFileName))
        return folder + strFileName;
    // The stamp goes in before the first dot to keep both extensions, which the code that strips
    // two of them counts on: at 14:05:09 a taken roads.kml.zip becomes roads_140509.kml.zip, then
    // roads_140509_2.kml.zip.
    const int dot = strFileName.indexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? strFileName : strFileName.left(dot);
    const QString rest = dot < 0 ? QString() : strFileName.mid(dot);
    const QString stamped = base + QLatin1Char('_') + CurrentDateTime().toString(QStringLiteral("hhmmss"));
    QString candidate = folder + stamped + rest;
    for (int n = 2; IsTaken(candidate); ++n)
        candidate = folder + stamped + QLatin1Char('_') + QString::number(n) + rest;
    return candidate;
}

void KVRTransferListWidget::SlotAddRow(DownLoadItemInfo stuInfo)
{
    const int row = m_pTableWidget->rowCount();
    m_pTableWidget->insertRow(row);
    m_pTableWidget->setRowHeight(row, kRowHeight);
    m_pTableWidget->setItem(row, 0, new QTableWidgetItem(WithoutLastExtension(stuInfo.strFileName)));
    // The cells are made now because SlotShowDownloadProcess writes to them without checking that
    // they exist.
    for (int column = 1; column <= 3; ++column) {
        QTableWidgetItem* cell = new QTableWidgetItem;
        cell->setTextAlignment(Qt::AlignCenter);
        m_pTableWidget->setItem(row, column, cell);
    }
    m_pTableWidget->setCellWidget(row, 5, KVRTransferCompletionListWidget::MakeRowButton(kDeleteIcon, this, SLOT(SlotDeleteRow())));
    m_pTableWidget->setCellWidget(row, 6, KVRTransferCompletionListWidget::MakeRowButton(kFolderIcon, this, SLOT(SlotOpenFolder())));
}

void KVRTransferListWidget::SlotNewDownloadTool(QList<DownLoadItemInfo> list)
{
    const QString base = KVROnlineSettings::WebServerBaseUrl();
    for (const DownLoadItemInfo& item : list) {
        // Both values are percent-encoded, so an & in a name cannot start another parameter. The
        // two-argument arg fills both places in one pass; chained calls would take the %2 of an
        // encoded slash, %2F, in the guid for the second place.
        const QString address = base + QStringLiteral("downloafile/downloadFileData.action?guid=%1&nodeName=%2")
                                           .arg(QString::fromLatin1(QUrl::toPercentEncoding(item.strNodeGuid)),
                                                QString::fromLatin1(QUrl::toPercentEncoding(item.strFileName)));
        KVRSingleDownloadTool* tool = new KVRSingleDownloadTool;
        tool->SetNetworkAccessManager(m_pCloudServiceTool ? m_pCloudServiceTool->GetNetworkManager() : nullptr);
        connect(tool, &KVRSingleDownloadTool::SignalDownloadProcess, this, &KVRTransferListWidget::SlotShowDownloadProcess);
        connect(tool, &KVRSingleDownloadTool::SignalDownloadFinished, this, &KVRTransferListWidget::SlotDownloadFinished);
        connect(tool, &KVRSingleDownloadTool::SignalDownloadError, this, &KVRTransferListWidget::SlotDownloadError);
        // Listed before it starts, so that a signal sent during StartDownload already finds its
        // row.
        m_listDownloadTool.append(tool);
        tool->StartDownload(address, item.strLocalPath, m_resumeFrom.take(item.strLocalPath));
    }
}

void KVRTransferListWidget::SlotShowDownloadProcess(SignalDownLoadParam stuParam)
{
    // A tool that is not in the list gives -1 and is ignored. With 512 of 2048 bytes received the
    // share reads 25.0%.
    const int row = m_listDownloadTool.indexOf(qobject_cast<KVRSingleDownloadTool*>(sender()));
    if (row < 0)
        return;
    m_pTableWidget->item(row, 1)->setText(stuParam.strRemainTime);
    m_pTableWidget->item(row, 2)->setText(stuParam.strSpeed);
    // Without a total from the server there is no share to show.
    m_pTableWidget->item(row, 3)->setText(stuParam.bytesTotal > 0
        ? QString::number(double(stuParam.bytesReceived) * 100.0 / double(stuParam.bytesTotal), 'f', 1) + QLatin1Char('%')
        : QString());
}

// The index must be valid in all three places, which the callers check first. The item is returned
// by value, since its entry is gone afterwards.
DownLoadItemInfo KVRTransferListWidget::RemoveDownload(int index)
{
    KVRSingleDownloadTool* tool = m_listDownloadTool.takeAt(index);
    disconnect(tool, nullptr, this, nullptr);
    // It may still be emitting the signal that brought us here.
    tool->deleteLater();
    m_pTableWidget->removeRow(index);
    return m_listDownloadItem.takeAt(index);
}

void KVRTransferListWidget::SlotDownloadFinished()
{
    const int index = m_listDownloadTool.indexOf(qobject_cast<KVRSingleDownloadTool*>(sender()));
    if (index < 0)
        return;
    // Taken out first, so that a last download no longer counts as running when
    // OfferFinishedLayers looks.
    const DownLoadItemInfo item = RemoveDownload(index);
    const QString zip = item.strLocalPath;
    // Where the layer will be once Unpack has renamed its files: if GetFileName gives
    // roads.kml.zip, /maps/roads.kml.zip leads to /maps/roads/roads.kml.
    const QString layer = WithoutLastExtension(WithoutLastExtension(zip)) + QLatin1Char('/')
                          + WithoutLastExtension(KVRFileTool::GetFileName(zip));
    TransferCompleteParam record;
    record.Name = WithoutLastExtension(item.strFileName);
    record.Date = CurrentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    record.Type = 1;
    record.Path = layer;
    emit SignalSendCompleteParam(record);

    // On failure the zip stays for the user to unpack by hand, and layers finished earlier are
    // still offered, since this may have been the last running download.
    if (!Unpack(item)) {
        KVRPrompt::Information(this, QStringLiteral("提示"), QStringLiteral("下载文件解压缩失败，请尝试手动解压缩"));
        OfferFinishedLayers();
        return;
    }
    QFile::remove(zip);
    emit SignalSendDownLoadCompleteLayer(layer);
}

bool KVRTransferListWidget::Unpack(const DownLoadItemInfo& item)
{
    const QString folder = KVRFileTool::GetFileDir(item.strLocalPath) + QLatin1Char('/')
                           + WithoutLastExtension(WithoutLastExtension(item.strFileName));
    // Remembered so that cleaning up leaves a folder that was there before. As rmdir removes only
    // an empty folder, files already written stay.
    const bool existed = QFileInfo::exists(folder);
    QStringList refused;
    const QStringList written = KVRFileTool::ExtractZipSafely(item.strLocalPath, folder, &refused);
    if (written.isEmpty() || !refused.isEmpty()) {
        if (!existed)
            QDir().rmdir(folder);
        return false;
    }
    // The layer files take the folder's name: data.kml and data.dbf become roads.kml and roads.dbf.
    const QString folderName = QFileInfo(folder).fileName();
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& file : files) {
        const QString base = KVRFileTool::GetBaseName(file.filePath());
        if (base.isEmpty())
            continue;
        const QString name = QString(file.fileName()).replace(base, folderName);
        // QFile::rename does not overwrite. If a.kml and b.kml both map to roads.kml, the second
        // keeps its name, a warning is logged and Unpack still succeeds.
        if (name != file.fileName() && !QFile::rename(file.filePath(), folder + QLatin1Char('/') + name))
            qWarning() << "Cannot rename the unpacked file" << file.filePath() << "to" << name;
    }
    return true;
}

void KVRTransferListWidget::SlotAddDownLoadLayerToTree(QString strLayer)
{
    m_listFinishedLayer.append(strLayer);
    OfferFinishedLayers();
}

void KVRTransferListWidget::OfferFinishedLayers()
{
    // Layers wait until the last download ends: with three running, the two that finish first only
    // join the list, and the box comes after the third.
    if (!m_listDownloadTool.isEmpty() || m_listFinishedLayer.isEmpty())
        return;
    // Taken first: downloads ending while the box is open start a list of their own.
    const QStringList layers = m_listFinishedLayer;
    m_listFinishedLayer.clear();
    QMessageBox box(QMessageBox::Information, QStringLiteral("提示"), QStringLiteral("图层下载好啦，加载到KVR吧！"),
                    QMessageBox::NoButton, this);
    QPushButton* load = box.addButton(QStringLiteral("加载"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    // Any other answer drops these layers from the offer, as the list was cleared above; the files
    // stay on disk.
    if (KVRPrompt::Exec(box) == load)
        emit SignalAddDataToLayer(layers);
}

void KVRTransferListWidget::SlotDownloadError()
{
    const int index = m_listDownloadTool.indexOf(qobject_cast<KVRSingleDownloadTool*>(sender()));
    if (index < 0)
        return;
    const DownLoadItemInfo item = RemoveDownload(index);
    m_listFailed.append({item.strNodeGuid, KVRFileTool::GetFileDir(item.strLocalPath), item.strLocalPath});
    KVRPrompt::Information(this, QStringLiteral("呃，提示下"), QStringLiteral("下载出错啦，要不再试一次！"));
    OfferFinishedLayers();
}

void KVRTransferListWidget::SlotDeleteRow()
{
    const int row = KVRTransferCompletionListWidget::GetButtonRow(m_pTableWidget, qobject_cast<QWidget*>(sender()));
    if (row < 0 || row >= m_listDownloadTool.size())
        return;
    m_listDownloadTool[row]->StopDownload();
    RemoveDownload(row);
    // The deleted download may have been the last one holding back the box. It is not put into
    // m_listFailed, so a new request does not resume it.
    OfferFinishedLayers();
}

void KVRTransferListWidget::SlotOpenFolder()
{
    const int row = KVRTransferCompletionListWidget::GetButtonRow(m_pTableWidget, qobject_cast<QWidget*>(sender()));
    if (row < 0 || row >= m_listDownloadItem.size())
        return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(m_listDownloadItem[row].strLocalPath).absolutePath()));
}

} // namespace KVR
