/*
 * Looks places up in the AMap web service and turns its JSON answers into a KVRSearchResult. Both
 * searches build a form text, send it through PostForm, which waits for the answer, and hand the
 * body to the matching static reader. The polygon search can run a second, district search into
 * the same result. The readers append to the result's lists and do not clear them, so a search
 * should start with an empty result.
 */
#include "tool/kvramapservicetool.h"

#include "tool/kvrjsonfields.h"
#include "tool/kvronlinesettings.h"
#include "tool/kvrservicecall.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QUrl>

namespace KVR {

namespace {

// Values of result.nType: areas in listGroup, or a page of POIs in listPoi. Between the two
// requests of SearchPOIInPolygon, kDistrictType also signals that a district look-up is due.
const int kDistrictType = 3;
const int kPoiType = 1;

// The part both answers share: result type, then status, info, infocode and count texts.
void ReadCommonFields(const QJsonDocument& document, int nType, KVRSearchResult& result)
{
    // The type is set before the check, so an answer that is JSON but not an object still gets
    // one.
    result.nType = nType;
    if (!document.isObject())
        return;
    const QJsonObject root = document.object();
    JsonFields::TakeText(root, QStringLiteral("status"), result.strStatus);
    JsonFields::TakeText(root, QStringLiteral("info"), result.strInfo);
    JsonFields::TakeDecimalText(root, QStringLiteral("infocode"), result.nInfoCode);
    JsonFields::TakeDecimalText(root, QStringLiteral("count"), result.nCount);
}

} // namespace

KVRAMapServiceTool::KVRAMapServiceTool(QObject* parent)
    : KVRWebTool(parent)
{
}

KVRAMapServiceTool::~KVRAMapServiceTool() = default;

QString KVRAMapServiceTool::FormatLocationText(const QString& strLocation)
{
    // Commas must go first: with the semicolons replaced first, their new commas would turn into
    // spaces too. "116.1,39.9;116.2,39.8" becomes "116.1 39.9,116.2 39.8".
    QString text = strLocation;
    text.replace(QLatin1Char(','), QLatin1Char(' '));
    text.replace(QLatin1Char(';'), QLatin1Char(','));
    return text;
}

bool KVRAMapServiceTool::SearchDistrict(const KVRSearchPostInfo& postInfo, KVRSearchResult& result)
{
    const QString form = QStringLiteral("keywords=%1&key=%2&subdistrict=0&output=json&extensions=all")
                             .arg(PercentEncoded(postInfo.strKeyWord), PercentEncoded(KVROnlineSettings::AMapKey()));
    QByteArray body;
    return PostForm(QStringLiteral("v3/config/district"), form, body) && ReadDistrictReply(body, result);
}

bool KVRAMapServiceTool::SearchPOIInPolygon(const KVRSearchPostInfo& postInfo, KVRSearchResult& result)
{
    // One arg() call with all values fills the markers in a single pass. Chained calls would take
    // the "%2" in an encoded comma, "%2C", for a marker.
    const QString form = QStringLiteral("polygon=%1&keywords=%2&output=json&key=%3&offset=%4&page=%5")
                             .arg(PercentEncoded(postInfo.strMapBound), PercentEncoded(postInfo.strKeyWord),
                                  PercentEncoded(KVROnlineSettings::AMapKey()), PercentEncoded(postInfo.strCount),
                                  PercentEncoded(postInfo.strStart));
    QByteArray body;
    if (!PostForm(QStringLiteral("v3/place/polygon"), form, body) || !ReadPoiPageReply(body, result))
        return false;
    // ReadPoiPageReply leaves kDistrictType here when an entry of the page is a place name.
    if (result.nType != kDistrictType)
        return true;

    // A page led by a place name is better shown as that area, when AMap knows it as one.
    const int nCount = result.nCount;
    KVRSearchPostInfo district;
    district.strKeyWord = result.stuGroup.strName;
    // The return value is not needed: a failed request, a body that is not JSON and an answer
    // without districts all add no group, which the next check catches.
    SearchDistrict(district, result);
    if (result.listGroup.isEmpty()) {
        // The look-up has left listPoi alone, so the page still stands once its type and count are
        // put back. The status, info and infocode may by now be those of the district answer.
        result.nType = kPoiType;
        result.nCount = nCount;
    }
    return true;
}

bool KVRAMapServiceTool::ReadDistrictReply(const QByteArray& body, KVRSearchResult& result)
{
    QJsonDocument document;
    if (!JsonFields::Parse(body, document))
        return false;
    ReadCommonFields(document, kDistrictType, result);
    // A missing or differently typed "districts" gives an empty array, so such an answer counts as
    // read, with no groups.
    const QJsonArray districts = document.object().value(QStringLiteral("districts")).toArray();
    for (const QJsonValue& element : districts) {
        if (!element.isObject())
            continue;
        const QJsonObject district = element.toObject();
        KVRSearchResultGroup group;
        JsonFields::TakeText(district, QStringLiteral("center"), group.strCenter);
        JsonFields::TakeText(district, QStringLiteral("name"), group.strName);
        const QJsonValue polyline = district.value(QStringLiteral("polyline"));
        // Without this check a missing polyline would add one empty region, because splitting an
        // empty string yields one empty part. A polyline "a|b" gives two regions.
        if (polyline.isString()) {
            for (const QString& ring : polyline.toString().split(QLatin1Char('|')))
                group.listRegion.append(FormatLocationText(ring));
        }
        result.listGroup.append(group);
    }
    return true;
}

bool KVRAMapServiceTool::ReadPoiPageReply(const QByteArray& body, KVRSearchResult& result)
{
    QJsonDocument document;
    if (!JsonFields::Parse(body, document))
        return false;
    ReadCommonFields(document, kPoiType, result);
    const QJsonArray pois = document.object().value(QStringLiteral("pois")).toArray();
    for (const QJsonValue& element : pois) {
        if (!element.isObject())
            continue;
        const QJsonObject object = element.toObject();
        KVRSearchResultPoi poi;
        // Zero lies outside the place name range, so an entry without a usable code stays a plain
        // POI.
        int nTypeCode = 0;
        JsonFields::TakeDecimalText(object, QStringLiteral("typecode"), nTypeCode);
        // 190101 to 190109: provinces, cities, districts and other place names.
        if (nTypeCode >= 190101 && nTypeCode <= 190109) {
            result.nType = kDistrictType;
            // A single such entry, anywhere in the page, marks the whole result; a later one
            // overwrites the name, so the last one decides what is looked up.
            JsonFields::TakeText(object, QStringLiteral("name"), result.stuGroup.strName);
        }
        JsonFields::TakeText(object, QStringLiteral("name"), poi.strName);
        JsonFields::TakeText(object, QStringLiteral("address"), poi.strAddress);
        QString location;
        JsonFields::TakeText(object, QStringLiteral("location"), location);
        poi.strLocation = FormatLocationText(location);
        JsonFields::TakeText(object, QStringLiteral("tel"), poi.strTel);
        result.listPoi.append(poi);
    }
    return true;
}

bool KVRAMapServiceTool::PostForm(const QString& strPath, const QString& strForm, QByteArray& body)
{
    const QString base = KVROnlineSettings::AMapBaseUrl();
    if (!HasBaseUrl(base, QStringLiteral("高德地图")))
        return false;
    // Base and path are joined as they are, and the callers' paths have no leading slash, so the
    // base has to end with one.
    QNetworkRequest request{QUrl(base + strPath)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    QNetworkReply::NetworkError error;
    const KVRReplyOutcome outcome = AwaitReplyBody(this, StartPost(request, strForm.toUtf8()),
                                                   KVROnlineSettings::RequestTimeOutMs(), body, error);
    if (outcome == KVRReplyOutcome::Answered)
        return true;
    qDebug().noquote() << QStringLiteral("高德地图请求失败：%1，错误码%2，超时%3")
                              .arg(LoggableUrl(request.url()), QString::number(int(error)),
                                   outcome == KVRReplyOutcome::TimedOut ? QStringLiteral("是") : QStringLiteral("否"));
    return false;
}

} // namespace KVR
