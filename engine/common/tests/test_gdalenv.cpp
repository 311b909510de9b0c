/*
 * Checks how EKGdalEnv sets up GDAL for the process and opens datasets through it. The tests
 * create small rasters with GDAL itself, open them read-only through EKGdalEnv::Open, and compute
 * statistics to give GDAL something it would save beside the file on close. What counts afterwards
 * is the state of the folder or the engine log. GDAL's drivers and options are shared by the whole
 * process, so Init has to bear repeated calls, also from several threads at once.
 */
#include <gtest/gtest.h>

#include <cpl_conv.h>
#include <cpl_error.h>
#include <gdal.h>

#include <string>
#include <thread>
#include <vector>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "enginelog.h"
#include "ekfile.h"
#include "ekgdalenv.h"
#include "tempappdata.h"
#include "testfiles.h"
#include "utf8string.h"

using EKC::EKGdalEnv;
using EKC::EKString;
using CommonTestSupport::Utf8;

namespace {

// A 32 x 32 one-band GeoTIFF with a gradient, closed again.
void MakeGeoTiff(const QString& path)
{
    // The drivers must be registered before one can be looked up by name, and Init does that.
    EKGdalEnv::Init();
    GDALDriverH hDriver = GDALGetDriverByName("GTiff");
    ASSERT_NE(hDriver, nullptr);
    GDALDatasetH hDS = GDALCreate(hDriver, path.toUtf8().constData(), 32, 32, 1, GDT_Byte, nullptr);
    ASSERT_NE(hDS, nullptr);
    // The upper left corner lies at 116, 40 and each pixel is 0.01 wide; the row step is negative
    // because rows run southwards.
    double transform[6] = {116.0, 0.01, 0.0, 40.0, 0.0, -0.01};
    GDALSetGeoTransform(hDS, transform);
    std::vector<unsigned char> pixels(32 * 32);
    // The 1024 pixels wrap at 256, so each byte value occurs four times and the maximum is 255,
    // which ComputeStatistics checks.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = (unsigned char)i;
    EXPECT_EQ(GDALRasterIO(GDALGetRasterBand(hDS, 1), GF_Write, 0, 0, 32, 32, pixels.data(), 32, 32, GDT_Byte, 0, 0),
              CE_None);
    // Closing writes the pending data to disk; the file is complete only after it.
    GDALClose(hDS);
}

void ComputeStatistics(GDALDatasetH hDS)
{
    double dMin = 0, dMax = 0, dMean = 0, dStd = 0;
    ASSERT_EQ(GDALComputeRasterStatistics(GDALGetRasterBand(hDS, 1), FALSE, &dMin, &dMax, &dMean, &dStd, nullptr, nullptr),
              CE_None);
    EXPECT_EQ(dMax, 255.0);
}

TEST(GdalEnvTest, ProcessOptionsAreSetOnce)
{
    const EKString pamDir = EKC::EKFile::m_strAppCachePath + "pam";
    EKGdalEnv::Init();
    EXPECT_GT(GDALGetDriverCount(), 0);
    EXPECT_STREQ(CPLGetConfigOption("GDAL_FILENAME_IS_UTF8", ""), "YES");
    EXPECT_STREQ(CPLGetConfigOption("GDAL_PAM_ENABLED", ""), "YES");
    // The null default tells an option that is not set from one that is set to an empty text.
    EXPECT_EQ(CPLGetConfigOption("SHAPE_ENCODING", nullptr), nullptr);
    EXPECT_STREQ(CPLGetConfigOption("GDAL_PAM_PROXY_DIR", ""), pamDir.Cstr());
    EXPECT_TRUE(QDir(QString::fromUtf8(pamDir.Cstr())).exists());
}

TEST(GdalEnvTest, ReadOnlyOpenLeavesNoSideCarWhereAPlainOpenWould)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString guarded = dir.filePath("guarded.tif");
    const QString plain = dir.filePath("plain.tif");
    MakeGeoTiff(guarded);
    MakeGeoTiff(plain);

    GDALDatasetH hDS = EKGdalEnv::Open(Utf8(guarded), GDAL_OF_RASTER | GDAL_OF_READONLY);
    ASSERT_NE(hDS, nullptr);
    ComputeStatistics(hDS);
    GDALClose(hDS);
    EXPECT_FALSE(QFile::exists(guarded + ".aux.xml"));

    // GDAL itself writes the side-car beside a file in a writable folder.
    hDS = GDALOpenEx(plain.toUtf8().constData(), GDAL_OF_RASTER | GDAL_OF_READONLY, nullptr, nullptr, nullptr);
    ASSERT_NE(hDS, nullptr);
    // Serves as the control: the same steps on an equal file do produce a side-car, so its absence
    // above is the work of EKGdalEnv::Open.
    ComputeStatistics(hDS);
    GDALClose(hDS);
    EXPECT_TRUE(QFile::exists(plain + ".aux.xml"));
}

TEST(GdalEnvTest, AnExistingSideCarIsReadAndKeptAsItWas)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString png = dir.filePath("picture.png");
    EKGdalEnv::Init();
    // The PNG driver cannot create an empty dataset, it can only copy one, so an in-memory raster
    // serves as the source.
    GDALDatasetH hMem = GDALCreate(GDALGetDriverByName("MEM"), "", 8, 8, 3, GDT_Byte, nullptr);
    ASSERT_NE(hMem, nullptr);
    GDALDatasetH hPng = GDALCreateCopy(GDALGetDriverByName("PNG"), png.toUtf8().constData(), hMem, FALSE, nullptr, nullptr, nullptr);
    ASSERT_NE(hPng, nullptr);
    GDALClose(hPng);
    GDALClose(hMem);
    // Creating the PNG may leave a side-car of its own; the one written below has to be the only
    // one.
    QFile::remove(png + ".aux.xml");

    const QByteArray auxXml = "<PAMDataset>\n"
                              "  <GeoTransform>  1.1600000000000000e+02,  1.0000000000000000e-02,  0.0,  "
                              "4.0000000000000000e+01,  0.0, -1.0000000000000000e-02</GeoTransform>\n"
                              "</PAMDataset>\n";
    ASSERT_TRUE(TestSupport::WriteFile(png + ".aux.xml", auxXml));

    GDALDatasetH hDS = EKGdalEnv::Open(Utf8(png), GDAL_OF_RASTER | GDAL_OF_READONLY);
    ASSERT_NE(hDS, nullptr);
    double transform[6] = {0, 0, 0, 0, 0, 0};
    // The PNG was made without a position, so these six values can come only from the side-car.
    EXPECT_EQ(GDALGetGeoTransform(hDS, transform), CE_None);
    const double expected[6] = {116.0, 0.01, 0.0, 40.0, 0.0, -0.01};
    for (int i = 0; i < 6; ++i)
        EXPECT_DOUBLE_EQ(transform[i], expected[i]) << i;
    double dMin = 0, dMax = 0, dMean = 0, dStd = 0;
    // The results do not matter. The call changes the dataset's metadata, so that closing it has a
    // reason to rewrite the side-car.
    GDALComputeRasterStatistics(GDALGetRasterBand(hDS, 1), FALSE, &dMin, &dMax, &dMean, &dStd, nullptr, nullptr);
    GDALClose(hDS);
    EXPECT_EQ(TestSupport::ReadFile(png + ".aux.xml"), auxXml);
}

TEST(GdalEnvTest, GdalMessagesGoToTheEngineLogWithoutQueries)
{
    TestSupport::TempAppData appData;
    EXPECT_EQ(EKGdalEnv::Open(Utf8(appData.Path() + "/missing.tif"), GDAL_OF_RASTER | GDAL_OF_READONLY), nullptr);
    // The log has to lose everything from the question mark to the next space and keep the words
    // after it, so b.png is followed directly by "now".
    CPLError(CE_Failure, CPLE_AppDefined, "cannot read http://tiles.example/a/b.png?key=SECRET123 now");

    const std::string log = TestSupport::EngineLogText();
    EXPECT_NE(log.find("missing.tif"), std::string::npos) << log;
    EXPECT_NE(log.find("http://tiles.example/a/b.png now"), std::string::npos) << log;
    EXPECT_EQ(log.find("SECRET123"), std::string::npos) << log;
}

TEST(GdalEnvTest, InitFromEightThreadsAtOnce)
{
    // The vector has its full size before the threads start and each one writes to its own
    // element, so no lock is needed.
    std::vector<int> counts(8, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([t, &counts] {
            EKGdalEnv::Init();
            counts[t] = GDALGetDriverCount();
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < 8; ++t)
    {
        EXPECT_GT(counts[t], 0);
        // A smaller count would mean that Init returned to one thread while another was still
        // registering drivers.
        EXPECT_EQ(counts[t], counts[0]);
    }
}

} // namespace
