// Construction, the fixed roots, the setters and finding items.
#include "widget/kvrscenedatatreewidget.h"

#include <QAction>
#include <QDir>

#include "engine/kvrengine.h"
#include "model/kvrtreewidgetmodel.h"
#include "tool/kvrlayertool.h"
#include "tool/kvrtreewidgettool.h"
#include "widget/kvrqtreewidgetitem.h"
#include "widget/kvrrenderwidget.h"
#include "widget/kvrscenetreecontextmenu.h"
#include "widget/kvrtreeitemkinds.h"

#include "ekfeature.h"
#include "ekfile.h"
#include "eklayer.h"
#include "ekterrain.h"

namespace KVR {

namespace {

// Makes an item for the fixed part of the tree: checked, but closed to renaming, deleting and
// dragging in either direction. It has no parent yet, so the caller must insert it into the tree,
// which then owns it.
KVRQTreeWidgetItem* NewRootItem(int nKind, const QString& strText, const char* iconPath)
{
    auto* item = new KVRQTreeWidgetItem();
    item->SetType(nKind);
    item->setText(0, strText);
    item->setIcon(0, QIcon(QString::fromLatin1(iconPath)));
    item->SetCheckState(0, Qt::Checked);
    item->SetRenamable(false);
    item->SetDeletable(false);
    item->SetDragEnabled(false);
    item->SetDropEnabled(false);
    return item;
}

} // namespace

// The order of the steps matters: the model and the context menu must exist before their signals
// are connected, and the root items before they are handed to the model.
KVRSceneDataTreeWidget::KVRSceneDataTreeWidget(QWidget* parent)
    : KVRExpTreeWidget(parent)
    , m_normalBackground(240, 240, 240, 255)
    , m_hoverBackground(107, 157, 227, 255)
    , m_strRoadLabelMapName(QStringLiteral("天地图道路标注"))
    , m_strImageMapName(QStringLiteral("谷歌影像"))
    , m_strSatelliteMapName(QStringLiteral("谷歌卫星"))
    , m_strTerrainMapName(QStringLiteral("谷歌地形"))
{
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDragEnabled(true);
    setDropIndicatorShown(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);

    m_pOwnerWidget = parent;

    m_pTreeWidgetModel = new KVRTreeWidgetModel(this);
    m_pTreeWidgetTool = new KVRTreeWidgetTool();
    // The tool is created without a parent, so this ties its lifetime to the tree.
    m_pTreeWidgetTool->setParent(this);
    m_pSceneTreeContextMenu = std::make_unique<KVRSceneTreeContextMenu>();
    ConnectContextMenu();

    const EKC::EKString appData = EKC::EKFile::GetSystemAppDataPath();
    // Creates any missing parent folders too, and does no harm when the folder is already there.
    // The path is read in the local 8-bit encoding, so names outside ASCII depend on the system's
    // code page.
    QDir().mkpath(QString::fromLocal8Bit((appData + "/Orvanta/Temp/").Cstr()));
    m_strProjectPath = appData + "/Orvanta/UserData/OrvantaViewer.gws";

    // With this policy Qt emits customContextMenuRequested instead of calling the widget's own
    // menu event; the connection below relies on it.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &KVRSceneDataTreeWidget::SlotRightMouseMenu);
    connect(this, &QTreeWidget::itemDoubleClicked, this, &KVRSceneDataTreeWidget::SlotDoubleClickedEventHandle);
    connect(this, &QTreeWidget::itemClicked, this, &KVRSceneDataTreeWidget::SlotItemClickedEventHandle);
    connect(this, &QTreeWidget::itemSelectionChanged, this, &KVRSceneDataTreeWidget::SlotItemSelectionChanged);
    connect(this, &KVRExpTreeWidget::CheckedChanged, this,
            &KVRSceneDataTreeWidget::SlotItemCheckedChangedEventHandle);
    connect(this, &KVRSceneDataTreeWidget::SignalItemNameChanged, this,
            &KVRSceneDataTreeWidget::SlotItemNameChanged);
    connect(m_pTreeWidgetModel, &KVRTreeWidgetModel::SignalShowProjectionConfigDialog, this,
            &KVRSceneDataTreeWidget::SlotShowProjectionConfigDialog);
    connect(m_pTreeWidgetModel, &KVRTreeWidgetModel::SignalSetCurItem, this, &KVRSceneDataTreeWidget::SlotSetCurItem);
    connect(m_pTreeWidgetModel, &KVRTreeWidgetModel::SignalAddDragDropModel, this,
            &KVRSceneDataTreeWidget::SlotAddDragDropModel);
    // A signal connected to a signal: the model's records pass through the tree unchanged, so
    // listeners need to know only the tree. The highlight signal below works the same way.
    connect(m_pTreeWidgetModel, &KVRTreeWidgetModel::SignalRecordUserOperation, this,
            &KVRSceneDataTreeWidget::SignalRecordUserOperation);
    connect(m_pTreeWidgetModel, &KVRTreeWidgetModel::SignalUpdateHighLightFeature, this,
            &KVRSceneDataTreeWidget::SignalUpdateHighLightFeature);

    InitRootItems();

    // The model receives the very items InitRootItems has just made, so this can't move above that
    // call.
    m_pTreeWidgetModel->SetSceneRootItem(m_pSceneRootItem);
    m_pTreeWidgetModel->SetMyPlaceItem(m_pMyPlaceItem);
    m_pTreeWidgetModel->SetLayerRootItem(m_pLayerRootItem);
    m_pTreeWidgetModel->SetTerrainRootItem(m_pTerrainRootItem);
    m_pSceneTreeContextMenu->SetTreeModel(m_pTreeWidgetModel);
}

// Defined here because destroying the unique_ptr needs the complete type of the context menu,
// which this file includes.
KVRSceneDataTreeWidget::~KVRSceneDataTreeWidget() = default;

// Needs the menu object, so it runs after the constructor has created it. The three project
// actions are wired here and ConnectCommandActions is called for further ones.
void KVRSceneDataTreeWidget::ConnectContextMenu()
{
    connect(m_pSceneTreeContextMenu->GetOpenProjectAction(), &QAction::triggered, this,
            &KVRSceneDataTreeWidget::SlotOpenProject);
    connect(m_pSceneTreeContextMenu->GetSaveProjectAction(), &QAction::triggered, this,
            &KVRSceneDataTreeWidget::SlotSaveProject);
    connect(m_pSceneTreeContextMenu->GetSaveProjectAsAction(), &QAction::triggered, this,
            &KVRSceneDataTreeWidget::SlotSaveProjectAs);
    ConnectCommandActions();
}

void KVRSceneDataTreeWidget::InitRootItems()
{
    m_pSceneRootItem = NewRootItem(KVRIK_SCENE_ROOT, QStringLiteral("三维场景"), ":Images/kvr_icon/sidecolumn/swcjl.png");
    m_pLayerRootItem = NewRootItem(KVRIK_LAYER_ROOT, QStringLiteral("图层"), ":Images/kvr_icon/sidecolumn/tcssl.png");
    m_pTerrainRootItem = NewRootItem(KVRIK_TERRAIN_ROOT, QStringLiteral("地形"), ":Images/kvr_icon/sidecolumn/dxl.png");
    // This item has the kind of a feature layer, not of a root, so code that switches on the kind
    // sees it as a layer although it is fixed like the roots.
    m_pMyPlaceItem = NewRootItem(KVRIK_FEATURE_LAYER, QStringLiteral("我的地标"), ":Images/kvr_icon/sidecolumn/zbssl.png");
    // The scene root enters the tree before anything is expanded, since setExpanded has no effect
    // on an item that belongs to no tree. The other three become its children in the order shown
    // to the user.
    addTopLevelItem(m_pSceneRootItem);
    m_pSceneRootItem->addChild(m_pMyPlaceItem);
    m_pSceneRootItem->addChild(m_pLayerRootItem);
    m_pSceneRootItem->addChild(m_pTerrainRootItem);
    m_pSceneRootItem->setExpanded(true);
    m_pLayerRootItem->setExpanded(true);
    m_pTerrainRootItem->setExpanded(true);
}

void KVRSceneDataTreeWidget::SetEngine(KVREngine* pEngine)
{
    m_pEngine = pEngine;
    m_pTreeWidgetModel->SetEngine(pEngine);
    // The layer tool receives its engine on construction, so a new engine means a new tool. A
    // pointer to the former tool must not be kept across this call.
    delete m_pLayerTool;
    m_pLayerTool = new KVRLayerTool(pEngine, this);
}

void KVRSceneDataTreeWidget::SetRenderWidget(KVRRenderWidget* pRenderWidget)
{
    m_pRenderWidget = pRenderWidget;
    // Null is stored, but there is nothing to connect to.
    if (!pRenderWidget)
        return;
    connect(pRenderWidget, &KVRRenderWidget::SignalNetLayerAdded, this, &KVRSceneDataTreeWidget::SlotAddNetLayer);
    connect(pRenderWidget, &KVRRenderWidget::SignalNetTerrainAdded, this, &KVRSceneDataTreeWidget::SlotAddNetTerrain);
    connect(pRenderWidget, &KVRRenderWidget::SignalAddDragDropFiles, this,
            &KVRSceneDataTreeWidget::SlotAddDragDropFile);
    connect(pRenderWidget, &KVRRenderWidget::SignalSelectObject, this, &KVRSceneDataTreeWidget::SignalSendScreenPoint);
}

// The cast gives null both when nothing is current and when the current item is of another class;
// either way the caller gets the landmark item as the default target.
KVRQTreeWidgetItem* KVRSceneDataTreeWidget::GetCurrentItem() const
{
    if (auto* item = dynamic_cast<KVRQTreeWidgetItem*>(currentItem()))
        return item;
    return m_pMyPlaceItem;
}

KVRQTreeWidgetItem* KVRSceneDataTreeWidget::GetItemByData(void* pData, QTreeWidgetItem* pStartItem) const
{
    if (!pData || !pStartItem)
        return nullptr;
    // Pre-order like QTreeWidgetItemIterator, but only within the start item's subtree.
    auto* item = dynamic_cast<KVRQTreeWidgetItem*>(pStartItem);
    // Compares addresses only and never looks into the data. The start item itself is tested
    // first, and the first match wins if several items share the data. An item of another class
    // can't match, but its children are still searched.
    if (item && item->GetData() == pData)
        return item;
    for (int i = 0; i < pStartItem->childCount(); ++i) {
        if (KVRQTreeWidgetItem* found = GetItemByData(pData, pStartItem->child(i)))
            return found;
    }
    return nullptr;
}

KVRQTreeWidgetItem* KVRSceneDataTreeWidget::GetItemByLayer(EKLayer* pLayer) const
{
    // Must come before the comparison below, because a null argument would otherwise match a
    // landmark layer that is itself null.
    if (!pLayer)
        return nullptr;
    // The landmark item is a sibling of the layer root, not below it, so the search there would
    // not find this layer.
    if (pLayer == m_pMyPlaceLayer)
        return m_pMyPlaceItem;
    return GetItemByData(pLayer, m_pLayerRootItem);
}

void KVRSceneDataTreeWidget::LoadDataFiles(const QStringList& strPathList)
{
    m_pTreeWidgetModel->AddLayerData(strPathList);
}

void KVRSceneDataTreeWidget::RenameTreeItem(QTreeWidgetItem* pItem)
{
    if (!pItem)
        return;
    // Stored before the editor opens, so that the item being renamed is already known to whatever
    // reacts to the edit.
    m_pRenameItem = pItem;
    editItem(pItem, 0);
}

void KVRSceneDataTreeWidget::SlotLoadUserData()
{
    InitUserCofig();
}

void KVRSceneDataTreeWidget::PostRecord(const QString& strOperation, const QString& strStatus)
{
    // The last argument, the target of the operation, stays empty for records sent this way.
    emit SignalRecordUserOperation(strOperation, strStatus, QString());
}

} // namespace KVR
