// Page-LOD layers on the globe: nodes read on the loader's workers, emptied when unseen, and
// layers removed while their nodes are being read.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ekfeaturepagelod.h"
#include "ekfeaturepagelodnode.h"
#include "ekfile.h"
#include "eklayers.h"
#include "ekpagelodfeaturelayer.h"
#include "globetestdata.h"
#include "headlesswindow.h"
#include "pagelodcubeshook.h"

using namespace EKC;

namespace {

// A paged root: a red cube file close up (under 100 m), its own grey cube from afar.
const char* kRoot = "sphere 0 0 5 9\nmode 0\nrange 0 100 red.tlod\nrange 100 1e30 -\nchild 0 0 5 10 128 128 128\n";
const char* kRed = "cube 0 0 5 10 255 0 0\n";

class PageLODLoaderTest : public GlobeTest::GlobeDataFixture
{
protected:
    // Writes the root, the cube file and the model file naming the root, then adds the model to
    // the scene. The files must be there before AddLayer. Each call needs a folder of its own, or
    // it would overwrite the files of an earlier model. Null if the result is not a page-LOD
    // layer.
    EKPageLODFeatureLayer* AddModel(const std::string& folder, const std::string& root = kRoot)
    {
        WriteFile(folder + "/root.tlod", root);
        WriteFile(folder + "/red.tlod", kRed);
        const EKString zfp = WriteFile(folder + "/model.zfp", "<DataDefine><Position>116.3,39.9,0</Position>"
                                                              "<NodeList><Node>root.tlod</Node></NodeList>"
                                                              "</DataDefine>");
        return dynamic_cast<EKPageLODFeatureLayer*>(m_window.Scene()->GetLayers()->AddLayer(zfp, "", 0));
    }

    // Frames until nothing is queued, read or waiting, then one more.
    bool RenderUntilIdle()
    {
        // Frames drive the loading, so waiting without Render would get nowhere. The limit of 4000
        // passes with 2 ms sleeps, at least 8 s, turns a stuck loader into a failed test instead
        // of a hang.
        for (int i = 0; i < 4000; ++i)
        {
            m_window.window->Render();
            if (m_window.Scene()->IsLoaderIdle())
            {
                m_window.window->Render();
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

    static PageLODCubesHook* Hook()
    {
        // The plug-in is looked up on each call and is not there until a first model read has
        // brought it in, so this gives null before that.
        HINSTANCE module = EKFile::GetModuleHandleByName("TestPageLODCubes");
        auto hook = module ? (PageLODCubesHook * (*)()) dlsym(module, "PageLODCubesHookOf") : nullptr;
        return hook ? hook() : nullptr;
    }

    // Declared before m_window, so it exists before the window is made and is destroyed after it.
    ManualClock m_clock;
    HeadlessWindow m_window{400, 300};
};

TEST_F(PageLODLoaderTest, ChildrenLoadOnWorkersByDistanceAndUnloadWhenUnseen)
{
    EKPageLODFeatureLayer* layer = AddModel("m");
    ASSERT_NE(nullptr, layer);
    // This pointer stays good through the whole test: unloading empties the root node but does not
    // remove it from the model.
    EKFeaturePageLODNode* root = layer->GetFeaturePageLOD()->GetNodes()[0].get();

    // 1000 m falls in the root's second range, 100 to 1e30, and outside the first, 0 to 100.
    m_window.LookAt(116.3, 39.9, 1000.0);
    ASSERT_TRUE(RenderUntilIdle());
    ASSERT_TRUE(root->IsLoaded());
    ASSERT_NE(nullptr, Hook());
    const int reads = Hook()->reads();
    EXPECT_NE(std::this_thread::get_id(), Hook()->lastReader());
    EXPECT_EQ(EKFeaturePageLODNode::EKNT_PAGEDLOD, root->GetNodeType());
    // The slot's node exists with its path as soon as the root is read; only its file is left for
    // later.
    ASSERT_NE(nullptr, root->GetSlotChild(0));
    EXPECT_EQ(PathOf("m/red.tlod"), root->GetSlotChild(0)->GetDataPath());
    // From afar the close-up file is not read.
    EXPECT_EQ(EKFeaturePageLODNode::EKLS_NONE, root->GetSlotChild(0)->GetLoadStatus());
    // The second slot's cube stands in the root file itself, so it is there without another read.
    EXPECT_EQ(1, root->GetSlotChild(1)->GetRenderElementList().GetCount());

    // 50 m falls in the first range, so exactly one more file, red.tlod, has to be read.
    m_window.LookAt(116.3, 39.9, 50.0);
    ASSERT_TRUE(RenderUntilIdle());
    EKFeaturePageLODNode* red = root->GetSlotChild(0);
    EXPECT_TRUE(red->IsLoaded());
    EXPECT_EQ(1, red->GetRenderElementList().GetCount());
    EXPECT_EQ(reads + 1, Hook()->reads());
    EXPECT_NE(std::this_thread::get_id(), Hook()->lastReader());
    // Every read saw the model its node belongs to.
    const std::vector<const EKFeaturePageLOD*> models = Hook()->models();
    ASSERT_GE(models.size(), 2u);
    for (size_t i = models.size() - 2; i < models.size(); ++i)
        EXPECT_EQ(layer->GetFeaturePageLOD(), models[i]);

    // Turned away: nothing is emptied before 30 s without being drawn, everything after.
    m_window.LookAt(-63.7, -39.9, 1000.0);
    struct Step
    {
        int64_t advance;
        bool loaded;
    };
    // The advances add up: 29000 ms is still short of the 30 s, and 2000 more make 31000, which is
    // past it.
    for (const Step& step : {Step{29000, true}, Step{2000, false}})
    {
        SCOPED_TRACE(step.advance);
        m_clock.Advance(step.advance);
        // Moving the clock makes nothing dirty, and the emptying happens in a drawn frame, so one
        // has to be asked for.
        m_window.window->Refresh();
        m_window.window->Render();
        EXPECT_EQ(step.loaded, root->IsLoaded());
        EXPECT_EQ(step.loaded, !root->GetChildList().empty());
    }

    // Looking again reads the files again.
    m_window.LookAt(116.3, 39.9, 50.0);
    ASSERT_TRUE(RenderUntilIdle());
    ASSERT_TRUE(root->IsLoaded());
    // Fetched anew, because the node that red pointed at went when the root's child list was
    // emptied.
    ASSERT_NE(nullptr, root->GetSlotChild(0));
    EXPECT_TRUE(root->GetSlotChild(0)->IsLoaded());
    // One read of red.tlod came before the unload, then the root and red.tlod were read again: 1 +
    // 2 = 3.
    EXPECT_EQ(reads + 3, Hook()->reads());
}

TEST_F(PageLODLoaderTest, RemovingOrReplacingAModelWaitsForItsRunningRead)
{
    m_window.LookAt(116.3, 39.9, 1000.0);
    // A first model read brings in the cube plug-in, whose hook holds the reads below.
    EKPageLODFeatureLayer* first = AddModel("first");
    ASSERT_NE(nullptr, first);
    ASSERT_TRUE(RenderUntilIdle());
    ASSERT_TRUE(m_window.Scene()->GetLayers()->RemoveLayer(first));
    ASSERT_NE(nullptr, Hook());
    struct Case
    {
        const char* name;
        bool remove;
    };
    for (const Case& c : {Case{"removed", true}, Case{"replaced", false}})
    {
        SCOPED_TRACE(c.name);
        // Set before the model is added, so that its very first read is caught.
        Hook()->hold(true);
        EKPageLODFeatureLayer* layer = AddModel(std::string("held_") + c.name);
        ASSERT_NE(nullptr, layer);
        // The key is kept rather than the model's address, since a new model could be given the
        // address of the freed one.
        const uint64_t oldKey = layer->GetFeaturePageLOD()->GetKey();
        for (int i = 0; i < 2000 && Hook()->held() == 0; ++i)
        {
            m_window.window->Render();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Only the root can be held: its children are not known until it has been read.
        ASSERT_EQ(1, Hook()->held());
        std::atomic<bool> released{false};
        // The main thread is about to block in the removal, so another thread has to let the read
        // go. It sets released before it lifts the hold: a removal that waits must find the flag
        // true, and one that returns early within the 50 ms finds it false.
        std::thread releaser([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            released = true;
            Hook()->hold(false);
        });
        if (c.remove)
            ASSERT_TRUE(m_window.Scene()->GetLayers()->RemoveLayer(layer));
        else
            layer->SetDataset(nullptr);
        // The read ended before the model went.
        EXPECT_TRUE(released);
        EXPECT_EQ(0, Hook()->active());
        releaser.join();
        ASSERT_TRUE(RenderUntilIdle());
        if (!c.remove)
        {
            // The layer stayed in the scene and got a new model in place of the old one.
            EXPECT_NE(oldKey, layer->GetFeaturePageLOD()->GetKey());
            m_window.Scene()->GetLayers()->RemoveLayer(layer);
        }
    }

    // A layer outside a scene replaces its model all the same.
    EKPageLODFeatureLayer bare(nullptr, "bare");
    const uint64_t before = bare.GetFeaturePageLOD()->GetKey();
    bare.SetDataset(nullptr);
    EXPECT_NE(before, bare.GetFeaturePageLOD()->GetKey());
}

TEST_F(PageLODLoaderTest, TheModelsBoxAndCountAreReadWhileWorkersWidenThem)
{
    std::string root = "sphere 0 0 5 50\nmode 0\n";
    // Each line is a file child whose range takes in any distance, so sixteen reads become due
    // together and several workers can widen the box at once.
    for (int i = 0; i < 16; ++i)
        root += "range 0 1e30 red.tlod\n";
    m_window.LookAt(116.3, 39.9, 300.0);
    EKPageLODFeatureLayer* layer = AddModel("box", root);
    ASSERT_NE(nullptr, layer);
    const EKFeaturePageLOD* model = layer->GetFeaturePageLOD();
    const int before = model->GetNodeCount();
    for (int i = 0; i < 4000 && !m_window.Scene()->IsLoaderIdle(); ++i)
    {
        m_window.window->Render();
        // Taken as one copy, so that both conditions look at the same moment. While the workers
        // are busy it must be either still empty or already complete in x, and the node count may
        // only grow.
        const EKBBox box = model->GetBBox();
        EXPECT_TRUE(box.IsEmpty() || box.GetMaximum().x == 1.0);
        EXPECT_GE(model->GetNodeCount(), before);
    }
    ASSERT_TRUE(RenderUntilIdle());
    EXPECT_EQ(before + 17, model->GetNodeCount());
    EXPECT_EQ(EKVec3d(1, 1, 1), model->GetBBox().GetMaximum());
}

TEST_F(PageLODLoaderTest, HiddenLayersAndLayersOutsideTheirAltitudesLoadNothing)
{
    struct Case
    {
        const char* name;
        bool visible;
        double minAltitude;
        double maxAltitude;
        bool loads;
    };
    // A highest altitude of 0 means no upper limit, as the first row loads at 1000 m. At that
    // altitude a lowest of 5000 or a highest of 500 shuts the layer out, while 500 to 5000 lets it
    // in.
    const Case cases[] = {
        {"shown", true, 0.0, 0.0, true},
        {"hidden", false, 0.0, 0.0, false},
        {"below its lowest", true, 5000.0, 0.0, false},
        {"above its highest", true, 0.0, 500.0, false},
        {"within", true, 500.0, 5000.0, true},
    };
    m_window.LookAt(116.3, 39.9, 1000.0);
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EKPageLODFeatureLayer* layer = AddModel("alt" + std::to_string(n++));
        ASSERT_NE(nullptr, layer);
        // The limits are set before the first frame, so a layer that must not load has had no
        // chance to ask for its nodes.
        layer->SetVisible(c.visible);
        layer->SetMinVisibleAltitude(c.minAltitude);
        layer->SetMaxVisibleAltitude(c.maxAltitude);
        // Waiting until idle also matters for the rows that load nothing: it rules out a read that
        // is merely late.
        ASSERT_TRUE(RenderUntilIdle());
        EXPECT_EQ(c.loads, layer->GetFeaturePageLOD()->GetNodes()[0]->IsLoaded());
        m_window.Scene()->GetLayers()->RemoveLayer(layer);
    }
}

TEST_F(PageLODLoaderTest, LayersRemovedWhileTheirNodesLoad)
{
    // Many file children, all in range at once.
    std::string root = "sphere 0 0 5 50\nmode 0\n";
    for (int i = 0; i < 24; ++i)
        root += "range 0 1e30 red.tlod\n";
    m_window.LookAt(116.3, 39.9, 300.0);
    // How far the reads have got at the removal differs from run to run, so three rounds give more
    // chances to hit an awkward moment.
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(round);
        EKPageLODFeatureLayer* kept = AddModel("kept" + std::to_string(round), root);
        // Both layers go through the same loader, so its work is mixed when one of them leaves;
        // the other must still get all its nodes.
        EKPageLODFeatureLayer* gone = AddModel("gone" + std::to_string(round), root);
        ASSERT_TRUE(kept && gone);
        // Frames until the roots are in and their children are being read, then remove one.
        for (int i = 0; i < 400 && !gone->GetFeaturePageLOD()->GetNodes()[0]->IsLoaded(); ++i)
        {
            m_window.window->Render();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // With the root in, one more frame asks for its 24 children, so the removal that follows
        // meets them queued or being read.
        m_window.window->Render();
        ASSERT_TRUE(m_window.Scene()->GetLayers()->RemoveLayer(gone));
        ASSERT_TRUE(RenderUntilIdle());
        EKFeaturePageLODNode* node = kept->GetFeaturePageLOD()->GetNodes()[0].get();
        ASSERT_TRUE(node->IsLoaded());
        // One child for each range line; a request lost along with the other layer's would leave a
        // child unloaded here.
        ASSERT_EQ(24u, node->GetChildList().size());
        for (const auto& child : node->GetChildList())
            EXPECT_TRUE(child->IsLoaded());
        m_window.Scene()->GetLayers()->RemoveLayer(kept);
    }
    // The scene itself goes while reads are under way.
    AddModel("last", root);
    // Two frames set the loading going and the test ends without waiting, so the fixture destroys
    // the window in the middle of it.
    m_window.window->Render();
    m_window.window->Render();
}

} // namespace
