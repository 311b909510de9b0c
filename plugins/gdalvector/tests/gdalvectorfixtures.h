// Vector files written with OGR for the plug-in's tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include "ekgdalenv.h"
#include "testfiles.h"

namespace GdalVectorTest {

// Creates one dataset with the driver, lets fill add layers and features, and closes it.
inline bool WriteVector(const std::string& driver, const std::string& path,
                        const std::function<void(GDALDataset*)>& fill)
{
    EKC::EKGdalEnv::Init();
    GDALDriver* pDriver = GetGDALDriverManager()->GetDriverByName(driver.c_str());
    if (!pDriver)
        return false;
    GDALDataset* pDS = pDriver->Create(path.c_str(), 0, 0, 0, GDT_Unknown, nullptr);
    if (!pDS)
        return false;
    fill(pDS);
    GDALClose(pDS);
    return true;
}

// Adds a feature with the WKT geometry; returns it for more fields before it is stored.
inline void AddFeature(OGRLayer* pLayer, const char* wkt, const std::function<void(OGRFeature*)>& set = {})
{
    OGRFeature* pFeature = OGRFeature::CreateFeature(pLayer->GetLayerDefn());
    if (wkt)
    {
        OGRGeometry* pGeometry = nullptr;
        OGRGeometryFactory::createFromWkt(wkt, nullptr, &pGeometry);
        pFeature->SetGeometryDirectly(pGeometry);
    }
    if (set)
        set(pFeature);
    EXPECT_EQ(pLayer->CreateFeature(pFeature), OGRERR_NONE);
    OGRFeature::DestroyFeature(pFeature);
}

// Writes text as the whole file; false when it cannot be written.
inline bool WriteText(const std::string& path, const std::string& text)
{
    return TestSupport::WriteFile(QString::fromStdString(path), QByteArray::fromStdString(text));
}

// Cuts the ".dbf" beside the shapefile a few bytes into its first record, as a copy broken off
// would leave it.
inline bool CutDbfInFirstRecord(const std::string& shpPath)
{
    const QString dbf = QString::fromStdString(shpPath.substr(0, shpPath.size() - 4) + ".dbf");
    const QByteArray bytes = TestSupport::ReadFile(dbf);
    if (bytes.size() < 12)
        return false;
    const int nHeader = static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8;
    return nHeader + 3 < bytes.size() && TestSupport::WriteFile(dbf, bytes.left(nHeader + 3));
}

inline OGRSpatialReference MakeRef(const char* proj4)
{
    OGRSpatialReference ref;
    ref.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
    ref.importFromProj4(proj4);
    return ref;
}

} // namespace GdalVectorTest
