// EKTileFetcher: tiles of online sources described by ".zrc" files, through local and cache folders.
#pragma once

#include <atomic>
#include <vector>

#include "ekgefetcher.h"
#include "ekstring.h"
#include "ektime.h"

namespace EKC {

class EKRawData;
class EKZrcDefinition;

// Synchronous, thread-safe tile fetching. A tile is taken from the source's LocalPath folder,
// else from the memory cache (when m_sbMemCacheUsed), else from the disk cache below
// EKFile::m_strAppCachePath + "Tiles/<hash of the .zrc path>/", else requested once from the
// server and then kept in both caches. Tiles outside the source's range or levels are never
// requested. Every answer of true hands a new EKRawData (format ".png", ".jpeg", ".gif", ".bmp"
// sniffed from the bytes, or the source's extension for terrain) to the caller; false leaves
// out null. Failed requests are logged once per source, and queries never.
class EKTileFetcher
{
public:
    // A 256-tile memory cache in front of the disk cache; may be switched while workers fetch.
    static std::atomic<bool> m_sbMemCacheUsed;

    // Tile (level, row from the north, col) of the Web Mercator download grid: requested
    // directly from a Web Mercator source, resampled from the covering system tiles of a
    // type-8 source into a tileSize PNG. A terrain source gives false. A resampled tile is
    // delivered when at least one covering system tile arrived; *pComplete (when given) tells
    // whether all of them did, and is false whenever nothing was delivered.
    static bool FetchWMTile2(EKRawData*& out, const EKString& zrcPath, int col, int row, int level, int tileSize,
                             int timeoutSeconds, bool* pComplete = nullptr);
    // The same from the history imagery of date; type-8 sources only.
    static bool FetchGEHistoryTile(EKRawData*& out, const EKString& zrcPath, const EKTime& date, int col, int row,
                                   int level, int tileSize, int timeoutSeconds, bool* pComplete = nullptr);
    // One image tile (level, row, col) of a type-8 source's own grid.
    static bool FetchTile(EKRawData*& out, const EKString& zrcPath, int level, int row, int col);

    // The pieces the online layers build on. historyDate is "yyyyMMdd", or "" for current tiles.
    static bool FetchSystemTile(EKRawData*& out, const EKZrcDefinition& def, int level, int row, int col,
                                const EKString& historyDate, int timeoutSeconds);
    // XYZ tile (z, x, y counted from the north) of a Web Mercator source.
    static bool FetchXyzTile(EKRawData*& out, const EKZrcDefinition& def, int z, int x, int y, int timeoutSeconds);
    // Saved terrain bag (level, bag row, bag col) of a "gttz" source.
    static bool FetchTerrainBag(EKRawData*& out, const EKZrcDefinition& def, int level, int bagRow, int bagCol,
                                int timeoutSeconds);
    // Terrain packet of bag (bag level, row, col) of a "gett" source.
    static NetError FetchTerrainPacket(EKRawData*& out, const EKZrcDefinition& def, int bagLevel, int bagRow,
                                       int bagCol);
    // The history dates ("yyyyMMdd", oldest first) a type-8 source offers; false when unreachable.
    static bool FetchHistoryDates(const EKZrcDefinition& def, std::vector<EKString>& dates, int timeoutSeconds);
    // The dates of a "/history/dates" answer: lines of eight digits, sorted, each once.
    static void ParseHistoryDates(const unsigned char* pBytes, size_t nLength, std::vector<EKString>& dates);

    // "Tiles/<hash>/" below the cache folder for the source, with its trailing "/".
    static EKString GetCacheFolder(const EKZrcDefinition& def);
    // ".png", ".jpeg", ".gif", ".bmp" of the bytes; "" for none of them.
    static EKString SniffFormat(const unsigned char* pBytes, size_t nLength);
};

} // namespace EKC
