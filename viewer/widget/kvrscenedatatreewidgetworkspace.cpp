// The workspace file: writing, reading, opening and the three project commands.
#include "widget/kvrscenedatatreewidget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cstdio>

#include "dialog/kvrprompt.h"
#include "engine/kvrengine.h"
#include "tool/kvrfiletool.h"
#include "tool/kvrlastopenfilepath.h"
#include "tool/kvronlinesettings.h"
#include "tool/kvrtreewidgettool.h"
#include "widget/kvrqtreewidgetitem.h"

#include "ekdatamanager.h"
#include "ekdataset.h"
#include "ekfile.h"
#include "ekglobe3dscene.h"
#include "ekglobe3dwindow.h"
#include "eklayer.h"
#include "eklayers.h"
#include "ekmarkup.h"
#include "eknetgetch.h"
#include "ekterrain.h"
#include "ekterrains.h"
#include "ekutility.h"

using namespace EKC;

namespace KVR {

namespace {

// GB18030 holds every character and is byte-identical to GB2312 where GB2312 has one.
const char* const kWorkspaceDeclaration = "<?xml version=\"1.0\" encoding=\"GB18030\"?>\n";
// Given to the engine's conversion as the target charset for captions, aliases and data paths.
const int kGb2312Charset = 134;
const int kDataServerPort = 1500;
const char* const kProjectFilter = "场景文件(*.gws);;其它格式(*.*)";

EKString ToLocal(const QString& text)
{
    return EKString(text.toLocal8Bit().constData());
}

EKString Number(int value)
{
    // The longest int, -2147483648, takes 11 characters and the terminator, so 16 are enough.
    char text[16];
    std::snprintf(text, sizeof(text), "%d", value);
    return EKString(text);
}

EKString Number(double value)
{
    // With %f the largest double needs 309 digits, a sign, the point and six decimals, about 318
    // bytes with the terminator. Values below half a millionth are written as 0.000000.
    char text[512];
    std::snprintf(text, sizeof(text), "%f", value);
    return EKString(text);
}

EKString Gb2312(const EKString& text)
{
    return EKUtility::DefaultToCharsetString(text, kGb2312Charset);
}

EKString DataPathOf(EKDataset* dataset)
{
    // A layer or terrain without a dataset is written with an empty path.
    return dataset ? dataset->GetDataPath() : EKString();
}

} // namespace

// Decides by three tests whether a layer goes into the file. Layers marked as server layers and
// layers with network data are left out. So is my places, which AddMyLocationLayer opens by
// itself; written here as well, it would be loaded twice.
bool KVRSceneDataTreeWidget::IsLayerWrittenToWorkspace(const EKString& strCaption, const EKString& strAlias,
                                                       const EKString& strDataPath)
{
    if (QString::fromLocal8Bit(strAlias.Cstr()).compare(QLatin1String("OnServer"), Qt::CaseInsensitive) == 0)
        return false;
    if (KVRFileTool::IsNetworkPath(strDataPath))
        return false;
    // This comparison is exact, unlike the one for the alias.
    return !(strCaption == EKString("Myplace"));
}

// Only the alias counts for terrains, so one with a network data path is still written.
bool KVRSceneDataTreeWidget::IsTerrainWrittenToWorkspace(const EKString& strAlias)
{
    return QString::fromLocal8Bit(strAlias.Cstr()).compare(QLatin1String("OnServer"), Qt::CaseInsensitive) != 0;
}

// Builds a local file name from an address, using its last path segment and keeping only ASCII
// letters, digits, dot, underscore and hyphen. The path "/maps/my%20plan.gws" gives "myplan.gws".
QString KVRSceneDataTreeWidget::DownloadFileName(const QString& strUrl)
{
    // Decoded before the split, so an encoded slash, %2F, also counts as a separator and cannot
    // end up inside the name.
    const QString path = QUrl(strUrl).path(QUrl::FullyDecoded);
    const QString segment = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    QString name;
    for (const QChar c : segment) {
        if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
            (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') || c == QLatin1Char('_') ||
            c == QLatin1Char('-'))
            name += c;
    }
    // Leading dots go, so a segment ".." becomes empty and the default name is used.
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    return name.isEmpty() ? QStringLiteral("workspace.gws") : name;
}

// Checks the extension and then the root element, without touching the scene. SlotOpenProject
// depends on this before it clears what is loaded.
bool KVRSceneDataTreeWidget::IsWorkspaceFile(const QString& strPath)
{
    if (QFileInfo(strPath).suffix().compare(QLatin1String("gws"), Qt::CaseInsensitive) != 0)
        return false;
    EKMarkup markup;
    return markup.Load(ToLocal(strPath)) && markup.FindElem("GlobeWorkSpace");
}

// Writes the workspace as one XML document and saves my places along with it. The result speaks
// for the workspace file alone; a failed save of my places does not show in it. Without a scene
// the file has just the name and the version.
bool KVRSceneDataTreeWidget::SaveProjectFile(const QString& strPath)
{
    EKMarkup markup;
    markup.SetDoc(kWorkspaceDeclaration);
    markup.AddElem("GlobeWorkSpace");
    markup.AddChildElem("Name", ToLocal(strPath));
    markup.AddChildElem("Version", "1.0");
    if (m_pEngine && m_pEngine->scene) {
        SaveLayers(markup);
        SaveTerrains(markup);
    }
    // The save would fail if the target folder did not exist.
    QDir().mkpath(QFileInfo(strPath).path());
    const bool saved = markup.Save(ToLocal(strPath));
    if (m_pMyPlaceLayer)
        SaveMyPlaces();
    return saved;
}

void KVRSceneDataTreeWidget::SaveLayers(EKMarkup& markup)
{
    markup.AddChildElem("Layers");
    markup.IntoElem();
    EKLayers* layers = m_pEngine->scene->GetLayers();
    // Writes from the highest index down, leaving out the layers the filter refuses.
    for (int i = layers->GetLayerCount() - 1; i >= 0; --i) {
        EKLayer* layer = layers->GetLayer(i);
        if (!layer)
            continue;
        const EKString dataPath = DataPathOf(layer->GetDataset());
        if (!IsLayerWrittenToWorkspace(layer->GetCaption(), layer->GetAlias(), dataPath))
            continue;
        markup.AddChildElem("Layer");
        // Each IntoElem needs its OutOfElem; without the one at the end of the loop the next Layer
        // would be nested inside this one.
        markup.IntoElem();
        markup.AddChildElem("ID", Number(layer->GetID()));
        markup.AddChildElem("Caption", Gb2312(layer->GetCaption()));
        markup.AddChildElem("Alias", Gb2312(layer->GetAlias()));
        // Flags are written as 0 or 1.
        markup.AddChildElem("Visible", Number(int(layer->IsVisible())));
        markup.AddChildElem("Selectable", Number(int(layer->IsSelectable())));
        markup.AddChildElem("Editable", Number(int(layer->IsEditable())));
        markup.AddChildElem("Collidable", Number(int(layer->IsCollidable())));
        markup.AddChildElem("OnlyShowMostNearRange", Number(int(layer->IsOnlyShowMostNearRange())));
        markup.AddChildElem("Opaque", Number(double(layer->GetOpaque())));
        markup.AddChildElem("MaxVisibleAltitude", Number(layer->GetMaxVisibleAltitude()));
        markup.AddChildElem("MinVisibleAltitude", Number(layer->GetMinVisibleAltitude()));
        markup.AddChildElem("ObjectMaxVisibleDistance", Number(layer->GetObjectMaxVisibleDistance()));
        markup.AddChildElem("ObjectMinVisibleDistance", Number(layer->GetObjectMinVisibleDistance()));
        markup.AddChildElem("ObjectMaxVisiblePixelSize", Number(double(layer->GetObjectMaxVisiblePixelSize())));
        markup.AddChildElem("ObjectMinVisiblePixelSize", Number(double(layer->GetObjectMinVisiblePixelSize())));
        markup.AddChildElem("DataPath", Gb2312(dataPath));
        markup.OutOfElem();
    }
    markup.OutOfElem();
}

void KVRSceneDataTreeWidget::SaveTerrains(EKMarkup& markup)
{
    markup.AddChildElem("Terrains");
    markup.IntoElem();
    EKTerrains* terrains = m_pEngine->scene->GetTerrains();
    // The same downward order as for the layers, with a shorter set of values per entry.
    for (int i = terrains->GetTerrainCount() - 1; i >= 0; --i) {
        EKTerrain* terrain = terrains->GetTerrain(i);
        if (!terrain || !IsTerrainWrittenToWorkspace(terrain->GetAlias()))
            continue;
        markup.AddChildElem("Terrain");
        markup.IntoElem();
        markup.AddChildElem("ID", Number(terrain->GetID()));
        markup.AddChildElem("Caption", Gb2312(terrain->GetCaption()));
        markup.AddChildElem("Alias", Gb2312(terrain->GetAlias()));
        markup.AddChildElem("Visible", Number(int(terrain->IsVisible())));
        markup.AddChildElem("DataPath", Gb2312(DataPathOf(terrain->GetDataset())));
        markup.OutOfElem();
    }
    markup.OutOfElem();
}

// Reads strFile but resolves data paths against strBasePath; the two differ when a workspace was
// downloaded to a temporary file. False means nothing was loaded and the scene is untouched. True
// says that the file was a workspace, not that each layer in it could be opened.
bool KVRSceneDataTreeWidget::LoadProjectFile(const EKString& strFile, const EKString& strBasePath)
{
    if (!m_pEngine || !m_pEngine->scene)
        return false;
    EKMarkup markup;
    if (!markup.Load(strFile) || !markup.FindElem("GlobeWorkSpace"))
        return false;
    markup.IntoElem();
    // Puts the search back before the first child, so that the elements are looked up from the
    // start.
    markup.ResetMainPos();
    // Name and Version are informative: any version loads.
    markup.FindElem("Name");
    markup.FindElem("Version");
    const EKString baseDir = EKFile::GetDir(strBasePath);
    // Layers are read before terrains, the order in which SaveProjectFile writes them.
    m_pEngine->scene->GetLayers()->Load(markup, baseDir);
    m_pEngine->scene->GetTerrains()->Load(markup, baseDir);
    return true;
}

// Loads a workspace from disk or from the network, rebuilds the tree and connects to the data
// server again. The steps after loading run even if it failed, and the result reports the loading
// alone.
bool KVRSceneDataTreeWidget::OpenProjectFile(const QString& strPath)
{
    if (!m_pEngine || !m_pEngine->scene)
        return false;
    QString readPath = strPath;
    QString downloaded;
    if (KVRFileTool::IsNetworkPath(ToLocal(strPath))) {
        const QString tempFolder = QString::fromLocal8Bit(EKFile::m_strAppTempPath.Cstr());
        QDir().mkpath(tempFolder);
        const QString local = QDir(tempFolder).filePath(DownloadFileName(strPath));
        // Emptied until the download succeeds, so a failed request skips loading instead of trying
        // the remote path as a local file.
        readPath.clear();
        if (EKNetGetch::RequestFile2(ToLocal(strPath), ToLocal(local), "", "")) {
            readPath = local;
            downloaded = local;
        }
    }

    bool loaded = false;
    if (!readPath.isEmpty() && QFileInfo(readPath).suffix().compare(QLatin1String("gws"), Qt::CaseInsensitive) == 0)
        loaded = LoadProjectFile(ToLocal(readPath), ToLocal(strPath));
    // The copy has been parsed by now and is not needed again.
    if (!downloaded.isEmpty())
        QFile::remove(downloaded);

    // All three branches are emptied before they are filled, as old items would otherwise stand
    // beside the new ones and point at removed objects.
    m_pTreeWidgetTool->ClearChildren(m_pMyPlaceItem);
    m_pTreeWidgetTool->ClearChildren(m_pLayerRootItem);
    m_pTreeWidgetTool->ClearChildren(m_pTerrainRootItem);
    AddProjectDataNode();
    AddMyLocationLayer();

    // An empty host means no data server is configured, and the connection step is left out.
    const QString host = KVROnlineSettings::DataServerHost();
    if (!host.isEmpty()) {
        const EKString server = ToLocal(host);
        const EKString user = ToLocal(KVROnlineSettings::DataServerUser());
        const EKString password = ToLocal(KVROnlineSettings::DataServerPassword());
        const EKString key = KVREngine::MakeServerKey(server, kDataServerPort, user, password);
        auto& keys = m_pEngine->connectedServers;
        // Drops each stored key of this server before connecting anew. erase returns the next
        // position, so the iterator is advanced only when nothing was removed.
        for (auto it = keys.begin(); it != keys.end();) {
            if (*it == key)
                it = keys.erase(it);
            else
                ++it;
        }
        m_pEngine->ConnectServer(server, kDataServerPort, user, password);
    }

    // The scene remembers the path the user chose, not the temporary copy.
    m_pEngine->scene->SetSceneSpaceFilePath(ToLocal(strPath));
    // Cleared last, since loading and rebuilding may themselves have marked the scene as changed.
    m_pEngine->scene->SetModified(false);
    return loaded;
}

// Replaces the current scene by a chosen workspace: check the file, offer to save, clear the
// scene, load, and store the result as the user's own workspace.
void KVRSceneDataTreeWidget::SlotOpenProject()
{
    const QString path = KVRPrompt::GetOpenFileName(this, QStringLiteral("打开文件"), GetLastOpenFilePath(),
                                                    QString::fromUtf8(kProjectFilter));
    if (path.isEmpty())
        return;
    // Remembered before the check, so the next dialog starts here even if the file is refused.
    SetLastOpenFilePath(path);
    // A wrong pick must not wipe the scene nor the user's own workspace.
    if (!IsWorkspaceFile(path)) {
        KVRPrompt::Information(this, QStringLiteral("提示"), QStringLiteral("工程文件 %1 无法打开").arg(path));
        PostRecord(QStringLiteral("0168"), QStringLiteral("02"));
        return;
    }
    if (!m_pEngine || !m_pEngine->scene)
        return;
    EKGlobe3DScene* scene = m_pEngine->scene;
    // The question is asked only if there is a layer or terrain to lose. Cancelling the save
    // dialog afterwards does not stop the opening.
    if (scene->GetLayers()->GetLayerCount() > 0 || scene->GetTerrains()->GetTerrainCount() > 0) {
        if (KVRPrompt::Information(nullptr, QStringLiteral("提示"), QStringLiteral("是否保存之前的工程"),
                                   QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes)
            SlotSaveProjectAs();
    }
    // The items still point at the objects; they go with the tree's rebuild right after.
    m_pMyPlaceLayer = nullptr;
    // Both references to my places are cleared before the layers are removed; AddMyLocationLayer
    // sets them again during the rebuild.
    m_pMyPlaceItem->SetData(nullptr);
    // Layers and terrains are removed before the datasets they use.
    scene->GetLayers()->RemoveAllLayer();
    scene->GetTerrains()->RemoveAllTerrain();
    scene->GetDataManager()->RemoveAllDataset();
    scene->Refresh();

    OpenProjectFile(path);
    // InitUserCofig reads this path at start, so the opened project comes back the next time.
    SaveProjectFile(QString::fromLocal8Bit(m_strProjectPath.Cstr()));
    if (m_pEngine->window)
        m_pEngine->window->Refresh();
    PostRecord(QStringLiteral("0168"), QString());
}

// Always writes to the user's own workspace path and asks for no file name.
void KVRSceneDataTreeWidget::SlotSaveProject()
{
    const bool saved = SaveProjectFile(QString::fromLocal8Bit(m_strProjectPath.Cstr()));
    KVRPrompt::Information(nullptr, QStringLiteral("提示"), saved ? QStringLiteral("保存成功") : QStringLiteral("保存失败"));
    PostRecord(QStringLiteral("0166"), saved ? QString() : QStringLiteral("02"));
}

// Writes a copy to a chosen path. The user's own workspace path stays the same, so a later plain
// save does not go to this file; a cancelled dialog leaves no record.
void KVRSceneDataTreeWidget::SlotSaveProjectAs()
{
    const QString path = KVRPrompt::GetSaveFileName(this, QStringLiteral("保存文件"), GetLastOpenFilePath(),
                                                    QString::fromUtf8(kProjectFilter));
    if (path.isEmpty())
        return;
    SetLastOpenFilePath(path);
    const bool saved = SaveProjectFile(path);
    KVRPrompt::Information(this, QStringLiteral("提示"), saved ? QStringLiteral("保存成功") : QStringLiteral("保存失败"));
    PostRecord(QStringLiteral("0167"), saved ? QString() : QStringLiteral("02"));
}

} // namespace KVR
