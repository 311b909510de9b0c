// The persistent strip worker: terrain bags cut by strip boundaries written once complete, edge
// bags, no-data bags, image tiles, the chunked index, and its thread control.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "destinationfixtures.h"
#include "ekpixeldatamultiband.h"
#include "ekrasterimporter.h"
#include "ekrasterimportthread.h"
#include "ekterraindata.h"
#include "ekterraintilebag.h"
#include "fakerastersource.h"
#include "levelrangetilereader.h"
#include "scenecomposerfixtures.h"

using namespace EKC;

namespace {

// Level 6 (5.625° tiles): bag (10, 10) covers tiles rows and columns 40–43, 45° to 67.5°.
const int kLevel = 6;
const int kBag = 10;
const double kBagSide = 22.5;
const int kGrid = 129; // samples of a bag's side

double Height(int row, int col)
{
    return 100.0 + 2.0 * row + 3.0 * col;
}

// A strip of source rows first … last (from the south) of a width-wide float source.
std::unique_ptr<EKPixelDataMultiBand> FloatStrip(int width, int first, int last,
                                                 const std::function<double(int row, int col)>& value)
{
    auto strip = std::make_unique<EKPixelDataMultiBand>(width, last - first + 1, 1, EKRDF_FLOAT32);
    float* p = reinterpret_cast<float*>(strip->GetData());
    for (int r = first; r <= last; ++r)
        for (int c = 0; c < width; ++c)
            *p++ = float(value(r, c));
    return strip;
}

class RasterImportThread : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // A terrain worker over bag (10, 10) of level 6 whose level tile range is rows r0–r1 and
    // columns c0–c1, sourced from a kGrid × kGrid float source over exactly that bag.
    void ConfigureTerrain(EKRasterImportThread& worker, int r0, int r1, int c0, int c1)
    {
        m_importer.SetImportType(1);
        m_importer.SetTileSampleSize(33);
        worker.SetImportImage(false);
        worker.SetProcessRange(kLevel, r0, r1, c0, c1);
        worker.SetTerrainImportParam(kBag, kBag, kBag, kBag, kBag, kBag, kBag, kBag, 4, 4);
        worker.SetRasterSource(&m_terrainSource);
        worker.SetRasterImporter(&m_importer);
        worker.SetTempDir(ScTest::Ek(m_dir.path() + "/"));
        worker.SetSavePath(ScTest::Ek(m_dir.filePath("bags.tmp")));
    }

    // Runs one pass over the strip and waits for its report.
    void Pass(EKRasterImportThread& worker, EKPixelDataMultiBand* pStrip, int first, int last, bool firstPass)
    {
        worker.SetPixelDataMultiBand(pStrip);
        worker.SetSrcPixelRange(first, last, 0, pStrip->GetWidth() - 1);
        m_importer.SetPendingThreads(1);
        if (firstPass)
            ASSERT_TRUE(worker.start(0));
        else
            worker.Active();
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (m_importer.GetPendingThreads() > 0 && std::chrono::steady_clock::now() < until)
            EKThread::sleep(1000000);
        ASSERT_EQ(0, m_importer.GetPendingThreads());
    }

    // Ends the worker, closes its file and answers the file's record.
    static EKSLevelRangeTileFile Finish(EKRasterImportThread& worker)
    {
        worker.Exit();
        worker.join();
        worker.ClearThread();
        EKSLevelRangeTileFile file;
        worker.GetLevelRangeTileFile(file);
        return file;
    }

    // The bag the worker wrote, or null.
    std::unique_ptr<EKTerrainTileBag> WrittenBag(const EKRasterImportThread& worker)
    {
        EKSLevelRangeTileFile file;
        worker.GetLevelRangeTileFile(file);
        const ScTest::Blob blob = ScTest::LevelRangeTileReader(file).Blob(kBag, kBag);
        if (blob.empty())
            return nullptr;
        auto bag = std::make_unique<EKTerrainTileBag>(kLevel, kBag, kBag);
        if (!bag->Load(blob.data(), uint32_t(blob.size())))
            return nullptr;
        return bag;
    }

    QTemporaryDir m_dir;
    ScTest::FakeRasterSource m_terrainSource{kGrid, kGrid, 1, EKRect2d(45, 45 + kBagSide, 45 + kBagSide, 45)};
    EKRasterImporter m_importer;
};

} // namespace

TEST_F(RasterImportThread, BagCutByStripsIsWrittenOnceComplete)
{
    EKRasterImportThread worker;
    ConfigureTerrain(worker, 40, 43, 40, 43);
    const int bounds[3][2] = {{0, 42}, {43, 85}, {86, 128}};
    for (int s = 0; s < 3; ++s)
    {
        SCOPED_TRACE(s);
        const auto strip = FloatStrip(kGrid, bounds[s][0], bounds[s][1], Height);
        Pass(worker, strip.get(), bounds[s][0], bounds[s][1], s == 0);
    }
    const EKSLevelRangeTileFile file = Finish(worker);
    EXPECT_FALSE(worker.HasFailed());
    // Written once: the file is its one entry and one blob.
    const ScTest::LevelRangeTileReader reader(file);
    uint64_t offset = 0;
    uint32_t length = 0;
    ASSERT_TRUE(reader.Entry(kBag, kBag, offset, length));
    EXPECT_EQ(12u, offset);
    EXPECT_EQ(12u + length, reader.FileSize());
    const std::unique_ptr<EKTerrainTileBag> bag = WrittenBag(worker);
    ASSERT_TRUE(bag);
    EXPECT_EQ(4, bag->GetTileRows());
    EXPECT_EQ(4, bag->GetTileCols());
    const double step = 1.0 / bag->GetScale() + 1e-3;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
        {
            const std::unique_ptr<EKTerrainData> tile(bag->GetTerrainData(i, j));
            ASSERT_TRUE(tile);
            for (int r = 0; r < 33; ++r)
                for (int c = 0; c < 33; ++c)
                    ASSERT_NEAR(Height(i * 32 + r, j * 32 + c), tile->GetValue(r, c), step)
                        << i << "/" << j << " " << r << "," << c;
        }
}

TEST_F(RasterImportThread, EdgeBagHoldsOnlyTheLevelsTiles)
{
    EKRasterImportThread worker;
    ConfigureTerrain(worker, 41, 43, 40, 42);
    const auto strip = FloatStrip(kGrid, 0, kGrid - 1, Height);
    Pass(worker, strip.get(), 0, kGrid - 1, true);
    Finish(worker);
    const std::unique_ptr<EKTerrainTileBag> bag = WrittenBag(worker);
    ASSERT_TRUE(bag);
    EXPECT_EQ(3, bag->GetTileRows());
    EXPECT_EQ(3, bag->GetTileCols());
    EXPECT_EQ(1, bag->GetFirstTileRow());
    EXPECT_EQ(0, bag->GetFirstTileCol());
    const std::unique_ptr<EKTerrainData> tile(bag->GetTerrainData(1, 0));
    ASSERT_TRUE(tile);
    EXPECT_NEAR(Height(32, 0), tile->GetValue(0, 0), 1.0 / bag->GetScale() + 1e-3);
    EXPECT_FALSE(std::unique_ptr<EKTerrainData>(bag->GetTerrainData(0, 0)));
}

TEST_F(RasterImportThread, NoDataBagIsZeros)
{
    EKRasterImportThread worker;
    ConfigureTerrain(worker, 40, 43, 40, 43);
    const auto strip = FloatStrip(kGrid, 0, kGrid - 1, [](int, int) { return -9999.0; });
    Pass(worker, strip.get(), 0, kGrid - 1, true);
    Finish(worker);
    const std::unique_ptr<EKTerrainTileBag> bag = WrittenBag(worker);
    ASSERT_TRUE(bag);
    EXPECT_EQ(1.0f, bag->GetScale());
    const std::unique_ptr<EKTerrainData> tile(bag->GetTerrainData(2, 3));
    ASSERT_TRUE(tile);
    for (int n = 0; n < 33 * 33; ++n)
        ASSERT_EQ(0.0, tile->GetValue(n)) << n;
}

TEST_F(RasterImportThread, ImageTilesAndTheChunkedIndex)
{
    // Tile (150, 200) of level 8 sampled from an 8 × 8 source over exactly that tile; the range
    // reaches 300 × 300 tiles, so the index is chunked.
    const double t = 360.0 / 256.0;
    const EKRect2d bounds(200 * t - 180, 151 * t - 180, 201 * t - 180, 150 * t - 180);
    ScTest::FakeRasterSource source(8, 8, 3, bounds);
    m_importer.SetImportType(0);
    m_importer.SetGeoReferenceType(EKGRT_LATLON);
    m_importer.SetTileSampleSize(8);
    EKPixelDataMultiBand strip(8, 8, 3, 1);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
        {
            unsigned char* p = strip.GetData() + (size_t(r) * 8 + c) * 3;
            p[0] = (unsigned char)(40 + 20 * c);
            p[1] = (unsigned char)(30 + 20 * r);
            p[2] = 100;
        }
    EKRasterImportThread worker;
    worker.SetProcessRange(8, 150, 449, 200, 499);
    worker.SetRasterSource(&source);
    worker.SetRasterImporter(&m_importer);
    worker.SetTempDir(ScTest::Ek(m_dir.path() + "/"));
    worker.SetSavePath(ScTest::Ek(m_dir.filePath("tiles.tmp")));
    Pass(worker, &strip, 0, 7, true);
    const EKSLevelRangeTileFile file = Finish(worker);
    const ScTest::LevelRangeTileReader reader(file);
    EXPECT_GE(reader.FileSize(), 2097152u);
    uint64_t offset = 0;
    uint32_t length = 0;
    ASSERT_TRUE(reader.Entry(150, 200, offset, length));
    EXPECT_EQ(1080000u, offset);
    const ScTest::Blob blob = reader.Blob(150, 200);
    const std::unique_ptr<EKImageData> tile(EKImgUtility::LoadImageData(blob.data(), unsigned(blob.size()), ".zmq"));
    ASSERT_TRUE(tile);
    // Band 0 (from the column) lands in the red byte through the band order 2, 1, 0 (JPEG).
    for (int r = 1; r < 7; ++r)
        for (int c = 1; c < 7; ++c)
        {
            const unsigned char* px = tile->GetData() + size_t(r) * tile->GetWidthBytes() + size_t(c) * tile->GetPixelSize();
            EXPECT_NEAR(40 + 20 * c, px[2], 8) << r << "," << c;
            EXPECT_NEAR(30 + 20 * r, px[1], 8) << r << "," << c;
        }
}

TEST_F(RasterImportThread, ExitCancelAndFailedOpen)
{
    // Exit on an idle worker ends run within about one poll.
    {
        EKRasterImportThread worker;
        ConfigureTerrain(worker, 40, 43, 40, 43);
        const auto strip = FloatStrip(kGrid, 0, 42, Height);
        Pass(worker, strip.get(), 0, 42, true);
        const auto start = std::chrono::steady_clock::now();
        worker.Exit();
        worker.join();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    }
    // Cancel while idle ends it too.
    {
        EKRasterImportThread worker;
        ConfigureTerrain(worker, 40, 43, 40, 43);
        const auto strip = FloatStrip(kGrid, 0, 42, Height);
        Pass(worker, strip.get(), 0, 42, true);
        m_importer.SetEscape(1);
        worker.join();
        m_importer.SetEscape(0);
    }
    // A file that cannot be opened fails the worker for good, and the pass is still reported.
    {
        EKRasterImportThread worker;
        ConfigureTerrain(worker, 40, 43, 40, 43);
        worker.SetSavePath(ScTest::Ek(m_dir.filePath("no/such/folder/bags.tmp")));
        const auto strip = FloatStrip(kGrid, 0, 42, Height);
        Pass(worker, strip.get(), 0, 42, true);
        EXPECT_TRUE(worker.HasFailed());
    }
}

namespace {

// Holds the worker inside its pass at its first progress report until the test let it go.
struct PassGate
{
    std::atomic<bool> inPass{false};
    std::atomic<bool> release{false};
    EKRasterImporter* cancel = nullptr; // set: the report cancels the import instead of waiting
};
PassGate* g_gate = nullptr;

void HoldPass(int64_t, double, const EKString&)
{
    if (g_gate->inPass.exchange(true))
        return;
    if (g_gate->cancel)
    {
        g_gate->cancel->SetEscape(1);
        return;
    }
    while (!g_gate->release)
        EKThread::sleep(1000000);
}

} // namespace

TEST_F(RasterImportThread, ExitOrCancelDuringAPass)
{
    // 11 × 11 tiles of level 8 whose only tile with pixels, (160, 210), comes last in the walk;
    // the first report comes after 11 tiles without pixels.
    const double t = 360.0 / 256.0;
    const EKRect2d bounds(210 * t - 180, 161 * t - 180, 211 * t - 180, 160 * t - 180);
    ScTest::FakeRasterSource source(8, 8, 3, bounds);
    EKPixelDataMultiBand strip(8, 8, 3, 1);
    std::fill(strip.GetData(), strip.GetData() + strip.GetSize(), (unsigned char)200);
    m_importer.SetImportType(0);
    m_importer.SetGeoReferenceType(EKGRT_LATLON);
    m_importer.SetTileSampleSize(8);
    m_importer.InitSendProcess(121, "");
    m_importer.SetGetProgressInfoFunc(HoldPass, 0);

    for (const bool cancel : {false, true})
    {
        SCOPED_TRACE(cancel ? "cancel" : "exit");
        PassGate gate;
        gate.cancel = cancel ? &m_importer : nullptr;
        g_gate = &gate;
        EKRasterImportThread worker;
        worker.SetProcessRange(8, 150, 160, 200, 210);
        worker.SetRasterSource(&source);
        worker.SetRasterImporter(&m_importer);
        worker.SetPixelDataMultiBand(&strip);
        worker.SetSrcPixelRange(0, 7, 0, 7);
        worker.SetTempDir(ScTest::Ek(m_dir.path() + "/"));
        worker.SetSavePath(ScTest::Ek(m_dir.filePath(cancel ? "cancel.tmp" : "exit.tmp")));
        m_importer.SetPendingThreads(1);
        ASSERT_TRUE(worker.start(0));
        while (!gate.inPass)
            EKThread::sleep(1000000);
        if (!cancel)
            worker.Exit();
        gate.release = true;
        // Either way run ends after the pass, which it reported.
        ASSERT_TRUE(worker.join());
        EXPECT_EQ(0, m_importer.GetPendingThreads());
        worker.ClearThread();
        m_importer.SetEscape(0);

        EKSLevelRangeTileFile file;
        worker.GetLevelRangeTileFile(file);
        uint64_t offset = 0;
        uint32_t length = 0;
        ASSERT_TRUE(ScTest::LevelRangeTileReader(file).Entry(160, 210, offset, length));
        // An Exit lets the pass finish; a cancel ends it at the next tile.
        EXPECT_EQ(!cancel, length > 0);
    }
    g_gate = nullptr;
}

TEST_F(RasterImportThread, SpilledItemThatCannotBeReadBackFails)
{
    // 24 tiles of level 8 in one row, 7 source pixels a tile, cut in half by two strips: every
    // tile waits after the first pass, those beyond the cache's memory in spill files.
    const double t = 360.0 / 256.0;
    const EKRect2d bounds(200 * t - 180, 151 * t - 180, 224 * t - 180, 150 * t - 180);
    const int width = 24 * 7 + 1;
    ScTest::FakeRasterSource source(width, 8, 3, bounds);
    m_importer.SetImportType(0);
    m_importer.SetGeoReferenceType(EKGRT_LATLON);
    m_importer.SetTileSampleSize(8);
    EKPixelDataMultiBand south(width, 4, 3, 1);
    EKPixelDataMultiBand north(width, 4, 3, 1);
    std::fill(south.GetData(), south.GetData() + south.GetSize(), (unsigned char)90);
    std::fill(north.GetData(), north.GetData() + north.GetSize(), (unsigned char)90);
    const QString spillDir = m_dir.filePath("spill");
    ASSERT_TRUE(QDir().mkpath(spillDir));

    EKRasterImportThread worker;
    worker.SetProcessRange(8, 150, 150, 200, 223);
    worker.SetRasterSource(&source);
    worker.SetRasterImporter(&m_importer);
    worker.SetTempDir(ScTest::Ek(spillDir + "/"));
    worker.SetSavePath(ScTest::Ek(m_dir.filePath("tiles.tmp")));
    Pass(worker, &south, 0, 3, true);
    const QStringList spilled = ScTest::Entries(spillDir);
    ASSERT_FALSE(spilled.isEmpty());
    for (const QString& name : spilled)
        ASSERT_TRUE(QFile::remove(spillDir + "/" + name));
    Pass(worker, &north, 4, 7, false);
    const EKSLevelRangeTileFile file = Finish(worker);
    EXPECT_TRUE(worker.HasFailed());

    const ScTest::LevelRangeTileReader reader(file);
    int written = 0;
    for (int c = 200; c <= 223; ++c)
        written += reader.Blob(150, c).empty() ? 0 : 1;
    EXPECT_EQ(24 - spilled.size(), written);
}
