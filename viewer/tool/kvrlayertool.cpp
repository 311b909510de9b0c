/*
 * Does the work on layers and their data files around the engine: sorting paths by suffix,
 * checking and shifting coordinates, saving, exporting, removing and styling. Styling starts at
 * StyleVectorFeatures, which takes the KML or the label-field route by extension; the second turns
 * points into markers, applies picture and icon fields, then sets labels. Static functions work on
 * their arguments, while those needing the scene, the clock or a message box use the members set
 * at construction. Text is QString on the Qt side and EKString on the engine's, converted where
 * the two meet.
 */
#include "tool/kvrlayertool.h"

#include "tool/kvrballoonpictures.h"

#include "dialog/kvrprompt.h"
#include "engine/kvrengine.h"
#include "tool/kvrfiletool.h"
#include "tool/kvrlastopenfilepath.h"
#include "window/kvrglobals.h"

#include "ekdataset.h"
#include "ekdatasource.h"
#include "ekfeature.h"
#include "ekfeaturearray.h"
#include "ekfeaturedataset.h"
#include "ekfeaturefolder.h"
#include "ekfeaturelist.h"
#include "ekfile.h"
#include "ekglobe3dscene.h"
#include "ekgeopoint3d.h"
#include "ekiconpointstyle3d.h"
#include "eklabel.h"
#include "eklabelstyle.h"
#include "eklayer.h"
#include "eklayers.h"
#include "ekmemorylayer.h"
#include "ekpluginmanager.h"
#include "ekrastersource.h"
#include "ektextstyle.h"
#include "ekvectorsource.h"

#include <QByteArray>
#include <QDebug>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QStringList>
#include <QTextStream>
#include <QWidget>

#include <memory>
#include <utility>

using namespace EKC;

namespace KVR {

namespace {

const char* const kImageField = "KVRA-IMAGE";
const char* const kIconField = "KVRA-ICON";

bool ListHas(const QStringList& list, const QString& strSuffix)
{
    return list.contains(strSuffix, Qt::CaseInsensitive);
}

// Both directions go through UTF-8, so Chinese layer names and paths survive the trip between Qt
// and the engine.
QString FromEK(const EKString& text)
{
    return QString::fromUtf8(text.Cstr());
}

EKString ToEK(const QString& text)
{
    return EKString(text.toUtf8().constData());
}

bool IsDrawing(const QString& path)
{
    return path.endsWith(QLatin1String("dxf"), Qt::CaseInsensitive) ||
           path.endsWith(QLatin1String("dwg"), Qt::CaseInsensitive);
}

// The projection file beside a data file: the name up to its last "." plus ".prj".
QString PrjPathOf(const QString& path)
{
    // Only the last suffix is replaced: "D:/cad/plan.v2.dwg" gives "D:/cad/plan.v2.prj".
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    return (dot < 0 ? path : path.left(dot)) + QLatin1String(".prj");
}

// Lower case lets callers compare with plain literals, so "A.DWG" and "a.dwg" take the same
// branch.
QString DotSuffix(const QString& path)
{
    return KVRFileTool::GetDotSuffix(path).toLower();
}

// The folder of the engine's Common library, with its trailing "/".
QString CommonFolder()
{
    return FromEK(EKFile::GetModulePath("Common"));
}

// Visits the geometry-holding features of the array, folders included, depth first.
template <typename Visit>
void ForEachFeature(const EKFeatureArray& features, const Visit& visit)
{
    for (int i = 0; i < features.GetSize(); ++i) {
        EKFeature* feature = features[i];
        if (!feature)
            continue;
        // A folder is never passed to visit itself; only its children are, at whatever depth they
        // sit. Null entries are skipped, so visit may use its argument without a check.
        if (feature->GetType() == EKFeature::TYPE_FOLDER) {
            EKFeatureArray children;
            static_cast<EKFeatureFolder*>(feature)->GetFeatureArray(children);
            ForEachFeature(children, visit);
        }
        else {
            visit(feature);
        }
    }
}

// The feature's non-empty values of every field whose name contains the marker, in field order.
QStringList MarkedValues(const EKFeature* feature, const char* marker)
{
    QStringList values;
    const auto& defines = feature->GetFieldDefines();
    for (int i = 0; i < defines.GetSize(); ++i) {
        // The marker may stand anywhere in the name, so "KVRA-IMAGE2" counts as an image field too
        // and one feature can yield several values. The index i addresses the definition and the
        // value alike.
        if (defines[i].m_strName.Find(marker) < 0)
            continue;
        const QString value = FromEK(feature->GetString(i));
        if (!value.isEmpty())
            values << value;
    }
    return values;
}

} // namespace

// The parent doubles as the owner of message boxes and dialogs. When it is no widget the cast
// gives null, and they open without a parent.
KVRLayerTool::KVRLayerTool(KVREngine* pEngine, QObject* parent)
    : QObject(parent), m_pEngine(pEngine), m_pParentWidget(qobject_cast<QWidget*>(parent)),
      m_clock([] { return QDateTime::currentDateTime(); })
{
}

int KVRLayerTool::GetLayerTypeBySuffix(const QString& strSuffix)
{
    static const QStringList layers = {
        ".zrp", ".zfp", ".tif", ".tiff", ".img", ".dem", ".adf", ".idr", ".sid",
        ".ecw", ".ers", ".hdr", ".grd", ".zrc", ".kml", ".kmz", ".gpx", ".zgd",
        ".shp", ".dwg", ".dxf", ".mif", ".tab", ".vec", ".mbtiles", ".zpc"};
    static const QStringList terrains = {
        ".tif", ".img", ".grd", ".asc", ".zrp", ".tiff", ".raw", ".zrc",
        ".gtt", ".dem", ".adf", ".idr", ".sid", ".e00", ".hgt"};
    static const QStringList models = {".obj", ".gcm", ".3ds"};

    // The leading dot is part of the match, case is not. ".tif" is in both lists and gives 0,
    // ".shp" only among the layers gives 2, ".asc" only among the terrains gives 3, and ".obj"
    // gives 29. The model list is consulted last, after both others have missed.
    const bool bLayer = ListHas(layers, strSuffix);
    const bool bTerrain = ListHas(terrains, strSuffix);
    if (bLayer && bTerrain)
        return 0;
    if (bLayer)
        return 2;
    if (bTerrain)
        return 3;
    if (ListHas(models, strSuffix))
        return 29;
    return 0;
}

QString KVRLayerTool::GetSupportedFileFilter()
{
    static const char* const groups[][2] = {
        {"支持格式", "*.zrp *.zfp *.tif *.tiff *.img *.dem *.adf *.idr *.sid *.ecw *.ers *.hdr *.grd *.zrc *.kml "
                     "*.kmz *.gpx *.gft *.zgd *.shp *.dwg *.dxf *.mif *.tab *.vec *.mbtiles *.zpc *.jpg *.png"},
        {"谷歌矢量", "*.kml *.kmz"},
        {"SHP数据", "*.shp"},
        {"CAD数据", "*.dxf *.dwg"},
        {"GPS数据", "*.gpx"},
        {"其他矢量", "*.zgd *.mif *.tab *.vec"},
        {"栅格数据", "*.tif *.tiff *.img *.zrp *.mbtiles *.jpg *.png"},
        {"在线地图", "*.zrc"},
        {"倾斜模型", "*.zfp"},
        {"其它格式", "*.*"}};
    QStringList filters;
    // Each pair becomes one entry such as "SHP数据(*.shp)", and ";;" is the separator Qt file
    // dialogs expect between entries. The order of the groups is the order the user sees.
    for (const auto& group : groups)
        filters << QString::fromUtf8(group[0]) + '(' + QString::fromUtf8(group[1]) + ')';
    return filters.join(QLatin1String(";;"));
}

QString KVRLayerTool::GetSaveAsFileName()
{
    const QString path = KVRPrompt::GetSaveFileName(
        m_pParentWidget, "另存数据", GetLastOpenFilePath(),
        "KML数据(*.kml);;KMZ数据(*.kmz);;矢量数据(*.zgd);;矢量数据(*.shp);;矢量数据(*.dxf);;矢量数据(*.tab);;"
        "矢量数据(*.dgn);;矢量数据(*.gml)");
    // Cancelling leaves the remembered folder alone; a chosen name moves it to that file's folder
    // for the next dialog.
    if (!path.isEmpty())
        SetLastOpenFilePath(path);
    return path;
}

void KVRLayerTool::GetShowName(EKLayer* pLayer, EKString& strName)
{
    if (!pLayer)
        return;
    // The suffix comes from the layer's name and the text before it from the caption, so a layer
    // captioned "roads" over "D:/x/roads.shp" shows as "roads.shp". For a null layer strName keeps
    // its earlier content.
    const QString suffix = QFileInfo(FromEK(pLayer->GetName())).suffix();
    strName = pLayer->GetCaption();
    if (!suffix.isEmpty())
        strName = strName + "." + ToEK(suffix);
}

void KVRLayerTool::FilterExistingLayers(const QStringList& paths, QStringList& newPaths, bool bTell)
{
    // Without an engine or a scene there is nothing to compare with, and each path counts as new.
    // Results are appended to newPaths, which is not cleared first, so the caller passes an empty
    // list unless it means to collect.
    EKLayers* layers = m_pEngine && m_pEngine->scene ? m_pEngine->scene->GetLayers() : nullptr;
    QStringList existing;
    for (const QString& path : paths) {
        if (layers && layers->GetLayer(ToEK(path)))
            existing << KVRFileTool::GetBaseName(path);
        else
            newPaths << path;
    }
    const QString names = existing.join(QLatin1Char(' '));
    if (bTell && !names.isEmpty())
        ShowMessage("提示", QString("%1 图层已存在").arg(names));
}

bool KVRLayerTool::CheckCadProjection(const QStringList& paths, QString& strPath)
{
    for (const QString& path : paths) {
        // Other formats pass unchecked; only a drawing needs the file beside it. The loop ends at
        // the first one lacking it, so later drawings are reported one by one on further calls.
        // When the check succeeds strPath is left untouched.
        if (!IsDrawing(path) || QFile::exists(PrjPathOf(path)))
            continue;
        strPath = path;
        const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
        ShowMessage("未知投影",
                    QString("%1文件不包含投影信息，请选择匹配的投影文件或重新生成一个投影文件。").arg(name));
        return false;
    }
    return true;
}

void KVRLayerTool::BackupVectorFiles(const QStringList& paths)
{
    for (const QString& path : paths)
        if (!path.isEmpty() && KVRFileTool::IsVectorFile(path))
            KVRFileTool::BackupDataFile(path);
}

// Creates the file by suffix, for ".kml" and ".zgd" only; other suffixes give false and write
// nothing. Despite the name, a ".zgd" takes over the features of the scene's memory layer when it
// has some, so the result is empty only if that layer is.
bool KVRLayerTool::CreateEmptyDataFile(const QString& strPath)
{
    const QString suffix = KVRFileTool::GetSuffix(strPath).toLower();
    const QString emptyTemplate = CommonFolder() + "Resource/template/empty.kml";
    if (suffix == QLatin1String("kml"))
        return KVRFileTool::CopyFile(emptyTemplate, strPath, true);
    if (suffix == QLatin1String("zgd")) {
        EKMemoryLayer* memory = m_pEngine && m_pEngine->scene ? m_pEngine->scene->GetMemoryLayer() : nullptr;
        if (!memory)
            return false;
        // A ".zgd" is a KML document: with nothing in the memory layer it starts as the empty one.
        const EKFeatureList* features = memory->GetFeatureDataset()->GetAllFeature();
        if (!features || features->GetCount() == 0)
            return KVRFileTool::CopyFile(emptyTemplate, strPath, true);
        return memory->SaveAs(ToEK(strPath));
    }
    return false;
}

void KVRLayerTool::GetFileProjection(const QString& strPath, QString& strProjection)
{
    // The plug-in is found by the file's dotted suffix and owned here for the length of the call.
    // Each early return, and an empty WKT at the end, leaves strProjection as the caller set it,
    // so a caller can preset a default and detect that nothing was read.
    const EKString path = ToEK(strPath);
    std::unique_ptr<EKPlugin> plugin(
        m_gPluginManager.FindPluginByExt("AccessorPlugin", ToEK(KVRFileTool::GetDotSuffix(strPath))));
    if (!plugin)
        return;
    EKString wkt;
    if (plugin->IsRasterSourcePlugin()) {
        auto* raster = static_cast<EKRasterSource*>(plugin.get());
        if (!raster->OpenForRead(path))
            return;
        wkt = raster->ExportProjectionRefToWkt();
        raster->Close();
    }
    else if (plugin->IsVectorSourcePlugin()) {
        auto* vector = static_cast<EKVectorSource*>(plugin.get());
        if (!vector->Open(path, EKString()))
            return;
        wkt = vector->ExportProjectionRefToWkt();
        vector->Release();
    }
    if (!wkt.IsEmpty())
        strProjection = FromEK(wkt);
}

bool KVRLayerTool::IsLocalZfpFile(const QString& strPath)
{
    return strPath.endsWith(QLatin1String(".zfp"), Qt::CaseInsensitive) &&
           !KVRFileTool::IsNetworkPath(ToEK(strPath));
}

// Reads the whole XML into memory, shifts the position and the bounding box by the same amounts so
// that they stay in agreement, and replaces the file only at the end. Failures are merely logged:
// the caller gets no result to test.
void KVRLayerTool::ModifyZFPFile(const QString& strPath, const KVRDiffInfo& diff)
{
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        qDebug() << "zfp文件打开失败！";
        return;
    }
    QDomDocument document;
    QString error;
    int line = 0;
    int column = 0;
    if (!document.setContent(&file, false, &error, &line, &column)) {
        qDebug() << QString("%1读取失败！失败原因:%2, 失败行号%3, 失败列号%4").arg(strPath, error).arg(line).arg(column);
        return;
    }
    file.close();
    if (document.isNull() || document.documentElement().isNull()) {
        qDebug() << QString("%1 文件为空！").arg(strPath);
        return;
    }

    // The first element of each name anywhere below the root; its text node takes the new value.
    const QDomElement root = document.documentElement();
    // A missing element and an empty one both end in a null node here, which the callers skip.
    // QDomNode copies share their data, so setting the value on the returned node changes the
    // document itself.
    const auto textOf = [&root](const char* tag) { return root.elementsByTagName(tag).item(0).firstChild(); };
    const auto number = [](double value) { return QString::number(value, 'f', 10); };
    QDomNode position = textOf("Position");
    if (!position.isNull()) {
        const QStringList parts = position.nodeValue().split(QLatin1Char(','));
        const double deltas[] = {diff.dx, diff.dy, diff.dz};
        QStringList shifted;
        // Parts past the third are kept unshifted. With dx = 0.1 and the other shifts 0,
        // "116.5,39.9,50" becomes "116.6000000000,39.9000000000,50.0000000000". Text that is no
        // number reads as 0 and is replaced by the shift alone.
        for (int i = 0; i < parts.size(); ++i)
            shifted << number(parts[i].trimmed().toDouble() + (i < 3 ? deltas[i] : 0.0));
        position.setNodeValue(shifted.join(QLatin1Char(',')));
    }
    // Both ends of an axis take the same shift, so the box moves without changing its size.
    const std::pair<const char*, double> bounds[] = {{"West", diff.dx}, {"East", diff.dx}, {"South", diff.dy},
                                                     {"North", diff.dy}, {"MinZ", diff.dz}, {"MaxZ", diff.dz}};
    for (const auto& bound : bounds) {
        QDomNode text = textOf(bound.first);
        if (!text.isNull())
            text.setNodeValue(number(text.nodeValue().trimmed().toDouble() + bound.second));
    }

    QByteArray bytes;
    QTextStream stream(&bytes);
    // EncodingFromTextStream writes the XML declaration from the stream's codec, so the codec has
    // to be set before saving. The flush below is needed too: until then part of the text may
    // still sit in the stream's buffer and be absent from bytes.
    stream.setCodec("UTF-8");
    document.save(stream, 4, QDomNode::EncodingFromTextStream);
    stream.flush();
    // The writable check comes first, so a read-only project is refused before the replacing write
    // is tried.
    if (!QFileInfo(strPath).isWritable() ||
        !EKFile::WriteReplacing(ToEK(strPath), bytes.constData(), size_t(bytes.size())))
        qDebug() << QString("错误,无法打开%1文件").arg(strPath);
}

// Tells whether the layer's bounds fit the globe. For one that does not, it appends a description
// to strInfo, so several layers can share one message, and puts a drawing's projection file out of
// the way. A null layer counts as normal.
bool KVRLayerTool::IsLonLatNormal(EKLayer* pLayer, QString& strInfo)
{
    if (!pLayer)
        return true;
    const EKRect2d bounds = pLayer->GetLatLonBounds();
    // Narrowing to float gives the limits a little slack: 180.000001 rounds to exactly 180 and
    // still passes, while 180.001 does not.
    const float left = float(bounds.left);
    const float top = float(bounds.top);
    const float right = float(bounds.right);
    const float bottom = float(bounds.bottom);
    qDebug() << QString("图层的经纬度范围：minLon=%1,maxLon=%2,maxLat=%3,minLat=%4")
                    .arg(left).arg(right).arg(top).arg(bottom);
    // Written as a negation, the test also accepts bounds that are not numbers, because every
    // comparison with NaN is false.
    if (!(right > 180.0f || left < -180.0f || top > 90.0f || bottom < -90.0f))
        return true;

    EKString showName;
    GetShowName(pLayer, showName);
    const auto number = [](float value) { return QString::number(value, 'f', 2); };
    strInfo += FromEK(showName) + "的图层范围是：\n" + "经度：" + number(left) + "°~" + number(right) + "° " +
               "纬度：" + number(bottom) + "°~" + number(top) + "°\n";

    // The next load of the drawing asks for a projection again; the user's file is kept aside.
    const QString name = FromEK(pLayer->GetName());
    if (IsDrawing(name)) {
        const QString prj = PrjPathOf(name);
        if (QFile::exists(prj)) {
            const QString backup = prj + ".bak";
            // QFile::rename does not overwrite, so an older backup has to go first or the
            // projection file would stay in place. Only the latest backup is therefore kept.
            QFile::remove(backup);
            QFile::rename(prj, backup);
        }
    }
    return false;
}

bool KVRLayerTool::IsVisibleForEdit(EKLayer* pLayer)
{
    if (!pLayer)
        return false;
    if (pLayer->IsVisible())
        return true;
    // The built-in place layer is called "Myplace" inside the program, but the message shows the
    // name the user knows it by.
    QString name = KVRFileTool::GetBaseName(FromEK(pLayer->GetCaption()));
    if (name.compare(QLatin1String("Myplace"), Qt::CaseInsensitive) == 0)
        name = "我的地标";
    ShowMessage("提示", QString("当前图层“%1”不可见，不可对隐藏图层进行编辑。\n"
                                "请勾选上该图层所在的节点，将该图层设置为可见后再进行编辑！")
                            .arg(name));
    return false;
}

// Takes the layer out of the scene, then its dataset out of the data source, and last deletes the
// CAD cache or the unpacked KMZ folder, after the engine has been told to let go of the data.
void KVRLayerTool::RemoveLayer(EKLayer* pLayer)
{
    if (!pLayer || !m_pEngine || !m_pEngine->scene)
        return;
    // Name and dataset are read before the removal because pLayer is not touched again after it.
    const QString name = FromEK(pLayer->GetName());
    EKDataset* dataset = pLayer->GetDataset();
    m_pEngine->scene->GetLayers()->RemoveLayer(pLayer);
    if (dataset && dataset->GetDataSource())
        dataset->GetDataSource()->RemoveDataset(dataset);

    const QString suffix = DotSuffix(name);
    if (suffix == QLatin1String(".dwg"))
        KVRFileTool::RemoveCADCacheFiles(name);
    else if (suffix == QLatin1String(".kmz"))
        KVRFileTool::RemoveKmzTempDir(name);
}

// Drawings are written over their own name with the projection file beside them passed along;
// other formats go through the engine's plain save. The suffix comes from the layer's name, not
// its caption.
bool KVRLayerTool::SaveLayer(EKLayer* pLayer)
{
    if (!pLayer)
        return false;
    const QString name = FromEK(pLayer->GetName());
    const QString suffix = DotSuffix(name);
    if (suffix != QLatin1String(".dwg") && suffix != QLatin1String(".dxf"))
        return pLayer->Save();
    return pLayer->SaveAs(pLayer->GetName(), ToEK(PrjPathOf(name)), 1);
}

bool KVRLayerTool::SaveDataAs(EKLayer* pLayer, const QString& strPath)
{
    if (!pLayer)
        return false;
    const QString suffix = DotSuffix(strPath);
    if (suffix == QLatin1String(".shp")) {
        EKFeatureArray features;
        pLayer->GetAllFeature(features, false);
        // This only informs the user. The export goes on whatever the kinds are, with the same
        // call for a mixed layer as for a single-type one.
        if (HasMixedGeometryType(features))
            KVRPrompt::Information(m_pParentWidget, "提示",
                                   "您所导出的元素包含多种类型，shpfile是单类型图层，将为您分开保存！");
        return pLayer->SaveAs(ToEK(strPath));
    }
    if (suffix == QLatin1String(".dxf")) {
        // Slots connected directly run to their end before emit returns, so what they do to the
        // projection file happens ahead of the SaveAs that names that file. A queued connection
        // would lose this order.
        emit SignalShowProjectionConfigDialog(strPath, true);
        return pLayer->SaveAs(ToEK(strPath), ToEK(PrjPathOf(strPath)), 1);
    }
    return pLayer->SaveAs(ToEK(strPath));
}

EKLayer* KVRLayerTool::CreateTempKmlLayer()
{
    if (!m_pEngine || !m_pEngine->scene)
        return nullptr;
    // Beside the library when that folder takes files, else in the user's copy of it.
    QString folder = CommonFolder() + "Resource/";
    // An installed program often sits in a folder the user cannot write to, so writability is
    // tested as well as existence. mkpath makes missing parents and also succeeds when the folder
    // is already there.
    const QFileInfo info(folder);
    if (!info.isDir() || !info.isWritable()) {
        folder = FromEK(EKFile::GetSystemAppDataPath()) + "/Orvanta/Resource/";
        QDir().mkpath(folder);
    }
    const QString path = folder + m_clock().toString("yyyyMMddhhmmss") + ".kml";
    return m_pEngine->scene->GetLayers()->AddLayer(ToEK(path), "", 0);
}

// Replaces the system time used for naming, for instance with a fixed one. The clock must hold a
// callable: an empty std::function throws when CreateTempKmlLayer calls it.
void KVRLayerTool::SetClock(Clock clock)
{
    m_clock = std::move(clock);
}

// Builds a marker with the default icon and label font. The style objects live on the stack and
// are handed over by the copying setters. The marker itself is allocated here and kept nowhere, so
// the caller has to pass it on or delete it.
EKGeoMarker* KVRLayerTool::CreateDefaultMarker(const QString& strName, const EKPoint3d& position, int nAltitudeMode)
{
    EKTextStyle text;
    text.SetAlign(5);
    text.SetFontSize(20);
    text.SetFaceName("宋体");
    text.SetFontWeight(20);
    text.SetFontOutlineWeight(100);
    EKMarkerStyle3D style;
    style.SetTextStyleCopy(&text);
    style.SetIconPath(EKFile::GetAppPath() + "Resource/image/DefaultIcon.png");
    style.SetIconScale(1.0f);

    auto* marker = new EKGeoMarker();
    const EKString name = ToEK(strName);
    marker->SetText(name);
    marker->SetName(name);
    marker->SetStyleCopy(&style);
    marker->SetAltitudeMode(nAltitudeMode);
    marker->SetPosition(position);
    return marker;
}

void KVRLayerTool::GetGeometryKinds(const EKFeatureArray& features, bool& bMarker, bool& bLine, bool& bPolygon)
{
    // The collector only raises flags, so they are cleared here; stale values from the caller
    // would otherwise count as found.
    bMarker = bLine = bPolygon = false;
    CollectGeometryKinds(features, bMarker, bLine, bPolygon);
}

void KVRLayerTool::CollectGeometryKinds(const EKFeatureArray& features, bool& bMarker, bool& bLine, bool& bPolygon)
{
    ForEachFeature(features, [&](EKFeature* feature) {
        const EKGeometry* geometry = feature->GetGeometry();
        if (!geometry)
            return;
        switch (geometry->GetType()) {
        case EKGeometry::GEO_MARKER:
            bMarker = true;
            break;
        case EKGeometry::GEO_POLYLINE:
            bLine = true;
            break;
        case EKGeometry::GEO_POLYGON:
            bPolygon = true;
            break;
        // Other types, plain points among them, raise no flag, so a layer of points and lines
        // counts as lines only.
        default:
            break;
        }
    });
}

bool KVRLayerTool::HasMixedGeometryType(const EKFeatureArray& features)
{
    bool bMarker = false;
    bool bLine = false;
    bool bPolygon = false;
    GetGeometryKinds(features, bMarker, bLine, bPolygon);
    // Counts kinds, not features: three lines give 1 and false, a line and a polygon give 2 and
    // true. Features inside folders count as well.
    return int(bMarker) + int(bLine) + int(bPolygon) >= 2;
}

void KVRLayerTool::SetFeaturesVisible(const EKFeatureArray& features, bool bVisible)
{
    // Goes through the top level only: a folder is switched as one feature and its children are
    // not visited. Features already in the wanted state are passed over to spare the engine
    // needless calls.
    for (int i = 0; i < features.GetSize(); ++i) {
        EKFeature* feature = features[i];
        if (feature && feature->IsVisible() != bVisible)
            feature->SetVisible(bVisible);
    }
}

// Fills in only what the file left open. A marker style without text style gets the default font,
// a marker without any style gets a new one, and a style of another type stays as it is. Markers
// inside folders are reached too.
void KVRLayerTool::StyleKmlFeatures(const EKFeatureArray& features)
{
    EKTextStyle text;
    text.SetFaceName("宋体");
    text.SetFontSize(20);
    ForEachFeature(features, [&](EKFeature* feature) {
        EKGeometry* geometry = feature->GetGeometry();
        if (!geometry || geometry->GetType() != EKGeometry::GEO_MARKER)
            return;
        EKStyle* style = geometry->GetStyle();
        if (style && style->GetType() == EKStyle::STYLE_MARKER) {
            auto* marker = static_cast<EKMarkerStyle3D*>(style);
            if (!marker->GetTextStyle())
                marker->SetTextStyleCopy(&text);
        }
        else if (!style) {
            auto* marker = new EKMarkerStyle3D();
            marker->SetTextStyleCopy(&text);
            geometry->SetStyleDirectly(marker);
        }
    });
}

void KVRLayerTool::StyleShpFeatures(const EKFeatureArray& features, bool bEnabled)
{
    if (!bEnabled)
        return;
    const EKMarkerStyle3D markerStyle;
    // Features read together share their layer and field list, and so their label field.
    const void* labelFieldsOf = nullptr;
    const EKLayer* labelLayerOf = nullptr;
    int labelIndex = -1;
    for (int i = 0; i < features.GetSize(); ++i) {
        EKFeature* feature = features[i];
        if (!feature || !feature->GetLayer())
            continue;
        const EKGeometry* geometry = feature->GetGeometry();
        // Points become markers before the calls below, since the icon field and the label text
        // apply to markers only. Position and name are copied out first, because the feature then
        // takes the new geometry in place of the old one and point must not be used afterwards.
        if (geometry && geometry->GetType() == EKGeometry::GEO_POINT) {
            const auto* point = static_cast<const EKGeoPoint3D*>(geometry);
            auto* marker = new EKGeoMarker;
            marker->SetPosition(point->GetX(), point->GetY(), point->GetZ());
            marker->SetName(point->GetName());
            marker->SetStyleCopy(&markerStyle);
            feature->SetGeometryDirectly(marker);
        }
        ApplyImageField(feature);
        ApplyIconField(feature);
        // The label field is looked up again only when the field list or the layer differs from
        // the previous feature's. An index of -1 stands for no label field, and is remembered like
        // a found one, so a run of unlabelled features costs one search.
        if (&feature->GetFieldDefines() != labelFieldsOf || feature->GetLayer() != labelLayerOf) {
            labelFieldsOf = &feature->GetFieldDefines();
            labelLayerOf = feature->GetLayer();
            const EKString field = LabelFieldOf(feature);
            labelIndex = field.IsEmpty() ? -1 : feature->GetFieldIndex(field);
        }
        if (labelIndex < 0)
            continue;
        const EKString value = feature->GetString(labelIndex);
        if (!value.IsEmpty())
            SetFeatureLabel(feature, value, true);
    }
}

void KVRLayerTool::StyleVectorFeatures(EKLayer* pLayer)
{
    if (!pLayer)
        return;
    const QString ext = FromEK(EKFile::GetExt(pLayer->GetName())).toLower();
    // The formats the GDAL vector plug-in reads name their features by the usual label fields.
    static const QStringList gdalVector = {".shp", ".dxf", ".mif", ".tab",  ".gml",    ".geojson", ".json",
                                           ".dgn", ".gpx", ".csv", ".gpkg", ".sqlite", ".fgb",     ".e00"};
    const bool kml = ext == QLatin1String(".kml") || ext == QLatin1String(".kmz");
    // Formats on neither route, such as ".dwg", return before their features are even fetched.
    if (!kml && !gdalVector.contains(ext))
        return;
    EKFeatureArray features;
    pLayer->GetAllFeature(features, false);
    if (kml)
        StyleKmlFeatures(features);
    else
        StyleShpFeatures(features, true);
}

EKString KVRLayerTool::DefaultLabelField(const EKFeature* pFeature)
{
    if (!pFeature)
        return EKString();
    static const char* const names[] = {"KVRA-TEXT", "NAME", "ID", "名称"};
    const auto& defines = pFeature->GetFieldDefines();
    // The fields form the outer loop, so their order in the data decides, not the order of names:
    // with the fields "ID", "NAME" the answer is "ID". The field's own spelling is returned, as
    // the lookup by name needs it.
    for (int i = 0; i < defines.GetSize(); ++i) {
        const QString field = FromEK(defines[i].m_strName);
        for (const char* name : names) {
            if (field.compare(QString::fromUtf8(name), Qt::CaseInsensitive) == 0)
                return defines[i].m_strName;
        }
    }
    return EKString();
}

EKString KVRLayerTool::LabelFieldOf(const EKFeature* pFeature)
{
    if (!pFeature || !pFeature->GetLayer())
        return EKString();
    const EKString& alias = pFeature->GetLayer()->GetAlias();
    return alias.IsEmpty() ? DefaultLabelField(pFeature) : alias;
}

void KVRLayerTool::SetLabelByField(EKFeature* pFeature, const EKString& strField, bool bLabel)
{
    if (!pFeature)
        return;
    // An empty field name wipes the text, whereas a named field with an empty value leaves the
    // feature's present name and label alone.
    if (strField.IsEmpty()) {
        SetFeatureLabel(pFeature, EKString(), bLabel);
        return;
    }
    const EKString value = pFeature->GetString(strField);
    if (!value.IsEmpty())
        SetFeatureLabel(pFeature, value, bLabel);
}

// Sets the geometry's name, the text too for a marker, and on request a new label. With bLabel
// false an existing label is not removed or renewed. A feature without geometry is left unchanged
// and unmarked.
void KVRLayerTool::SetFeatureLabel(EKFeature* pFeature, const EKString& strText, bool bLabel)
{
    EKGeometry* geometry = pFeature ? pFeature->GetGeometry() : nullptr;
    if (!geometry)
        return;
    geometry->SetName(strText);
    if (geometry->GetType() == EKGeometry::GEO_MARKER)
        static_cast<EKGeoMarker*>(geometry)->SetText(strText);
    if (bLabel) {
        EKLabelStyle style;
        style.SetMaxVisibleDistance(g_dMaxVisibleDistance);
        // The unique_ptr frees the label if styling it throws; release then hands it over, since
        // SetLabelDirectly takes the pointer itself.
        auto label = std::make_unique<EKLabel>(strText);
        label->SetStyleCopy(&style);
        geometry->SetLabelDirectly(label.release());
    }
    // The geometry changed in place; its renderer builds again from it at the next draw.
    pFeature->SetNeedRebuildRenderer(true);
    pFeature->MarkModifyFlag(2);
}

void KVRLayerTool::ApplyImageField(EKFeature* pFeature)
{
    // A description already present wins over the picture field, so running the styling twice does
    // not overwrite the first result. Among several filled image fields the last one is used.
    if (!pFeature || !pFeature->GetDescription().IsEmpty())
        return;
    const QStringList values = MarkedValues(pFeature, kImageField);
    if (values.isEmpty())
        return;
    pFeature->SetDescription(ToEK(BalloonPictureDescription(values.last())));
}

void KVRLayerTool::ApplyIconField(EKFeature* pFeature)
{
    if (!pFeature || !pFeature->GetLayer())
        return;
    const QStringList values = MarkedValues(pFeature, kIconField);
    if (values.isEmpty())
        return;
    const QString folder = FromEK(EKFile::GetDir(pFeature->GetLayer()->GetName()));
    for (const QString& value : values) {
        // One character is cut from each end and backslashes are turned: "[icons\a.png]" becomes
        // "icons/a.png", looked up from the layer file's folder.
        const QString icon = folder + value.mid(1, value.size() - 2).replace(QLatin1Char('\\'), QLatin1Char('/'));
        if (!QFile::exists(icon))
            continue;
        // Fetched anew for each value, because the SetGeometryCopy below may have replaced the
        // geometry in the round before. When several icons exist, each is applied in turn and the
        // last one stays.
        EKGeometry* geometry = pFeature->GetGeometry();
        if (!geometry || geometry->GetType() != EKGeometry::GEO_MARKER)
            continue;
        auto* style = dynamic_cast<EKIconPointStyle3D*>(geometry->GetStyle());
        if (!style)
            continue;
        const QString current = FromEK(style->GetIconPath());
        // An icon that is already set, compared without regard to case, is skipped to avoid a
        // needless geometry update.
        if (!current.isEmpty() && current.compare(icon, Qt::CaseInsensitive) == 0)
            continue;
        style->SetIconPath(ToEK(icon));
        pFeature->SetGeometryCopy(geometry);
    }
}

void KVRLayerTool::ShowMessage(const QString& strTitle, const QString& strText)
{
    // No standard button is asked for, so the one added below is the only button and carries its
    // Chinese caption whatever the language of Qt's own texts.
    QMessageBox box(QMessageBox::Information, strTitle, strText, QMessageBox::NoButton, m_pParentWidget);
    box.addButton("确定", QMessageBox::AcceptRole);
    KVRPrompt::Exec(box);
}

} // namespace KVR
