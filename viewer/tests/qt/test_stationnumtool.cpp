// Chainage markers: station names by numbering method, and the KML and CSV files written from
// the profile of a line.
#include "enginefixture.h"

#include "ekdataset.h"
#include "ekdatasource.h"
#include "ekfeature.h"
#include "ekfeaturearray.h"
#include "ekgeopoint3d.h"
#include "ekgeopolyline3d.h"
#include "ekggrid.h"
#include "ekglobe3dscene.h"
#include "eklayer.h"
#include "eklayers.h"
#include "ekrenderargs.h"
#include "tool/kvrstationnumtool.h"

#include <QFile>
#include <QTemporaryDir>

#include <cmath>

using KVR::KVRStationNumParameter;
using KVR::KVRStationNumTool;

namespace {

// Sphere radius in metres. Dividing a length by it gives radians, and dividing by kDegree gives
// degrees of latitude: 1050 m is about 0.00943 degrees.
constexpr double kRadius = 6378137.0;
constexpr double kDegree = 3.14159265358979323846 / 180.0;

// Names stations without a scene. The points are default ones, because names follow from index
// times interval and not from coordinates; count is the number of points, which can exceed the
// number of names returned.
QStringList Names(int method, int interval, const char* prefix, int count)
{
    KVRStationNumParameter p;
    p.enabled = 1;
    p.method = method;
    p.interval = interval;
    p.prefix = QString::fromUtf8(prefix);
    QStringList names;
    for (const KVR::KVRStationNumPoint& station : KVRStationNumTool::NameStations(p, QVector<EKC::EKPoint3d>(count)))
        names << station.name;
    return names;
}

// Splits at single spaces, so an expected name cannot itself contain one.
QStringList Split(const char* names)
{
    return QString::fromUtf8(names).split(' ');
}

// A line due north from (lon, lat) of that length on the engine's sphere.
std::unique_ptr<EKC::EKGeoPolyline3D> NorthLine(double lon, double lat, double metres)
{
    // Staying on one meridian makes the length a plain difference in latitude, the same at any
    // longitude.
    const EKC::EKPoint3d points[] = {{lon, lat, 0.0}, {lon, lat + metres / kRadius / kDegree, 0.0}};
    auto line = std::make_unique<EKC::EKGeoPolyline3D>();
    line->Make(points, 2);
    return line;
}

// The file's lines; the last is empty after the closing line feed.
QList<QByteArray> ReadLines(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().split('\n') : QList<QByteArray>();
}

// Runs the tool on the fixture's engine and a constant height of 12000, which reappears as the
// elevation column of the CSV.
class StationNumTool : public EngineTest::SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        scene->GetRenderArgs()->GetGGrid()->SetHeightProvider([](double, double) { return 12000.0; });
        // The tool works through static members, so the engine has to be set before
        // GenerateStationNum and taken back in TearDown.
        KVRStationNumTool::m_pEngine = &engine;
    }
    void TearDown() override { KVRStationNumTool::m_pEngine = nullptr; }

    // The extension of the path selects KML or CSV; the prefix is K for all calls. The line stays
    // with the caller.
    void Generate(EKC::EKGeoPolyline3D* line, int interval, int method, const QString& path)
    {
        KVRStationNumParameter p;
        p.enabled = 1;
        p.interval = interval;
        p.prefix = "K";
        p.method = method;
        p.path = path;
        p.polyline = line;
        KVRStationNumTool::GenerateStationNum(p);
    }

    QTemporaryDir dir;
};

} // namespace

// Methods 2 to 4 drop the stations that fall on the next larger unit. Method 2 at 100 m leaves out
// 1000 m, so 12 points give 11 names and K0+900 is followed by K1+100; method 4 at 20 m leaves out
// 100 m and goes on with +20. Method 1 pads with zeros, to two digits for 12 points even where the
// highest kilometre is 5. An unknown method such as 7 still returns its stations, with empty
// names.
TEST(StationNames, EachMethodNamesTheStationsByTheirDistance)
{
    struct Case
    {
        int method;
        int interval;
        const char* prefix;
        // Points handed in, not names expected: the two differ where a method drops stations.
        int count;
        QStringList names;
    };
    const Case cases[] = {
        {0, 2000, "K", 4, Split("K0 K2 K4 K6")},
        {1, 1000, "K", 12, Split("K00 K01 K02 K03 K04 K05 K06 K07 K08 K09 K10 K11")},
        {2, 100, "K", 12, Split("K0+0 K0+100 K0+200 K0+300 K0+400 K0+500 K0+600 K0+700 K0+800 K0+900 K1+100")},
        {3, 200, "+", 7, Split("+0 +200 +400 +600 +800 +200")},
        {4, 20, "+", 7, Split("+0 +20 +40 +60 +80 +20")},
        {5, 1, "K", 3, Split("K0 K1 K2")},
        // Kilometres of each station's own distance, also below 1000 m and between whole kilometres.
        {0, 500, "K", 4, Split("K0 K0 K1 K1")},
        {0, 1500, "K", 3, Split("K0 K1 K3")},
        {1, 500, "K", 12, Split("K00 K00 K01 K01 K02 K02 K03 K03 K04 K04 K05 K05")},
        {7, 100, "K", 2, QStringList{QString(), QString()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.method) + " " + std::to_string(c.interval));
        EXPECT_EQ(Names(c.method, c.interval, c.prefix, c.count), c.names);
    }
}

// At 100 m a line of 1050 m has stations from 0 to 1000 m, which is 11. With the header and the
// empty piece after the last line feed that makes 13 lines.
TEST_F(StationNumTool, TheCsvListsTheStationsAtEveryIntervalButNotTheEndPoint)
{
    auto line = NorthLine(116.0, 39.0, 1050.0);
    const QString path = dir.filePath("road.csv");
    Generate(line.get(), 100, 5, path);
    const QList<QByteArray> lines = ReadLines(path);
    ASSERT_EQ(lines.size(), 13);
    EXPECT_EQ(lines[0], "Name,Distance,Longitude,Latitude,Elevation,");
    for (int j = 0; j < 11; ++j) {
        const QList<QByteArray> fields = lines[j + 1].split(',');
        // The header ends in a comma but the station rows do not, so they split into exactly five
        // fields.
        ASSERT_EQ(fields.size(), 5) << lines[j + 1].toStdString();
        EXPECT_EQ(fields[0], "K" + QByteArray::number(j * 100));
        EXPECT_EQ(fields[1], QByteArray::number(j * 100));
        // The file holds six significant digits, so a latitude near 39 is rounded to four
        // decimals, up to 0.00005 off. Stations lie about 0.0009 degrees apart, so the tolerance
        // still tells neighbours apart.
        EXPECT_NEAR(fields[3].toDouble(), 39.0 + j * 100.0 / kRadius / kDegree, 1e-4);
    }
}

// The long line forces the number format to show: 1500000 m becomes 1.5e+06 in the distance
// column, while the name keeps all its digits. The station lies near latitude 13.47, and longitude
// 116.3912345 is cut to 116.391.
TEST_F(StationNumTool, CsvNumbersUseSixSignificantDigits)
{
    auto line = NorthLine(116.3912345, 0.0, 2000000.0);
    const QString path = dir.filePath("far.csv");
    Generate(line.get(), 1500000, 5, path);
    const QList<QByteArray> lines = ReadLines(path);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[1], "K0,0,116.391,0,12000");
    EXPECT_TRUE(lines[2].startsWith("K1500000,1.5e+06,116.391,13.4")) << lines[2].toStdString();
    EXPECT_TRUE(lines[2].endsWith(",12000"));
}

TEST_F(StationNumTool, KmlPlacemarksAreWrittenThroughALayerThatDoesNotStay)
{
    auto line = NorthLine(116.0, 39.0, 1050.0);
    const QString path = dir.filePath("road.KML");
    // Taken before generating, as the KML is written through a scene layer that must be gone again
    // afterwards.
    const int layers = scene->GetLayers()->GetLayerCount();
    Generate(line.get(), 200, 2, path);
    EXPECT_EQ(scene->GetLayers()->GetLayerCount(), layers);
    ASSERT_TRUE(QFile::exists(path));

    // Reads the file back through the engine, so the placemarks are checked as features and not as
    // text.
    EKC::EKLayer* read = scene->GetLayers()->AddLayer(path.toUtf8().constData(), "", 0);
    ASSERT_NE(read, nullptr);
    // The writer's dataset went with its layer: only the one just read is left for the file.
    EKC::EKDataSource* source = read->GetDataset()->GetDataSource();
    int datasets = 0;
    // Counts the datasets that share the name of the one just read; empty slots in the source are
    // skipped. A second match would be the writer's dataset left behind.
    for (int i = 0; i < source->GetDatasetCount(); ++i)
        datasets += source->GetDataset(i) && source->GetDataset(i)->GetName() == read->GetDataset()->GetName();
    EXPECT_EQ(datasets, 1);

    EKC::EKFeatureArray features;
    read->GetAllFeature(features, true);
    // The whole kilometre at 1000 m is left out; the end point at 1050 m is no station.
    ASSERT_EQ(features.GetSize(), 5);
    const QStringList expected = Split("K0+0 K0+200 K0+400 K0+600 K0+800");
    for (int j = 0; j < features.GetSize(); ++j) {
        SCOPED_TRACE(j);
        EXPECT_EQ(QString::fromUtf8(features[j]->GetName().Cstr()), expected[j]);
        const EKC::EKGeometry* geometry = features[j]->GetGeometry();
        ASSERT_NE(geometry, nullptr);
        EXPECT_EQ(geometry->GetType(), EKC::EKGeometry::GEO_MARKER);
        const EKC::EKPoint3d position = static_cast<const EKC::EKGeoMarker*>(geometry)->GetPosition();
        EXPECT_NEAR(position.x, 116.0, 1e-9);
        // Index times 200 m fits because the one dropped station is the last. The tolerance is
        // tighter than for the CSV, since the KML keeps more digits.
        EXPECT_NEAR(position.y, 39.0 + j * 200.0 / kRadius / kDegree, 1e-6);
    }
}

TEST_F(StationNumTool, NothingIsWrittenWhenTheToolCannotRun)
{
    auto line = NorthLine(116.0, 39.0, 1050.0);
    const QString path = dir.filePath("none.csv");
    // A zero interval fails the profile; so does a missing line, and an unset switch stops first.
    Generate(line.get(), 0, 0, path);
    Generate(nullptr, 100, 0, path);
    // Differs from the other calls in leaving enabled at its default; interval, path and line are
    // all usable.
    KVRStationNumParameter off;
    off.interval = 100;
    off.path = path;
    off.polyline = line.get();
    KVRStationNumTool::GenerateStationNum(off);
    KVRStationNumTool::m_pEngine = nullptr;
    // The parameters are valid here, so the missing engine alone has to stop the tool.
    Generate(line.get(), 100, 0, path);
    // One check covers all four calls, since they share the path.
    EXPECT_FALSE(QFile::exists(path));
}
