// The text DEM: header checks at open, heights in degrees and in projected units.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "ekmath.h"
#include "ekterraindata.h"
#include "gdalrasterfixtures.h"
#include "gdalrasterprobe.h"

using namespace EKC;
using namespace GdalRasterTest;

namespace {

// Builds small text DEMs in memory, writes them to a temporary folder and checks what the plug-in
// makes of them. DemHeader's defaults describe a valid grid of 11 × 21 heights in degrees, and
// each test changes only the fields it is about. HeaderText and DemText turn header and heights
// into the file's text. Opening reads and judges the header alone; heights are read at the first
// fetch, so a broken body shows up there. A DEM in projected units delivers nothing until a
// projection has been imported.
struct DemHeader
{
    std::string unit = "D";
    double angle = 0.0;
    double x0 = 100.0;
    double y0 = 40.0;
    // Spacing, counts and scale are text, so that a test can also write values no number type
    // would print, such as "abc" or "2.5".
    std::string dx = "0.1";
    std::string dy = "0.1";
    std::string rows = "11";
    std::string cols = "21";
    std::string scale = "1";
};

// Writes twelve values, one per line, in the order the reader expects; the height scale is the
// last before the heights.
std::string HeaderText(const DemHeader& h)
{
    std::ostringstream out;
    // At the default six digits 3600000 would be written as 3.6e+06; 17 digits keep each double
    // exact.
    out.precision(17);
    out << "NSDTF-DEM\n1.0\n" << h.unit << "\n" << h.angle << "\n0\n" << h.x0 << "\n" << h.y0 << "\n" << h.dx << "\n"
        << h.dy << "\n" << h.rows << "\n" << h.cols << "\n" << h.scale << "\n";
    return out.str();
}

// Header and rows × cols stored heights, row 0 the northern one.
std::string DemText(const DemHeader& h, int nRows, int nCols, const std::function<double(int, int)>& stored)
{
    std::ostringstream out;
    // Nine digits are enough to bring a 32-bit float back unchanged. The header is formatted in a
    // stream of its own, so this setting does not touch it.
    out.precision(9);
    out << HeaderText(h);
    for (int i = 0; i < nRows; ++i)
    {
        for (int j = 0; j < nCols; ++j)
            out << stored(i, j) << (j + 1 < nCols ? " " : "\n");
    }
    return out.str();
}

} // namespace

TEST(GdalRasterTextDemTest, DegreeDemOpensAsLatLonAndDeliversHeights)
{
    struct Case
    {
        const char* unit;
        double angle;
        bool bReverse;
    };
    // Upper and lower case unit letters must both be understood, and a header angle other than 0
    // must still open. The differing angle also keeps the names of the "D" and "d" files apart
    // where file names ignore case.
    const Case cases[] = {{"D", 0.0, true}, {"s", 0.0, true}, {"d", 0.5, false}};
    // Heights rise by 10 per column and 100 per row towards the south. From 0.25 at the first
    // sample they reach 200 + 1000 + 0.25 = 1200.25 at the last.
    auto stored = [](int i, int j) { return 10.0 * j + 100.0 * i + 0.25; };
    QTemporaryDir dir;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.unit) + " " + std::to_string(c.angle));
        DemHeader header;
        header.unit = c.unit;
        header.angle = c.angle;
        const QString path = dir.filePath(QString("deg_%1_%2.DEM").arg(c.unit).arg(c.angle));
        ASSERT_TRUE(WriteText(path, DemText(header, 11, 21, stored)));

        Probe dem;
        ASSERT_TRUE(dem.OpenForRead(Ek(path)));
        EXPECT_TRUE(dem.IsOpened());
        EXPECT_TRUE(dem.IsValid());
        EXPECT_EQ(dem.GetGeoReferenceType(), EKGRT_LATLON);
        // X0/Y0 is the first sample's centre; the extent reaches half a spacing further.
        const EKRect2d geo(99.95, 40.05, 102.05, 38.95);
        EXPECT_NEAR(dem.GetGeoBounds().left, geo.left, 1e-12);
        EXPECT_NEAR(dem.GetGeoBounds().right, geo.right, 1e-12);
        EXPECT_NEAR(dem.GetGeoBounds().top, geo.top, 1e-12);
        EXPECT_NEAR(dem.GetGeoBounds().bottom, geo.bottom, 1e-12);
        // For a DEM in degrees no transformation lies between the two extents, so they must be
        // exactly equal.
        EXPECT_EQ(dem.GetLatLonBounds(), dem.GetGeoBounds());
        EXPECT_EQ(dem.GetTotalPixelWidth(), 21u);
        EXPECT_EQ(dem.GetTotalPixelHeight(), 11u);
        EXPECT_EQ(dem.GetBandCount(), 1);
        EXPECT_EQ(dem.GetPixelFormat(), EKPF_BAND_FLOAT32);
        EXPECT_EQ(bool(dem.IsDataReverse()), c.bReverse);
        double dMin = 0.0;
        // Opening has read no heights yet, so there is no minimum to give.
        EXPECT_FALSE(dem.GetMinValue(dMin));
        // The header with an angle is checked only as far as opening; the height checks below
        // assume an unturned grid.
        if (!c.bReverse)
            continue;

        // A grid on the DEM's own samples gives them back, row 0 in the south.
        const EKRect2d samples(100.0, 40.0, 102.0, 39.0);
        EKTerrainData grid(21, 11, EKRDF_FLOAT32);
        ASSERT_EQ(dem.FetchTerrainData(&grid, samples, 0), EKGR_DELIVERED);
        // Row 0 of the grid is southern and row 0 of the file northern, so grid row i matches file
        // row 10 - i.
        for (int i = 0; i < 11; ++i)
            for (int j = 0; j < 21; ++j)
                ASSERT_NEAR(grid.GetValue(i, j), stored(10 - i, j), 1e-3) << i << "," << j;
        // Row flag 1: row 0 in the north, the file's own order.
        ASSERT_EQ(dem.FetchTerrainData(&grid, samples, 1), EKGR_DELIVERED);
        for (int i = 0; i < 11; ++i)
            for (int j = 0; j < 21; ++j)
                ASSERT_NEAR(grid.GetValue(i, j), stored(i, j), 1e-3) << i << "," << j;
        double dMax = 0.0;
        // The fetches above have read the heights, so both limits are known now. They are compared
        // exactly, because quarters have an exact binary form.
        ASSERT_TRUE(dem.GetMinValue(dMin));
        ASSERT_TRUE(dem.GetMaxValue(dMax));
        EXPECT_EQ(dMin, 0.25);
        EXPECT_EQ(dMax, 1200.25);

        // A level-10 tile inside interpolates the plane the samples lie on.
        int nRow = 0, nCol = 0;
        EKMath::CaclRowCol(nRow, nCol, 100.7, 39.2, 10);
        EKTerrainData* pTile = nullptr;
        ASSERT_EQ(dem.FetchTerrainData(pTile, 10, nRow, nCol), EKGR_DELIVERED);
        std::unique_ptr<EKTerrainData> tile(pTile);
        const EKRect2d bounds = EKMath::CalcTileBounds(10, nRow, nCol);
        const double step = bounds.Width() / 32.0;
        for (int i = 0; i < 33; ++i)
        {
            for (int j = 0; j < 33; ++j)
            {
                // The stored plane expressed in degrees: j is (lon - 100) / 0.1, so 10 · j becomes
                // 100 · (lon - 100), and likewise 100 · i becomes 1000 · (40 - lat). At 100.7,
                // 39.2 that gives 70 + 800 + 0.25 = 870.25.
                const double lon = bounds.left + j * step, lat = bounds.bottom + i * step;
                ASSERT_NEAR(tile->GetValue(i, j), 100.0 * (lon - 100.0) + 1000.0 * (40.0 - lat) + 0.25, 1e-2);
            }
        }
    }
}

TEST(GdalRasterTextDemTest, ProjectedDemWaitsForAProjection)
{
    struct Case
    {
        const char* unit;
        std::function<double(double, double)> stored; // of fractional (row, col)
        // What a stored height is multiplied by on delivery. In the "K" case row 4, column 8
        // stores 1 + 2 + 0.5 = 3.5 and has to arrive as 3500.
        double dFactor;
    };
    const Case cases[] = {
        {"M", [](double i, double j) { return 5.0 * j + 3.0 * i; }, 1.0},
        {"K", [](double i, double j) { return 1.0 + 0.25 * j + 0.125 * i; }, 1000.0},
    };
    const double x0 = 500000.0, y0 = 3600000.0, spacing = 1000.0;
    const int n = 21;
    OGRSpatialReference wgs = Reference("WGS84");
    OGRSpatialReference utm = Reference("EPSG:32650");
    std::unique_ptr<OGRCoordinateTransformation> toUtm(OGRCreateCoordinateTransformation(&wgs, &utm));
    std::unique_ptr<OGRCoordinateTransformation> toLatLon(OGRCreateCoordinateTransformation(&utm, &wgs));
    ASSERT_TRUE(toUtm && toLatLon);
    // These hold metres until Transform replaces them with degrees in place. The point is sample
    // (10, 10), the middle of the 21 × 21 grid.
    double centreLon = x0 + 10000.0, centreLat = y0 - 10000.0;
    ASSERT_TRUE(toLatLon->Transform(1, &centreLon, &centreLat));
    int nRow = 0, nCol = 0;
    EKMath::CaclRowCol(nRow, nCol, centreLon, centreLat, 12);
    const std::string utmWkt = ToWkt(utm);

    QTemporaryDir dir;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.unit);
        DemHeader header;
        header.unit = c.unit;
        header.x0 = x0;
        header.y0 = y0;
        header.dx = header.dy = "1000";
        header.rows = header.cols = std::to_string(n);
        const QString path = dir.filePath(QString("utm_%1.dem").arg(c.unit));
        ASSERT_TRUE(WriteText(path, DemText(header, n, n, [&c](int i, int j) { return c.stored(i, j); })));

        Probe dem;
        ASSERT_TRUE(dem.OpenForRead(Ek(path)));
        // The header says metres or kilometres but not in which projection. Opening succeeds, yet
        // the DEM has no place on the globe and the tile fetch must give nothing.
        EXPECT_EQ(dem.GetGeoReferenceType(), EKGRT_NONE);
        EKTerrainData stale;
        EKTerrainData* pTile = &stale;
        EXPECT_EQ(dem.FetchTerrainData(pTile, 12, nRow, nCol), EKGR_NOTHING);
        EXPECT_EQ(pTile, nullptr);

        // Importing the projection must be enough for the DEM already open; the same tile is then
        // delivered without opening the file again.
        ASSERT_TRUE(dem.ImportProjectionRefFromWkt(utmWkt.c_str()));
        EXPECT_EQ(dem.GetGeoReferenceType(), EKGRT_PROJECTED);
        EXPECT_NEAR(dem.GetLatLonBounds().CenterPoint().x, centreLon, 0.01);
        ASSERT_EQ(dem.FetchTerrainData(pTile, 12, nRow, nCol), EKGR_DELIVERED);
        std::unique_ptr<EKTerrainData> tile(pTile);

        const EKRect2d bounds = EKMath::CalcTileBounds(12, nRow, nCol);
        const double step = bounds.Width() / 32.0;
        int nInside = 0;
        for (int i = 0; i < 33; ++i)
        {
            for (int j = 0; j < 33; ++j)
            {
                double x = bounds.left + j * step, y = bounds.bottom + i * step;
                ASSERT_TRUE(toUtm->Transform(1, &x, &y));
                // Fractional sample positions, with rows counted southwards from y0 as in the
                // file.
                const double col = (x - x0) / spacing, row = (y0 - y) / spacing;
                if (col >= 0.0 && col <= n - 1 && row >= 0.0 && row <= n - 1)
                {
                    // Between the outermost samples the plane must hold, and more than one spacing
                    // beyond them the height must be zero. The strip between is not judged.
                    ++nInside;
                    ASSERT_NEAR(tile->GetValue(i, j), c.dFactor * c.stored(row, col), 1e-2) << i << "," << j;
                }
                else if (col < -1.0 || col > n || row < -1.0 || row > n)
                {
                    ASSERT_EQ(tile->GetValue(i, j), 0.0) << i << "," << j;
                }
            }
        }
        // At least 661 of the 1089 samples have to lie on the DEM, so the height check cannot pass
        // on a mere corner.
        EXPECT_GT(nInside, 33 * 20);
    }
}

TEST(GdalRasterTextDemTest, BadHeadersDoNotOpen)
{
    struct Case
    {
        const char* name;
        std::function<void(DemHeader&)> change;
    };
    // Each case spoils one property of a header that is otherwise valid. 65536 × 65536 is 2^32,
    // which becomes 0 in 32-bit arithmetic and would slip past a size check done there; 100000 ×
    // 100000 claims 10^10 heights.
    const Case cases[] = {
        {"100000 x 100000 in 1 KB", [](DemHeader& h) { h.rows = h.cols = "100000"; }},
        {"65536 x 65536", [](DemHeader& h) { h.rows = h.cols = "65536"; }},
        {"one row", [](DemHeader& h) { h.rows = "1"; }},
        {"one column", [](DemHeader& h) { h.cols = "1"; }},
        {"rows not whole", [](DemHeader& h) { h.rows = "2.5"; }},
        {"columns negative", [](DemHeader& h) { h.cols = "-21"; }},
        {"DX 0", [](DemHeader& h) { h.dx = "0"; }},
        {"DY negative", [](DemHeader& h) { h.dy = "-0.1"; }},
        {"DX not a number", [](DemHeader& h) { h.dx = "nan"; }},
        {"DY infinite", [](DemHeader& h) { h.dy = "inf"; }},
        {"DX text", [](DemHeader& h) { h.dx = "abc"; }},
        {"height scale 0", [](DemHeader& h) { h.scale = "0"; }},
    };
    QTemporaryDir dir;
    // The peak only ever grows, so its rise over the loop shows whether a header's claimed size
    // was given memory before it was checked. 10^10 floats would need 40 GB; the limit below is 64
    // MB.
    const long nPeakBefore = PeakRssKb();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        DemHeader header;
        c.change(header);
        std::string text = HeaderText(header);
        // Pads the header to 1024 characters. The min keeps the unsigned subtraction from wrapping
        // round if a header is ever longer than that.
        text.append(1024 - std::min<size_t>(1024, text.size()), ' ');
        text += "1 2 3 4";
        const QString path = dir.filePath("bad.dem");
        ASSERT_TRUE(WriteText(path, text));
        Probe dem;
        EXPECT_FALSE(dem.OpenForRead(Ek(path)));
        EXPECT_FALSE(dem.IsOpened());
        EKTerrainData* pTile = nullptr;
        // With the default origin this tile lies inside the area the header describes, so
        // EKGR_NOTHING comes from the refused header and not from a tile outside.
        EXPECT_EQ(dem.FetchTerrainData(pTile, 10, 623, 798), EKGR_NOTHING);
    }
    EXPECT_LT(PeakRssKb() - nPeakBefore, 64 * 1024);

    const QString shortHeader = dir.filePath("short.dem");
    // Six of the twelve header values, then the file ends.
    ASSERT_TRUE(WriteText(shortHeader, "NSDTF-DEM 1.0 D 0 0 100"));
    Probe dem;
    EXPECT_FALSE(dem.OpenForRead(Ek(shortHeader)));
    EXPECT_FALSE(dem.IsOpened());
}

TEST(GdalRasterTextDemTest, ShortOrBrokenBodyDeliversNothing)
{
    struct Case
    {
        const char* name;
        std::string body;
    };
    std::string full;
    for (int k = 0; k < 11 * 21; ++k)
        full += "1 ";
    // full holds 231 heights of two characters each. Cutting the last two leaves 230, and
    // replacing the first four puts one word in the place of two heights.
    const Case cases[] = {
        {"one height short", full.substr(0, full.size() - 2)},
        {"a word among the heights", "abc " + full.substr(4)},
    };
    QTemporaryDir dir;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath("body.dem");
        ASSERT_TRUE(WriteText(path, HeaderText(DemHeader()) + c.body));
        Probe dem;
        // The header is sound, so opening must succeed; the body is not looked at until heights
        // are needed.
        ASSERT_TRUE(dem.OpenForRead(Ek(path)));
        EKTerrainData grid(21, 11, EKRDF_FLOAT32);
        EXPECT_EQ(dem.FetchTerrainData(&grid, dem.GetGeoBounds(), 0), EKGR_NOTHING);
        // Asked a second time on purpose: a failed read must not leave half-filled heights that
        // the next fetch would take for loaded.
        EXPECT_EQ(dem.FetchTerrainData(&grid, dem.GetGeoBounds(), 0), EKGR_NOTHING);
        double dMin = 0.0;
        EXPECT_FALSE(dem.GetMinValue(dMin));
    }
}
