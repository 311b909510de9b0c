// EKZrcDefinition: an online tile source as a ".zrc" file describes it.
#pragma once

#include <memory>

#include "ekrect.h"
#include "ekstring.h"

namespace EKC {

// The parsed "DataDefine" of a ".zrc": grid, addresses, file kind and range. Missing elements
// keep the defaults below. Instances are immutable once parsed and shared between threads.
class EKZrcDefinition
{
public:
    enum GridKind
    {
        EKZG_OTHER = 0,
        EKZG_WEB_MERCATOR = 1, // XYZ tiles from a printf template
        EKZG_SYSTEM = 8        // the longitude/latitude grid served as /tile/L/row/col
    };

    // Parses the file; null when it cannot be read or has no "DataDefine" root.
    static std::unique_ptr<EKZrcDefinition> Load(const EKString& path);
    // The parsed definition of path, parsed once per path and process; null as for Load.
    static std::shared_ptr<const EKZrcDefinition> Get(const EKString& path);

    EKString m_strPath;         // the .zrc file
    EKString m_strVersion;
    EKString m_strName;
    EKString m_strGeoGridType;
    int m_nSampleSize = 256;
    EKString m_strDataVersion;
    EKString m_strDataType;
    EKString m_strTileRowDir = "NorthToSouth";
    EKString m_strLocalPath;
    EKString m_strUrlParamOrder = "X,Y,Z";
    EKString m_strNetPath;
    EKString m_strFileExt;
    double m_dWest = -180.0;
    double m_dEast = 180.0;
    double m_dSouth = -90.0;
    double m_dNorth = 90.0;
    int m_nLevelBegin = 0;
    int m_nLevelEnd = 20;
    int m_nBagSubRows = 4;
    int m_nBagSubCols = 4;

    GridKind GetGridKind() const;
    // FileExt "gttz" or "gett", any case.
    bool IsTerrain() const;
    bool IsBagTerrain() const;    // "gttz"
    bool IsPacketTerrain() const; // "gett"
    // XYZ rows counted from the south ("SouthToNorth").
    bool IsRowFromSouth() const;
    // The local tile folder with its trailing "/", resolved against the .zrc's folder; "" when none.
    EKString GetLocalFolder() const;
    // NetPath without trailing "/" when it is an http or https address, else "".
    EKString GetNetBase() const;
    // FileExt in lower case, or "tile" when the definition names none (cache file names only).
    EKString GetCacheExt() const;
    // Whether tiles of the level exist and the (west, south, east, north) box meets the range.
    bool Covers(int level, double west, double south, double east, double north) const;
    // The XYZ template filled with x, y and z in UrlParamOrder order; "" when the template does
    // not hold exactly three "%d" and nothing else of printf's.
    EKString FormatXyzUrl(int x, int y, int z) const;
};

} // namespace EKC
