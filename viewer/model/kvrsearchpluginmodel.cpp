/*
 * Runs batch geocoding and area captures through one AMap client tool, and prepares their texts,
 * messages and CSV output. A capture goes from SearchPOIInPolygon into the recursive SearchRect,
 * which counts a rectangle's hits and either pages it through PageRect or cuts it into quarters
 * and starts again on each one. Results leave by signal, rectangle by rectangle, while the caller
 * is still blocked. A process-wide flag turns new captures away during paging, and a per-model
 * stop flag is checked again after the waits. Rectangles travel as GCJ02 text, so the static
 * helpers parse, split and measure that text.
 */
#include "model/kvrsearchpluginmodel.h"

#include "plugin/kvramapserviceplugintool.h"
#include "tool/kvrcsvfield.h"
#include "tool/kvronlinesettings.h"

#include "ekfile.h"
#include "ekgeometry.h"
#include "ekmath.h"

#include <QDebug>
#include <QTableWidget>

namespace KVR {

namespace {

// Set while a rectangle's pages are fetched and handed out; the one capture of the process.
bool s_bPagingBusy = false;

// Clears the flag on every way out of the scope. Copying is deleted because a copy's destructor
// would clear the flag while the first guard is still in use.
struct PagingBusy
{
    PagingBusy() { s_bPagingBusy = true; }
    ~PagingBusy() { s_bPagingBusy = false; }
    PagingBusy(const PagingBusy&) = delete;
    PagingBusy& operator=(const PagingBusy&) = delete;
};

// Six significant digits, not six decimals: 116.397428 becomes "116.397" and 39.90923 becomes
// "39.9092". This limits how small a rectangle can get, which SearchRect has to allow for.
QString Number(double value)
{
    return QString::number(value, 'g', 6);
}

// x1, y1, x2, y2 of "x1,y1|x2,y2"; false for another text.
bool ReadRect(const QString& strRect, double corners[4])
{
    const QStringList listCorner = strRect.split('|');
    if (listCorner.size() != 2)
        return false;
    for (int i = 0; i < 2; ++i) {
        const QStringList listXY = listCorner[i].split(',');
        if (listXY.size() != 2)
            return false;
        bool okX = false;
        bool okY = false;
        corners[2 * i] = listXY[0].toDouble(&okX);
        corners[2 * i + 1] = listXY[1].toDouble(&okY);
        if (!okX || !okY)
            return false;
    }
    return true;
}

QString RectText(double x1, double y1, double x2, double y2)
{
    return QStringLiteral("%1,%2|%3,%4").arg(Number(x1), Number(y1), Number(x2), Number(y2));
}

} // namespace

KVRSearchPluginModel::KVRSearchPluginModel(QObject* parent)
    : QObject(parent)
    , m_pTool(new KVRAMapServicePluginTool)
{
    connect(m_pTool, &KVRAMapServicePluginTool::SignalBatchSearchProgress, this,
            &KVRSearchPluginModel::SignalBatchSearchProgress);
}

KVRSearchPluginModel::~KVRSearchPluginModel()
{
    // The tool was created without a parent, so nothing else deletes it.
    delete m_pTool;
}

void KVRSearchPluginModel::SearchGeocode(int nType, const KVRBatchSearchRequest& request)
{
    m_bSearching = true;
    QList<GeocodeResult> listResult;
    if (nType == 0)
        m_pTool->BatchGeocode(request, listResult);
    else if (nType == 1)
        m_pTool->BatchReverseGeocode(request, listResult);
    // Cleared before the signal, so a slot already sees IsSearching() as false. A type other than
    // 0 or 1 sends nothing and still emits an empty list.
    m_bSearching = false;
    emit SignalSearchGeocodeResult(listResult);
}

void KVRSearchPluginModel::CancelSearch()
{
    // Leaves m_bStopped and the progress connection alone, so the model can go on being used,
    // unlike after StopBatchSearch.
    m_pTool->Stop();
}

void KVRSearchPluginModel::StopBatchSearch()
{
    disconnect(m_pTool, &KVRAMapServicePluginTool::SignalBatchSearchProgress, this,
               &KVRSearchPluginModel::SignalBatchSearchProgress);
    // Set before Stop() so that a search resuming from its wait already finds it. Nothing in the
    // class resets it: a later capture needs a new model.
    m_bStopped = true;
    m_pTool->Stop();
}

void KVRSearchPluginModel::SearchPOIInPolygon(const KVRSearchPostInfo& postInfo)
{
    if (s_bPagingBusy) {
        qDebug().noquote() << QStringLiteral("POI capture already running; the new one is not started");
        return;
    }
    SearchRect(postInfo, 0);
}

void KVRSearchPluginModel::SearchRect(const KVRSearchPostInfo& postInfo, int nDepth)
{
    // Also ends the quarters still waiting in the callers' loops after a stop, without another
    // request.
    if (m_bStopped)
        return;
    KVRSearchResult countResult;
    m_pTool->QueryPOICount(postInfo, countResult);
    if (countResult.strStatus.toInt() != 1) {
        // A stop during the wait ends the capture: its dialog may be closing already.
        if (!m_bStopped)
            emit SignalSearchPOIResult(QList<SearchResult>{countResult}, postInfo.dArea);
        return;
    }
    const int nCount = countResult.nCount;
    // Covers both 0 and the -1 a result starts with. No page is fetched and no signal goes out for
    // this rectangle.
    if (nCount <= 0)
        return;
    if (nCount < kSplitThreshold) {
        PageRect(postInfo, nCount);
        return;
    }
    QStringList listQuarter;
    SplitRectText(postInfo.strMapBound, listQuarter);
    // Guards against endless splitting. An unreadable text yields no quarters, and in a rectangle
    // one rounding step wide, such as "116.397,39.9092|116.398,39.9091", each midpoint rounds back
    // onto an edge, so one quarter equals the whole.
    const bool bShrinks = listQuarter.size() == 4 && !listQuarter.contains(postInfo.strMapBound);
    if (nDepth >= KVROnlineSettings::PoiSplitDepth() || !bShrinks) {
        // Only the first pages of such a rectangle are fetched; the service pages no further.
        qDebug().noquote() << QStringLiteral("POI rectangle %1 holds %2 hits and is not split further")
                                  .arg(postInfo.strMapBound, QString::number(nCount));
        PageRect(postInfo, kSplitThreshold - 1);
        return;
    }
    for (const QString& strQuarter : listQuarter) {
        KVRSearchPostInfo quarter = postInfo;
        quarter.strMapBound = strQuarter;
        SearchRect(quarter, nDepth + 1);
    }
}

void KVRSearchPluginModel::PageRect(const KVRSearchPostInfo& postInfo, int nCount)
{
    KVRSearchPostInfo paged = postInfo;
    paged.nCount = nCount;
    // Measured from the text because a quarter is a copy of the request and still carries the
    // dArea of the rectangle first asked for.
    const double dArea = RectTextArea(postInfo.strMapBound);
    // Lives until after the emit, so a capture started from a slot, or from an event handled
    // during the wait, is refused by SearchPOIInPolygon.
    PagingBusy busy;
    QList<SearchResult> listResult;
    m_pTool->SearchPOIInPolygon(paged, listResult);
    if (!m_bStopped)
        emit SignalSearchPOIResult(listResult, dArea);
}

void KVRSearchPluginModel::GetPolygonRectText(const EKC::EKGeometry* pGeometry, QString& strRect)
{
    if (!pGeometry)
        return;
    const EKC::EKRect2d bounds = pGeometry->GetGeoBounds();
    double dWest = 0.0;
    double dNorth = 0.0;
    double dEast = 0.0;
    double dSouth = 0.0;
    // The corners are converted one by one because the GCJ02 offset changes with the position.
    EKC::EKMath::WGS84ToGCJ02(bounds.left, bounds.top, dWest, dNorth);
    EKC::EKMath::WGS84ToGCJ02(bounds.right, bounds.bottom, dEast, dSouth);
    strRect = RectText(dWest, dNorth, dEast, dSouth);
}

void KVRSearchPluginModel::GCJ02TextToWGS84(const QString& strGCJ02, QString& strWGS84)
{
    if (strGCJ02.isEmpty())
        return;
    // A missing part reads as 0 through value(), so a text with only a longitude is converted with
    // latitude 0.
    const QStringList listPart = strGCJ02.split(' ', Qt::SkipEmptyParts);
    double dLon = 0.0;
    double dLat = 0.0;
    EKC::EKMath::GCJ02ToWGS84Exact(listPart.value(0).toDouble(), listPart.value(1).toDouble(), dLon, dLat);
    strWGS84 = QStringLiteral("%1 %2").arg(QString::number(dLon, 'f', 6), QString::number(dLat, 'f', 6));
}

QStringList KVRSearchPluginModel::LocationColumns(const QString& strGCJ02)
{
    const QStringList listGCJ02 = strGCJ02.split(QLatin1Char(' '));
    QString strWGS84;
    GCJ02TextToWGS84(strGCJ02, strWGS84);
    const QStringList listWGS84 = strWGS84.split(QLatin1Char(' '));
    return {listGCJ02.value(0), listGCJ02.value(1), listWGS84.value(0), listWGS84.value(1)};
}

QString KVRSearchPluginModel::KeyErrorText(int nInfoCode)
{
    switch (nInfoCode) {
    case 10001:
        return QStringLiteral("key不正确或过期");
    case 10003:
        return QStringLiteral("当前KEY日查询次数已达上限！");
    case 10009:
        return QStringLiteral("当前KEY类型非\"WEB服务\"");
    case 10010:
        return QStringLiteral("IP访问超限");
    case 10013:
        return QStringLiteral("Key被删除");
    default:
        // GetKeyErrorMessage takes the empty text to mean that the failure is not about the key.
        return QString();
    }
}

bool KVRSearchPluginModel::GetKeyErrorMessage(const QList<KVRSearchResult>& results, QString& strMessage)
{
    for (const KVRSearchResult& result : results) {
        bool ok = false;
        // toInt() also gives 0 for a text that is no number; ok keeps an empty status from
        // counting as the service's "0".
        if (result.strStatus.toInt(&ok) == 0 && ok) {
            const QString strText = KeyErrorText(result.nInfoCode);
            if (!strText.isEmpty())
                strMessage = strText;
        }
        // The text is tested rather than a flag, so strMessage must come in empty: otherwise the
        // loop ends at the first result and the old text is reported as an error.
        if (!strMessage.isEmpty())
            break;
    }
    return !strMessage.isEmpty();
}

// The points must be WGS84. Results are appended to filtered, which is not cleared, and one left
// without POIs is still added with its status and count unchanged. Null points or a count of 0
// drop every POI.
void KVRSearchPluginModel::FilterResultsInPolygon(const QList<KVRSearchResult>& results,
                                                  QList<KVRSearchResult>& filtered, const EKC::EKPoint2d* pPoints,
                                                  int nPointCount)
{
    QString strWGS84;
    for (const KVRSearchResult& result : results) {
        KVRSearchResult kept = result;
        kept.listPoi.clear();
        for (const KVRSearchResultPoi& poi : result.listPoi) {
            // The conversion leaves its output alone for an empty location; without the clear,
            // such a POI would be tested at the position of the one before it.
            strWGS84.clear();
            GCJ02TextToWGS84(poi.strLocation, strWGS84);
            const QStringList listPart = strWGS84.split(' ', Qt::SkipEmptyParts);
            const EKC::EKPoint2d point(listPart.value(0).toDouble(), listPart.value(1).toDouble());
            if (pPoints && nPointCount > 0 &&
                EKC::EKMath::IsPointWithinPolygon(point, pPoints, nPointCount, nullptr, 1))
                kept.listPoi.append(poi);
        }
        filtered.append(kept);
    }
}

bool KVRSearchPluginModel::SaveTableToCsv(const QString& strPath, const QTableWidget* pTable)
{
    if (!pTable)
        return false;
    QString text;
    for (int nColumn = 0; nColumn < pTable->columnCount(); ++nColumn) {
        if (const QTableWidgetItem* pHeader = pTable->horizontalHeaderItem(nColumn))
            text += CsvField(pHeader->text()) + ',';
    }
    text += QLatin1String("\r\n");
    for (int nRow = 0; nRow < pTable->rowCount(); ++nRow) {
        for (int nColumn = 0; nColumn < pTable->columnCount(); ++nColumn) {
            const QTableWidgetItem* pItem = pTable->item(nRow, nColumn);
            // A cell without an item still writes an empty field, so the later cells of the row
            // keep their columns.
            text += CsvField(pItem ? pItem->text() : QString()) + ',';
        }
        text += QLatin1String("\r\n");
    }
    const QByteArray bytes = text.toLocal8Bit();
    return EKC::EKFile::WriteReplacing(strPath.toLocal8Bit().constData(), bytes.constData(), size_t(bytes.size()));
}

void KVRSearchPluginModel::SplitRectText(const QString& strRect, QStringList& listQuarters)
{
    double c[4];
    if (!ReadRect(strRect, c))
        return;
    const double x1 = c[0];
    const double y1 = c[1];
    const double x2 = c[2];
    const double y2 = c[3];
    const double mx = (x1 + x2) / 2.0;
    const double my = (y1 + y2) / 2.0;
    // "116,40|117,39" has its middle at 116.5 and 39.5 and gives "116,40|116.5,39.5",
    // "116.5,40|117,39.5", "116,39.5|116.5,39" and "116.5,39.5|117,39". Neighbours share the same
    // rounded middle, so no gap opens between them, and each keeps the corner order needed to be
    // split again.
    listQuarters << RectText(x1, y1, mx, my) << RectText(mx, y1, x2, my) << RectText(x1, my, mx, y2)
                 << RectText(mx, my, x2, y2);
}

double KVRSearchPluginModel::RectTextArea(const QString& strRect)
{
    double c[4];
    if (!ReadRect(strRect, c))
        return 0.0;
    // Positive when the north-west corner comes first: "116,40|117,39" gives (40 - 39) * (117 -
    // 116) = 1 square degree, and each of its quarters 0.25.
    return (c[1] - c[3]) * (c[2] - c[0]);
}

} // namespace KVR
