// Point shapefiles and timing for the viewer benchmarks.
#pragma once

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <QString>

#include <chrono>
#include <functional>

namespace ViewerBench {

// Gives the benchmarks a millisecond reading from the steady clock, which system time changes do
// not affect, and a writer that creates point layers of a chosen size through GDAL.
inline double MsSince(const std::chrono::steady_clock::time_point& start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// nPoints points on a grid 250 wide east of Beijing, two text fields each ("name" from nameOf,
// "p<i>" by default); no ".prj".
inline bool WritePointShapefile(const QString& path, int nPoints,
                                const std::function<QString(int)>& nameOf = [](int i) { return QString("p%1").arg(i); })
{
    GDALAllRegister();
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("ESRI Shapefile");
    GDALDataset* dataset = driver ? driver->Create(path.toUtf8().constData(), 0, 0, 0, GDT_Unknown, nullptr) : nullptr;
    if (!dataset)
        return false;
    OGRLayer* layer = dataset->CreateLayer("points", nullptr, wkbPoint, nullptr);
    OGRFieldDefn name("name", OFTString);
    OGRFieldDefn kind("kind", OFTString);
    // From here on ok stops the work at the first failure, yet the dataset is still closed below.
    bool ok = layer && layer->CreateField(&name) == OGRERR_NONE && layer->CreateField(&kind) == OGRERR_NONE;
    for (int i = 0; ok && i < nPoints; ++i) {
        OGRFeature* feature = OGRFeature::CreateFeature(layer->GetLayerDefn());
        // Column is i % 250 and row is i / 250: point 503 lies in column 3, row 2, at 116.012,
        // 39.008.
        OGRPoint point(116.0 + (i % 250) * 0.004, 39.0 + (i / 250) * 0.004);
        feature->SetGeometry(&point);
        feature->SetField(0, nameOf(i).toUtf8().constData());
        feature->SetField(1, i % 2 ? "odd" : "even");
        ok = layer->CreateFeature(feature) == OGRERR_NONE;
        // The layer's CreateFeature does not take ownership, so each feature is freed here, even
        // after a failed write.
        OGRFeature::DestroyFeature(feature);
    }
    // Closing flushes the files to disk; readers must wait until then.
    GDALClose(dataset);
    return ok;
}

} // namespace ViewerBench
