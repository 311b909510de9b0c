// Rectifies 1,000 polylines of 1,000 vertices at orders 1 and 3 and transforms the same
// coordinates with GDAL's GCP transformer fitted to the same control points; prints vertices per
// second of processor time and our time / GDAL's (ours also builds new geometries and a dataset).
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

#include <gdal_alg.h>

#include "ekfeature.h"
#include "ekfeaturearray.h"
#include "ekfeaturedataset.h"
#include "ekfeaturelist.h"
#include "ekgeopolyline3d.h"
#include "ekmemorydataset.h"
#include "ekrectify.h"
#include "ekvectorsource.h"

using namespace EKC;

namespace {

const int kLines = 1000;
const int kVertices = 1000;

double CpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

double Vertex(int line, int i, bool y)
{
    return y ? 4000000.0 + line * 10.0 + (i % 7) : 500000.0 + i * 2.0 + line * 0.5;
}

std::unique_ptr<EKFeatureDataset> MakeDataset()
{
    std::unique_ptr<EKFeatureDataset> dataset(new EKMemoryDataset);
    dataset->GetVectorSource()->AddFeatures(EKFeatureArray());
    std::vector<EKPoint3d> points(kVertices);
    for (int line = 0; line < kLines; ++line) {
        for (int i = 0; i < kVertices; ++i)
            points[i] = EKPoint3d(Vertex(line, i, false), Vertex(line, i, true), 0.0);
        auto* geometry = new EKGeoPolyline3D;
        geometry->AddSub(points.data(), kVertices);
        auto* feature = new EKFeature;
        feature->SetGeometryDirectly(geometry);
        dataset->GetAllFeature()->AddTail(feature, true);
    }
    return dataset;
}

} // namespace

int main()
{
    // Twelve control points over the data's extent, a gentle warp between them.
    std::vector<GDAL_GCP> gcps(12);
    EKArray<EKPoint2d> origins, targets;
    for (int i = 0; i < 12; ++i) {
        const double x = 500000.0 + (i % 4) * 700.0 + (i * 37 % 11) * 10.0;
        const double y = 4000000.0 + (i / 4) * 5000.0 + (i * 53 % 13) * 20.0;
        const double tx = x * 1.0001 + 0.00002 * (y - 4000000.0) + 300.0;
        const double ty = y * 0.9999 - 0.00003 * (x - 500000.0) - 120.0;
        origins.Add(EKPoint2d(x, y));
        targets.Add(EKPoint2d(tx, ty));
        gcps[i] = GDAL_GCP{const_cast<char*>(""), const_cast<char*>(""), x, y, tx, ty, 0.0};
    }
    const double vertices = double(kLines) * kVertices;
    int failures = 0;
    for (int order : {1, 3}) {
        auto dataset = MakeDataset();
        EKRectify rectify;
        rectify.SetOriginGCP(origins);
        rectify.SetTargetGCP(targets);
        double start = CpuSeconds();
        std::unique_ptr<EKFeatureDataset> result(rectify.RectifyVector(dataset.get(), order));
        const double ours = CpuSeconds() - start;
        if (!result) {
            std::printf("order %d: the fit failed\n", order);
            ++failures;
            continue;
        }

        std::vector<double> xs(kVertices), ys(kVertices), zs(kVertices);
        std::vector<int> ok(kVertices);
        start = CpuSeconds();
        void* transformer = GDALCreateGCPTransformer((int)gcps.size(), gcps.data(), order, FALSE);
        for (int line = 0; line < kLines && transformer; ++line) {
            for (int i = 0; i < kVertices; ++i) {
                xs[i] = Vertex(line, i, false);
                ys[i] = Vertex(line, i, true);
                zs[i] = 0.0;
            }
            GDALGCPTransform(transformer, FALSE, kVertices, xs.data(), ys.data(), zs.data(), ok.data());
        }
        const double gdal = CpuSeconds() - start;
        if (transformer)
            GDALDestroyGCPTransformer(transformer);
        std::printf("order %d: ours %.3f s (%.3g vertices/s), GDAL %.3f s (%.3g vertices/s), ratio %.2f\n", order,
                    ours, vertices / ours, gdal, vertices / gdal, ours / gdal);
    }
    return failures ? 1 : 0;
}
