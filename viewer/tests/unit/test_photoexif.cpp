/*
 * Checks reading and writing of a photo's position and time in its EXIF data. The tests create
 * small JPEG files, change them through KVRExiv2Tool or directly through exiv2, and look at the
 * result from the other side, so an error shared by the tool's reader and writer cannot hide
 * itself. KVRPicInfo carries the data both ways: its path selects the file, and its text fields
 * hold the values to write or the values read. Further tests cover odd tag types, failures that
 * must change nothing, and work on several threads.
 */
#include "model/kvrpicinfo.h"
#include "tool/kvrexiv2tool.h"

#include "qtmessagerecorder.h"
#include "testfiles.h"

#include <QColor>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <thread>
#include <vector>

// exiv2 0.27 hands images and values out as std::auto_ptr.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

using namespace KVR;

namespace {

using Tags = std::map<std::string, std::string>;

// One tag as exiv2 stores it in a file: its value as text and its EXIF type.
struct StoredTag
{
    // Tells a missing tag from one that is stored with an empty text.
    bool present = false;
    std::string text;
    Exiv2::TypeId type = Exiv2::invalidTypeId;
};

// googletest builds a new fixture for each test, so each has its own temporary folder and file
// names may repeat between tests. The folder is removed together with the fixture.
class PhotoExif : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running without a folder.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // A small JPEG as QImage writes it: no EXIF data at all.
    QString Photo(const QString& name, const QColor& color = Qt::darkCyan)
    {
        // Saving under a name already in use replaces that file and its tags, which the loops rely
        // on when they reuse one name. The check below is an EXPECT because ASSERT cannot be used
        // in a function that returns a value.
        const QString path = m_dir.filePath(name);
        QImage image(24, 16, QImage::Format_RGB32);
        image.fill(color);
        EXPECT_TRUE(image.save(path, "JPG"));
        return path;
    }

    // Sets tags directly through exiv2, each as text converted to the tag's own type.
    static void WriteTags(const QString& path, const Tags& tags)
    {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path.toStdString());
        // Loads the tags already in the file, so that writing back keeps them beside the new ones.
        image->readMetadata();
        for (const auto& tag : tags)
            image->exifData()[tag.first] = tag.second;
        // Until this call the changes exist in memory alone.
        image->writeMetadata();
    }

    // Reads through exiv2 without the tool under test, and reports the type as well as the text,
    // because the same text can be stored as ASCII or as rationals.
    static StoredTag ReadTag(const QString& path, const std::string& key)
    {
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path.toStdString());
        image->readMetadata();
        const Exiv2::ExifData& data = image->exifData();
        StoredTag tag;
        // findKey leaves the data as it is, whereas the [] operator would add a missing key and
        // make it look present.
        const auto it = data.findKey(Exiv2::ExifKey(key));
        if (it != data.end()) {
            tag.present = true;
            tag.text = it->toString();
            tag.type = it->typeId();
        }
        return tag;
    }

    // Takes longitude before latitude, the reverse of the order often used in speech. An empty
    // text means that the field is not to be written.
    static KVRPicInfo Position(const QString& path, const QString& longitude, const QString& latitude,
                               const QString& altitude)
    {
        KVRPicInfo info;
        info.strPath = path;
        info.strLongitude = longitude;
        info.strLatitude = latitude;
        info.strAltitude = altitude;
        return info;
    }

    // Starts from empty fields, so any text in the result was put there by the reader. The path
    // must be set first, since the reader learns from it which file to open.
    static KVRPicInfo ReadPosition(const QString& path)
    {
        KVRPicInfo info;
        info.strPath = path;
        KVRExiv2Tool::ReadImageGPSInfo(info);
        return info;
    }

    QTemporaryDir m_dir;
};

// Each row gives one of the three fields and leaves two empty. It checks the stored value, its
// type, its reference, and the text the tool reads back.
TEST_F(PhotoExif, WrittenPositionsAreStoredAsRationalsWithTheirReferenceAndReadBack)
{
    struct Case
    {
        const char* name;
        const char* longitude;
        const char* latitude;
        const char* altitude;
        const char* key;         // the value tag checked
        const char* stored;      // its stored text
        const char* refKey;
        const char* ref;         // the stored reference
        const char* readBack;    // the field read back
    };
    // The sign goes into the reference and the value is stored without it. -33.5 becomes 33
    // degrees and 0.5 * 60 = 30 minutes with "S"; 179.75 becomes 179 degrees and 45 minutes with
    // "E". Zero latitude counts as north. Altitudes are stored in ten-thousandths of a metre, so
    // 1234.5 becomes 12345000/10000.
    const Case cases[] = {
        {"south", "", "-33.5", "", "Exif.GPSInfo.GPSLatitude", "33/1 30/1 0/10000000", "Exif.GPSInfo.GPSLatitudeRef",
         "S", "-33.5000000000"},
        {"north", "", "0", "", "Exif.GPSInfo.GPSLatitude", "0/1 0/1 0/10000000", "Exif.GPSInfo.GPSLatitudeRef", "N",
         "0.0000000000"},
        {"west", "-0.5", "", "", "Exif.GPSInfo.GPSLongitude", "0/1 30/1 0/10000000", "Exif.GPSInfo.GPSLongitudeRef",
         "W", "-0.5000000000"},
        {"east", "179.75", "", "", "Exif.GPSInfo.GPSLongitude", "179/1 45/1 0/10000000",
         "Exif.GPSInfo.GPSLongitudeRef", "E", "179.7500000000"},
        {"sea level", "", "", "0", "Exif.GPSInfo.GPSAltitude", "0/10000", "Exif.GPSInfo.GPSAltitudeRef", "1", "-0.00"},
        {"above", "", "", "1234.5", "Exif.GPSInfo.GPSAltitude", "12345000/10000", "Exif.GPSInfo.GPSAltitudeRef", "0",
         "1234.50"},
        {"below", "", "", "-20.25", "Exif.GPSInfo.GPSAltitude", "202500/10000", "Exif.GPSInfo.GPSAltitudeRef", "1",
         "-20.25"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Photo(QString("%1.jpg").arg(c.name));
        ASSERT_TRUE(KVRExiv2Tool::ModifyImageGPSInfo(Position(path, c.longitude, c.latitude, c.altitude)));

        const StoredTag value = ReadTag(path, c.key);
        EXPECT_EQ(value.text, c.stored);
        // The text alone would not prove this, as an ASCII tag could hold the same characters.
        EXPECT_EQ(value.type, Exiv2::unsignedRational);
        EXPECT_EQ(ReadTag(path, c.refKey).text, c.ref);

        const KVRPicInfo read = ReadPosition(path);
        // The star reads the first character, which is the terminating zero for an empty literal.
        // The expression therefore picks the field that this row has given.
        const QString field = *c.longitude ? read.strLongitude : *c.latitude ? read.strLatitude : read.strAltitude;
        EXPECT_EQ(field, c.readBack);
        // Only the given field was written.
        EXPECT_EQ(read.strLongitude.isEmpty(), !*c.longitude);
        // A field that was not given must read as empty, so writing one coordinate may not create
        // the others.
        EXPECT_EQ(read.strLatitude.isEmpty(), !*c.latitude);
        EXPECT_EQ(read.strAltitude.isEmpty(), !*c.altitude);
    }
}

// Uses a position that does not come out in whole minutes, so the seconds and their rounding are
// put to the test.
TEST_F(PhotoExif, AFractionalLongitudeKeepsSecondsInTenMillionthsAndReadsBackClosely)
{
    const QString path = Photo("beijing.jpg");
    ASSERT_TRUE(KVRExiv2Tool::ModifyImageGPSInfo(Position(path, "116.391", "39.907", "43.5")));

    // 116.391 gives 116 degrees; 0.391 * 60 = 23.46 gives 23 minutes; 0.46 * 60 = 27.6 seconds,
    // stored as 276000000/10000000.
    const QStringList parts = QString::fromStdString(ReadTag(path, "Exif.GPSInfo.GPSLongitude").text).split(' ');
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(parts[0], "116/1");
    EXPECT_EQ(parts[1], "23/1");
    // 27.6 seconds; the truncations may lose one unit.
    ASSERT_TRUE(parts[2].endsWith("/10000000"));
    EXPECT_NEAR(parts[2].section('/', 0, 0).toLongLong(), 276000000, 1);

    const KVRPicInfo read = ReadPosition(path);
    // One lost unit is a ten-millionth of a second, about 3e-11 degrees, far inside this
    // tolerance. Comparing texts would be too strict here because the last digits may differ.
    EXPECT_NEAR(read.strLongitude.toDouble(), 116.391, 1e-7);
    EXPECT_NEAR(read.strLatitude.toDouble(), 39.907, 1e-7);
    EXPECT_EQ(read.strAltitude, "43.50");
    // Coordinates are read back with ten decimals even when the last ones are zeros.
    EXPECT_EQ(read.strLongitude.section('.', 1).size(), 10);
}

// Compares two photos that get the same position and differ only in whether they had EXIF data
// before.
TEST_F(PhotoExif, OnlyAPhotoWithoutExifGetsTheSoftwareTag)
{
    const QString bare = Photo("bare.jpg");
    ASSERT_TRUE(KVRExiv2Tool::ModifyImageGPSInfo(Position(bare, "10", "20", "")));
    EXPECT_EQ(ReadTag(bare, "Exif.Image.Software").text, "OrvantaViewer");
    EXPECT_EQ(ReadTag(bare, "Exif.GPSInfo.GPSLongitude").text, "10/1 0/1 0/10000000");

    const QString tagged = Photo("tagged.jpg");
    // One harmless tag is enough to make the photo count as having EXIF data.
    WriteTags(tagged, {{"Exif.Image.Make", "Maker"}});
    ASSERT_TRUE(KVRExiv2Tool::ModifyImageGPSInfo(Position(tagged, "10", "20", "")));
    EXPECT_FALSE(ReadTag(tagged, "Exif.Image.Software").present);
    // Writing a position must also keep the tags that were there.
    EXPECT_EQ(ReadTag(tagged, "Exif.Image.Make").text, "Maker");
    EXPECT_EQ(ReadTag(tagged, "Exif.GPSInfo.GPSLatitude").text, "20/1 0/1 0/10000000");
}

TEST_F(PhotoExif, AWrongTypedPositionTagIsReplacedByARational)
{
    // exiv2 keeps an entry's type when text is assigned, and a rational text does not read
    // into an ASCII or short value: the old position would silently stay.
    const QString path = Photo("odd.jpg");
    // WriteTags cannot prepare this file, because it would give the tags their proper type. Values
    // of the wrong type are therefore built by hand and added.
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(path.toStdString());
    image->readMetadata();
    Exiv2::Value::AutoPtr ascii = Exiv2::Value::create(Exiv2::asciiString);
    ascii->read("12");
    // add() stores a copy of the value, so the local pointer keeps its ownership and frees its own
    // object.
    image->exifData().add(Exiv2::ExifKey("Exif.GPSInfo.GPSLatitude"), ascii.get());
    Exiv2::Value::AutoPtr shortValue = Exiv2::Value::create(Exiv2::unsignedShort);
    shortValue->read("7");
    image->exifData().add(Exiv2::ExifKey("Exif.GPSInfo.GPSAltitude"), shortValue.get());
    image->writeMetadata();

    // Both wrong types are replaced in one call. The altitude 8 must appear as 8 * 10000 = 80000
    // over 10000, and no trace of the old "12" or 7 may remain.
    ASSERT_TRUE(KVRExiv2Tool::ModifyImageGPSInfo(Position(path, "", "-33.5", "8")));
    const StoredTag latitude = ReadTag(path, "Exif.GPSInfo.GPSLatitude");
    EXPECT_EQ(latitude.type, Exiv2::unsignedRational);
    EXPECT_EQ(latitude.text, "33/1 30/1 0/10000000");
    const StoredTag altitude = ReadTag(path, "Exif.GPSInfo.GPSAltitude");
    EXPECT_EQ(altitude.type, Exiv2::unsignedRational);
    EXPECT_EQ(altitude.text, "80000/10000");
    EXPECT_EQ(ReadPosition(path).strLatitude, "-33.5000000000");
}

// Here exiv2 writes the tags and the tool reads them, which allows values that the tool's own
// writer does not produce.
TEST_F(PhotoExif, StoredTagsReadAsSignedDecimalTexts)
{
    struct Case
    {
        const char* name;
        Tags tags;
        const char* longitude;
        const char* latitude;
        const char* altitude;
    };
    // "30/1 15/2 36/10" is 30 degrees, 7.5 minutes and 3.6 seconds: 30 + 0.125 + 0.001 = 30.126. A
    // missing reference reads as positive, and "s" or "w" works like the capital letter. A zero
    // denominator or a missing third rational empties the whole coordinate, so no partial position
    // is shown. An altitude of 7/2 with reference 1 gives -3.50.
    const Case cases[] = {
        {"degree fraction dropped", {{"Exif.GPSInfo.GPSLatitude", "305/10 0/1 0/1"}}, "", "30.0000000000", ""},
        {"minutes and seconds keep fractions",
         {{"Exif.GPSInfo.GPSLongitude", "30/1 15/2 36/10"}, {"Exif.GPSInfo.GPSLongitudeRef", "E"}},
         "30.1260000000", "", ""},
        {"lower-case references",
         {{"Exif.GPSInfo.GPSLatitude", "1/1 30/1 0/1"},
          {"Exif.GPSInfo.GPSLatitudeRef", "s"},
          {"Exif.GPSInfo.GPSLongitude", "2/1 0/1 0/1"},
          {"Exif.GPSInfo.GPSLongitudeRef", "w"}},
         "-2.0000000000", "-1.5000000000", ""},
        {"reference without value stays empty",
         {{"Exif.GPSInfo.GPSLatitudeRef", "S"}, {"Exif.GPSInfo.GPSAltitudeRef", "1"}}, "", "", ""},
        {"degree denominator 0", {{"Exif.GPSInfo.GPSLatitude", "30/0 0/1 0/1"}}, "", "", ""},
        {"seconds denominator 0", {{"Exif.GPSInfo.GPSLatitude", "30/1 0/1 5/0"}}, "", "", ""},
        {"two rationals only", {{"Exif.GPSInfo.GPSLongitude", "30/1 15/1"}}, "", "", ""},
        {"altitude in centimetres", {{"Exif.GPSInfo.GPSAltitude", "12345/100"}}, "", "", "123.45"},
        {"altitude below sea level",
         {{"Exif.GPSInfo.GPSAltitude", "7/2"}, {"Exif.GPSInfo.GPSAltitudeRef", "1"}}, "", "", "-3.50"},
        {"altitude denominator 0", {{"Exif.GPSInfo.GPSAltitude", "7/0"}}, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Photo writes the file anew for each row, so no tag of the row before is left in it.
        const QString path = Photo("read.jpg");
        WriteTags(path, c.tags);
        const KVRPicInfo read = ReadPosition(path);
        EXPECT_EQ(read.strLongitude, c.longitude);
        EXPECT_EQ(read.strLatitude, c.latitude);
        EXPECT_EQ(read.strAltitude, c.altitude);
    }
}

// Calls the two value readers on tags held in memory, without a file, to reach types and texts
// that are hard to place in a photo.
TEST_F(PhotoExif, SingleValuesThatDoNotParseGiveEmptyTexts)
{
    const char* key = "Exif.GPSInfo.GPSLatitude";
    struct Case
    {
        const char* name;
        Exiv2::TypeId type;
        const char* text;
    };
    const Case cases[] = {
        {"ASCII number", Exiv2::asciiString, "12"},
        {"ASCII triple without slashes", Exiv2::asciiString, "1 2 3"},
        {"ASCII words", Exiv2::asciiString, "a/b c/d e/f"},
        {"signed negative", Exiv2::signedRational, "-30/1 0/1 0/1"},
        {"slashes twice", Exiv2::asciiString, "1/2/3 0/1 0/1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Exiv2::ExifData data;
        Exiv2::Value::AutoPtr value = Exiv2::Value::create(c.type);
        // read() returns 0 when exiv2 accepts the text. This shows that the empty results below
        // come from the tool's parsing and not from a value that was never stored.
        ASSERT_EQ(value->read(c.text), 0);
        data.add(Exiv2::ExifKey(key), value.get());
        // Both readers get the same tag, though the key names a latitude, because each must turn
        // down a text it cannot parse.
        EXPECT_EQ(KVRExiv2Tool::ReadGPSValue(data, key), "");
        EXPECT_EQ(KVRExiv2Tool::ReadAltitudeValue(data, key), "");
    }

    // exiv2 stores nothing when "12" is assigned to a rational tag.
    Exiv2::ExifData data;
    data[key] = std::string("12");
    EXPECT_EQ(KVRExiv2Tool::ReadGPSValue(data, key), "");
    // Commas that some writers put between the rationals are dropped.
    Exiv2::Value::AutoPtr commas = Exiv2::Value::create(Exiv2::asciiString);
    commas->read("10/1, 6/1, 0/1");
    data.add(Exiv2::ExifKey("Exif.GPSInfo.GPSLongitude"), commas.get());
    // 10 degrees and 6 minutes are 10 + 6 / 60 = 10.1.
    EXPECT_EQ(KVRExiv2Tool::ReadGPSValue(data, "Exif.GPSInfo.GPSLongitude"), "10.1000000000");
}

// A readable photo without position tags is no failure, but the absence of each tag is noted in
// the log.
TEST_F(PhotoExif, MissingTagsAreLoggedByKey)
{
    const QString path = Photo("nothing.jpg");
    // Started after the photo is made, so it records the reader's messages and not those of the
    // preparation.
    TestSupport::QtMessageRecorder log;
    KVRPicInfo info;
    info.strPath = path;
    info.strLatitude = "old";
    KVRExiv2Tool::ReadImageGPSInfo(info);
    // The old text is cleared, since the file could be read and has no latitude. When the file
    // cannot be read, the fields keep their text instead.
    EXPECT_EQ(info.strLatitude, "");
    EXPECT_EQ(log.CountContaining("读取 Exif.GPSInfo.GPSLatitude 出现空数据"), 1) << log.Text().toStdString();
    EXPECT_EQ(log.CountContaining("读取 Exif.GPSInfo.GPSAltitudeRef 出现空数据"), 1) << log.Text().toStdString();
}

// DateTimeOriginal wins over the DateTime of the image, and the text is handed on as stored, with
// colons in the date.
TEST_F(PhotoExif, TheTimeIsTheOriginalOneElseTheImageOne)
{
    struct Case
    {
        const char* name;
        Tags tags;
        const char* time;
    };
    const Case cases[] = {
        {"both", {{"Exif.Photo.DateTimeOriginal", "2021:05:06 07:08:09"}, {"Exif.Image.DateTime", "2022:01:01 00:00:00"}},
         "2021:05:06 07:08:09"},
        {"image only", {{"Exif.Image.DateTime", "2022:01:01 00:00:00"}}, "2022:01:01 00:00:00"},
        {"none", {{"Exif.Image.Make", "Maker"}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Photo("time.jpg");
        WriteTags(path, c.tags);
        KVRPicInfo info;
        info.strPath = path;
        // An old text makes the "none" row meaningful: the reader has to clear it, not just leave
        // an empty field empty.
        info.strTime = "old";
        KVRExiv2Tool::ReadImageTimeInfo(info);
        EXPECT_EQ(info.strTime, c.time);
    }
}

// A write that fails in any part must return false, log one message with the path, and leave the
// file's bytes as they were.
TEST_F(PhotoExif, FailuresAreLoggedAndLeaveFilesAndFieldsAlone)
{
    const QString missing = m_dir.filePath("missing.jpg");
    const QString text = m_dir.filePath("text.jpg");
    ASSERT_TRUE(TestSupport::WriteFile(text, "not a photo at all\n"));
    const QString photo = Photo("photo.jpg");
    // Gives the photo a known position first, so a half-finished write would be seen as a change
    // to it.
    ASSERT_TRUE(KVRExiv2Tool::ModifyImageGPSInfo(Position(photo, "1", "2", "3")));
    const QByteArray photoBytes = TestSupport::ReadFile(photo);

    struct Case
    {
        const char* name;
        QString path;
        KVRPicInfo position;
    };
    // A rational holds 32-bit numbers, at most 4294967295. The latitude 1e10 exceeds that, and so
    // does the altitude 500000, which would need 500000 * 10000 = 5000000000. "inf" does parse as
    // a floating-point number, so checking the conversion alone would not stop it. In the row with
    // "east" the latitude 5 is valid, yet it must not be written either.
    const Case cases[] = {
        {"missing file", missing, Position(missing, "1", "2", "3")},
        {"not an image", text, Position(text, "1", "2", "3")},
        {"longitude not a number", photo, Position(photo, "east", "5", "")},
        {"latitude beyond the rational", photo, Position(photo, "", "1e10", "")},
        {"altitude infinite", photo, Position(photo, "", "", "inf")},
        {"altitude beyond the rational", photo, Position(photo, "", "", "500000")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray before = TestSupport::ReadFile(c.path);
        // A new recorder for each row keeps the count of one message from including earlier rows.
        TestSupport::QtMessageRecorder log;
        EXPECT_FALSE(KVRExiv2Tool::ModifyImageGPSInfo(c.position));
        EXPECT_EQ(log.CountContaining(QString("修改 %1 的经纬度信息时出现异常").arg(c.path)), 1)
            << log.Text().toStdString();
        EXPECT_EQ(TestSupport::ReadFile(c.path), before);
    }
    EXPECT_EQ(TestSupport::ReadFile(photo), photoBytes);
    // Equal bytes imply this already; it also shows that the photo can still be read after the
    // failed writes.
    EXPECT_EQ(ReadPosition(photo).strLongitude, "1.0000000000");

    // The two readers fail separately and have their own messages, so each message is expected
    // once. Fields filled beforehand prove that a failed read touches none of them.
    for (const QString& path : {missing, text}) {
        SCOPED_TRACE(path.toStdString());
        TestSupport::QtMessageRecorder log;
        KVRPicInfo info = Position(path, "lon", "lat", "alt");
        info.strTime = "time";
        KVRExiv2Tool::ReadImageGPSInfo(info);
        KVRExiv2Tool::ReadImageTimeInfo(info);
        EXPECT_EQ(info.strLongitude, "lon");
        EXPECT_EQ(info.strLatitude, "lat");
        EXPECT_EQ(info.strAltitude, "alt");
        EXPECT_EQ(info.strTime, "time");
        EXPECT_EQ(log.CountContaining(QString("读取 %1 的信息时出现异常：").arg(path)), 1) << log.Text().toStdString();
        EXPECT_EQ(log.CountContaining(QString("读取 %1 的时间信息时出现异常 ").arg(path)), 1)
            << log.Text().toStdString();
    }
}

// Each thread works on its own photo. The files do not compete, so what is tested is the state
// that the tool and exiv2 share between calls.
TEST_F(PhotoExif, PhotosAreReadAndWrittenOnSeveralThreadsAtOnce)
{
    constexpr int kThreads = 8;
    constexpr int kRounds = 6;
    std::vector<QString> paths;
    // The photos are made before any thread starts, which keeps QImage and the fixture out of the
    // parallel part.
    for (int i = 0; i < kThreads; ++i)
        paths.push_back(Photo(QString("thread%1.jpg").arg(i), QColor(i * 30, 100, 200 - i * 20)));

    // The slots exist in advance and each thread writes to its own, so no lock is needed. The main
    // thread reads them after the joins.
    std::vector<QString> failures(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        // The index is captured by value, because the loop changes it while the threads run. The
        // other variables outlive the threads and are taken by reference.
        threads.emplace_back([&, i] {
            for (int round = 0; round < kRounds; ++round) {
                // The fractions .25 and .5 are whole minutes, 15 and 30, so the text read back can
                // be compared exactly.
                const QString longitude = QString::number(-100.25 + i + round, 'f', 2);
                // The sign flips from round to round: thread 0 writes 10.5, then -10.5. A
                // reference left over from the previous round would therefore show up as a wrong
                // sign.
                const QString latitude = QString::number(10.5 * (round % 2 ? -1 : 1) + i, 'f', 1);
                if (!KVRExiv2Tool::ModifyImageGPSInfo(Position(paths[i], longitude, latitude, "12.5"))) {
                    failures[i] = "write failed";
                    return;
                }
                KVRPicInfo read;
                read.strPath = paths[i];
                KVRExiv2Tool::ReadImageGPSInfo(read);
                // The time is not compared; the call adds another reader running alongside the
                // other threads.
                KVRExiv2Tool::ReadImageTimeInfo(read);
                if (read.strLongitude != QString::number(longitude.toDouble(), 'f', 10) ||
                    read.strLatitude != QString::number(latitude.toDouble(), 'f', 10) || read.strAltitude != "12.50") {
                    failures[i] = QString("round %1 read %2 %3 %4").arg(round).arg(read.strLongitude, read.strLatitude,
                                                                                 read.strAltitude);
                    return;
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int i = 0; i < kThreads; ++i)
        EXPECT_EQ(failures[i], "") << "thread " << i;
}

} // namespace
