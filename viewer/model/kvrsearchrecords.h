#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Records that the place search and the batch web-data capture exchange with the web-service
// clients. AMap positions are GCJ02 until a model converts them; Tianditu positions are used as
// they come. Positions in texts are decimal degrees, longitude first.
namespace KVR {

// One point of interest.
struct KVRSearchResultPoi
{
    QString strName;
    QString strLocation; // "lon lat"
    QString strTel;
    QString strAddress;
    int nIndex = -1;     // 1-based row number in the result list; the services leave -1
};

// One area: an AMap district or a Tianditu area.
struct KVRSearchResultGroup
{
    QString strCenter;      // "lon,lat"
    QString strName;
    QString strBound;       // Tianditu only: "west,south,east,north"
    int nType = -1;         // Tianditu only
    int nLevel = -1;        // Tianditu only: map level of the area
    QStringList listRegion; // AMap: one ring a text, "lon lat,lon lat,..."; Tianditu: "region" as sent
};

// The result of one place search or of one AMap POI page.
struct KVRSearchResult
{
    int nCount = -1;        // total hits the service reports
    int nType = -1;         // 1: POIs in listPoi; 3: areas (AMap listGroup, Tianditu stuGroup)
    QString strStatus;      // AMap "status": "1" success, "0" failure
    QString strInfo;
    int nInfoCode = -1;
    KVRSearchResultGroup stuGroup;
    QList<KVRSearchResultGroup> listGroup;
    QList<KVRSearchResultPoi> listPoi;
};
typedef KVRSearchResult SearchResult;

// One row of a batch geocoding or reverse-geocoding run.
struct KVRGeocodeResult
{
    QString strStatus;
    QString strInfo;
    int nInfoCode = -1;
    QString strCity;
    QString strProvince;
    QString strFormattedAddress;
    QString strTownship;
    QString strLocation;      // "lon lat", GCJ02
    QString strInputLocation; // "lon lat" as the row gave it
};
typedef KVRGeocodeResult GeocodeResult;

// One input row of a batch run; AMap is sent the GCJ02 position.
struct KVRBatchSearchRow
{
    QString strCity;
    QString strAddress;
    QString strLongitude;
    QString strLatitude;
    QString strGCJ02Longitude;
    QString strGCJ02Latitude;
};

// The input of a batch run with the key the user typed.
struct KVRBatchSearchRequest
{
    QList<KVRBatchSearchRow> listRow;
    QString strKey;
};

// What one sent batch needs to prefill its records, one entry per row of the batch.
struct KVRBatchSearchParameter
{
    QStringList listLocation; // reverse geocoding: "lon,lat" as the row gave it
    QStringList listAddress;  // geocoding: the address without commas
    QStringList listCity;     // geocoding
};

// The request of one place search or POI capture. Tianditu reads strStart as the first record
// from 0, AMap as the page from 1; strMapBound is "w,s,e,n" for Tianditu and "w,n|e,s" (GCJ02)
// for AMap.
struct KVRSearchPostInfo
{
    QString strStart;
    QString strCount;
    QString strMapBound;
    QString strLevel;
    QString strKeyWord;
    QString strTypes;
    QString strKey;
    int nCount = 0;     // hits of the rectangle, known before the pages are fetched
    double dArea = 0.0; // area of the rectangle in square degrees
};

// A driving route request: positions as "lon,lat", the style as a decimal text.
struct KVRRoutePlanningParameter
{
    QString strOrig;
    QString strDest;
    QString strReserved; // not sent
    QString strStyle;
};

// One step of a planned route.
struct KVRRoutePlanningStep
{
    QString strGuide;
    QString strIndex; // the step's id plus one
    QString strStreetLatLon;
};

// A planned route.
struct KVRRoutePlanningResult
{
    QStringList listStreetName;
    QList<KVRRoutePlanningStep> listStep;
    QString strRouteLatLon;
    QString strDistance;
};

} // namespace KVR
