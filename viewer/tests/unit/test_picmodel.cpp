// The photo model's folder scan, position writing and GPX matching, called as its worker
// thread calls them, with their signals recorded.
#include "model/kvrpicmodel.h"
#include "tool/kvrexiv2tool.h"

#include "utctest.h"

#include <QDir>
#include <QImage>
#include <QSignalSpy>

#include <exiv2/exiv2.hpp>

using namespace KVR;

namespace {

// Each test gets a new fixture and so a new model, which matters because a stop flag once set
// stays set. The model's methods are called directly on the test's thread, so the spies can be
// checked as soon as a call returns.
class PicModel : public UtcTest
{
protected:
    void SetUp() override
    {
        UtcTest::SetUp();
        // QSignalSpy keeps signal arguments as QVariants by their meta type, so the photo list
        // type has to be registered before a test builds its first spy.
        RegisterPicModelMetaTypes();
    }

    // A small JPEG (or PNG by the name's suffix) at path, with a shooting time and a position
    // where given.
    static void Photo(const QString& path, const char* time = nullptr, const char* longitude = nullptr)
    {
        QImage image(32, 24, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        // ASSERT_TRUE leaves only this helper, which must therefore return void; the image has to
        // be on disk before the steps below can edit its tags.
        ASSERT_TRUE(image.save(path));
        if (time) {
            Exiv2::Image::AutoPtr file = Exiv2::ImageFactory::open(path.toStdString());
            // Reading first loads the tags already in the file; writeMetadata writes the whole set
            // back, so anything not loaded would be lost.
            file->readMetadata();
            file->exifData()["Exif.Photo.DateTimeOriginal"] = std::string(time);
            file->writeMetadata();
        }
        // The position goes through the program's own writer, with latitude 40 and altitude 50
        // fixed. It runs after the time is written, so a photo given both relies on this step
        // keeping the time tag.
        if (longitude) {
            KVRPicInfo info;
            info.strPath = path;
            info.strLongitude = QString::fromLatin1(longitude);
            info.strLatitude = QStringLiteral("40");
            info.strAltitude = QStringLiteral("50");
            ASSERT_TRUE(KVRExiv2Tool::ModifyImageGPSInfo(info));
        }
    }

    QString Folder(const QString& name)
    {
        const QString path = m_dir.path() + "/" + name;
        // mkpath also makes missing parents and succeeds when the folder exists, so "scan/sub" can
        // be asked for after "scan".
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }

    // Sorted, so that the expected lists do not depend on the order in which the folder was read.
    static QStringList Names(const QList<KVRPicInfo>& pics)
    {
        QStringList names;
        for (const KVRPicInfo& pic : pics)
            names.append(pic.strName);
        names.sort();
        return names;
    }

    KVRPicModel m_model{nullptr};
};

TEST_F(PicModel, ScanFindsPhotosDirectlyInTheFolderByTheirSuffix)
{
    const QString folder = Folder(QStringLiteral("scan"));
    Photo(folder + "/a.PNG");
    Photo(folder + "/b.Jpeg");
    // The length 4 is given because a plain C string would end before the zero byte of this TIFF
    // header. Neither this file nor the photo in the subfolder may count, which leaves 2 of the 4
    // files.
    ASSERT_TRUE(TestSupport::WriteFile(folder + "/c.tif", QByteArray("II*\0", 4)));
    Photo(Folder(QStringLiteral("scan/sub")) + "/d.jpg");
    QSignalSpy counts(&m_model, &KVRPicModel::SignalSetPicCount);
    QSignalSpy results(&m_model, &KVRPicModel::SignalPicInfoList);

    m_model.GetPicInfo(folder, FileInfoNone);
    ASSERT_EQ(counts.size(), 1);
    EXPECT_EQ(counts[0][0].toInt(), 2);
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0][0].toInt(), 2);
    const auto pics = results[0][1].value<QList<KVRPicInfo>>();
    EXPECT_EQ(Names(pics), (QStringList{QStringLiteral("a.PNG"), QStringLiteral("b.Jpeg")}));
    for (const KVRPicInfo& pic : pics) {
        // The record holds the path with the platform's separators, while the name keeps the upper
        // and lower case it has on disk.
        EXPECT_EQ(pic.strPath, QDir::toNativeSeparators(folder + "/" + pic.strName));
        EXPECT_TRUE(pic.strTime.isEmpty() && pic.strLongitude.isEmpty());
    }

    // A missing folder has no photos, and nothing more is said.
    m_model.GetPicInfo(m_dir.path() + "/missing", FileInfoGpsAndTime);
    // The spies add up over both scans: the missing folder brings a second count, 0, while the one
    // result is still that of the first scan.
    ASSERT_EQ(counts.size(), 2);
    EXPECT_EQ(counts[1][0].toInt(), 0);
    EXPECT_EQ(results.size(), 1);
}

TEST_F(PicModel, WhatTheScanKeepsDependsOnWhatItReads)
{
    // The four photos cover the combinations of time and position: time only, position only, both
    // and neither.
    const QString folder = Folder(QStringLiteral("kinds"));
    Photo(folder + "/timed.jpg", "2024:05:01 08:30:00");
    Photo(folder + "/placed.jpg", nullptr, "116.5");
    Photo(folder + "/both.jpg", "2024:05:01 08:30:10", "116.25");
    Photo(folder + "/bare.jpg");
    struct Case
    {
        FileInfoType type;
        // In the order that Names() returns, which is sorted by name.
        QStringList kept;
    };
    // A photo is kept for its position under FileInfoGpsAndTime: placed.jpg stays without a time,
    // while timed.jpg is dropped. The value 7 filters nothing, just as FileInfoNone.
    const Case cases[] = {
        {FileInfoGpsAndTime, {QStringLiteral("both.jpg"), QStringLiteral("placed.jpg")}},
        {FileInfoGps, {QStringLiteral("both.jpg"), QStringLiteral("placed.jpg")}},
        {FileInfoTime, {QStringLiteral("both.jpg"), QStringLiteral("timed.jpg")}},
        {FileInfoNone, {QStringLiteral("bare.jpg"), QStringLiteral("both.jpg"), QStringLiteral("placed.jpg"), QStringLiteral("timed.jpg")}},
        {FileInfoType(7), {QStringLiteral("bare.jpg"), QStringLiteral("both.jpg"), QStringLiteral("placed.jpg"), QStringLiteral("timed.jpg")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        QSignalSpy results(&m_model, &KVRPicModel::SignalPicInfoList);
        m_model.GetPicInfo(folder, c.type);
        ASSERT_EQ(results.size(), 1);
        // The first argument counts the photos found, not those kept: it is 4 even where the list
        // holds two.
        EXPECT_EQ(results[0][0].toInt(), 4);
        const auto pics = results[0][1].value<QList<KVRPicInfo>>();
        EXPECT_EQ(Names(pics), c.kept);
        for (const KVRPicInfo& pic : pics) {
            // Only both.jpg carries both tags, so an empty text in its record means the scan did
            // not read that tag, not that the photo lacks it.
            if (pic.strName != QLatin1String("both.jpg"))
                continue;
            // Type 0 reads the time of placed photos; type 2 reads no position.
            EXPECT_EQ(pic.strTime.isEmpty(), c.type != FileInfoGpsAndTime && c.type != FileInfoTime);
            EXPECT_EQ(pic.strLongitude.isEmpty(), c.type != FileInfoGpsAndTime && c.type != FileInfoGps);
        }
    }
}

TEST_F(PicModel, StopFlagEndsTheScanWithoutAResult)
{
    const QString folder = Folder(QStringLiteral("stop"));
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
        Photo(folder + "/" + name);
    QSignalSpy counts(&m_model, &KVRPicModel::SignalSetPicCount);
    QSignalSpy progress(&m_model, &KVRPicModel::SignalProgressValue);
    QSignalSpy results(&m_model, &KVRPicModel::SignalPicInfoList);
    // The direct connection sets the flag inside the emission, before the loop can take its next
    // photo. A queued call would wait for an event loop and come only after the scan had ended.
    QObject::connect(&m_model, &KVRPicModel::SignalProgressValue, &m_model, [this] { m_model.SetStopFlag(); },
                     Qt::DirectConnection);

    m_model.GetPicInfo(folder, FileInfoNone);
    // The count of 3 goes out before the loop starts, so it arrives although only the first photo
    // makes progress.
    ASSERT_EQ(counts.size(), 1);
    EXPECT_EQ(counts[0][0].toInt(), 3);
    EXPECT_EQ(progress.size(), 1);
    EXPECT_EQ(results.size(), 0);
    // The flag stays: later loops end at once.
    m_model.WriteGPSInfo({KVRPicInfo()});
    // Still the single signal of the scan; had the write loop handled its one record, there would
    // be two.
    EXPECT_EQ(progress.size(), 1);
}

TEST_F(PicModel, WriteLoopWritesTheNonEmptyPositionTexts)
{
    QSignalSpy progress(&m_model, &KVRPicModel::SignalProgressValue);
    QSignalSpy finished(&m_model, &KVRPicModel::SignalWriteGPSInfoFinished);
    // An empty list still reports the end, so a listener waiting for the finished signal is not
    // left hanging.
    m_model.WriteGPSInfo({});
    EXPECT_EQ(finished.size(), 1);
    EXPECT_EQ(progress.size(), 0);

    const QString folder = Folder(QStringLiteral("write"));
    const QString path = folder + "/a.jpg";
    Photo(path);
    KVRPicInfo record;
    record.strPath = path;
    record.strLatitude = QStringLiteral("39.5");
    record.strAltitude = QStringLiteral("12.25");
    // The record that cannot be written stands first, to show that a failure does not end the
    // loop: progress still reaches 2 and a.jpg gets its position.
    KVRPicInfo unwritable;
    unwritable.strPath = folder + "/missing.jpg";
    unwritable.strLatitude = QStringLiteral("1");
    m_model.WriteGPSInfo({unwritable, record});
    EXPECT_EQ(finished.size(), 2);
    ASSERT_EQ(progress.size(), 2);
    EXPECT_EQ(progress[1][0].toInt(), 2);

    KVRPicInfo read;
    read.strPath = path;
    KVRExiv2Tool::ReadImageGPSInfo(read);
    // The record's longitude was empty, so no longitude was written; a zero in its place would be
    // read back as a text.
    EXPECT_TRUE(read.strLongitude.isEmpty());
    // Compared as numbers, since the text read back need not have the same digits as the text
    // written.
    EXPECT_DOUBLE_EQ(read.strLatitude.toDouble(), 39.5);
    EXPECT_DOUBLE_EQ(read.strAltitude.toDouble(), 12.25);
}

TEST_F(PicModel, MatchingReadsTheTrackAndShiftsItByTheClockOffset)
{
    // The points are in UTC and the photo's clock is eight hours ahead, so they fall at 08:30:00
    // and 08:30:10 on that clock. The photo's 08:30:30 meets neither without an offset; with 30
    // seconds the first point moves onto it.
    const QString gpx = Gpx(QStringLiteral("track.gpx"), "<trkseg>" + Point("40.0", "116.0", "50", "2024-05-01T00:30:00Z") +
                                                            Point("40.1", "116.1", "60", "2024-05-01T00:30:10Z") + "</trkseg>");
    KVRPicInfo photo;
    photo.strName = QStringLiteral("a.jpg");
    photo.strTime = QStringLiteral("2024:05:01 08:30:30");
    QSignalSpy matched(&m_model, &KVRPicModel::SignalMatchedPicInfoList);

    m_model.PicMatchTrack(gpx, MatchTrackParameter{0, 0}, {photo});
    m_model.PicMatchTrack(gpx, MatchTrackParameter{30, 0}, {photo});
    // A track that cannot be read still gives a signal, with an empty list, so three calls make
    // three entries.
    m_model.PicMatchTrack(m_dir.path() + "/missing.gpx", MatchTrackParameter{30, 0}, {photo});
    ASSERT_EQ(matched.size(), 3);
    EXPECT_TRUE(matched[0][0].value<QList<KVRPicInfo>>().isEmpty());
    const auto shifted = matched[1][0].value<QList<KVRPicInfo>>();
    ASSERT_EQ(shifted.size(), 1);
    // The match takes over the text of the track point as written: "116.0", not a number printed
    // again as "116".
    EXPECT_EQ(shifted[0].strLongitude, QStringLiteral("116.0"));
    EXPECT_EQ(shifted[0].strAltitude, QStringLiteral("50"));
    EXPECT_TRUE(matched[2][0].value<QList<KVRPicInfo>>().isEmpty());
}

} // namespace
