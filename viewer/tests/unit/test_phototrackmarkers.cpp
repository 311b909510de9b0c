// The worker half of a photo track build: the order of the markers, their descriptions and
// thumbnails, and a build stopped half way; run on a thread of its own, as the dialogs run it.
#include "model/kvrpicmodel.h"

#include "ekfeature.h"
#include "ekgeopoint3d.h"

#include <QDir>
#include <QImage>
#include <QImageWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

using namespace KVR;

namespace {

class PhotoTrackMarkers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        RegisterPicModelMetaTypes();
        QObject::connect(&m_model, &KVRPicModel::SignalGenerateMarkerResult, [this](const PicTrackInfo& info) {
            m_results.append(info);
        });
        QObject::connect(&m_model, &KVRPicModel::SignalProgressValue, [this](int value) { m_progress.append(value); });
    }
    void TearDown() override
    {
        for (PicTrackInfo& info : m_results)
            EKC::ReleaseFeatures(info.arrFeature);
    }

    // A record of an 800 x 400 JPEG written at name in the test folder; the build reads only
    // the record's texts, never the photo's tags.
    KVRPicInfo Photo(const QString& name, const QString& time, bool progressive = false)
    {
        const QString path = m_dir.filePath(name);
        QImage image(800, 400, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QImageWriter writer(path, "jpg");
        writer.setProgressiveScanWrite(progressive);
        EXPECT_TRUE(writer.write(image)) << qPrintable(writer.errorString());
        KVRPicInfo pic;
        pic.strName = name;
        pic.strTime = time;
        pic.strPath = path;
        pic.strLongitude = QStringLiteral("116.2");
        pic.strLatitude = QStringLiteral("39.9");
        pic.strAltitude = QStringLiteral("10");
        return pic;
    }

    // Runs the build off this thread and waits for it.
    void Build(const QList<KVRPicInfo>& pics, const GenerateTrackParameter& parameter)
    {
        std::thread worker([&] { m_model.GenerateMarker(m_dir.filePath("track.kmz"), pics, parameter); });
        worker.join();
    }

    // The temporary folders beside the KMZ path.
    QStringList TempFolders() const { return QDir(m_dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot); }

    static QStringList MarkerNames(const PicTrackInfo& info)
    {
        QStringList names;
        for (EKC::EKint i = 0; i < info.arrFeature.GetSize(); ++i) {
            const auto* marker = static_cast<const EKC::EKGeoMarker*>(info.arrFeature[i]->GetGeometry());
            names.append(QString::fromUtf8(marker->GetText().Cstr()));
        }
        return names;
    }

    QTemporaryDir m_dir;
    KVRPicModel m_model{nullptr};
    QList<PicTrackInfo> m_results;
    QList<int> m_progress;
};

TEST_F(PhotoTrackMarkers, TimedPhotosComeFirstAndAreSortedOnlyForTheLine)
{
    const QList<KVRPicInfo> pics{Photo("c.jpg", QString()), Photo("b.jpg", "2024:05:01 08:30:10"),
                                 Photo("a.jpg", "2024:05:01 08:30:00"), Photo("d.jpg", "2024:05:01 08:30:00")};
    struct Case
    {
        bool line;
        QStringList order;
    };
    const Case cases[] = {
        {true, {"a", "d", "b", "c"}},
        {false, {"b", "a", "d", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        m_results.clear();
        GenerateTrackParameter parameter;
        parameter.bTrackLine = c.line;
        Build(pics, parameter);
        ASSERT_EQ(m_results.size(), 1);
        EXPECT_EQ(MarkerNames(m_results[0]), c.order);
        // Only the timed photos make the line.
        EXPECT_EQ(m_results[0].arrTrackPoint.GetSize(), 3);
        EKC::ReleaseFeatures(m_results[0].arrFeature);
    }
}

TEST_F(PhotoTrackMarkers, ProgressiveJpegGetsTheWidthOfItsBaselineTwinAndAThumbnail)
{
    GenerateTrackParameter parameter;
    parameter.bThumbnail = true;
    Build({Photo("baseline.jpg", QString()), Photo("progressive.jpg", QString(), true)}, parameter);
    ASSERT_EQ(m_results.size(), 1);
    const PicTrackInfo& info = m_results[0];
    ASSERT_EQ(info.arrFeature.GetSize(), 2);
    EXPECT_EQ(m_progress, (QList<int>{1, 2}));
    const QStringList folders = TempFolders();
    ASSERT_EQ(folders.size(), 1);
    for (EKC::EKint i = 0; i < 2; ++i) {
        const QString name = i == 0 ? "baseline" : "progressive";
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(QString::fromUtf8(info.arrFeature[i]->GetDescription().Cstr()),
                  QString("<img src=\"%1\" width=\"600\" />").arg(m_dir.filePath(name + ".jpg")));
        const QImage icon(m_dir.filePath(folders[0] + "/icons/" + name + ".png"));
        EXPECT_EQ(icon.size(), QSize(64, 64));
    }
}

TEST_F(PhotoTrackMarkers, StopFlagEndsTheBuildWithoutAResultAndKeepsTheFolder)
{
    QObject::connect(&m_model, &KVRPicModel::SignalProgressValue, [this] { m_model.SetStopFlag(); });
    Build({Photo("a.jpg", "2024:05:01 08:30:00"), Photo("b.jpg", "2024:05:01 08:30:10"), Photo("c.jpg", QString())},
          GenerateTrackParameter());
    // The marker made before the stop is released by the build (the leak checker sees it otherwise).
    EXPECT_EQ(m_progress, QList<int>{1});
    EXPECT_TRUE(m_results.isEmpty());
    const QStringList folders = TempFolders();
    ASSERT_EQ(folders.size(), 1);
    EXPECT_TRUE(QDir(m_dir.filePath(folders[0] + "/icons")).exists());
    EXPECT_TRUE(QDir(m_dir.filePath(folders[0] + "/files")).exists());
}

} // namespace
