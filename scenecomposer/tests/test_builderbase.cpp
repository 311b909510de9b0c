// The builder base: the cancel flag and the progress callback contract, through the importer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ekbuilderdataprocessor.h"
#include "ekrasterimporter.h"

using namespace EKC;

namespace {

// Checks the cancel flag and the progress arithmetic of the builders without running a build.
// InitSendProcess sets the total and the message, and IncSendProcessMsg adds to the count and
// reports count / total. RecordProgress keeps each report in g_calls, which outlives a test and so
// is cleared at the start of those that use it.
struct ProgressCall
{
    int64_t user;
    double fraction;
    std::string message;
};

std::vector<ProgressCall> g_calls;

void RecordProgress(int64_t user, double fraction, const EKString& message)
{
    g_calls.push_back({user, fraction, message.Cstr()});
}

} // namespace

TEST(ScCoreBuilderBase, EscapeStaysUntilCleared)
{
    EKBuilderDataProcessor builder;
    EXPECT_EQ(builder.IsEscape(), 0);
    builder.SetEscape(true);
    EXPECT_EQ(builder.IsEscape(), 1);
    builder.SetEscape(true);
    EXPECT_EQ(builder.IsEscape(), 1);
    builder.SetEscape(false);
    EXPECT_EQ(builder.IsEscape(), 0);

    builder.SetEscape(true);
    // The copy is made while the flag is set and must carry it over.
    EKBuilderDataProcessor copy(builder);
    EXPECT_EQ(copy.IsEscape(), 1);
}

TEST(ScCoreBuilderBase, ProgressWithoutCallbackAccumulatesAndLaterCallbackSeesIt)
{
    g_calls.clear();
    EKRasterImporter importer;
    importer.InitSendProcess(2000, "m");
    for (int i = 0; i < 1000; ++i)
        importer.IncSendProcessMsg(1);
    EXPECT_TRUE(g_calls.empty());

    importer.SetGetProgressInfoFunc(RecordProgress, 7);
    // Adding 0 forces a report without moving the count: 1000 of 2000 gives 0.5.
    importer.IncSendProcessMsg(0);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_DOUBLE_EQ(g_calls[0].fraction, 0.5);
    EXPECT_EQ(g_calls[0].message, "m");
}

TEST(ScCoreBuilderBase, CallbackUserValueIsTheTileCallbacks)
{
    g_calls.clear();
    EKRasterImporter importer;
    importer.SetGetProgressInfoFunc(RecordProgress, 7);
    importer.InitSendProcess(4, "step");
    importer.IncSendProcessMsg(1);
    // The null function is irrelevant here; 42 becomes the user value of later progress reports,
    // while the 7 given above never appears.
    importer.SetWriteTileToUserFunc(nullptr, 42);
    importer.IncSendProcessMsg(1);
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[0].user, 0);
    EXPECT_EQ(g_calls[1].user, 42);
    EXPECT_DOUBLE_EQ(g_calls[1].fraction, 0.5);
}
