// Image tiles, palettes and the 16-bit stretch of the GDAL raster plug-in.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <gdal_priv.h>

#include <memory>

#include "ekgdalenv.h"
#include "ekgdalrasterplugin.h"
#include "ekimagedata.h"
#include "ekmath.h"
#include "gdalrasterfixtures.h"
#include "gdalrasterprobe.h"
#include "testfiles.h"

using namespace EKC;
using namespace GdalRasterTest;

namespace {

// 512 × 512 pixels of 0.01° from 100°E, 40°N; colours constant over 8 × 8 blocks, all ≥ 16.
const double kWest = 100.0, kNorth = 40.0, kPixel = 0.01;
const int kSize = 512;

// Bands count from 1. Values stay within 16 to 235, so a zero byte in an image can only mean an
// unfilled pixel. Pixel (17, 9) lies in block (2, 1) and gets 16 + 85 = 101, 16 + 67 = 83 and 16 +
// 87 = 103. Bands past the third hold 200 throughout.
int BlockColour(int band, int col, int row)
{
    const int bx = col / 8, by = row / 8;
    switch (band)
    {
    case 1: return 16 + (bx * 37 + by * 11) % 220;
    case 2: return 16 + (by * 53 + bx * 7) % 220;
    case 3: return 16 + ((bx + by) * 29) % 220;
    default: return 200;
    }
}

// Gives each band its own colour through BlockColour, which makes a swapped band visible. Callers
// may replace transform, reference or value afterwards, as the projected and the no-data test do.
RasterSpec BlockRaster(int nBands, GDALDataType eType = GDT_Byte)
{
    RasterSpec spec;
    spec.nWidth = spec.nHeight = kSize;
    spec.nBands = nBands;
    spec.eType = eType;
    const double t[6] = {kWest, kPixel, 0.0, kNorth, 0.0, -kPixel};
    std::copy(t, t + 6, spec.transform);
    spec.strSrs = "EPSG:4326";
    spec.value = [](int b, int c, int r) { return double(BlockColour(b, c, r)); };
    return spec;
}

// Level-9 tiles (0.703125°): one inside the raster, one across its west edge, one far away.
const int kLevel = 9, kRowInside = 308, kColInside = 400, kColAcrossWest = 398;

// Checks that interior output pixels show their source block's colour (bytes B, G, R).
void ExpectBlockColours(const EKImageData& image, const EKRect2d& rect, int& nChecked)
{
    const int w = image.GetWidth(), h = image.GetHeight(), n = image.GetPixelSize();
    for (int i = 0; i < h; ++i)
        for (int c = 0; c < w; ++c)
        {
            // The first and last columns lie on the rectangle's edges, so w pixels span w - 1
            // intervals. Row 0 of the image is the southern one.
            const double lon = rect.left + c * rect.Width() / (w - 1);
            const double lat = rect.bottom + i * rect.Height() / (h - 1);
            const double x = (lon - kWest) / kPixel, y = (kNorth - lat) / kPixel;
            if (x < 0 || y < 0 || x >= kSize || y >= kSize)
                continue;
            // Position within the 8 × 8 block. Only 2 to 6 is compared, so that filtering across a
            // block border cannot disturb the result: x = 45.5 gives 45.5 - 40 = 5.5 and is kept,
            // x = 47 gives 7 and is skipped.
            const double fx = x - 8 * int(x / 8), fy = y - 8 * int(y / 8);
            if (fx < 2 || fx > 6 || fy < 2 || fy > 6)
                continue;
            // Rows are found through GetWidthBytes, not width times pixel size, because rows may
            // be padded.
            const unsigned char* px = image.GetData() + size_t(i) * image.GetWidthBytes() + size_t(c) * n;
            // A failed ASSERT leaves only this function, not the test that called it. nChecked
            // then stays low, and callers check it to make sure that enough pixels were compared.
            ASSERT_EQ(px[2], BlockColour(1, int(x), int(y))) << i << "," << c;
            ASSERT_EQ(px[1], BlockColour(2, int(x), int(y)));
            ASSERT_EQ(px[0], BlockColour(3, int(x), int(y)));
            ++nChecked;
        }
}

struct Opened
{
    // Declared before raster so that it is destroyed after it: the raster lets go of the file
    // before the folder is removed.
    QTemporaryDir dir;
    Probe raster;
    bool Open(const RasterSpec& spec, const char* pszName = "r.tif")
    {
        const QString path = dir.filePath(pszName);
        return MakeRaster(path, "GTiff", spec) && raster.OpenForRead(Ek(path));
    }
};

// Allocates the pixel memory as well, so the image can be passed straight to a fetch as the
// target.
std::unique_ptr<EKImageData> NewImage(int w, int h, enumPixelFormat e)
{
    auto p = std::make_unique<EKImageData>(w, h, e);
    p->CreateData();
    return p;
}

} // namespace

TEST(GdalRasterImageTest, TileInsideFillsThePassedImage)
{
    Opened o;
    ASSERT_TRUE(o.Open(BlockRaster(3)));
    const EKRect2d rect = EKMath::CalcTileBounds(kLevel, kRowInside, kColInside);
    auto image = NewImage(256, 256, EKPF_BYTE_BGR);
    EKImageData* pOut = nullptr;
    ASSERT_EQ(o.raster.FetchImageData(image.get(), pOut, rect, nullptr, 0), EKGR_DELIVERED);
    // No replacement image means that the passed one was filled and needed no alpha.
    EXPECT_EQ(pOut, nullptr);
    EXPECT_EQ(image->m_bHasData, 1);
    // No source colour is below 16, so a zero in any byte would be a hole in the tile. The loop
    // stops at 256 · 3 and leaves out any row padding.
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 256 * 3; ++c)
            ASSERT_NE(image->GetData()[size_t(i) * image->GetWidthBytes() + c], 0) << i << "," << c;
    int nChecked = 0;
    ExpectBlockColours(*image, rect, nChecked);
    // About a quarter of the 65536 pixels fall in the inner part of a block, some 16000.
    EXPECT_GT(nChecked, 10000);

    // The tile form delivers the same pixels in its own image.
    EKImageData* pTile = nullptr;
    ASSERT_EQ(o.raster.FetchImageData(pTile, kLevel, kRowInside, kColInside), EKGR_DELIVERED);
    std::unique_ptr<EKImageData> tile(pTile);
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->GetPixelFormat(), EKPF_BYTE_BGR);
    EXPECT_EQ(0, memcmp(tile->GetData(), image->GetData(), image->GetSize()));
}

TEST(GdalRasterImageTest, PixelsThatCannotBeReadGiveNoTileRatherThanABlackOne)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("cut.tif");
    ASSERT_TRUE(MakeRaster(path, "GTiff", BlockRaster(3)));
    // The strips of the southern rows are cut away; the northern ones still read.
    const QByteArray bytes = TestSupport::ReadFile(path);
    // Keeps the first two fifths of the file. It must still open, because its header is intact and
    // the missing pixels are noticed only when read.
    ASSERT_TRUE(TestSupport::WriteFile(path, bytes.left(bytes.size() * 2 / 5)));
    Probe raster;
    ASSERT_TRUE(raster.OpenForRead(Ek(path)));

    // EKRect2d takes left, top, right, bottom. The northern window covers source rows 10 to 100,
    // the southern one rows 400 to 500.
    const EKRect2d north(kWest + 1, kNorth - 0.1, kWest + 2, kNorth - 1);
    const EKRect2d south(kWest + 1, kNorth - 4, kWest + 2, kNorth - 5);
    auto image = NewImage(64, 64, EKPF_BYTE_BGR);
    EKImageData* pOut = nullptr;
    EXPECT_EQ(raster.FetchImageData(image.get(), pOut, north, nullptr, 0), EKGR_DELIVERED);
    // The same image was filled by the fetch before. A failed read has to clear m_bHasData again,
    // or the caller would show the old pixels for the new area.
    EXPECT_EQ(raster.FetchImageData(image.get(), pOut, south, nullptr, 0), EKGR_NOTHING);
    EXPECT_EQ(pOut, nullptr);
    EXPECT_EQ(image->m_bHasData, 0);
    // The quick fetch must report the failed read in the same way.
    EXPECT_EQ(raster.QucikFetchImageData(image.get(), pOut, south, nullptr, 0), EKGR_NOTHING);
    EXPECT_EQ(pOut, nullptr);
    EXPECT_EQ(image->m_bHasData, 0);
}

TEST(GdalRasterImageTest, TileHalfOutsideComesWithAlpha)
{
    Opened o;
    ASSERT_TRUE(o.Open(BlockRaster(3)));
    const EKRect2d rect = EKMath::CalcTileBounds(kLevel, kRowInside, kColAcrossWest);
    for (const enumPixelFormat ePassed : {EKPF_BYTE_BGR, EKPF_BYTE_RGB})
    {
        auto image = NewImage(256, 256, ePassed);
        EKImageData* pOut = nullptr;
        ASSERT_EQ(o.raster.FetchImageData(image.get(), pOut, rect, nullptr, 0), EKGR_DELIVERED);
        // An image without room for alpha cannot show the uncovered part, so the fetch hands over
        // a new one that the caller owns.
        std::unique_ptr<EKImageData> out(pOut);
        ASSERT_TRUE(out);
        // The replacement keeps the channel order of the image passed in and adds alpha.
        EXPECT_EQ(out->GetPixelFormat(), ePassed == EKPF_BYTE_RGB ? EKPF_BYTE_RGBA : EKPF_BYTE_BGRA);
        // Output column of the raster's west edge: the tile starts 0.15625° before it, so 0.15625
        // · 255 / 0.703125 gives 56. Columns 53 and 59 are tested, three to each side, which
        // leaves room for rounding.
        const int cEdge = int((kWest - rect.left) * 255 / rect.Width());
        for (int i = 0; i < 256; i += 17)
        {
            const unsigned char* row = out->GetData() + size_t(i) * out->GetWidthBytes();
            EXPECT_EQ(row[(cEdge - 3) * 4 + 3], 0);
            EXPECT_EQ(row[(cEdge + 3) * 4 + 3], 255);
        }
        // ExpectBlockColours reads bytes as B, G, R, so it fits only the BGR case.
        if (ePassed == EKPF_BYTE_BGR)
        {
            int nChecked = 0;
            ExpectBlockColours(*out, rect, nChecked);
            EXPECT_GT(nChecked, 1000);
        }
    }
    // The tile form hands its alpha image over too; tiles far away are not read.
    EKImageData* pTile = nullptr;
    EXPECT_EQ(o.raster.FetchImageData(pTile, kLevel, kRowInside, kColAcrossWest), EKGR_DELIVERED);
    std::unique_ptr<EKImageData> tile(pTile);
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->GetPixelFormat(), EKPF_BYTE_BGRA);
    // pTile still points to the image that tile owns. The fetch must set it to null without
    // deleting that image.
    EXPECT_EQ(o.raster.FetchImageData(pTile, kLevel, 10, 10), EKGR_NOTHING);
    EXPECT_EQ(pTile, nullptr);
}

TEST(GdalRasterImageTest, NoDataGivesAlphaOnlyWhereItOccurs)
{
    Opened o;
    RasterSpec spec = BlockRaster(3);
    // A no-data square in the north-west quarter only.
    spec.value = [](int b, int c, int r) { return c < 100 && r < 100 ? 1.0 : double(BlockColour(b, c, r)); };
    // The no-data value 1 lies below the smallest block colour of 16, so no real pixel can be
    // taken for it.
    spec.bHasNoData = true;
    spec.dNoData = 1.0;
    ASSERT_TRUE(o.Open(spec));
    ASSERT_TRUE(o.raster.TransparentActive());

    // This tile lies away from the no-data square. Transparency is active for the raster, yet no
    // alpha image may be made where the value does not occur.
    const EKRect2d clean = EKMath::CalcTileBounds(kLevel, 307, 401);
    auto image = NewImage(256, 256, EKPF_BYTE_BGR);
    EKImageData* pOut = nullptr;
    ASSERT_EQ(o.raster.FetchImageData(image.get(), pOut, clean, nullptr, 0), EKGR_DELIVERED);
    EXPECT_EQ(pOut, nullptr);

    // 100.0..101.0 / 39.0..40.0 is no-data; this rectangle's north-west corner lies in it.
    const EKRect2d dirty(100.6, 39.5, 100.6 + 0.703125, 39.5 - 0.703125);
    ASSERT_EQ(o.raster.FetchImageData(image.get(), pOut, dirty, nullptr, 0), EKGR_DELIVERED);
    std::unique_ptr<EKImageData> out(pOut);
    ASSERT_TRUE(out);
    // Rows count from the south, so row 250 is near the top. Column 5 there lies at about 100.61,
    // 39.49, inside the square; row 5, column 250 lies at about 101.29, 38.81, outside it.
    const unsigned char* nw = out->GetData() + size_t(250) * out->GetWidthBytes() + 5 * 4;
    const unsigned char* se = out->GetData() + size_t(5) * out->GetWidthBytes() + 250 * 4;
    EXPECT_EQ(nw[3], 0);
    EXPECT_EQ(se[3], 255);
}

TEST(GdalRasterImageTest, SixteenBitStretchTypeOne)
{
    Probe raster;
    raster.SetStetchType(1);
    raster.SetStretchGama(1.6f);
    raster.SetRange(0, 100, 1100);
    // 600 is halfway through the range 100 to 1100, and 255 · 0.5^(1/1.6) is 165.3, which gives
    // 165. Values outside the range are held at 0 or 255.
    const struct
    {
        double v;
        int expected;
    } cases[] = {{100, 0}, {1100, 255}, {600, 165}, {50, 0}, {2000, 255}};
    for (const auto& c : cases)
        EXPECT_EQ(int(raster.StretchValue(c.v, 0)), c.expected) << c.v;
    // An empty range would divide by zero. It has to act as a threshold instead: 0 below 500 and
    // 255 from 500 upwards. The range is kept per band, counted from 0.
    raster.SetRange(1, 500, 500);
    EXPECT_EQ(int(raster.StretchValue(499, 1)), 0);
    EXPECT_EQ(int(raster.StretchValue(500, 1)), 255);
    EXPECT_EQ(int(raster.StretchValue(501, 1)), 255);
}

TEST(GdalRasterImageTest, PaletteBuilderAndColourPackingAgree)
{
    GDALColorTable table;
    for (int i = 0; i < 256; ++i)
    {
        const GDALColorEntry e = {short(i), short(i), short(i), 255};
        table.SetColorEntry(i, &e);
    }
    // For a grey index, entry 0 comes out white and entry 255 black although the table holds the
    // opposite, while entry 100 keeps its own grey.
    const EKColorset grey = EKGdalRasterPlugin::BuildPalette(&table, GCI_GrayIndex);
    ASSERT_EQ(grey.GetSize(), 256);
    EXPECT_EQ(grey[0], EKRGB(255, 255, 255));
    EXPECT_EQ(grey[255], EKRGB(0, 0, 0));
    EXPECT_EQ(grey[100], EKRGB(100, 100, 100));

    // The three components differ, so an exchange of red and blue shows in the result.
    const GDALColorEntry e = {200, 100, 50, 255};
    table.SetColorEntry(7, &e);
    const EKColorset palette = EKGdalRasterPlugin::BuildPalette(&table, GCI_PaletteIndex);
    // Written as bytes 0, 1, 2 of a format-20 pixel: (50, 100, 200), i.e. B, G, R.
    EXPECT_EQ(EKREDVAL(palette[7]), 50);
    EXPECT_EQ(EKGREENVAL(palette[7]), 100);
    EXPECT_EQ(EKBLUEVAL(palette[7]), 200);
    // A band without a colour table gives an empty palette, not a crash.
    EXPECT_EQ(EKGdalRasterPlugin::BuildPalette(nullptr, GCI_PaletteIndex).GetSize(), 0);
}

namespace {

// One-band byte GeoTIFF of a constant value, with an optional colour table entry 7.
bool MakeSingleBand(const QString& path, int nValue, bool bPalette)
{
    RasterSpec spec = BlockRaster(1);
    spec.value = [nValue](int, int, int) { return double(nValue); };
    if (!MakeRaster(path, "GTiff", spec))
        return false;
    if (!bPalette)
        return true;
    // The table is added in a second pass: the finished file is opened again for update.
    GDALDataset* pDs = GDALDataset::FromHandle(GDALOpen(path.toUtf8().constData(), GA_Update));
    if (!pDs)
        return false;
    GDALColorTable table;
    const GDALColorEntry e = {200, 100, 50, 255};
    table.SetColorEntry(7, &e);
    // The band keeps its own copy, so the local table may go out of scope.
    pDs->GetRasterBand(1)->SetColorTable(&table);
    // Closing writes the table to disk, which has to happen before the plug-in opens the file.
    GDALClose(pDs);
    return true;
}

// Reads the pixel from the passed image, not from a replacement, so it suits only rasters that
// cover the tile and need no alpha. Bytes come back as B, G, R.
std::vector<unsigned char> CentrePixel(EKGdalRasterPlugin& raster)
{
    auto image = NewImage(256, 256, EKPF_BYTE_BGR);
    EKImageData* pOut = nullptr;
    EXPECT_EQ(raster.FetchImageData(image.get(), pOut, EKMath::CalcTileBounds(kLevel, kRowInside, kColInside),
                                    nullptr, 0),
              EKGR_DELIVERED);
    delete pOut;
    const unsigned char* p = image->GetData() + size_t(128) * image->GetWidthBytes() + 128 * 3;
    return {p[0], p[1], p[2]};
}

} // namespace

TEST(GdalRasterImageTest, SingleBandColours)
{
    QTemporaryDir dir;
    const QString palettePath = dir.filePath("pal.tif"), greyPath = dir.filePath("grey.tif");
    ASSERT_TRUE(MakeSingleBand(palettePath, 7, true));
    ASSERT_TRUE(MakeSingleBand(greyPath, 77, false));
    {
        EKGdalRasterPlugin raster;
        ASSERT_TRUE(raster.OpenForRead(Ek(palettePath)));
        // The stored value 7 picks entry (200, 100, 50), which shows in reverse order as B, G, R.
        EXPECT_EQ(CentrePixel(raster), (std::vector<unsigned char>{50, 100, 200}));
    }
    {
        EKGdalRasterPlugin raster;
        ASSERT_TRUE(raster.OpenForRead(Ek(greyPath)));
        // Without a table the single band is repeated in all three colour bytes.
        EXPECT_EQ(CentrePixel(raster), (std::vector<unsigned char>{77, 77, 77}));
    }
    // A VRT keeps a two-entry table; value 5 lies outside it and shows black.
    const QString valuePath = dir.filePath("five.tif"), vrtPath = dir.filePath("five.vrt");
    ASSERT_TRUE(MakeSingleBand(valuePath, 5, false));
    // The source is named relative to the VRT, so both files have to be in the same folder. The
    // table has entries 0 and 1 only, so index 5 must not be read beyond its end.
    const std::string vrt =
        "<VRTDataset rasterXSize=\"512\" rasterYSize=\"512\">\n"
        " <SRS>EPSG:4326</SRS>\n"
        " <GeoTransform>100, 0.01, 0, 40, 0, -0.01</GeoTransform>\n"
        " <VRTRasterBand dataType=\"Byte\" band=\"1\">\n"
        "  <ColorInterp>Palette</ColorInterp>\n"
        "  <ColorTable><Entry c1=\"10\" c2=\"20\" c3=\"30\" c4=\"255\"/><Entry c1=\"40\" c2=\"50\" c3=\"60\" "
        "c4=\"255\"/></ColorTable>\n"
        "  <SimpleSource><SourceFilename relativeToVRT=\"1\">five.tif</SourceFilename><SourceBand>1</SourceBand>"
        "</SimpleSource>\n"
        " </VRTRasterBand>\n"
        "</VRTDataset>\n";
    ASSERT_TRUE(WriteText(vrtPath, vrt));
    EKGdalRasterPlugin raster;
    ASSERT_TRUE(raster.OpenForRead(Ek(vrtPath)));
    EXPECT_EQ(CentrePixel(raster), (std::vector<unsigned char>{0, 0, 0}));
}

TEST(GdalRasterImageTest, BandOrderAndByteCountsStayInsideThePixel)
{
    Opened o;
    ASSERT_TRUE(o.Open(BlockRaster(3)));
    const EKRect2d rect = EKMath::CalcTileBounds(kLevel, kRowInside, kColInside);
    // Four positions for three bands: position 3 lies outside a 3-byte pixel, whose bytes are 0 to
    // 2. The fetch must cope with it without writing past the pixel.
    o.raster.SetBindsOrder("3_2_1_0");
    // Odd width: the last pixel of each row ends at the padded row's end only without overflow.
    auto image = NewImage(255, 255, EKPF_BYTE_BGR);
    EKImageData* pOut = nullptr;
    EXPECT_EQ(o.raster.FetchImageData(image.get(), pOut, rect, nullptr, 0), EKGR_DELIVERED);
    EXPECT_EQ(pOut, nullptr);
    // One degree square and fully inside the raster, so the quick fetch has no cause to return an
    // alpha image.
    const EKRect2d own(kWest + 1, kNorth - 1, kWest + 2, kNorth - 2);
    int order[4] = {3, 2, 1, 0};
    EXPECT_EQ(o.raster.QucikFetchImageData(image.get(), pOut, own, order, 0), EKGR_DELIVERED);
    EXPECT_EQ(pOut, nullptr);
    // Puts position 3 last again, so that the colour bytes come first in the four-byte check
    // below.
    o.raster.SetBindsOrder("2_1_0_3");

    // A 4-byte image for three bands keeps alpha 0.
    auto four = NewImage(256, 256, EKPF_BYTE_BGRA);
    // The image already has room for alpha, so no replacement is made. Its fourth byte stays 0
    // even where the raster covers the pixel, and here it says nothing about coverage.
    ASSERT_EQ(o.raster.FetchImageData(four.get(), pOut, rect, nullptr, 0), EKGR_DELIVERED);
    EXPECT_EQ(pOut, nullptr);
    for (int i = 0; i < 256; i += 51)
        for (int c = 0; c < 256; c += 51)
        {
            const unsigned char* px = four->GetData() + size_t(i) * four->GetWidthBytes() + c * 4;
            EXPECT_NE(px[0], 0);
            EXPECT_EQ(px[3], 0);
        }
}

TEST(GdalRasterImageTest, FourBandsWithIgnoredAlphaFillThreeBytes)
{
    Opened o;
    ASSERT_TRUE(o.Open(BlockRaster(4)));
    // With alpha ignored the fourth band, 200 throughout, must neither make the tile four bytes
    // wide nor end up in a colour byte.
    o.raster.SetIgnoreAlpha(true);
    EKImageData* pTile = nullptr;
    ASSERT_EQ(o.raster.FetchImageData(pTile, kLevel, kRowInside, kColInside), EKGR_DELIVERED);
    std::unique_ptr<EKImageData> tile(pTile);
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->GetPixelFormat(), EKPF_BYTE_BGR);
    int nChecked = 0;
    ExpectBlockColours(*tile, EKMath::CalcTileBounds(kLevel, kRowInside, kColInside), nChecked);
    EXPECT_GT(nChecked, 10000);
}

TEST(GdalRasterImageTest, QuickFetchHalfOutsideGivesCoverageAlpha)
{
    Opened o;
    ASSERT_TRUE(o.Open(BlockRaster(3)));
    // West half before the raster's west edge.
    const EKRect2d rect(kWest - 1, kNorth - 1, kWest + 1, kNorth - 2);
    // 200 columns for 2° make 0.01° each, the raster's own pixel size. The west edge therefore
    // falls exactly between columns 99 and 100, and alpha has to change there without a soft
    // border.
    auto image = NewImage(200, 100, EKPF_BYTE_BGR);
    EKImageData* pOut = nullptr;
    ASSERT_EQ(o.raster.QucikFetchImageData(image.get(), pOut, rect, nullptr, 0), EKGR_DELIVERED);
    std::unique_ptr<EKImageData> out(pOut);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->GetPixelFormat(), EKPF_BYTE_BGRA);
    for (int i = 0; i < 100; i += 9)
    {
        const unsigned char* row = out->GetData() + size_t(i) * out->GetWidthBytes();
        EXPECT_EQ(row[10 * 4 + 3], 0);
        EXPECT_EQ(row[99 * 4 + 3], 0);
        EXPECT_EQ(row[100 * 4 + 3], 255);
        EXPECT_EQ(row[199 * 4 + 3], 255);
        // Covered pixels need colour as well as alpha; the blue byte is at least 16 in the source.
        EXPECT_NE(row[150 * 4 + 0], 0);
    }
}

TEST(GdalRasterImageTest, ProjectedTileHasTheSourceBlockColours)
{
    Opened o;
    // UTM 50N, 100 m pixels from x 400000, y 3800000.
    RasterSpec spec = BlockRaster(3);
    // The same 512 × 512 blocks, now 51.2 km wide in metres, so the tile has to be warped from
    // degrees to UTM.
    const double t[6] = {400000.0, 100.0, 0.0, 3800000.0, 0.0, -100.0};
    std::copy(t, t + 6, spec.transform);
    spec.strSrs = "EPSG:32650";
    ASSERT_TRUE(o.Open(spec));
    // Level 11 (0.1758°) is about 170 pixels of 100 m: inside the raster near 116.2°E, 34.1°N.
    const int nLevel = 11, nCol = int((116.2 + 180) / (360.0 / 2048)), nRow = int((34.1 + 180) / (360.0 / 2048));
    const EKRect2d rect = EKMath::CalcTileBounds(nLevel, nRow, nCol);
    auto image = NewImage(256, 256, EKPF_BYTE_BGR);
    EKImageData* pOut = nullptr;
    ASSERT_EQ(o.raster.FetchImageData(image.get(), pOut, rect, nullptr, 0), EKGR_DELIVERED);
    // Takes ownership before the assertion, so an unexpected image is freed even when the test
    // stops there.
    std::unique_ptr<EKImageData> out(pOut);
    ASSERT_EQ(pOut, nullptr);

    OGRSpatialReference wgs = Reference("EPSG:4326"), utm = Reference("EPSG:32650");
    // A transformation of the test's own gives the expected source pixel independently of the
    // plug-in.
    std::unique_ptr<OGRCoordinateTransformation> ct(OGRCreateCoordinateTransformation(&wgs, &utm));
    ASSERT_TRUE(ct);
    int nChecked = 0;
    for (int i = 0; i < 256; i += 3)
        for (int c = 0; c < 256; c += 3)
        {
            // x and y go in as longitude and latitude and come out as metres, from which the
            // source pixel is worked out.
            double x = rect.left + c * rect.Width() / 255, y = rect.bottom + i * rect.Height() / 255;
            ASSERT_TRUE(ct->Transform(1, &x, &y));
            const double px = (x - 400000.0) / 100.0, py = (3800000.0 - y) / 100.0;
            if (px < 0 || py < 0 || px >= kSize || py >= kSize)
                continue;
            // Again only the inner part of each block counts, which also absorbs small errors of
            // the plug-in's warping.
            const double fx = px - 8 * int(px / 8), fy = py - 8 * int(py / 8);
            if (fx < 2 || fx > 6 || fy < 2 || fy > 6)
                continue;
            const unsigned char* p = image->GetData() + size_t(i) * image->GetWidthBytes() + c * 3;
            ASSERT_EQ(p[2], BlockColour(1, int(px), int(py))) << i << "," << c;
            ASSERT_EQ(p[1], BlockColour(2, int(px), int(py)));
            ASSERT_EQ(p[0], BlockColour(3, int(px), int(py)));
            ++nChecked;
        }
    // Every third row and column gives 86 × 86 = 7396 pixels, of which about a quarter lie inside
    // a block.
    EXPECT_GT(nChecked, 500);
}

TEST(GdalRasterImageTest, FilterColourSettersRerunTransparency)
{
    Opened o;
    ASSERT_TRUE(o.Open(BlockRaster(3)));
    // The raster has no no-data value, so at first nothing makes it transparent.
    EXPECT_FALSE(o.raster.TransparentActive());
    // Components run from 0 to 1 and are scaled to bytes: 1 becomes 255 and 20/255 becomes 20, one
    // value for each of the three bands.
    o.raster.SetFilterColor(EKColor3(1.0f, 0.0f, 20.0f / 255.0f, 1.0f));
    o.raster.SetFilterColorTolerance(3.0);
    // The raster is open already, so the setter itself has to work out transparency anew;
    // otherwise the change would show only after the next open.
    o.raster.SetFilterColorUsed(true);
    EXPECT_TRUE(o.raster.TransparentActive());
    ASSERT_EQ(o.raster.TransparentValues().GetSize(), 3);
    EXPECT_NEAR(o.raster.TransparentValues()[0], 255.0, 1e-3);
    EXPECT_NEAR(o.raster.TransparentValues()[2], 20.0, 1e-3);
    EXPECT_EQ(o.raster.GetFilterColorTolerance(), 3.0);
    EXPECT_NEAR(o.raster.GetFilterColor().r, 1.0f, 1e-6);
    // Switching the filter off must take transparency away again, since nothing else asks for it.
    o.raster.SetFilterColorUsed(false);
    EXPECT_FALSE(o.raster.TransparentActive());
}
