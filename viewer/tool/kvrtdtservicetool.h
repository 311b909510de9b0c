#pragma once

#include "model/kvrsearchrecords.h"
#include "tool/kvrwebtool.h"

#include <QByteArray>
#include <QString>

namespace KVR {

// Client of the Tianditu web API: a driving route between two positions (XML answer) and a
// place search inside a map rectangle (JSON answer). Positions are used as they come.
class KVRTDTServiceTool : public KVRWebTool
{
    Q_OBJECT

public:
    explicit KVRTDTServiceTool(QObject* parent = nullptr);
    ~KVRTDTServiceTool() override;

    // True when a route answer arrived and was read; result is filled in place.
    bool PlanRoute(const KVRRoutePlanningParameter& parameter, KVRRoutePlanningResult& result);
    // True when an answer arrived and was JSON.
    bool SearchPOI(const KVRSearchPostInfo& postInfo, KVRSearchResult& result);

    // Readers of the answers: false for a body that is not XML (JSON), or a route without content.
    static bool ReadRouteReply(const QByteArray& body, KVRRoutePlanningResult& result);
    static bool ReadSearchReply(const QByteArray& body, KVRSearchResult& result);

private:
    // GETs path?postStr=...&type=...&tk=...; false on no answer, a time-out or a network error.
    bool Query(const QString& strPath, const QString& strPostStr, const QString& strType, QByteArray& body);
};

} // namespace KVR
