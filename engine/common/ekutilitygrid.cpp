// EKUtility: pyramid index layouts, tile file types, terrain bag scale, projection files and the
// tile-cache descriptions.
#include "ekutility.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

#include "ekfile.h"
#include "ekfstream.h"
#include "ekmarkup.h"
#include "ekmath.h"
#include "ekzrpheader.h"

namespace EKC {

namespace {

// Tile row and column of a point at a level.
typedef std::function<void(int& row, int& col, double x, double y, int level)> TileOfPoint;

// One level's item rectangle: the items of (left, bottom) to those of (right, top).
EKLeveIndexlInfo LevelItems(const TileOfPoint& tileOf, const EKRect2d& bounds, int level, int bagRows, int bagCols)
{
    // tileOf must give rows that do not fall from bottom to top and columns that do not fall from
    // left to right, because the first corner becomes the minimum and the second the maximum.
    int row0, col0, row1, col1;
    tileOf(row0, col0, bounds.left, bounds.bottom, level);
    tileOf(row1, col1, bounds.right, bounds.top, level);
    EKLeveIndexlInfo info;
    // Integer division turns a tile number into the number of the bag that holds it: with 16 rows
    // to a bag, tile rows 5 to 40 become item rows 0 to 2. The divisors must not be zero, which
    // both callers ensure first.
    info.rowMin = row0 / bagRows;
    info.colMin = col0 / bagCols;
    info.rowMax = row1 / bagRows;
    info.colMax = col1 / bagCols;
    return info;
}

uint64_t ItemCount(const EKLeveIndexlInfo& info)
{
    // Both ends are inclusive, so equal ends still mean one row or column, and only an inverted
    // rectangle is empty.
    if (info.rowMax < info.rowMin || info.colMax < info.colMin)
        return 0;
    // The ends are widened before the subtraction so that a wide range cannot overflow an int.
    // Rows 0 to 2 and columns 1 to 4 give 3 × 4 = 12 items.
    return (uint64_t)((int64_t)info.rowMax - info.rowMin + 1) * (uint64_t)((int64_t)info.colMax - info.colMin + 1);
}

uint64_t TotalItems(const TileOfPoint& tileOf, const EKRect2d& bounds, int beginLevel, int endLevel, int bagRows,
                    int bagCols)
{
    // A bag size of zero or less counts as 1, where an item is a single tile.
    bagRows = std::max(bagRows, 1);
    bagCols = std::max(bagCols, 1);
    uint64_t total = 0;
    // A negative begin level starts at 0, the end level is included, and a begin level above it
    // gives a total of 0.
    for (int level = std::max(beginLevel, 0); level <= endLevel; ++level)
        total += ItemCount(LevelItems(tileOf, bounds, level, bagRows, bagCols));
    return total;
}

// Lays the levels' index blocks one after another, 12 bytes to an item, and records where each
// begins. The array is indexed by level number itself, so entries below the begin level exist but
// are not filled in here.
void IndexLevelInfo(const TileOfPoint& tileOf, EKArray<EKLeveIndexlInfo>& records, const EKRect2d& bounds,
                    int beginLevel, int endLevel, uint64_t indexSizePos, int bagRows, int bagCols)
{
    bagRows = std::max(bagRows, 1);
    bagCols = std::max(bagCols, 1);
    records.RemoveAll();
    // The old records are already gone here, so a negative end level leaves the array empty.
    if (endLevel < 0)
        return;
    records.SetSize(endLevel + 1);
    // The first block starts 8 bytes after the index-size position. With that position at 180 it
    // starts at 188, and if the level has 12 items the next one starts at 188 + 144 = 332.
    uint64_t offset = indexSizePos + 8;
    for (int level = std::max(beginLevel, 0); level <= endLevel; ++level)
    {
        EKLeveIndexlInfo info = LevelItems(tileOf, bounds, level, bagRows, bagCols);
        // The record takes the running offset before this level's own size is added; a level
        // without items takes no space and shares its offset with the next one.
        info.offset = offset;
        offset += ItemCount(info) * 12;
        records[level] = info;
    }
}

void LatLonTile(int& row, int& col, double x, double y, int level)
{
    EKMath::CaclRowCol(row, col, x, y, level);
}

void WebMercatorTile(int& row, int& col, double x, double y, int level)
{
    row = EKMath::GetWebMecatorRow(y, level);
    col = EKMath::GetWebMecatorCol(x, level);
}

EKString FormatDouble(double value)
{
    // "%f" writes six decimals, so 116.5 becomes "116.500000" and finer digits are rounded off.
    EKString text;
    text.Format("%f", value);
    return text;
}

// The description's root with the elements that stand before "LocalPath".
void StartDescription(EKMarkup& xml, const EKString& name, int version, int tileSize)
{
    // The document is left inside "DataDefine", so a caller can add elements of its own before
    // FinishDescription closes it.
    xml.SetDoc(EKUtility::GetDefaultXmlFileHeader());
    xml.AddElem("DataDefine");
    xml.IntoElem();
    xml.AddElem("Name", name);
    xml.AddElem("Version", EKString::From(version));
    xml.AddElem("FileSize", EKString::From(tileSize));
}

// "LocalPath", "NetPath", "FileExt" and "Range", then the document is saved.
bool FinishDescription(EKMarkup& xml, const EKString& path, const EKSLevelBounds& levelBounds, const EKString& ext,
                       const EKString& localPath, const EKString& netPath)
{
    xml.AddElem("LocalPath", localPath);
    // An empty net path is written as a single space, so the element still has content.
    xml.AddElem("NetPath", netPath.IsEmpty() ? EKString(" ") : netPath);
    xml.AddElem("FileExt", ext);
    xml.AddElem("Range");
    xml.IntoElem();
    xml.AddElem("west", FormatDouble(levelBounds.bounds.left));
    xml.AddElem("east", FormatDouble(levelBounds.bounds.right));
    xml.AddElem("south", FormatDouble(levelBounds.bounds.bottom));
    xml.AddElem("north", FormatDouble(levelBounds.bounds.top));
    xml.AddElem("levelBegin", EKString::From(levelBounds.beginLevel));
    xml.AddElem("levelEnd", EKString::From(levelBounds.endLevel));
    // Two steps out match the two steps in: this one leaves "Range", the next leaves the
    // "DataDefine" that StartDescription entered.
    xml.OutOfElem();
    xml.OutOfElem();
    return xml.Save(path);
}

} // namespace

// For the same arguments, this total times 12 is the number of bytes that
// CalcKVLatLonGridIndexLevelInfo lays out, since both count the same item rectangles.
uint64_t EKUtility::CalcKVLatLonGridTotalTiles(const EKRect2d& bounds, int beginLevel, int endLevel, int bagRows,
                                               int bagCols)
{
    return TotalItems(LatLonTile, bounds, beginLevel, endLevel, bagRows, bagCols);
}

void EKUtility::CalcKVLatLonGridIndexLevelInfo(EKArray<EKLeveIndexlInfo>& records, const EKRect2d& bounds,
                                               int beginLevel, int endLevel, uint64_t indexSizePos, int bagRows,
                                               int bagCols)
{
    IndexLevelInfo(LatLonTile, records, bounds, beginLevel, endLevel, indexSizePos, bagRows, bagCols);
}

// Differs from the latitude/longitude form only in the tile function, so bounds must be in the
// units which the EKMath Web Mercator functions take.
uint64_t EKUtility::CalcWebMecatorTotalTiles(const EKRect2d& bounds, int beginLevel, int endLevel, int bagRows,
                                             int bagCols)
{
    return TotalItems(WebMercatorTile, bounds, beginLevel, endLevel, bagRows, bagCols);
}

void EKUtility::CalcWebMecatorIndexLevelInfo(EKArray<EKLeveIndexlInfo>& records, const EKRect2d& bounds,
                                             int beginLevel, int endLevel, uint64_t indexSizePos, int bagRows,
                                             int bagCols)
{
    IndexLevelInfo(WebMercatorTile, records, bounds, beginLevel, endLevel, indexSizePos, bagRows, bagCols);
}

EKString EKUtility::GetExtFromTileFileType(EKETileFileType type)
{
    switch (type)
    {
    case EKTFT_JPEG: return "jpeg";
    case EKTFT_BMP: return "bmp";
    case EKTFT_PNG: return "png";
    case EKTFT_ZMQ: return "zmq";
    case EKTFT_ZBZ: return "zbz";
    }
    // Reached by a value outside the named types, such as a number cast from a file header.
    return EKString();
}

// Takes the extension with or without its leading dot and in either case, so ".JPG" and "jpeg"
// both give EKTFT_JPEG. The way back through GetExtFromTileFileType then gives "jpeg", not "jpg".
EKETileFileType EKUtility::GetTileFileTypeFromExt(const EKString& ext)
{
    // The length is tested first so that an empty string is not indexed.
    EKString name = (ext.GetLength() > 0 && ext.GetAt(0) == '.') ? ext.Mid(1) : ext;
    name.MakeLower();
    if (name == "jpg" || name == "jpeg")
        return EKTFT_JPEG;
    if (name == "bmp")
        return EKTFT_BMP;
    if (name == "png")
        return EKTFT_PNG;
    if (name == "zbz")
        return EKTFT_ZBZ;
    // Besides "zmq" itself, an empty or unknown extension ends here too.
    return EKTFT_ZMQ;
}

int EKUtility::GetBandCountFromTileFileType(EKETileFileType type)
{
    switch (type)
    {
    case EKTFT_JPEG:
    case EKTFT_BMP: return 3;
    case EKTFT_PNG:
    case EKTFT_ZMQ: return 4;
    case EKTFT_ZBZ: return 1;
    }
    // No bands marks a value outside the named types.
    return 0;
}

// The factor brings the largest magnitude to 32000: 8000 gives 4, and 64000 gives 0.5.
double EKUtility::CalcTerrainBagScale(double maxAbs)
{
    // Written as a negated test so that NaN also gives 1.0; magnitudes below 1 are not stretched.
    if (!(maxAbs >= 1.0))
        return 1.0;
    return 32000.0 / maxAbs;
}

bool EKUtility::ReadProjectFile(const EKString& path, EKString& text)
{
    // Projection files are a line or two; anything far larger is not one.
    const long kMaxBytes = 1 << 20;
    FILE* file = std::fopen(path.Cstr(), "rb");
    if (!file)
        return false;
    std::string bytes;
    char buffer[4096];
    size_t n;
    // The size is tested after each read, so the loop stops soon after passing the limit and
    // leaves the string over it, which is how the check below knows. A file of exactly the limit
    // still passes.
    while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0 && (long)bytes.size() <= kMaxBytes)
        bytes.append(buffer, n);
    // fread ends alike on an error and at the end of the file; ferror tells them apart and must be
    // asked before the file is closed.
    const bool readOk = !std::ferror(file) && (long)bytes.size() <= kMaxBytes;
    std::fclose(file);
    if (!readOk)
        return false;

    EKString content(std::move(bytes));
    // Trimming comes first so that blank space before the definition does not fail the
    // first-character test.
    content.Trim();
    // Find also rules out empty content before GetAt(0) runs. The text must be a PROJ string
    // starting with "+"; text is assigned only once this has passed.
    if (content.Find("+proj=") < 0 || content.GetAt(0) != '+')
        return false;
    text = content;
    return true;
}

bool EKUtility::IsDatasetSupportTerrain(const EKString& path)
{
    // The extension is compared with its dot and without regard to case, and other files are
    // turned away unopened.
    if (EKFile::GetExt(path).CompareNoCase(".zrp") != 0)
        return false;
    EKFStream stream;
    if (!stream.Open(path, EKStreamRead))
        return false;
    EKZRPHeader header;
    const bool loaded = header.Load(stream);
    stream.Close();
    // Only the tile type decides, so the header's levels and bounds need no check here.
    return loaded && header.GetTileFileType() == EKTFT_ZBZ;
}

bool EKUtility::SaveGIT(const EKString& path, const EKSLevelBounds& levelBounds, const EKString& ext, int tileSize,
                        int version, const EKString& name, const EKString& localPath, const EKString& netPath)
{
    EKMarkup xml;
    StartDescription(xml, name, version, tileSize);
    return FinishDescription(xml, path, levelBounds, ext, localPath, netPath);
}

bool EKUtility::SaveGTT(const EKString& path, const EKSLevelBounds& levelBounds, int tileSize, int bagRows,
                        int bagCols, int version, const EKString& name, const EKString& localPath,
                        const EKString& netPath)
{
    EKMarkup xml;
    StartDescription(xml, name, version, tileSize);
    // The bag shape goes between "FileSize" and "LocalPath", which is why the description is
    // written in two halves.
    xml.AddElem("BagSubRows", EKString::From(bagRows));
    xml.AddElem("BagSubCols", EKString::From(bagCols));
    return FinishDescription(xml, path, levelBounds, "gttz", localPath, netPath);
}

} // namespace EKC
