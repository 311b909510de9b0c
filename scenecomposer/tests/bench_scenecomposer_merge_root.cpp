// Merged root hierarchy over 16 x 16 textured ZOB tiles, against osgconv --simplify 0.5 and an
// in-process osgDB loop merging the same tiles (as ".osgb") group by group, level by level.
#include <sys/resource.h>

#include <osg/Group>
#include <osgDB/ReadFile>
#include <osgDB/WriteFile>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "benchgrid.h"
#include "ekfile.h"
#include "ekmergeoproot.h"
#include "ekpluginmanager.h"
#include "mergerootfixtures.h"
#include "osgtilewriter.h"

using namespace EKC;

namespace {

// A power of two, so every level halves evenly: 16, 8, 4, 2, 1.
constexpr int kGrid = 16;
constexpr int kCells = 223; // 224 x 224 = 50,176 vertices a tile
constexpr int kTexture = 1024;
// Side of a tile and also the step between tile origins, so neighbours share an edge without
// overlapping.
constexpr double kSize = 100.0;

using Grid = std::vector<std::vector<std::string>>; // [x][y] file paths, "" for none

// Merges every level of the grid with merge(members, group file); the seconds it took, -1 on a failure.
template <class Merge>
double MergeLevels(Grid grid, const std::string& folder, Merge merge)
{
    // The grid is taken by value because each level replaces it with the files just written, until
    // a single file is left. A 1 x 1 grid runs no merge and gives 0 seconds.
    double seconds = 0.0;
    for (int level = 0; grid.size() > 1 || grid[0].size() > 1; ++level)
    {
        // Rounds up, so an odd side keeps its last row or column: 5 tiles make 3 groups, the last
        // one tile wide. The std::min bounds below stop that group at the edge.
        const size_t nx = (grid.size() + 1) / 2, ny = (grid[0].size() + 1) / 2;
        Grid next(nx, std::vector<std::string>(ny));
        for (size_t gx = 0; gx < nx; ++gx)
            for (size_t gy = 0; gy < ny; ++gy)
            {
                std::vector<std::string> members;
                for (size_t x = 2 * gx; x < std::min(grid.size(), 2 * gx + 2); ++x)
                    for (size_t y = 2 * gy; y < std::min(grid[0].size(), 2 * gy + 2); ++y)
                        members.push_back(grid[x][y]);
                // The level is part of the name, so group 0,0 of one level does not overwrite
                // group 0,0 of the level before, which is one of its own inputs.
                next[gx][gy] = folder + "/L" + std::to_string(level) + "_" + std::to_string(gx) + "_" +
                               std::to_string(gy) + ".osgb";
                // Just the time that merge reports is summed, and the first failure ends the run
                // because the next level would need the missing file.
                const double s = merge(members, next[gx][gy]);
                if (s < 0)
                    return -1.0;
                seconds += s;
            }
        grid.swap(next);
    }
    return seconds;
}

} // namespace

int main()
{
    // Keeps the dot as the decimal sign for C number formatting and parsing, whatever the user's
    // locale says.
    std::setlocale(LC_NUMERIC, "C");
    const std::string dir = SceneGraphBench::MakeTempDir();
    if (dir.empty())
        return 1;
    Grid osgbTiles(kGrid, std::vector<std::string>(kGrid));
    std::vector<std::string> nodes;
    for (const std::string& name : MergeRootTest::GridNames(kGrid, kGrid))
    {
        // This relies on GridNames putting the x number at character 5 and the y number at
        // character 10; atoi stops at the first character that is not a digit. Both numbers must
        // stay below kGrid because they index osgbTiles.
        const int x = std::atoi(name.c_str() + 5), y = std::atoi(name.c_str() + 10);
        nodes.push_back("Data/" + name + "/" + name + ".zob");
        osgbTiles[x][y] = dir + "/osgb/" + name + ".osgb";
        // The same tile is written in both formats. One writer takes the number of cells and the
        // other the number of vertices along a side, hence 223 against 224.
        if (!MergeRootTest::WriteZobTile(dir + "/zob/" + nodes.back(), kCells, kTexture, x * kSize, y * kSize, kSize) ||
            !ZobTest::WriteOsgbTile(osgbTiles[x][y], kCells + 1, kTexture, x * kSize, y * kSize, kSize))
        {
            std::fprintf(stderr, "cannot write the tiles\n");
            return 1;
        }
    }
    MergeRootTest::WriteRootDescription(dir + "/zob/root.zfp", nodes);
    // The total is an estimate: the size of the first tile times 256.
    std::printf("tiles: %d x %d of %d x %d vertices with a %d x %d texture (%.1f MB of .zob)\n", kGrid, kGrid,
                kCells + 1, kCells + 1, kTexture, kTexture,
                double(std::filesystem::file_size(dir + "/zob/" + nodes[0])) * kGrid * kGrid / 1e6);

    m_gPluginManager.SetPluginDir(EKFile::GetAppPath() + "plugins/");
    EKMergeOpRoot builder;
    builder.SetSrcPath(EKString(dir + "/zob/root.zfp"));
    builder.SetSavePath(EKString(dir + "/out/merged.zfp"));
    builder.SetLevelNum(10000);
    auto start = std::chrono::steady_clock::now();
    if (!builder.Process())
    {
        std::fprintf(stderr, "merge failed\n");
        return 1;
    }
    const double ours = SceneGraphBench::Seconds(start);
    // Peak memory is read here, before the osgDB loop loads its tiles into this same process and
    // could raise it. It covers the process since its start, so writing the test tiles is
    // included. Linux reports it in kilobytes.
    struct rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    // The 4 levels and 85 groups are fixed text that follows from kGrid: 64 + 16 + 4 + 1 = 85.
    // They have to be changed together with it.
    std::printf("merged root, 4 levels, 85 groups: %.2f s, peak RSS %.0f MB\n", ours, usage.ru_maxrss / 1024.0);

    std::filesystem::create_directories(dir + "/osgconv");
    const double osgconv = MergeLevels(osgbTiles, dir + "/osgconv", [](const std::vector<std::string>& members,
                                                                       const std::string& group) {
        // The inputs come first and the output last, as osgconv expects. One program is started
        // per group, so 85 process starts are part of its time.
        std::vector<std::string> argv{"/usr/bin/osgconv", "--simplify", "0.5"};
        argv.insert(argv.end(), members.begin(), members.end());
        argv.push_back(group);
        return SceneGraphBench::TimeProgram(argv);
    });
    std::filesystem::create_directories(dir + "/loop");
    // This loop groups without simplifying, so its files grow with the level and the last one
    // holds the geometry of all 256 tiles.
    const double loop = MergeLevels(osgbTiles, dir + "/loop", [](const std::vector<std::string>& members,
                                                                 const std::string& group) {
        const auto t0 = std::chrono::steady_clock::now();
        osg::ref_ptr<osg::Group> root = new osg::Group;
        for (const std::string& member : members)
        {
            osg::ref_ptr<osg::Node> node = osgDB::readNodeFile(member);
            if (!node)
                return -1.0;
            root->addChild(node);
        }
        // The time is taken before root goes out of scope, so freeing the loaded nodes is not
        // counted.
        return osgDB::writeNodeFile(*root, group) ? SceneGraphBench::Seconds(t0) : -1.0;
    });
    if (osgconv < 0 || loop < 0)
    {
        std::fprintf(stderr, "osgconv or the osgDB loop failed\n");
        return 1;
    }
    std::printf("osgconv --simplify 0.5, group by group: %.2f s\n", osgconv);
    std::printf("osgDB read/group/write loop: %.2f s\n", loop);
    std::printf("ratio merged root / osgconv: %.2f (target <= 1.5)\n", ours / osgconv);
    std::printf("ratio merged root / osgDB loop: %.2f\n", ours / loop);
    std::error_code error;
    // The overload with an error code does not throw, so a failed clean-up does not lose the
    // results already printed.
    std::filesystem::remove_all(dir, error);
    return 0;
}
