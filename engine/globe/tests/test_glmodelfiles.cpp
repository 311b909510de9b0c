// Models that only name a file: read off the GUI thread, then drawn.
#include <gtest/gtest.h>

#include <fstream>

#include "ekfeaturelayer.h"
#include "ekfeaturerenderer.h"
#include "ekgeomodel.h"
#include "eklayers.h"
#include "ekmodelfileloader.h"
#include "boxmesh.h"
#include "globefeaturesgl.h"

using namespace EKC;
using namespace GlobeTest;

namespace {

// Draws models that carry just a file path and judges the outcome by pixels, the geometry's loaded
// flag, the loader's idle state and the log. A test that needs a read under way holds the scene's
// loader, renders a frame so that the read is requested, and waits until the worker reports the
// job held. It then alters the scene, releases the hold and renders on until the result is in. The
// hold belongs to the scene's loader, so it has to be released before the scene goes down.
class GlobeModelFilesGl : public GlobeFeaturesGl
{
protected:
    void TearDown() override
    {
        // A failed ASSERT leaves the test body at once, possibly with the worker still held. The
        // window check covers a test that stopped before one was made.
        if (Window())
            Scene()->GetModelFileLoader()->SetHeld(false);
        GlobeFeaturesGl::TearDown();
    }

    // A 100 m box of the colour written as a gcm file.
    EKString WriteBox(const std::string& name, const EKColor3& colour) const
    {
        EKGeoModel box;
        box.AddMesh(MakeBoxMesh(100, 100, 100, colour));
        const EKString path = PathOf(name);
        // EXPECT is used because gtest's fatal checks need a function returning void. After a
        // failed save the test is marked failed but still gets the path.
        EXPECT_TRUE(box.SaveAsGCM(path));
        return path;
    }

    // A model at the view's centre that names only the file.
    static EKGeoModel* ModelOf(const EKString& path)
    {
        // The raw pointer is passed straight on to Add or SetGeometryDirectly; no test deletes it.
        auto* model = new EKGeoModel;
        model->SetPosition(116.3, 39.9, 0.0);
        model->SetFilePath(path);
        return model;
    }

    // Pixels of the predicate around the view's centre.
    int AtCentre(const std::function<bool(const EKColor3&)>& test) const
    {
        // The square is 40 pixels wide and high, about 1600 pixels, so the tests' threshold of 100
        // asks for a clear patch and not for full cover.
        return CountIf(m_nWidth / 2 - 20, m_nHeight / 2 - 20, m_nWidth / 2 + 20, m_nHeight / 2 + 20, test);
    }

    // Waits until the held worker took its job.
    bool WaitHeld(int count)
    {
        // Polls for up to 2000 sleeps of 1 ms, then reads the count again, so a worker that takes
        // no job gives false instead of a hang.
        for (int i = 0; i < 2000 && Scene()->GetModelFileLoader()->GetHeldCount() < count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return Scene()->GetModelFileLoader()->GetHeldCount() >= count;
    }

    static int LogLinesWith(const EKString& text)
    {
        const std::string log = ReadFile(EKString(qgetenv("APPDATA").constData()) + "/Orvanta/LogFile/Engine.log");
        int count = 0;
        // Counts occurrences of the text, so a line that names it twice adds two.
        for (size_t at = log.find(text.Cstr()); at != std::string::npos; at = log.find(text.Cstr(), at + 1))
            ++count;
        return count;
    }
};

TEST_F(GlobeModelFilesGl, AGcmFileIsDrawnOnceReadAndNotBefore)
{
    ASSERT_TRUE(Start(1000.0));
    EKModelFileLoader* loader = Scene()->GetModelFileLoader();
    loader->SetHeld(true);
    EKFeature* feature = Add(ModelOf(WriteBox("red.gcm", EKColor3(1.0f, 0.0f, 0.0f, 1.0f))));
    RenderFrame();
    ASSERT_TRUE(WaitHeld(1));
    // The first frame requested the read; this one shows what is drawn while the read is pending.
    // The scene must also report itself busy, or RenderUntilIdle could return before the model
    // arrives.
    RenderFrame();
    EXPECT_EQ(AtCentre(IsRed), 0);
    EXPECT_FALSE(Scene()->IsLoaderIdle());
    EXPECT_FALSE(feature->GetGeometry()->IsAsynLoaded());

    loader->SetHeld(false);
    ASSERT_TRUE(RenderUntilIdle());
    EXPECT_GT(AtCentre(IsRed), 100);
    EXPECT_TRUE(feature->GetGeometry()->IsAsynLoaded());
}

TEST_F(GlobeModelFilesGl, AChangedPathWinsOverTheReadUnderWay)
{
    ASSERT_TRUE(Start(1000.0));
    const EKString red = WriteBox("red.gcm", EKColor3(1.0f, 0.0f, 0.0f, 1.0f));
    const EKString blue = WriteBox("blue.gcm", EKColor3(0.0f, 0.0f, 1.0f, 1.0f));
    EKModelFileLoader* loader = Scene()->GetModelFileLoader();
    loader->SetHeld(true);
    EKFeature* feature = Add(ModelOf(red));
    RenderFrame();
    ASSERT_TRUE(WaitHeld(1));
    // The read of the red file is still held here. The next frame has to request the blue one as
    // well, which is why the held count must reach 2 before both are let go.
    static_cast<EKGeoModel*>(feature->GetGeometry())->SetFilePath(blue);
    RenderFrame();
    ASSERT_TRUE(WaitHeld(2));
    loader->SetHeld(false);
    const auto start = std::chrono::steady_clock::now();
    int redFrames = 0;
    // Red is looked for after every frame, because a stale result could show briefly and be
    // replaced before the loader is idle. The time limit keeps a stuck loader from hanging the
    // test.
    do {
        RenderFrame();
        redFrames += AtCentre(IsRed) > 0 ? 1 : 0;
    } while (!Scene()->IsLoaderIdle() && std::chrono::steady_clock::now() - start < std::chrono::seconds(20));
    RenderFrame();
    EXPECT_EQ(redFrames, 0);
    EXPECT_EQ(AtCentre(IsRed), 0);
    EXPECT_GT(AtCentre(IsBlue), 100);
}

TEST_F(GlobeModelFilesGl, TheRendererCopyGetsTheMeshesToo)
{
    ASSERT_TRUE(Start(1000.0));
    EKFeature* feature = Add(ModelOf(WriteBox("red.gcm", EKColor3(1.0f, 0.0f, 0.0f, 1.0f))));
    auto* renderer = Scene()->GetMemoryLayer()->FindRenderer(feature);
    ASSERT_NE(renderer, nullptr);
    // Set before the first frame, so the result of the read has to reach both the renderer's
    // geometry and the feature's; the flags are checked on each.
    renderer->SetGeometryCopy(feature->GetGeometry());
    ASSERT_TRUE(RenderUntilIdle());
    EXPECT_GT(AtCentre(IsRed), 100);
    EXPECT_TRUE(renderer->GetGeometry()->IsAsynLoaded());
    EXPECT_TRUE(feature->GetGeometry()->IsAsynLoaded());
}

TEST_F(GlobeModelFilesGl, RemovingTheLayerDuringAReadDropsIt)
{
    ASSERT_TRUE(Start(1000.0));
    auto* layer = dynamic_cast<EKFeatureLayer*>(
        Scene()->GetLayers()->AddLayer(WriteFile("models.fakevec", "feature one\n"), "", 0));
    ASSERT_NE(layer, nullptr);
    EKModelFileLoader* loader = Scene()->GetModelFileLoader();
    loader->SetHeld(true);
    auto* feature = new EKFeature;
    feature->SetGeometryDirectly(ModelOf(WriteBox("red.gcm", EKColor3(1.0f, 0.0f, 0.0f, 1.0f))));
    ASSERT_TRUE(layer->AddFeature(feature));
    RenderFrame();
    ASSERT_TRUE(WaitHeld(1));
    // The read is still held when its layer goes. From here on the test uses neither the layer nor
    // the feature, just the scene.
    ASSERT_TRUE(Scene()->GetLayers()->RemoveLayer(layer));
    loader->SetHeld(false);
    ASSERT_TRUE(RenderUntilIdle());
    EXPECT_EQ(AtCentre(IsRed), 0);
}

TEST_F(GlobeModelFilesGl, AMissingFileDrawsNothingAndLogsOnce)
{
    ASSERT_TRUE(Start(1000.0));
    const EKString missing = PathOf("missing.gcm");
    Add(ModelOf(missing));
    ASSERT_TRUE(RenderUntilIdle());
    // Further frames after the loader is idle would expose a retry: it would make the loader busy
    // again or write the path to the log a second time.
    for (int i = 0; i < 3; ++i)
        RenderFrame();
    EXPECT_TRUE(Scene()->IsLoaderIdle());
    EXPECT_FALSE(ChangedBox(m_Ground, 0, 0, m_nWidth, m_nHeight).right > 0);
    EXPECT_EQ(LogLinesWith(missing), 1);
}

TEST_F(GlobeModelFilesGl, OtherFormatsComeThroughTheirPlugin)
{
    ASSERT_TRUE(Start(1000.0));
    // A pyramid without a base: four triangles join the corners at ±50 to an apex 50 high, which
    // covers the centre when seen from above. The green expected below is named in the first line
    // of the text.
    const EKString path = WriteFile("box.obj", "# colour 0 255 0\n"
                                               "v -50 -50 0\nv 50 -50 0\nv 50 50 0\nv -50 50 0\nv 0 0 50\n"
                                               "f 1 2 5\nf 2 3 5\nf 3 4 5\nf 4 1 5\n");
    Add(ModelOf(path));
    ASSERT_TRUE(RenderUntilIdle());
    EXPECT_GT(AtCentre(IsGreen), 100);
}

} // namespace
