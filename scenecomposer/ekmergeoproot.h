// EKMergeOpRoot: a merged level-of-detail hierarchy above a tiled model.
#pragma once

#include <cstdint>
#include <memory>

#include "ekarray.h"
#include "ekbuilderdataprocessor.h"
#include "ekmap.h"
#include "ekstring.h"

namespace EKC {

class EKFeatureDataAccessor;
class EKSimplygon;
class EKSPNode;

// Reads a root description (".zfp") whose NodeList names grid tiles (Tile_+003_+012, tile_3_4_5,
// quadkeys), merges them two by two along every grid index, level by level, into group files
// below "<save folder>MergeRoot" (each member a simplified copy that pages in the member's own
// file), and writes the save path as a copy of the source description that lists the top groups.
// A source that is not exactly ".zfp" is a model folder whose "model.zfp" is written first when
// missing. Existing group files are kept, so a stopped run resumes. Runs on the caller's thread;
// SetEscape may come from any thread.
class EKMergeOpRoot : public EKBuilderDataProcessor
{
public:
    using TileTable = EKMap<EKString, EKString>;

    EKMergeOpRoot();
    ~EKMergeOpRoot() override;
    // A copy would share the reducer and the plug-in object.
    EKMergeOpRoot(const EKMergeOpRoot&) = delete;
    EKMergeOpRoot& operator=(const EKMergeOpRoot&) = delete;

    void SetSrcPath(const EKString& path) { m_strSrcPath = path; }
    void SetSavePath(const EKString& path) { m_strSavePath = path; }
    void SetLevelNum(int levels) { m_nLevelNum = levels; }
    void SetConfTraingleNum(int count) { m_nTriangleLimit = count; }
    void SetConfImgWidth(int width) { m_nImgWidth = width; }
    void SetConfImgHeight(int height) { m_nImgHeight = height; }
    // Stored for callers that report per item; the merge itself reports through the base.
    void SetItemProgressInfoFunc(EKProgressInfoFunc func, int64_t userData);

    // True when the output root description was written. Reports "开始生成第%d层数据..." per level
    // and "生成第%d层第%d个文件..." per group, (1.0, "") at the end. False without a model plug-in
    // for ".osg", for an unreadable source or output description, on cancel, and when a group
    // file could not be saved (the run stops there; that group is rebuilt by the next run).
    bool Process();

    // The grid tiles of a root description and their index range (each -1 without tiles; the
    // third -1..-1 for two-index names). False when it does not load or has no "DataDefine".
    static bool ReadZfpRootData(const EKString& path, int& minX, int& maxX, int& minY, int& maxY, int& minZ,
                                int& maxZ, TileTable& tiles);
    // Rewrites the NodeList of the loaded description at savePath to list tiles relative to
    // outputFolder, and re-bases its ChildLayer and FlattenPolygon3Ds from sourceFolder to it.
    // False when savePath does not load as XML or cannot be saved.
    static bool RewriteRootDescription(const EKString& savePath, const EKString& sourceFolder,
                                       const EKString& outputFolder, const TileTable& tiles);
    // The pixels per unit of radius of the first range met depth first; false when there is none.
    static bool GetBasePixelSize(const EKSPNode* node, double& out);

private:
    // One level into out; false when it stopped (cancel or a failed save).
    bool MergeLevelData(TileTable* out, TileTable* in, int& minX, int& maxX, int& minY, int& maxY, int& minZ,
                        int& maxZ, const EKString& outputFolder, int level, float ratio);
    // One group into groupFile; false when it stopped (cancel or a failed save). A group whose
    // members neither read nor reduce writes nothing and does not stop the run.
    bool MergeLevelData2(EKArray<EKString>& members, const EKString& groupFile, float ratio);
    // Looks the members up, merges them unless the group file exists and enters the group.
    bool MergeGroup(const TileTable& in, const EKArray<EKString>& keys, const EKString& groupFile,
                    const EKString& outputKey, TileTable* out, float ratio);
    bool ReadNodeFile(EKSPNode* node, const EKString& path);
    // Whether the group file was written.
    bool SaveNodeFile(EKSPNode* node, const EKString& path);
    void GenerateConfigFile(const EKString& path);
    void ReportGroup(int level);

    int m_nTriangleLimit = 3000;
    int m_nImgWidth = 1024;
    int m_nImgHeight = 1024;
    EKString m_strSrcPath;
    EKString m_strSavePath;
    int m_nLevelNum = 1;
    std::unique_ptr<EKFeatureDataAccessor> m_pPlugin;
    std::unique_ptr<EKSimplygon> m_pReducer;
    uint64_t m_nLevelTotal = 0;
    uint64_t m_nLevelCounter = 0;
    EKProgressInfoFunc m_pItemProgressFunc = nullptr;
    int64_t m_nItemUserData = 0;
};

} // namespace EKC
