// Engine facades on the fake render device with a fresh application-data folder: a started one,
// and one that was never started but holds a window, a scene and the program's plug-ins.
#pragma once

#include "engine/kvrengine.h"

#include "ekfile.h"
#include "ekglobe3dwindow.h"
#include "ekpluginmanager.h"
#include "ekworkspace.h"
#include "tempappdata.h"
#include "testgraphicsdevice.h"

#include <gtest/gtest.h>

#include <memory>

namespace EngineTest {

// The facade hands its window to the process for good; tests release it themselves.
inline void ReleaseWindow(KVR::KVREngine& engine)
{
    delete engine.window;
    engine.window = nullptr;
    engine.scene = nullptr;
}

// A facade that was never started, whose window and scene are set to an 800x600 globe window
// over the fake device with one full viewport. Plug-ins load from "<program folder>/plugins/".
class SceneEngine
{
public:
    SceneEngine()
    {
        GDTest::UseFakeGraphicsDevice();
        EKC::EKWorkSpace::Instance()->SetGraphicsDeviceType(1);
        EKC::m_gPluginManager.SetPluginDir(EKC::EKFile::GetAppPath() + "plugins/");
        engine.window = new EKC::EKGlobe3DWindow(0);
        engine.window->AttachWorkSpace(EKC::EKWorkSpace::Instance());
        engine.scene = engine.window->GetGlobe3DScene();
        engine.window->AddViewport(0.0, 0.0, 1.0, 1.0, 0);
        engine.window->OnSize(800, 600);
    }
    ~SceneEngine() { ReleaseWindow(engine); }

    SceneEngine(const SceneEngine&) = delete;
    SceneEngine& operator=(const SceneEngine&) = delete;

    TestSupport::TempAppData appData;
    KVR::KVREngine engine;
};

// A test on a SceneEngine: `engine` is the facade, `scene` its globe scene.
class SceneTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_NE(scene, nullptr); }

    SceneEngine sceneEngine;
    KVR::KVREngine& engine = sceneEngine.engine;
    EKC::EKGlobe3DScene* scene = sceneEngine.engine.scene;
};

} // namespace EngineTest

class StartedEngine : public testing::Test
{
protected:
    void SetUp() override
    {
        GDTest::UseFakeGraphicsDevice();
        m_pAppData = std::make_unique<TestSupport::TempAppData>();
        ASSERT_TRUE(engine.Init(0));
        engine.window->OnSize(800, 600);
    }

    void TearDown() override { EngineTest::ReleaseWindow(engine); }

    std::unique_ptr<TestSupport::TempAppData> m_pAppData;
    KVR::KVREngine engine;
};
