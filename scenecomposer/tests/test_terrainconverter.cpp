// Terrain cache converter: bag layout and contents from a raw tile folder, the description, the
// level cap, cancel, the projected variant, and reading the cache back through the engine.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include <cmath>
#include <memory>
#include <vector>

#include "ekrasterdataset.h"
#include "ekterrainaccessorfile.h"
#include "ekterrainconverter.h"
#include "ekterraindata.h"
#include "ekterraintilebag.h"
#include "terraincachefixtures.h"

using namespace EKC;

namespace {

// Bags store height times this scale, cut to whole numbers, so 120 m becomes 1200 and one stored
// step is worth 0.1 m.
const float kScale = 10.0f;

// An instance travels through the converter's callback as an int64_t address, so it has to stay in
// place until Convert() has returned.
struct ProgressLog
{
    std::vector<double> values;
    // Needed when cancelWhenExists is set; a log that just records can leave it null, because
    // Record reads it after the folder test has passed.
    EKTerrainConverter* pConverter = nullptr;
    // Cancels at the first report of this level (the converter's folder count tells).
    QString cancelWhenExists;
};

// The converter hands back the user value it was registered with, and the cast turns it into the
// log again. The message text is not used.
void Record(int64_t user, double value, const EKString&)
{
    auto* log = reinterpret_cast<ProgressLog*>(user);
    // Stored before the cancel check, so the report that triggers the cancel is also in the list.
    log->values.push_back(value);
    // The empty path must be ruled out first: a QDir made from an empty string means the current
    // folder, which exists, and the call would then go through a null pConverter.
    if (!log->cancelWhenExists.isEmpty() && QDir(log->cancelWhenExists).exists())
        log->pConverter->SetEscape(true);
}

// Height the cache must hold at a point: the ramp inside the ramp tile, 120 m inside the rest of
// the 3 × 3 block, nothing outside; NAN near a source tile edge, where either side may answer.
double Expected(double lat, double lon)
{
    // Margin in degrees. Samples lie 1.40625 / 32 = 0.044° apart at level 8 and half that at level
    // 9, so the band left out on either side of an edge is wider than one sample step.
    const double m = 0.05;
    // inside() shrinks an interval by the margin and near() widens it, so a value that is near but
    // not inside lies in the doubtful band along an edge.
    auto inside = [m](double v, double lo, double hi) { return v > lo + m && v < hi - m; };
    auto near = [m](double v, double lo, double hi) { return v > lo - m && v < hi + m; };
    const double w = ScTest::kRampWest, s = ScTest::kRampSouth, side = ScTest::kRampSide;
    // The ramp rises with longitude alone, so latitude only decides whether the point is in the
    // tile.
    if (inside(lat, s, s + side) && inside(lon, w, w + side))
        return ScTest::RampHeight(lon);
    // Being clear of the block on one axis is enough to be outside, hence the "or" of two negated
    // tests.
    if (!near(lat, s - side, s + 2 * side) || !near(lon, w - side, w + 2 * side))
        return 0.0;
    // Inside the block but clear of the widened ramp tile. Seams between the outer tiles need no
    // band of their own, because both sides hold 120 m.
    if (inside(lat, s - side, s + 2 * side) && inside(lon, w - side, w + 2 * side) &&
        !(near(lat, s, s + side) && near(lon, w, w + side)))
        return 120.0;
    // What is left is the band around the ramp tile and the one along the rim of the block;
    // callers must skip these points, since NAN compares equal to nothing.
    return NAN;
}

// Gives each test its own source folder and empty output folder, both deleted with the object.
// Tests take a ready converter from Converter(), adjust it, and look at the result through Files()
// and LoadBag().
class TerrainConverter : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on both
        // folders and the description.
        ASSERT_TRUE(m_src.isValid() && m_out.isValid());
        m_description = ScTest::WriteSourceFolder(m_src.path());
        ASSERT_FALSE(m_description.isEmpty());
    }
    // Opens an accessor on the given description, or on the default one when the argument is
    // empty. The raw pointer is passed straight on to AddTerrainAccessor and is not deleted in
    // these tests.
    EKTerrainAccessorFile* Source(const QString& description = QString())
    {
        auto* source = new EKTerrainAccessorFile;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in
        // a function that returns a pointer.
        EXPECT_TRUE(source->OpenDataset(ScTest::Ek(description.isEmpty() ? m_description : description)));
        return source;
    }
    // A converter over the folder, range W99 E103.5 S18 N22.5, levels 8–9.
    std::unique_ptr<EKTerrainConverter> Converter(bool withSource = true)
    {
        std::unique_ptr<EKTerrainConverter> converter(new EKTerrainConverter);
        converter->SetSavePath(ScTest::Ek(m_out.path()));
        converter->SetDestDataName("dem");
        converter->SetScale(kScale);
        // The rectangle takes west, north, east, south, in that order; the description written
        // later shows the same four values under their names.
        converter->SetConverRange(EKRect2d(99.0, 22.5, 103.5, 18.0));
        converter->SetDestBeginLevel(8);
        converter->SetDestEndLevel(9);
        // Tests that bring their own source, or want none, pass false.
        if (withSource)
            converter->AddTerrainAccessor(Source());
        return converter;
    }
    QString Out(const QString& relative) const { return m_out.path() + "/" + relative; }
    // Null stands for a file that is absent, empty or not accepted by Load, so callers have to
    // assert on the result before using it.
    std::unique_ptr<EKTerrainTileBag> LoadBag(const QString& relative) const
    {
        const std::vector<unsigned char> bytes = ScTest::ReadBytes(Out(relative));
        std::unique_ptr<EKTerrainTileBag> bag(new EKTerrainTileBag);
        if (bytes.empty() || !bag->Load(bytes.data(), uint32_t(bytes.size())))
            return nullptr;
        return bag;
    }
    // Every file below the output folder, relative to it.
    QStringList Files() const
    {
        QStringList files;
        // Hidden files are listed as well, so a leftover of that kind would show up in the
        // comparisons with an exact list.
        QDirIterator it(m_out.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(m_out.path()).relativeFilePath(it.next());
        // The iterator promises no order. Sorting compares text, not numbers, which puts
        // "100.gttz" before "99.gttz" in the expected lists.
        files.sort();
        return files;
    }

    QTemporaryDir m_src;
    QTemporaryDir m_out;
    QString m_description;
};

// The north edge falls exactly on a tile border, (22.5 + 180) / 1.40625 = 144, and the row that
// starts there still counts. Row 143 belongs to bag row 35, so the 8/36 bags exist only because of
// row 144. Level 9 does the same with row 288 and bag row 72.
TEST_F(TerrainConverter, WritesBagsOfTheRangeAndTheDescription)
{
    std::unique_ptr<EKTerrainConverter> converter = Converter();
    ASSERT_TRUE(converter->Convert());
    // Level 8 (1.40625°): tile columns 198–201, rows 140–144 → bag columns 49–50, bag rows 35–36;
    // level 9: columns 396–403, rows 281–288 → bag columns 99–100, bag rows 70–72.
    const QStringList expected = {"8/35/49.gttz", "8/35/50.gttz", "8/36/49.gttz", "8/36/50.gttz",
                                  "9/70/100.gttz", "9/70/99.gttz", "9/71/100.gttz", "9/71/99.gttz",
                                  "9/72/100.gttz", "9/72/99.gttz", "dem.gtt"};
    EXPECT_EQ(expected, Files());
    std::vector<unsigned char> gtt = ScTest::ReadBytes(Out("dem.gtt"));
    // Compared byte for byte, so element order, line ends and the six decimals are part of what is
    // checked.
    EXPECT_EQ(std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<DataDefine>\n<Name>dem</Name>\n<Version>0</Version>\n<FileSize>33</FileSize>\n"
                          "<BagSubRows>4</BagSubRows>\n<BagSubCols>4</BagSubCols>\n<LocalPath>./</LocalPath>\n"
                          "<NetPath> </NetPath>\n<FileExt>gttz</FileExt>\n<Range>\n<west>99.000000</west>\n"
                          "<east>103.500000</east>\n<south>18.000000</south>\n<north>22.500000</north>\n"
                          "<levelBegin>8</levelBegin>\n<levelEnd>9</levelEnd>\n</Range>\n</DataDefine>\n"),
              std::string(gtt.begin(), gtt.end()));
}

TEST_F(TerrainConverter, BagTilesHoldTheSourceHeightsTimesTheScale)
{
    std::unique_ptr<EKTerrainConverter> converter = Converter();
    ASSERT_TRUE(converter->Convert());
    int checked = 0;
    for (const QString& file : Files())
    {
        if (!file.endsWith(".gttz"))
            continue;
        SCOPED_TRACE(file.toStdString());
        const QStringList parts = file.split('/');
        // "8/35/49.gttz" gives level 8, bag row 35 and bag column 49; section() cuts the extension
        // off.
        const int level = parts[0].toInt(), bagRow = parts[1].toInt(), bagCol = parts[2].section('.', 0, 0).toInt();
        std::unique_ptr<EKTerrainTileBag> bag = LoadBag(file);
        ASSERT_NE(nullptr, bag);
        EXPECT_EQ(33, bag->GetSampleSize());
        EXPECT_FLOAT_EQ(kScale, bag->GetScale());
        // Tile side in degrees: 360 / 2^level, which is 1.40625 at level 8.
        const double d = 360.0 / std::ldexp(1.0, level);
        // A bag may hold part of its 4 × 4 tiles. Bag 8/35/49 starts at column 49 × 4 = 196, and
        // the range begins in column 198, so j starts at 2 there.
        for (int i = bag->GetFirstTileRow(); i < bag->GetFirstTileRow() + bag->GetTileRows(); ++i)
            for (int j = bag->GetFirstTileCol(); j < bag->GetFirstTileCol() + bag->GetTileCols(); ++j)
                for (int k = 0; k < 33; ++k)
                    for (int l = 0; l < 33; ++l)
                    {
                        // Rows count from latitude −180 northwards and k grows with them; samples
                        // 0 and 32 lie on the tile's south and north edges.
                        const double lat = (bagRow * 4 + i) * d - 180.0 + k * d / 32;
                        const double lon = (bagCol * 4 + j) * d - 180.0 + l * d / 32;
                        const double h = Expected(lat, lon);
                        if (std::isnan(h))
                            continue;
                        // GetValue returns the stored number, not metres, so the expectation is
                        // scaled and cut in the same way. The tolerance is one stored step, 0.1 m.
                        ASSERT_NEAR(std::trunc(h * kScale), bag->GetValue(i, j, k, l), 1.0)
                            << "tile " << i << "," << j << " sample " << k << "," << l;
                        ++checked;
                    }
    }
    // Guards against a run that skips everything. The range has 4 × 5 tiles at level 8 and 8 × 8
    // at level 9, or 84 × 1089 = 91,476 samples before the edge bands are left out.
    EXPECT_GT(checked, 10000);
}

TEST_F(TerrainConverter, BagRangesFollowTheConversionRange)
{
    struct Case
    {
        const char* name;
        EKRect2d range;
        int level;
        const char* bag;
        int firstRow, rows, firstCol, cols;
    };
    // Level 0 has 360° tiles: longitude 180 falls exactly on column 1, giving two columns, while
    // latitudes −90 and 90 share row 0. Level 5 has 11.25° tiles: rows 17–18 and columns 24–25, so
    // bag row 4 starts at its tile 1 and bag column 6 at its tile 0.
    const Case cases[] = {
        {"default range, level 0", EKRect2d(-180, 90, 180, -90), 0, "0/0/0.gttz", 0, 1, 0, 2},
        {"level 5, W100 E110 S20 N30", EKRect2d(100, 30, 110, 20), 5, "5/4/6.gttz", 1, 2, 0, 2},
    };
    // Levels from 0, so the coarse tile answers the coarse requests.
    const QString coarse = m_src.path() + "/coarse.xml";
    ASSERT_TRUE(ScTest::WriteText(coarse, ScTest::SourceDescription(0, 6)));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QTemporaryDir out;
        EKTerrainConverter converter;
        converter.SetSavePath(ScTest::Ek(out.path()));
        converter.SetDestDataName("dem");
        converter.AddTerrainAccessor(Source(coarse));
        // The level 0 case leaves the range unset, so it checks the range the converter starts out
        // with.
        if (c.level != 0)
            converter.SetConverRange(c.range);
        converter.SetDestBeginLevel(c.level);
        converter.SetDestEndLevel(c.level);
        ASSERT_TRUE(converter.Convert());
        // The pattern keeps names made of digits, which drops dem.gtt and leaves the level
        // folders.
        EXPECT_EQ(QStringList({QString::number(c.level)}), ScTest::Entries(out.path()).filter(QRegExp("^\\d+$")));
        const QString level = out.path() + "/" + QString::number(c.level);
        QStringList bags;
        for (const QString& row : ScTest::Entries(level))
            for (const QString& bag : ScTest::Entries(level + "/" + row))
                bags << QString::number(c.level) + "/" + row + "/" + bag;
        EXPECT_EQ(QStringList({c.bag}), bags);
        const std::vector<unsigned char> bytes = ScTest::ReadBytes(out.path() + "/" + c.bag);
        EKTerrainTileBag bag;
        ASSERT_TRUE(bag.Load(bytes.data(), uint32_t(bytes.size())));
        EXPECT_EQ(c.firstRow, bag.GetFirstTileRow());
        EXPECT_EQ(c.rows, bag.GetTileRows());
        EXPECT_EQ(c.firstCol, bag.GetFirstTileCol());
        EXPECT_EQ(c.cols, bag.GetTileCols());
    }
}

TEST_F(TerrainConverter, EndLevelIsCappedByTheSources)
{
    // FileSize 150 over 36° tiles down to level 2 reaches globe level 7.
    const QString shallow = m_src.path() + "/shallow.xml";
    ASSERT_TRUE(ScTest::WriteText(shallow, ScTest::SourceDescription(0, 2)));
    std::unique_ptr<EKTerrainConverter> converter = Converter(false);
    converter->AddTerrainAccessor(Source(shallow));
    converter->SetDestBeginLevel(6);
    converter->SetDestEndLevel(10);
    ASSERT_TRUE(converter->Convert());
    // The lowered level has to show in three places: the getter, the folders and the description.
    EXPECT_EQ(7, converter->GetDestEndLevel());
    EXPECT_TRUE(QDir(Out("7")).exists());
    EXPECT_FALSE(QDir(Out("8")).exists());
    const std::vector<unsigned char> gtt = ScTest::ReadBytes(Out("dem.gtt"));
    EXPECT_NE(std::string::npos, std::string(gtt.begin(), gtt.end()).find("<levelEnd>7</levelEnd>"));

    // Without a source the cap is 0: a begin level above it converts nothing.
    std::unique_ptr<EKTerrainConverter> empty = Converter(false);
    // Level 0 is the cap itself, so it is still converted, and its folder appears next to the
    // description.
    empty->SetDestBeginLevel(0);
    empty->SetDestEndLevel(5);
    QTemporaryDir out;
    // The shared output folder already holds the first run's levels, which would spoil the exact
    // listing below.
    empty->SetSavePath(ScTest::Ek(out.path()));
    ASSERT_TRUE(empty->Convert());
    EXPECT_EQ(0, empty->GetDestEndLevel());
    EXPECT_EQ(QStringList({"0", "dem.gtt"}), ScTest::Entries(out.path()));
}

// Neither a folder that does not exist nor a path of blanks is accepted, and the absent folder is
// not created. One converter serves both calls, so a refused run leaves it usable.
TEST_F(TerrainConverter, MissingSaveFolderWritesNothing)
{
    std::unique_ptr<EKTerrainConverter> converter = Converter();
    converter->SetSavePath(ScTest::Ek(m_out.path() + "/absent"));
    EXPECT_FALSE(converter->Convert());
    converter->SetSavePath("   ");
    EXPECT_FALSE(converter->Convert());
    EXPECT_TRUE(ScTest::Entries(m_out.path()).isEmpty());
}

TEST_F(TerrainConverter, CancelStopsWithoutLaterLevelsOrAFinalReport)
{
    std::unique_ptr<EKTerrainConverter> converter = Converter();
    converter->SetDestBeginLevel(3);
    converter->SetDestEndLevel(6);
    ProgressLog log;
    log.pConverter = converter.get();
    // Levels run from coarse to fine, so folder 4 appears once level 3 is through; the cancel then
    // has to keep 5 and 6 from being made.
    log.cancelWhenExists = Out("4");
    converter->SetGetProgressInfoFunc(&Record, reinterpret_cast<int64_t>(&log));
    EXPECT_FALSE(converter->Convert());
    EXPECT_TRUE(QDir(Out("4")).exists());
    EXPECT_FALSE(QDir(Out("5")).exists());
    EXPECT_FALSE(QDir(Out("6")).exists());
    ASSERT_FALSE(log.values.empty());
    // A value of 1 stands for a finished run, so a cancelled one must not report it.
    for (double v : log.values)
        EXPECT_LT(v, 1.0);

    // Uncancelled, the reports rise to a final 1.
    QTemporaryDir out;
    std::unique_ptr<EKTerrainConverter> whole = Converter();
    whole->SetSavePath(ScTest::Ek(out.path()));
    ProgressLog all;
    whole->SetGetProgressInfoFunc(&Record, reinterpret_cast<int64_t>(&all));
    ASSERT_TRUE(whole->Convert());
    // The range gives ten bags, four at level 8 and six at level 9. Report i carries i / 10, from
    // 0.0 to 0.9, and the closing 1.0 makes eleven.
    ASSERT_EQ(11u, all.values.size());
    EXPECT_DOUBLE_EQ(0.0, all.values.front());
    EXPECT_DOUBLE_EQ(9.0 / 10.0, all.values[9]);
    EXPECT_DOUBLE_EQ(1.0, all.values.back());
}

TEST_F(TerrainConverter, SaturatesHeightsBeyondSixteenBits)
{
    std::unique_ptr<EKTerrainConverter> converter = Converter();
    // 120 m × 1000 = 120,000 is beyond the signed 16-bit maximum of 32,767. Cut to 16 bits without
    // a limit it would wrap to −11,072.
    converter->SetScale(1000.0f);
    converter->SetDestEndLevel(8);
    ASSERT_TRUE(converter->Convert());
    std::unique_ptr<EKTerrainTileBag> bag = LoadBag("8/35/49.gttz");
    ASSERT_NE(nullptr, bag);
    // Tile row 140, column 198 holds 120 m (× 1000) near its south-west corner.
    EXPECT_EQ(32767.0, bag->GetValue(0, 2, 1, 1));
}

TEST_F(TerrainConverter, ProjectedVariantWritesEmptyBagsAsFourZeroBytes)
{
    // The default projected grid is the Web Mercator square: a range far from the source.
    std::unique_ptr<EKTerrainConverter> converter = Converter();
    // Two kilometres around the origin, where four tiles meet. Level 3 has 8 × 8 tiles, so the
    // range touches tiles 3 and 4 on both axes, which belong to bags 0 and 1: four files.
    converter->SetConverRange(EKRect2d(-1000.0, 1000.0, 1000.0, -1000.0));
    converter->SetDestBeginLevel(3);
    converter->SetDestEndLevel(3);
    ASSERT_TRUE(converter->ConvertToProCache());
    const QStringList files = Files();
    ASSERT_EQ(QStringList({"3/0/0.gttz", "3/0/1.gttz", "3/1/0.gttz", "3/1/1.gttz", "dem.gtt"}), files);
    // mid(0, 4) leaves out dem.gtt, which sorts last.
    for (const QString& file : files.mid(0, 4))
        EXPECT_EQ(std::vector<unsigned char>(4, 0), ScTest::ReadBytes(Out(file))) << file.toStdString();
}

TEST_F(TerrainConverter, FinishedCacheReadsBackThroughTheEngine)
{
    std::unique_ptr<EKTerrainConverter> converter = Converter();
    ASSERT_TRUE(converter->Convert());
    std::unique_ptr<EKRasterSource> source(EKRasterDataset::OpenSource(ScTest::Ek(Out("dem.gtt")), EKRasterDataset::EKRK_TERRAIN));
    ASSERT_NE(nullptr, source);
    EXPECT_EQ(8, source->GetBeginLevel());
    EXPECT_EQ(9, source->GetEndLevel());
    // Level 8 tile (141, 199): latitudes 18.28…19.69, longitudes 99.84…101.25, inside the ramp.
    EKTerrainData* pData = nullptr;
    ASSERT_EQ(EKGR_DELIVERED, source->FetchTerrainData(pData, 8, 141, 199));
    // The fetched tile belongs to the caller; it is wrapped after the status check, when the
    // pointer has been filled.
    std::unique_ptr<EKTerrainData> data(pData);
    ASSERT_NE(nullptr, data);
    const double d = 360.0 / 256;
    for (int k = 0; k < 33; k += 8)
        for (int l = 0; l < 33; l += 8)
        {
            const double lon = 199 * d - 180.0 + l * d / 32;
            // The engine gives metres again, so the scale is already divided out. The 1 / kScale
            // part of the tolerance covers the step lost when the height was cut to a whole
            // number.
            EXPECT_NEAR(ScTest::RampHeight(lon), data->GetValue(k, l), 0.11 + 1.0 / kScale) << k << "," << l;
        }
}

} // namespace
