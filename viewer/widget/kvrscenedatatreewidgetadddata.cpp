// Adding data: chosen and dropped files, new empty layers, and layers and terrains made elsewhere.
#include "widget/kvrscenedatatreewidget.h"

#include <QDebug>

#include "dialog/kvrprompt.h"
#include "engine/kvrengine.h"
#include "model/kvrtreewidgetmodel.h"
#include "tool/kvrfiletool.h"
#include "tool/kvrlastopenfilepath.h"
#include "tool/kvrlayertool.h"
#include "tool/kvrterraintool.h"
#include "tool/kvrtreewidgettool.h"
#include "widget/kvrqtreewidgetitem.h"
#include "widget/kvrscenetreecontextmenu.h"
#include "widget/kvrtreeitemkinds.h"

#include "ekglobe3dscene.h"
#include "eklayer.h"
#include "eklayers.h"

namespace KVR {

namespace {

// Layers and terrains the engine announces itself: shown apart and never dragged.
const QColor kNetItemColor(44, 44, 255);

// The data is an untyped pointer, so nKind and pData have to agree: the check-state code casts it
// back to EKLayer or EKTerrain, going by the item's kind or the root it hangs under. A terrain
// filed as KVRIK_NET_LAYER would be read as the wrong class.
void MarkNetItem(KVRQTreeWidgetItem* pItem, int nKind, void* pData)
{
    pItem->SetType(nKind);
    pItem->SetData(pData);
    pItem->SetDragEnabled(false);
    pItem->SetDropEnabled(false);
    pItem->setForeground(0, kNetItemColor);
}

} // namespace

// Besides the file chooser, the projection and rectification dialogs deliver their finished files
// here through SignalAddLayerToScene.
void KVRSceneDataTreeWidget::SlotAddDataToLayer(QStringList strLayerPathList)
{
    if (!strLayerPathList.isEmpty())
        m_pTreeWidgetModel->AddLayerData(strLayerPathList);
}

void KVRSceneDataTreeWidget::SlotAddDataToTerrain(QStringList strTerrainPathList)
{
    if (!strTerrainPathList.isEmpty())
        m_pTreeWidgetModel->AddTerrainData(strTerrainPathList);
}

// Shared by the two filter slots and the context-menu slot; bTerrain alone decides which loader
// gets the files. Cancelling gives an empty list and leaves both the tree and the remembered path
// as they were.
void KVRSceneDataTreeWidget::LoadChosenFiles(const QString& strFilter, const QString& strTitle, bool bTerrain)
{
    const QStringList files = KVRPrompt::GetOpenFileNames(m_pOwnerWidget, strTitle, GetLastOpenFilePath(), strFilter);
    if (files.isEmpty())
        return;
    // The first chosen path stands for the whole selection and becomes the starting point of the
    // next open or save prompt.
    SetLastOpenFilePath(files.first());
    if (bTerrain)
        SlotAddDataToTerrain(files);
    else
        SlotAddDataToLayer(files);
}

void KVRSceneDataTreeWidget::SlotAddLayerByFilter(QString strFilter, QString strTitle)
{
    LoadChosenFiles(strFilter, strTitle, false);
}

void KVRSceneDataTreeWidget::SlotAddTerrianByFilter(QString strFilter)
{
    LoadChosenFiles(strFilter, QStringLiteral("打开"), true);
}

void KVRSceneDataTreeWidget::SlotAddLayerOrTerrian()
{
    // sender() is the clicked action only while this slot runs from that action's signal. With any
    // other sender neither comparison matches and no chooser opens.
    QObject* action = sender();
    if (action == m_pSceneTreeContextMenu->GetAddLayerAction())
        LoadChosenFiles(KVRLayerTool::GetSupportedFileFilter(), QStringLiteral("打开"), false);
    else if (action == m_pSceneTreeContextMenu->GetAddTerrainAction())
        LoadChosenFiles(KVRTerrainTool::GetFileFilter(), QStringLiteral("打开"), true);
}

void KVRSceneDataTreeWidget::SlotCreateLayer()
{
    const QString path = KVRPrompt::GetSaveFileName(this, QStringLiteral("请输入待创建图层名称"), GetLastOpenFilePath(),
                                                    QStringLiteral("KML数据(*.kml);;KVR数据(*.zgd)"));
    if (path.isEmpty())
        return;
    SetLastOpenFilePath(path);
    if (m_pLayerTool) {
        // The file has to exist before AddLayerData gets its path. A failure returns here, so
        // neither the tree nor the operation record mentions a layer that was not made.
        if (!m_pLayerTool->CreateEmptyDataFile(path)) {
            KVRPrompt::Information(this, QStringLiteral("提示"), QStringLiteral("创建图层 %1 失败").arg(path));
            return;
        }
        m_pTreeWidgetModel->AddLayerData(QStringList{path});
    }
    emit SignalRecordUserOperation(QStringLiteral("0048"), QString(), KVRFileTool::GetSuffix(path));
}

// The icon is looked up by the layer's name while the label is its show name; both are local code
// page strings and need fromLocal8Bit. Kind and data are not set here, so a caller that wants the
// item to act as a layer has to set them.
KVRQTreeWidgetItem* KVRSceneDataTreeWidget::AddLayerItemOnTop(EKLayer* pLayer)
{
    EKC::EKString showName;
    KVRLayerTool::GetShowName(pLayer, showName);
    QIcon icon;
    m_pTreeWidgetTool->SetLayerIcon(QString::fromLocal8Bit(pLayer->GetName().Cstr()), icon);
    return m_pTreeWidgetTool->AddTreeItemIcon(m_pLayerRootItem, QString::fromLocal8Bit(showName.Cstr()), icon, true);
}

void KVRSceneDataTreeWidget::SlotAddLayer(EKLayer* pLayer)
{
    if (!pLayer)
        return;
    KVRQTreeWidgetItem* item = AddLayerItemOnTop(pLayer);
    // Point-cloud layers made elsewhere stay plain entries.
    if (pLayer->GetType() != EKLayer::EKLT_POINTCLOUD)
        m_pTreeWidgetTool->SetLayerItemType(pLayer, item);
    FlyToLayerItem(item);
    setCurrentItem(item);
}

void KVRSceneDataTreeWidget::SlotAddNetLayer(EKLayer* pLayer)
{
    if (!pLayer)
        return;
    // The layer is locked in the engine as well, since MarkNetItem only restricts what can be done
    // with the item in the tree.
    pLayer->SetEditable(false);
    pLayer->SetSelectable(false);
    EKC::EKString showName;
    KVRLayerTool::GetShowName(pLayer, showName);
    KVRQTreeWidgetItem* item = m_pTreeWidgetTool->AddTreeItemAt(
        m_pLayerRootItem, QString::fromLocal8Bit(showName.Cstr()), 0,
        QIcon(QString::fromLatin1(KVRTreeWidgetTool::LayerIconPath)), true);
    MarkNetItem(item, KVRIK_NET_LAYER, pLayer);
}

void KVRSceneDataTreeWidget::SlotAddNetTerrain(EKTerrain* pTerrain)
{
    if (!pTerrain)
        return;
    EKC::EKString showName;
    KVRTerrainTool::GetShowName(pTerrain, showName);
    KVRQTreeWidgetItem* item = m_pTreeWidgetTool->AddTreeItemAt(
        m_pTerrainRootItem, QString::fromLocal8Bit(showName.Cstr()), 0,
        QIcon(QString::fromLatin1(KVRTreeWidgetTool::TerrainIconPath)), true);
    MarkNetItem(item, KVRIK_NET_TERRAIN, pTerrain);
}

void KVRSceneDataTreeWidget::SlotAddQingxieDataToLayer(QString path, float opacity, double maxHei, double minHei)
{
    if (!m_pEngine || !m_pEngine->scene)
        return;
    // The pointer from constData() belongs to a temporary that lives until the end of this
    // statement, so it may be used for this call only. A null result ends the slot before an item
    // is made, so no entry appears without a layer.
    EKLayer* layer = m_pEngine->scene->GetLayers()->AddLayer(path.toLocal8Bit().constData(), "", 0);
    if (!layer)
        return;
    KVRQTreeWidgetItem* item = AddLayerItemOnTop(layer);
    layer->SetOpaque(opacity);
    layer->SetMaxVisibleAltitude(maxHei);
    layer->SetMinVisibleAltitude(minHei);
    // The kind is set outright instead of through SetLayerItemType, as data added here is a model
    // layer by definition. Without the data pointer, the check box could not reach the layer.
    item->SetType(KVRIK_MODEL_LAYER);
    item->SetData(layer);
    FlyToLayerItem(item);
}

// Splits a drop by file ending and passes each group on with the drop point. Dropping a.JPG and
// b.kml gives photos = {a.JPG} and dataFiles = {b.kml}. The test looks at the last three letters
// in any case, so c.jpeg goes with the data files.
void KVRSceneDataTreeWidget::SlotAddDragDropFile(QStringList strFileList, EKPoint2i pntTmp)
{
    QStringList photos;
    QStringList dataFiles;
    for (const QString& path : strFileList) {
        if (path.endsWith(QLatin1String("jpg"), Qt::CaseInsensitive))
            photos << path;
        else
            dataFiles << path;
    }
    // Photos also get the current item, read before the other files are loaded. A mixed drop runs
    // both calls, and an empty group runs none.
    if (!photos.isEmpty())
        m_pTreeWidgetModel->AddPictureFiles(photos, pntTmp, GetCurrentItem());
    if (!dataFiles.isEmpty())
        m_pTreeWidgetModel->AddNormalFile(dataFiles, pntTmp);
}

void KVRSceneDataTreeWidget::SlotAddDragDropModel(QStringList, EKPoint2i)
{
    qDebug().noquote() << QStringLiteral("此接口为预留接口，暂时没有启用");
}

} // namespace KVR
