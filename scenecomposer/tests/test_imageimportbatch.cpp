// The batch raster importer over in-memory sources: level range, save paths, cancel and failures.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include "ekbatchrasterimporter.h"
#include "eklist.h"
#include "fakerastersource.h"
#include "scenecomposerfixtures.h"

using namespace EKC;
using ScTest::FakeRasterSource;

namespace {

// Levels 0 to 2 of 256-sample tiles.
FakeRasterSource* SmallSource()
{
    // Allocated on the heap because an imported source is gone from the list afterwards, with a
    // null in its place, while TearDown deletes the rest. Row and column values reach 15 × 8 = 120
    // and so fit a byte.
    auto* pSource = new FakeRasterSource(16, 16, 3, EKRect2d(100, 30, 110, 20));
    pSource->Fill([](int nRow, int nCol, unsigned char* pPixel) {
        pPixel[0] = 40;
        pPixel[1] = static_cast<unsigned char>(nRow * 8);
        pPixel[2] = static_cast<unsigned char>(nCol * 8);
    });
    return pSource;
}

// The batch's own progress messages; a cancel at the n-th source when asked.
struct BatchLog
{
    EKBatchRasterImporter* pBatch = nullptr;
    std::string cancelAt;
    std::vector<std::pair<double, std::string>> messages;
};

void OnBatchProgress(int64_t nUser, double dFraction, const EKString& strMessage)
{
    auto* pLog = reinterpret_cast<BatchLog*>(nUser);
    // The message is recorded before the comparison, so the one that triggers the cancel is also
    // in the log.
    pLog->messages.emplace_back(dFraction, strMessage.Str());
    if (strMessage.Str() == pLog->cancelAt)
        pLog->pBatch->SetEscape(1);
}

class ScImageImportBatch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_log.pBatch = &m_batch;
        m_batch.SetGetProgressInfoFunc(OnBatchProgress, reinterpret_cast<int64_t>(&m_log));
        m_batch.SetMaxThreadNum(4);
    }
    // Entries of imported sources are null by now and deleting null does nothing. What remains was
    // never imported and still belongs to the test.
    void TearDown() override
    {
        for (auto pos = m_sources.GetHeadPosition(); !m_sources.IsEOF(pos);)
            delete m_sources.GetNext(pos);
    }
    // n small sources and the given output names in the temporary folder.
    void Prepare(int nSources, const std::vector<std::string>& names)
    {
        for (int i = 0; i < nSources; ++i)
            m_sources.AddTail(SmallSource());
        for (const std::string& name : names)
            m_paths.AddTail(name.front() == '/' ? EKString(name) : ScTest::Ek(m_dir.filePath(name.c_str())));
        m_batch.SetImportType(0);
        m_batch.SetStorageType(EKERI_ZRP);
        // The list is filled before it is handed over, because the batch works out its level range
        // from the sources during this call.
        m_batch.SetDataAccessorList(&m_sources);
        m_batch.SetSavePathList(&m_paths);
    }
    // A copy of the list's pointers in order, so that states before and after a run can be
    // compared by index.
    std::vector<EKRasterSource*> Sources() const
    {
        std::vector<EKRasterSource*> all;
        for (auto pos = m_sources.GetHeadPosition(); !m_sources.IsEOF(pos);)
            all.push_back(m_sources.GetNext(pos));
        return all;
    }

    QTemporaryDir m_dir;
    EKBatchRasterImporter m_batch;
    BatchLog m_log;
    EKList<EKRasterSource*> m_sources;
    EKList<EKString> m_paths;
};

} // namespace

// The range is the smallest minimum and the largest maximum: levels 6–14 and 8–17 give 6–17.
// Setting a limit afterwards overrides the value found, whether it is the same or narrower.
TEST_F(ScImageImportBatch, LevelRangeWidensOverTheSources)
{
    auto* pFirst = new FakeRasterSource(16, 16, 3, EKRect2d(100, 30, 110, 20));
    auto* pSecond = new FakeRasterSource(16, 16, 3, EKRect2d(100, 30, 110, 20));
    pFirst->SetPresetLevels(6, 14);
    pSecond->SetPresetLevels(8, 17);
    m_sources.AddTail(pFirst);
    m_sources.AddTail(pSecond);
    m_batch.SetDataAccessorList(&m_sources);
    EXPECT_EQ(pFirst->AskedTileSize(), 256);
    EXPECT_EQ(m_batch.GetMinLevel(), 6);
    EXPECT_EQ(m_batch.GetMaxLevel(), 17);
    m_batch.SetMinLevel(6);
    EXPECT_EQ(m_batch.GetMinLevel(), 6);
    m_batch.SetMinLevel(7);
    EXPECT_EQ(m_batch.GetMinLevel(), 7);
    m_batch.SetMaxLevel(17);
    EXPECT_EQ(m_batch.GetMaxLevel(), 17);
    m_batch.SetMaxLevel(16);
    EXPECT_EQ(m_batch.GetMaxLevel(), 16);
}

// Three sources with two paths: the run ends after the second pair, and the third source is
// neither deleted nor counted as failed.
TEST_F(ScImageImportBatch, SourcesBeyondTheSavePathsStayTheCallers)
{
    Prepare(3, {"a.zrp", "b.zrp"});
    EKRasterSource* pThird = Sources()[2];
    m_batch.Import();
    const std::vector<EKRasterSource*> after = Sources();
    EXPECT_EQ(after[0], nullptr);
    EXPECT_EQ(after[1], nullptr);
    EXPECT_EQ(after[2], pThird);
    EXPECT_TRUE(QFile::exists(m_dir.filePath("a.zrp")));
    EXPECT_TRUE(QFile::exists(m_dir.filePath("b.zrp")));
    EXPECT_EQ(m_batch.GetFailedCount(), 0);
    // The fraction is the source's index divided by the number of sources, not of paths, so the
    // second message carries 1/3. The closing message still reports 1.0.
    const std::vector<std::pair<double, std::string>> expected = {
        {0.0, "正在导入第1个数据..."}, {1.0 / 3, "正在导入第2个数据..."}, {1.0, "所有数据处理完成！"}};
    EXPECT_EQ(m_log.messages, expected);
}

TEST_F(ScImageImportBatch, CancelDuringTheSecondSource)
{
    Prepare(3, {"a.zrp", "b.zrp", "c.zrp"});
    const std::vector<EKRasterSource*> before = Sources();
    // This message comes before the second source is processed, so the cancel takes effect with
    // only a.zrp finished. The second and third sources stay in the list, and no closing message
    // follows.
    m_log.cancelAt = "正在导入第2个数据...";
    m_batch.Import();
    const std::vector<EKRasterSource*> after = Sources();
    EXPECT_EQ(after[0], nullptr);
    EXPECT_EQ(after[1], before[1]);
    EXPECT_EQ(after[2], before[2]);
    ASSERT_EQ(m_log.messages.size(), 2u);
    EXPECT_EQ(m_log.messages.back().second, "正在导入第2个数据...");
    QStringList entries = ScTest::Entries(m_dir.path());
    EXPECT_EQ(entries, QStringList{"a.zrp"});
}

// One failure doesn't stop the batch: the second source is still imported. The failed one keeps
// its place in the list and can be tried again.
TEST_F(ScImageImportBatch, FailedSourceIsCountedAndKept)
{
    Prepare(2, {"/nonexistent-orvanta-folder/a.zrp", "b.zrp"});
    EKRasterSource* pFirst = Sources()[0];
    m_batch.Import();
    EXPECT_EQ(Sources()[0], pFirst);
    EXPECT_EQ(Sources()[1], nullptr);
    EXPECT_EQ(m_batch.GetFailedCount(), 1);
    ASSERT_FALSE(m_log.messages.empty());
    EXPECT_EQ(m_log.messages.back(), std::make_pair(1.0, std::string("数据处理完成，其中1个数据导入失败！")));

    // The count starts again with every run.
    m_paths.RemoveAll();
    // The list now holds the failed source and a null. A single path limits the run to the first
    // entry. The batch keeps a pointer to m_paths, so the new path needs no further call.
    m_paths.AddTail(ScTest::Ek(m_dir.filePath("a.zrp")));
    m_batch.SetDataAccessorList(&m_sources);
    m_batch.Import();
    EXPECT_EQ(m_batch.GetFailedCount(), 0);
    EXPECT_EQ(Sources()[0], nullptr);
}
