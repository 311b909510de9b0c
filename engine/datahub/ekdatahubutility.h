// EKDataHubUtility: vector operations delegated to the GDAL vector plug-in, and SRS conversions.
#pragma once

#include "ekstring.h"

namespace EKC {

class EKFeature;
class EKFeatureList;

// Static services. The vector operations hand their work to the accessor plug-in of ".shp"
// and delete it afterwards; codes are the plug-in's (3 = pieces added), 0 when nothing could
// be asked. The SRS conversions answer "" when there is nothing to convert.
class EKDataHubUtility
{
public:
    // Cuts the polygon feature (geometry 303) with the line feature (302); the pieces go to result.
    static void EKLineClipPolygon(EKFeature* pLineFeature, EKFeature* pPolygonFeature, EKFeatureList& result, int& code);
    // Union of two polygon features (303 each); the outline goes to result.
    static void PolygonUnionPolygon(EKFeature* pA, EKFeature* pB, EKFeatureList& result, int& code);
    // Contour lines of the DEM every interval, written to out (format by its extension). progress
    // is stored with relaxed atomic stores (read it with EKReadProgress) and ends at 1.
    static void EKGenerateContourFromDem(EKString dem, EKString out, float& progress, float interval);

    // PROJ.4 text of an EPSG code, in the traditional longitude-first axis order.
    static EKString ConvertEPSGToProj4(int code);
    // PROJ.4 text of an ESRI ".prj" file.
    static EKString ConvertEsriPrjFileToProj4(const EKString& path);
    // PROJ.4 text of a data file's own SRS (raster, else the first vector layer having one), else
    // of its ".prj" sidecar.
    static EKString GetProj4FromDataFile(const EKString& path);
};

} // namespace EKC
