#include "tool/kvrlayertool.h"

#include <QStringList>
#include <QWidget>

namespace KVR {

namespace {

bool ListHas(const QStringList& list, const QString& strSuffix)
{
    return list.contains(strSuffix, Qt::CaseInsensitive);
}

} // namespace

KVRLayerTool::KVRLayerTool(KVREngine* pEngine, QObject* parent)
    : QObject(parent), m_pEngine(pEngine), m_pParentWidget(qobject_cast<QWidget*>(parent))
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

} // namespace KVR
