// Colour-graded grid volume builder: colour set files, the colour of a value, the numbers of
// the data file and builds from data files.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ekgeomodel.h"
#include "eknoisecolorset.h"
#include "eknoisedatareader.h"
#include "eknoisemodelbuilder.h"
#include "ekprojmanager.h"
#include "eksimplemesh.h"
#include "gdalrasterfixtures.h"
#include "gridconvfixtures.h"
#include "scenecomposerfixtures.h"

using namespace EKC;

namespace {

// Tests the path from a colour set file and a text data file to saved grid models. Colour items
// are loaded into a table sorted by value, a value picks its colour from it, the reader splits the
// data into numbers, and the builder takes 16 numbers as one square and saves models named by grid
// cell. The helpers generate the input files, and the fixture runs the builder and reads the
// models back. A builder keeps its settings between builds, so several tests reuse one with new
// data.
std::string Item(const std::string& value, const std::string& color)
{
    std::string item = "<Item>";
    // An empty string leaves the element out altogether, which is how the cases with a missing
    // Value or Color are made.
    if (!value.empty())
        item += "<Value>" + value + "</Value>";
    if (!color.empty())
        item += "<Color>" + color + "</Color>";
    return item + "</Item>";
}

std::string Colorset(const std::vector<std::string>& items)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Colorset>";
    for (const std::string& item : items)
        xml += item;
    return xml + "</Colorset>\n";
}

// One record: the square of side 1 at (x, y) and height z, its centre, the value.
std::string Record(double x, double y, double z, double value, const char* separator = " ")
{
    std::string text;
    // Five points of 3 numbers and the value make 16 numbers per record. Record(9, 9, 4, 15) spans
    // 9 to 10 in x and y, with its centre at 9.5.
    const double corners[5][2] = {{x, y}, {x + 1, y}, {x + 1, y + 1}, {x, y + 1}, {x + 0.5, y + 0.5}};
    for (const auto& c : corners)
        text += std::to_string(c[0]) + separator + std::to_string(c[1]) + separator + std::to_string(z) + separator;
    return text + std::to_string(value) + "\n";
}

class ScNoiseModelBuilder : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    EKString Write(const std::string& name, const std::string& text) const
    {
        const QString path = m_dir.path() + "/" + QString::fromStdString(name);
        GdalRasterTest::WriteText(path, text);
        return ScTest::Ek(path);
    }
    EKString Folder(const std::string& name) const
    {
        const QString path = m_dir.path() + "/" + QString::fromStdString(name);
        QDir().mkpath(path);
        return ScTest::Ek(path);
    }
    // Builds the data into a new folder of that name; its files by name.
    QStringList Build(const std::string& name, const std::string& data, EKNoiseModelBuilder& builder)
    {
        // The data file lies beside the output folder, not in it, so the returned list holds only
        // what the build wrote. Success is expected here; the test with a missing data file calls
        // the builder directly.
        builder.SetSrcDataPath(Write(name + ".txt", data));
        builder.SetDestDataDir(Folder(name));
        EXPECT_TRUE(builder.Build());
        return ScTest::Entries(m_dir.path() + "/" + QString::fromStdString(name));
    }
    std::unique_ptr<EKGeoModel> Model(const std::string& folder, const std::string& file) const
    {
        return ScTest::ReadModel(ScTest::Ek(m_dir.path() + "/" + QString::fromStdString(folder + "/" + file)));
    }

    // Google Test makes a new fixture for each test, so file names can repeat between tests. The
    // folder is removed with the fixture, so models have to be read before that.
    QTemporaryDir m_dir;
};

// Stands for the colour before one has been read: a first item with too few parts, or a builder
// without a colour set.
const EKColor3 kWhite(1, 1, 1, 1);

EKColor3 Rgba(int r, int g, int b, int a)
{
    EKColor3 c;
    c.SetValue4i(r, g, b, a);
    return c;
}

} // namespace

TEST_F(ScNoiseModelBuilder, ColourSetsAreSortedByValue)
{
    struct Entry
    {
        double value;
        EKColor3 color;
    };
    struct Case
    {
        const char* what;
        std::vector<std::string> items;
        std::vector<Entry> table;
    } cases[] = {
        {"values in any order",
         {Item("30", "0,0,255,255"), Item("10", "255,0,0,255"), Item("20", "0,255,0,255")},
         {{10, Rgba(255, 0, 0, 255)}, {20, Rgba(0, 255, 0, 255)}, {30, Rgba(0, 0, 255, 255)}}},
        {"equal values keep file order",
         {Item("10", "0,255,0,255"), Item("10", "255,255,0,255"), Item("5", "1,2,3,4")},
         {{5, Rgba(1, 2, 3, 4)}, {10, Rgba(0, 255, 0, 255)}, {10, Rgba(255, 255, 0, 255)}}},
        {"three parts take the colour read before",
         {Item("1", "0,9,0"), Item("2", "9,0,0,255"), Item("3", "0,0,9")},
         {{1, kWhite}, {2, Rgba(9, 0, 0, 255)}, {3, Rgba(9, 0, 0, 255)}}},
        {"more than four parts use four; no Color takes the one before",
         {Item("1", " 10, 20 ,30,40,50"), Item("2", "")},
         {{1, Rgba(10, 20, 30, 40)}, {2, Rgba(10, 20, 30, 40)}}},
        {"no Value takes the value read before, 0 for the first",
         {Item("", "1,1,1,255"), Item("7", "2,2,2,255"), Item("", "3,3,3,255")},
         {{0, Rgba(1, 1, 1, 255)}, {7, Rgba(2, 2, 2, 255)}, {7, Rgba(3, 3, 3, 255)}}},
        {"Color before Value", {"<Item><Color>4,5,6,255</Color><Value>8</Value></Item>"}, {{8, Rgba(4, 5, 6, 255)}}},
    };
    // "0,9,0" has only three parts and falls back to the colour read before it, while " 10, 20
    // ,30,40,50" loses its blanks and its fifth part. In the case of equal values, 5 moves to the
    // front and green stays ahead of yellow for 10, so the sort has to be stable.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EKArray<EKSNoiseColorItem> table;
        ASSERT_TRUE(LoadNoiseColorset(Write("set.xml", Colorset(c.items)), table));
        ASSERT_EQ(table.GetSize(), EKint(c.table.size()));
        for (EKint i = 0; i < table.GetSize(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(table[i].value, c.table[size_t(i)].value);
            EXPECT_EQ(table[i].color.GetAsRGBA(), c.table[size_t(i)].color.GetAsRGBA());
        }
    }
}

TEST_F(ScNoiseModelBuilder, UnreadableColourSetsLeaveTheTable)
{
    EKArray<EKSNoiseColorItem> table;
    // Puts one known item into the table first, so a failed load that clears or changes it shows
    // up.
    ASSERT_TRUE(LoadNoiseColorset(Write("set.xml", Colorset({Item("5", "1,2,3,4")})), table));
    struct Case
    {
        const char* what;
        EKString path;
    } cases[] = {
        {"missing file", Write("unused", "") + ".missing"},
        {"not XML", Write("bad.xml", "<Colorset><Item>")},
        {"another root", Write("other.xml", "<Palette>" + Item("9", "9,9,9,9") + "</Palette>")},
        {"no item", Write("empty.xml", Colorset({}))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(LoadNoiseColorset(c.path, table));
        ASSERT_EQ(table.GetSize(), 1);
        EXPECT_EQ(table[0].value, 5.0);
    }
}

TEST_F(ScNoiseModelBuilder, ValuesTakeTheColourOfTheirClassUpperBound)
{
    EKNoiseModelBuilder builder;
    EXPECT_EQ(builder.NoiseValueToColor(42).GetAsRGBA(), kWhite.GetAsRGBA());
    const EKColor3 blue = Rgba(0, 0, 255, 255), red = Rgba(255, 0, 0, 255);
    // The items come in falling order and rely on the sorting done by the load. A bound belongs to
    // its own class: 5 and 10 are blue, 10.5 is already red. A value above the last bound, such as
    // 25, keeps the last colour, and -1e300 takes the first.
    builder.LoadColorset(Write("set.xml", Colorset({Item("20", "255,0,0,255"), Item("10", "0,0,255,255")})));
    const struct
    {
        double value;
        EKColor3 color;
    } cases[] = {{5, blue}, {10, blue}, {10.5, red}, {20, red}, {25, red}, {-1e300, blue}};
    for (const auto& c : cases)
        EXPECT_EQ(builder.NoiseValueToColor(c.value).GetAsRGBA(), c.color.GetAsRGBA()) << c.value;
}

TEST_F(ScNoiseModelBuilder, TokensReadAsPlainDecimals)
{
    // A 1 and 299 zeros are 300 characters, yet the expected value is 1e126: only the first 127
    // characters of a token count, the 1 and 126 zeros.
    const std::string longNumber = "1" + std::string(299, '0');
    const std::string longJunk = std::string(300, 'x');
    const struct
    {
        std::string token;
        double value;
    } cases[] = {
        {"1.5", 1.5},        {"-2e3", -2000},  {"+4", 4},       {".25", 0.25},  {"7.", 7},
        {"12abc", 12},       {"1e", 1},        {"1e+", 1},      {"3E-2", 0.03}, {"-0.5x", -0.5},
        {"nan", 0},          {"inf", 0},       {"-inf", 0},     {"abc", 0},     {"-", 0},
        {".", 0},            {"0x1p3", 0},     {"1e999", 0},    {"-1e999", 0},  {"1,5", 1},
        {longNumber, 1e126}, {longJunk, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.token.substr(0, 20));
        // The longest decimal start of a token is used: "12abc" gives 12, "1e+" gives 1, and
        // "0x1p3" stops after its first 0. Words such as "nan" and "inf", and numbers out of range
        // such as "1e999", give 0.
        const double value = EKNoiseDataReader::ParseNumber(c.token.data(), c.token.size());
        if (c.value == 0)
            EXPECT_EQ(value, 0.0);
        else
            EXPECT_NEAR(value, c.value, std::abs(c.value) * 1e-12);
    }

    // Tokens of any length and any white space, across buffer refills.
    std::string text = "1\t-2\r\n" + longNumber + "   " + std::string(200000, 'y') + "\n\n 3";
    for (int i = 0; i < 30000; ++i)
        text += " 4.5";
    EKNoiseDataReader reader;
    EXPECT_FALSE(reader.Open(Write("unused", "") + ".missing"));
    ASSERT_TRUE(reader.Open(Write("tokens.txt", text)));
    std::vector<double> read;
    double value = 0;
    while (reader.Next(value))
        read.push_back(value);
    // 1, -2, the long number, the run of 200000 letters and 3 are five tokens, followed by 30000
    // times 4.5. The letters count as one token of value 0, so unreadable text does not shift the
    // numbers behind it.
    ASSERT_EQ(read.size(), 30005u);
    EXPECT_EQ(read[0], 1.0);
    EXPECT_EQ(read[1], -2.0);
    EXPECT_NEAR(read[2], 1e126, 1e114);
    EXPECT_EQ(read[3], 0.0);
    EXPECT_EQ(read[4], 3.0);
    EXPECT_EQ(read.back(), 4.5);
}

TEST_F(ScNoiseModelBuilder, RecordsReadTheSameAcrossLines)
{
    const std::string records = Record(0, 0, 0, 5) + Record(9, 9, 4, 15);
    std::string oneLine = records, oneTokenPerLine = records;
    std::replace(oneLine.begin(), oneLine.end(), '\n', ' ');
    std::replace(oneTokenPerLine.begin(), oneTokenPerLine.end(), ' ', '\n');
    EKNoiseModelBuilder builder;
    // No grid numbers are set, and the names fit 10 columns, 10 rows and one layer over the range
    // 0 to 10: the square from 9 to 10 lands in column 9, row 9.
    const QStringList expected = {"0_0_0_0.gcm", "9_9_0_0.gcm"};
    for (const auto& data : {std::make_pair("lines", records), std::make_pair("oneline", oneLine),
                             std::make_pair("tokens", oneTokenPerLine)}) {
        SCOPED_TRACE(data.first);
        // The three layouts hold the same 32 numbers, so a line end must count as plain white
        // space and not as the end of a record.
        EXPECT_EQ(Build(data.first, data.second, builder), expected);
        EXPECT_EQ(builder.GetBounds().left, 0.0);
        EXPECT_EQ(builder.GetBounds().right, 10.0);
        EXPECT_EQ(builder.GetBounds().top, 10.0);
        EXPECT_EQ(builder.GetMaxZ(), 4.0);
        EXPECT_EQ(builder.GetMinNoiseValue(), 5.0);
        EXPECT_EQ(builder.GetMaxNoiseValue(), 15.0);
        const std::unique_ptr<EKGeoModel> model = Model(data.first, "9_9_0_0.gcm");
        ASSERT_TRUE(model);
        EXPECT_EQ(model->GetMesh(0)->GetVerticesCount(), 6u);
    }
}

TEST_F(ScNoiseModelBuilder, DataFilesThatHoldLittle)
{
    EKNoiseModelBuilder builder;
    // The last record lacks its value: its points widen the range but it is not built.
    std::string incomplete = Record(0, 0, 0, 5) + Record(20, 20, 8, 1);
    // Cuts the text from its last blank on, which leaves 15 of the 16 numbers.
    incomplete.erase(incomplete.rfind(' '));
    EXPECT_EQ(Build("incomplete", incomplete, builder), QStringList({"0_0_0_0.gcm"}));
    EXPECT_EQ(builder.GetBounds().right, 21.0);
    EXPECT_EQ(builder.GetMaxNoiseValue(), 5.0);

    // Data without a record is no error: Build returns true and writes nothing. A missing data
    // file, in contrast, makes it return false.
    EXPECT_TRUE(Build("empty", "", builder).isEmpty());
    EXPECT_TRUE(Build("blank", " \n\t\n", builder).isEmpty());

    builder.SetSrcDataPath(Write("unused", "") + ".missing");
    EXPECT_FALSE(builder.Build());
}

TEST_F(ScNoiseModelBuilder, UnreadableCoordinatesLandInTheFirstCell)
{
    // Every x of the first record is "nan" and reads as 0, the left edge.
    const std::string bad = "nan 0 0 nan 0 0 nan 1 0 nan 1 0 nan 0.5 0 5\n";
    EKNoiseModelBuilder builder;
    EXPECT_EQ(Build("nan", bad + Record(99, 9, 0, 5), builder), QStringList({"0_0_0_0.gcm", "9_9_0_0.gcm"}));
    EXPECT_EQ(builder.GetBounds().left, 0.0);
    const std::unique_ptr<EKGeoModel> model = Model("nan", "0_0_0_0.gcm");
    ASSERT_TRUE(model);
    // All corners share x 0, so this model's box has no width and its centre is at x 0 too.
    // Vertices are relative to that centre; measured from the data centre at 50 they would be -50.
    for (uint32_t i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(float(GridConvTest::VertexOf(*model->GetMesh(0), i).x), 0.0f);
}

TEST_F(ScNoiseModelBuilder, ColouredCellsAndProjection)
{
    EKNoiseModelBuilder builder;
    builder.SetColorset(Write("set.xml", Colorset({Item("10", "0,0,255,255"), Item("20", "255,0,0,255")})));
    builder.SetGridNumX(2);
    builder.SetGridNumY(1);
    builder.SetGridNumZ(1);
    builder.SetAltitudeMode(2);
    EXPECT_FALSE(builder.SetProject("+proj=nothing-like-this"));
    ASSERT_TRUE(builder.SetProject("+proj=utm +zone=50 +datum=WGS84 +units=m +no_defs"));
    // x runs from 450000 to 450101, so the two columns meet at 450050.5 with one square on either
    // side. Value 5 lies within the bound 10 and is blue, 15 lies within the bound 20 and is red.
    const std::string data = Record(450000, 4400000, 10, 5) + Record(450100, 4400000, 10, 15);
    ASSERT_EQ(Build("utm", data, builder), QStringList({"0_0_0_0.gcm", "1_0_0_0.gcm"}));
    const struct
    {
        const char* file;
        EKColor3 color;
    } cases[] = {{"0_0_0_0.gcm", Rgba(0, 0, 255, 255)}, {"1_0_0_0.gcm", Rgba(255, 0, 0, 255)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::unique_ptr<EKGeoModel> model = Model("utm", c.file);
        ASSERT_TRUE(model);
        EXPECT_TRUE(model->IsCoordInfoValid());
        EXPECT_EQ(model->GetAltitudeMode(), 2);
        // The central meridian of UTM zone 50 is 117 degrees east, at easting 500000. Easting
        // 450000 is 50 km west of it, about 0.58 degrees at this latitude, hence 116.4.
        EXPECT_NEAR(model->GetGeoCoordPos().x, 116.4, 0.1);
        EXPECT_NEAR(model->GetGeoCoordPos().y, 39.7, 0.1);
        EXPECT_EQ(model->GetMesh(0)->GetColors()[0], c.color.GetAsRGBA());
    }
    // Without a projection the same data stays in its own coordinates.
    EXPECT_FALSE(builder.SetProjectFile(""));
    ASSERT_EQ(Build("plain", data, builder).size(), 2);
    const std::unique_ptr<EKGeoModel> plain = Model("plain", "1_0_0_0.gcm");
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->IsCoordInfoValid());
}
