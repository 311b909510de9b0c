// The batch merge: its reports, lists of different lengths, cancelling from the item progress
// and from another thread.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ekbatchmergeoproot.h"
#include "ekfile.h"
#include "mergerootfixtures.h"
#include "zobfixtures.h"

using namespace EKC;
using ZobTest::g_progress;

namespace {

// Holds the two lists the batch works on. Entry i of the sources belongs to entry i of the save
// paths, and an existing output file is the sign that a model was merged.
class BatchMergeOpRoot : public ZobTest::ZobFixture
{
protected:
    // n one-tile models and their save paths.
    void MakeModels(int n)
    {
        for (int i = 0; i < n; ++i)
        {
            const std::string folder = Path("m" + std::to_string(i));
            m_sources.Add(EKString(MergeRootTest::WriteZobTileSet(folder, 1 + i % 2, 1)));
            m_saves.Add(EKString(folder + "-out/merged.zfp"));
        }
    }
    bool Written(int i) { return EKFile::IsExist(EkPath("m" + std::to_string(i) + "-out/merged.zfp")); }

    EKArray<EKString> m_sources;
    EKArray<EKString> m_saves;
};

TEST_F(BatchMergeOpRoot, ReportsEachModelThenTheEnd)
{
    MakeModels(3);
    EKBatchMergeOpRoot batch;
    batch.SetSrcPathArry(&m_sources);
    batch.SetSavePathArry(&m_saves);
    // A negative count must not stop the batch; all three outputs are still expected.
    batch.SetConfTraingleNum(-5);
    batch.SetGetProgressInfoFunc(ZobTest::RecordProgress, 3);
    batch.Process();
    ASSERT_EQ(g_progress.size(), 4u);
    // A report comes before its model is merged, so model i carries i / 3, and 1.0 appears only in
    // the closing report.
    const double fractions[] = {0.0, 1.0 / 3.0, 2.0 / 3.0, 1.0};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_DOUBLE_EQ(g_progress[i].fraction, fractions[i]);
        EXPECT_EQ(g_progress[i].message, "正在处理第" + std::to_string(i + 1) + "个数据...");
        EXPECT_EQ(g_progress[i].user, 3);
        EXPECT_TRUE(Written(int(i)));
    }
    EXPECT_EQ(g_progress[3].fraction, 1.0);
    EXPECT_EQ(g_progress[3].message, "所有数据处理完成！");
}

TEST_F(BatchMergeOpRoot, ListsDecideWhatRuns)
{
    EKBatchMergeOpRoot batch;
    batch.SetGetProgressInfoFunc(ZobTest::RecordProgress, 0);
    batch.Process();
    EXPECT_TRUE(g_progress.empty()) << "no lists, no report";

    batch.SetSrcPathArry(&m_sources);
    batch.SetSavePathArry(&m_saves);
    batch.Process();
    // Empty lists still give the closing report, unlike lists that were never set.
    ASSERT_EQ(g_progress.size(), 1u);
    EXPECT_EQ(g_progress[0].message, "所有数据处理完成！");

    g_progress.clear();
    MakeModels(3);
    // Leaves two save paths for three sources, so the batch stops when it reaches the third.
    m_saves.RemoveAt(2, 1);
    batch.Process();
    EXPECT_TRUE(Written(0));
    EXPECT_TRUE(Written(1));
    EXPECT_FALSE(Written(2));
    ASSERT_EQ(g_progress.size(), 2u) << "no final report after a missing save path";
}

// The callbacks below capture nothing, so they reach the batch and the model count through these
// globals.
EKBatchMergeOpRoot* g_batch = nullptr;
int g_model = 0;

TEST_F(BatchMergeOpRoot, ACancelDuringTheSecondModelEndsTheBatch)
{
    MakeModels(3);
    EKBatchMergeOpRoot batch;
    g_batch = &batch;
    g_model = 0;
    batch.SetSrcPathArry(&m_sources);
    batch.SetSavePathArry(&m_saves);
    batch.SetGetProgressInfoFunc(
        [](int64_t, double, const EKString& message) {
            // Runs once as each model starts, so g_model is 2 exactly while the second one is
            // being merged.
            g_progress.push_back({0, 0.0, message.Str()});
            ++g_model;
        },
        0);
    batch.SetItemProgressInfoFunc(
        [](int64_t, double, const EKString&) {
            if (g_model == 2)
                g_batch->SetEscape(true);
        },
        0);
    batch.Process();
    EXPECT_TRUE(Written(0));
    // The cancelled model leaves no output, and the two reports checked below show that the
    // closing one is left out as well.
    EXPECT_FALSE(Written(1));
    EXPECT_FALSE(Written(2));
    ASSERT_EQ(g_progress.size(), 2u);
    EXPECT_EQ(g_progress.back().message, "正在处理第2个数据...");
}

TEST_F(BatchMergeOpRoot, CancelFromAnotherThreadIsSafe)
{
    MakeModels(3);
    EKBatchMergeOpRoot batch;
    batch.SetSrcPathArry(&m_sources);
    batch.SetSavePathArry(&m_saves);
    std::atomic<bool> done{false};
    // Sets the flag to false over and over while the batch reads it. That never asks for a cancel,
    // so all three models must still be written.
    std::thread canceller([&] {
        while (!done)
            batch.SetEscape(false);
    });
    batch.Process();
    done = true;
    // The thread uses batch and done by reference, so it has to end before they go out of scope.
    canceller.join();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(Written(i));

    // A copy shares the lists and runs on its own.
    EKBatchMergeOpRoot copy(batch);
    // The original had no report function, so the reports recorded from here on come from the copy
    // alone.
    copy.SetGetProgressInfoFunc(ZobTest::RecordProgress, 0);
    copy.Process();
    EXPECT_EQ(g_progress.back().message, "所有数据处理完成！");
}

} // namespace
