// EKUtility: small engine-wide services (display scaling, hash keys, text conversions, ticks,
// pyramid layouts and tile-cache descriptions).
#pragma once

#include <cstdint>

#include "ekarray.h"
#include "ekleveindexlinfo.h"
#include "ekrect.h"
#include "ekstring.h"
#include "ektilefiletype.h"

namespace EKC {

// Stateless helpers shared by the engine libraries.
class EKUtility
{
public:
    // v scaled from 96 dpi to the display's dpi along axis 0 (horizontal) or 1 (vertical);
    // 96 dpi until UpdateDevDPIScale is called.
    static double ComputeDevSize(double v, int axis);
    // The display's dots per inch; values of 0 or less are ignored.
    static void UpdateDevDPIScale(float dpiX, float dpiY);

    // 16 lower-case hex digits of the FNV-1a 64 hash of the text's bytes (a safe folder name).
    static EKString GetValidHashKey(const EKString& text);
    // <app data>/Orvanta/Temp/KMZ/<hash key of the path>/<complete base name of the KMZ>
    static EKString GetKMZFileTempDir(const EKString& kmzPath);

    // <?xml version="1.0" encoding="UTF-8"?>
    static EKString GetDefaultXmlFileHeader();
    static EKString GetXmlFileHeader();

    // The local code page is UTF-8, so these conversions hand the text back unchanged.
    static EKString DefaultToCharsetString(const EKString& text, int charset);
    static EKString UTF8ToDefaultString(const EKString& text);
    static EKString DefaultToUTF8String(const EKString& text);

    // The text without its "<![CDATA[" and "]]>" markers.
    static EKString DeleteCDATATag(const EKString& text);

    // Monotonic milliseconds.
    static uint64_t GetTickCount();

    // ---- pyramids, tile caches and terrain bags (bodies in ekutilitygrid.cpp) ----
    // Levels run from beginLevel to endLevel; an item is a tile, or a bag of bagRows × bagCols
    // tiles (bag index = tile index / bag size; sizes below 1 count as 1). Each level holds the
    // items from those of (west, south) to those of (east, north), inclusive.

    // Items of the system grid (EKMath::GetColFromLongitudeD for both axes).
    static uint64_t CalcKVLatLonGridTotalTiles(const EKRect2d& bounds, int beginLevel, int endLevel, int bagRows,
                                               int bagCols);
    // records[0 … endLevel]: each level's item rectangle and the offset of its first 12-byte
    // entry; the begin level's entries start at indexSizePos + 8, each further level after the
    // entries of the one before; records below the begin level are zero.
    static void CalcKVLatLonGridIndexLevelInfo(EKArray<EKLeveIndexlInfo>& records, const EKRect2d& bounds,
                                               int beginLevel, int endLevel, uint64_t indexSizePos, int bagRows,
                                               int bagCols);
    // The same on the Web Mercator grid, bounds in metres.
    static uint64_t CalcWebMecatorTotalTiles(const EKRect2d& bounds, int beginLevel, int endLevel, int bagRows,
                                             int bagCols);
    static void CalcWebMecatorIndexLevelInfo(EKArray<EKLeveIndexlInfo>& records, const EKRect2d& bounds,
                                             int beginLevel, int endLevel, uint64_t indexSizePos, int bagRows,
                                             int bagCols);

    // "jpeg", "bmp", "png", "zmq", "zbz" (no dot); "" for an unknown type.
    static EKString GetExtFromTileFileType(EKETileFileType type);
    // Any case, dot optional: "jpg"/"jpeg" 0, "bmp" 1, "png" 2, "zmq" 3, "zbz" 4, anything else 3.
    static EKETileFileType GetTileFileTypeFromExt(const EKString& ext);
    // Bands of the decoded tiles: 3, 3, 4, 4, 1 for types 0–4; 0 for an unknown type.
    static int GetBandCountFromTileFileType(EKETileFileType type);
    // Scale that maps heights up to maxAbs into 16-bit samples: 32000/maxAbs, or 1 when maxAbs
    // is below 1 (or not a number).
    static double CalcTerrainBagScale(double maxAbs);

    // The trimmed text of a PROJ.4 projection file ("+proj=…"); false (text untouched) for a
    // file that cannot be read or holds anything else, such as WKT.
    static bool ReadProjectFile(const EKString& path, EKString& text);
    // A ".zrp" pyramid whose header says terrain bags (tile file type 4).
    static bool IsDatasetSupportTerrain(const EKString& path);

    // Description of an image tile cache (".git") or a terrain cache (".gtt", FileExt "gttz"),
    // written to path; an empty netPath is written as one blank. False when it cannot be saved.
    static bool SaveGIT(const EKString& path, const EKSLevelBounds& levelBounds, const EKString& ext, int tileSize,
                        int version, const EKString& name, const EKString& localPath, const EKString& netPath);
    static bool SaveGTT(const EKString& path, const EKSLevelBounds& levelBounds, int tileSize, int bagRows,
                        int bagCols, int version, const EKString& name, const EKString& localPath,
                        const EKString& netPath);
};

} // namespace EKC
