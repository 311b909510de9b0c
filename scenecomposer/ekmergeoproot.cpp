/*
 * Builds coarser levels above a grid of model tiles by joining neighbours in pairs along each
 * index. Process runs the steps in order: ReadZfpRootData fills a table from grid key to file,
 * MergeLevelData turns one table into the next smaller one, and RewriteRootDescription lists what
 * the last table holds. MergeLevelData2 handles one group: it loads the members, reduces them and
 * saves them under one node. The index ranges travel with the tables and must match them, because
 * group numbers are counted from the low end of the range.
 */
#include "ekmergeoproot.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <tuple>
#include <vector>

#include "ekbsphere.h"
#include "ekfeaturedataaccessor.h"
#include "ekfile.h"
#include "ekmarkup.h"
#include "ekmath.h"
#include "ekmodelaccessorlookup.h"
#include "eksimplygon.h"
#include "ekspnode.h"

namespace EKC {

namespace {

constexpr double kFarRange = 1e30;

// The grid indices of a table key: two or three parts, false for anything else.
bool ParseKey(const EKString& key, int count, long long index[3])
{
    const EKStrings parts = key.Split("_");
    if (parts.GetSize() != count)
        return false;
    for (int i = 0; i < count; ++i)
        index[i] = std::atoll(parts[i].Cstr());
    return true;
}

// Both KeyOf forms must spell keys just as ReadZfpRootData does, plain decimals joined by
// underscores, or the lookups in MergeLevelData would miss their tiles.
EKString KeyOf(long long x, long long y)
{
    EKString key;
    return key.Format("%lld_%lld", x, y);
}

EKString KeyOf(long long x, long long y, long long z)
{
    EKString key;
    return key.Format("%lld_%lld_%lld", x, y, z);
}

// Whether the table holds three-index keys (the grid kind of its names).
bool IsThreeIndex(const EKMergeOpRoot::TileTable& table)
{
    auto pos = table.GetStartPosition();
    if (table.IsEOF(pos))
        return false;
    // One key can speak for the table, since ReadZfpRootData admits names of a single kind and
    // MergeLevelData writes its output in the kind of its input.
    EKString key, value;
    table.GetNextAssoc(pos, key, value);
    return key.Split("_").GetSize() == 3;
}

// The limits start at -1, so without the flag first a minimum of -1 would survive even when the
// smallest index is 3.
void Grow(int value, int& minimum, int& maximum, bool first)
{
    if (first || value < minimum)
        minimum = value;
    if (first || value > maximum)
        maximum = value;
}

} // namespace

EKMergeOpRoot::EKMergeOpRoot() : m_pReducer(std::make_unique<EKSimplygon>()) {}

// Defined here because the unique_ptr members need complete types to delete their objects, and the
// header only declares EKSimplygon and EKFeatureDataAccessor.
EKMergeOpRoot::~EKMergeOpRoot() = default;

void EKMergeOpRoot::SetItemProgressInfoFunc(EKProgressInfoFunc func, int64_t userData)
{
    m_pItemProgressFunc = func;
    m_nItemUserData = userData;
}

bool EKMergeOpRoot::Process()
{
    if (!m_pPlugin)
    {
        m_pPlugin = FindModelAccessor(".osg");
        if (!m_pPlugin)
            return false;
    }
    EKString source = m_strSrcPath;
    if (EKFile::GetExt(source) != ".zfp")
    {
        source += "/model.zfp";
        if (!EKFile::IsExist(source))
            GenerateConfigFile(source);
    }
    // These limits affect only groups built in this run: MergeLevelData keeps a group file that
    // exists, whatever settings it was made with.
    m_pReducer->SetConfTraingleNum(m_nTriangleLimit);
    m_pReducer->SetConfImgWidth(m_nImgWidth);
    m_pReducer->SetConfImgHeight(m_nImgHeight);

    TileTable tables[2];
    TileTable* current = &tables[0];
    TileTable* next = &tables[1];
    int minX, maxX, minY, maxY, minZ, maxZ;
    if (!ReadZfpRootData(source, minX, maxX, minY, maxY, minZ, maxZ, *current))
        return false;

    // Positions along the longest index; 64-bit, as hostile names reach the ends of int.
    const long long n = std::max({(long long)maxX - minX + 1, (long long)maxY - minY + 1,
                                  minZ < 0 ? 1LL : (long long)maxZ - minZ + 1});
    // Halving until one position is left takes the base-2 logarithm of n, rounded up: n = 5 needs
    // 3 levels (5, 3, 2, 1), and n = 1 needs none, so the tile itself is listed. The bound of 63
    // keeps the shift within long long. With m_nLevelNum = 1 the 5 positions end as 3 top groups.
    int levels = 0;
    while (levels < 63 && (1LL << levels) < n)
        ++levels;
    levels = std::min(levels, m_nLevelNum);

    const EKString outputFolder = EKFile::GetDir(m_strSavePath);
    for (int j = 0; j < levels; ++j)
    {
        if (IsEscape())
            return false;
        if (!MergeLevelData(next, current, minX, maxX, minY, maxY, minZ, maxZ, outputFolder, levels - 1 - j, 0.5f))
            return false;
        // The output just filled becomes the input of the next round, and the other table is
        // emptied so that no key of the finer level is left in it.
        std::swap(current, next);
        next->RemoveAll();
    }
    if (IsEscape())
        return false;
    EKFile::MkDirEx(outputFolder);
    if (!RewriteRootDescription(source, m_strSavePath, outputFolder, *current))
        return false;
    if (m_pProgressFunc != nullptr)
        m_pProgressFunc(m_nUserData, 1.0, EKString());
    m_pPlugin.reset();
    return true;
}

bool EKMergeOpRoot::ReadZfpRootData(const EKString& path, int& minX, int& maxX, int& minY, int& maxY, int& minZ,
                                    int& maxZ, TileTable& tiles)
{
    EKMarkup markup;
    if (!markup.Load(path))
        return false;
    // A range of -1 stands for no tiles; Process also reads a minZ below 0 as a grid without a
    // third index.
    minX = maxX = minY = maxY = minZ = maxZ = -1;
    markup.ResetPos();
    if (!markup.FindElem("DataDefine"))
        return false;
    markup.IntoElem();
    const EKString rootFolder = EKFile::GetDir(path);
    EKString nodeFolder = rootFolder;
    if (markup.FindElem("LocalPath"))
        nodeFolder = EKFile::GetFttpAbsolutePath(rootFolder, markup.GetData().TrimRight());
    // Goes back to the first child, so that NodeList is found even where it stands before
    // LocalPath.
    markup.ResetMainPos();
    if (!markup.FindElem("NodeList"))
        return true;
    markup.IntoElem();

    int kind = 0;
    int quadLevel = -1;
    bool first = true;
    while (markup.FindElem("Node"))
    {
        EKString text = markup.GetData();
        text.Trim();
        if (text.IsEmpty())
            continue;
        const EKString nodePath = EKFile::GetFttpAbsolutePath(nodeFolder, text);
        // The title Tile_+003_+012 splits into Tile, +003 and +012; the prefix is dropped and atoi
        // turns the rest into 3 and 12, giving the key 3_12. Signs and zero padding must go, as
        // the later lookups build keys without them.
        EKStrings parts = EKFile::GetTitle(nodePath).Split("_");
        if (parts.GetSize() > 0)
        {
            EKString prefix = parts[0];
            if (prefix.MakeLower().Find("tile") >= 0)
                parts.RemoveAt(0, 1);
        }
        const int n = std::min<int>(parts.GetSize(), 3);
        if (n == 0)
            continue;
        // The first name with parts settles the kind for the whole list; names of another kind are
        // passed over, since their indices do not belong to the same grid.
        if (kind == 0)
            kind = n;
        else if (n != kind)
            continue;

        int x = 0, y = 0, z = -1;
        EKString key;
        if (n == 1)
        {
            int level = 0;
            if (!EKMath::BingMapQuadKeyToTile(parts[0], level, x, y))
                continue;
            // Tile numbers of different quadkey levels count different grids, so only keys at the
            // level of the first one are kept.
            if (quadLevel < 0)
                quadLevel = level;
            else if (level != quadLevel)
                continue;
            key.Format("%d_%d", x, y);
        }
        else
        {
            x = std::atoi(parts[0].Cstr());
            y = std::atoi(parts[1].Cstr());
            if (n == 3)
            {
                z = std::atoi(parts[2].Cstr());
                key.Format("%d_%d_%d", x, y, z);
            }
            else
                key.Format("%d_%d", x, y);
        }
        tiles.SetAt(key, nodePath);
        Grow(x, minX, maxX, first);
        Grow(y, minY, maxY, first);
        Grow(z, minZ, maxZ, first);
        first = false;
    }
    return true;
}

bool EKMergeOpRoot::RewriteRootDescription(const EKString& sourcePath, const EKString& savePath,
                                           const EKString& outputFolder, const TileTable& tiles)
{
    EKMarkup markup;
    if (!markup.Load(sourcePath))
        return false;
    markup.ResetPos();
    if (markup.FindElem("DataDefine"))
    {
        markup.IntoElem();
        if (markup.FindElem("NodeList"))
            markup.RemoveElem();
        markup.AddElem("NodeList");
        markup.IntoElem();
        EKString key, path;
        for (auto pos = tiles.GetStartPosition(); !tiles.IsEOF(pos);)
        {
            tiles.GetNextAssoc(pos, key, path);
            markup.AddElem("Node", EKFile::GetRelativePath(outputFolder, path, true));
        }
        markup.OutOfElem();
        const EKString sourceFolder = EKFile::GetDir(sourcePath);
        for (const char* name : {"ChildLayer", "FlattenPolygon3Ds"})
        {
            // These elements hold paths relative to the source description. Each is made absolute
            // from the source folder first and then relative to the output folder, so it still
            // reaches the same file when the two folders differ.
            markup.ResetMainPos();
            if (!markup.FindElem(name))
                continue;
            EKString text = markup.GetData();
            if (text.Trim().IsEmpty())
                continue;
            markup.SetData(EKFile::GetRelativePath(outputFolder, EKFile::GetAbsolutePath(sourceFolder, text), true));
        }
    }
    return markup.Save(savePath);
}

bool EKMergeOpRoot::MergeLevelData(TileTable* out, TileTable* in, int& minX, int& maxX, int& minY, int& maxY,
                                   int& minZ, int& maxZ, const EKString& outputFolder, int level, float ratio)
{
    if (in->GetCount() == 0)
        return true;
    // The formats put no separator after outputFolder, so it has to end in one. A folder per level
    // keeps the levels' files apart.
    EKString levelFolder;
    if (level >= 1)
        levelFolder.Format("%sMergeRoot/M%d", outputFolder.Cstr(), level);
    else
        levelFolder.Format("%sMergeRoot", outputFolder.Cstr());
    EKFile::MkDirEx(levelFolder);

    const bool three = IsThreeIndex(*in);
    const int dims = three ? 3 : 2;
    const long long lows[3] = {minX, minY, minZ};
    // Counts the pairs along each index, rounding up: 3 to 7 gives (7 - 3 + 2) / 2 = 3 groups,
    // holding 3 and 4, then 5 and 6, then 7 alone.
    const long long counts[3] = {((long long)maxX - minX + 2) / 2, ((long long)maxY - minY + 2) / 2,
                                 three ? ((long long)maxZ - minZ + 2) / 2 : 1};
    m_nLevelTotal = uint64_t(counts[0]) * uint64_t(counts[1]) * uint64_t(counts[2]);
    m_nLevelCounter = 0;
    if (m_pProgressFunc != nullptr)
    {
        EKString message;
        m_pProgressFunc(m_nUserData, 0.0, message.Format("开始生成第%d层数据...", level));
    }

    // Only groups that hold a tile are visited, in walk order (x outermost), so a sparse grid
    // with far-apart names costs its tiles, not its area.
    std::set<std::tuple<long long, long long, long long>> groups;
    EKString key, path;
    for (auto pos = in->GetStartPosition(); !in->IsEOF(pos);)
    {
        in->GetNextAssoc(pos, key, path);
        long long index[3] = {0, 0, 0};
        if (!ParseKey(key, dims, index))
            continue;
        // Index 6 with a low end of 3 falls into group (6 - 3) / 2 = 1. The set keeps a group
        // once, however many of its members exist.
        groups.emplace((index[0] - lows[0]) / 2, (index[1] - lows[1]) / 2, three ? (index[2] - lows[2]) / 2 : 0);
    }

    bool firstEntry = true;
    int innerMin = -1, innerMax = -1;
    for (const auto& group : groups)
    {
        if (IsEscape())
            return false;
        const long long g[3] = {std::get<0>(group), std::get<1>(group), std::get<2>(group)};
        // The members in the order 4·dx + 2·dy + dz (2·dx + dy for two indices).
        EKArray<EKString> members;
        EKString groupExt;
        for (int d = 0; d < (three ? 8 : 4); ++d)
        {
            // The bits of d are the offsets within the group: with three indices, d = 5 is binary
            // 101 and picks the second x, the first y and the second z.
            const long long x = lows[0] + 2 * g[0] + (three ? d >> 2 : d >> 1);
            const long long y = lows[1] + 2 * g[1] + (three ? (d >> 1) & 1 : d & 1);
            const EKString* member = three ? in->Lookup(KeyOf(x, y, lows[2] + 2 * g[2] + (d & 1))) : in->Lookup(KeyOf(x, y));
            members.Add(member != nullptr ? *member : EKString());
            if (member != nullptr && groupExt.IsEmpty())
                groupExt = EKFile::GetExt(*member);
        }
        EKString groupFile;
        // When the level cap leaves several top groups, the one at the low corner is plain
        // MergeRoot and the others carry their indices, so the names stay distinct.
        const bool origin = g[0] == 0 && g[1] == 0 && g[2] == 0;
        if (level >= 1 && three)
            groupFile.Format("%s/TileM%d_%lld_%lld_%lld%s", levelFolder.Cstr(), level, g[0], g[1], g[2], groupExt.Cstr());
        else if (level >= 1)
            groupFile.Format("%s/TileM%d_%lld_%lld%s", levelFolder.Cstr(), level, g[0], g[1], groupExt.Cstr());
        else if (origin)
            groupFile.Format("%s/MergeRoot%s", levelFolder.Cstr(), groupExt.Cstr());
        else if (three)
            groupFile.Format("%s/MergeRoot_%lld_%lld_%lld%s", levelFolder.Cstr(), g[0], g[1], g[2], groupExt.Cstr());
        else
            groupFile.Format("%s/MergeRoot_%lld_%lld%s", levelFolder.Cstr(), g[0], g[1], groupExt.Cstr());

        // An existing group file is a finished group of an earlier run.
        if (!EKFile::IsExist(groupFile) && !MergeLevelData2(members, groupFile, ratio))
            return false;
        out->SetAt(three ? KeyOf(g[0], g[1], g[2]) : KeyOf(g[0], g[1]), groupFile);
        Grow(int(three ? g[2] : g[1]), innerMin, innerMax, firstEntry);
        firstEntry = false;
        // The group's place in the full grid, counted from 1: with counts of 3, 2 and 1, group (1,
        // 0, 0) gives 1 * 2 * 1 + 0 + 0 + 1 = 3 of 6. Groups without tiles are thus counted as
        // passed.
        m_nLevelCounter = uint64_t(g[0]) * uint64_t(counts[1]) * uint64_t(counts[2]) + uint64_t(g[1]) * uint64_t(counts[2]) +
                          uint64_t(g[2]) + 1;
        ReportGroup(level);
    }

    // The ranges now describe the group numbers just entered in out, which the next level
    // subtracts from. With two indices the Z range stays as it was.
    minX = 0;
    maxX = int(counts[0] - 1);
    if (three)
    {
        minY = 0;
        maxY = int(counts[1] - 1);
        minZ = innerMin;
        maxZ = innerMax;
    }
    else
    {
        minY = innerMin;
        maxY = innerMax;
    }
    return true;
}

void EKMergeOpRoot::ReportGroup(int level)
{
    if (m_pProgressFunc == nullptr)
        return;
    EKString message;
    message.Format("生成第%d层第%llu个文件...", level, (unsigned long long)m_nLevelCounter);
    m_pProgressFunc(m_nUserData, m_nLevelTotal > 0 ? double(m_nLevelCounter) / double(m_nLevelTotal) : 1.0, message);
}

bool EKMergeOpRoot::MergeLevelData2(EKArray<EKString>& members, const EKString& groupFile, float ratio)
{
    // The two vectors run in step: a member that cannot be read is left out of both, so index i
    // means the same member in each.
    std::vector<std::unique_ptr<EKSPNode>> nodes;
    std::vector<EKString> paths;
    for (EKint i = 0; i < members.GetSize(); ++i)
    {
        if (members[i].IsEmpty())
            continue;
        if (IsEscape())
            return false;
        auto node = std::make_unique<EKSPNode>();
        if (!ReadNodeFile(node.get(), members[i]))
            continue;
        nodes.push_back(std::move(node));
        paths.push_back(members[i]);
    }
    if (nodes.empty())
        return true;

    const EKString groupFolder = EKFile::GetDir(groupFile);
    double base = -1.0;
    EKSPNode group;
    EKBSphere groupSphere;
    groupSphere.SetEmpty();
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        if (IsEscape())
            return false;
        // GetBasePixelSize leaves base alone when it finds no range, so the next member is tried;
        // once found, the value serves the rest of the group.
        if (base < 0.0)
            GetBasePixelSize(nodes[i].get(), base);
        EKSPNode* simplified = nullptr;
        EKArray<EKSPNode*> inputs;
        inputs.Add(nodes[i].get());
        m_pReducer->DoReduce(simplified, group.GetMaterials(), inputs, ratio);
        // Frees the full member as soon as it is reduced, before the next one is handled; the
        // reduced copy must therefore not point into it.
        nodes[i].reset();
        if (simplified == nullptr)
            continue;
        const EKBSphere& sphere = simplified->GetBoundingSphere();
        // If the first range found ends at 400 on a radius of 100, base is 4, and a reduced copy
        // of radius 50 gets s = 4 * 50 * 0.5 = 100. When this group is merged in turn and that
        // copy comes first, it yields a base of 100 / 50 = 2, so the switch size per unit of
        // radius halves with each level.
        const double s = base * sphere.GetRadius() * double(ratio);
        auto* member = new EKSPNode;
        member->SetRangeMode(1);
        member->SetBoundingSphere(sphere);
        // Ranges and children are paired by position: the simplified copy serves 0 to s, and the
        // empty node that names the member's file serves s and above. Changing the order of one
        // pair alone would swap the two.
        member->GetRangeList().Add(EKPoint2d(0.0, s));
        member->GetRangeList().Add(EKPoint2d(s, kFarRange));
        groupSphere.ExpandBy(sphere);
        member->AddChild(simplified);
        member->AddChild(new EKSPNode, EKFile::GetRelativePath(groupFolder, paths[i], true));
        group.AddChild(member);
    }
    group.SetBoundingSphere(groupSphere);
    if (SaveNodeFile(&group, groupFile))
        return true;
    EKFile::WriteLogInfo("the merged group %s could not be saved; the merge stops", groupFile.Cstr());
    return false;
}

bool EKMergeOpRoot::GetBasePixelSize(const EKSPNode* node, double& out)
{
    if (node == nullptr)
        return false;
    if (node->GetRangeList().GetSize() > 0)
    {
        out = node->GetRangeList()[0].y / node->GetBoundingSphere().GetRadius();
        return true;
    }
    for (EKint i = 0; i < node->GetChildren().GetSize(); ++i)
        if (GetBasePixelSize(node->GetChildren()[i], out))
            return true;
    return false;
}

bool EKMergeOpRoot::ReadNodeFile(EKSPNode* node, const EKString& path)
{
    if (path.IsEmpty())
        return false;
    const EKString ext = EKFile::GetExt(path);
    if (ext.CompareNoCase(".zob") == 0 || ext.CompareNoCase(".zobi") == 0 || ext.CompareNoCase(".zozi") == 0)
        return node->Load(path);
    return m_pPlugin && m_pPlugin->ReadPNodeFile(node, path) != 0;
}

bool EKMergeOpRoot::SaveNodeFile(EKSPNode* node, const EKString& path)
{
    if (path.IsEmpty())
        return false;
    const EKString ext = EKFile::GetExt(path);
    if (ext.CompareNoCase(".zob") == 0)
        return node->Save(path, EKSPNode::IMAGE_ENCODED, false, 0.9f, false, false);
    if (ext.CompareNoCase(".zobi") == 0 || ext.CompareNoCase(".zozi") == 0)
        return node->Save2(path, 1, 1, EKSPNode::IMAGE_ENCODED, false, 0.9f, false, ext.CompareNoCase(".zozi") == 0);
    return m_pPlugin && m_pPlugin->SavePNodeFile(node, path) != 0;
}

} // namespace EKC
