#pragma once

#include "model/kvrsearchrecords.h"

#include "ekpoint.h"
#include "ekstring.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace EKC {
class EKFeatureList;
}

namespace KVR {

class KVREngine;

// The non-visual half of the place search: keyword searches on Tianditu (provider 1) or AMap
// (provider 3), the search rectangle and map level of the current view, AMap results turned
// into WGS84, and the camera and centre marker placed for the results. GUI thread only; a
// search blocks its caller until the reply has arrived or timed out.
class KVRSearchModel : public QObject
{
    Q_OBJECT

public:
    explicit KVRSearchModel(QObject* parent = nullptr);

    // The engine is not owned.
    void SetEngine(KVREngine* pEngine) { m_pEngine = pEngine; }

    // A keyword ending in an area suffix is looked up as a district first; only a district
    // answer with a count of 0 goes on as a POI search with the same request and record.
    void SearchByAMap(const KVRSearchPostInfo& postInfo);
    void SearchByTDT(const KVRSearchPostInfo& postInfo);

    // The search rectangle of the current view for the provider; empty without a camera or for
    // an unknown provider.
    QString GetSearchRectText(int nProvider) const;
    // Tianditu's map level for the camera altitude; 11 before the engine has started.
    int GetLevelFromCamera() const;
    // The camera altitude in metres that shows a map level.
    static void GetHeightOfLevel(int nLevel, int& nHeight);
    // AMap positions (POIs, district centres and outlines) from GCJ02 to WGS84, in place.
    static void ConvertResultToWGS84(KVRSearchResult& result);

    // A labelled marker named "CenterPointFeature" in the scene's memory layer.
    void AddCenterPointFeature(const EKC::EKPoint3d& position, const QString& strLabel);
    // Flies to "west,south,east,north"; other texts do nothing.
    void FlyToBoundText(const QString& strBound);
    // Flies to the union of the polygons when the first feature is one, else to the first feature.
    void FlyToFeatures(const EKC::EKFeatureList& features);
    // Flies over the centre of the POIs from a distance that shows them all (at least 500 m).
    void FlyToPois(const QList<KVRSearchResultPoi>& pois);

    // The level table: the level of a camera altitude in metres.
    static int LevelOfAltitude(double dAltitude);
    // The rectangle text of a view (degrees; west, north, east, south) for a provider.
    static QString MakeSearchRectText(int nProvider, double dWest, double dNorth, double dEast, double dSouth);
    // Longitude and latitude of a "lon lat" (or, with the separator, "lon,lat") text; false
    // without two numbers.
    static bool SplitLocation(const QString& strLocation, QChar separator, double& dLon, double& dLat);

signals:
    // Emitted once at the end of every search with the client's answer and the filled result.
    void SignalSearchResult(bool bResult, SearchResult& stuSearchResult);

private:
    KVREngine* m_pEngine = nullptr;
    EKC::EKString m_strCenterFeatureName;
    QStringList m_listAreaSuffix;
};

} // namespace KVR
