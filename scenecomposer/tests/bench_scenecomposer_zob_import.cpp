// ZOB cache import of 100 textured tiles through the real model plug-in, in both storage kinds,
// against osgconv converting the same tiles one after another and an in-process osgDB loop.
#include <osg/Node>
#include <osgDB/ReadFile>
#include <osgDB/WriteFile>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "benchgrid.h"
#include "ekfile.h"
#include "ekpluginmanager.h"
#include "ekzobimporter.h"
#include "osgtilewriter.h"

using namespace EKC;

namespace {

// Generates a 10 x 10 block of textured .osgb tiles and converts the same files in four ways: two
// imports that differ in storage type, one osgconv call per tile, and a read and write loop in
// this process. Each way writes to its own folder under one temporary directory, and the total
// times are compared as ratios. The tiles, the metadata file and the plug-in folder must be in
// place before the first import.
constexpr int kTiles = 100;
constexpr int kSide = 224; // 50,176 vertices a tile
constexpr int kTexture = 1024;

std::string TileName(int i)
{
    char name[32];
    // Tile 37 becomes Tile_+003_+007, so the names are distinct for the 100 indices.
    std::snprintf(name, sizeof name, "Tile_+%03d_+%03d", i / 10, i % 10);
    return name;
}

double Import(const std::string& source, const std::string& save, StorageType type)
{
    EKZOBImporter importer;
    importer.SetStorageType(type);
    importer.SetSrcDir(EKString(source));
    importer.SetSaveDir(EKString(save + "/"));
    const auto start = std::chrono::steady_clock::now();
    // Only this call is timed. A count other than 100 makes the result -1, so a partial import
    // cannot pass for a fast one.
    const uint64_t count = importer.Import();
    const double seconds = SceneGraphBench::Seconds(start);
    return count == uint64_t(kTiles) ? seconds : -1.0;
}

} // namespace

int main()
{
    std::setlocale(LC_NUMERIC, "C");
    const std::string dir = SceneGraphBench::MakeTempDir();
    if (dir.empty())
        return 1;
    std::vector<std::string> tiles;
    for (int i = 0; i < kTiles; ++i)
    {
        const std::string name = TileName(i);
        // The folder and the file in it share the tile's name, below Data, while metadata.xml goes
        // one level higher.
        tiles.push_back(dir + "/T/Data/" + name + "/" + name + ".osgb");
        if (!ZobTest::WriteOsgbTile(tiles.back(), kSide, kTexture, (i % 10) * 100.0, (i / 10) * 100.0, 100.0))
        {
            std::fprintf(stderr, "cannot write %s\n", tiles.back().c_str());
            return 1;
        }
    }
    // The temporary stream is destroyed at the end of this statement, which closes the file before
    // an import reads it.
    std::ofstream(dir + "/T/metadata.xml") << "<ModelMetadata><SRS>ENU:30.5,114.25</SRS></ModelMetadata>\n";
    // The total is estimated from the first tile's size times 100.
    std::printf("tiles: %d of %d x %d vertices with a %d x %d texture (%.1f MB of .osgb)\n", kTiles, kSide, kSide,
                kTexture, kTexture, double(std::filesystem::file_size(tiles[0])) * kTiles / 1e6);

    m_gPluginManager.SetPluginDir(EKFile::GetAppPath() + "plugins/");
    const double files = Import(dir + "/T", dir + "/zob-files", NodeFiles);
    const double compact = Import(dir + "/T", dir + "/zob-compact", CompactFile);
    if (files < 0 || compact < 0)
    {
        std::fprintf(stderr, "import failed\n");
        return 1;
    }
    std::printf("zob import, node files:   %.2f s, %.1f tiles/s\n", files, kTiles / files);
    std::printf("zob import, compact file: %.2f s, %.1f tiles/s\n", compact, kTiles / compact);

    double osgconv = 0.0;
    std::filesystem::create_directories(dir + "/osgconv");
    for (int i = 0; i < kTiles; ++i)
    {
        // The option embeds the texture in the output file; the osgDB loop passes the same one, so
        // both write the images.
        const double s = SceneGraphBench::TimeOsgconv(tiles[i], dir + "/osgconv/" + TileName(i) + ".osgb",
                                                      {"-O", "WriteImageHint=IncludeData"});
        if (s < 0)
        {
            std::fprintf(stderr, "osgconv failed on %s\n", tiles[i].c_str());
            return 1;
        }
        // The sum covers the 100 calls alone, not the loop around them.
        osgconv += s;
    }
    std::printf("osgconv, one after another: %.2f s, %.1f tiles/s\n", osgconv, kTiles / osgconv);

    std::filesystem::create_directories(dir + "/loop");
    osg::ref_ptr<osgDB::Options> options = new osgDB::Options("WriteImageHint=IncludeData");
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kTiles; ++i)
    {
        // The node is released at the end of each turn, so the loop does not hold the whole set of
        // tiles in memory.
        osg::ref_ptr<osg::Node> node = osgDB::readNodeFile(tiles[i]);
        if (!node || !osgDB::writeNodeFile(*node, dir + "/loop/" + TileName(i) + ".osgb", options.get()))
        {
            std::fprintf(stderr, "osgDB loop failed on %s\n", tiles[i].c_str());
            return 1;
        }
    }
    const double loop = SceneGraphBench::Seconds(start);
    std::printf("osgDB read/write loop: %.2f s, %.1f tiles/s\n", loop, kTiles / loop);

    // Ratios are our time over theirs: 5 s against 10 s prints 0.50, and lower is better.
    std::printf("ratio node files / osgconv: %.2f (target <= 1.0)\n", files / osgconv);
    std::printf("ratio compact file / osgconv: %.2f (target <= 1.0)\n", compact / osgconv);
    std::printf("ratio node files / osgDB loop: %.2f\n", files / loop);
    std::printf("ratio compact file / osgDB loop: %.2f\n", compact / loop);
    std::error_code error;
    // With the error code argument a failed removal does not throw, and the results already
    // printed stand.
    std::filesystem::remove_all(dir, error);
    return 0;
}
