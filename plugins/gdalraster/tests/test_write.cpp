// Pixel blocks, stretch analysis and GeoTIFF writing of the GDAL raster plug-in.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <gdal_priv.h>

#include <cmath>
#include <memory>
#include <vector>

#include "ekgdalrasterplugin.h"
#include "ekpixeldatamultiband.h"
#include "gdalrasterfixtures.h"
#include "gdalrasterprobe.h"

using namespace EKC;
using namespace GdalRasterTest;

namespace {

// The tests write small rasters through this helper, north-up in longitude/latitude with values
// computed per band, column and row, then open them with the plug-in to check block reads and the
// stretch to bytes. The writing tests go the other way: the plug-in creates a GeoTIFF, a block is
// written, and GDAL or a directory listing shows what reached the disk. Block rows are requested
// counted from the south but come back top row first, while the value functions count rows from
// the top.
RasterSpec NorthUp(int w, int h, int nBands, GDALDataType eType, std::function<double(int, int, int)> value)
{
    RasterSpec spec;
    spec.nWidth = w;
    spec.nHeight = h;
    spec.nBands = nBands;
    spec.eType = eType;
    const double t[6] = {100.0, 0.01, 0.0, 40.0, 0.0, -0.01};
    std::copy(t, t + 6, spec.transform);
    spec.strSrs = "EPSG:4326";
    spec.value = std::move(value);
    return spec;
}

} // namespace

TEST(GdalRasterPixelsTest, ReadColorsTakesTheSouthernRowsTopFirst)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("rgb.tif");
    // Band b of row r (from the top), column c: 16 + r + 50 (b − 1), plus c in band 3.
    ASSERT_TRUE(MakeRaster(path, "GTiff", NorthUp(20, 40, 3, GDT_Byte, [](int b, int c, int r) {
                               return 16 + r + 50 * (b - 1) + (b == 3 ? c : 0);
                           })));
    EKGdalRasterPlugin raster;
    ASSERT_TRUE(raster.OpenForRead(Ek(path)));
    std::unique_ptr<EKPixelDataMultiBand> block(raster.ReadColors(0, 9, 0, 19, 0));
    ASSERT_TRUE(block);
    ASSERT_EQ(block->GetWidth(), 20);
    ASSERT_EQ(block->GetHeight(), 10);
    ASSERT_EQ(block->GetBandCount(), 3);
    // Rows 0–9 from the south are raster rows 30–39 from the top, so block row 0 is raster row 30.
    // For r = 0, c = 7, b = 2 the value is 16 + 30 + 100 + 7 = 153.
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 20; c += 7)
            for (int b = 0; b < 3; ++b)
                ASSERT_EQ(block->GetBandValue(r, c, b), 16 + (30 + r) + 50 * b + (b == 2 ? c : 0)) << r << c << b;

    // Ranges that leave the raster or run backwards read nothing.
    EKPixelDataMultiBand pixels(20, 10, 3, EKRDF_UINT8);
    // A copy of the buffer, compared after all the rejected reads to show that none of them wrote
    // even part of a block.
    std::vector<unsigned char> before(pixels.GetData(), pixels.GetData() + pixels.GetSize());
    const struct
    {
        // With 40 rows and 20 columns the last valid indices are 39 and 19. In order: past the
        // last row, rows backwards, columns backwards, a negative row, and one column too many.
        int r0, r1, c0, c1;
    } bad[] = {{35, 44, 0, 19}, {9, 0, 0, 19}, {0, 9, 5, 4}, {-1, 8, 0, 19}, {0, 9, 0, 20}};
    for (const auto& b : bad)
    {
        EXPECT_FALSE(raster.ReadPixels(pixels, b.r0, b.r1, b.c0, b.c1, 0));
        EXPECT_EQ(raster.ReadColors(b.r0, b.r1, b.c0, b.c1, 0), nullptr);
    }
    // Each buffer misses the request in one way: 10 columns for a range of 20, a sample type other
    // than the raster's bytes, and four bands where the raster has three.
    EKPixelDataMultiBand small(10, 10, 3, EKRDF_UINT8), wrongType(20, 10, 3, EKRDF_INT16),
        tooMany(20, 10, 4, EKRDF_UINT8);
    EXPECT_FALSE(raster.ReadPixels(small, 0, 9, 0, 19, 0));
    EXPECT_FALSE(raster.ReadPixels(wrongType, 0, 9, 0, 19, 0));
    EXPECT_FALSE(raster.ReadPixels(tooMany, 0, 9, 0, 19, 0));
    EXPECT_EQ(std::vector<unsigned char>(pixels.GetData(), pixels.GetData() + pixels.GetSize()), before);
    // The same buffer with a valid range succeeds, so the earlier failures came from the arguments
    // and left the plug-in usable.
    ASSERT_TRUE(raster.ReadPixels(pixels, 0, 9, 0, 19, 0));
    EXPECT_EQ(pixels.GetBandValue(0, 0, 0), 16 + 30);
}

TEST(GdalRasterPixelsTest, StretchedPixelsThatTurnIntoTheFilterColourAreMoved)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("i16.tif");
    // Column 0 holds 0, column 1 holds −5, column 2 holds 1000.
    ASSERT_TRUE(MakeRaster(path, "GTiff", NorthUp(3, 2, 3, GDT_Int16, [](int, int c, int) {
                               return c == 0 ? 0.0 : (c == 1 ? -5.0 : 1000.0);
                           })));
    Probe raster;
    ASSERT_TRUE(raster.OpenForRead(Ek(path)));
    raster.SetStetchType(1);
    for (int b = 0; b < 3; ++b)
        raster.SetRange(b, 0, 1000);
    // Black is the filter colour, so a source pixel of 0 in all bands must stay black. The −5
    // pixel is not the filter colour, but clamping to the range 0–1000 would make it black too; it
    // is moved to 1 to stay distinct.
    raster.SetFilterColor(EKColor3(0.0f, 0.0f, 0.0f, 0.0f));
    raster.SetFilterColorUsed(true);
    std::unique_ptr<EKPixelDataMultiBand> block(raster.ReadColors(0, 1, 0, 2, 0));
    ASSERT_TRUE(block);
    for (int b = 0; b < 3; ++b)
    {
        EXPECT_EQ(block->GetBandValue(0, 0, b), 0);
        EXPECT_EQ(block->GetBandValue(0, 1, b), 1);
        EXPECT_EQ(block->GetBandValue(0, 2, b), 255);
    }
}

TEST(GdalRasterPixelsTest, StretchAnalysisClipsAndWritesNothingBesideTheFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("st.tif");
    // 1000 × 1000 UInt16 values 1..2000 spread unevenly.
    auto value = [](int, int c, int r) { return double(1 + (c * 7 + r * 13 + (c * r) % 17) % 2000); };
    ASSERT_TRUE(MakeRaster(path, "GTiff", NorthUp(1000, 1000, 1, GDT_UInt16, value)));
    // Indexed directly by pixel value; values start at 1, so entry 0 stays empty.
    std::vector<uint64_t> counts(2001, 0);
    for (int r = 0; r < 1000; ++r)
        for (int c = 0; c < 1000; ++c)
            ++counts[size_t(value(1, c, r))];
    // The expected limits are found independently of the plug-in: 2500 of 1,000,000 pixels is 0.25
    // %, and each limit is the first value at which the running count from its end reaches that. A
    // nonzero limit ends its loop.
    int nMin = 0, nMax = 0;
    uint64_t sum = 0;
    for (int v = 1; v <= 2000 && !nMin; ++v)
        if ((sum += counts[size_t(v)]) >= 2500)
            nMin = v;
    // The count restarts because the upper tail is summed on its own, from 2000 downwards.
    sum = 0;
    for (int v = 2000; v >= 0 && !nMax; --v)
        if ((sum += counts[size_t(v)]) >= 2500)
            nMax = v;

    {
        Probe raster;
        ASSERT_TRUE(raster.OpenForRead(Ek(path)));
        raster.SetStetchType(2);
        raster.CheckInitColorInfo();
        EXPECT_EQ(raster.BandMin(0), nMin);
        EXPECT_EQ(raster.BandMax(0), nMax);
        raster.Close();
    }
    // GDAL keeps computed statistics in an .aux.xml file beside the raster, often only when the
    // dataset closes, so the check comes after the block above has closed it.
    EXPECT_FALSE(Exists(path + ".aux.xml"));
}

TEST(GdalRasterPixelsTest, HugeInt32MaximumSkipsTheHistogram)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("big.tif");
    ASSERT_TRUE(MakeRaster(path, "GTiff", NorthUp(100, 100, 1, GDT_Int32, [](int, int c, int r) {
                               return r == 99 && c == 99 ? 2000000000.0 : double(1 + (r * 100 + c) % 1000);
                           })));
    // Peak memory only grows, so the baseline is taken before the raster is opened and the
    // difference covers opening, analysis and reading.
    const long before = PeakRssKb();
    Probe raster;
    ASSERT_TRUE(raster.OpenForRead(Ek(path)));
    raster.SetStetchType(2);
    std::unique_ptr<EKPixelDataMultiBand> block(raster.ReadColors(0, 99, 0, 99, 0));
    ASSERT_TRUE(block);
    // The single outlier sets the maximum. Against it 1000 stretches to 255 · 1000 / 2000000000,
    // far below 1, hence the 0 expected next.
    EXPECT_EQ(raster.BandMax(0), 2000000000.0);
    // Value 1000 sits at (row 9 from the top, column 99): row 90 of the strip counted from the south.
    EXPECT_EQ(block->GetBandValue(9, 99, 0), 0);
    // One counter for each value up to 2000000000 would take gigabytes; the 100 MB limit would
    // expose such a histogram.
    EXPECT_LT(PeakRssKb() - before, 100 * 1024);
}

TEST(GdalRasterWriteTest, CreateAndWriteGeoTiff)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("sub/level10.tif");
    // 360 degrees divided into 1024 blocks of 33 pixels, about 0.01065 degrees a pixel. The raster
    // is 4 × 3 such blocks.
    const double dPixel = 360.0 / (1024 * 33);
    {
        EKGdalRasterPlugin writer;
        ASSERT_TRUE(writer.CreateRasterFile(Ek(path), 132, 99, dPixel, 100.0, 40.0, 1, GDT_Int16, false));
        // The target does not exist under its own name while writing is in progress; it is
        // expected only after Close.
        EXPECT_FALSE(Exists(path));
        std::vector<float> values(33 * 33, 7.0f);
        // Fractions show how floats become Int16: truncation towards zero gives 123 and −5, where
        // rounding would give 124 for the first.
        values[0] = 123.9f;
        values[1] = -5.5f;
        ASSERT_TRUE(writer.WriteRasterFile(33, 0, 33, 33, values.data()));
        writer.Close();
    }
    ASSERT_TRUE(Exists(path));
    // Exactly one entry, hidden files included, means no temporary or side file is left next to
    // the result.
    EXPECT_TRUE(QDir(dir.path() + "/sub").entryList(QDir::Hidden | QDir::Files).size() == 1);
    GDALDataset* pDs = GDALDataset::FromHandle(GDALOpen(path.toUtf8().constData(), GA_ReadOnly));
    ASSERT_TRUE(pDs);
    EXPECT_EQ(pDs->GetRasterXSize(), 132);
    EXPECT_EQ(pDs->GetRasterYSize(), 99);
    double t[6];
    ASSERT_EQ(pDs->GetGeoTransform(t), CE_None);
    EXPECT_DOUBLE_EQ(t[0], 100.0);
    EXPECT_DOUBLE_EQ(t[1], dPixel);
    EXPECT_DOUBLE_EQ(t[3], 40.0);
    EXPECT_DOUBLE_EQ(t[5], -dPixel);
    ASSERT_TRUE(pDs->GetSpatialRef());
    EXPECT_STREQ(pDs->GetSpatialRef()->GetAuthorityCode(nullptr), "4326");
    int16_t samples[2] = {0, 0};
    // The block was written at column 33, row 0, so its first two samples are read back from
    // there. GDAL numbers bands from 1.
    ASSERT_EQ(pDs->GetRasterBand(1)->RasterIO(GF_Read, 33, 0, 2, 1, samples, 2, 1, GDT_Int16, 0, 0, nullptr), CE_None);
    EXPECT_EQ(samples[0], 123);
    EXPECT_EQ(samples[1], -5);
    GDALClose(pDs);
}

TEST(GdalRasterWriteTest, FailedWriteLeavesNoFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("bad.tif");
    EKGdalRasterPlugin writer;
    ASSERT_TRUE(writer.CreateRasterFile(Ek(path), 33, 33, 0.1, 100.0, 40.0, 1, GDT_Int16, false));
    std::vector<float> values(33 * 33, 1.0f);
    CPLPushErrorHandler(CPLQuietErrorHandler);
    // The block would end at column and row 20 + 33 = 53 of a 33 × 33 raster, so the write must be
    // refused.
    EXPECT_FALSE(writer.WriteRasterFile(20, 20, 33, 33, values.data()));
    CPLPopErrorHandler();
    writer.Release();
    // After a failed write, releasing the writer must not produce the target, and the listing
    // below shows that no partial file remains under another name.
    EXPECT_FALSE(Exists(path));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Hidden | QDir::Files).isEmpty());
}
