// Instance models: one model's meshes drawn at each of its placements.
#include <gtest/gtest.h>

#include "ekfeaturerenderer.h"
#include "ekgeomodel.h"
#include "ekspherecamera.h"
#include "boxmesh.h"
#include "globefeaturesgl.h"

using namespace EKC;
using namespace GlobeTest;

namespace {

// Places one red box mesh three times in an east-west line and checks both drawing and picking.
// Drawing is checked by counting separate red stretches along the middle pixel row. Picking must
// return the model's feature at the centre and no renderer half way to the next placement.
TEST_F(GlobeFeaturesGl, InstanceModelsDrawAndPickEveryPlacement)
{
    ASSERT_TRUE(Start(500.0));
    auto* model = new EKGeoInstanceModel;
    model->SetPosition(116.3, 39.9, 0.0);
    model->AddMesh(MakeBoxMesh(1, 1, 1, EKColor3(1.0f, 0.0f, 0.0f, 1.0f)));
    // Placements stand 60 m apart, far enough for ground to show between the boxes at scale 20;
    // boxes that touched would merge into one red run.
    for (double east : {-60.0, 0.0, 60.0}) {
        EKGeoInstanceModel::InstanceGeometry placement;
        placement.tx = east;
        placement.rz = 45.0;
        placement.sx = placement.sy = placement.sz = 20.0;
        model->AddInstance(placement);
    }
    EKFeature* feature = Add(model);
    RenderFrame();

    // Red runs along the row through the middle placement.
    const int row = m_nHeight / 2;
    int runs = 0;
    bool inside = false;
    for (int x = 0; x < m_nWidth; ++x) {
        const bool red = IsRed(Pixel(x, row));
        // A run is counted where red begins after a pixel that was not red, so its width does not
        // matter.
        runs += red && !inside ? 1 : 0;
        inside = red;
    }
    EXPECT_EQ(runs, 3);

    EKHitTestItem item;
    ASSERT_TRUE(Scene()->HitTest(EKPoint2i(m_nWidth / 2, row), item, false, true, true, false, 0));
    auto* renderer = dynamic_cast<EKFeatureRenderer*>(item.GetRenderer());
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->GetFeature(), feature);
    // Between the placements lies the ground.
    int gapX = 0, gapY = 0;
    const double kDeg = 3.14159265358979323846 / 180.0;
    // Turns 30 m into degrees of longitude. A degree at this latitude is the equatorial length
    // times cos 39.9, roughly 85 km, so the step is about 0.00035 degrees.
    const double east30 = 30.0 / (EKSphereCamera::EARTH_RADIUS * kDeg * std::cos(39.9 * kDeg));
    ASSERT_TRUE(ProjectToWidget(116.3 + east30, 39.9, 0.0, gapX, gapY));
    // Hitting the bare ground is allowed; the check fails when a hit also carries a renderer.
    EXPECT_FALSE(Scene()->HitTest(EKPoint2i(gapX, row), item, false, true, true, false, 0) && item.GetRenderer());
}

} // namespace
