/*
 * Owns a scene engine and exposes its facade and refresh count; the destructor is defined where
 * SceneEngine is complete.
 */
#include "stylescenefixture.h"

#include "enginefixture.h"

#include "ekglobe3dscene.h"

namespace StylePageTest {

SceneFixture::SceneFixture()
    : m_pSceneEngine(std::make_unique<EngineTest::SceneEngine>())
    , engine(&m_pSceneEngine->engine)
{
}

SceneFixture::~SceneFixture() = default;

int SceneFixture::Refreshes() const
{
    return engine->window->GetRefreshCount();
}

} // namespace StylePageTest
