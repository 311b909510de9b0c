// EKFeatureCacheDescription: the "FeatureCache" description shared by the model and marker caches.
#pragma once

#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "ekdatapumpassistant.h"
#include "ekgeobbox.h"
#include "ekgridlevelinfo.h"
#include "ekstring.h"

namespace EKC {

// The XML description of a feature tile cache and the state it records: the highest feature
// ID, the tile folder ("LocalPath"), the range with its first and last level, and the tiles of
// every level. Tiles lie at "<local>/<level>/<row>/<col>.<ext>". Stored form, root "DataDefine":
//   Type "FeatureCache", Name, Version, MaxID, FileExt, LocalPath ("./" = beside the
//   description), NetPath, Range (West, East, South, North, MinZ, MaxZ "%f"; BeginLevel,
//   EndLevel "%d") and, after the first save, Levels (Count, then one LevelInfo with Level,
//   BeginCol, EndCol, BeginRow, EndRow per level).
// Nothing is added to a cache until Open succeeded, so tiles never land at a path made from an
// empty local folder.
class EKFeatureCacheDescription
{
public:
    EKFeatureCacheDescription();

    void SetPath(const EKString& path) { m_strPath = path; }
    const EKString& GetPath() const { return m_strPath; }

    // Loads the description when it exists, else writes a new one that starts with header;
    // then the data folder of the assistant becomes the local path. False when the file could
    // not be read or written; the cache then stays closed.
    bool Open(const EKString& header);
    bool IsOpen() const { return m_bOpen; }

    // Writes a new description from the current values ("LocalPath" "./" when none is set).
    bool Create(const EKString& header);
    // Reads MaxID, LocalPath, Range (levels only widen what is set), Levels and the linked-data
    // entries. False when the file cannot be read or has no "DataDefine".
    bool Load();
    // Rewrites MaxID and the Range elements that are present from the level table, and
    // replaces Levels right after Range. False, and nothing written, when the description
    // cannot be read or has no "DataDefine".
    bool Save();

    // The next feature ID (the highest one raised by one).
    int NextID() { return ++m_nMaxID; }
    int GetMaxID() const { return m_nMaxID; }

    int GetBeginLevel() const { return m_nBeginLevel; }
    void SetBeginLevel(int level) { m_nBeginLevel = level; }
    int GetEndLevel() const { return m_nEndLevel; }
    void SetEndLevel(int level) { m_nEndLevel = level; }
    const EKString& GetLocalPath() const { return m_strLocalPath; }
    const EKGeoBBox& GetBox() const { return m_box; }
    const EKGridLevelInfoList& GetLevels() const { return m_levels; }
    EKDataPumpAssistant& GetAssistant() { return m_assistant; }

    // Records the tile in the level table.
    void RecordTile(int level, int row, int col, double zBase, double zTop)
    {
        m_levels.UpdateLevelGridInfo(level, row, col, zBase, zTop);
    }
    // "<local>/<level>/<row>/" and the tile file in it.
    EKString RowFolder(int level, int row) const;
    EKString TilePath(int level, int row, int col) const;
    // Creates the level and row folders of a tile (once per builder); its path.
    EKString MakeTilePath(int level, int row, int col);

    // A "LocalPath" text as a folder: blanks cut from its end, a relative one resolved against
    // the description's folder and tidied, a trailing "/" ensured.
    static EKString ResolveLocalPath(const EKString& text, const EKString& descriptionPath);

private:
    // The children of "Range" in stored order with their texts.
    std::vector<std::pair<const char*, EKString>> RangeTexts() const;

    EKString m_strPath;
    bool m_bOpen = false;
    int m_nMaxID = 0;
    EKString m_strLocalPath;
    EKString m_strNetPath;
    EKString m_strFileExt;
    EKString m_strName;
    EKString m_strVersion;
    int m_nBeginLevel = 100;
    int m_nEndLevel = -1;
    EKGeoBBox m_box;
    EKGridLevelInfoList m_levels;
    EKDataPumpAssistant m_assistant;
    // Row folders made so far, so that a tile write needs no folder look-up.
    std::unordered_set<std::string> m_madeFolders;
};

} // namespace EKC
