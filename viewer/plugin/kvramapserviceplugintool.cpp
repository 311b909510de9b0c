/*
 * Sends geocoding, reverse geocoding and polygon POI searches to the AMap web service and turns
 * the answers into record lists. Rows or pages are cut into groups of up to 20; each group becomes
 * an "ops" array that PostBatch sends, and a reader method parses the body and sums it up as a
 * BatchAnswer. That value steers the loop: Read goes on, KeyError ends the run, and NotJson, which
 * also stands for a failed post, gives placeholder rows in geocoding but ends a POI search.
 * m_bStop is looked at before each sub-request is added.
 */
#include "plugin/kvramapserviceplugintool.h"

#include "tool/kvramapservicetool.h"
#include "tool/kvrjsonfields.h"
#include "tool/kvronlinesettings.h"
#include "tool/kvrservicecall.h"

#include <QAtomicInt>
#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QThread>
#include <QUrl>

#include <algorithm>

namespace KVR {

namespace {

// Sub-requests in one post. In the POI search these are pages, so one post can ask for up to 20 *
// 20 = 400 POIs.
const int kBatchSize = 20;
// Sent as "offset" and also used to work out the number of pages, so the two cannot drift apart.
// QueryPOICount has the same 20 written into its query text.
const int kPageSize = 20;
// Wait before each batch post, shared by all instances; atomic, so it can be changed while another
// thread is posting.
QAtomicInt g_batchPauseMs(100);

// Answers with these infocodes concern the key itself: every further request would fail alike.
bool IsKeyError(int nInfoCode)
{
    // A code outside this list fails its own element only: the parsers record it and go on with
    // the next one.
    switch (nInfoCode) {
    case 10001: // invalid key
    case 10003: // daily quota used up
    case 10009: // key not for this platform
    case 10010: // too many requests from this address
    case 10013: // key deleted
        return true;
    default:
        return false;
    }
}

// An index past the end reads as empty text. This is needed because a forward run fills only the
// city and address lists and a reverse run only the locations.
QString EntryOf(const QStringList& list, int i)
{
    return i < list.size() ? list.at(i) : QString();
}

// Starts a record from what was asked for entry i, so that a row without an answer can still be
// recognised by its input. A reverse entry "116.3,39.9" is stored as "116.3 39.9".
KVRGeocodeResult PrefilledRecord(const KVRBatchSearchParameter& parameter, int i)
{
    KVRGeocodeResult record;
    record.strInputLocation = EntryOf(parameter.listLocation, i).replace(QLatin1Char(','), QLatin1Char(' '));
    record.strCity = EntryOf(parameter.listCity, i);
    record.strFormattedAddress = EntryOf(parameter.listAddress, i);
    return record;
}

// "status" of a batch element when it is a number other than 200 (the sub-request failed).
bool FailedElement(const QJsonObject& element, int& nStatus)
{
    const QJsonValue status = element.value(QStringLiteral("status"));
    // Written whether or not the element failed; toInt gives 0 for a missing or non-numeric
    // status. Such a status does not count as a failure, and the body decides instead.
    nStatus = status.toInt();
    return status.isDouble() && status.toDouble() != 200.0;
}

void ReadBodyStatus(const QJsonObject& body, QString& strStatus, QString& strInfo, int& nInfoCode)
{
    JsonFields::TakeText(body, QStringLiteral("status"), strStatus);
    JsonFields::TakeText(body, QStringLiteral("info"), strInfo);
    JsonFields::TakeDecimalText(body, QStringLiteral("infocode"), nInfoCode);
}

void LogFailure(const QString& strInfo, int nInfoCode)
{
    // The two-argument arg fills both places in one pass, so a "%2" inside strInfo is left alone.
    qDebug().noquote() << QStringLiteral("info==%1 infocode==%2").arg(strInfo, QString::number(nInfoCode));
}

// Serves both directions: a reverse answer is read from "regeocode", a forward one from
// "geocodes". A part that is absent reads as an empty object or array, and of several geocodes
// only the first is used.
void ReadGeocodePayload(const QJsonObject& body, KVRGeocodeResult& record)
{
    const QJsonObject regeocode = body.value(QStringLiteral("regeocode")).toObject();
    JsonFields::TakeText(regeocode, QStringLiteral("formatted_address"), record.strFormattedAddress);
    const QJsonObject component = regeocode.value(QStringLiteral("addressComponent")).toObject();
    JsonFields::TakeText(component, QStringLiteral("city"), record.strCity);
    JsonFields::TakeText(component, QStringLiteral("province"), record.strProvince);
    JsonFields::TakeText(component, QStringLiteral("township"), record.strTownship);
    const QJsonArray geocodes = body.value(QStringLiteral("geocodes")).toArray();
    if (!geocodes.isEmpty()) {
        QString location;
        JsonFields::TakeText(geocodes.first().toObject(), QStringLiteral("location"), location);
        record.strLocation = KVRAMapServiceTool::FormatLocationText(location);
    }
}

// One entry of "ops". Its url holds just path and query, without the host, and carries the key
// itself.
QJsonObject Op(const QString& strUrl)
{
    QJsonObject op;
    op.insert(QStringLiteral("url"), strUrl);
    return op;
}

} // namespace

KVRAMapServicePluginTool::KVRAMapServicePluginTool(QObject* parent)
    : KVRWebTool(parent)
{
}

KVRAMapServicePluginTool::~KVRAMapServicePluginTool() = default;

void KVRAMapServicePluginTool::SetBatchPauseMsForTest(int nMs)
{
    // Negative values become 0, which switches the pause off.
    g_batchPauseMs.storeRelaxed(std::max(0, nMs));
}

// Only raises the flag. The batch loops test it between sub-requests and QueryPOICount on entry;
// records gathered before that stay in the caller's list.
void KVRAMapServicePluginTool::Stop()
{
    m_bStop = true;
}

void KVRAMapServicePluginTool::BatchGeocode(const KVRBatchSearchRequest& request, QList<KVRGeocodeResult>& results)
{
    RunRowBatches(request, false, results);
}

void KVRAMapServicePluginTool::BatchReverseGeocode(const KVRBatchSearchRequest& request, QList<KVRGeocodeResult>& results)
{
    RunRowBatches(request, true, results);
}

// Handles the rows in half-open ranges [first, end): 45 rows give 0 to 19, 20 to 39 and 40 to 44.
// The parameter lists and ops are filled in the same order, which lets the parser match element i
// of the answer to entry i. On a stop or a key error the method returns at once and leaves the
// records read so far in results.
void KVRAMapServicePluginTool::RunRowBatches(const KVRBatchSearchRequest& request, bool bReverse,
                                             QList<KVRGeocodeResult>& results)
{
    const int nRows = request.listRow.size();
    if (nRows <= 0 || !HasAMapBase())
        return;
    // For the sub-request URLs only. PostBatch encodes the key itself and must get the raw one, or
    // it would be encoded twice.
    const QString key = PercentEncoded(request.strKey);
    for (int first = 0; first < nRows; first += kBatchSize) {
        const int end = std::min(nRows, first + kBatchSize);
        KVRBatchSearchParameter parameter;
        QJsonArray ops;
        for (int i = first; i < end; ++i) {
            if (m_bStop)
                return;
            const KVRBatchSearchRow& row = request.listRow.at(i);
            if (bReverse) {
                // The row's own coordinates label the record, while the GCJ-02 pair is what the
                // service is asked about.
                parameter.listLocation.append(row.strLongitude + QLatin1Char(',') + row.strLatitude);
                const QString location = row.strGCJ02Longitude + QLatin1Char(',') + row.strGCJ02Latitude;
                // Both values go into a single arg call on purpose: encoded text can hold "%2C",
                // whose "%2" a second, chained arg would take for the place of the key.
                ops.append(Op(QStringLiteral("/v3/geocode/regeo?location=%1&output=json&key=%2")
                                  .arg(PercentEncoded(location), key)));
            } else {
                parameter.listCity.append(row.strCity);
                // Record and request get different texts: for "A#1,B" the record holds "A#1B",
                // while the request asks for "A1,B".
                parameter.listAddress.append(RemoveCommas(row.strAddress));
                QString address = row.strAddress;
                address.remove(QLatin1Char('#'));
                ops.append(Op(QStringLiteral("/v3/geocode/geo?address=%1&city=%2&key=%3&output=json")
                                  .arg(PercentEncoded(address), PercentEncoded(row.strCity), key)));
            }
        }
        // Emitted before the post, so it counts rows handed over rather than rows answered; the
        // last group brings it to nRows.
        emit SignalBatchSearchProgress(end);
        QByteArray body;
        const BatchAnswer answer = PostBatch(request.strKey, ops, body) ? ReadGeocodeBatch(body, parameter, results)
                                                                         : BatchAnswer::NotJson;
        // Placeholders keep the rows of this group in the list, and the run goes on with the next
        // group.
        if (answer == BatchAnswer::NotJson)
            FillEmptyResults(parameter, end - first, results);
        else if (answer == BatchAnswer::KeyError)
            return;
    }
}

// Pages through the POIs for a total that the caller passes in nCount; zero or less adds nothing.
// A missing base address or an unreadable answer shows up as one record with status "0".
void KVRAMapServicePluginTool::SearchPOIInPolygon(const KVRSearchPostInfo& postInfo, QList<KVRSearchResult>& results)
{
    const int nTotal = postInfo.nCount;
    if (nTotal <= 0)
        return;
    KVRSearchResult failed;
    failed.strStatus = QStringLiteral("0");
    if (!HasAMapBase()) {
        results.append(failed);
        return;
    }
    // Rounds up: 45 POIs give (45 + 19) / 20 = 3 pages, and 40 give 59 / 20 = 2.
    const int nPages = (nTotal + kPageSize - 1) / kPageSize;
    const QString pageText = QStringLiteral("/v3/place/polygon?polygon=%1&key=%2&offset=%3&page=%4");
    const QString polygon = PercentEncoded(postInfo.strMapBound);
    const QString key = PercentEncoded(postInfo.strKey);
    // Joined on after arg has filled pageText, so that escapes in the encoded words are not taken
    // for place markers. An empty keyword or type leaves its parameter out altogether.
    QString filter;
    if (!postInfo.strKeyWord.isEmpty())
        filter += QStringLiteral("&keywords=") + PercentEncoded(postInfo.strKeyWord);
    if (!postInfo.strTypes.isEmpty())
        filter += QStringLiteral("&types=") + PercentEncoded(postInfo.strTypes);

    // Pages count from 1 and last is inclusive, hence the - 1 below: 45 pages are sent as 1 to 20,
    // 21 to 40 and 41 to 45.
    for (int first = 1; first <= nPages; first += kBatchSize) {
        const int last = std::min(nPages, first + kBatchSize - 1);
        QJsonArray ops;
        for (int page = first; page <= last; ++page) {
            if (m_bStop)
                return;
            // The last page too asks for a full page: the server returns what remains.
            ops.append(Op(pageText.arg(polygon, key, QString::number(kPageSize), QString::number(page)) + filter));
        }
        QByteArray body;
        const BatchAnswer answer = PostBatch(postInfo.strKey, ops, body) ? ReadPoiPageBatch(body, results)
                                                                          : BatchAnswer::NotJson;
        // Unlike in RunRowBatches, one unreadable group ends the search. The pages read earlier
        // stay in results, followed by the failure record.
        if (answer == BatchAnswer::NotJson) {
            results.append(failed);
            return;
        }
        // The parser has already appended the record with the infocode, so no failure record is
        // added here.
        if (answer == BatchAnswer::KeyError)
            return;
        // Counted afresh over the whole list, including whatever it held on entry, so the signal
        // carries a running total of POIs and not the share of this group.
        int nPois = 0;
        CountPois(results, nPois);
        emit SignalBatchSearchProgress(nPois);
    }
}

// Asks for page 1 directly, without the batch wrapper, and keeps only the status fields and the
// total count. True means that the body could be parsed; whether the service accepted the request
// has to be read from result.strStatus.
bool KVRAMapServicePluginTool::QueryPOICount(const KVRSearchPostInfo& postInfo, KVRSearchResult& result)
{
    if (m_bStop || !HasAMapBase())
        return false;
    const QString query = QStringLiteral("polygon=%1&keywords=%2&key=%3&offset=20&page=1")
                              .arg(PercentEncoded(postInfo.strMapBound), PercentEncoded(postInfo.strKeyWord),
                                   PercentEncoded(postInfo.strKey));
    // The path is joined on as it stands, so the base address has to end with a slash.
    QUrl url(KVROnlineSettings::AMapBaseUrl() + QStringLiteral("v3/place/polygon"));
    url.setQuery(query);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QByteArray body;
    QNetworkReply::NetworkError error;
    const KVRReplyOutcome outcome = AwaitReplyBody(this, StartGet(request), KVROnlineSettings::BatchTimeOutMs(), body, error);
    if (outcome != KVRReplyOutcome::Answered) {
        qDebug().noquote() << QStringLiteral("高德POI数量查询失败：%1，错误码%2").arg(LoggableUrl(url), QString::number(int(error)));
        return false;
    }
    return ReadPoiCount(body, result);
}

// Posts one group and waits for the reply or the time-out. True says only that an answer arrived:
// refused keys and failed sub-requests are found later by the parsers, and body is not to be used
// after false.
bool KVRAMapServicePluginTool::PostBatch(const QString& strKey, const QJsonArray& ops, QByteArray& body)
{
    QJsonObject root;
    root.insert(QStringLiteral("ops"), ops);
    QUrl url(KVROnlineSettings::AMapBaseUrl() + QStringLiteral("v3/batch"));
    url.setQuery(QStringLiteral("key=") + PercentEncoded(strKey));
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));

    const int nPauseMs = g_batchPauseMs.loadRelaxed();
    // Blocks the calling thread before each post, the first one included, which spaces the posts
    // out.
    if (nPauseMs > 0)
        QThread::msleep(static_cast<unsigned long>(nPauseMs));
    QNetworkReply::NetworkError error;
    const KVRReplyOutcome outcome = AwaitReplyBody(this, StartPost(request, QJsonDocument(root).toJson(QJsonDocument::Indented)),
                                                   KVROnlineSettings::BatchTimeOutMs(), body, error);
    if (outcome == KVRReplyOutcome::Answered)
        return true;
    qDebug().noquote() << QStringLiteral("高德批量请求失败：%1，错误码%2，超时%3")
                              .arg(LoggableUrl(url), QString::number(int(error)),
                                   outcome == KVRReplyOutcome::TimedOut ? QStringLiteral("是") : QStringLiteral("否"));
    return false;
}

bool KVRAMapServicePluginTool::HasAMapBase() const
{
    return HasBaseUrl(KVROnlineSettings::AMapBaseUrl(), QStringLiteral("高德地图批量服务"));
}

KVRAMapServicePluginTool::BatchAnswer KVRAMapServicePluginTool::ReadGeocodeBatch(
    const QByteArray& body, const KVRBatchSearchParameter& parameter, QList<KVRGeocodeResult>& results)
{
    QJsonDocument document;
    if (!JsonFields::Parse(body, document))
        return BatchAnswer::NotJson;
    // The parser returns false for a key error alone, so false can be mapped straight to KeyError.
    return ParseBatchSearchResult(document, parameter, results) ? BatchAnswer::Read : BatchAnswer::KeyError;
}

KVRAMapServicePluginTool::BatchAnswer KVRAMapServicePluginTool::ReadPoiPageBatch(const QByteArray& body,
                                                                                 QList<KVRSearchResult>& results)
{
    QJsonDocument document;
    if (!JsonFields::Parse(body, document))
        return BatchAnswer::NotJson;
    return ParseBatchSearchResult(document, results) ? BatchAnswer::Read : BatchAnswer::KeyError;
}

bool KVRAMapServicePluginTool::ReadPoiCount(const QByteArray& body, KVRSearchResult& result)
{
    QJsonDocument document;
    if (!JsonFields::Parse(body, document))
        return false;
    const QJsonObject root = document.object();
    ReadBodyStatus(root, result.strStatus, result.strInfo, result.nInfoCode);
    JsonFields::TakeDecimalText(root, QStringLiteral("count"), result.nCount);
    return true;
}

// Matches elements to rows by position, so a skipped element does not shift the labels of those
// after it. False comes only from a key error, and the elements behind it are then left unread.
bool KVRAMapServicePluginTool::ParseBatchSearchResult(const QJsonDocument& document,
                                                      const KVRBatchSearchParameter& parameter,
                                                      QList<KVRGeocodeResult>& results)
{
    const QJsonArray elements = document.array();
    for (int i = 0; i < elements.size(); ++i) {
        KVRGeocodeResult record = PrefilledRecord(parameter, i);
        // Elements and bodies of other kinds add no record (a record stands for an answered row).
        if (!elements.at(i).isObject())
            continue;
        const QJsonObject element = elements.at(i).toObject();
        int nStatus = 0;
        // The sub-request gave no body to read, so the record goes out with just its prefilled
        // input and the row stays listed.
        if (FailedElement(element, nStatus) || !element.contains(QStringLiteral("body"))) {
            results.append(record);
            continue;
        }
        const QJsonValue bodyValue = element.value(QStringLiteral("body"));
        if (!bodyValue.isObject())
            continue;
        const QJsonObject body = bodyValue.toObject();
        ReadBodyStatus(body, record.strStatus, record.strInfo, record.nInfoCode);
        // Text that is not a number also converts to 0, so an unreadable status counts as a
        // refusal.
        if (record.strStatus.toInt() != 0) {
            ReadGeocodePayload(body, record);
            results.append(record);
            continue;
        }
        LogFailure(record.strInfo, record.nInfoCode);
        // Appended before the key check, so that after an aborted run the last record holds the
        // infocode that ended it.
        results.append(record);
        if (IsKeyError(record.nInfoCode))
            return false;
    }
    return true;
}

// Adds one record per answered page, holding the POIs of that page. There is no input to label a
// record with, so an element that failed as a whole is logged and leaves none.
bool KVRAMapServicePluginTool::ParseBatchSearchResult(const QJsonDocument& document, QList<KVRSearchResult>& results)
{
    const QJsonArray elements = document.array();
    for (const QJsonValue& value : elements) {
        if (!value.isObject())
            continue;
        const QJsonObject element = value.toObject();
        int nStatus = 0;
        if (FailedElement(element, nStatus)) {
            qDebug().noquote() << QStringLiteral("batch request status: %1").arg(nStatus);
            continue;
        }
        const QJsonValue bodyValue = element.value(QStringLiteral("body"));
        if (!bodyValue.isObject())
            continue;
        const QJsonObject body = bodyValue.toObject();
        KVRSearchResult result;
        ReadBodyStatus(body, result.strStatus, result.strInfo, result.nInfoCode);
        if (result.strStatus.toInt() == 0) {
            LogFailure(result.strInfo, result.nInfoCode);
            // A refused page is kept as a record without POIs, so its info and infocode reach the
            // caller.
            results.append(result);
            if (IsKeyError(result.nInfoCode))
                return false;
            continue;
        }
        // An accepted answer without "pois" adds no record, whereas an empty "pois" array adds one
        // with an empty list.
        if (!body.contains(QStringLiteral("pois")))
            continue;
        const QJsonArray pois = body.value(QStringLiteral("pois")).toArray();
        for (const QJsonValue& poiValue : pois) {
            if (!poiValue.isObject())
                continue;
            const QJsonObject object = poiValue.toObject();
            KVRSearchResultPoi poi;
            JsonFields::TakeText(object, QStringLiteral("name"), poi.strName);
            QString text;
            JsonFields::TakeText(object, QStringLiteral("address"), text);
            poi.strAddress = RemoveCommas(text);
            // The same variable serves for the location next; emptying it keeps the address from
            // carrying over.
            text.clear();
            JsonFields::TakeText(object, QStringLiteral("location"), text);
            poi.strLocation = KVRAMapServiceTool::FormatLocationText(text);
            JsonFields::TakeText(object, QStringLiteral("tel"), poi.strTel);
            result.listPoi.append(poi);
        }
        results.append(result);
    }
    return true;
}

// Adds one record per row of a group that got no readable answer, so 5 rows give 5 records with
// their prefilled input. Status "1" is non-zero and so reads as accepted under the parser's test;
// these records differ from real answers by their missing result fields.
void KVRAMapServicePluginTool::FillEmptyResults(const KVRBatchSearchParameter& parameter, int nCount,
                                                QList<KVRGeocodeResult>& results)
{
    for (int i = 0; i < nCount; ++i) {
        KVRGeocodeResult record = PrefilledRecord(parameter, i);
        record.strStatus = QStringLiteral("1");
        record.strInfo = QStringLiteral("ok");
        results.append(record);
    }
}

// Adds to nCounter without resetting it, so the caller has to start it at 0.
void KVRAMapServicePluginTool::CountPois(const QList<KVRSearchResult>& results, int& nCounter)
{
    for (const KVRSearchResult& result : results)
        nCounter += result.listPoi.size();
}

// Drops the ASCII comma and the full-width comma U+FF0C: "A,B，C" becomes "ABC". It works on a copy
// because remove changes the string in place.
QString KVRAMapServicePluginTool::RemoveCommas(const QString& strText)
{
    QString text = strText;
    text.remove(QLatin1Char(','));
    text.remove(QChar(0xFF0C));
    return text;
}

} // namespace KVR
