/*
 * Checks the shifting of EXIF-style time texts and the reading of GPX track points into a map. The
 * fixture's helpers build a track file, its path goes to the reader, and the whole map is
 * compared, so an extra entry fails as surely as a lost one. Keys are times eight hours after UTC
 * and values are "longitude;latitude;elevation". The reader adds to the map it is given: earlier
 * entries stay, and a repeated key takes the later value. The last test runs two reads in parallel
 * on separate files and maps.
 */
#include "model/kvrpicmodel.h"
#include "tool/kvrfiletool.h"

#include "testfiles.h"
#include "utctest.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>
#include <thread>

using namespace KVR;

TEST_F(UtcTest, AddSecondsToExifTime)
{
    struct Case
    {
        const char* time;
        int seconds;
        const char* expected;
    };
    // Input has to match the two-digit, colon-separated form exactly and name a real moment; 30
    // February, hour 24, a one-digit month or a leading space give an empty text. 28800 seconds
    // are eight hours, so 16:00 on 28 February 2024 becomes midnight of the leap day.
    const Case cases[] = {
        {"2023:12:31 23:59:50", 20, "2024:01:01 00:00:10"},
        {"2024:02:28 16:00:00", 28800, "2024:02:29 00:00:00"},
        {"2024:03:01 00:00:05", -10, "2024:02:29 23:59:55"},
        {"2023-12-31 23:59:50", 20, ""},
        {"2023:02:30 10:00:00", 20, ""},
        {"2023:2:03 10:00:00", 20, ""},
        {"2023:02:03 24:00:00", 20, ""},
        {" 2023:02:03 10:00:00", 20, ""},
        {"not a time", 20, ""},
        {"", 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QString(c.expected), AddSecondsToExifTime(c.time, c.seconds)) << c.time;
}

TEST_F(UtcTest, KeysAreEightHoursAfterUtcAcrossTheYear)
{
    // Spaces around values are trimmed, the fraction .250 is dropped, and +00:00 counts as Z. The
    // May point is shifted by the same eight hours as the December one, so no daylight saving
    // applies.
    const QString path = Gpx("a.gpx", "<trkseg>" + Point(" 39.9 ", "116.3", " 52.1 ", " 2023-12-31T23:30:00Z ") +
                                          Point("39.8", "116.2", "50", "2019-05-01T08:30:15.250+00:00") +
                                          "</trkseg>");
    QMap<QString, QString> points{{"kept", "x"}};
    ASSERT_TRUE(KVRFileTool::ReadGpxTrackPoints(path, points));
    EXPECT_EQ((QMap<QString, QString>{{"kept", "x"},
                                      {"2024:01:01 07:30:00", "116.3;39.9;52.1"},
                                      {"2019:05:01 16:30:15", "116.2;39.8;50"}}),
              points);
}

TEST_F(UtcTest, SegmentsMergeAndTheLaterPointOfOneSecondWins)
{
    // The fraction is cut, not rounded: 00:00:02.900 falls on the key of the point at 00:00:02 and
    // replaces it. Rounding would make a third entry at 08:00:03.
    const QString path = Gpx("b.gpx", "<trkseg>" + Point("1", "2", "3", "2020-06-01T00:00:01Z") +
                                          Point("4", "5", "6", "2020-06-01T00:00:02Z") + "</trkseg><trkseg>" +
                                          Point("7", "8", "9", "2020-06-01T00:00:02.900Z") + "</trkseg>");
    QMap<QString, QString> points;
    ASSERT_TRUE(KVRFileTool::ReadGpxTrackPoints(path, points));
    EXPECT_EQ((QMap<QString, QString>{{"2020:06:01 08:00:01", "2;1;3"}, {"2020:06:01 08:00:02", "8;7;9"}}), points);
}

TEST_F(UtcTest, UnusualPoints)
{
    const QString path = Gpx(
        "c.gpx",
        "<trkseg>"
        // a child before "time" ends the point: no time, so the empty key
        "<trkpt lat=\"1\" lon=\"2\"><ele>3</ele><sat>7</sat><time>2020-06-01T00:00:00Z</time></trkpt>"
        // other cases of the element names, and a namespace prefix
        "<g:TRKPT xmlns:g=\"urn:g\" lat=\"4\" lon=\"5\"><g:Ele>6</g:Ele><TIME>2020-06-01T00:00:10Z</TIME></g:TRKPT>"
        // missing parts stay empty
        "<trkpt lat=\"9\"><time>2020-06-01T00:00:20Z</time></trkpt>"
        "</trkseg>");
    QMap<QString, QString> points;
    ASSERT_TRUE(KVRFileTool::ReadGpxTrackPoints(path, points));
    // The first point keeps elevation 3 because that element precedes the one that ends the
    // reading. An absent longitude or elevation still leaves its separator, hence ";9;".
    EXPECT_EQ((QMap<QString, QString>{
                  {"", "2;1;3"}, {"2020:06:01 08:00:10", "5;4;6"}, {"2020:06:01 08:00:20", ";9;"}}),
              points);
}

TEST_F(UtcTest, MissingFileAndBrokenXml)
{
    QMap<QString, QString> points{{"kept", "x"}};
    // A file that cannot be opened returns false and leaves the map as it was.
    EXPECT_FALSE(KVRFileTool::ReadGpxTrackPoints(m_dir.path() + "/missing.gpx", points));
    EXPECT_EQ((QMap<QString, QString>{{"kept", "x"}}), points);

    const QString path = m_dir.path() + "/broken.gpx";
    // The wrong closing tag breaks the parse inside the second point. The first point, already
    // complete, is kept, the second is not added, and the call still returns true, so true does
    // not mean the XML was well formed.
    ASSERT_TRUE(TestSupport::WriteFile(path, "<gpx><trk><trkseg>" + Point("1", "2", "3", "2020-06-01T00:00:00Z") +
                                                 "<trkpt lat=\"4\" lon=\"5\"><ele>6</oops>"));
    EXPECT_TRUE(KVRFileTool::ReadGpxTrackPoints(path, points));
    EXPECT_EQ((QMap<QString, QString>{{"kept", "x"}, {"2020:06:01 08:00:00", "2;1;3"}}), points);
}

TEST_F(UtcTest, TwoThreadsReadTwoFilesAtOnce)
{
    const int count = 3000;
    QString paths[2];
    for (int f = 0; f < 2; ++f) {
        QByteArray segment = "<trkseg>";
        for (int i = 0; i < count; ++i) {
            // One second per point keeps all 3000 keys distinct; a repeated time would shrink the
            // map.
            const QByteArray time =
                QDateTime(QDate(2020, 1, 1), QTime(0, 0), Qt::UTC).addSecs(i).toString(Qt::ISODate).toLatin1();
            // The latitude holds the file number and the longitude the point index, so a value
            // that strayed into the other thread's map can be recognised.
            segment += Point(QByteArray::number(f).constData(), QByteArray::number(i).constData(), "0", time.constData());
        }
        paths[f] = Gpx(QString("t%1.gpx").arg(f), segment + "</trkseg>");
    }
    // Qt fills its text-codec cache on first use under a mutex that a ThreadSanitizer build
    // cannot see inside the uninstrumented Qt library; fill it here, before the threads.
    QMap<QString, QString> warm;
    ASSERT_TRUE(KVRFileTool::ReadGpxTrackPoints(Gpx("warm.gpx", "<trkseg/>"), warm));

    QMap<QString, QString> maps[2];
    // Each thread writes only its own slot and map, and both are read after the joins, so the test
    // itself adds no shared writes.
    bool results[2] = {false, false};
    std::thread first([&] { results[0] = KVRFileTool::ReadGpxTrackPoints(paths[0], maps[0]); });
    std::thread second([&] { results[1] = KVRFileTool::ReadGpxTrackPoints(paths[1], maps[1]); });
    first.join();
    second.join();
    for (int f = 0; f < 2; ++f) {
        EXPECT_TRUE(results[f]);
        ASSERT_EQ(count, maps[f].size());
        // The map is sorted by time text, so its last entry is point 2999: "2999;0;0" for the
        // first file and "2999;1;0" for the second.
        EXPECT_EQ(QString("%1;%2;0").arg(count - 1).arg(f), maps[f].last());
    }
}
