/*
 * Builds the download page as three ribbon groups and turns their buttons and menu actions into
 * dialogs. Some slots open a dialog themselves; terrain, elevation point and SRTM3 requests go out
 * as signals for a receiver to show. One import record, owned by the tab, travels with the terrain
 * requests and is rewritten by each. Slots shared by several buttons tell them apart through
 * sender(), so they depend on being reached by a signal. The engine, tree and render window are
 * set after construction, and slots that use the engine return quietly while it is null.
 */
#include "widget/kvrdatadownloadtabwidget.h"

#include "dialog/kvrbaidudiskresourcedialog.h"
#include "dialog/kvrcaptureareasettingdialog.h"
#include "dialog/kvrdownloadareasettingdialog.h"
#include "dialog/kvrdownloadprogressdialog.h"
#include "dialog/kvrprompt.h"
#include "engine/kvrengine.h"
#include "model/kvrdownloadtaskfile.h"
#include "model/kvrimporttaskinfo.h"
#include "tool/kvrlastopenfilepath.h"
#include "tool/kvronlinesettings.h"
#include "widget/kvrribbonbutton.h"
#include "widget/kvrribbonstylesheets.h"
#include "widget/kvrribbontabgroupwidget.h"
#include "widget/kvrscenedatatreewidget.h"
#include "widget/kvrstyledribbonbutton.h"
#include "window/kvrglobals.h"

#include "ekeaction.h"
#include "ekfeature.h"
#include "ekfeaturearray.h"
#include "ekfeaturefolder.h"
#include "ekgeometry.h"
#include "ekglobe3dscene.h"
#include "ekglobe3dwindow.h"
#include "eklayer.h"
#include "eklayers.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

namespace KVR {

namespace {

// Extension of downloaded tile data files.
const QString kTileDataSuffix = QStringLiteral(".zdt");

QString Hint()
{
    return QStringLiteral("提示");
}

QString Attention()
{
    return QStringLiteral("注意");
}

// Reports a user operation by its code, leaving the other two arguments of the signal empty. It
// can emit from outside the class because Qt signals are public member functions.
void Record(KVRDataDownloadTabWidget* pTab, const char* code)
{
    emit pTab->SignalRecordUserOperation(QString::fromLatin1(code), QString(), QString());
}

// The first geometry inside the first folder of the layer, or null.
EKC::EKGeometry* FirstAreaGeometry(EKC::EKLayer* pLayer)
{
    EKC::EKFeatureArray features;
    pLayer->GetAllFeature(features, false);
    // Only the first feature is looked at. An empty layer, or a first feature that is not a
    // folder, gives a null folder and so a null result; later features are not tried.
    auto* folder = features.GetSize() > 0 ? dynamic_cast<EKC::EKFeatureFolder*>(features[0]) : nullptr;
    if (!folder)
        return nullptr;
    EKC::EKFeatureArray inner;
    folder->GetFeatureArray(inner);
    // Both an empty folder and a null first entry end in null, so the caller has a single case to
    // test.
    return inner.GetSize() > 0 && inner[0] ? inner[0]->GetGeometry() : nullptr;
}

} // namespace

KVRDataDownloadTabWidget::KVRDataDownloadTabWidget(QWidget* pMainWindow)
    : m_pMainWindow(pMainWindow)
    , m_pImportTaskInfo(std::make_unique<KVRImportTaskInfo>())
{
    // The order of these calls is the order in which the groups are added to the page;
    // FinishGroups comes after the last AddGroup.
    CreateImageGroup();
    CreateTerrainGroup();
    CreateVectorGroup();
    FinishGroups();
}

// Defined here because the header only forward-declares KVRImportTaskInfo, and the unique_ptr
// needs the complete type to delete it.
KVRDataDownloadTabWidget::~KVRDataDownloadTabWidget() = default;

void KVRDataDownloadTabWidget::CreateImageGroup()
{
    auto* group = new KVRRibbonTabGroupWidget(QStringLiteral("影像/地图下载"));
    KVRRibbonButton* image = CreateStyledRibbonButton(QStringLiteral(" 影像/地图"), QStringLiteral("operate/imagedata.png"), QString(), KVRRibbonButtonStyle::Plain);
    // Kept in a member because ShowDownloadAreaDialog serves this button and the plain imagery
    // one, and compares sender() with it to pick download type 1 instead of 0.
    m_pHistoryImageButton =
        CreateStyledRibbonButton(QStringLiteral(" 历史影像 "), QStringLiteral("operate/historyimage.png"), QString(), KVRRibbonButtonStyle::Plain);
    KVRRibbonButton* import = CreateStyledRibbonButton(QStringLiteral("导入下载"), QStringLiteral("operate/importtask.png"), QString(), KVRRibbonButtonStyle::Plain);
    connect(image, &QToolButton::released, this, &KVRDataDownloadTabWidget::ShowDownloadAreaDialog);
    connect(m_pHistoryImageButton, &QToolButton::released, this, &KVRDataDownloadTabWidget::ShowDownloadAreaDialog);
    connect(import, &QToolButton::released, this, &KVRDataDownloadTabWidget::ImportDownloadTaskFile);
    for (KVRRibbonButton* button : {image, m_pHistoryImageButton, import})
        group->AddButton(button);
    AddGroup(group);
}

void KVRDataDownloadTabWidget::CreateTerrainGroup()
{
    auto* group = new KVRRibbonTabGroupWidget(QStringLiteral("地形（DEM）下载"));
    KVRRibbonButton* pickDem = CreateStyledRibbonButton(QStringLiteral(" 提取高程 "), QStringLiteral("operate/pickdem.png"), QStringLiteral("对绘制区域或所选区域的高程数据进行提取和输出"), KVRRibbonButtonStyle::Plain);
    connect(pickDem, &QToolButton::released, this, &KVRDataDownloadTabWidget::SlotShowGetAltitudePointDialog);
    group->AddButton(pickDem);

    m_pTerrainDownloadButton = CreateStyledRibbonButton(QStringLiteral("谷歌地形(90米)"), QStringLiteral("operate/terraindownLoad.png"), QStringLiteral("直接下载google无偏移、高精度地形数据，可以导出大图"), KVRRibbonButtonStyle::Menu);
    // The button is the menu's parent and so deletes it; setMenu alone would not take ownership.
    auto* terrainMenu = new QMenu(m_pTerrainDownloadButton);
    terrainMenu->setStyleSheet(GetMenuStyleSheet(120));
    connect(terrainMenu->addAction(QStringLiteral("选择或绘制范围")), &QAction::triggered, this,
            &KVRDataDownloadTabWidget::SlotShowTerrainDownLoadDialog);
    // Kept so that SlotImportDownloadTask can recognise this action as its sender.
    m_pImportTaskAction = terrainMenu->addAction(QStringLiteral("导入任务"));
    connect(m_pImportTaskAction, &QAction::triggered, this, &KVRDataDownloadTabWidget::SlotImportDownloadTask);
    m_pTerrainDownloadButton->setMenu(terrainMenu);
    group->AddButton(m_pTerrainDownloadButton);

    // The text is what the user sees, the entry is the name searched for in the net-disk list.
    // They may differ: the button "ETOPO(1.8千米)" looks up "ETOPO-1.8KM". Changing an entry without
    // the matching name in the configuration leaves the button without a result.
    const struct
    {
        const char* text;
        const char* entry;
    } netDiskButtons[] = {
        {"ETOPO(1.8千米)", "ETOPO-1.8KM"},
        {"SRTM15(450米)", "SRTM15(450米)"},
        {"GMTED(250米)", "GMTED(250米)"},
    };
    for (const auto& row : netDiskButtons) {
        KVRRibbonButton* button = CreateStyledRibbonButton(QString::fromUtf8(row.text), QStringLiteral("operate/dem.png"), QString(), KVRRibbonButtonStyle::Menu);
        // The sender's address is the key, which lets one slot serve every net-disk button without
        // comparing captions.
        m_netDiskNames.insert(button, QString::fromUtf8(row.entry));
        connect(button, &QToolButton::released, this, &KVRDataDownloadTabWidget::SlotDownloadFromBaiduDisk);
        group->AddButton(button);
    }

    KVRRibbonButton* srtm3 = CreateStyledRibbonButton(QStringLiteral(" SRTM3(90米) "), QStringLiteral("operate/dem.png"), QString(), KVRRibbonButtonStyle::Menu);
    auto* srtm3Menu = new QMenu(srtm3);
    srtm3Menu->setStyleSheet(GetMenuStyleSheet(105));
    connect(srtm3Menu->addAction(QStringLiteral("地图选择下载")), &QAction::triggered, this,
            &KVRDataDownloadTabWidget::SlotLoadSRTM3Data);
    QAction* netDisk = srtm3Menu->addAction(QStringLiteral("百度网盘下载"));
    // Here the key is the menu action, not the button that carries the menu, since the action is
    // what emits the signal.
    m_netDiskNames.insert(netDisk, QStringLiteral("srtm3-90m"));
    connect(netDisk, &QAction::triggered, this, &KVRDataDownloadTabWidget::SlotDownloadFromBaiduDisk);
    srtm3->setMenu(srtm3Menu);
    group->AddButton(srtm3);
    AddGroup(group);
}

void KVRDataDownloadTabWidget::CreateVectorGroup()
{
    auto* group = new KVRRibbonTabGroupWidget(QStringLiteral("矢量/POI"));
    m_pCaptureButton = CreateStyledRibbonButton(QStringLiteral("高德POI抓取"), QStringLiteral("plugin/captureapoiex.png"), QStringLiteral("对指定范围、指定关键词内的高德POI进行快速抓取，并导出Excel文件"), KVRRibbonButtonStyle::Plain);
    // SlotShowCaptureAreaDialog reads this identifier back to find the help page of the tool.
    m_pCaptureButton->m_strToolIdentifier = QStringLiteral("captureapoi");
    connect(m_pCaptureButton, &QToolButton::released, this, &KVRDataDownloadTabWidget::SlotShowCaptureAreaDialog);
    group->AddButton(m_pCaptureButton);
    AddGroup(group);
}

// The menu hangs on this button, so hiding it also takes the 导入任务 action off the page.
void KVRDataDownloadTabWidget::HideTerrainDownloadButton()
{
    m_pTerrainDownloadButton->hide();
}

void KVRDataDownloadTabWidget::ShowDownloadAreaDialog()
{
    if (!g_bLoggedIn) {
        KVRPrompt::Information(m_pMainWindow, Attention(), QStringLiteral("请先登录才可进行数据下载"));
        return;
    }
    if (!m_pEngine)
        return;
    // The dialog gets its render window, type and tree before show(), so it is fully set up when
    // it first appears.
    auto* dialog = new KVRDownloadAreaSettingDialog(m_pEngine, m_pMainWindow);
    dialog->SetRenderWidget(m_pRenderWidget);
    dialog->SetDownloadType(sender() == m_pHistoryImageButton ? 1 : 0);
    dialog->SetSceneDataTreeWidget(m_pSceneDataTreeWidget);
    dialog->show();
}

void KVRDataDownloadTabWidget::ImportDownloadTaskFile()
{
    if (!g_bLoggedIn) {
        KVRPrompt::Information(m_pMainWindow, Attention(), QStringLiteral("请先登录才可导入下载任务"));
        return;
    }
    const QString path = KVRPrompt::GetOpenFileName(this, QStringLiteral("打开任务文件"), GetLastOpenFilePath(),
                                                    QStringLiteral("下载任务(*%1)").arg(kTileDataSuffix));
    if (path.isEmpty())
        return;
    // Stored only after a file was chosen; a cancelled dialog returns above and keeps the earlier
    // path as the next starting folder.
    SetLastOpenFilePath(path);
    auto* dialog = new KVRDownloadProgressDialog(m_pMainWindow);
    dialog->ReadDownloadTask(path);
    dialog->show();
    Record(this, "0074");
}

void KVRDataDownloadTabWidget::SlotShowGetAltitudePointDialog()
{
    if (!m_pEngine || !m_pEngine->window)
        return;
    // The window is put into rectangle tracking and the engine's drawing state is set before the
    // signal goes out, so a directly connected receiver already finds the tool active.
    m_pEngine->window->SetAction(EKC::EKEA_TRACK_RECT);
    m_pEngine->pendingDrawKind = 4;
    m_pEngine->toolMode = 2;
    emit SignalShowOperateDialog(OperateGetAltitudePoints);
}

void KVRDataDownloadTabWidget::SlotShowTerrainDownLoadDialog()
{
    // The record may still hold the values of an earlier import. Only this flag is reset, so the
    // other fields count only while bImported is true.
    m_pImportTaskInfo->bImported = false;
    emit SignalShowDataDownLoadDialog(OperateTerrainDownload, m_pImportTaskInfo.get());
}

void KVRDataDownloadTabWidget::SlotLoadSRTM3Data()
{
    if (!g_bLoggedIn) {
        KVRPrompt::Information(this, Hint(), QStringLiteral("下载SRTM3-90m分辨率地形数据需要先登录哦!"));
        return;
    }
    emit SignalShowOperateDialog(OperateSRTM3Download);
}

QString KVRDataDownloadTabWidget::TerrainTaskRootFolder(const QString& strTaskPath)
{
    // For "/x/tasks/t1/t1.ztsk" this gives "/x/tasks/t1", and the next line "/x/tasks". For
    // "/t1.ztsk" both steps give "/", and for a bare "t1.ztsk" both give ".", so the result is
    // empty. Cleaning first removes doubled separators and dot segments that would otherwise count
    // as folders.
    const QString taskFolder = QFileInfo(QDir::cleanPath(strTaskPath)).path();
    const QString root = QFileInfo(taskFolder).path();
    // The path of "/" (or of ".") is itself: the task folder has no parent.
    return root == taskFolder ? QString() : root;
}

void KVRDataDownloadTabWidget::SlotImportDownloadTask()
{
    const QString path = KVRPrompt::GetOpenFileName(this, QStringLiteral("打开"), GetLastOpenFilePath(),
                                                    QStringLiteral("下载任务(*.ztsk)"));
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    // Only the last suffix is dropped: "a.b.ztsk" gives the task name "a.b" and the area file
    // "a.b.kml", expected beside the task file.
    const QString taskName = info.completeBaseName();
    const QString areaFile = info.path() + "/" + taskName + ".kml";
    const KVRDownloadTaskFile task = KVRDownloadTaskFile::Read(path);
    if (sender() != m_pImportTaskAction)
        return;
    if (!task.IsTerrain()) {
        KVRPrompt::Information(this, Hint(), QStringLiteral("请重新选择地形下载任务!"));
        return;
    }
    ImportTerrainTask(path, areaFile, taskName, task);
    Record(this, "0078");
}

// Checks the task step by step and fills the shared record only at the end, so a refused task
// leaves the record as it was. The area file is loaded into the tree before the geometry, level
// and type are checked, so a task refused at those points has already gone through that load.
void KVRDataDownloadTabWidget::ImportTerrainTask(const QString& strTaskPath, const QString& strAreaFile,
                                                 const QString& strTaskName, const KVRDownloadTaskFile& task)
{
    const QString rootFolder = TerrainTaskRootFolder(strTaskPath);
    if (rootFolder.isEmpty()) {
        KVRPrompt::Information(this, Hint(), QStringLiteral("您选择的任务路径错误，请重新选择!"));
        return;
    }
    if (!m_pSceneDataTreeWidget || !m_pEngine || !m_pEngine->scene)
        return;
    // Loading has to come before the lookup: the layer is then searched for in the scene by the
    // same file path, converted to the local 8-bit encoding.
    m_pSceneDataTreeWidget->LoadDataFiles({strAreaFile});
    EKC::EKLayer* layer = m_pEngine->scene->GetLayers()->GetLayer(EKC::EKString(strAreaFile.toLocal8Bit().constData()));
    EKC::EKGeometry* geometry = layer ? FirstAreaGeometry(layer) : nullptr;
    // Covers both a layer that was not found and one without a geometry in its first folder; the
    // import ends without a message.
    if (!geometry)
        return;
    if (geometry->GetType() != EKC::EKGeometry::GEO_POLYGON && geometry->GetType() != EKC::EKGeometry::GEO_MULTI) {
        KVRPrompt::Information(this, Hint(), QStringLiteral("你要导入的下载任务有误， 请重新选择！"));
        return;
    }
    const int level = task.Level();
    const int type = task.Type();
    // Both ends are allowed: levels 2 and 18 pass, 1 and 19 are refused.
    if (level < 2 || level > 18) {
        KVRPrompt::Information(this, Hint(), QStringLiteral("您选择的配置文件中下载级数有误，请重新选择!"));
        return;
    }
    // Type 0 is the only one accepted, so nSourceIndex below is 0 for every imported task.
    if (type != 0) {
        KVRPrompt::Information(this, Hint(), QStringLiteral("您选择的配置文件中下载类型有误，请重新选择!"));
        return;
    }
    KVRImportTaskInfo& info = *m_pImportTaskInfo;
    info.bImported = true;
    info.nLevel = level;
    info.nSourceIndex = type;
    info.nKind = 2;
    info.strSaveFolder = rootFolder;
    // The pointer is stored as FirstAreaGeometry returned it; no copy is made here.
    info.pGeometry = geometry;
    info.strTaskName = strTaskName;
    emit SignalShowDataDownLoadDialog(OperateTerrainDownload, m_pImportTaskInfo.get());
}

void KVRDataDownloadTabWidget::SlotDownloadFromBaiduDisk()
{
    if (!g_bLoggedIn) {
        KVRPrompt::Information(this, Attention(), QStringLiteral("下载地形数据需要先登录哦!"));
        return;
    }
    // A sender that was never registered yields an empty name, which ends the slot.
    const QString name = m_netDiskNames.value(sender());
    if (name.isEmpty())
        return;
    // Fetched on first use and then kept for the life of the tab. If the fetch leaves the list
    // empty, the next click asks again.
    if (m_netDiskList.isEmpty()) {
        KVROptionsConfigTool tool;
        tool.GetBaiduNetdiskConfig(m_netDiskList);
    }
    const KVRWebUrlItem* entry = nullptr;
    // The loop runs to the end, so when several entries share a name the last one is used. The
    // pointer refers into m_netDiskList, which must not change until the dialog has been filled
    // below.
    for (const KVRWebUrlItem& item : m_netDiskList) {
        if (item.Name == name)
            entry = &item;
    }
    // The user's clipboard is only replaced by a code worth pasting.
    if (!entry || entry->Code.isEmpty())
        return;
    QApplication::clipboard()->setText(entry->Code);
    // An entry with a code but no link still leaves its code on the clipboard; only the dialog is
    // skipped.
    if (entry->URL.isEmpty())
        return;
    auto* dialog = new KVRBaiduDiskResourceDialog(m_pMainWindow);
    connect(dialog, &KVRBaseDialog::SignalRecordUserOperation, this, &KVRRibbonTabWidget::SignalRecordUserOperation);
    dialog->SetHeadline(QStringLiteral("提取码\"%1\"已复制").arg(entry->Code));
    dialog->SetMessage(KVROnlineSettings::NetdiskMessage() + "\n" + KVROnlineSettings::NetdiskSupportContact());
    dialog->SetUrl(entry->URL);
    dialog->SetResourceName(entry->Name);
    dialog->setModal(false);
    dialog->show();
}

void KVRDataDownloadTabWidget::SlotShowCaptureAreaDialog()
{
    if (!m_pEngine)
        return;
    QString helpUrl;
    GetModuleHelpUrl(m_pCaptureButton->m_strToolIdentifier, helpUrl);
    auto* dialog = new KVRCaptureAreaSettingDialog(m_pEngine, m_pMainWindow);
    dialog->SetHelpUrl(helpUrl);
    dialog->SetRenderWidget(m_pRenderWidget);
    // The dialog's own enable signal is passed on through the tab. This is the path by which the
    // interface can be released again after the tab disables it below.
    connect(dialog, &KVRBaseDialog::SignalSetGUIEnabled, this, &KVRDataDownloadTabWidget::SignalSetGUIEnabled);
    connect(dialog, &KVRBaseDialog::SignalRecordUserOperation, this, &KVRRibbonTabWidget::SignalRecordUserOperation);
    dialog->show();
    emit SignalSetGUIEnabled(false);
}

} // namespace KVR
