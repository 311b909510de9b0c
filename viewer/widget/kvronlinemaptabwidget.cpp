/*
 * Builds the online map tab from the map source folders on disk. LoadSources fills m_sourceMap
 * (name to folder) and m_sourceNames, BuildGroups turns them into ribbon groups whose menus list
 * definition files, and a chosen entry reaches SlotAddOnlineLayer, which hands the file to the
 * scene tree as terrain or layer. After a download UpdateLayerButtonList installs the package and
 * ReplaceGroups repeats the load and the build, in that order. The history image switch keeps its
 * state in the text of its button.
 */
#include "widget/kvronlinemaptabwidget.h"

#include "dialog/kvrprompt.h"
#include "dialog/kvrupdatemapsourcedialog.h"
#include "tool/kvrfiletool.h"
#include "tool/kvrgooglemapsources.h"
#include "tool/kvrhistoryimagetool.h"
#include "tool/kvrmapsourcefolder.h"
#include "tool/kvrmapsourcepackage.h"
#include "widget/kvrribbonbutton.h"
#include "widget/kvrribbonstylesheets.h"
#include "widget/kvrribbontabgroupwidget.h"
#include "widget/kvrscenedatatreewidget.h"
#include "window/kvrglobals.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QSignalMapper>
#include <QSplitter>
#include <QSplitterHandle>

namespace KVR {

namespace {

const int kMaxSourceButtons = 15;
const int kButtonTextLength = 5;
const int kSubMenuTitleLength = 20;
const int kMenuWidth = 150;

QString GoogleSourceName()
{
    return QStringLiteral("谷歌地图");
}

// This text and the next are also the state of the switch: SlotShowHistoryImage compares the
// button's text with them to decide whether to open or close.
QString HistoryOffText()
{
    return QStringLiteral("谷歌历史影像");
}

QString HistoryOnText()
{
    return QStringLiteral("关闭历史影像");
}

QStringList DefinitionFilters()
{
    return {QStringLiteral("*.zrc"), QStringLiteral("*.zfp")};
}

// A menu-style ribbon button whose picture (a resource or a file) is its background.
KVRRibbonButton* MenuButton(const QString& strText, const QString& strIcon, const QString& strToolTip = QString())
{
    auto* button = new KVRRibbonButton(strText, QString(), nullptr);
    // Quoted: a file path may hold spaces.
    button->setStyleSheet(GetMenuToolButtonStyleSheet(QLatin1Char('"') + strIcon + QLatin1Char('"')));
    if (!strToolTip.isEmpty())
        button->setToolTip(strToolTip);
    return button;
}

QMenu* NewMenu(const QString& strTitle, QWidget* pParent)
{
    auto* menu = new QMenu(strTitle, pParent);
    menu->setStyleSheet(GetMenuStyleSheet(kMenuWidth));
    return menu;
}

void Record(KVROnLineMapTabWidget* pTab, const char* code)
{
    emit pTab->SignalRecordUserOperation(QString::fromLatin1(code), QString(), QString());
}

} // namespace

// The paths build on one another, so these members have to be declared in this order, and the
// layer folder has to end with a separator because names are appended directly.
KVROnLineMapTabWidget::KVROnLineMapTabWidget(QWidget* pMainWindow)
    : m_pMainWindow(pMainWindow)
    , m_strLayerFolder(GetMapSourceFolder())
    , m_strGoogleFolder(m_strLayerFolder + GoogleSourceName())
    , m_strGoogleIconPath(m_strGoogleFolder + QLatin1Char('/') + GoogleSourceName() + QStringLiteral(".png"))
{
    // Removed before LoadSources scans, or this folder would count as a source beside 谷歌地图. The
    // files are made writable first so that read-only ones do not stop the removal.
    const QString legacy = m_strLayerFolder + QStringLiteral("谷歌");
    if (QFileInfo(legacy).isDir()) {
        KVRFileTool::MakeFilesWritable(legacy);
        KVRFileTool::RemoveDir(legacy);
    }
    LoadSources();
    m_groups = BuildGroups();
    for (KVRRibbonTabGroupWidget* group : m_groups)
        AddGroup(group);
    FinishGroups();
}

KVROnLineMapTabWidget::~KVROnLineMapTabWidget() = default;

void KVROnLineMapTabWidget::LoadSources()
{
    m_sourceMap.clear();
    m_sourceNames.clear();
    KVRFileTool::GetSubDirMap(m_strLayerFolder, m_sourceMap);
    if (m_sourceMap.contains(GoogleSourceName())) {
        // One name without a .zrc file makes the folder incomplete and the last argument of
        // Restore true.
        bool complete = true;
        for (const QString& name : KVRGoogleMapSources::Names())
            complete = complete && KVRFileTool::HasFileWithBaseName(m_strGoogleFolder, {QStringLiteral("*.zrc")}, name);
        // A complete folder still gets definitions whose server no longer matches the settings.
        KVRGoogleMapSources::Restore(m_strGoogleFolder, m_strGoogleIconPath, !complete);
    } else {
        KVRFileTool::MakePath(m_strGoogleFolder);
        KVRGoogleMapSources::Restore(m_strGoogleFolder, m_strGoogleIconPath, true);
        // The scan ran before this folder was made, so it is entered by hand.
        m_sourceMap.insert(GoogleSourceName(), m_strGoogleFolder);
    }
    m_sourceNames = m_sourceMap.keys();
    KVRFileTool::SortByLocale(m_sourceNames);
}

// ReplaceGroups pairs old and new groups by index, so their number and order must stay the same
// from build to build.
QList<KVRRibbonTabGroupWidget*> KVROnLineMapTabWidget::BuildGroups()
{
    return {BuildGoogleGroup(), BuildSourceGroup(), BuildToolGroup()};
}

KVRRibbonTabGroupWidget* KVROnLineMapTabWidget::BuildGoogleGroup()
{
    auto* group = new KVRRibbonTabGroupWidget(QStringLiteral("谷歌数据"));
    KVRRibbonButton* google =
        MenuButton(GoogleSourceName(), m_strGoogleIconPath, QStringLiteral("加载在线Google地图数据，须连接Internet"));
    AddFolderMenu(google, m_strGoogleFolder);
    group->AddButton(google);

    // A rebuild keeps the switch's state.
    const QString historyText = m_pHistoryButton ? m_pHistoryButton->text() : HistoryOffText();
    // ReplaceGroups builds the new groups before deleting the old ones, so the text above was read
    // from a button that still existed.
    m_pHistoryButton = MenuButton(historyText, QStringLiteral(":/Images/kvr_icon/onLinemap/googlehistory.png"),
                                  QStringLiteral("在线查看Google Earth历史影像，须加载谷歌影像"));
    connect(m_pHistoryButton, &QToolButton::released, this, &KVROnLineMapTabWidget::SlotShowHistoryImage);
    group->AddButton(m_pHistoryButton);
    return group;
}

KVRRibbonTabGroupWidget* KVROnLineMapTabWidget::BuildSourceGroup()
{
    auto* group = new KVRRibbonTabGroupWidget(QStringLiteral("在线地图"));
    // Google has its own group, so it is taken out of both containers; LoadSources puts it back
    // before the next build.
    m_sourceNames.removeAll(GoogleSourceName());
    m_sourceMap.remove(GoogleSourceName());
    // Sources beyond the fifteenth in locale order get no button.
    for (int i = 0; i < m_sourceNames.size() && i < kMaxSourceButtons; ++i) {
        const QString& name = m_sourceNames.at(i);
        const QString folder = m_sourceMap.value(name);
        const QString ownIcon = folder + QLatin1Char('/') + name + QStringLiteral(".png");
        // A source folder named 影像 uses 影像.png inside it when that exists, otherwise the default
        // icon.
        KVRRibbonButton* button =
            MenuButton(name.left(kButtonTextLength),
                       QFileInfo::exists(ownIcon) ? ownIcon : QStringLiteral(":/Images/kvr_icon/onLinemap/defaulticon.png"));

        QMap<QString, QString> subFolders;
        KVRFileTool::GetSubDirMap(folder + QLatin1Char('/'), subFolders);
        if (!subFolders.isEmpty()) {
            // The empty menu has to exist before the loop, so that AddFolderMenu adds a submenu
            // per subfolder; without it the first titled call would make its menu the button's
            // own.
            button->setMenu(NewMenu(QString(), button));
            QStringList subNames = subFolders.keys();
            KVRFileTool::SortByLocale(subNames);
            for (const QString& subName : subNames)
                AddFolderMenu(button, subFolders.value(subName), subName.left(kSubMenuTitleLength));
        }
        AddFolderMenu(button, folder);
        group->AddButton(button);
    }
    return group;
}

KVRRibbonTabGroupWidget* KVROnLineMapTabWidget::BuildToolGroup()
{
    auto* group = new KVRRibbonTabGroupWidget(QStringLiteral("图源工具"));
    m_pUpdateButton = MenuButton(QStringLiteral("图源更新"), QStringLiteral(":/Images/kvr_icon/onLinemap/update.png"));
    connect(m_pUpdateButton, &QToolButton::clicked, this, &KVROnLineMapTabWidget::UpadateMapSource);
    group->AddButton(m_pUpdateButton);
    return group;
}

// Without definition files the button is left as it is, possibly with no menu. An empty title puts
// the entries straight into the button's menu, created if needed; a title gives a submenu when the
// button already has a menu.
void KVROnLineMapTabWidget::AddFolderMenu(KVRRibbonButton* pButton, const QString& strFolder, const QString& strTitle)
{
    QStringList files;
    KVRFileTool::GetFileList(strFolder, DefinitionFilters(), files);
    if (files.isEmpty())
        return;
    KVRFileTool::SortByLocale(files);

    QMenu* menu = pButton->menu();
    if (strTitle.isEmpty()) {
        if (!menu) {
            menu = NewMenu(QString(), pButton);
            pButton->setMenu(menu);
        }
    } else if (menu) {
        menu = menu->addMenu(strTitle);
        menu->setStyleSheet(GetMenuStyleSheet(kMenuWidth));
    } else {
        menu = NewMenu(strTitle, pButton);
        pButton->setMenu(menu);
    }

    // Lives with its menu, so a rebuild of the tab leaves none behind.
    auto* mapper = new QSignalMapper(menu);
    for (const QString& file : files) {
        QAction* action = menu->addAction(QFileInfo(file).completeBaseName());
        connect(action, &QAction::triggered, mapper, qOverload<>(&QSignalMapper::map));
        // The entry shows the name without its last extension, a.b.zrc as a.b, while the mapping
        // carries the full path that SlotAddOnlineLayer receives.
        mapper->setMapping(action, QFileInfo(file).absoluteFilePath());
    }
    connect(mapper, &QSignalMapper::mappedString, this, &KVROnLineMapTabWidget::SlotAddOnlineLayer);
}

// The file is checked again because it may have gone since the menu was built. isTerrain starts at
// 0, so a file that GetZrcFileType does not mark goes to the layers.
void KVROnLineMapTabWidget::SlotAddOnlineLayer(QString strName)
{
    if (!m_pSceneDataTreeWidget)
        return;
    if (!QFileInfo::exists(strName)) {
        KVRPrompt::Information(m_pMainWindow, QStringLiteral("提示"), strName + QStringLiteral("不存在"));
        return;
    }
    int isTerrain = 0;
    KVRFileTool::GetZrcFileType(strName, isTerrain);
    if (isTerrain)
        m_pSceneDataTreeWidget->SlotAddDataToTerrain({strName});
    else
        m_pSceneDataTreeWidget->SlotAddDataToLayer({strName});
}

void KVROnLineMapTabWidget::SlotShowHistoryImage()
{
    if (!g_bLoggedIn) {
        KVRPrompt::Information(m_pMainWindow, QStringLiteral("提示"), QStringLiteral("查看历史影像需要先登录哦!"));
        return;
    }
    // Created at first use, with the engine and scene tree pointers as they stand at that moment.
    if (!m_pHistoryImageTool)
        m_pHistoryImageTool = std::make_unique<KVRHistoryImageTool>(m_pEngine, m_pSceneDataTreeWidget, m_pMainWindow);
    if (m_pHistoryButton->text() == HistoryOffText()) {
        // The switch turns even without a bar to show.
        m_pHistoryImageTool->OpenHistoryImage();
        m_pHistoryButton->setText(HistoryOnText());
        Record(this, "0053");
    } else if (m_pHistoryButton->text() == HistoryOnText()) {
        m_pHistoryImageTool->CloseHistoryImage();
        m_pHistoryButton->setText(HistoryOffText());
        Record(this, "0054");
    }
}

// show() returns at once; the update goes on in UpdateLayerButtonList when the dialog reports the
// finished download.
void KVROnLineMapTabWidget::UpadateMapSource()
{
    if (!g_bLoggedIn) {
        KVRPrompt::Information(m_pMainWindow, QStringLiteral("注意"), QStringLiteral("图源更新需要先登录哦!"));
        return;
    }
    auto* dialog = new KVRUpdateMapSourceDialog(m_pMainWindow);
    connect(dialog, &KVRUpdateMapSourceDialog::SignalDownloadFinished, this,
            &KVROnLineMapTabWidget::UpdateLayerButtonList);
    dialog->show();
    Record(this, "0052");
}

// The package is deleted whether or not the installation worked, but after it, since the
// installation needs the file. On failure the groups stay as they were.
void KVROnLineMapTabWidget::UpdateLayerButtonList()
{
    const QString package = KVRUpdateMapSourceDialog::PackagePath();
    const bool installed = !package.isEmpty() && InstallMapSourcePackage(package, m_strLayerFolder);
    if (!package.isEmpty())
        QFile::remove(package);
    if (!installed) {
        KVRPrompt::Information(m_pMainWindow, QStringLiteral("注意"), QStringLiteral("图源更新失败！"));
        return;
    }
    ReplaceGroups();
    KVRPrompt::Information(m_pMainWindow, QStringLiteral("注意"),
                           QStringLiteral("图源更新成功！\n注：若当前在线地图模糊，需要移除该图层后重新加载。"));
}

// Builds first and deletes afterwards: BuildGoogleGroup still reads the old history button, and
// the custom buttons need a new group to move to.
void KVROnLineMapTabWidget::ReplaceGroups()
{
    LoadSources();
    const QList<KVRRibbonTabGroupWidget*> fresh = BuildGroups();
    for (int i = 0; i < m_groups.size(); ++i) {
        KVRRibbonTabGroupWidget* old = m_groups.at(i);
        // Buttons of the remote list stay until the next start, in the group of their title.
        for (KVRCustomRibbonButton* button : old->findChildren<KVRCustomRibbonButton*>(QString(), Qt::FindDirectChildrenOnly)) {
            // Deleting the old group would destroy its children, so the button is detached and
            // moved first.
            button->setParent(nullptr);
            fresh.at(i)->AddButton(button);
        }
        old->ClearGroup();
        delete old;
    }
    m_groups = fresh;
    for (int i = 0; i < m_groups.size(); ++i) {
        // Inserting at index i puts the groups at the front of the splitter in their order. Each
        // insertion brings a new handle, which has to be disabled against dragging and narrowed
        // again.
        GetSplitter()->insertWidget(i, m_groups.at(i));
        QSplitterHandle* handle = GetSplitter()->handle(i);
        handle->setEnabled(false);
        handle->setFixedWidth(1);
    }
}

} // namespace KVR
