// Cancelled and refused image imports leave the save path as it was and no temporary folder.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <thread>

#include "ekthread.h"
#include "imageimportrun.h"
#include "scenecomposerfixtures.h"

using namespace EKC;
using ScTest::ImageImport;
using ScTest::ImageImportFixture;

namespace {

// Cancels the importer from its own thread once the first progress call came; that call waits
// until the cancel was made, so every run is cancelled at the same point.
class Canceller
{
public:
    // The callbacks are set before the thread starts. The importer must outlive this object, which
    // keeps a reference to it and uses it from the thread.
    explicit Canceller(EKRasterImporter& importer) : m_importer(importer)
    {
        // The importer's progress gets the user value of its tile callbacks.
        importer.SetGetProgressInfoFunc(OnProgress, 0);
        importer.SetWriteTileToUserFunc(nullptr, reinterpret_cast<int64_t>(this));
        m_thread = std::thread([this] {
            while (!m_bProgress.load())
                EKThread::sleep(1000000);
            // The escape is set before the flag that releases the progress call. In the other
            // order the importer could run on for a while before it saw the cancel.
            m_importer.SetEscape(1);
            m_bCancelled = true;
        });
    }
    // Joining is required, since destroying a joinable std::thread ends the program. After a run
    // without progress, the thread still sets the escape before it ends.
    ~Canceller()
    {
        // A run that never reported progress still ends the thread.
        m_bProgress = true;
        m_thread.join();
    }

private:
    static void OnProgress(int64_t nUser, double, const EKString&)
    {
        auto* pSelf = reinterpret_cast<Canceller*>(nUser);
        pSelf->m_bProgress = true;
        // Holds up the importer's thread in the first call. The flag stays true, so later calls
        // return at once.
        while (!pSelf->m_bCancelled.load())
            EKThread::sleep(1000000);
    }

    EKRasterImporter& m_importer;
    std::atomic<bool> m_bProgress{false};
    std::atomic<bool> m_bCancelled{false};
    std::thread m_thread;
};

// The folder out_temp with its file stands for user data that happens to have a name an import
// might use for its own work. Every test checks that it survives.
class ScImageImportCancel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_FALSE(ImageImportFixture::Raster(3).isEmpty());
        // A user's folder of the old temporary name, with a file, beside the output.
        ASSERT_TRUE(QDir(m_dir.path()).mkdir("out_temp"));
        QFile keep(m_dir.filePath("out_temp/keep.txt"));
        ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
        keep.write("mine");
    }
    // Compares the complete listing, so a leftover temporary folder fails the test just as a
    // missing output does. Both lists are sorted, as their order has no meaning here.
    void ExpectOnlyUserFiles(const QStringList& outputs)
    {
        QStringList expected = outputs;
        expected << "out_temp";
        expected.sort();
        QStringList entries = ScTest::Entries(m_dir.path());
        entries.sort();
        EXPECT_EQ(entries, expected);
        EXPECT_EQ(ScTest::Entries(m_dir.filePath("out_temp")), QStringList{"keep.txt"});
    }
    QString Path(const char* name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(ScImageImportCancel, CancelKeepsTheOldOutputAndLeavesNoTemporaryFolder)
{
    struct Case
    {
        const char* name;
        int bands;
        bool multi;
        bool filter;
        bool oldFile;
    };
    // Band count, threading and filter are chosen so that each of the three drivers is cancelled:
    // three bands without filter use blocks, four with filter use pixel strips, and the last row
    // is single-threaded.
    const Case cases[] = {
        {"tile blocks, no old file", 3, true, false, false},
        {"tile blocks over an old file", 3, true, false, true},
        {"pixel strips over an old file", 4, true, true, true},
        {"single-threaded over an old file", 3, false, false, true},
    };
    const QByteArray old("an older pyramid the user keeps");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const QString out = Path("out.zrp");
        // The cases share one path, so what the previous case left is removed first.
        QFile::remove(out);
        if (c.oldFile)
        {
            QFile file(out);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(old);
        }
        ImageImport run;
        ASSERT_TRUE(run.Open(ImageImportFixture::Raster(c.bands), EKERI_ZRP, out));
        run.importer.SetMutiThread(c.multi);
        if (c.filter)
        {
            const unsigned char black[4] = {0, 0, 0, 0};
            run.importer.SetFilterParament(black, -9999, 0);
        }
        {
            // The inner block ends the canceller, and so joins its thread, before the folder is
            // checked and while the importer still exists.
            Canceller cancel(run.importer);
            EXPECT_FALSE(run.importer.ImportImage());
        }
        if (c.oldFile)
        {
            ExpectOnlyUserFiles({"out.zrp"});
            QFile file(out);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            // The old content is plain text that no import would produce, so equality shows that
            // the file wasn't replaced.
            EXPECT_EQ(file.readAll(), old);
        }
        else
        {
            ExpectOnlyUserFiles({});
        }
    }
}

// A successful run has to clean up after itself too, without taking the user's out_temp for its
// own folder.
TEST_F(ScImageImportCancel, FinishedRunLeavesTheUsersFolderAlone)
{
    const QString out = Path("out.mbtiles");
    ImageImport run;
    ASSERT_TRUE(run.Open(ImageImportFixture::Raster(3), EKERI_MBTILES, out));
    run.importer.SetMinLevel(7);
    ASSERT_TRUE(run.importer.ImportImage());
    ExpectOnlyUserFiles({"out.mbtiles"});
}

// The refusal must come without side effects: ImportImage returns false and no output file
// appears.
TEST_F(ScImageImportCancel, SingleThreadedRefusesMBTiles)
{
    ImageImport run;
    ASSERT_TRUE(run.Open(ImageImportFixture::Raster(3), EKERI_MBTILES, Path("out.mbtiles")));
    run.importer.SetMutiThread(false);
    EXPECT_FALSE(run.importer.ImportImage());
    ExpectOnlyUserFiles({});
}
