#pragma once

#include "model/kvrsearchrecords.h"
#include "tool/kvrwebtool.h"

#include <QByteArray>
#include <QList>
#include <QString>

class QJsonArray;
class QJsonDocument;

namespace KVR {

// Batch client of the AMap web service for the batch capture: geocoding and reverse geocoding
// of table rows and every result page of a POI search inside a rectangle, up to 20
// sub-requests to one POST, with the key the user typed. Answers stay GCJ02.
class KVRAMapServicePluginTool : public KVRWebTool
{
    Q_OBJECT

public:
    // How a batch answer was read: not JSON (the batch failed as a whole), a key error that ends
    // the run, or read with the run going on.
    enum class BatchAnswer { NotJson, KeyError, Read };

    explicit KVRAMapServicePluginTool(QObject* parent = nullptr);
    ~KVRAMapServicePluginTool() override;

    // One record a row appended to results, in row order, until the stop flag or a key error
    // ends the run; the rows of a batch that failed as a whole come back as placeholders.
    void BatchGeocode(const KVRBatchSearchRequest& request, QList<KVRGeocodeResult>& results);
    void BatchReverseGeocode(const KVRBatchSearchRequest& request, QList<KVRGeocodeResult>& results);
    // Appends the result of every answered page for postInfo.nCount hits; a batch of pages
    // that fails as a whole ends the run with one result of status "0" and infocode -1.
    void SearchPOIInPolygon(const KVRSearchPostInfo& postInfo, QList<KVRSearchResult>& results);
    // Status, info, infocode and hit count of the rectangle from its first page.
    bool QueryPOICount(const KVRSearchPostInfo& postInfo, KVRSearchResult& result);
    // Ends the run before its next row or page; the tool stays stopped.
    void Stop();

    // Readers of the answers; false means that the run must stop.
    static bool ParseBatchSearchResult(const QJsonDocument& document, QList<KVRSearchResult>& results);
    static bool ParseBatchSearchResult(const QJsonDocument& document, const KVRBatchSearchParameter& parameter,
                                       QList<KVRGeocodeResult>& results);
    static BatchAnswer ReadGeocodeBatch(const QByteArray& body, const KVRBatchSearchParameter& parameter,
                                        QList<KVRGeocodeResult>& results);
    static BatchAnswer ReadPoiPageBatch(const QByteArray& body, QList<KVRSearchResult>& results);
    // False when the body is not JSON.
    static bool ReadPoiCount(const QByteArray& body, KVRSearchResult& result);

    // The placeholder rows of a batch that failed as a whole: input values kept, no position.
    static void FillEmptyResults(const KVRBatchSearchParameter& parameter, int nCount, QList<KVRGeocodeResult>& results);
    static void CountPois(const QList<KVRSearchResult>& results, int& nCounter);
    // Without "," and "，".
    static QString RemoveCommas(const QString& strText);

    // The pause before every batch post (100 ms), which keeps a run under the service's rate limit.
    static void SetBatchPauseMsForTest(int nMs);

signals:
    void SignalBatchSearchProgress(int nCurIndex);

private:
    void RunRowBatches(const KVRBatchSearchRequest& request, bool bReverse, QList<KVRGeocodeResult>& results);
    // Pauses, posts one batch and waits; false when the batch failed as a whole.
    bool PostBatch(const QString& strKey, const QJsonArray& ops, QByteArray& body);
    bool HasAMapBase() const;

    bool m_bStop = false;
};

} // namespace KVR
