// Fly-route files: the bytes written, the tolerant reader, the folder listing and file names.
#include "tool/kvrflyroutestore.h"

#include "tempappdata.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace KVR;

namespace {

// A failed ASSERT_TRUE returns from this helper alone, so the calling test carries on after it.
// The macro also needs a function that returns void.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    // The fixture does not create the route folder, and one test writes into a subfolder, so
    // missing parents are made here.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened gives empty bytes, the same result as an empty file, so the
// comparison in the caller fails instead of this helper.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Two view points, the first with the camera whose numbers need rounding.
FlyRouteFile TwoPointRoute(const QString& path)
{
    FlyRouteFile route;
    // The ampersand and the angle brackets must be escaped in the XML; kGolden shows them as
    // &amp;amp;, &amp;lt; and &amp;gt;.
    route.strRouteName = QStringLiteral("故宫 & <景山>");
    route.strFilePath = path;
    FlyRouteViewPoint first;
    first.strPointName = QStringLiteral("视点1");
    first.fDuration = 1.0f;
    first.cameraState.m_nAltitudeMode = 1;
    // Nine significant digits come out as the six of 2.34568e+06, so loading gives 2345680 and not
    // this value.
    first.cameraState.m_dDistance = 2345678.9;
    first.cameraState.m_dAltitude = 12.5;
    first.cameraState.m_dLatitude = 39.9163412;
    first.cameraState.m_dLongitude = 116.3912345;
    first.cameraState.m_dHeading = 30.0;
    first.cameraState.m_dTilt = 2.0;
    FlyRouteViewPoint second;
    // The camera of this point stays untouched, which makes the golden text pin the default state
    // too: altitude mode 2, distance 1000 and zeros elsewhere.
    second.strPointName = QStringLiteral("视点2");
    second.fDuration = 2.5f;
    route.lstViewPoints = {first, second};
    return route;
}

// The exact bytes expected from saving TwoPointRoute, including the indentation, the LF line ends
// and the blank line after the root. The reader cases reuse this text: one turns its line ends
// into CR LF, another cuts it after 700 bytes, inside the second view point's camera. A change in
// length can therefore move that cut.
const char* const kGolden = R"(<?xml version="1.0" encoding="UTF-8"?>
<FlyRoute>
    <RouteName>故宫 &amp; &lt;景山&gt;</RouteName>
    <ViewPoint>
        <Duration>1</Duration>
        <PointName>视点1</PointName>
        <Camera>
            <AltitudeMode>1</AltitudeMode>
            <Distance>2.34568e+06</Distance>
            <Altitude>12.5</Altitude>
            <Latitude>39.9163</Latitude>
            <Longitude>116.391</Longitude>
            <Heading>30</Heading>
            <Tilt>2</Tilt>
        </Camera>
    </ViewPoint>
    <ViewPoint>
        <Duration>2.5</Duration>
        <PointName>视点2</PointName>
        <Camera>
            <AltitudeMode>2</AltitudeMode>
            <Distance>1000</Distance>
            <Altitude>0</Altitude>
            <Latitude>0</Latitude>
            <Longitude>0</Longitude>
            <Heading>0</Heading>
            <Tilt>0</Tilt>
        </Camera>
    </ViewPoint>
</FlyRoute>

)";

// gtest builds a new fixture object for each test, so files stored by one test do not turn up in
// the folder listing of the next.
class FlyRouteFiles : public testing::Test
{
protected:
    // Must stay declared before folder: members are initialised in this order, and
    // GetFlyRouteFolder() has to run when the temporary app data folder is already in place.
    TestSupport::TempAppData appData;
    const QString folder = GetFlyRouteFolder();
};

TEST_F(FlyRouteFiles, FolderIsBelowTheAppDataFolder)
{
    // The slash at the end matters, because paths are built as folder + "golden.zsf" with no
    // separator added.
    EXPECT_EQ(folder, appData.Path() + QStringLiteral("/Orvanta/Temp/Animation/"));
}

TEST_F(FlyRouteFiles, SavedRouteHasTheGoldenBytesAndLoadsBack)
{
    const FlyRouteFile route = TwoPointRoute(folder + QStringLiteral("golden.zsf"));
    ASSERT_TRUE(SaveFlyRoute(route));
    const QByteArray bytes = ReadFile(route.strFilePath);
    EXPECT_EQ(bytes, QByteArray(kGolden));
    // The comparison above would fail on a byte order mark as well; this check names the cause.
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));

    QList<FlyRouteFile> routes;
    QStringList suspects;
    LoadFlyRoutes(routes, &suspects);
    // A file that the store has just written must not be reported as suspect.
    EXPECT_TRUE(suspects.isEmpty());
    ASSERT_EQ(routes.size(), 1);
    const FlyRouteFile& loaded = routes[0];
    EXPECT_EQ(loaded.strRouteName, route.strRouteName);
    EXPECT_EQ(loaded.strFilePath, route.strFilePath);
    ASSERT_EQ(loaded.lstViewPoints.size(), 2);
    // Durations 1 and 2.5 fit in six digits and are exact in a float, so they can be compared for
    // equality after the round trip.
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(loaded.lstViewPoints[i].strPointName, route.lstViewPoints[i].strPointName);
        EXPECT_EQ(loaded.lstViewPoints[i].fDuration, route.lstViewPoints[i].fDuration);
        EXPECT_EQ(loaded.lstViewPoints[i].cameraState.m_nAltitudeMode,
                  route.lstViewPoints[i].cameraState.m_nAltitudeMode);
    }
    const EKC::EKCameraState& camera = loaded.lstViewPoints[0].cameraState;
    // 2345678.9 was written as 2.34568e+06, which reads back as exactly 2345680.
    EXPECT_EQ(camera.m_dDistance, 2345680.0);
    EXPECT_EQ(camera.m_dLongitude, 116.391);
    EXPECT_EQ(camera.m_dLatitude, 39.9163);
    EXPECT_EQ(camera.m_dTilt, 2.0);
}

TEST_F(FlyRouteFiles, SavingReplacesTheWholeFile)
{
    FlyRouteFile route = TwoPointRoute(folder + QStringLiteral("again.zsf"));
    ASSERT_TRUE(SaveFlyRoute(route));
    // The second save is shorter than the first, so bytes left over from the longer text would
    // show up as a damaged or longer route.
    route.lstViewPoints.removeLast();
    ASSERT_TRUE(SaveFlyRoute(route));
    QList<FlyRouteFile> routes;
    LoadFlyRouteFiles({route.strFilePath}, routes);
    ASSERT_EQ(routes.size(), 1);
    EXPECT_EQ(routes[0].lstViewPoints.size(), 1);
    // Also shows that saving leaves no temporary or backup file beside the route.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("again.zsf")});
}

// Each case is written to its own file and loaded alone. The contract has two separate parts: what
// could be read is returned as one route, and doubtful files are named in the suspects list as
// well.
TEST_F(FlyRouteFiles, ReaderToleratesWhatUsersAndOtherToolsWrite)
{
    struct Case
    {
        const char* name;
        QByteArray bytes;
        QString routeName;
        // Runs parallel to durations, with one entry for each view point expected to survive, so
        // the two lists also check the number of points.
        QStringList pointNames;
        QList<float> durations;
        // Whether the path must appear in the suspects list. A route can be usable and still
        // suspect, as with the foreign root.
        bool suspect;
    };
    QByteArray crlf = QByteArray(kGolden).replace("\n", "\r\n");
    // In the first case the lower-case duration element ends the second view point before its
    // PointName is reached. That point is kept with an empty name and duration 0, and the file
    // does not count as suspect. An XML error is handled differently: the unfinished view point is
    // dropped and the file is suspect.
    const Case cases[] = {
        {"mixed-case RouteName and ViewPoint; a lower-case duration ends its view point",
         "<FlyRoute><ROUTENAME>A</ROUTENAME><viewPOINT><Duration>3</Duration><PointName>p</PointName></viewPOINT>"
         "<ViewPoint><duration>5</duration><PointName>q</PointName></ViewPoint></FlyRoute>",
         "A", {"p", ""}, {3.0f, 0.0f}, false},
        {"a foreign root still loads",
         "<Trip><RouteName>B</RouteName><ViewPoint><Duration>1.5</Duration></ViewPoint></Trip>",
         "B", {""}, {1.5f}, true},
        {"an XML error after the second view point keeps two",
         "<FlyRoute><RouteName>C</RouteName><ViewPoint><Duration>1</Duration></ViewPoint>"
         "<ViewPoint><Duration>2</Duration></ViewPoint><ViewPoint><Duration>3</Dur></ViewPoint></FlyRoute>",
         "C", {"", ""}, {1.0f, 2.0f}, true},
        {"a file cut inside a view point drops it", QByteArray(kGolden).left(700), "故宫 & <景山>", {"视点1"},
         {1.0f}, true},
        {"a CR LF file", crlf, "故宫 & <景山>", {"视点1", "视点2"}, {1.0f, 2.5f}, false},
        {"view points without whitespace between them",
         "<FlyRoute><RouteName>D</RouteName><ViewPoint><Duration>1</Duration><Camera><Tilt>5</Tilt></Camera>"
         "</ViewPoint><ViewPoint><Duration>2</Duration></ViewPoint></FlyRoute>",
         "D", {"", ""}, {1.0f, 2.0f}, false},
        {"text that is no number reads as 0",
         "<FlyRoute><RouteName>E</RouteName><ViewPoint><Duration>lang</Duration></ViewPoint></FlyRoute>", "E", {""},
         {0.0f}, false},
        {"no RouteName", "<FlyRoute><ViewPoint><Duration>1</Duration></ViewPoint></FlyRoute>", "", {""}, {1.0f}, true},
        {"not XML at all", "\x89PNG\r\n\x1a\n", "", {}, {}, true},
        {"empty", "", "", {}, {}, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The running number gives each case a fresh file, so no case can read the bytes of an
        // earlier one.
        const QString path = folder + QStringLiteral("case%1.zsf").arg(n++);
        WriteFile(path, c.bytes);
        QList<FlyRouteFile> routes;
        QStringList suspects;
        LoadFlyRouteFiles({path}, routes, &suspects);
        // Holds for the empty file and the non-XML bytes too: a file that opens yields one route
        // even if nothing in it could be read.
        ASSERT_EQ(routes.size(), 1);
        EXPECT_EQ(routes[0].strFilePath, path);
        EXPECT_EQ(routes[0].strRouteName, c.routeName);
        QStringList names;
        QList<float> durations;
        for (const FlyRouteViewPoint& point : routes[0].lstViewPoints) {
            names << point.strPointName;
            durations << point.fDuration;
        }
        EXPECT_EQ(names, c.pointNames);
        EXPECT_EQ(durations, c.durations);
        EXPECT_EQ(suspects.contains(path), c.suspect);
    }
}

// Camera elements are matched by exact case, unlike RouteName and ViewPoint, which load in mixed
// case.
TEST_F(FlyRouteFiles, CameraFieldsAreReadByExactNameAndAnUnknownOneEndsTheCamera)
{
    const QString path = folder + QStringLiteral("camera.zsf");
    // The order of the elements carries the test. AltitudeMode comes first and is kept; a reader
    // that merely skipped the lower-case latitude would go on to read Tilt as 5 and fail below.
    WriteFile(path, "<FlyRoute><RouteName>F</RouteName><ViewPoint><Camera><AltitudeMode>1</AltitudeMode>"
                    "<latitude>9</latitude><Tilt>5</Tilt><Zoom>3</Zoom><Heading>9</Heading></Camera>"
                    "</ViewPoint></FlyRoute>");
    QList<FlyRouteFile> routes;
    LoadFlyRouteFiles({path}, routes);
    ASSERT_EQ(routes.size(), 1);
    ASSERT_EQ(routes[0].lstViewPoints.size(), 1);
    const EKC::EKCameraState& camera = routes[0].lstViewPoints[0].cameraState;
    // "latitude" ends the camera before Tilt is read; the default state fills the rest.
    EXPECT_EQ(camera.m_nAltitudeMode, 1);
    EXPECT_EQ(camera.m_dLatitude, 0.0);
    EXPECT_EQ(camera.m_dTilt, 0.0);
    // Compared with a fresh state instead of a number, so this test follows a change of the
    // default distance; kGolden is what pins it to 1000.
    EXPECT_EQ(camera.m_dDistance, EKC::EKCameraState().m_dDistance);
}

TEST_F(FlyRouteFiles, FolderListingTakesOnlyItsOwnZsfFilesInNameOrder)
{
    const QByteArray route = "<FlyRoute><RouteName>%1</RouteName></FlyRoute>";
    // QByteArray::replace changes its object in place, so each file is made from a copy of the
    // template. b is written before A to keep the order of writing from passing for name order.
    WriteFile(folder + QStringLiteral("b.zsf"), QByteArray(route).replace("%1", "b"));
    WriteFile(folder + QStringLiteral("A.zsf"), QByteArray(route).replace("%1", "A"));
    WriteFile(folder + QStringLiteral("c.txt"), QByteArray(route).replace("%1", "c"));
    WriteFile(folder + QStringLiteral("sub/d.zsf"), QByteArray(route).replace("%1", "d"));
    QList<FlyRouteFile> routes;
    LoadFlyRoutes(routes);
    QStringList names;
    for (const FlyRouteFile& r : routes)
        names << r.strRouteName;
    // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
    // A before b holds with and without regard to case, so the test accepts either kind of
    // sorting.
    EXPECT_EQ(names, (QStringList{"A", "b"}));
}

TEST_F(FlyRouteFiles, AFileThatCannotBeOpenedIsSkippedAndLaterFilesStillLoad)
{
    const QByteArray route = "<FlyRoute><RouteName>%1</RouteName></FlyRoute>";
    const QString first = folder + QStringLiteral("1.zsf");
    // This path is never written, so opening it has to fail.
    const QString vanished = folder + QStringLiteral("2.zsf");
    const QString last = folder + QStringLiteral("3.zsf");
    WriteFile(first, QByteArray(route).replace("%1", "one"));
    WriteFile(last, QByteArray(route).replace("%1", "three"));
    QList<FlyRouteFile> routes;
    QStringList suspects;
    LoadFlyRouteFiles({first, vanished, last}, routes, &suspects);
    ASSERT_EQ(routes.size(), 2);
    EXPECT_EQ(routes[0].strRouteName, QStringLiteral("one"));
    EXPECT_EQ(routes[1].strRouteName, QStringLiteral("three"));
    // The unopened file is reported although it yields no route, so the two lists need not match
    // in length.
    EXPECT_EQ(suspects, QStringList{vanished});
}

TEST_F(FlyRouteFiles, NewFileNamesStayInsideTheFolder)
{
    // The fixed time gives the stamp 20260304050607089: 89 milliseconds are padded to 089, which
    // makes 17 digits.
    const QDateTime time(QDate(2026, 3, 4), QTime(5, 6, 7, 89));
    // Leading dots disappear, and separators, reserved characters and the tab each become one
    // underscore. So "../x/y" turns into "_x_y", and the neighbouring ? and quote in the third
    // name give two underscores. An empty name leaves the dash and the stamp.
    const struct
    {
        QString name;
        QString fileName;
    } cases[] = {
        {QStringLiteral("故宫"), QStringLiteral("故宫-20260304050607089.zsf")},
        {QStringLiteral("../x/y"), QStringLiteral("_x_y-20260304050607089.zsf")},
        {QStringLiteral("..\\a:b*c?\"d<e>f|g\tz"), QStringLiteral("_a_b_c__d_e_f_g_z-20260304050607089.zsf")},
        {QStringLiteral(".hidden"), QStringLiteral("hidden-20260304050607089.zsf")},
        {QString(), QStringLiteral("-20260304050607089.zsf")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(NewFlyRoutePath(c.name, time), folder + c.fileName);
    }
}

TEST_F(FlyRouteFiles, SavingFailsWhereTheFolderCannotBeMade)
{
    // A plain file where the Temp folder should be.
    QDir().mkpath(appData.Path() + QStringLiteral("/Orvanta"));
    // With a file named Temp in the way, the Animation folder below it cannot be created, so
    // saving has nowhere to write.
    WriteFile(appData.Path() + QStringLiteral("/Orvanta/Temp"), "not a folder");
    const FlyRouteFile route = TwoPointRoute(folder + QStringLiteral("x.zsf"));
    // The failure must come back as the return value, since callers have to tell the user about
    // it.
    EXPECT_FALSE(SaveFlyRoute(route));
    EXPECT_FALSE(QFile::exists(route.strFilePath));
}

} // namespace
