// Fuzzes the readers of the AMap web service's answers: batch answers of geocoding and POI pages,
// the POI count, the district answer and the POI page of the place search.
#include <QByteArray>

#include "plugin/kvramapserviceplugintool.h"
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
    return 0;
}
