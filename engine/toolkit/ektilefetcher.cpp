/*
 * Maps a tile address of a source to its bytes. The public fetch methods check grid kind, indices
 * and range, then build one relative path and one url and hand both to FetchFile, which tries the
 * places in order and stops at the first hit. A Web Mercator request on a system-grid source goes
 * another way: FetchWM reaches ResampleWMTile, which collects system tiles through FetchSystemTile
 * into an EKTileMosaic and encodes the result as PNG. The memory cache and the set of logged
 * sources are shared by the whole process, each behind its own mutex.
 */
#include "ektilefetcher.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <list>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>

#include "ekfile.h"
#include "ekimgutility.h"
#include "ekmath.h"
#include "eknetgetch.h"
#include "ekrawdata.h"
#include "ekrawdatatypecachemanager.h"
#include "ekterraintilebag.h"
#include "ektilemosaic.h"
#include "ekutility.h"
#include "ekzrcdefinition.h"

namespace EKC {

std::atomic<bool> EKTileFetcher::m_sbMemCacheUsed{true};

namespace {

// Used by the calls that take no timeout, and by FetchFile when the caller passes zero or less.
const int kDefaultTimeoutSeconds = 10;
// A limit on the number of entries, whatever their size in bytes.
const size_t kMemTiles = 256;
const double kPi = 3.14159265358979323846;

// The bytes of recently fetched tiles by cache path; most recent first.
class TileMemCache
{
public:
    // A hit also moves the entry to the front, so eviction from the back drops the tile unused for
    // longest. The bytes are copied out under the lock, so a later eviction cannot touch the
    // caller's copy.
    bool Get(const std::string& key, std::string& bytes)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_index.find(key);
        if (found == m_index.end())
            return false;
        // splice relinks the node without moving it, so the iterator stored in m_index stays
        // valid.
        m_entries.splice(m_entries.begin(), m_entries, found->second);
        bytes = *found->second->second;
        return true;
    }

    void Put(const std::string& key, const unsigned char* pBytes, size_t nLength)
    {
        // The copy is made before the lock is taken, so other threads wait only for the list and
        // map work.
        auto bytes = std::make_shared<const std::string>((const char*)pBytes, nLength);
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto found = m_index.find(key);
        // The old node must go first. If it stayed in the list, its later eviction would erase the
        // index entry that by then belongs to the new node.
        if (found != m_index.end())
            m_entries.erase(found->second);
        m_entries.emplace_front(key, std::move(bytes));
        m_index[key] = m_entries.begin();
        // With 256 entries held, a new key makes 257 and one entry is dropped from the back.
        while (m_entries.size() > kMemTiles)
        {
            // The index is erased first because its key is read from the node that pop_back
            // destroys.
            m_index.erase(m_entries.back().first);
            m_entries.pop_back();
        }
    }

    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.clear();
        m_index.clear();
    }

private:
    // A std::list is needed here: its iterators survive inserts, moves and erasures of other
    // nodes, and m_index stores such iterators.
    typedef std::list<std::pair<std::string, std::shared_ptr<const std::string>>> Entries;
    std::mutex m_mutex;
    Entries m_entries;
    std::unordered_map<std::string, Entries::iterator> m_index;
};

// Built on first use; the language makes that initialization safe when several threads arrive
// together.
TileMemCache& MemCache()
{
    static TileMemCache s_cache;
    return s_cache;
}

EKString TilesRoot()
{
    return EKFile::m_strAppCachePath + "Tiles/";
}

// "Clear cache" empties the memory tiles and the whole tile folder.
void RegisterClearHandler()
{
    // FetchFile calls this on each fetch, so the flag keeps the handler from being added again and
    // again.
    static std::once_flag s_once;
    std::call_once(s_once, [] {
        m_gRawDataTypeCacheManager.AddClearHandler([] {
            MemCache().Clear();
            EKFile::RmDir(TilesRoot());
        });
    });
}

// Logs a source's failed requests once per process, so a missing server costs one line.
void LogSourceFailure(const EKZrcDefinition& def, const char* what)
{
    // The lock covers only the lookup and is released before the log is written. The key is the
    // .zrc path alone, so a logged tile failure also silences a later history dates failure of the
    // same source.
    static std::mutex s_mutex;
    static std::set<std::string> s_logged;
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        if (!s_logged.insert(def.m_strPath.Str()).second)
            return;
    }
    EKFile::WriteLogInfo("EKTileFetcher: %s of %s cannot be fetched from %s", what, def.m_strPath.Cstr(),
                         EKNetGetch::HideUrlSecrets(def.m_strNetPath).Cstr());
}

// Copies the bytes, so the result does not depend on the caller's buffer. The caller owns the
// returned object.
EKRawData* NewRawData(const unsigned char* pBytes, size_t nLength, const EKString& format)
{
    auto data = std::make_unique<EKRawData>();
    data->SetDataCopy(pBytes, (unsigned int)nLength);
    data->SetFormat(format);
    return data.release();
}

// Terrain takes its format from the definition, for example ".gttz"; an image is judged by its
// bytes, even when FileExt says otherwise.
EKString FormatOf(const EKZrcDefinition& def, const unsigned char* pBytes, size_t nLength)
{
    if (def.IsTerrain())
        return "." + def.GetCacheExt();
    return EKTileFetcher::SniffFormat(pBytes, nLength);
}

// Whether the bytes of a disk-cache entry are a whole tile. Entries are written without a sync,
// so a crash can leave one empty or cut short; image tiles must end the way their format ends.
bool IsWholeCacheEntry(const EKZrcDefinition& def, const std::vector<unsigned char>& bytes)
{
    if (bytes.empty())
        return false;
    // A bag is proved by loading it on trial. Packet terrain has no such test here and passes once
    // it is not empty.
    if (def.IsTerrain())
        return !def.IsBagTerrain() || EKTerrainTileBag().Load(bytes.data(), (uint32_t)std::min<size_t>(bytes.size(), UINT32_MAX));
    const EKString format = EKTileFetcher::SniffFormat(bytes.data(), bytes.size());
    const size_t n = bytes.size();
    const unsigned char* end = bytes.data() + n;
    // A PNG closes with the IEND chunk: 4 bytes of length, 4 of type, 4 of checksum. The type
    // therefore starts 8 bytes before the end, and 20 is the 8-byte signature plus this 12-byte
    // chunk.
    if (format == ".png")
        return n >= 20 && std::memcmp(end - 8, "IEND", 4) == 0;
    // FF D9 is the JPEG end-of-image marker.
    if (format == ".jpeg")
        return n >= 4 && end[-2] == 0xFF && end[-1] == 0xD9;
    // 3B is the GIF trailer byte.
    if (format == ".gif")
        return end[-1] == 0x3B;
    // Bytes 2 to 5 hold the file size, low byte first. With 36 00 03 00 the header claims 196662
    // bytes, so an entry of 100000 bytes counts as cut short.
    if (format == ".bmp")
        return n >= 6 && (uint32_t(bytes[2]) | uint32_t(bytes[3]) << 8 | uint32_t(bytes[4]) << 16 |
                          uint32_t(bytes[5]) << 24) <= n;
    // Other images the engine reads have no cheap end to check; bytes of no known kind go.
    return !EKImgUtility::SniffImageFormat(bytes.data(), n).IsEmpty();
}

// The file relPath of the source: local folder, memory cache, disk cache, then url.
NetError FetchFile(EKRawData*& out, const EKZrcDefinition& def, const EKString& relPath, const EKString& url,
                   int timeoutSeconds)
{
    // Cleared first, so each return other than EKNE_OK leaves the caller with null.
    out = nullptr;
    RegisterClearHandler();
    std::vector<unsigned char> bytes;
    const EKString local = def.GetLocalFolder();
    // A local file that is absent, unreadable or empty falls through to the caches. One that is
    // used is not copied into them, so a changed local file shows on the next fetch.
    if (!local.IsEmpty() && EKFile::IsExist(local + relPath) && EKFile::ReadAll(local + relPath, bytes) && !bytes.empty())
    {
        out = NewRawData(bytes.data(), bytes.size(), FormatOf(def, bytes.data(), bytes.size()));
        return EKNE_OK;
    }
    // This path is the disk file name and the memory key at once, so both caches speak of the same
    // tile.
    const EKString cachePath = EKTileFetcher::GetCacheFolder(def) + relPath;
    std::string memBytes;
    if (EKTileFetcher::m_sbMemCacheUsed && MemCache().Get(cachePath.Str(), memBytes))
    {
        const auto* p = (const unsigned char*)memBytes.data();
        out = NewRawData(p, memBytes.size(), FormatOf(def, p, memBytes.size()));
        return EKNE_OK;
    }
    const bool cached = EKFile::IsExist(cachePath) && EKFile::ReadAll(cachePath, bytes);
    if (cached && IsWholeCacheEntry(def, bytes))
    {
        // A disk hit is lifted into memory, so the next request for it skips the file read and the
        // check.
        if (EKTileFetcher::m_sbMemCacheUsed)
            MemCache().Put(cachePath.Str(), bytes.data(), bytes.size());
        out = NewRawData(bytes.data(), bytes.size(), FormatOf(def, bytes.data(), bytes.size()));
        return EKNE_OK;
    }
    // A broken entry counts as missing: it goes, and the tile is fetched again.
    if (cached)
        EKFile::Delete(cachePath);
    // A source without a server ends here: it can still answer from its folder and the caches, and
    // a miss is no data rather than a failure.
    if (url.IsEmpty())
        return EKNE_NO_DATA;

    auto data = std::make_unique<EKRawData>();
    int curlCode = 0;
    const int status = EKNetGetch::RequestDataWithCurlCode(*data, url, timeoutSeconds > 0 ? timeoutSeconds : kDefaultTimeoutSeconds,
                                                           curlCode);
    // 404 means the server has no such tile. It is not logged as a failure and nothing is
    // remembered, so the next request asks again.
    if (status == 404)
        return EKNE_NO_DATA;
    if (status != 0)
    {
        LogSourceFailure(def, "tiles");
        // Only a negative status together with a curl code that IsUnreachable accepts reports the
        // server as unreachable; other errors are plain failures.
        return status < 0 && EKNetGetch::IsUnreachable(curlCode) ? EKNE_UNREACHABLE : EKNE_FAILED;
    }
    // The outcome of the disk write is not looked at, so a full or read-only disk costs the cache
    // entry but not the tile.
    if (EKFile::MkDir(EKFile::GetDir(cachePath)))
        EKFile::WriteDisposable(cachePath, data->GetData(), data->GetSize());
    if (EKTileFetcher::m_sbMemCacheUsed)
        MemCache().Put(cachePath.Str(), data->GetData(), data->GetSize());
    data->SetFormat(FormatOf(def, data->GetData(), data->GetSize()));
    out = data.release();
    return EKNE_OK;
}

// Level 3, row 2, col 5 with "png" gives "3/2/5.png". The row comes before the column, for image
// and terrain files alike.
EKString TilePath(int level, int row, int col, const EKString& ext)
{
    EKString path;
    path.Format("%d/%d/%d.%s", level, row, col, ext.Cstr());
    return path;
}

// A level has 2^level rows and columns, so level 3 allows 0 to 7. The shift is done in 64 bits,
// and the cap of 30 keeps each valid index within an int.
bool ValidTile(int level, int row, int col)
{
    return level >= 0 && level <= 30 && row >= 0 && col >= 0 && (int64_t)row < (int64_t(1) << level) &&
           (int64_t)col < (int64_t(1) << level);
}

// Gives the eight digits that FetchSystemTile insists on: 5 March 2019 becomes "20190305".
EKString DateText(const EKTime& date)
{
    EKString text;
    text.Format("%04d%02d%02d", date.GetYear(), date.GetMonth(), date.GetDay());
    return text;
}

// Longitude and latitude (degrees) of Web Mercator metres.
void MetresToDegrees(double x, double y, double& lon, double& lat)
{
    // The point comes back in radians, longitude in x and latitude in y, hence the scaling below.
    const EKPoint2d p = EKMath::WebMecator2LatLon(x, y);
    lon = p.x * 180.0 / kPi;
    lat = p.y * 180.0 / kPi;
}

// The Web Mercator tile resampled from the level-z system tiles that cover it.
// complete tells whether every covering system tile arrived (the missing ones stay transparent).
bool ResampleWMTile(EKRawData*& out, const EKZrcDefinition& def, int z, int x, int y, const EKString& historyDate,
                    int tileSize, int timeoutSeconds, bool& complete)
{
    const EKRect2d metres = EKMath::CalcWMTileBounds(z, y, x, 0);
    double west = 0, south = 0, east = 0, north = 0;
    MetresToDegrees(metres.left, metres.bottom, west, south);
    MetresToDegrees(metres.right, metres.top, east, north);
    // Width of a system tile in degrees. A Web Mercator tile of the same level is equally wide, 90
    // degrees at level 2, so a single column covers it.
    const double s = 360.0 / double(int64_t(1) << z);
    // The column is looked up at the middle of the tile, since rounding at the west edge could
    // pick its neighbour.
    const int col = EKMath::GetColFromLongitudeD(west + s * 0.5, s);
    // Web Mercator rows do not line up with rows of equal latitude, so the tile may straddle a row
    // border. The range runs from the south edge to just below the north edge.
    const int firstRow = EKMath::GetRowFromLatitudeD(south, s);
    const int lastRow = EKMath::GetRowFromLatitudeD(std::nextafter(north, south), s);
    EKTileMosaic mosaic;
    complete = true;
    for (int row = firstRow; row <= lastRow; ++row)
    {
        EKRawData* pTile = nullptr;
        // A missing row does not end the work; the others are still placed and only complete is
        // cleared.
        if (!EKTileFetcher::FetchSystemTile(pTile, def, z, row, col, historyDate, timeoutSeconds))
        {
            complete = false;
            continue;
        }
        // FetchSystemTile hands over ownership, and the mosaic keeps its own decoded image, so the
        // bytes can go after each turn.
        std::unique_ptr<EKRawData> tile(pTile);
        mosaic.AddTile(*tile, EKMath::CalcTileBounds(z, row, col));
    }
    if (mosaic.IsEmpty())
    {
        complete = false;
        return false;
    }
    // A size outside 1 to 4096 falls back to 256 rather than being clamped, so 5000 gives 256.
    const int size = tileSize > 0 && tileSize <= 4096 ? tileSize : 256;
    // Fractions are applied in metres and only then turned into degrees, the plane of the mosaic's
    // bounds. Interpolating latitude directly would shift the rows, because Mercator y is not
    // linear in latitude.
    const auto image = mosaic.Render(size, size, [&](double fx, double fy, double& px, double& py) {
        MetresToDegrees(metres.left + fx * metres.Width(), metres.bottom + fy * metres.Height(), px, py);
        return true;
    });
    unsigned char* pPng = nullptr;
    unsigned int nPng = 0;
    if (!image || !EKImgUtility::SaveImageToMemory(image.get(), pPng, nPng, ".png"))
    {
        complete = false;
        return false;
    }
    out = new EKRawData;
    out->SetData(pPng, nPng);
    out->SetFormat(".png");
    return true;
}

bool FetchWMInto(EKRawData*& out, const EKString& zrcPath, int col, int row, int level, const EKString& historyDate,
                 int tileSize, int timeoutSeconds, bool& complete)
{
    const std::shared_ptr<const EKZrcDefinition> def = EKZrcDefinition::Get(zrcPath);
    if (!def || def->IsTerrain() || !ValidTile(level, row, col))
        return false;
    switch (def->GetGridKind())
    {
    case EKZrcDefinition::EKZG_WEB_MERCATOR:
        // A source of the download grid answers with the whole tile or nothing.
        complete = true;
        // A history date on a Web Mercator source is refused, since only the system grid has a
        // history path.
        return historyDate.IsEmpty() && EKTileFetcher::FetchXyzTile(out, *def, level, col, row, timeoutSeconds);
    case EKZrcDefinition::EKZG_SYSTEM:
        return ResampleWMTile(out, *def, level, col, row, historyDate, tileSize, timeoutSeconds, complete);
    default:
        return false;
    }
}

bool FetchWM(EKRawData*& out, const EKString& zrcPath, int col, int row, int level, const EKString& historyDate,
             int tileSize, int timeoutSeconds, bool* pComplete)
{
    out = nullptr;
    bool complete = false;
    const bool fetched = FetchWMInto(out, zrcPath, col, row, level, historyDate, tileSize, timeoutSeconds, complete);
    // FetchWMInto sets complete before it knows whether a Web Mercator fetch succeeds, so the flag
    // counts only together with fetched.
    if (pComplete)
        *pComplete = fetched && complete;
    return fetched;
}


} // namespace

EKString EKTileFetcher::SniffFormat(const unsigned char* pBytes, size_t nLength)
{
    const EKString ext = EKImgUtility::SniffImageFormat(pBytes, nLength);
    // The engine's "jpg" becomes ".jpeg", the spelling that IsWholeCacheEntry compares with.
    if (ext == "jpg")
        return ".jpeg";
    if (ext == "png" || ext == "gif" || ext == "bmp")
        return "." + ext;
    // Other image kinds that SniffImageFormat knows also end here, so their EKRawData carries an
    // empty format.
    return EKString();
}

// The folder hangs on the .zrc path and not on its content, so tiles cached earlier are still
// served after NetPath in that file changes.
EKString EKTileFetcher::GetCacheFolder(const EKZrcDefinition& def)
{
    return TilesRoot() + EKUtility::GetValidHashKey(def.m_strPath) + "/";
}

bool EKTileFetcher::FetchWMTile2(EKRawData*& out, const EKString& zrcPath, int col, int row, int level, int tileSize,
                                 int timeoutSeconds, bool* pComplete)
{
    return FetchWM(out, zrcPath, col, row, level, EKString(), tileSize, timeoutSeconds, pComplete);
}

bool EKTileFetcher::FetchGEHistoryTile(EKRawData*& out, const EKString& zrcPath, const EKTime& date, int col, int row,
                                       int level, int tileSize, int timeoutSeconds, bool* pComplete)
{
    // Both outputs are set here because the early return below never reaches FetchWM, which would
    // otherwise set them.
    out = nullptr;
    if (pComplete)
        *pComplete = false;
    const std::shared_ptr<const EKZrcDefinition> def = EKZrcDefinition::Get(zrcPath);
    if (!def || def->GetGridKind() != EKZrcDefinition::EKZG_SYSTEM)
        return false;
    return FetchWM(out, zrcPath, col, row, level, DateText(date), tileSize, timeoutSeconds, pComplete);
}

bool EKTileFetcher::FetchTile(EKRawData*& out, const EKString& zrcPath, int level, int row, int col)
{
    out = nullptr;
    const std::shared_ptr<const EKZrcDefinition> def = EKZrcDefinition::Get(zrcPath);
    // An unreadable .zrc file gives a null definition and so false.
    return def && FetchSystemTile(out, *def, level, row, col, EKString(), kDefaultTimeoutSeconds);
}

bool EKTileFetcher::FetchSystemTile(EKRawData*& out, const EKZrcDefinition& def, int level, int row, int col,
                                    const EKString& historyDate, int timeoutSeconds)
{
    out = nullptr;
    if (def.GetGridKind() != EKZrcDefinition::EKZG_SYSTEM || def.IsTerrain() || !ValidTile(level, row, col))
        return false;
    const EKRect2d b = EKMath::CalcTileBounds(level, row, col);
    // Checked before FetchFile, so a tile outside the range is not looked up in the local folder
    // or the caches either.
    if (!def.Covers(level, b.left, b.bottom, b.right, b.top))
        return false;
    const EKString base = def.GetNetBase();
    EKString relPath = TilePath(level, row, col, def.GetCacheExt());
    EKString url;
    if (historyDate.IsEmpty())
    {
        if (!base.IsEmpty())
            url.Format("%s/tile/%d/%d/%d", base.Cstr(), level, row, col);
    }
    else
    {
        // The date becomes part of a file path and of a url, so it must be exactly eight digits;
        // this keeps separators out of both.
        if (historyDate.GetLength() != 8 || historyDate.Str().find_first_not_of("0123456789") != std::string::npos)
            return false;
        // History tiles get their own branch, such as "history/20190305/3/2/5.png", so they cannot
        // be mistaken for current tiles in the folder or the caches.
        relPath = "history/" + historyDate + "/" + relPath;
        if (!base.IsEmpty())
            url.Format("%s/history/%s/%d/%d/%d", base.Cstr(), historyDate.Cstr(), level, row, col);
    }
    return FetchFile(out, def, relPath, url, timeoutSeconds) == EKNE_OK;
}

bool EKTileFetcher::FetchXyzTile(EKRawData*& out, const EKZrcDefinition& def, int z, int x, int y, int timeoutSeconds)
{
    out = nullptr;
    // ValidTile takes row before column, hence y before x.
    if (def.GetGridKind() != EKZrcDefinition::EKZG_WEB_MERCATOR || def.IsTerrain() || !ValidTile(z, y, x))
        return false;
    const EKRect2d metres = EKMath::CalcWMTileBounds(z, y, x, 0);
    double west = 0, south = 0, east = 0, north = 0;
    MetresToDegrees(metres.left, metres.bottom, west, south);
    MetresToDegrees(metres.right, metres.top, east, north);
    if (!def.Covers(z, west, south, east, north))
        return false;
    // The flip comes after the range check, which works with y from the north. At z 3, y 2 becomes
    // 7 - 2 = 5, and that row names both the file and the url.
    const int sourceRow = def.IsRowFromSouth() ? int((int64_t(1) << z) - 1 - y) : y;
    return FetchFile(out, def, TilePath(z, sourceRow, x, def.GetCacheExt()), def.FormatXyzUrl(x, sourceRow, z),
                     timeoutSeconds) == EKNE_OK;
}

bool EKTileFetcher::FetchTerrainBag(EKRawData*& out, const EKZrcDefinition& def, int level, int bagRow, int bagCol,
                                    int timeoutSeconds)
{
    out = nullptr;
    if (!def.IsBagTerrain() || level < def.m_nLevelBegin || level > def.m_nLevelEnd || level > 30 || bagRow < 0 ||
        bagCol < 0)
        return false;
    // The same text serves as cache path and as url tail, for example "5/1/2.gttz". The server
    // must therefore lay out its bags as the cache does.
    const EKString relPath = TilePath(level, bagRow, bagCol, "gttz");
    const EKString base = def.GetNetBase();
    return FetchFile(out, def, relPath, base.IsEmpty() ? EKString() : base + "/" + relPath, timeoutSeconds) == EKNE_OK;
}

// Returns the NetError itself, so the caller can tell a packet that does not exist from a server
// that cannot be reached. A wrong kind of source or a bad address counts as no data.
NetError EKTileFetcher::FetchTerrainPacket(EKRawData*& out, const EKZrcDefinition& def, int bagLevel, int bagRow,
                                           int bagCol)
{
    out = nullptr;
    if (!def.IsPacketTerrain() || !ValidTile(bagLevel, bagRow, bagCol))
        return EKNE_NO_DATA;
    const EKString base = def.GetNetBase();
    EKString url;
    if (!base.IsEmpty())
        url.Format("%s/terrain/%d/%d/%d", base.Cstr(), bagLevel, bagRow, bagCol);
    return FetchFile(out, def, TilePath(bagLevel, bagRow, bagCol, "gett"), url, kDefaultTimeoutSeconds);
}

bool EKTileFetcher::FetchHistoryDates(const EKZrcDefinition& def, std::vector<EKString>& dates, int timeoutSeconds)
{
    dates.clear();
    const EKString base = def.GetNetBase();
    if (def.GetGridKind() != EKZrcDefinition::EKZG_SYSTEM || base.IsEmpty())
        return false;
    EKRawData data;
    int curlCode = 0;
    // Goes straight to the network without FetchFile, so the list is fresh on each call and is not
    // there when offline.
    if (EKNetGetch::RequestDataWithCurlCode(data, base + "/history/dates", timeoutSeconds, curlCode) != 0)
    {
        LogSourceFailure(def, "history dates");
        return false;
    }
    ParseHistoryDates(data.GetData(), data.GetSize(), dates);
    // True means that the server answered; dates may still be empty.
    return true;
}

void EKTileFetcher::ParseHistoryDates(const unsigned char* pBytes, size_t nLength, std::vector<EKString>& dates)
{
    dates.clear();
    // A null pointer is read as empty text, which gives no dates.
    const std::string text((const char*)pBytes, pBytes ? nLength : 0);
    size_t pos = 0;
    while (pos < text.size())
    {
        size_t end = text.find('\n', pos);
        // The last line may lack its line break.
        if (end == std::string::npos)
            end = text.size();
        EKString line(text.substr(pos, end - pos));
        line.Trim();
        // Blank lines and lines of other text are skipped without failing the whole answer.
        if (line.GetLength() == 8 && line.Str().find_first_not_of("0123456789") == std::string::npos)
            dates.push_back(line);
        pos = end + 1;
    }
    // With eight digits, year first, text order is date order: "20181231" sorts before "20190305".
    auto less = [](const EKString& a, const EKString& b) { return a.Str() < b.Str(); };
    auto same = [](const EKString& a, const EKString& b) { return a.Str() == b.Str(); };
    std::sort(dates.begin(), dates.end(), less);
    // unique drops only equal neighbours, so the sort must come first.
    dates.erase(std::unique(dates.begin(), dates.end(), same), dates.end());
}

} // namespace EKC
