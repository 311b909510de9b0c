// A skeleton's bone meshes drawn by the globe frame, placed like a model, on the real OpenGL device.
#include <gtest/gtest.h>

#include <cstdint>

#include "ekbone.h"
#include "ekglobe3dscene.h"
#include "ekrenderelement.h"
#include "ekrenderlists.h"
#include "ekskeletonanimationrenderer.h"
#include "ekstackedtransformelement.h"
#include "globeglwindow.h"

using namespace EKC;

namespace {

// A red cube of side metres centred on the bone's origin.
EKRenderElement* MakeRedCube(double side)
{
    auto* cube = new EKRenderElement;
    cube->SetVertexNum(8);
    for (unsigned int i = 0; i < 8; ++i)
        cube->SetVertexValue(i, (i & 1 ? 0.5 : -0.5) * side, (i & 2 ? 0.5 : -0.5) * side,
                             (i & 4 ? 0.5 : -0.5) * side);
    const uint16_t faces[36] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    cube->m_bIndexed = 1;
    cube->SetIndexNum(36);
    for (unsigned int i = 0; i < 36; ++i)
        cube->SetIndexValue(i, faces[i]);
    cube->m_nPrimitiveType = 4;
    cube->m_nFrontFace = 1;
    cube->m_nRenderFlags = EKRenderElement::RF_CONSTANT_COLOR;
    cube->m_Color = EKColor3(1.0f, 0.0f, 0.0f, 1.0f);
    return cube;
}

bool IsRed(const EKColor3& c)
{
    return c.r > 0.7f && c.g < 0.3f && c.b < 0.3f;
}

class SkeletonGl : public GlobeTest::GlobeGlFixture
{
};

TEST_F(SkeletonGl, BoneMeshesAreDrawnWhereTheSkeletonStands)
{
    MakeWindow(400, 300);
    LookAt(116.3, 39.9, 500.0);
    ASSERT_TRUE(RenderUntilIdle());
    int cx = 0, cy = 0;
    ASSERT_TRUE(ProjectToWidget(116.3, 39.9, 0.0, cx, cy));
    ASSERT_FALSE(IsRed(Pixel(cx, cy)));

    // The cube hangs from a child bone moved 60 m east: the root stands at the position.
    auto* renderer = new EKSkeletonAnimationRenderer;
    renderer->SetPosition(EKPoint3d(116.3, 39.9, 0.0));
    renderer->SetAltitudeMode(2);
    renderer->m_pRootBone.reset(new EKBone);
    auto* bone = new EKBone;
    bone->addStackedTransform(new EKStackedTranslateElement(EKVec3d(60.0, 0.0, 0.0)));
    bone->GetRenderElementList().AddTail(MakeRedCube(40.0));
    renderer->m_pRootBone->addChild(bone);
    ASSERT_TRUE(Scene()->GetRendererList()->Add(renderer, true));
    RenderFrame();

    int ex = 0, ey = 0;
    ASSERT_TRUE(ProjectToWidget(116.3 + 60.0 / (111319.49 * 0.7660), 39.9, 0.0, ex, ey));
    EXPECT_TRUE(IsRed(Pixel(ex, ey))) << ex << "," << ey;
    EXPECT_FALSE(IsRed(Pixel(cx, cy))) << "the bone's move is applied";

    // Scale and rotation place the skeleton as a model: turned 180° about z the cube is west.
    renderer->SetRotation(EKPoint3d(0.0, 0.0, 180.0));
    RenderFrame();
    int wx = 0, wy = 0;
    ASSERT_TRUE(ProjectToWidget(116.3 - 60.0 / (111319.49 * 0.7660), 39.9, 0.0, wx, wy));
    EXPECT_TRUE(IsRed(Pixel(wx, wy))) << wx << "," << wy;
    EXPECT_FALSE(IsRed(Pixel(ex, ey)));

    renderer->SetVisible(false);
    RenderFrame();
    EXPECT_FALSE(IsRed(Pixel(wx, wy)));
}

} // namespace
