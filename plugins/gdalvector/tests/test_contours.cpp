// Contour lines from elevation rasters into shapefiles, DXF and delegated formats.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <cmath>
#include <functional>
#include <string>

#include <gdal_priv.h>

#include "ekfile.h"
#include "ekgdalvectorplugin.h"
#include "gdalvectorfixtures.h"
#include "gdalvectorplugindir.h"

using namespace EKC;
using namespace GdalVectorTest;

namespace {

// An odd size puts the centre on a cell: (81 - 1) / 2 = 40, so cell (40, 40) holds exactly 2000
// and the top level is reached.
const int kSize = 81;

// Height of a cone of peak 2000 in the middle of the grid, 50 at the rim and beyond: the
// levels 100 to 2000 are closed rings.
double Cone(int col, int row)
{
    const double c = (kSize - 1) / 2.0;
    const double r = std::hypot(col - c, row - c);
    // The height falls by 1950 over 40 cells, 48.75 a cell, so level 100 lies at radius 1900 /
    // 48.75, about 39, just inside the grid. The corner cells, at radius 56.6, would drop to about
    // -758 without the lower bound of 50.
    return std::max(50.0, 2000.0 - 1950.0 * r / c);
}

// A cone GTiff in UTM 50N; returns its WKT.
std::string WriteConeTiff(const std::string& path)
{
    EKGdalEnv::Init();
    GDALDriver* pDriver = GetGDALDriverManager()->GetDriverByName("GTiff");
    GDALDataset* pDS = pDriver->Create(path.c_str(), kSize, kSize, 1, GDT_Float32, nullptr);
    // A north-up grid of 10 m cells whose upper left corner is (500000, 4400000). The check on the
    // contours' x coordinates rests on this origin.
    double gt[6] = {500000, 10, 0, 4400000, 0, -10};
    pDS->SetGeoTransform(gt);
    OGRSpatialReference ref;
    ref.importFromEPSG(32650);
    pDS->SetSpatialRef(&ref);
    std::vector<float> row(kSize);
    for (int y = 0; y < kSize; ++y)
    {
        for (int x = 0; x < kSize; ++x)
            row[x] = (float)Cone(x, y);
        // EXPECT rather than ASSERT, because the ASSERT macros return without a value and do not
        // compile in a function that returns a string.
        EXPECT_EQ(CE_None, pDS->GetRasterBand(1)->RasterIO(GF_Write, 0, y, kSize, 1, row.data(), kSize, 1,
                                                           GDT_Float32, 0, 0, nullptr));
    }
    // Taken before the close, since the pointer belongs to the dataset. Closing then flushes the
    // cells, so the file is complete when the caller opens it.
    const std::string wkt = pDS->GetProjectionRef();
    GDALClose(pDS);
    return wkt;
}

// The same cone as a Surfer ASCII grid.
void WriteConeDsaa(const std::string& path)
{
    // The header gives the node counts, then the x, y and z ranges. A range of 0 to 800 over 80
    // gaps spaces the nodes 10 apart, like the cells of the GTiff.
    std::string text = "DSAA\n" + std::to_string(kSize) + " " + std::to_string(kSize) + "\n0 800\n0 800\n0 2000\n";
    // The format lists rows from the lowest y upwards, but the cone is symmetric, so the row order
    // makes no difference.
    for (int y = 0; y < kSize; ++y)
    {
        for (int x = 0; x < kSize; ++x)
            text += std::to_string(Cone(x, y)) + " ";
        text += "\n";
    }
    ASSERT_TRUE(WriteText(path, text));
}

// Calls f for every feature of every layer of a vector file.
int ForEachFeature(const std::string& path, const std::function<void(OGRFeature*)>& f)
{
    GDALDataset* pDS = GDALDataset::FromHandle(EKGdalEnv::Open(path.c_str(), GDAL_OF_VECTOR));
    // -1 tells a file that does not open from one that opens without features, which gives 0.
    if (!pDS)
        return -1;
    int n = 0;
    for (OGRLayer* pLayer : pDS->GetLayers())
        for (auto& feature : *pLayer)
        {
            // The loop owns the feature and frees it after this step, so f must not keep the
            // pointer.
            f(feature.get());
            ++n;
        }
    GDALClose(pDS);
    return n;
}

QStringList Entries(const QTemporaryDir& dir)
{
    // Sorted by name and with hidden entries included, so a comparison with a literal list also
    // catches a leftover temporary file or folder.
    return QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Adds nothing to the shared fixture; it only gives these tests a suite name of their own.
class GdalVectorContours : public WithTestPlugins
{
};

} // namespace

TEST_F(GdalVectorContours, ShapefileHoldsLevelsLayersRingsAndTheRastersSystem)
{
    QTemporaryDir dir;
    const std::string dem = (dir.path() + "/cone.tif").toStdString();
    const std::string wkt = WriteConeTiff(dem);
    // The upper-case extension checks that the target format is recognised whatever the case; the
    // results are looked up in lower case below.
    const std::string shp = (dir.path() + "/contours.SHP").toStdString();
    EKGdalVectorPlugin plugin;
    // Starts at a value that a finished run cannot leave, so reading 1 afterwards proves that the
    // call reported its end.
    float fProgress = -1;
    plugin.EKGenerateContourFromDem(dem.c_str(), shp.c_str(), fProgress, 100);
    EXPECT_EQ(1.0f, EKReadProgress(fProgress));

    bool bSaw1500 = false, bSaw1600 = false;
    const int n = ForEachFeature((dir.path() + "/contours.shp").toStdString(), [&](OGRFeature* f) {
        const std::string elevation = f->GetFieldAsString("ELEVATION");
        // Guards the substr below, where size() - 2 would wrap around for a shorter text. A failed
        // ASSERT leaves only the lambda, so the remaining features are still visited.
        ASSERT_GT(elevation.size(), 2u);
        EXPECT_EQ(" m", elevation.substr(elevation.size() - 2));
        // stoi stops at the blank: "1500 m" gives 1500.
        const int level = std::stoi(elevation);
        EXPECT_EQ(0, level % 100) << elevation;
        EXPECT_EQ(elevation, f->GetFieldAsString("NAME"));
        EXPECT_STREQ("YES", f->GetFieldAsString("CLOSED_CON"));
        EXPECT_NEAR(level, f->GetGeometryRef()->toLineString()->getZ(0), 1e-9);
        // One level of each class: 1500 is a multiple of 500, 1600 is not, and the layer name
        // tells them apart. The flags show that both levels were met, as otherwise these checks
        // could pass without running.
        if (level == 1500)
        {
            bSaw1500 = true;
            EXPECT_STREQ("Contour Line, Intermediate", f->GetFieldAsString("LAYER"));
        }
        if (level == 1600)
        {
            bSaw1600 = true;
            EXPECT_STREQ("Contour Line, Minor", f->GetFieldAsString("LAYER"));
        }
        // Map coordinates of the raster, not pixels.
        EXPECT_GT(f->GetGeometryRef()->toLineString()->getX(0), 500000.0);
    });
    EXPECT_EQ(20, n); // 100 to 2000, the peak a tiny ring
    EXPECT_TRUE(bSaw1500 && bSaw1600);
    // The .prj must hold the raster's WKT byte for byte, not merely an equivalent system.
    EXPECT_EQ(QByteArray::fromStdString(wkt), TestSupport::ReadFile(dir.path() + "/contours.prj"));
    // Nothing written beside the raster, no temporary folder left; the driver names the
    // shapefile in lower case.
    EXPECT_EQ(QStringList({"cone.tif", "contours.dbf", "contours.prj", "contours.shp", "contours.shx"}), Entries(dir));
}

TEST_F(GdalVectorContours, SurferGridAndDxfTargetsWork)
{
    QTemporaryDir dir;
    const std::string dem = (dir.path() + "/cone.grd").toStdString();
    WriteConeDsaa(dem);
    const std::string dxf = (dir.path() + "/contours.dxf").toStdString();
    EKGdalVectorPlugin plugin;
    float fProgress = -1;
    plugin.EKGenerateContourFromDem(dem.c_str(), dxf.c_str(), fProgress, -5);
    EXPECT_EQ(1.0f, EKReadProgress(fProgress));
    // Interval -5 means 100: levels 100 to 2000.
    EXPECT_EQ(20, ForEachFeature(dxf, [](OGRFeature*) {}));
    // GDAL may store statistics in such a sidecar file; contouring must leave the folder of the
    // raster as it was.
    EXPECT_FALSE(QDir(dir.path()).exists("cone.grd.aux.xml"));
}

TEST_F(GdalVectorContours, OtherTargetsGoToTheirPluginAsStyledLines)
{
    QTemporaryDir dir;
    const std::string dem = (dir.path() + "/cone.tif").toStdString();
    WriteConeTiff(dem);
    const std::string kml = (dir.path() + "/contours.kml").toStdString();
    EKGdalVectorPlugin plugin;
    float fProgress = -1;
    plugin.EKGenerateContourFromDem(dem.c_str(), kml.c_str(), fProgress, 100);
    EXPECT_EQ(1.0f, EKReadProgress(fProgress));
    // The file is read as text lines rather than as KML, because the plug-in that takes the target
    // in these tests writes down what it was handed.
    const QStringList lines = QString::fromUtf8(TestSupport::ReadFile(QString::fromStdString(kml))).split('\n');
    ASSERT_TRUE(lines.contains("form=plain")) << lines.join("|").toStdString();
    ASSERT_TRUE(lines.contains("count=20"));
    int nFeatures = 0;
    for (const QString& line : lines)
    {
        if (!line.startsWith("feature="))
            continue;
        ++nFeatures;
        const double z = line.section("z=", 1).section(' ', 0, 0).toDouble();
        const double width = line.section("width=", 1).toDouble();
        SCOPED_TRACE(line.toStdString());
        EXPECT_EQ("feature=302", line.section(' ', 0, 0));
        // Multiples of 500 are drawn twice as wide: 1500 expects 2, 1600 expects 1.
        EXPECT_EQ(std::fmod(z, 500.0) == 0 ? 2.0 : 1.0, width);
    }
    // Without this count the loop would also pass on a file with no feature lines.
    EXPECT_EQ(20, nFeatures);
}

TEST_F(GdalVectorContours, NothingHappensWithoutIntervalOrRaster)
{
    QTemporaryDir dir;
    const std::string dem = (dir.path() + "/cone.tif").toStdString();
    WriteConeTiff(dem);
    const struct
    {
        const char* name;
        std::string dem;
        float interval;
    } cases[] = {
        {"interval 0", dem, 0},
        {"missing raster", (dir.path() + "/missing.tif").toStdString(), 100},
        {"not a raster", (dir.path() + "/cone.prj").toStdString(), 100},
    };
    // The table above holds only the path; the text file itself has to exist before the loop runs.
    ASSERT_TRUE(WriteText((dir.path() + "/cone.prj").toStdString(), "text"));
    EKGdalVectorPlugin plugin;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Set anew for each case to a value that no run reports as its end, so finding it
        // unchanged shows that the progress was not touched.
        float fProgress = 0.25f;
        plugin.EKGenerateContourFromDem(c.dem.c_str(), (dir.path() + "/out.shp").toStdString().c_str(), fProgress,
                                        c.interval);
        EXPECT_EQ(0.25f, EKReadProgress(fProgress));
        // Only the two inputs remain: neither out.shp nor a companion of it was begun.
        EXPECT_EQ(QStringList({"cone.prj", "cone.tif"}), Entries(dir));
    }
}
