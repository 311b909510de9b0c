// Fuzzes the readers of the AMap web service's answers: batch answers of geocoding and POI pages,
// the POI count, the district answer and the POI page of the place search, and the place
// search's reading of their positions.
#include <QByteArray>

#include "plugin/kvramapserviceplugintool.h"
#include "model/kvrsearchmodel.h"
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
