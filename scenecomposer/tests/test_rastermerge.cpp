// Raster merges of sources made in code: overlap rules, rebuilt coarser tiles, progress and
// cancel, the empty-sample rule of terrain, edge bags and a reused merge object.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "ekarray.h"
#include "ekimagedata.h"
#include "ekimgutility.h"
#include "ekleveindexlinfo.h"
#include "ekrastermerge.h"
#include "ekrastersource.h"
#include "ekterraindata.h"
#include "ekterraintilebag.h"
#include "ekutility.h"
#include "ekzrpheader.h"
#include "ekzrplayoutwriter.h"
#include "ekfstream.h"
#include "scenecomposerfixtures.h"

using namespace EKC;

namespace {

// Side of an image tile in pixels. A child tile takes a 128 by 128 quarter of its parent, which is
// what the pixel probes below rely on.
const int N = 256;
// Samples along one side of a terrain tile, used to pick sample indexes: T * T - 1 = 1088 is the
// last one and T * T / 2 = 544 = 16 * 33 + 16 the middle one.
const int T = 33;

// The members stand in the byte order of a tile pixel, so a brace list reads blue first: {10, 20,
// 30, 255} is blue 10, green 20, red 30, opaque.
struct Bgra
{
    unsigned char b, g, r, a;
};

// A source of solid tiles and constant heights: its own tiles at the levels it holds, heights
// by rectangle at its end level.
class MergeSource : public EKRasterSource
{
public:
    // The same rectangle serves as geographic and as source bounds, so the source already lies in
    // degrees. More than three bands make FetchImageData deliver four-byte pixels with alpha,
    // otherwise three-byte ones.
    MergeSource(const EKRect2d& bounds, int nBegin, int nEnd, int nBands)
        : m_nBegin(nBegin), m_nEnd(nEnd)
    {
        SetLatLonBounds(bounds);
        SetGeoBounds(bounds);
        SetBandCount(nBands);
    }

    // Whether the source has tile (level, row, column), and its colour.
    std::function<bool(int, int, int)> has = [](int, int, int) { return true; };
    std::function<Bgra(int, int, int)> colour = [](int, int, int) { return Bgra{0, 0, 0, 255}; };
    // Empty by default, so HasLevelData answers false for every level until a test names some,
    // even for levels between the begin and end level.
    std::vector<int> ownLevels;
    double height = 0.0;

    int GetLatLonBeginLevel() override { return m_nBegin; }
    int GetLatLonEndLevel() override { return m_nEnd; }
    unsigned char HasLevelData(int nLevel) override
    {
        return std::find(ownLevels.begin(), ownLevels.end(), nLevel) != ownLevels.end();
    }
    // On success the caller gets a raw pointer and owns the image. In the other cases pOut is
    // null, because it is cleared before the first return and set only once the pixels are filled.
    GetchResult FetchImageData(EKImageData*& pOut, int nLevel, int nRow, int nCol) override
    {
        pOut = nullptr;
        if (!has(nLevel, nRow, nCol))
            return EKGR_NOTHING;
        const Bgra c = colour(nLevel, nRow, nCol);
        auto image = std::make_unique<EKImageData>();
        if (!image->CreateData(N, N, GetBandCount() > 3 ? EKPF_BYTE_BGRA : EKPF_BYTE_BGR))
            return EKGR_NOTHING;
        const int nBytes = image->GetPixelSize();
        for (int y = 0; y < N; ++y)
        {
            for (int x = 0; x < N; ++x)
            {
                unsigned char* p = image->GetData() + size_t(y) * image->GetWidthBytes() + size_t(x) * nBytes;
                p[0] = c.b;
                p[1] = c.g;
                p[2] = c.r;
                // The corner pixel is transparent whatever the colour, so a four-band tile is
                // never opaque throughout. Probes that compare with the tile's colour must
                // therefore avoid (0, 0); the overlap test starts at (1, 0).
                if (nBytes == 4)
                    p[3] = x == 0 && y == 0 ? 0 : c.a;
            }
        }
        image->m_bHasData = 1;
        pOut = image.release();
        return EKGR_DELIVERED;
    }
    // Fills the caller's object and creates its samples only if it has none yet. The requested
    // rectangle is ignored: the height is the same everywhere, so no sampling position matters.
    GetchResult FetchTerrainData(EKTerrainData* pTerrain, const EKRect2d&, unsigned char) override
    {
        if (!pTerrain || (!pTerrain->HasData() && !pTerrain->CreateData()))
            return EKGR_NOTHING;
        for (int i = 0; i < pTerrain->GetWidth() * pTerrain->GetHeight(); ++i)
            pTerrain->SetValue(i, height);
        return EKGR_DELIVERED;
    }

private:
    int m_nBegin;
    int m_nEnd;
};

// The tile's rectangle, shrunk so that it lies inside that tile alone.
EKRect2d InsideTile(int nLevel, int nRow, int nCol, int nTilesAcross = 1, int nTilesUp = 1)
{
    // Rows count northward and columns eastward from -180 degrees, and the rectangle is passed as
    // west, north, east, south. For level 8, row 150, column 200, s is 1.40625 and e 0.0140625,
    // which gives west 101.2640625, north 32.3296875, east 102.6421875 and south 30.9515625.
    // Without the inset an edge would fall exactly on a tile boundary, where rounding could add a
    // neighbour.
    const double s = 360.0 / std::ldexp(1.0, nLevel);
    const double e = s / 100.0;
    const double west = nCol * s - 180.0;
    const double south = nRow * s - 180.0;
    return EKRect2d(west + e, south + nTilesUp * s - e, west + nTilesAcross * s - e, south + e);
}

// Reads items of a pyramid file through its own header.
class PyramidReader
{
public:
    explicit PyramidReader(const QString& path)
    {
        // The header is read only if the stream opened, and the index records are calculated only
        // from a loaded header, so a test must check IsOpen() before it asks for items.
        m_bOpen = m_stream.Open(ScTest::Ek(path), EKStreamRead) && m_header.Load(m_stream);
        if (m_bOpen)
            EKUtility::CalcKVLatLonGridIndexLevelInfo(m_records, m_header.GetBounds(), m_header.GetBeginLevel(),
                                                      m_header.GetEndLevel(), 180, m_header.GetTileBagRows(),
                                                      m_header.GetTileBagCols());
    }
    bool IsOpen() const { return m_bOpen; }
    const EKZRPHeader& Header() const { return m_header; }
    const EKArray<EKLeveIndexlInfo>& Records() const { return m_records; }
    // The item's bytes; empty for none.
    std::vector<unsigned char> Item(int nLevel, int nRow, int nCol)
    {
        // Two steps lead to the bytes: the index entry's position comes from the level records,
        // then the entry gives the offset and length of the data. A length of 0 marks an item that
        // was never stored.
        uint64_t nPos = 0;
        std::vector<unsigned char> bytes;
        if (!EKZRPLayoutWriter::EntryPos(m_records, nLevel, nRow, nCol, nPos) || !m_stream.SetPosition(nPos))
            return bytes;
        uint64_t nOffset = 0;
        uint32_t nLength = 0;
        // The offset is eight bytes and the length four, and they must be read in this order.
        m_stream >> nOffset >> nLength;
        if (nLength == 0 || !m_stream.SetPosition(nOffset))
            return bytes;
        bytes.resize(nLength);
        // A short read counts as no item, so a cut-off tile never reaches the decoder.
        if (m_stream.Load(bytes.data(), nLength) != nLength)
            bytes.clear();
        return bytes;
    }
    // Null means either that the item is absent or that its bytes did not decode; tests that
    // expect a missing tile rely on the first.
    std::unique_ptr<EKImageData> Image(int nLevel, int nRow, int nCol)
    {
        const std::vector<unsigned char> bytes = Item(nLevel, nRow, nCol);
        if (bytes.empty())
            return nullptr;
        return std::unique_ptr<EKImageData>(
            EKImgUtility::LoadImageData(bytes.data(), unsigned(bytes.size()), ".zmq", 1, 0));
    }
    // Row and column count bags here, not tiles. Null stands for an absent item as well as for one
    // that fails to load.
    std::unique_ptr<EKTerrainTileBag> Bag(int nLevel, int nBagRow, int nBagCol)
    {
        const std::vector<unsigned char> bytes = Item(nLevel, nBagRow, nBagCol);
        auto bag = std::make_unique<EKTerrainTileBag>(nLevel, nBagRow, nBagCol);
        if (bytes.empty() || !bag->Load(bytes.data(), uint32_t(bytes.size())))
            return nullptr;
        return bag;
    }

private:
    EKFStream m_stream;
    EKZRPHeader m_header;
    EKArray<EKLeveIndexlInfo> m_records;
    bool m_bOpen = false;
};

// A three-byte pixel is given alpha 255, so tiles stored with and without alpha can be compared
// with the same Bgra values.
Bgra PixelAt(const EKImageData& image, int x, int y)
{
    const unsigned char* p =
        image.GetData() + size_t(y) * image.GetWidthBytes() + size_t(x) * image.GetPixelSize();
    return Bgra{p[0], p[1], p[2], image.GetPixelSize() == 4 ? p[3] : (unsigned char)255};
}

// Converts each byte to a number first; streamed directly, an unsigned char would show up as a
// character in the failure message.
std::string Describe(const Bgra& c)
{
    return std::to_string(c.b) + "," + std::to_string(c.g) + "," + std::to_string(c.r) + "," + std::to_string(c.a);
}

// Its address travels through the merge as the integer user value, so the object must outlive the
// run that reports to it.
struct Progress
{
    std::vector<double> calls;
    // When set, the first report asks this merge to stop. The fraction is recorded before that, so
    // a cancelled run still leaves one entry in calls.
    EKRasterMerge* pCancel = nullptr;

    static void OnProgress(int64_t nUser, double dFraction, const EKString& strMessage)
    {
        auto* pSelf = reinterpret_cast<Progress*>(nUser);
        EXPECT_TRUE(strMessage.IsEmpty());
        pSelf->calls.push_back(dFraction);
        if (pSelf->pCancel)
            pSelf->pCancel->SetEscape(true);
    }
};

// Each test gets a fixture of its own and with it an empty directory, which is removed together
// with the files at the end of the test.
class ScRasterMerge : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString Path(const char* name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

} // namespace

// Both sources cover the same single tile with one colour each, so every probed pixel shows the
// rule for that pair of colours. The order of the AddRasterSource calls decides which source is
// the later one.
TEST_F(ScRasterMerge, OverlapRules)
{
    const int L = 8;
    const int R = 150;
    const int C = 200;
    const Bgra noValue{7, 8, 9, 255};
    struct Case
    {
        const char* name;
        int mode;
        Bgra earlier;
        Bgra later;
        Bgra expected;
    };
    // The last case is ordinary blending with 51 / 255 = 0.2: blue 200 * 0.8 = 160, green 100 *
    // 0.8 = 80, red 50 * 0.8 + 255 * 0.2 = 91, and the opaque pixel below keeps alpha at 255.
    // Modes 1 and 2 differ where both sources hold the no-value colour: mode 1 keeps it, mode 2
    // turns it transparent.
    const Case cases[] = {
        {"filter off: the later pixel", 0, {10, 20, 30, 255}, {40, 50, 60, 255}, {40, 50, 60, 255}},
        {"mode 1, later no-value: the earlier pixel", 1, {10, 20, 30, 255}, noValue, {10, 20, 30, 255}},
        {"mode 1 leaves a lone no-value pixel", 1, noValue, noValue, noValue},
        {"mode 2 filters no-value out of the tile", 2, noValue, noValue, {0, 0, 0, 0}},
        {"later alpha 0: the earlier pixel and alpha", 0, {10, 20, 30, 200}, {40, 50, 60, 0}, {10, 20, 30, 200}},
        {"alpha 51 over opaque", 0, {200, 100, 50, 255}, {0, 0, 255, 51}, {160, 80, 91, 255}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const QString out = Path("overlap.zrp");
        // Removed before each case, so the tile read back can only come from this case's merge.
        QFile::remove(out);
        MergeSource earlier(InsideTile(L, R, C), L, L, 4);
        MergeSource later(InsideTile(L, R, C), L, L, 4);
        earlier.colour = [&](int, int, int) { return c.earlier; };
        later.colour = [&](int, int, int) { return c.later; };
        EKRasterMerge merge;
        merge.SetSavePath(ScTest::Ek(out));
        merge.SetUseNoValueFilterMode(c.mode);
        // The no-value colour is set in mode 0 too, so the mode alone decides whether it has an
        // effect.
        std::copy(&noValue.b, &noValue.b + 4, merge.m_noValueBGRA);
        merge.AddRasterSource(&earlier);
        merge.AddRasterSource(&later);
        ASSERT_TRUE(merge.MergeToZRPImage());
        PyramidReader reader(out);
        ASSERT_TRUE(reader.IsOpen());
        const std::unique_ptr<EKImageData> tile = reader.Image(L, R, C);
        ASSERT_TRUE(tile);
        ASSERT_EQ(tile->GetPixelSize(), 4);
        for (const auto& xy : {std::make_pair(1, 0), std::make_pair(5, 7), std::make_pair(255, 255)})
        {
            Bgra got = PixelAt(*tile, xy.first, xy.second);
            // A transparent pixel's colour is not part of the rule.
            if (c.expected.a == 0 && got.a == 0)
                got = c.expected;
            EXPECT_EQ(Describe(got), Describe(c.expected)) << "pixel " << xy.first << ", " << xy.second;
        }
    }
}

// The source spans levels 4 to 7 but holds only 6 and 7 itself, so levels 5 and 4 have to be put
// together from the tiles below them.
TEST_F(ScRasterMerge, CoarserTilesAreTheMosaicOfTheMergedTilesBelow)
{
    // Levels 6 and 7 of its own over two level-5 tiles; level-6 tiles only in the western one.
    const Bgra quarters[2][2] = {{{0, 0, 200, 255}, {0, 200, 0, 255}}, {{200, 0, 0, 255}, {200, 200, 200, 255}}};
    const int R5 = 20;
    const int C5 = 40;
    MergeSource source(InsideTile(5, R5, C5, 2, 1), 4, 7, 4);
    source.ownLevels = {6, 7};
    // Level 6 columns 80 and 81 are the children of level 5 column 40 and exist; 82 and 83, under
    // column 41, do not. Level 7 tiles exist on both sides, so the eastern parent staying empty
    // shows that they are not used in place of the missing level 6.
    source.has = [&](int nLevel, int, int nCol) { return nLevel != 6 || nCol < 2 * C5 + 2; };
    // The parity of row and column gives the place within the parent: level 6 tile (41, 80) is
    // child (1, 0) and gets quarters[1][0].
    source.colour = [&](int, int nRow, int nCol) { return quarters[nRow % 2][nCol % 2]; };
    const QString out = Path("rebuilt.zrp");
    EKRasterMerge merge;
    merge.SetSavePath(ScTest::Ek(out));
    merge.AddRasterSource(&source);
    ASSERT_TRUE(merge.MergeToZRPImage());

    PyramidReader reader(out);
    ASSERT_TRUE(reader.IsOpen());
    EXPECT_EQ(reader.Header().GetBeginLevel(), 4);
    EXPECT_EQ(reader.Header().GetEndLevel(), 7);
    const std::unique_ptr<EKImageData> tile = reader.Image(5, R5, C5);
    ASSERT_TRUE(tile);
    // Child (2r, 2c) fills the southern rows and western columns of its parent.
    const struct
    {
        // 60 and 200 lie on either side of the seam at 128 and far enough from it that neither
        // smoothing nor JPEG blocks mix two children.
        int x, y, row, col;
    } probes[] = {{60, 60, 0, 0}, {200, 60, 0, 1}, {60, 200, 1, 0}, {200, 200, 1, 1}};
    // An opaque tile is stored as JPEG.
    for (const auto& p : probes)
    {
        const Bgra got = PixelAt(*tile, p.x, p.y);
        const Bgra& want = quarters[p.row][p.col];
        EXPECT_TRUE(std::abs(got.b - want.b) <= 4 && std::abs(got.g - want.g) <= 4 && std::abs(got.r - want.r) <= 4)
            << "pixel " << p.x << ", " << p.y << " is " << Describe(got) << ", child " << Describe(want);
    }
    // The eastern level-5 tile has no children: nothing.
    EXPECT_FALSE(reader.Image(5, R5, C5 + 1));
    // 41 / 2 + 1 is 21 in whole numbers, one column east of the only level 4 tile the source
    // touches, (10, 20). That one exists although just one of its two level 5 children does.
    EXPECT_FALSE(reader.Image(4, R5 / 2, (C5 + 1) / 2 + 1));
    EXPECT_TRUE(reader.Image(4, R5 / 2, C5 / 2));
}

// The blocks depend on their order: the finished run writes out.zrp, and each later block must
// fail and leave exactly that file behind.
TEST_F(ScRasterMerge, ProgressCancelAndRefusals)
{
    const int L = 8;
    const QString out = Path("out.zrp");
    MergeSource source(InsideTile(L, 150, 200, 3, 2), L - 2, L, 3);
    source.colour = [](int, int, int) { return Bgra{1, 2, 3, 255}; };

    {
        SCOPED_TRACE("a finished run");
        EKRasterMerge merge;
        Progress progress;
        merge.SetSavePath(ScTest::Ek(out));
        merge.SetGetProgressInfoFunc(Progress::OnProgress, reinterpret_cast<int64_t>(&progress));
        merge.AddRasterSource(&source);
        ASSERT_TRUE(merge.MergeToZRPImage());
        PyramidReader reader(out);
        ASSERT_TRUE(reader.IsOpen());
        // One report comes before each tile and a last one at the end. The source touches 6 tiles
        // at level 8, 2 at level 7 and 1 at level 6; a total of 9 means ten calls: 0, 1/9 and so
        // on to 8/9, then exactly 1.
        const uint64_t nTotal = EKUtility::CalcKVLatLonGridTotalTiles(reader.Header().GetBounds(), L - 2, L, 1, 1);
        ASSERT_EQ(progress.calls.size(), size_t(nTotal + 1));
        for (uint64_t k = 0; k < nTotal; ++k)
            EXPECT_DOUBLE_EQ(progress.calls[size_t(k)], double(k) / double(nTotal));
        EXPECT_EQ(progress.calls.back(), 1.0);
    }

    QByteArray old;
    {
        QFile file(out);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        old = file.readAll();
    }
    // Checks the directory as well as the bytes, so a temporary file left by a refused or
    // cancelled run is noticed too. A failed ASSERT in here leaves only the lambda, not the test.
    auto expectUntouched = [&] {
        EXPECT_EQ(ScTest::Entries(m_dir.path()), QStringList{"out.zrp"});
        QFile file(out);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), old);
    };
    for (bool terrain : {false, true})
    {
        SCOPED_TRACE(terrain ? "terrain cancelled from the progress callback"
                             : "image cancelled from the progress callback");
        MergeSource other(InsideTile(L, 150, 200), L, L, 3);
        other.height = 10.0;
        EKRasterMerge merge;
        Progress progress;
        progress.pCancel = &merge;
        merge.SetSavePath(ScTest::Ek(out));
        merge.SetGetProgressInfoFunc(Progress::OnProgress, reinterpret_cast<int64_t>(&progress));
        merge.AddRasterSource(&other);
        EXPECT_FALSE(terrain ? merge.MergeToZRPTerrain() : merge.MergeToZRPImage());
        // The stop request made in the first report takes effect before a second one, and a
        // cancelled run does not report 1.0.
        EXPECT_EQ(progress.calls, std::vector<double>{0.0});
        expectUntouched();
    }
    {
        SCOPED_TRACE("no source takes part");
        EKRasterMerge merge;
        merge.SetSavePath(ScTest::Ek(out));
        // A null source does not count as one that takes part, so both merges have nothing to work
        // on and refuse.
        merge.AddRasterSource(nullptr);
        EXPECT_FALSE(merge.MergeToZRPImage());
        EXPECT_FALSE(merge.MergeToZRPTerrain());
        expectUntouched();
    }
    {
        SCOPED_TRACE("convert flag off");
        EKRasterMerge merge;
        merge.SetSavePath(ScTest::Ek(out));
        // This source has already been merged successfully above, so the convert flag is the only
        // reason left for the refusal.
        merge.AddRasterSource(&source);
        merge.SetConvertToLatLon(false);
        EXPECT_FALSE(merge.MergeToZRPImage());
        EXPECT_FALSE(merge.MergeToZRPTerrain());
        expectUntouched();
    }
}

TEST_F(ScRasterMerge, TerrainEmptySamplesNeverOverwrite)
{
    const int L = 12;
    const EKRect2d bounds = InsideTile(L, 2492, 3368);
    struct Case
    {
        const char* name;
        double later;
        double expected;
    };
    // Heights of 0 and 5e-11 count as empty and leave the earlier 100 in place. -2e-10 is already
    // a real height and replaces it, which reads back as about 0.
    const Case cases[] = {{"zero", 0.0, 100.0}, {"5e-11", 5e-11, 100.0}, {"-2e-10", -2e-10, 0.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // All cases write to the same path, so from the second one on the merge replaces an
        // existing file. The reader of the previous case is gone by then, as it lives only inside
        // the loop body.
        const QString out = Path("terrain.zrp");
        MergeSource earlier(bounds, L, L, 1);
        MergeSource later(bounds, L, L, 1);
        earlier.height = 100.0;
        later.height = c.later;
        EKRasterMerge merge;
        merge.SetSavePath(ScTest::Ek(out));
        merge.AddRasterSource(&earlier);
        merge.AddRasterSource(&later);
        ASSERT_TRUE(merge.MergeToZRPTerrain());
        PyramidReader reader(out);
        ASSERT_TRUE(reader.IsOpen());
        EXPECT_EQ(reader.Header().GetTileFileType(), EKTFT_ZBZ);
        // A bag holds 4 by 4 tiles: the quotient picks the bag, (623, 842), and the remainder the
        // tile in it, here (0, 0).
        const std::unique_ptr<EKTerrainTileBag> bag = reader.Bag(L, 2492 / 4, 3368 / 4);
        ASSERT_TRUE(bag);
        const std::unique_ptr<EKTerrainData> tile(bag->GetTerrainData(2492 % 4, 3368 % 4));
        ASSERT_TRUE(tile);
        for (int i : {0, 500, T * T - 1})
            EXPECT_NEAR(tile->GetValue(i), c.expected, 1.0 / bag->GetScale() + 1e-9);
    }
}

TEST_F(ScRasterMerge, TerrainEdgeBagsFollowTheLevelRectangle)
{
    const int L = 12;
    // Tiles 2494 … 2501 up and 3369 … 3376 across: the south-west bag (623, 842) holds tile rows
    // 2 and 3 and tile columns 1 to 3, the north-east bag (625, 844) its first two rows and first
    // column.
    const double s = 360.0 / 4096.0;
    // The edges are drawn in by a quarter of a tile, so the outermost tiles are only partly
    // covered yet still belong to the level, and rounding cannot add another row or column.
    const EKRect2d bounds(3369 * s - 180.0 + s / 4, 2502 * s - 180.0 - s / 4, 3377 * s - 180.0 - s / 4,
                          2494 * s - 180.0 + s / 4);
    MergeSource source(bounds, L, L, 1);
    source.height = 42.0;
    EKRasterMerge merge;
    merge.SetSavePath(ScTest::Ek(Path("edge.zrp")));
    merge.AddRasterSource(&source);
    ASSERT_TRUE(merge.MergeToZRPTerrain());
    PyramidReader reader(Path("edge.zrp"));
    ASSERT_TRUE(reader.IsOpen());
    const struct
    {
        // The counts say how many tiles the bag holds, the first row and column where they start
        // in the full 4 by 4 grid. Tile row 2494 = 623 * 4 + 2 and column 3369 = 842 * 4 + 1 give
        // the start (2, 1) of the first bag; bag (624, 843) lies inside and is full.
        int bagRow, bagCol, rows, cols, firstRow, firstCol;
    } bags[] = {{623, 842, 2, 3, 2, 1}, {625, 844, 2, 1, 0, 0}, {624, 843, 4, 4, 0, 0}};
    for (const auto& b : bags)
    {
        SCOPED_TRACE("bag " + std::to_string(b.bagRow) + ", " + std::to_string(b.bagCol));
        const std::unique_ptr<EKTerrainTileBag> bag = reader.Bag(L, b.bagRow, b.bagCol);
        ASSERT_TRUE(bag);
        EXPECT_EQ(bag->GetTileRows(), b.rows);
        EXPECT_EQ(bag->GetTileCols(), b.cols);
        EXPECT_EQ(bag->GetFirstTileRow(), b.firstRow);
        EXPECT_EQ(bag->GetFirstTileCol(), b.firstCol);
        // Tiles are addressed by their place in the full grid, so the south-west bag's first tile
        // is (2, 1) and not (0, 0).
        const std::unique_ptr<EKTerrainData> tile(bag->GetTerrainData(b.firstRow, b.firstCol));
        ASSERT_TRUE(tile);
        EXPECT_NEAR(tile->GetValue(T * T / 2), 42.0, 0.01);
    }
}

// The same merge object runs twice over the same tiles, first with 300 and then with 50, so any
// height kept from the first run would show up as a maximum well above 50.
TEST_F(ScRasterMerge, SecondTerrainRunHoldsOnlyItsOwnHeights)
{
    const int L = 12;
    // One level 10 tile holds 4 tiles of level 11 and 16 of level 12. At each of the three levels
    // they fit into a single bag: (155, 210), (311, 420) and (622, 841).
    const EKRect2d bounds = InsideTile(L - 2, 622, 841);
    MergeSource first(bounds, L - 2, L, 1);
    MergeSource second(bounds, L - 2, L, 1);
    first.height = 300.0;
    second.height = 50.0;
    EKRasterMerge merge;
    merge.SetSavePath(ScTest::Ek(Path("first.zrp")));
    merge.AddRasterSource(&first);
    ASSERT_TRUE(merge.MergeToZRPTerrain());
    merge.RemoveAllDataAccessor();
    merge.SetSavePath(ScTest::Ek(Path("second.zrp")));
    merge.AddRasterSource(&second);
    ASSERT_TRUE(merge.MergeToZRPTerrain());

    PyramidReader reader(Path("second.zrp"));
    ASSERT_TRUE(reader.IsOpen());
    int nBags = 0;
    for (int nLevel = L - 2; nLevel <= L; ++nLevel)
    {
        // The records are indexed by the level number itself, and their row and column ranges
        // count bags, so they can be passed to Bag() directly.
        const EKLeveIndexlInfo& info = reader.Records()[nLevel];
        for (int r = info.rowMin; r <= info.rowMax; ++r)
        {
            for (int c = info.colMin; c <= info.colMax; ++c)
            {
                const std::unique_ptr<EKTerrainTileBag> bag = reader.Bag(nLevel, r, c);
                ASSERT_TRUE(bag);
                ++nBags;
                double dMin = 0.0;
                double dMax = 0.0;
                const std::unique_ptr<EKTerrainData> tile(bag->GetTerrainData(bag->GetFirstTileRow(),
                                                                               bag->GetFirstTileCol()));
                ASSERT_TRUE(tile);
                tile->CalcMinMax(dMin, dMax);
                // Half a unit above 50 leaves room for rounding in the stored heights.
                EXPECT_LT(dMax, 50.5) << "level " << nLevel;
            }
        }
    }
    // Guards against loops that never ran: with one bag at each of the three levels the count is
    // 3.
    EXPECT_GT(nBags, 2);
}
