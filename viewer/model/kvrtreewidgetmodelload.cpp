// Loading dropped and opened files as layers, terrains and photo markers.
#include "model/kvrtreewidgetmodel.h"

#include <QDebug>
#include <QFile>
#include <QIcon>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSize>

#include <future>
#include <memory>

#include "dialog/kvrprompt.h"
#include "engine/kvrengine.h"
#include "model/kvrpicinfo.h"
#include "model/kvrtreewidgetmodelnotice.h"
#include "tool/kvrexiv2tool.h"
#include "tool/kvrfiletool.h"
#include "tool/kvrlayertool.h"
#include "tool/kvrpicturetool.h"
#include "tool/kvrscreenpositiontool.h"
#include "tool/kvrterraintool.h"
#include "tool/kvrtreewidgettool.h"
#include "widget/kvrexptreewidget.h"
#include "widget/kvrqtreewidgetitem.h"
#include "widget/kvrtreeitemkinds.h"
#include "window/kvrglobals.h"

#include "ekfeature.h"
#include "ekfeaturearray.h"
#include "ekfile.h"
#include "ekgeopoint3d.h"
#include "ekpluginmanager.h"
#include "ekglobe3dscene.h"
#include "eklayer.h"
#include "eklayers.h"
#include "ekterrain.h"
#include "ekterrains.h"

using namespace EKC;

namespace KVR {

namespace {

const char* const kPhotoIconPath = ":/Images/kvr_icon/sidecolumn/dsjl.png";

// Engine text in this file is in the system's local 8-bit encoding. ToLocal is the way back, and
// the two have to stay in step or names would be garbled.
QString FromLocal(const EKString& text)
{
    return QString::fromLocal8Bit(text.Cstr());
}

// Characters the local encoding lacks do not survive this, so a path holding them may no longer
// name the same file.
EKString ToLocal(const QString& text)
{
    return EKString(text.toLocal8Bit().constData());
}

const char* const kUnreadableFile = "咦，这个文件KVR无法打开呢！换个文件吧！";

// Asks for a plug-in by the suffix alone and does not open the file. The plug-in found is ours to
// free, hence the smart pointer.
bool HasReaderFor(const QString& path)
{
    const std::unique_ptr<EKPlugin> reader(
        m_gPluginManager.FindPluginByExt("AccessorPlugin", ToLocal(KVRFileTool::GetDotSuffix(path))));
    return reader != nullptr;
}

enum class LoadAs { Layer, Terrain, Cancel };

// Asks whether a file whose suffix names no single kind is a layer or a terrain.
LoadAs AskLoadKind(QWidget* parent, const QString& path)
{
    QMessageBox box(QMessageBox::Question, "提示",
                    QString("数据 %1 的类型无法自动判断。请手工确定该数据的类型。").arg(KVRFileTool::GetFileName(path)),
                    QMessageBox::NoButton, parent);
    QPushButton* layer = box.addButton("图层", QMessageBox::AcceptRole);
    QPushButton* terrain = box.addButton("地形", QMessageBox::AcceptRole);
    box.addButton("取消", QMessageBox::RejectRole);
    // Pressing Enter thus answers "layer".
    box.setDefaultButton(layer);
    QAbstractButton* clicked = KVRPrompt::Exec(box);
    if (clicked == layer)
        return LoadAs::Layer;
    if (clicked == terrain)
        return LoadAs::Terrain;
    // Reached by the cancel button and by any other way of closing the box.
    return LoadAs::Cancel;
}

// Goes from the particular to the general. Suffixes shared by layers and terrains are settled by
// examining the file, the rest by a lookup on the suffix, and the user is asked when that lookup
// has no answer.
LoadAs DecideLoadKind(QWidget* parent, const QString& path)
{
    const QString suffix = KVRFileTool::GetSuffix(path).toLower();
    if (suffix == QLatin1String("zrp") || suffix == QLatin1String("tiff") || suffix == QLatin1String("tif"))
        return KVRTerrainTool::IsTerrainFile(path) ? LoadAs::Terrain : LoadAs::Layer;
    if (suffix == QLatin1String("zrc")) {
        // Starts at 0 so that a file whose type is not filled in counts as a layer; 1 alone means
        // terrain.
        int zrcType = 0;
        KVRFileTool::GetZrcFileType(path, zrcType);
        return zrcType == 1 ? LoadAs::Terrain : LoadAs::Layer;
    }
    // Here 3 stands for a terrain and 0 for a suffix that settles nothing, which leads to the
    // question. Every other value is a layer.
    switch (KVRLayerTool::GetLayerTypeBySuffix(KVRFileTool::GetDotSuffix(path))) {
    case 3:
        return LoadAs::Terrain;
    case 0:
        return AskLoadKind(parent, path);
    default:
        return LoadAs::Layer;
    }
}

// Aliases the formats expect once their layer is read; vector files are styled as the tree
// styles them at start.
void StyleByFormat(EKLayer* layer)
{
    const QString ext = FromLocal(EKFile::GetExt(layer->GetName())).toLower();
    if (ext == QLatin1String(".zfp")) {
        layer->SetAlias("QingXie");
        // Returning here keeps this format out of the vector styling below.
        return;
    }
    KVRLayerTool::StyleVectorFeatures(layer);
}

} // namespace

// Sorts the files into terrains and layers one by one. Cancel ends the whole run, not just the
// current file: with three files and a cancel at the second, the first stays loaded and the third
// is not looked at.
void KVRTreeWidgetModel::AddNormalFile(const QStringList& strPathList, EKPoint2i)
{
    // Each file is loaded on its own, so every one is flown to and reported by itself.
    for (const QString& path : strPathList) {
        switch (DecideLoadKind(m_pParentWidget, path)) {
        case LoadAs::Terrain:
            AddTerrainData(QStringList{path});
            break;
        case LoadAs::Layer:
            AddLayerData(QStringList{path});
            break;
        case LoadAs::Cancel:
            qDebug() << QStringLiteral("取消加载");
            return;
        }
    }
}

// Loads the files that are not in the scene yet. The checks that concern the whole batch come
// first and can stop it; after that a file that fails is reported and skipped while the others go
// on. A layer gets its tree item only after it has been read, checked and styled.
void KVRTreeWidgetModel::AddLayerData(const QStringList& strPathList)
{
    if (!m_pLayerTool || !m_pEngine || !m_pEngine->scene)
        return;
    QStringList paths;
    m_pLayerTool->FilterExistingLayers(strPathList, paths, true);
    if (paths.isEmpty())
        return;
    // The backup only reads the files, so it is packed while the scene reads them; the future
    // waits for it when this returns, whichever way.
    std::future<void> backup;
    // The launch policy matters: a deferred task would run only on a get or wait, which nothing
    // here calls. The lambda copies paths, so the thread has its own list.
    if (g_bAutoBackup)
        backup = std::async(std::launch::async, [paths] { KVRLayerTool::BackupVectorFiles(paths); });
    QString drawing;
    // One drawing that fails this check stops the whole batch before anything is added to the
    // scene, and its name goes to the projection dialog.
    if (!m_pLayerTool->CheckCadProjection(paths, drawing)) {
        emit SignalShowProjectionConfigDialog(drawing, false);
        return;
    }

    EKGlobe3DScene* scene = m_pEngine->scene;
    EKLayers* layers = scene->GetLayers();
    for (int i = 0; i < paths.size(); ++i) {
        const QString& path = paths[i];
        EKLayer* layer = nullptr;
        // Caught per file, so an exception from one reader does not keep the remaining files from
        // loading.
        try {
            layer = layers->AddLayer(ToLocal(path), "", 0);
        } catch (...) {
            ShowTreeModelNotice(m_pParentWidget, kUnreadableFile);
            continue;
        }
        // Failure also shows as a null layer or an unusable one, and both end here. The
        // damaged-file notice needs a null layer; an unusable one is reported as an unknown
        // format.
        if (!layer || layer->GetType() == EKLayer::EKLT_UNUSABLE) {
            // A format some reader takes that still failed is a damaged file, not an unknown one.
            ShowTreeModelNotice(m_pParentWidget, !layer && HasReaderFor(path) ? kUnreadableFile
                                                                              : "咦，这个文件格式KVR不认识呢！换个文件吧！");
            continue;
        }
        QString info;
        if (!m_pLayerTool->IsLonLatNormal(layer, info)) {
            ShowTreeModelNotice(m_pParentWidget, QString("%1\n经纬度异常，请您重新选择合理经纬度范围的图层！").arg(info));
            // The layer is already part of the scene at this point and has to be taken out again.
            // It has no tree item yet, so nothing else needs undoing.
            m_pLayerTool->RemoveLayer(layer);
            continue;
        }
        StyleByFormat(layer);

        EKString showName;
        KVRLayerTool::GetShowName(layer, showName);
        QIcon icon;
        m_pTreeWidgetTool->SetLayerIcon(FromLocal(showName), icon);
        KVRQTreeWidgetItem* item = m_pTreeWidgetTool->AddTreeItemIcon(m_pLayerRootItem, FromLocal(showName), icon, true);
        {
            // The root shows its children's state, the new one included; quietly, so that no
            // other layer is shown or hidden by it.
            const QSignalBlocker blocker(item->treeWidget() ? item->treeWidget()->model() : nullptr);
            KVRExpTreeWidget::UpdateAncestorsState(item);
        }
        m_pTreeWidgetTool->SetLayerItemType(layer, item);
        // Only a feature layer can take new features, so loading an image, for instance, leaves
        // the previous destination layer in place.
        if (layer->GetType() == EKLayer::EKLT_FEATURE) {
            layer->SetSelectable(true);
            layer->SetEditable(true);
            scene->SetDestLayerFeatureAdd(layer);
        }
        // Of several paths just the last is flown to. AddNormalFile hands over one path per call,
        // which is why each of its files gets its own flight.
        if (i == paths.size() - 1)
            m_pEngine->SlotFlyToLayer(layer);
        emit SignalSetCurItem(item);
        emit SignalRecordUserOperation(
            "0049", "",
            KVRFileTool::GetSuffix(path) + ";" +
                KVRTreeWidgetTool::SizeToText(KVRFileTool::GetFileSize(path), false));
    }
}

// The terrain counterpart of AddLayerData, without backup, projection check or styling. A null
// result from AddTerrain is the one sign of failure here, and that file is skipped.
void KVRTreeWidgetModel::AddTerrainData(const QStringList& strPathList)
{
    if (!m_pTerrainTool || !m_pEngine || !m_pEngine->scene)
        return;
    QStringList paths;
    m_pTerrainTool->FilterExistingTerrains(strPathList, paths, true);
    EKTerrains* terrains = m_pEngine->scene->GetTerrains();
    for (int i = 0; i < paths.size(); ++i) {
        const QString& path = paths[i];
        EKTerrain* terrain = terrains->AddTerrain(ToLocal(path));
        if (!terrain) {
            ShowTreeModelNotice(m_pParentWidget, kUnreadableFile);
            continue;
        }
        // A freshly added terrain starts without the engine's per-load state.
        terrain->m_nUserData = 0;
        EKString showName;
        KVRTerrainTool::GetShowName(terrain, showName);
        KVRQTreeWidgetItem* item = m_pTreeWidgetTool->AddTreeItem(
            m_pTerrainRootItem, FromLocal(showName), KVRTreeWidgetTool::TerrainIconPath, true);
        // The terrain is stored in the item because DeleteItemData reads it from there to remove
        // it from the scene.
        if (item) {
            item->SetType(KVRIK_FILE_TERRAIN);
            item->SetData(terrain);
        }
        // As with layers, a batch ends in a single flight, to its last terrain.
        if (i == paths.size() - 1)
            m_pEngine->FlyToTerrain(terrain);
        emit SignalSetCurItem(item);
        emit SignalRecordUserOperation("0050", "", KVRFileTool::GetSuffix(path));
    }
}

// Turns photos into markers. A photo with a ".prj" file beside it is loaded as a layer instead.
// The others are placed by the coordinates they carry or, failing that, at the point where they
// were dropped.
void KVRTreeWidgetModel::AddPictureFiles(const QStringList& strPathList, EKPoint2i pntDrop,
                                         KVRQTreeWidgetItem* pCurItem)
{
    if (!m_pLayerTool || !m_pEngine || !m_pEngine->scene)
        return;
    for (const QString& path : strPathList) {
        // A photo with a projection beside it is a georeferenced image.
        if (QFile::exists(KVRFileTool::GetPathWithoutSuffix(path) + ".prj")) {
            AddLayerData(QStringList{path});
            continue;
        }

        KVRPicInfo info;
        info.strName = KVRFileTool::GetBaseName(path);
        info.strPath = path;
        KVRExiv2Tool::ReadImageGPSInfo(info);
        EKPoint3d position;
        // Longitude and latitude must both be there. A missing altitude does not matter, since an
        // empty string converts to 0.
        if (!info.strLongitude.isEmpty() && !info.strLatitude.isEmpty()) {
            position = EKPoint3d(info.strLongitude.toDouble(), info.strLatitude.toDouble(),
                                 info.strAltitude.toDouble());
        } else {
            GetGeoPositionAtScreenPoint(position, pntDrop, m_pEngine);
            // Fixed notation with ten decimals keeps exponents out of the text: 116.4 becomes
            // "116.4000000000". The strings must be filled in before info is handed to
            // ModifyImageGPSInfo.
            info.strLongitude = QString::number(position.x, 'f', 10);
            info.strLatitude = QString::number(position.y, 'f', 10);
            info.strAltitude = QString::number(position.z, 'f', 10);
            KVRExiv2Tool::ModifyImageGPSInfo(info);
        }

        // The layer is whichever was last made the destination for new features, for instance by
        // loading a feature layer, pasting or starting a drawing.
        EKLayer* layer = m_pEngine->scene->GetDestLayerFeatureAdd();
        // Starts as null because FindDestinationItem leaves it alone when there is no current
        // item; the test below relies on that.
        KVRQTreeWidgetItem* destination = nullptr;
        if (layer)
            FindDestinationItem(FromLocal(layer->GetName()), destination, pCurItem);
        // Tested before the marker and feature are created, so skipping the photo leaves nothing
        // to free.
        if (!destination) {
            qDebug() << "No destination for the photo" << path;
            continue;
        }

        // The marker is a template: the feature is given a copy of its geometry, and the original
        // is freed at the end of this pass.
        std::unique_ptr<EKGeoMarker> marker(KVRLayerTool::CreateDefaultMarker(info.strName, position, 0));
        auto* feature = new EKFeature();
        feature->SetGeometryCopy(marker.get());
        QSize size;
        GetScaledPictureSize(path, size);
        // Only the width is written, so whatever shows the HTML derives the height from the
        // picture's own proportions.
        feature->SetDescription(ToLocal(QString("<img src=\"%1\" width=\"%2\" />").arg(path).arg(size.width())));
        // The feature is new to the layer, hence false. It is added and saved before the tree item
        // that refers to it is made.
        AddFeatureToLayer(destination, feature, layer, false);
        m_pLayerTool->SaveLayer(layer);

        KVRQTreeWidgetItem* item = m_pTreeWidgetTool->AddTreeItem(destination, info.strName, kPhotoIconPath, true);
        item->SetType(KVRIK_MARKER);
        item->SetData(feature);
        emit SignalSetCurItem(item);
    }
}

} // namespace KVR
