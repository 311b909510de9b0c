// A 100 m square over a terrain of 40 m in its west half and 60 m in its east half, so the
// analyses' sampled extremes are exactly 40 and 60.
#pragma once

#include "operatefixture.h"

#include "analyticterrain.h"
#include "ekggrid.h"
#include "ekrenderargs.h"

class TwoHeightSquareTest : public OperateTest::OperateFixture
{
protected:
    void SetUp() override
    {
        OperateFixture::SetUp();
        scene->GetRenderArgs()->GetGGrid()->SetHeightProvider(
            AnalyticTerrain::Of([](double east) { return east < 50.0 ? 40.0 : 60.0; }));
        const EKC::EKPoint3d points[] = {AnalyticTerrain::At(0, 0), AnalyticTerrain::At(100, 0),
                                         AnalyticTerrain::At(100, 100), AnalyticTerrain::At(0, 100),
                                         AnalyticTerrain::At(0, 0)};
        square.Make(points, 5);
    }

    EKC::EKGeoPolygon3D square;
};
