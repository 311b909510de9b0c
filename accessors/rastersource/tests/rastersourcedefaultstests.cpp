// Defaults of a new accessor, the value range accessors and the band order text.
#include <gtest/gtest.h>

#include <array>

#include "ekimagedata.h"
#include "ekpixeldatamultiband.h"
#include "ekrastersource.h"
#include "ekterraindata.h"

using namespace EKC;

namespace {

// An accessor whose value range a plug-in has found.
class KnownRangeSource : public EKRasterSource
{
public:
    // Plays the part of a format plug-in: the range members are protected and have no public
    // setter, so only a derived class can fill them.
    void SetRange(double dMin, double dMax)
    {
        m_dMinValue = dMin;
        m_dMaxValue = dMax;
        m_bMinMaxKnown = true;
    }
};

// Copies the four entries out of the raw pointer so that whole orders can be compared in a single
// expectation.
std::array<int, 4> BandOrder(EKRasterSource& source)
{
    const int* pOrder = source.GetBindOrder();
    return {pOrder[0], pOrder[1], pOrder[2], pOrder[3]};
}

} // namespace

TEST(RasterSourceDefaults, NewAccessorAnswersNothingWithItsDefaults)
{
    EKRasterSource source;
    EXPECT_EQ(source.GetBandCount(), 0);
    EXPECT_EQ(source.GetGeoReferenceType(), EKGRT_LATLON);
    EXPECT_TRUE(source.IsLatLonData());
    // The plain number pins the numeric value of EKPF_BYTE_BGR, so renumbering the enumeration
    // fails here even though the default still names the same constant. The plug-in type and the
    // unit below are pinned in the same way.
    EXPECT_EQ(source.GetPixelFormat(), 20);
    EXPECT_EQ(source.GetBlockSize(), 128);
    EXPECT_EQ(source.GetStetchType(), 1);
    EXPECT_EQ(source.GetStretchClipMin(), 0.0025f);
    EXPECT_EQ(source.GetStretchClipMax(), 0.0025f);
    EXPECT_EQ(source.GetStretchGama(), 1.6f);
    EXPECT_EQ(BandOrder(source), (std::array<int, 4>{2, 1, 0, 3}));
    EXPECT_EQ(source.GetNoDataValue(), -9999.0);
    EXPECT_EQ(source.GetNoValue(), 0.0);
    EXPECT_EQ(source.GetFilterColor(), EKColor3(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_EQ(source.GetPuginName(), "RasterSource");
    EXPECT_EQ(source.GetPluginType(), EKPlugin::RasterSourcePlugin);
    EXPECT_EQ(int(source.GetPluginType()), 2);
    EXPECT_TRUE(source.IsRasterSourcePlugin());
    EXPECT_FALSE(source.IsVectorSourcePlugin());
    EXPECT_FALSE(source.IsOpened());
    EXPECT_EQ(source.GetGeoUnit(), 0);
    EXPECT_EQ(source.GetColorDictTable(), nullptr);

    EKImageData image;
    // The argument types select between the two FetchImageData overloads: one takes an image, an
    // output pointer and a rectangle, the other an output pointer and three tile indices.
    EKImageData* pOutImage = &image;
    const EKRect2d rect(116.0, 40.0, 117.0, 39.0);
    // The 0 expected from the fetch calls is the value of EKGR_NOTHING.
    EXPECT_EQ(source.FetchImageData(&image, pOutImage, rect, nullptr, 0), 0);
    EXPECT_EQ(source.FetchImageData(pOutImage, 3, 1, 1), 0);
    EXPECT_EQ(source.FetchWMTileImgData(pOutImage, 3, 1, 1), 0);
    EKTerrainData terrain;
    EKTerrainData* pOutTerrain = nullptr;
    EXPECT_EQ(source.FetchTerrainData(&terrain, rect, 0), 0);
    EXPECT_EQ(source.FetchTerrainData(pOutTerrain, 3, 1, 1), 0);
    unsigned char* pBytes = nullptr;
    unsigned int nSize = 0;
    EXPECT_EQ(source.FetchWMTileRawData(3, 1, 1, pBytes, nSize), 0);
    EXPECT_FALSE(source.LoadRawData(3, 1, 1, pBytes, nSize));
    EKPixelDataMultiBand pixels;
    EXPECT_FALSE(source.ReadPixels(pixels, 0, 1, 0, 1, 0));
    EXPECT_EQ(source.ReadColors(0, 1, 0, 1, 0), nullptr);

    // The file need not exist, because the base bodies ignore their path arguments.
    const EKString prj("/tmp/none.prj");
    for (const EKString& text : {source.GetProjectionRef(), source.ExportProjectionRefToWkt(),
                                 source.ExportProjToEsriPrj(), source.ExportToEsriPrjFromDataFile("a.tif"),
                                 source.EsriPrjFileToProj4(prj), source.ExportProjectionRefToProj4(),
                                 source.ExportToProj4FromDataFile("a.tif")})
        EXPECT_TRUE(text.IsEmpty()) << text.Cstr();
    EXPECT_FALSE(source.ExportProjToEsriPrjFile(prj));
    EXPECT_FALSE(source.ImportProjectionRefFromWkt("GEOGCS[]"));
    EXPECT_FALSE(source.OpenForRead("/tmp/none.tif"));
}

TEST(RasterSourceDefaults, ValueRangeIsReportedOnlyOnceKnown)
{
    KnownRangeSource source;
    // Recognisable start values, different from the 0.0 stored in the accessor, so that an
    // unwanted write by a getter would be noticed.
    double dMin = 42.0;
    double dMax = 43.0;
    EXPECT_FALSE(source.GetMinValue(dMin));
    EXPECT_FALSE(source.GetMaxValue(dMax));
    EXPECT_EQ(dMin, 42.0);
    EXPECT_EQ(dMax, 43.0);

    // Both getters switch to true together because they share one flag.
    source.SetRange(-12.5, 1100.0);
    EXPECT_TRUE(source.GetMinValue(dMin));
    EXPECT_TRUE(source.GetMaxValue(dMax));
    EXPECT_EQ(dMin, -12.5);
    EXPECT_EQ(dMax, 1100.0);
}

TEST(RasterSourceDefaults, BandOrderTextSetsOnlyValidEntries)
{
    struct Case
    {
        const char* text;
        std::array<int, 4> order;
    };
    // The cases trace the parser's rules. In the second the fifth part is ignored. In "x_1" the x
    // reads as 0, which is valid and replaces the 2 in entry 0. The last starts with 2^32, which
    // would become 0 if cut to 32 bits; it is rejected instead, so entry 0 stays 2 while the
    // following 0 sets entry 1.
    const Case cases[] = {
        {"0_1_2", {0, 1, 2, 3}},
        {"3_2_1_0_2", {3, 2, 1, 0}},
        {"5_1", {2, 1, 0, 3}},
        {"-1_1", {2, 1, 0, 3}},
        {"", {2, 1, 0, 3}},
        {"x_1", {0, 1, 0, 3}},
        {"4294967296_0", {2, 0, 0, 3}},
    };
    for (const Case& c : cases)
    {
        // A fresh accessor for each case is necessary, since SetBindsOrder keeps entries that the
        // text does not set and results would otherwise carry over.
        EKRasterSource source;
        source.SetBindsOrder(c.text);
        EXPECT_EQ(BandOrder(source), c.order) << '"' << c.text << '"';
    }
}
