// Fuzzes the readers of the Tianditu web API's answers: the driving route (XML) and the place
// search (JSON).
#include <QByteArray>

#include "tool/kvrtdtservicetool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray body = QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size));
    KVR::KVRRoutePlanningResult route;
    KVR::KVRTDTServiceTool::ReadRouteReply(body, route);
    KVR::KVRSearchResult result;
    KVR::KVRTDTServiceTool::ReadSearchReply(body, result);
    return 0;
}
