#pragma once

#include "model/kvrsearchrecords.h"
#include "tool/kvrwebtool.h"

#include <QByteArray>
#include <QString>

namespace KVR {

// Client of the AMap web service for the place search: an area looked up by name and one page
// of points of interest inside a rectangle, as synchronous form posts. Answers stay GCJ02.
class KVRAMapServiceTool : public KVRWebTool
{
    Q_OBJECT

public:
    explicit KVRAMapServiceTool(QObject* parent = nullptr);
    ~KVRAMapServiceTool() override;

    // Looks up postInfo.strKeyWord as a district; true when an answer arrived and was JSON.
    bool SearchDistrict(const KVRSearchPostInfo& postInfo, KVRSearchResult& result);
    // One page of POIs (strMapBound, strKeyWord, strCount per page, strStart from 1); a page led
    // by a place name becomes a district result when the look-up of that name finds it.
    bool SearchPOIInPolygon(const KVRSearchPostInfo& postInfo, KVRSearchResult& result);

    // Readers of the answers: false when the body is not JSON (result unchanged).
    static bool ReadDistrictReply(const QByteArray& body, KVRSearchResult& result);
    static bool ReadPoiPageReply(const QByteArray& body, KVRSearchResult& result);

    // AMap's "lon,lat;lon,lat" as "lon lat,lon lat".
    static QString FormatLocationText(const QString& strLocation);

private:
    bool PostForm(const QString& strPath, const QString& strForm, QByteArray& body);
};

} // namespace KVR
