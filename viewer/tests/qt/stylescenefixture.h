// A never-started engine facade with a real window and scene over the fake render device, for
// the style page tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>

namespace EngineTest {
class SceneEngine;
}
namespace KVR {
class KVREngine;
}

namespace StylePageTest {

// A test on a never-started engine facade whose window and scene are real, over the fake
// render device, with the scene's refreshes counted. The device's headers stay in the
// .cpp: they name a line type enum that clashes with the line style's.
class SceneFixture : public testing::Test
{
protected:
    SceneFixture();
    ~SceneFixture() override;

    int Refreshes() const;

    std::unique_ptr<EngineTest::SceneEngine> m_pSceneEngine;
    KVR::KVREngine* engine;
};

} // namespace StylePageTest
