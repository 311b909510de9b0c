/*
 * Looks up plug-ins by category and file extension through the global manager, using libraries
 * from a test folder, and checks which one answers, who owns the object and what happens on a
 * miss. The fixture sets the folder before each test and resets it afterwards, because the manager
 * is shared by the whole process. A found plug-in belongs to the caller, so the tests put it in a
 * unique_ptr, and a counter exported by the fake library shows whether objects are left over. The
 * last test covers the cache size manager and uses an instance of its own.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "enginelog.h"
#include "ekfile.h"
#include "ekpluginmanager.h"
#include "ekrawdatatypecachemanager.h"
#include "tempappdata.h"

using EKC::EKFile;
using EKC::EKPlugin;
using EKC::EKString;
using EKC::m_gPluginManager;

namespace {

EKString TestPluginDir()
{
    // The trailing slash matters, as file and folder names are appended directly.
    return EKFile::GetAppPath() + "testplugins/";
}

// Points the global manager at the test plug-ins and back at the default folder afterwards.
class PluginManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { m_gPluginManager.SetPluginDir(TestPluginDir()); }
    void TearDown() override { m_gPluginManager.SetPluginDir(""); }

    // Live FakeTestPlugin objects, read from the already loaded library.
    static int FakeLiveCount()
    {
        const std::string path = (TestPluginDir() + "libTestFakePlugin.so").Cstr();
        // RTLD_NOLOAD gives a handle only if the library is already in the process, so counting
        // never loads it. -1 therefore means not loaded or no counter, which differs from 0 live
        // objects.
        void* pHandle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (!pHandle)
            return -1;
        auto count = (int (*)())dlsym(pHandle, "FakeTestPluginLiveCount");
        const int n = count ? count() : -1;
        // A successful dlopen adds a reference even with RTLD_NOLOAD; this gives it back.
        dlclose(pHandle);
        return n;
    }
};

TEST_F(PluginManagerTest, EachCallGivesANewObjectDeletedThroughTheBase)
{
    // The two spellings of the extension also show that case does not matter.
    std::unique_ptr<EKPlugin> first(m_gPluginManager.FindPluginByExt("AccessorPlugin", ".FAKE"));
    std::unique_ptr<EKPlugin> second(m_gPluginManager.FindPluginByExt("AccessorPlugin", ".fake"));
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->GetPuginName(), "FakeTestPlugin");
    EXPECT_EQ(first->GetPluginType(), EKPlugin::FeatureDataAccessorPlugin);
    EXPECT_TRUE(first->IsFeatureDataAccessorPlugin());
    EXPECT_FALSE(first->IsVectorSourcePlugin());
    EXPECT_FALSE(first->IsRasterSourcePlugin());
    EXPECT_FALSE(first->IsDataSourcePlugin());

    // The probe made while scanning is gone; only the two handed out live.
    EXPECT_EQ(FakeLiveCount(), 2);
    // Deletes through an EKPlugin pointer; the count falls only if the derived object is really
    // destroyed.
    first.reset();
    EXPECT_EQ(FakeLiveCount(), 1);
    second.reset();
    EXPECT_EQ(FakeLiveCount(), 0);
}

TEST_F(PluginManagerTest, MatchesOwnListsFirstThenTheRoutingTable)
{
    struct Case
    {
        const char* ext;
        const char* expected; // plug-in name, null for none
    };
    // .dxf tells the two stages apart: both the fake's own list and the routing table know it, and
    // the fake must win.
    const Case cases[] = {
        {".shp", "RoutedTestPlugin"},   // routed by the library's name
        {".SHP", "RoutedTestPlugin"},
        {"geojson", "RoutedTestPlugin"}, // dot optional
        {".dxf", "FakeTestPlugin"},     // routed to GdalVectorPlugin too, but listed by the fake
        {".fake", "FakeTestPlugin"},
        {".tif", nullptr},              // routed to a library that is not there
        {".xyz", nullptr},
        {"", nullptr},                  // never matches the fake's empty entry
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.ext);
        // Frees the object at the end of each round, also when the loop continues early.
        std::unique_ptr<EKPlugin> plugin(m_gPluginManager.FindPluginByExt("AccessorPlugin", c.ext));
        if (!c.expected)
        {
            EXPECT_FALSE(plugin);
            continue;
        }
        ASSERT_TRUE(plugin);
        EXPECT_EQ(plugin->GetPuginName(), c.expected);
    }

    std::unique_ptr<EKPlugin> routed(m_gPluginManager.FindPluginByExt("AccessorPlugin", ".shp"));
    ASSERT_TRUE(routed);
    EXPECT_TRUE(routed->IsVectorSourcePlugin());
    EXPECT_EQ(routed->GetPluginType(), EKPlugin::VectorSourcePlugin);
    // The routed plug-in lists no extensions itself, so .shp can only have reached it through the
    // table.
    EXPECT_EQ(routed->m_aExtNames.GetSize(), 0);
}

TEST_F(PluginManagerTest, UnknownCategoryOrExtensionGivesNullAndALogLine)
{
    TestSupport::TempAppData appData;
    EXPECT_EQ(m_gPluginManager.FindPluginByExt("Other", ".fake"), nullptr);
    EXPECT_EQ(m_gPluginManager.FindPluginByExt("AccessorPlugin", ".xyz"), nullptr);

    const std::string log = TestSupport::EngineLogText();
    // The quotes are part of the search, so the log must show the rejected value exactly as it was
    // passed.
    EXPECT_NE(log.find("\"Other\""), std::string::npos) << log;
    EXPECT_NE(log.find("\".xyz\""), std::string::npos) << log;
}

TEST_F(PluginManagerTest, AnEmptyOrMissingFolderServesNothing)
{
    m_gPluginManager.SetPluginDir(TestPluginDir() + "missing/");
    // SetUp had chosen a folder that serves .fake, so null shows that the new folder replaces the
    // old one.
    EXPECT_EQ(m_gPluginManager.FindPluginByExt("AccessorPlugin", ".fake"), nullptr);
    // Back to the test folder: the next lookup scans again.
    m_gPluginManager.SetPluginDir(TestPluginDir());
    std::unique_ptr<EKPlugin> plugin(m_gPluginManager.FindPluginByExt("AccessorPlugin", ".fake"));
    EXPECT_TRUE(plugin);
}

TEST_F(PluginManagerTest, ThreadsScanningAndFindingAtOnceEachGetTheirOwnObjects)
{
    const int nThreads = 8;
    // 25 lookups for each of the two extensions per thread. SetUp has just set the folder, so the
    // first scan falls into the middle of the race.
    const int nRounds = 50;
    std::vector<int> found(nThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < nThreads; ++t)
    {
        // nRounds needs no capture, being a const int with a constant value. Each thread counts in
        // its own element of found.
        threads.emplace_back([t, &found] {
            for (int i = 0; i < nRounds; ++i)
            {
                std::unique_ptr<EKPlugin> plugin(m_gPluginManager.FindPluginByExt("AccessorPlugin", i % 2 ? ".fake" : ".shp"));
                if (plugin)
                    ++found[t];
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < nThreads; ++t)
        EXPECT_EQ(found[t], nRounds) << "thread " << t;
    // Zero covers the objects handed to the threads and also any probe made while scanning.
    EXPECT_EQ(FakeLiveCount(), 0);
}

TEST(RawDataTypeCacheManagerTest, BudgetsByTypeAndClearHandlers)
{
    EKC::EKRawDataTypeCacheManager manager;
    EXPECT_EQ(manager.GetCacheMaxSize(0), 1024.0);
    EXPECT_EQ(manager.GetCacheMaxSize(5), 0.0);

    // The viewer passes gigabytes x 1024.
    manager.SetCacheMaxSize(0, 1.5f * 1024);
    EXPECT_EQ(manager.GetCacheMaxSize(0), 1536.0);
    // Negative, NaN and infinite sizes are ignored, and the last good value of 1536 stays.
    for (double bad : {-1.0, std::nan(""), HUGE_VAL})
        manager.SetCacheMaxSize(0, bad);
    EXPECT_EQ(manager.GetCacheMaxSize(0), 1536.0);

    int nCleared = 0;
    const int id = manager.AddClearHandler([&nCleared] { ++nCleared; });
    EXPECT_GT(id, 0);
    manager.ClearAllCache();
    EXPECT_EQ(nCleared, 1);
    // The id is the only way to name a handler again. After removal another clear must leave the
    // count at 1.
    manager.RemoveClearHandler(id);
    manager.ClearAllCache();
    EXPECT_EQ(nCleared, 1);

    // The global instance still has its default, so the 1536 set above belongs to the local
    // manager alone.
    EXPECT_EQ(EKC::m_gRawDataTypeCacheManager.GetCacheMaxSize(0), 1024.0);
}

} // namespace
