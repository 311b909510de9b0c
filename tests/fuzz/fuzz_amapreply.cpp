// Fuzzes the readers of the AMap web service's answers: batch answers of geocoding and POI pages,
// the POI count, the district answer and the POI page of the place search, and the place
// search's and the capture model's reading of their positions.
#include <QByteArray>

#include "plugin/kvramapserviceplugintool.h"
#include "model/kvrsearchmodel.h"
#include "model/kvrsearchpluginmodel.h"
#include "tool/kvramapservicetool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using KVR::KVRAMapServicePluginTool;
    using KVR::KVRAMapServiceTool;
    const QByteArray body = QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size));

    KVR::KVRBatchSearchParameter parameter;
    parameter.listLocation = QStringList{"116.1,39.9", "116.2,39.8"};
    parameter.listAddress = QStringList{"和平路1号"};
    parameter.listCity = QStringList{"北京", "天津", "上海"};
    QList<KVR::KVRGeocodeResult> rows;
    KVRAMapServicePluginTool::ReadGeocodeBatch(body, parameter, rows);
    QList<KVR::KVRSearchResult> pages;
    KVRAMapServicePluginTool::ReadPoiPageBatch(body, pages);
    int pois = 0;
    KVRAMapServicePluginTool::CountPois(pages, pois);

    // What the capture and geocoding dialogs read of the answers: key errors, positions inside an
    // area and the WGS84 texts.
    QString message;
    KVR::KVRSearchPluginModel::GetKeyErrorMessage(pages, message);
    const EKC::EKPoint2d area[] = {{116.0, 39.0}, {117.0, 39.0}, {116.5, 40.0}, {116.0, 39.0}};
    QList<KVR::KVRSearchResult> kept;
    KVR::KVRSearchPluginModel::FilterResultsInPolygon(pages, kept, area, 4);
    QString wgs84;
    for (const KVR::KVRGeocodeResult& row : rows)
        KVR::KVRSearchPluginModel::GCJ02TextToWGS84(row.strLocation, wgs84);

    KVR::KVRSearchResult count;
    KVRAMapServicePluginTool::ReadPoiCount(body, count);
    KVR::KVRSearchResult district;
    KVRAMapServiceTool::ReadDistrictReply(body, district);
    KVR::KVRSearchResult page;
    KVRAMapServiceTool::ReadPoiPageReply(body, page);

    // What the search widget reads of the positions: POI locations, centres and outline points.
    for (KVR::KVRSearchResult* result : {&district, &page}) {
        double lon = 0.0;
        double lat = 0.0;
        for (const KVR::KVRSearchResultPoi& poi : result->listPoi)
            KVR::KVRSearchModel::SplitLocation(poi.strLocation, QLatin1Char(' '), lon, lat);
        for (const KVR::KVRSearchResultGroup& group : result->listGroup) {
            KVR::KVRSearchModel::SplitLocation(group.strCenter, QLatin1Char(','), lon, lat);
            for (const QString& region : group.listRegion)
                for (const QString& point : region.split(QLatin1Char(',')))
                    KVR::KVRSearchModel::SplitLocation(point, QLatin1Char(' '), lon, lat);
        }
        KVR::KVRSearchModel::ConvertResultToWGS84(*result);
    }
    return 0;
}
