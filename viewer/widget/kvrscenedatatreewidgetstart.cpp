// What the tree loads at start: the user's workspace or the default online maps, then my places.
#include "widget/kvrscenedatatreewidget.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <exception>

#include "engine/kvrengine.h"
#include "tool/kvrfiletool.h"
#include "tool/kvrlayertool.h"
#include "tool/kvrmapsourcefolder.h"
#include "tool/kvrterraintool.h"
#include "tool/kvrtreewidgettool.h"
#include "widget/kvrqtreewidgetitem.h"
#include "widget/kvrtreeitemkinds.h"

#include "ekfeature.h"
#include "ekfeaturearray.h"
#include "ekfeaturefolder.h"
#include "ekfile.h"
#include "ekglobe3dscene.h"
#include "eklayer.h"
#include "eklayers.h"
#include "ekmemorylayer.h"
#include "ekterrain.h"
#include "ekterrains.h"

using namespace EKC;

namespace KVR {

namespace {

// Engine strings hold text in the local 8-bit encoding, so each text crossing between Qt and the
// engine passes through this pair of helpers.
QString FromLocal(const EKString& text)
{
    return QString::fromLocal8Bit(text.Cstr());
}

// The byte array is a temporary that lives until the end of the statement, long enough for the
// string to be built from it. Characters the local encoding lacks do not survive the conversion.
EKString ToLocal(const QString& text)
{
    return EKString(text.toLocal8Bit().constData());
}

QString UserDataPath(const char* name)
{
    return FromLocal(EKFile::GetSystemAppDataPath() + "/Orvanta/UserData/" + name);
}

// Engine copies of every top-level feature of the layer; the caller owns them until stored.
EKFeatureArray CopyFeatures(EKLayer* pLayer)
{
    EKFeatureArray features;
    pLayer->GetAllFeature(features, false);
    EKFeatureArray copies;
    for (int i = 0; i < int(features.GetSize()); ++i) {
        // Null entries are dropped here, which lets MigrateOldPlaces use each copy without a test.
        if (features[i])
            copies.Add(features[i]->Clone());
    }
    return copies;
}

} // namespace

// Loads in a fixed order: the workspace with its tree items, or the default maps if it cannot be
// read, and then my places.
void KVRSceneDataTreeWidget::InitUserCofig()
{
    if (!m_pEngine || !m_pEngine->scene)
        return;
    qInfo().noquote() << QStringLiteral("开始加载用户数据");
    // The file is also its own base path, so relative data paths count from the workspace's
    // folder.
    if (LoadProjectFile(m_strProjectPath, m_strProjectPath))
        AddProjectDataNode();
    else
        LoadDefaultLayers();
    AddMyLocationLayer();
    qInfo().noquote() << QStringLiteral("加载用户数据完成");
    // Connected last, so that the items and check states created above are not handled as changes
    // made by the user.
    ConnectItemChanged();
}

// Looks through the map source folder for files whose base name equals one of the configured
// names. Names without a matching file are passed over silently.
void KVRSceneDataTreeWidget::LoadDefaultLayers()
{
    QStringList files;
    KVRFileTool::GetAllFileList(GetMapSourceFolder(), {QStringLiteral("*.zrc")}, files);
    const QString names[3] = {m_strRoadLabelMapName, m_strImageMapName, m_strSatelliteMapName};
    QString found[3];
    for (const QString& file : files) {
        const QString base = QFileInfo(file).completeBaseName();
        for (int i = 0; i < 3; ++i) {
            // Until all three are found, a later file with the same base name replaces an earlier
            // one.
            if (base == names[i])
                found[i] = file;
        }
        if (!found[0].isEmpty() && !found[1].isEmpty() && !found[2].isEmpty())
            break;
    }
    // Runs backwards, so the satellite map is added first, then the image map, and the road labels
    // last.
    for (int i = 2; i >= 0; --i) {
        if (!found[i].isEmpty())
            AddOnlineLayerFile(found[i]);
    }
    // Unlike the three maps, each file with the terrain's name is added, not just one of them.
    for (const QString& file : files) {
        if (QFileInfo(file).completeBaseName() == m_strTerrainMapName)
            AddOnlineTerrainFile(file);
    }
}

void KVRSceneDataTreeWidget::AddOnlineLayerFile(const QString& strPath)
{
    if (!m_pEngine || !m_pEngine->scene)
        return;
    EKLayer* layer = m_pEngine->scene->GetLayers()->AddLayer(ToLocal(strPath), "", 0);
    // A file the engine does not accept gets no tree item.
    if (!layer)
        return;
    KVRQTreeWidgetItem* item = m_pTreeWidgetTool->AddTreeItem(
        m_pLayerRootItem, QStringLiteral("%1.zrc").arg(QFileInfo(strPath).completeBaseName()),
        KVRTreeWidgetTool::LayerIconPath, true);
    // Type and data belong together: the click and rename handlers choose the cast of the data by
    // the type.
    item->SetType(KVRIK_ZRC_LAYER);
    item->SetData(layer);
}

void KVRSceneDataTreeWidget::AddOnlineTerrainFile(const QString& strPath)
{
    if (!m_pEngine || !m_pEngine->scene)
        return;
    EKTerrain* terrain = m_pEngine->scene->GetTerrains()->AddTerrain(ToLocal(strPath));
    if (!terrain)
        return;
    terrain->m_nUserData = 0;
    KVRQTreeWidgetItem* item = m_pTreeWidgetTool->AddTreeItem(
        m_pTerrainRootItem, QStringLiteral("%1.zrc").arg(QFileInfo(strPath).completeBaseName()),
        KVRTreeWidgetTool::TerrainIconPath, true);
    item->SetType(KVRIK_ZRC_TERRAIN);
    item->SetData(terrain);
}

// Builds tree items for what the workspace load put into the scene, and on the way removes layers
// and terrains whose file is gone.
void KVRSceneDataTreeWidget::AddProjectDataNode()
{
    if (!m_pEngine || !m_pEngine->scene)
        return;
    EKLayers* layers = m_pEngine->scene->GetLayers();
    // Counts down because RemoveLayer shortens the list: when index 1 of 3 is removed, the layer
    // from index 2 moves into its place, and that one has been handled already.
    for (int i = layers->GetLayerCount() - 1; i >= 0; --i) {
        EKLayer* layer = layers->GetLayer(i);
        if (!layer)
            continue;
        // Copied, as the name is still used after the calls on the layer below.
        const EKString name = layer->GetName();
        if (!KVRFileTool::IsFileExist(name)) {
            layers->RemoveLayer(layer);
            continue;
        }
        const QString path = FromLocal(name);
        KVRLayerTool::StyleVectorFeatures(layer);
        if (KVRFileTool::IsVectorFile(path)) {
            layer->SetEditable(true);
            layer->SetSelectable(true);
        }
        // Network layers stay in the scene and have been styled above, but get no item here.
        if (KVRFileTool::IsNetworkPath(name))
            continue;
        EKString showName;
        KVRLayerTool::GetShowName(layer, showName);
        KVRQTreeWidgetItem* item = m_pTreeWidgetTool->AddTreeItem(m_pLayerRootItem, FromLocal(showName),
                                                                  KVRTreeWidgetTool::LayerIconPath, layer->IsVisible());
        m_pTreeWidgetTool->SetLayerItemType(layer, item);
    }

    EKTerrains* terrains = m_pEngine->scene->GetTerrains();
    // Counts down for the same reason as the layer loop.
    for (int i = terrains->GetTerrainCount() - 1; i >= 0; --i) {
        EKTerrain* terrain = terrains->GetTerrain(i);
        if (!terrain)
            continue;
        if (!KVRFileTool::IsFileExist(terrain->GetName())) {
            terrains->RemoveTerrain(terrain);
            continue;
        }
        // Network terrains are kept without an item as well, yet the line after this block still
        // applies to them.
        if (!KVRFileTool::IsNetworkPath(terrain->GetName())) {
            EKString showName;
            KVRTerrainTool::GetShowName(terrain, showName);
            KVRQTreeWidgetItem* item = m_pTreeWidgetTool->AddTreeItem(
                m_pTerrainRootItem, FromLocal(showName), KVRTreeWidgetTool::TerrainIconPath, terrain->IsVisible());
            item->SetType(KVRIK_FILE_TERRAIN);
            item->SetData(terrain);
        }
        terrain->m_nUserData = 0;
    }
    qInfo().noquote() << QStringLiteral("加载工程文件里面的图层和地形完成");
}

// Without a my-places layer this returns false, which MigrateOldPlaces hands on as a failed save.
bool KVRSceneDataTreeWidget::SaveMyPlaces()
{
    return m_pMyPlaceLayer && m_pMyPlaceLayer->Save();
}

// Copies the features of an old data file into my places and adds tree items below pTargetItem. It
// returns true only if my places was saved afterwards; the callers delete the old file on that
// result, so a failed save keeps it.
bool KVRSceneDataTreeWidget::MigrateOldPlaces(const EKString& strPath, QTreeWidgetItem* pTargetItem)
{
    if (!m_pMyPlaceLayer || !KVRFileTool::IsFileExist(strPath))
        return false;
    EKLayer* oldLayer = m_pEngine->scene->GetLayers()->AddLayer(strPath, "", 0);
    if (!oldLayer)
        return false;
    // Clones are needed because the old layer is removed from the scene further down.
    EKFeatureArray copies = CopyFeatures(oldLayer);
    auto* folderItem = dynamic_cast<KVRQTreeWidgetItem*>(pTargetItem);
    // With a folder item as target the copies go into that folder, otherwise directly into the
    // layer.
    if (folderItem && folderItem->GetType() == KVRIK_FOLDER) {
        auto* folder = static_cast<EKFeatureFolder*>(folderItem->GetData());
        for (int i = 0; i < int(copies.GetSize()); ++i)
            m_pMyPlaceLayer->AddFeature2Folder(folder, copies[i]);
    } else {
        m_pMyPlaceLayer->AddFeatures(copies);
    }
    // Whatever the layer refused still floats and is ours to free.
    EKFeatureArray stored;
    for (int i = 0; i < int(copies.GetSize()); ++i) {
        // A copy that no longer floats belongs to the layer and must not be deleted here; only
        // those get tree items.
        if (copies[i]->IsFloating())
            delete copies[i];
        else
            stored.Add(copies[i]);
    }
    const bool saved = SaveMyPlaces();
    // Happens whether or not the save succeeded, since the copies are in the layer in either case.
    m_pTreeWidgetTool->AddFeatureArrayToItem(pTargetItem, stored, 1);
    m_pLayerTool->RemoveLayer(oldLayer);
    if (!saved)
        qWarning().noquote() << QStringLiteral("我的地标保存失败，保留旧数据文件") << FromLocal(strPath);
    return saved;
}

// Opens the my-places file, or creates it with one fixed folder, and makes it the layer that
// receives new features. It runs at start and again after each opened workspace, so it has to cope
// with both an existing and a missing file.
void KVRSceneDataTreeWidget::AddMyLocationLayer()
{
    if (!m_pEngine || !m_pEngine->scene)
        return;
    try {
        const QString zgdPath = UserDataPath("Myplace.zgd");
        const QString kmlPath = UserDataPath("Myplace.kml");
        EKLayers* layers = m_pEngine->scene->GetLayers();
        // The user folder may not exist yet on a first start, and no file could be created in it.
        QDir().mkpath(QFileInfo(kmlPath).path());
        // Reset first, so that a failure below leaves null rather than a layer of an earlier call.
        m_pMyPlaceLayer = nullptr;
        if (QFileInfo::exists(kmlPath)) {
            m_pMyPlaceLayer = layers->AddLayer(ToLocal(kmlPath), "", 0);
            if (m_pMyPlaceLayer) {
                EKFeatureArray features;
                m_pMyPlaceLayer->GetAllFeature(features, false);
                m_pTreeWidgetTool->AddFeatureArrayToItem(m_pMyPlaceItem, features, 1);
            }
        } else {
            // No file yet: an export of the memory layer to this path comes first, then the path
            // is opened as a layer.
            m_pEngine->scene->GetMemoryLayer()->SaveAs(ToLocal(kmlPath));
            m_pMyPlaceLayer = layers->AddLayer(ToLocal(kmlPath), "", 0);
            if (m_pMyPlaceLayer) {
                auto* folder = new EKFeatureFolder();
                // From here the layer holds the folder; the tree item below keeps just a pointer
                // to it.
                m_pMyPlaceLayer->AddFeature(folder);
                KVRQTreeWidgetItem* folderItem = m_pTreeWidgetTool->AddTreeItem(
                    m_pMyPlaceItem, QString(), KVRTreeWidgetTool::FolderIconPath, true);
                folderItem->SetType(KVRIK_FOLDER);
                folderItem->SetData(folder);
                // The fixed folder can be neither dragged, nor used as a drop target, nor deleted.
                folderItem->SetDragEnabled(false);
                folderItem->SetDropEnabled(false);
                folderItem->SetDeletable(false);
                // The memory layer writes nothing while empty; the new file must exist at once.
                m_pMyPlaceLayer->Save();
                // The old files go only after their features are saved in the new one. If the
                // migration fails they stay on disk.
                if (MigrateOldPlaces(ToLocal(zgdPath), folderItem)) {
                    QFile::remove(zgdPath);
                    QFile::remove(UserDataPath("Myplace.zdl"));
                }
            }
        }
        if (!m_pMyPlaceLayer) {
            // Without the file every my-places operation finds no layer and does nothing.
            qWarning().noquote() << QStringLiteral("我的地标图层无法加载或创建") << kmlPath;
            m_pMyPlaceItem->SetData(nullptr);
            return;
        }
        m_pMyPlaceLayer->SetEditable(true);
        m_pMyPlaceItem->SetData(m_pMyPlaceLayer);
        // New features land in my places until a click in the tree picks another layer.
        m_pEngine->scene->SetDestLayerFeatureAdd(m_pMyPlaceLayer);
        qInfo().noquote() << QStringLiteral("添加我的地标图层完成");

        // Tried on each call, not just when the file was created; once the old file has been
        // removed the migration returns at its existence test.
        if (MigrateOldPlaces(ToLocal(UserDataPath("CloudData.zgd")), m_pMyPlaceItem)) {
            QFile::remove(UserDataPath("CloudData.zgd"));
            QFile::remove(UserDataPath("CloudData.zdl"));
            QFile::remove(UserDataPath("CloudData.txt"));
        }
    } catch (const std::exception&) {
        // After an exception the steps already done stay as they are, and the caller carries on.
        qWarning().noquote() << QStringLiteral("添加我的地标图层数据异常");
    }
}

} // namespace KVR
