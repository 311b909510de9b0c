// A started engine facade on the fake render device with a fresh application-data folder.
#pragma once

#include "engine/kvrengine.h"

#include "ekglobe3dwindow.h"
#include "tempappdata.h"
#include "testgraphicsdevice.h"

#include <gtest/gtest.h>

#include <memory>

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

    // The facade hands its window to the process for good; tests release it themselves.
    void TearDown() override
    {
        delete engine.window;
        engine.window = nullptr;
        engine.scene = nullptr;
    }

    std::unique_ptr<TestSupport::TempAppData> m_pAppData;
    KVR::KVREngine engine;
};
