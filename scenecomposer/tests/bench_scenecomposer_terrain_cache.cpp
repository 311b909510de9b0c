// Terrain caches against outside tools on the same input in the same run: the converter (levels
// 0–10 over a 2° × 2° raw tile folder) against gdal_translate to a tiled GeoTIFF + gdaladdo of a
// VRT over the same tiles; cache → pyramid against tar -cf of the cache folder, and pyramid →
// cache against tar -xf of that archive; 1,000 tiles fetched over loopback HTTP by 8 threads,
// each with its own file terrain source, against xargs -P8 curl fetching the same addresses.
#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "benchsupport.h"
#include "ekfile.h"
#include "ekmemstream.h"
#include "ekterrainaccessorfile.h"
#include "ekterraincachetopyramid.h"
#include "ekterrainconverter.h"
#include "ekterrainpyramidtocache.h"
#include "ekterraintilebag.h"
#include "ekutility.h"
#include "loopbackhttpserver.h"

using namespace EKC;

namespace {

const int kFileSize = 150;
const double kL0 = 36.0;
// Level 5 source tiles (1.125°, 0.00755° apart) are finer than globe level 10 (0.011°).
const int kSourceLevel = 5;
const int kTiles = 1000;
const int kThreads = 8;

std::string Description(const std::string& local, const std::string& net, int begin, int end)
{
    char text[1024];
    std::snprintf(text, sizeof text,
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DataDefine><Name>dem</Name><FileSize>%d</FileSize>"
                  "<FileExt>raw</FileExt><LocalPath>%s</LocalPath><NetPath>%s</NetPath><L0LatDeg>36</L0LatDeg>"
                  "<L0LonDeg>36</L0LonDeg><Range><west>-180</west><east>180</east><south>-90</south>"
                  "<north>90</north><levelBegin>%d</levelBegin><levelEnd>%d</levelEnd></Range></DataDefine>\n",
                  kFileSize, local.c_str(), net.c_str(), begin, end);
    return text;
}

bool WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out);
}

double Height(double lat, double lon)
{
    return 500 + 300 * std::sin(lat * 7) * std::cos(lon * 5) + 40 * lat;
}

// The tiles of levels 0–5 over longitudes and latitudes 0…2.2 (at level 5 rows 80–81, columns
// 160–161, 1.125° each), the level-5 ones with an ENVI header so GDAL reads the same bytes;
// answers the description's path.
std::string MakeSource(const std::string& dir, std::vector<std::string>& raws)
{
    for (int level = 0; level <= kSourceLevel; ++level)
    {
        const double d = kL0 / (1 << level);
        for (int row = int(90 / d); row <= int(92.2 / d); ++row)
            for (int col = int(180 / d); col <= int(182.2 / d); ++col)
            {
                char folder[512], name[600];
                std::snprintf(folder, sizeof folder, "%s/%d/%04d", dir.c_str(), level, row);
                std::snprintf(name, sizeof name, "%s/%04d_%04d", folder, row, col);
                EKFile::MkDir(folder);
                const double north = (row + 1) * d - 90.0, west = col * d - 180.0;
                const double step = d / (kFileSize - 1);
                std::string bytes(size_t(kFileSize) * kFileSize * 2, '\0');
                for (int r = 0; r < kFileSize; ++r)
                    for (int c = 0; c < kFileSize; ++c)
                    {
                        const int v = int(Height(north - r * step, west + c * step));
                        bytes[2 * (size_t(r) * kFileSize + c)] = char(v & 0xFF);
                        bytes[2 * (size_t(r) * kFileSize + c) + 1] = char((v >> 8) & 0xFF);
                    }
                if (!WriteFile(std::string(name) + ".raw", bytes))
                    return std::string();
                if (level != kSourceLevel)
                    continue;
                char hdr[1024];
                // ENVI places pixel corners: the outer samples sit on the tile edges.
                std::snprintf(hdr, sizeof hdr,
                              "ENVI\nsamples = %d\nlines = %d\nbands = 1\nheader offset = 0\n"
                              "file type = ENVI Standard\ndata type = 2\ninterleave = bsq\nbyte order = 0\n"
                              "map info = {Geographic Lat/Lon, 1, 1, %.10f, %.10f, %.12f, %.12f, WGS-84}\n",
                              kFileSize, kFileSize, west - step / 2, north + step / 2, step, step);
                if (!WriteFile(std::string(name) + ".hdr", hdr))
                    return std::string();
                raws.push_back(std::string(name) + ".raw");
            }
    }
    const std::string path = dir + "/dem.xml";
    return WriteFile(path, Description("./", "", 0, kSourceLevel)) ? path : std::string();
}

// A terrain cache of 64 × 64 bags of level 12, all the same saved bag of varied heights.
bool MakeCache(const std::string& dir, uint64_t& bytesTotal)
{
    EKTerrainTileBag bag;
    bag.SetTileRows(4);
    bag.SetTileCols(4);
    std::vector<short> samples(4 * 4 * 33 * 33);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = short(200 + (i * 7919) % 1500);
    bag.SetData(samples.data(), uint32_t(samples.size() * 2));
    if (!bag.CompressData(1))
        return false;
    std::vector<unsigned char> bytes(bag.GetCompressedSize() + EKTerrainTileBag::HEADER_SIZE);
    EKMemStream stream;
    if (!stream.Open(bytes.data(), bytes.size(), 1) || !bag.Save(stream))
        return false;
    const std::string blob(bytes.begin(), bytes.end());
    // Level 12 tiles are 0.0879°: bags of 4 × 4 from (bag row 1024, bag column 2048), i.e. 0° E, 0° N.
    bytesTotal = 0;
    for (int y = 1024; y < 1024 + 64; ++y)
    {
        const std::string row = dir + "/12/" + std::to_string(y);
        EKFile::MkDir(row.c_str());
        for (int x = 2048; x < 2048 + 64; ++x)
        {
            if (!WriteFile(row + "/" + std::to_string(x) + ".gttz", blob))
                return false;
            bytesTotal += blob.size();
        }
    }
    EKSLevelBounds lb;
    const double side = 4 * 360.0 / 4096;
    lb.bounds = EKRect2d(0.0, 64 * side - 1e-9, 64 * side - 1e-9, 0.0);
    lb.beginLevel = lb.endLevel = 12;
    return EKUtility::SaveGTT((dir + "/dem.gtt").c_str(), lb, 33, 4, 4, 0, "dem", "./", "");
}

double Best(int runs, const std::function<double()>& once)
{
    double best = 1e30;
    for (int i = 0; i < runs; ++i)
    {
        const double t = once();
        if (t < 0)
            return -1.0;
        best = std::min(best, t);
    }
    return best;
}

void Report(const char* what, double ours, double theirs, const char* tool, double target)
{
    std::printf("%s: ours %.3f s, %s %.3f s, ratio %.2f (target <= %.1f)\n", what, ours, tool, theirs,
                theirs > 0 ? ours / theirs : -1.0, target);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    char pattern[] = "/tmp/bench_terrain_cache_XXXXXX";
    const char* tmp = mkdtemp(pattern);
    if (!tmp)
        return 1;
    const std::string root = tmp;
    int failures = 0;

    // 1. Converter against gdal_translate + gdaladdo.
    std::vector<std::string> raws;
    const std::string description = MakeSource(root + "/src", raws);
    std::string list;
    for (const std::string& raw : raws)
        list += " " + raw;
    const std::string vrt = root + "/src.vrt";
    if (description.empty() || ScBench::RunCommand("gdalbuildvrt -q " + vrt + list) < 0)
        return 1;
    uint64_t bags = 0;
    const double ours = Best(3, [&]() {
        const std::string out = root + "/conv";
        EKFile::RmDir(out.c_str());
        EKFile::MkDir(out.c_str());
        EKTerrainConverter converter;
        auto* source = new EKTerrainAccessorFile;
        if (!source->OpenDataset(description.c_str()))
            return -1.0;
        converter.AddTerrainAccessor(source);
        converter.SetSavePath(out.c_str());
        converter.SetDestDataName("dem");
        converter.SetConverRange(EKRect2d(0.0, 2.0, 2.0, 0.0));
        converter.SetDestBeginLevel(0);
        converter.SetDestEndLevel(10);
        const double start = ScBench::Now();
        if (!converter.Convert())
            return -1.0;
        const double t = ScBench::Now() - start;
        bags = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(out))
            bags += entry.path().extension() == ".gttz";
        return t;
    });
    const std::string tif = root + "/gdal.tif";
    const double gdal = Best(3, [&]() {
        std::remove(tif.c_str());
        const double a = ScBench::RunCommand("gdal_translate -q -of GTiff -co TILED=YES " + vrt + " " + tif);
        const double b = a < 0 ? -1.0 : ScBench::RunCommand("gdaladdo -q -r average " + tif);
        return b < 0 ? -1.0 : a + b;
    });
    std::printf("converter: levels 0-10 over 2 x 2 degrees, %llu bags, ours %.0f bags/s\n", (unsigned long long)bags,
                ours > 0 ? bags / ours : 0.0);
    Report("converter", ours, gdal, "gdal_translate + gdaladdo", 1.0);
    failures += ours < 0 || gdal < 0;

    // 2. Cache → pyramid against tar -cf; pyramid → cache against tar -xf.
    const std::string cache = root + "/cache";
    uint64_t cacheBytes = 0;
    EKFile::MkDir(cache.c_str());
    if (!MakeCache(cache, cacheBytes))
        return 1;
    const std::string zrp = root + "/dem.zrp", tar = root + "/cache.tar";
    const double pack = Best(3, [&]() {
        EKTerrainCacheToPyramid packer;
        if (!packer.LoadGTT((cache + "/dem.gtt").c_str()))
            return -1.0;
        packer.SetSavePath(zrp.c_str());
        const double start = ScBench::Now();
        return packer.Convert() ? ScBench::Now() - start : -1.0;
    });
    const double tarc = Best(3, [&]() { return ScBench::RunCommand("tar -cf " + tar + " -C " + cache + " ."); });
    const double mb = double(cacheBytes) / 1e6;
    std::printf("cache -> pyramid: %.1f MB, ours %.0f MB/s\n", mb, pack > 0 ? mb / pack : 0.0);
    Report("cache -> pyramid", pack, tarc, "tar -cf", 1.5);
    const double unpack = Best(3, [&]() {
        const std::string out = root + "/unpacked";
        EKFile::RmDir(out.c_str());
        EKFile::MkDir(out.c_str());
        EKTerrainPyramidToCache unpacker;
        unpacker.SetSrcPath(zrp.c_str());
        unpacker.SetSavePath((out + "/dem.gtt").c_str());
        const double side = 4 * 360.0 / 4096;
        unpacker.SetConvertRange(0.0, 0.0, 64 * side - 1e-9, 64 * side - 1e-9, 12, 12);
        const double start = ScBench::Now();
        return unpacker.Convert() ? ScBench::Now() - start : -1.0;
    });
    const double tarx = Best(3, [&]() {
        const std::string out = root + "/untarred";
        EKFile::RmDir(out.c_str());
        EKFile::MkDir(out.c_str());
        return ScBench::RunCommand("tar -xf " + tar + " -C " + out);
    });
    Report("pyramid -> cache", unpack, tarx, "tar -xf", 1.5);
    failures += pack < 0 || tarc < 0 || unpack < 0 || tarx < 0;

    // 3. Fetching 1,000 tiles over loopback HTTP.
    TestSupport::LoopbackHttpServer server;
    TestSupport::HttpResponse tile;
    tile.body = QByteArray(kFileSize * kFileSize * 2, '\x01');
    server.AddRoute("GET", "/t/", tile);
    const std::string net = "127.0.0.1:" + std::to_string(server.Port()) + "/t/";
    const std::string fetchDir = root + "/fetch";
    EKFile::MkDir(fetchDir.c_str());
    const std::string fetchDescription = fetchDir + "/dem.xml";
    WriteFile(fetchDescription, Description("./", net, 5, 5));
    std::atomic<int> fetched{0};
    const double start = ScBench::Now();
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t]() {
            EKTerrainAccessorFile source;
            if (!source.OpenDataset(fetchDescription.c_str()))
                return;
            for (int i = t; i < kTiles; i += kThreads)
                fetched += source.GetLocalPath(5, i / 40, i % 40).IsEmpty() ? 0 : 1;
        });
    for (std::thread& thread : threads)
        thread.join();
    const double ourFetch = ScBench::Now() - start;
    const std::string curlDir = root + "/curl", jobs = root + "/curl.txt";
    std::string lines;
    for (int i = 0; i < kTiles; ++i)
    {
        char line[512];
        std::snprintf(line, sizeof line, "%s/5/%04d/%04d_%04d.raw http://%s5/%04d/%04d_%04d.raw\n", curlDir.c_str(),
                      i / 40, i / 40, i % 40, net.c_str(), i / 40, i / 40, i % 40);
        lines += line;
    }
    WriteFile(jobs, lines);
    const double curl =
        ScBench::RunCommand("xargs -P" + std::to_string(kThreads) + " -L1 curl -s --create-dirs -o < " + jobs);
    std::printf("fetch: %d of %d tiles kept, ours %.0f tiles/s\n", fetched.load(), kTiles,
                ourFetch > 0 ? kTiles / ourFetch : 0.0);
    Report("fetch", ourFetch, curl, "xargs -P8 curl", 1.2);
    failures += fetched.load() != kTiles || curl < 0;

    EKFile::RmDir(root.c_str());
    return failures ? 1 : 0;
}
