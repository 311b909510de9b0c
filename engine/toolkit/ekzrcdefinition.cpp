/*
 * Parses .zrc files into definitions and answers what a source is and where its tiles lie. Load
 * starts from the field defaults and overwrites them only with values that pass their checks, so a
 * damaged value does not spoil the rest. Get shares one parsed, constant definition per path
 * between threads. The query methods derive grid kind, folders, extension and urls from the stored
 * text on each call.
 */
#include "ekzrcdefinition.h"

#include <cmath>
#include <cstdlib>
#include <map>
#include <mutex>

#include "ekfile.h"
#include "ekmarkup.h"

namespace EKC {

namespace {

const int kMaxLevel = 30;

// The search restarts at the first child, so the order of elements in the file does not matter. An
// element that is present but empty gives "" and not the fallback.
EKString ChildText(EKMarkup& markup, const char* name, const EKString& fallback)
{
    markup.ResetChildPos();
    if (!markup.FindChildElem(name))
        return fallback;
    EKString text = markup.GetChildData();
    text.Trim();
    return text;
}

// Leaves value alone when the text is empty, does not start with a number or is not finite.
// Trailing text is tolerated: "12 deg" reads as 12.
void ReadDouble(EKMarkup& markup, const char* name, double& value)
{
    const EKString text = ChildText(markup, name, EKString());
    char* end = nullptr;
    const double d = std::strtod(text.Cstr(), &end);
    if (!text.IsEmpty() && end != text.Cstr() && std::isfinite(d))
        value = d;
}

void ReadInt(EKMarkup& markup, const char* name, int lo, int hi, int& value)
{
    double d = value;
    ReadDouble(markup, name, d);
    // Takes whole numbers within lo to hi: for 2 to 4096, "256.0" is accepted, while "256.5" and
    // "5000" leave the old value.
    if (d >= lo && d <= hi && d == std::floor(d))
        value = (int)d;
}

bool StartsWithNoCase(const EKString& text, const char* prefix)
{
    return text.Left((EKint)std::strlen(prefix)).CompareNoCase(prefix) == 0;
}

} // namespace

std::unique_ptr<EKZrcDefinition> EKZrcDefinition::Load(const EKString& path)
{
    EKMarkup markup;
    if (!markup.Load(path) || !markup.FindElem("DataDefine"))
        return nullptr;
    auto def = std::make_unique<EKZrcDefinition>();
    def->m_strPath = path;
    def->m_strVersion = ChildText(markup, "Version", def->m_strVersion);
    def->m_strName = ChildText(markup, "Name", def->m_strName);
    def->m_strGeoGridType = ChildText(markup, "GeoGridType", def->m_strGeoGridType);
    ReadInt(markup, "SampleSize", 2, 4096, def->m_nSampleSize);
    def->m_strDataVersion = ChildText(markup, "DataVersion", def->m_strDataVersion);
    def->m_strDataType = ChildText(markup, "DataType", def->m_strDataType);
    def->m_strTileRowDir = ChildText(markup, "TileRowDir", def->m_strTileRowDir);
    def->m_strLocalPath = ChildText(markup, "LocalPath", def->m_strLocalPath);
    def->m_strUrlParamOrder = ChildText(markup, "UrlParamOrder", def->m_strUrlParamOrder);
    def->m_strNetPath = ChildText(markup, "NetPath", def->m_strNetPath);
    def->m_strFileExt = ChildText(markup, "FileExt", def->m_strFileExt);
    ReadInt(markup, "BagSubRows", 1, 1 << 16, def->m_nBagSubRows);
    ReadInt(markup, "BagSubCols", 1, 1 << 16, def->m_nBagSubCols);
    markup.ResetChildPos();
    // After IntoElem the readers below search the children of Range, and OutOfElem undoes that
    // step.
    if (markup.FindChildElem("Range") && markup.IntoElem())
    {
        double west = def->m_dWest, east = def->m_dEast, south = def->m_dSouth, north = def->m_dNorth;
        ReadDouble(markup, "West", west);
        ReadDouble(markup, "East", east);
        ReadDouble(markup, "South", south);
        ReadDouble(markup, "North", north);
        // The four bounds are taken together or not at all. West 10 with East 5 also discards a
        // good South and North.
        if (west < east && south < north)
        {
            def->m_dWest = west;
            def->m_dEast = east;
            def->m_dSouth = south;
            def->m_dNorth = north;
        }
        int begin = def->m_nLevelBegin, end = def->m_nLevelEnd;
        ReadInt(markup, "LevelBegin", 0, kMaxLevel, begin);
        ReadInt(markup, "LevelEnd", 0, kMaxLevel, end);
        // Levels are checked as a pair too, apart from the bounds, so a bad box does not cost good
        // levels.
        if (begin <= end)
        {
            def->m_nLevelBegin = begin;
            def->m_nLevelEnd = end;
        }
        markup.OutOfElem();
    }
    return def;
}

// A parsed definition stays for the life of the process, so later edits to the file are not seen.
// A failed load is not remembered and is tried again on the next call.
std::shared_ptr<const EKZrcDefinition> EKZrcDefinition::Get(const EKString& path)
{
    static std::mutex s_mutex;
    static std::map<std::string, std::shared_ptr<const EKZrcDefinition>> s_parsed;
    const EKString key = EKFile::PreDealPath(path, 1);
    {
        std::lock_guard<std::mutex> lock(s_mutex);
        const auto found = s_parsed.find(key.Str());
        if (found != s_parsed.end())
            return found->second;
    }
    // Parsing runs outside the lock so that a slow file does not block other sources. Two threads
    // may then parse the same file.
    std::shared_ptr<const EKZrcDefinition> def(Load(path));
    if (!def)
        return nullptr;
    std::lock_guard<std::mutex> lock(s_mutex);
    // emplace keeps an entry that is already there, so both threads get the definition stored
    // first.
    return s_parsed.emplace(key.Str(), def).first->second;
}

EKZrcDefinition::GridKind EKZrcDefinition::GetGridKind() const
{
    // Type "8" is enough by itself, whatever the data type. Terrain may share this grid, so image
    // fetches test IsTerrain separately.
    if (m_strGeoGridType == "8")
        return EKZG_SYSTEM;
    if (m_strGeoGridType.CompareNoCase("WebMercatorWGS84") == 0 && m_strDataType.CompareNoCase("urlformat") == 0)
        return EKZG_WEB_MERCATOR;
    return EKZG_OTHER;
}

bool EKZrcDefinition::IsTerrain() const
{
    return IsBagTerrain() || IsPacketTerrain();
}

bool EKZrcDefinition::IsBagTerrain() const
{
    return m_strFileExt.CompareNoCase("gttz") == 0;
}

bool EKZrcDefinition::IsPacketTerrain() const
{
    return m_strFileExt.CompareNoCase("gett") == 0;
}

bool EKZrcDefinition::IsRowFromSouth() const
{
    return m_strTileRowDir.CompareNoCase("SouthToNorth") == 0;
}

// A relative LocalPath counts from the folder of the .zrc file. The closing "/" matters because
// callers append the tile path directly.
EKString EKZrcDefinition::GetLocalFolder() const
{
    if (m_strLocalPath.IsEmpty())
        return EKString();
    EKString folder = EKFile::GetAbsolutePath(EKFile::GetDir(m_strPath), m_strLocalPath);
    if (folder.Right(1) != "/")
        folder += "/";
    return folder;
}

// Any other scheme gives "", which callers take as a source without a server. Trailing slashes go
// because callers add their own.
EKString EKZrcDefinition::GetNetBase() const
{
    if (!StartsWithNoCase(m_strNetPath, "http://") && !StartsWithNoCase(m_strNetPath, "https://"))
        return EKString();
    EKString base = m_strNetPath;
    while (base.Right(1) == "/")
        base = base.Left(base.GetLength() - 1);
    return base;
}

// Lower case keeps "PNG" and "png" on the same cache file.
EKString EKZrcDefinition::GetCacheExt() const
{
    EKString ext = m_strFileExt;
    ext.MakeLower();
    // The extension ends a cache file name, so it may hold no separator.
    if (ext.IsEmpty() || ext.Find('/') >= 0 || ext.Find('\\') >= 0 || ext.Find("..") >= 0)
        return "tile";
    return ext;
}

// The comparisons with the bounds are strict, so a tile that only touches the range is not
// covered: with East at 10, a tile starting at 10 is out.
bool EKZrcDefinition::Covers(int level, double west, double south, double east, double north) const
{
    return level >= m_nLevelBegin && level <= m_nLevelEnd && west < m_dEast && east > m_dWest && south < m_dNorth &&
           north > m_dSouth;
}

// Each %d takes the next name of UrlParamOrder. With "Z,X,Y" and x 5, y 2, z 3, "%d/%d/%d" becomes
// "3/5/2". Any mismatch gives "", which FetchFile treats as no server.
EKString EKZrcDefinition::FormatXyzUrl(int x, int y, int z) const
{
    // GetNetBase only tests the scheme here; the template itself keeps its trailing slashes.
    const std::string tpl = GetNetBase().IsEmpty() ? std::string() : m_strNetPath.Str();
    const EKStrings order = m_strUrlParamOrder.Split(",");
    if (tpl.empty() || order.GetSize() != 3)
        return EKString();
    std::string url;
    int filled = 0;
    for (size_t i = 0; i < tpl.size(); ++i)
    {
        if (tpl[i] != '%')
        {
            url += tpl[i];
            continue;
        }
        // "%%" stands for a plain percent sign, as in printf.
        if (i + 1 < tpl.size() && tpl[i + 1] == '%')
        {
            url += '%';
            ++i;
            continue;
        }
        // The template is expanded by hand, so a stray "%", another conversion or a fourth %d ends
        // in "" instead of reaching a format call.
        if (i + 1 >= tpl.size() || tpl[i + 1] != 'd' || filled >= 3)
            return EKString();
        EKString name = order[filled++];
        name.Trim();
        // Tile numbers are not negative, so -1 can mark an unknown name.
        const int value = name.CompareNoCase("X") == 0 ? x : name.CompareNoCase("Y") == 0 ? y : name.CompareNoCase("Z") == 0 ? z : -1;
        if (value < 0)
            return EKString();
        url += std::to_string(value);
        ++i;
    }
    return filled == 3 ? EKString(url) : EKString();
}

} // namespace EKC
