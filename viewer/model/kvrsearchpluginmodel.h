#pragma once

#include "model/kvrsearchrecords.h"

#include "ekpoint.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

class QTableWidget;

namespace EKC {
class EKGeometry;
}

namespace KVR {

class KVRAMapServicePluginTool;

// The model behind the web-data capture dialogs: batch geocoding of table rows and every POI of
// a drawn area, through the AMap batch client and the user's key. GUI thread only; the searches
// block their caller while the requests wait in nested event loops.
class KVRSearchPluginModel : public QObject
{
    Q_OBJECT

public:
    // A rectangle whose count query reports this many hits or more is searched in quarters.
    static constexpr int kSplitThreshold = 800;

    explicit KVRSearchPluginModel(QObject* parent = nullptr);
    ~KVRSearchPluginModel() override;

    // Type 0 geocodes the rows, type 1 reverse-geocodes them; SignalSearchGeocodeResult follows
    // with the rows answered (also after a stop or a key error).
    void SearchGeocode(int nType, const KVRBatchSearchRequest& request);
    bool IsSearching() const { return m_bSearching; }
    void CancelSearch();
    // Ends a POI capture for good: pages fetched from now on are dropped.
    void StopBatchSearch();
    bool IsStopped() const { return m_bStopped; }

    // Counts the hits of postInfo.strMapBound and pages them, or searches its four quarters when
    // there are too many; one SignalSearchPOIResult per paged rectangle. Returns at once while
    // another capture of the process is paging.
    void SearchPOIInPolygon(const KVRSearchPostInfo& postInfo);

    // "west,north|east,south" (GCJ02) of the geometry's bounds; a null geometry leaves the text.
    static void GetPolygonRectText(const EKC::EKGeometry* pGeometry, QString& strRect);
    // "lon lat" GCJ02 into "lon lat" WGS84 with six decimals; an empty input leaves the output.
    static void GCJ02TextToWGS84(const QString& strGCJ02, QString& strWGS84);
    // The AMap longitude and latitude of a "lon lat" GCJ02 text, then the WGS84 ones: four
    // columns, empty where the text has no value.
    static QStringList LocationColumns(const QString& strGCJ02);
    // The message for an AMap key error code; empty for any other code.
    static QString KeyErrorText(int nInfoCode);
    // The message of the first key error among the results; true when there is one.
    static bool GetKeyErrorMessage(const QList<KVRSearchResult>& results, QString& strMessage);
    // Copies of the results holding only the POIs whose WGS84 position lies inside the area;
    // kept POIs keep their GCJ02 location.
    static void FilterResultsInPolygon(const QList<KVRSearchResult>& results, QList<KVRSearchResult>& filtered,
                                       const EKC::EKPoint2d* pPoints, int nPointCount);
    // Writes the headers and cells as comma-terminated CSV lines (CR LF) in the local code page;
    // false when the file cannot be written.
    static bool SaveTableToCsv(const QString& strPath, const QTableWidget* pTable);
    // Appends the north-west, north-east, south-west and south-east quarters of "x1,y1|x2,y2".
    static void SplitRectText(const QString& strRect, QStringList& listQuarters);
    // (y1 - y2) * (x2 - x1) of "x1,y1|x2,y2"; 0 for a text that is no rectangle.
    static double RectTextArea(const QString& strRect);

signals:
    void SignalBatchSearchProgress(int nCurIndex);
    void SignalSearchGeocodeResult(QList<GeocodeResult>& listGeocodeResult);
    void SignalSearchPOIResult(QList<SearchResult> listSearchResult, double dArea);

private:
    void SearchRect(const KVRSearchPostInfo& postInfo, int nDepth);
    void PageRect(const KVRSearchPostInfo& postInfo, int nCount);

    bool m_bSearching = false;
    bool m_bStopped = false;
    KVRAMapServicePluginTool* m_pTool;
};

} // namespace KVR
