// Matching photos to a GPX track by time: exact points, interpolation between neighbours within
// the threshold, one-sided neighbours, and interpolated points reused by later photos.
#include "model/kvrpicmodel.h"
#include "tool/kvrfiletool.h"

#include "utctest.h"

using namespace KVR;

namespace {

// Supplies the two-point track for the tests. Its keys are eight hours later than the GPX times in
// UTC, and photo times are written in the same shifted time, so both can be compared directly.
class PhotoMatching : public UtcTest
{
protected:
    // Points at 00:30:00Z (116.0, 40.0, 50) and 00:30:10Z (116.1, 40.1, 60): keys 08:30:00 and 08:30:10.
    QMap<QString, QString> Track()
    {
        // A new map for each call, because matching inserts interpolated points into the map it is
        // given.
        QMap<QString, QString> track;
        EXPECT_TRUE(KVRFileTool::ReadGpxTrackPoints(
            Gpx(QStringLiteral("track.gpx"), "<trkseg>" + Point("40.0", "116.0", "50", "2024-05-01T00:30:00Z") +
                                                 Point("40.1", "116.1", "60", "2024-05-01T00:30:10Z") + "</trkseg>"),
            track));
        return track;
    }
};

// Leaves the position fields empty, so a position in a result must come from the track.
KVRPicInfo Photo(const QString& name, const QString& time)
{
    KVRPicInfo pic;
    pic.strName = name;
    pic.strTime = time;
    pic.strPath = QStringLiteral("/photos/") + name;
    return pic;
}

// Uses the order of the track's own entries, longitude;latitude;altitude, and lets one comparison
// cover the three fields.
QStringList Position(const KVRPicInfo& pic)
{
    return {pic.strLongitude, pic.strLatitude, pic.strAltitude};
}

TEST_F(PhotoMatching, OnePhotoAgainstTwoPoints)
{
    struct Case
    {
        const char* name;
        int threshold;
        const char* time;
        QStringList position; // empty: not matched
    };
    // A point that is taken over whole keeps the text of the GPX file, "116.0", while interpolated
    // values are written with ten decimals.
    const QStringList first{QStringLiteral("116.0"), QStringLiteral("40.0"), QStringLiteral("50")};
    const QStringList second{QStringLiteral("116.1"), QStringLiteral("40.1"), QStringLiteral("60")};
    // 08:30:04 lies 4 of 10 seconds along: 116.0 + 0.4 * 0.1 = 116.04, and 50 + 0.4 * 10 = 54.
    // With a point on one side within reach, that point's position is taken unchanged. The
    // threshold itself still counts: 08:30:15 is 5 s after the second point and matches at 5,
    // 08:30:16 does not.
    const Case cases[] = {
        {"exact, threshold 0", 0, "2024:05:01 08:30:00", first},
        {"between, threshold 0", 0, "2024:05:01 08:30:04", {}},
        {"interpolated", 150,  "2024:05:01 08:30:04",
         {QStringLiteral("116.0400000000"), QStringLiteral("40.0400000000"), QStringLiteral("54.0000000000")}},
        {"only the point before", 150, "2024:05:01 08:30:20", second},
        {"only the point after", 150, "2024:05:01 08:29:00", first},
        {"6 s away, threshold 5", 5, "2024:05:01 08:30:16", {}},
        {"5 s away, threshold 5", 5, "2024:05:01 08:30:15", second},
        {"unparsable time", 150, "yesterday", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken afresh for each row; a point inserted by one row could otherwise match in the
        // next.
        QMap<QString, QString> track = Track();
        const QList<KVRPicInfo> matched =
            MatchPhotosToTrackByTime(c.threshold, {Photo(QStringLiteral("a.jpg"), QString::fromLatin1(c.time))}, track);
        if (c.position.isEmpty()) {
            EXPECT_TRUE(matched.isEmpty());
            continue;
        }
        // An ASSERT, because the lines below index the list and must not run on an empty one.
        ASSERT_EQ(matched.size(), 1);
        EXPECT_EQ(matched[0].strName, QStringLiteral("a.jpg"));
        EXPECT_EQ(matched[0].strTime, QString::fromLatin1(c.time));
        EXPECT_EQ(matched[0].strPath, QStringLiteral("/photos/a.jpg"));
        EXPECT_EQ(Position(matched[0]), c.position);
    }
}

// The order of the photos matters: a.jpg adds a point that b.jpg then uses. The photo at 12:00:00
// is hours from the track, so it is skipped without ending the run.
TEST_F(PhotoMatching, InterpolatedPointsServeLaterPhotosAndUnmatchedOnesAreLeftOut)
{
    QMap<QString, QString> track = Track();
    const QList<KVRPicInfo> matched = MatchPhotosToTrackByTime(
        150, {Photo(QStringLiteral("a.jpg"), QStringLiteral("2024:05:01 08:30:04")), Photo(QStringLiteral("far.jpg"), QStringLiteral("2024:05:01 12:00:00")),
              Photo(QStringLiteral("b.jpg"), QStringLiteral("2024:05:01 08:30:05"))},
        track);
    ASSERT_EQ(matched.size(), 2);
    EXPECT_EQ(matched[0].strName, QStringLiteral("a.jpg"));
    EXPECT_EQ(matched[1].strName, QStringLiteral("b.jpg"));
    // b lies between a's inserted point (1 s before) and 08:30:10: a sixth of the way from a's to there.
    EXPECT_EQ(Position(matched[1]), (QStringList{QStringLiteral("116.0500000000"), QStringLiteral("40.0500000000"),
                                                 QStringLiteral("55.0000000000")}));
    // Needed as proof of the insertion, because b's position would be the same if interpolated
    // straight from the two original points: halfway gives 116.05 and 55.
    EXPECT_EQ(track.value(QStringLiteral("2024:05:01 08:30:04")), QStringLiteral("116.0400000000;40.0400000000;54.0000000000"));
}

// A missing elevation stays empty in an exact match, but counts as 0 in interpolation: halfway
// between 0 and 60 gives 30.
TEST_F(PhotoMatching, PointWithoutElevation)
{
    QMap<QString, QString> track;
    ASSERT_TRUE(KVRFileTool::ReadGpxTrackPoints(
        Gpx(QStringLiteral("flat.gpx"), "<trkseg><trkpt lat=\"40\" lon=\"116\"><time>2024-05-01T00:30:00Z</time></trkpt>" +
                                            Point("40.1", "116.1", "60", "2024-05-01T00:30:10Z") + "</trkseg>"),
        track));
    const QList<KVRPicInfo> matched = MatchPhotosToTrackByTime(
        150, {Photo(QStringLiteral("a.jpg"), QStringLiteral("2024:05:01 08:30:00")), Photo(QStringLiteral("b.jpg"), QStringLiteral("2024:05:01 08:30:05"))},
        track);
    ASSERT_EQ(matched.size(), 2);
    EXPECT_EQ(Position(matched[0]), (QStringList{QStringLiteral("116"), QStringLiteral("40"), QString()}));
    EXPECT_EQ(matched[1].strAltitude, QStringLiteral("30.0000000000"));
}

// Splits a track entry at the semicolons. Sections past the third are ignored and missing ones
// stay empty, and each call here appends one photo, even for an entry with a longitude alone.
TEST(AppendMatchedPicInfo, TakesTheSectionsThatArePresent)
{
    const KVRPicInfo pic = Photo(QStringLiteral("a.jpg"), QStringLiteral("2024:05:01 08:30:00"));
    QList<KVRPicInfo> matched;
    AppendMatchedPicInfo(QStringLiteral("1;2;3;4"), pic, matched);
    AppendMatchedPicInfo(QStringLiteral("1"), pic, matched);
    ASSERT_EQ(matched.size(), 2);
    EXPECT_EQ(Position(matched[0]), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_EQ(Position(matched[1]), (QStringList{QStringLiteral("1"), QString(), QString()}));
}

} // namespace
