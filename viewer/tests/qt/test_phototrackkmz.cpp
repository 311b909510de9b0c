// Photo track KMZ files: markers built on a worker thread, saved through a temporary KML layer
// of the scene, zipped and read back with QuaZip; and a failed save that writes no archive.
#include "enginefixture.h"

#include "model/kvrpicmodel.h"

#include "ekglobe3dscene.h"
#include "eklayers.h"

#include <QDir>
#include <QDomDocument>
#include <QImage>
#include <QMap>
#include <QTemporaryDir>

#include <quazip.h>
#include <quazipfile.h>

#include <thread>

using namespace KVR;

namespace {

// A KMZ's entries by name, their bytes as values.
QMap<QString, QByteArray> ReadArchive(const QString& path)
{
    // QMap keeps its keys sorted, so the tests can compare keys() with a list in alphabetical
    // order. An archive that cannot be opened gives an empty map.
    QMap<QString, QByteArray> entries;
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip))
        return entries;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFile file(&zip);
        const QString name = zip.getCurrentFileName();
        // Folder entries such as "files/" are listed too, and an entry that cannot be opened is
        // kept with empty bytes, so its name still shows.
        entries.insert(name, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
    }
    return entries;
}

// What a placemark of doc.kml says.
struct Placemark
{
    QString name;
    QString description;
    QString icon;
    QString scale;
    QString coordinates; // of its LineString; empty for points
};

QString Text(const QDomElement& parent, const QString& tag)
{
    // Takes the first match at any depth below the parent. A missing tag leads through a null
    // element to an empty string, so no check is needed first.
    return parent.elementsByTagName(tag).item(0).toElement().text().trimmed();
}

QList<Placemark> Placemarks(const QByteArray& kml)
{
    QDomDocument document;
    // EXPECT lets the function go on and return its list; with malformed XML the test is already
    // marked failed.
    EXPECT_TRUE(document.setContent(kml));
    QList<Placemark> placemarks;
    const QDomNodeList nodes = document.elementsByTagName("Placemark");
    for (int i = 0; i < nodes.size(); ++i) {
        const QDomElement element = nodes.item(i).toElement();
        const QDomElement line = element.elementsByTagName("LineString").item(0).toElement();
        // The link and scale are sought below IconStyle, so that tags of the same name elsewhere
        // in the placemark are not picked up.
        const QDomElement iconStyle = element.elementsByTagName("IconStyle").item(0).toElement();
        placemarks.append({Text(element, "name"), Text(element, "description"), Text(iconStyle, "href"),
                           Text(iconStyle, "scale"), line.isNull() ? QString() : Text(line, "coordinates")});
    }
    return placemarks;
}

// Drives the model without a dialog: Build makes the markers on a worker and collects the result,
// and the tests then save that result from their own thread.
class PhotoTrackKmz : public EngineTest::SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir().mkpath(PhotoFolder()));
        RegisterPicModelMetaTypes();
        // Connected without a context object, so the lambda runs directly on the emitting thread,
        // which in Build is the worker.
        QObject::connect(&m_model, &KVRPicModel::SignalGenerateMarkerResult,
                         [this](const PicTrackInfo& info) { m_results.append(info); });
    }

    QString PhotoFolder() const { return m_dir.filePath("photos"); }
    QString KmzPath() const { return m_dir.filePath("out/track.kmz"); }
    QString OutFolder() const { return m_dir.filePath("out"); }

    // A 900 x 600 JPEG record at the position given; the build reads the record's texts only.
    KVRPicInfo Photo(const QString& name, const QString& time, const char* lon, const char* lat)
    {
        const QString path = PhotoFolder() + "/" + name;
        // The single colour is what the thumbnail test looks for again in the middle of the icon.
        QImage image(900, 600, QImage::Format_RGB32);
        image.fill(QColor(200, 80, 40));
        EXPECT_TRUE(image.save(path, "JPG"));
        return {name, time, path, lon, lat, "12.5"};
    }

    // Builds the markers on a worker, as the dialogs do; true when a result came.
    bool Build(const QList<KVRPicInfo>& pics, const GenerateTrackParameter& parameter)
    {
        QDir().mkpath(OutFolder());
        const int before = m_results.size();
        std::thread worker([&] { m_model.GenerateMarker(KmzPath(), pics, parameter); });
        // The join comes before m_results is read, so the worker's append is finished and the list
        // needs no lock.
        worker.join();
        return m_results.size() == before + 1;
    }

    QStringList OutFolderEntries() const
    {
        // Hidden entries are included so that a leftover temporary file cannot go unnoticed.
        return QDir(OutFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }

    QTemporaryDir m_dir;
    KVRPicModel m_model{&engine};
    QList<PicTrackInfo> m_results;
};

// The photos are given out of order on purpose: the placemarks must come out by time, early before
// late, with the untimed one last.
TEST_F(PhotoTrackKmz, DefaultIconsAndLinkedPhotosWithALine)
{
    const QList<KVRPicInfo> pics{Photo("late.jpg", "2024:05:01 08:30:10", "116.3", "40.0"),
                                 Photo("untimed.jpg", QString(), "116.2", "39.95"),
                                 Photo("early.jpg", "2024:05:01 08:30:00", "116.1", "39.9")};
    GenerateTrackParameter parameter;
    parameter.bTrackLine = true;
    // Saving goes through a layer added to the scene, so an equal count afterwards shows that it
    // was taken out again.
    const int layers = scene->GetLayers()->GetLayerCount();
    ASSERT_TRUE(Build(pics, parameter));
    const PicTrackInfo& info = m_results[0];
    EXPECT_DOUBLE_EQ(info.dMinLon, 116.1);
    EXPECT_DOUBLE_EQ(info.dMaxLon, 116.3);
    EXPECT_DOUBLE_EQ(info.dMinLat, 39.9);
    EXPECT_DOUBLE_EQ(info.dMaxLat, 40.0);

    ASSERT_TRUE(m_model.GenerateTrackFile(info, KmzPath(), parameter));
    // Only the archive is left: the temporary folder and archive are gone.
    EXPECT_EQ(OutFolderEntries(), QStringList{"track.kmz"});
    EXPECT_EQ(scene->GetLayers()->GetLayerCount(), layers);

    const QMap<QString, QByteArray> entries = ReadArchive(KmzPath());
    // The photos are linked rather than packed, so "files/" is there but has nothing in it.
    EXPECT_EQ(entries.keys(), (QStringList{"doc.kml", "files/", "icons/", "icons/DefaultIcon.png"}));
    EXPECT_FALSE(entries.value("icons/DefaultIcon.png").isEmpty());
    const QList<Placemark> placemarks = Placemarks(entries.value("doc.kml"));
    // Three photos and one track line.
    ASSERT_EQ(placemarks.size(), 4);
    const char* order[] = {"early", "late", "untimed"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(order[i]);
        EXPECT_EQ(placemarks[i].name, order[i]);
        EXPECT_EQ(placemarks[i].description,
                  QString("<img src=\"%1/%2.jpg\" width=\"600\" />").arg(PhotoFolder(), order[i]));
        EXPECT_EQ(placemarks[i].icon, "icons/DefaultIcon.png");
    }
    EXPECT_EQ(placemarks[3].name, QString::fromUtf8("轨迹线"));
    const QStringList points = placemarks[3].coordinates.split(' ', Qt::SkipEmptyParts);
    // The untimed photo has a placemark but no place in the time order, so the line joins the two
    // timed ones.
    ASSERT_EQ(points.size(), 2);
    // Only the start is compared, which leaves the height and the number of decimals open.
    EXPECT_TRUE(points[0].startsWith("116.1,39.9")) << qPrintable(points[0]);
    EXPECT_TRUE(points[1].startsWith("116.3,40")) << qPrintable(points[1]);
}

TEST_F(PhotoTrackKmz, ThumbnailsAndPackedPhotos)
{
    const QList<KVRPicInfo> pics{Photo("one.jpg", "2024:05:01 08:30:00", "116.1", "39.9"),
                                 Photo("two.jpg", QString(), "116.2", "39.95")};
    GenerateTrackParameter parameter;
    parameter.bThumbnail = true;
    parameter.bPackPhotos = true;
    parameter.bTrackLine = true;
    ASSERT_TRUE(Build(pics, parameter));
    ASSERT_TRUE(m_model.GenerateTrackFile(m_results[0], KmzPath(), parameter));

    const QMap<QString, QByteArray> entries = ReadArchive(KmzPath());
    EXPECT_EQ(entries.keys(), (QStringList{"doc.kml", "files/", "files/one.jpg", "files/two.jpg", "icons/",
                                           "icons/one.png", "icons/two.png"}));
    const QList<Placemark> placemarks = Placemarks(entries.value("doc.kml"));
    // One timed photo makes no line.
    ASSERT_EQ(placemarks.size(), 2);
    for (int i = 0; i < 2; ++i) {
        const QString base = i == 0 ? "one" : "two";
        SCOPED_TRACE(base.toStdString());
        QFile photo(pics[i].strPath);
        ASSERT_TRUE(photo.open(QIODevice::ReadOnly));
        // A packed photo must be a byte for byte copy, not an image encoded again.
        EXPECT_EQ(entries.value("files/" + base + ".jpg"), photo.readAll());
        EXPECT_EQ(placemarks[i].description, QString("<img src=\"files/%1.jpg\" width=\"600\" />").arg(base));
        EXPECT_EQ(placemarks[i].icon, "icons/" + base + ".png");
        EXPECT_EQ(placemarks[i].scale, "1.5");
        const QImage icon = QImage::fromData(entries.value("icons/" + base + ".png"), "PNG");
        // The 900 x 600 photo becomes a square icon. Two opposite corners are transparent and the
        // centre is opaque.
        ASSERT_EQ(icon.size(), QSize(64, 64));
        EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(icon.pixel(63, 63)), 0);
        const QRgb centre = icon.pixel(32, 32);
        EXPECT_EQ(qAlpha(centre), 255);
        // The tolerance of 4 allows for the small colour shifts of JPEG compression and scaling.
        EXPECT_NEAR(qRed(centre), 200, 4);
        EXPECT_NEAR(qGreen(centre), 80, 4);
        EXPECT_NEAR(qBlue(centre), 40, 4);
    }
}

TEST_F(PhotoTrackKmz, UnwritableDocumentLeavesNoArchiveAndKeepsTheFolder)
{
    const QList<KVRPicInfo> pics{Photo("a.jpg", "2024:05:01 08:30:00", "116.1", "39.9")};
    ASSERT_TRUE(Build(pics, GenerateTrackParameter()));
    const QStringList folders = QDir(OutFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    ASSERT_EQ(folders.size(), 1);
    const QString temp = OutFolder() + "/" + folders[0];
    // A folder that already has the name doc.kml keeps the document from being written there,
    // which makes the save fail on demand.
    ASSERT_TRUE(QDir().mkdir(temp + "/doc.kml"));
    const int layers = scene->GetLayers()->GetLayerCount();

    EXPECT_FALSE(m_model.GenerateLayer(m_results[0], KmzPath(), GenerateTrackParameter()));
    EXPECT_EQ(scene->GetLayers()->GetLayerCount(), layers);
    // The same through the whole build, on the markers of a second one.
    ASSERT_TRUE(Build(pics, GenerateTrackParameter()));
    const QStringList again = QDir(OutFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Covers whichever build folders now exist. For the first one mkdir fails because its doc.kml
    // is already there, and that result is ignored.
    for (const QString& folder : again)
        QDir().mkdir(OutFolder() + "/" + folder + "/doc.kml");
    // Index 1 is the result of the second build; the first was used up by the direct GenerateLayer
    // call.
    EXPECT_FALSE(m_model.GenerateTrackFile(m_results[1], KmzPath(), GenerateTrackParameter()));
    EXPECT_EQ(scene->GetLayers()->GetLayerCount(), layers);
    // Neither the KMZ nor a partly written temporary archive may remain, hidden files included.
    EXPECT_EQ(QDir(OutFolder()).entryList(QDir::Files | QDir::Hidden), QStringList());
    EXPECT_TRUE(QDir(temp).exists());
}

} // namespace
