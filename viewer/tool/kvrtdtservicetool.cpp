/*
 * Asks the Tianditu service for driving routes and places and reads the answers into result
 * records. PlanRoute and SearchPOI each build a JSON parameter text, hand it to Query for the GET
 * request, and pass the body to their reader only when an answer came. The readers are static and
 * work on a body alone, so they can run without a network. Route answers are XML and are checked
 * for nesting depth before a DOM tree is built; search answers are JSON, whose result type decides
 * which part is read.
 */
#include "tool/kvrtdtservicetool.h"

#include "tool/kvrjsonfields.h"
#include "tool/kvronlinesettings.h"
#include "tool/kvrservicecall.h"

#include <QDebug>
#include <QDomDocument>
#include <QDomElement>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QPair>
#include <QUrl>
#include <QXmlStreamReader>

#include <initializer_list>

namespace KVR {

namespace {

// A compact JSON object of text values in the given key order (the API reads them in order;
// QJsonObject would sort them).
QString CompactObject(std::initializer_list<QPair<const char*, QString>> fields)
{
    QString text = QStringLiteral("{");
    for (const auto& field : fields) {
        // A size above 1 means a field is already there, so the first one gets no comma.
        if (text.size() > 1)
            text += QLatin1Char(',');
        text += QLatin1Char('"') + QLatin1String(field.first) + QStringLiteral("\":");
        // A one-element array writes the value with the JSON writer's escaping.
        const QByteArray array = QJsonDocument(QJsonArray{field.second}).toJson(QJsonDocument::Compact);
        // Cutting the first and last byte removes the brackets: ["a"] leaves "a" with its quotes
        // and escapes, ready to stand behind the colon.
        text += QString::fromUtf8(array.mid(1, array.size() - 2));
    }
    return text + QLatin1Char('}');
}

// Elements nested deeper than this fail the answer: a route needs four levels, and DOM trees are
// freed recursively, so a hostile answer nested a million deep would overflow the stack.
const int kMaxXmlDepth = 64;
// Counted in UTF-16 units of the decoded text, not in bytes of the answer.
const int kLoggedAnswerLength = 1024;

// True when the text nests elements deeper than kMaxXmlDepth; line and column of that element.
bool NestedTooDeep(const QString& text, int& line, int& column)
{
    // The stream reader visits tokens one at a time and builds no tree, so measuring the depth
    // costs no recursion.
    QXmlStreamReader reader(text);
    int depth = 0;
    // Malformed XML also ends this loop, with false as the result; the DOM parser then reports
    // that error itself.
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        // The depth grows only on a start tag, as the left side of && is tested first. With a
        // limit of 64, the 65th element open at once is the one reported.
        if (token == QXmlStreamReader::StartElement && ++depth > kMaxXmlDepth) {
            line = int(reader.lineNumber());
            column = int(reader.columnNumber());
            return true;
        }
        if (token == QXmlStreamReader::EndElement)
            --depth;
    }
    return false;
}

// A node that is no element arrives here as a null element with an empty tag name and is passed
// over. An item with an id but no streetName still adds an empty string.
void ReadRouteItem(const QDomElement& element, KVRRoutePlanningResult& result)
{
    if (element.tagName() == QLatin1String("item") && element.hasAttribute(QStringLiteral("id")))
        result.listStreetName.append(element.firstChildElement(QStringLiteral("streetName")).text());
}

void ReadSteps(const QDomElement& simple, KVRRoutePlanningResult& result)
{
    for (QDomElement item = simple.firstChildElement(QStringLiteral("item")); !item.isNull();
         item = item.nextSiblingElement(QStringLiteral("item"))) {
        if (!item.hasAttribute(QStringLiteral("id")))
            continue;
        KVRRoutePlanningStep step;
        bool ok = false;
        const int id = item.attribute(QStringLiteral("id")).toInt(&ok);
        // The service's ids become indexes one higher, so id 0 is shown as "1". The sum is made in
        // 64 bits because the largest int plus one would overflow. An id that is no number leaves
        // the index unset, but the step is still added.
        if (ok)
            step.strIndex = QString::number(qint64(id) + 1);
        step.strGuide = item.firstChildElement(QStringLiteral("strguide")).text();
        step.strStreetLatLon = item.firstChildElement(QStringLiteral("streetLatLon")).text();
        result.listStep.append(step);
    }
}

void ReadArea(const QJsonObject& area, KVRSearchResultGroup& group)
{
    JsonFields::TakeText(area, QStringLiteral("name"), group.strName);
    JsonFields::TakeText(area, QStringLiteral("bound"), group.strBound);
    JsonFields::TakeText(area, QStringLiteral("lonlat"), group.strCenter);
    JsonFields::TakeDecimalText(area, QStringLiteral("type"), group.nType);
    JsonFields::TakeDecimalText(area, QStringLiteral("level"), group.nLevel);
    // A missing or wrongly typed "points" gives an empty array, so the loop is simply skipped.
    const QJsonArray points = area.value(QStringLiteral("points")).toArray();
    for (const QJsonValue& point : points) {
        if (!point.isObject())
            continue;
        const QJsonValue value = point.toObject().value(QStringLiteral("region"));
        if (value.isString())
            group.listRegion.append(value.toString());
    }
}

void ReadPois(const QJsonArray& pois, QList<KVRSearchResultPoi>& listPoi)
{
    for (const QJsonValue& value : pois) {
        // Entries that are no objects are dropped, so the list can be shorter than the array.
        if (!value.isObject())
            continue;
        const QJsonObject object = value.toObject();
        KVRSearchResultPoi poi;
        JsonFields::TakeText(object, QStringLiteral("name"), poi.strName);
        JsonFields::TakeText(object, QStringLiteral("lonlat"), poi.strLocation);
        JsonFields::TakeText(object, QStringLiteral("phone"), poi.strTel);
        JsonFields::TakeText(object, QStringLiteral("address"), poi.strAddress);
        listPoi.append(poi);
    }
}

} // namespace

KVRTDTServiceTool::KVRTDTServiceTool(QObject* parent)
    : KVRWebTool(parent)
{
}

KVRTDTServiceTool::~KVRTDTServiceTool() = default;

bool KVRTDTServiceTool::PlanRoute(const KVRRoutePlanningParameter& parameter, KVRRoutePlanningResult& result)
{
    // The reader runs only after Query succeeded; on a failed request the result stays as the
    // caller passed it.
    const QString postStr = CompactObject({{"orig", parameter.strOrig}, {"dest", parameter.strDest}, {"style", parameter.strStyle}});
    QByteArray body;
    return Query(QStringLiteral("drive"), postStr, QStringLiteral("search"), body) && ReadRouteReply(body, result);
}

bool KVRTDTServiceTool::SearchPOI(const KVRSearchPostInfo& postInfo, KVRSearchResult& result)
{
    // Query type and terminal are fixed; the other values come from the caller as text, so even
    // level, count and start are sent as JSON strings.
    const QString postStr = CompactObject({{"keyWord", postInfo.strKeyWord},
                                           {"level", postInfo.strLevel},
                                           {"mapBound", postInfo.strMapBound},
                                           {"queryType", QStringLiteral("1")},
                                           {"count", postInfo.strCount},
                                           {"start", postInfo.strStart},
                                           {"queryTerminal", QStringLiteral("10000")}});
    QByteArray body;
    return Query(QStringLiteral("search"), postStr, QStringLiteral("query"), body) && ReadSearchReply(body, result);
}

bool KVRTDTServiceTool::Query(const QString& strPath, const QString& strPostStr, const QString& strType, QByteArray& body)
{
    const QString base = KVROnlineSettings::TiandituBaseUrl();
    if (!HasBaseUrl(base, QStringLiteral("天地图")))
        return false;
    QUrl url(base + strPath);
    // Each value is percent-encoded because the JSON holds quotes and braces and may hold an
    // ampersand, which would end the parameter. One arg call fills all three places at once; with
    // chained calls, an encoded piece such as %22 could be taken for a place marker.
    url.setQuery(QStringLiteral("postStr=%1&type=%2&tk=%3")
                     .arg(PercentEncoded(strPostStr), PercentEncoded(strType), PercentEncoded(KVROnlineSettings::TiandituKey())));
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    QNetworkReply::NetworkError error;
    const KVRReplyOutcome outcome = AwaitReplyBody(this, StartGet(request), KVROnlineSettings::RequestTimeOutMs(), body, error);
    if (outcome == KVRReplyOutcome::NetworkError)
        qDebug().noquote() << QStringLiteral("天地图网络连接错误，具体错误码==%1").arg(int(error));
    else if (outcome == KVRReplyOutcome::TimedOut)
        qDebug().noquote() << QStringLiteral("天地图请求超时：") + LoggableUrl(url);
    // Only an answered request counts as success; the other outcomes give false, and a network
    // error or time-out is logged above.
    return outcome == KVRReplyOutcome::Answered;
}

bool KVRTDTServiceTool::ReadRouteReply(const QByteArray& body, KVRRoutePlanningResult& result)
{
    const QString text = QString::fromUtf8(body);
    QDomDocument document;
    QString message;
    int line = 0;
    int column = 0;
    // Line and column are filled here or by setContent, so both failures share the log message
    // below.
    if (NestedTooDeep(text, line, column))
        message = QStringLiteral("元素嵌套层数过多");
    // A message already set stops the test before setContent, so a text nested too deep never
    // becomes a DOM tree and its message is not overwritten.
    if (!message.isEmpty() || !document.setContent(text, &message, &line, &column)) {
        // The start of the answer is enough to see what came instead of a route.
        qDebug().noquote() << QStringLiteral("%1读取失败！失败原因:%2, 失败行号%3, 失败列号%4")
                                  .arg(text.left(kLoggedAnswerLength), message, QString::number(line), QString::number(column));
        return false;
    }
    const QDomElement root = document.documentElement();
    // All checks come before the first write to the result, so a false return leaves it untouched.
    if (document.isNull() || !root.hasChildNodes()) {
        qDebug().noquote() << QStringLiteral("返回结果为空！");
        return false;
    }
    // Children are taken in document order and unknown tags are ignored. Steps and street names
    // are appended, so a result used twice keeps its earlier entries.
    for (QDomElement child = root.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        const QString tag = child.tagName();
        if (tag == QLatin1String("simple")) {
            ReadSteps(child, result);
        } else if (tag == QLatin1String("routelatlon")) {
            result.strRouteLatLon = child.text();
        } else if (tag == QLatin1String("distance")) {
            result.strDistance = child.text();
        } else if (tag == QLatin1String("routes")) {
            // Only where the route starts and ends are named.
            const QDomNode first = child.firstChild();
            const QDomNode last = child.lastChild();
            ReadRouteItem(first.toElement(), result);
            // With a single child, first and last are the same node; the test keeps its street
            // name from being added twice.
            if (last != first)
                ReadRouteItem(last.toElement(), result);
        }
    }
    return true;
}

bool KVRTDTServiceTool::ReadSearchReply(const QByteArray& body, KVRSearchResult& result)
{
    QJsonDocument document;
    if (!JsonFields::Parse(body, document))
        return false;
    // JSON that is no object, such as an array, counts as an answer without content: true, with
    // the result unchanged.
    if (!document.isObject())
        return true;
    const QJsonObject root = document.object();
    const QJsonValue count = root.value(QStringLiteral("count"));
    // The count may come as a number or as text, so both forms are read.
    if (count.isDouble())
        result.nCount = count.toInt();
    else
        JsonFields::TakeDecimalText(root, QStringLiteral("count"), result.nCount);
    const QJsonValue type = root.value(QStringLiteral("resultType"));
    if (type.isDouble())
        result.nType = type.toInt();
    // Type 1 carries a list of places and type 3 an area. For other types just the count and the
    // type are filled in.
    if (result.nType == 1)
        ReadPois(root.value(QStringLiteral("pois")).toArray(), result.listPoi);
    else if (result.nType == 3)
        ReadArea(root.value(QStringLiteral("area")).toObject(), result.stuGroup);
    return true;
}

} // namespace KVR
