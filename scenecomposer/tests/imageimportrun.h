// One image import of the test GeoTIFF, configured as the batch importer would.
#pragma once

#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include "ekrasterimporter.h"
#include "ekrastersource.h"

namespace ScTest {

// Makes the colour-block GeoTIFF once per process (3 and 4 bands) after initialising GDAL.
class ImageImportFixture
{
public:
    // The fixture's path; empty when it could not be made.
    static QString Raster(int nBands = 3);
};

// An importer of one opened GDAL source: import kind 0, 4 threads, the given storage and grid.
struct ImageImport
{
    std::unique_ptr<EKC::EKRasterSource> source;
    EKC::EKRasterImporter importer;

    // False when the raster does not open.
    bool Open(const QString& rasterPath, EKC::EKERIStorageType eStorage, const QString& savePath,
              EKC::EKEGeoReferenceType eGrid = EKC::EKGRT_LATLON);
};

} // namespace ScTest
