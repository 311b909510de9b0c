// The batch ZOB import: one cache per folder, overall and item progress, cancel and titles.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ekbatchzobimporter.h"
#include "ekfile.h"
#include "zobfixtures.h"

using namespace EKC;
using namespace ZobTest;

namespace {

// Runs EKBatchZOBImporter over small folders of generated tiles and checks the item count it
// returns, its two progress channels and the files it leaves under "out". Before each test the
// fixture resets the counters here and installs both callbacks, RecordProgress with user value 11
// for the batch and Item with 22 for the single items. Item can also set the escape flag from
// inside a report, which lets a test stop the batch at an exact point.
int g_itemReports = 0;
EKBatchZOBImporter* g_cancelTarget = nullptr;
// The count is at least 1 when compared, so -1 means no report ever cancels.
int g_cancelAtItemReport = -1;

void Item(int64_t user, double, const EKString&)
{
    EXPECT_EQ(user, 22);
    // The increment comes before the comparison, so the target is 1-based and the cancelling
    // report is itself counted.
    if (++g_itemReports == g_cancelAtItemReport && g_cancelTarget != nullptr)
        g_cancelTarget->SetEscape(1);
}

class BatchZOBImporter : public ZobFixture
{
protected:
    void SetUp() override
    {
        g_itemReports = 0;
        g_cancelTarget = nullptr;
        g_cancelAtItemReport = -1;
        m_batch.SetSaveDir(EkPath("out"));
        m_batch.SetGetProgressInfoFunc(&RecordProgress, 11);
        m_batch.SetItemProgressInfoFunc(&Item, 22);
    }
    // Folders A, B, C holding 1, 2 and 3 tiles.
    void AddThreeFolders()
    {
        const char* names[] = {"A", "B", "C"};
        for (int i = 0; i < 3; ++i)
        {
            std::vector<std::string> tiles;
            // Folder i gets i + 1 tiles, so the three together give 1 + 2 + 3 = 6 items.
            for (int k = 0; k <= i; ++k)
                tiles.push_back("Tile_+000_+00" + std::to_string(k));
            MakeTiles(Path(names[i]), tiles);
            m_batch.AddSrcDir(EkPath(names[i]));
        }
    }

    EKBatchZOBImporter m_batch;
};

TEST_F(BatchZOBImporter, ReportsEachFolderThenTheEnd)
{
    AddThreeFolders();
    EXPECT_EQ(m_batch.Import(), 6u);
    ASSERT_EQ(g_progress.size(), 4u);
    // A folder is reported before its import starts, as i / 3; the 1.0 comes once, after the last
    // folder.
    const double fractions[] = {0.0, 1.0 / 3, 2.0 / 3, 1.0};
    const char* messages[] = {"正在导入第1个数据...", "正在导入第2个数据...", "正在导入第3个数据...",
                              "所有数据处理完成！"};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(g_progress[i].user, 11);
        EXPECT_DOUBLE_EQ(g_progress[i].fraction, fractions[i]);
        EXPECT_EQ(g_progress[i].message, messages[i]);
    }
    // Every writer's own reports: one per model and its final one.
    EXPECT_EQ(g_itemReports, 6 + 3);
    for (const char* title : {"A", "B", "C"})
        EXPECT_TRUE(EKFile::IsExist(EkPath(std::string("out/") + title + "/" + title + ".zfp"))) << title;
}

TEST_F(BatchZOBImporter, EmptyListOnlyEnds)
{
    EXPECT_EQ(m_batch.Import(), 0u);
    ASSERT_EQ(g_progress.size(), 1u);
    EXPECT_EQ(g_progress[0].fraction, 1.0);
    EXPECT_EQ(g_progress[0].message, "所有数据处理完成！");
}

TEST_F(BatchZOBImporter, CancelDuringSecondFolderStopsTheBatch)
{
    AddThreeFolders();
    g_cancelTarget = &m_batch;
    // A's two reports, then B's first model.
    g_cancelAtItemReport = 3;
    // A's single model plus the one B had finished when the flag was set. C never starts, and the
    // closing message is not sent.
    EXPECT_EQ(m_batch.Import(), 1u + 1u);
    ASSERT_EQ(g_progress.size(), 2u);
    EXPECT_EQ(g_progress.back().message, "正在导入第2个数据...");
    EXPECT_TRUE(EKFile::IsExist(EkPath("out/A/A.zfp")));
    // The interrupted folder still gets its index file.
    EXPECT_TRUE(EKFile::IsExist(EkPath("out/B/B.zfp")));
    EXPECT_FALSE(EKFile::IsExist(EkPath("out/C")));
}

TEST_F(BatchZOBImporter, CancelFromAnotherThreadIsSafe)
{
    AddThreeFolders();
    std::atomic<bool> done{false};
    std::thread canceller([&] {
        // Only the cleared value is written, so the import must still reach all 6 items while the
        // flag is being hit from outside.
        while (!done.load())
            m_batch.SetEscape(0);
    });
    const uint64_t count = m_batch.Import();
    done.store(true);
    canceller.join();
    EXPECT_EQ(count, 6u);
}

TEST_F(BatchZOBImporter, TrailingSeparatorsKeepTheTitle)
{
    MakeTiles(Path("A"), {"Tile_+000_+000"});
    for (const char* suffix : {"", "/", "//", "\\"})
    {
        SCOPED_TRACE(suffix);
        // The importer is reused, so without this the folders of earlier passes would be imported
        // again and the count would exceed 1.
        m_batch.RemoveAllSrcDir();
        m_batch.AddSrcDir(EkPath(std::string("A") + suffix));
        EXPECT_EQ(m_batch.Import(), 1u);
        EXPECT_TRUE(EKFile::IsExist(EkPath("out/A/A.zfp")));
        EXPECT_TRUE(EKFile::IsExist(EkPath("out/A/Data/Tile_+000_+000/Tile_+000_+000.zob")));
        // Clears the output so that the next pass cannot succeed on files left by this one.
        EKFile::RmDir(EkPath("out"));
    }
}

TEST_F(BatchZOBImporter, CompactCachesAreCompleteAfterEachFolder)
{
    AddThreeFolders();
    m_batch.SetStorageType(CompactFile);
    EXPECT_EQ(m_batch.Import(), 6u);
    // The whole file list is compared, so a loose tile left beside the three files fails the test.
    for (const char* title : {"A", "B", "C"})
        EXPECT_EQ(FilesBelow(Path(std::string("out/") + title)),
                  (std::vector<std::string>{std::string(title) + ".cpf", std::string(title) + ".json",
                                            std::string(title) + ".zfp"}));
}

} // namespace
