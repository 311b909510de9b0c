/*
 * Loads a tiled feature cache into one in-memory feature list. The XML description gives the tile
 * folder, the extension and the row and column ranges of each level; the folders on disk are then
 * listed and matched against those ranges. Every matching tile is parsed, and one set of IDs
 * shared by all tiles and levels keeps a feature from being added twice.
 */
#include "ekfeaturecachedataset.h"

#include <cstdlib>
#include <memory>
#include <unordered_set>

#include "ekfeature.h"
#include "ekfeaturearray.h"
#include "ekfeaturelist.h"
#include "ekfile.h"
#include "ekmarkup.h"
#include "ektilefeatureparser.h"
#include "ekvectorsource.h"

namespace EKC {

namespace {

// The number a tile or row name stands for ("12" of "12.xft"), -1 when it is none.
int NameNumber(const EKString& name, const EKString& suffix)
{
    // For "12.xft" with suffix ".xft" the digits are "12" and the result is 12. The limit of nine
    // digits keeps the value at 999999999 or less, which fits an int.
    const EKString digits = name.Left(name.GetLength() - suffix.GetLength());
    if (digits.IsEmpty() || digits.GetLength() > 9 || name.Right(suffix.GetLength()) != suffix)
        return -1;
    for (int i = 0; i < digits.GetLength(); ++i)
        if (digits[i] < '0' || digits[i] > '9')
            return -1;
    return std::atoi(digits.Cstr());
}

int ChildInt(EKMarkup& markup, const char* name)
{
    // Searching from the first child each time makes the order of the elements irrelevant. A
    // missing element counts as 0.
    markup.ResetChildPos();
    return markup.FindChildElem(name) ? std::atoi(markup.GetChildData().Cstr()) : 0;
}

} // namespace

EKFeatureCacheDataset::EKFeatureCacheDataset(const EKString& dataPath)
    : EKFeatureDataset(dataPath, std::make_unique<EKVectorSource>())
{
    SetName(EKFile::GetTitle(dataPath));
}

// Succeeds once the description is read, even when no tile is found or some tiles cannot be
// parsed.
bool EKFeatureCacheDataset::Open(const EKString& path)
{
    EKMarkup markup;
    if (!markup.Load(path) || !markup.FindElem("DataDefine") || !markup.IntoElem())
    {
        EKFile::WriteLogInfo("EKFeatureCacheDataset: %s is no feature cache description", path.Cstr());
        return false;
    }
    const EKString folder = EKFile::GetDir(path);
    EKString local = folder;
    EKString ext = "xft";
    // Each search starts again from the first element, so FileExt, LocalPath and Levels may stand
    // in any order.
    markup.ResetMainPos();
    if (markup.FindElem("FileExt"))
    {
        EKString text = markup.GetData();
        text.Trim();
        // Stored without the dot, since the patterns below add it: ".xft" and "xft" both become
        // "xft".
        if (!text.IsEmpty())
            ext = text.Left(1) == "." ? text.Mid(1) : text;
    }
    markup.ResetMainPos();
    if (markup.FindElem("LocalPath"))
    {
        EKString text = markup.GetData();
        text.TrimRight();
        if (!text.IsEmpty())
            local = EKFile::GetFttpAbsolutePath(folder, text);
        // Level folders are appended directly to this path, so it has to end in a slash.
        if (local.Right(1) != "/")
            local += "/";
    }
    markup.ResetMainPos();
    // An empty list to add to: the source's own adding would number the features anew.
    if (!GetVectorSource()->GetAllFeature())
        GetVectorSource()->AddFeatures(EKFeatureArray());
    std::unordered_set<int64_t> ids;
    if (markup.FindElem("Levels") && markup.IntoElem())
    {
        while (markup.FindElem("LevelInfo"))
        {
            const int level = ChildInt(markup, "Level");
            const int beginCol = ChildInt(markup, "BeginCol"), endCol = ChildInt(markup, "EndCol");
            const int beginRow = ChildInt(markup, "BeginRow"), endRow = ChildInt(markup, "EndRow");
            // Missing bounds read as 0, so a level without any covers row 0 and column 0. A
            // reversed range skips this level and goes on with the next.
            if (level < 0 || endCol < beginCol || endRow < beginRow)
            {
                EKFile::WriteLogInfo("EKFeatureCacheDataset: level %d of %s is skipped", level, path.Cstr());
                continue;
            }
            // Only tiles on disk are looked at, so a wide level costs what it holds.
            EKString levelFolder;
            levelFolder.Format("%s%d/", local.Cstr(), level);
            const EKStrings rows = EKFile::ListFiles(levelFolder, "*", 2);
            for (int r = 0; r < rows.GetSize(); ++r)
            {
                const int row = NameNumber(rows[r], "");
                // Names that are no number give -1, which falls below any begin of 0 or more. With
                // rows 3 to 5, folder "4" is read while "6" and "tmp" are passed over.
                if (row < beginRow || row > endRow)
                    continue;
                const EKStrings tiles = EKFile::ListFiles(levelFolder + rows[r] + "/", "*." + ext, 1);
                for (int t = 0; t < tiles.GetSize(); ++t)
                {
                    const int col = NameNumber(tiles[t], "." + ext);
                    if (col < beginCol || col > endCol)
                        continue;
                    ReadTile(levelFolder + rows[r] + "/" + tiles[t], local, ids);
                }
            }
        }
        // Returns to the level entered by IntoElem above, keeping the two calls paired.
        markup.OutOfElem();
    }
    // Filling the list is loading, not editing, so the dataset starts out unmodified.
    SetModified(false);
    return true;
}

// Open must have created the feature list first, because features are added to it without a null
// check. A tile that cannot be parsed is skipped and not counted.
void EKFeatureCacheDataset::ReadTile(const EKString& tile, const EKString& dataDir, std::unordered_set<int64_t>& ids)
{
    EKFeatureList features;
    if (!EKTileFeatureParser::ReadTileXML(tile, features, dataDir))
        return;
    ++m_nTiles;
    for (auto pos = features.GetHeadPosition(); !features.IsEOF(pos);)
    {
        EKFeature* feature = features.GetNext(pos);
        // The insert reports true for a new ID only: if ID 7 is in two tiles, the copy read first
        // stays and the second is ignored.
        if (feature && ids.insert(feature->GetID()).second)
            GetAllFeature()->Add(feature);
    }
}

} // namespace EKC
