/*
 * Makes the block GeoTIFF once for each band count and hands an opened raster, with its settings,
 * to an importer.
 */
#include "imageimportrun.h"

#include <map>

#include "ekgdalenv.h"
#include "imageimportfixtures.h"
#include "scenecomposerfixtures.h"

using namespace EKC;

namespace ScTest {

QString ImageImportFixture::Raster(int nBands)
{
    static QTemporaryDir dir;
    static std::map<int, QString> made;
    auto found = made.find(nBands);
    if (found != made.end())
        return found->second;
    EKGdalEnv::Init();
    const QString path = dir.filePath(QString("blocks%1.tif").arg(nBands));
    const QString result = dir.isValid() && MakeColourBlocks(path, nBands) ? path : QString();
    // A failure is remembered too, as an empty path, so a later call for the same band count does
    // not try again.
    made[nBands] = result;
    return result;
}

bool ImageImport::Open(const QString& rasterPath, EKERIStorageType eStorage, const QString& savePath,
                       EKEGeoReferenceType eGrid)
{
    source = OpenGdalRaster(rasterPath);
    if (!source)
        return false;
    importer.SetImportType(0);
    importer.SetGeoReferenceType(eGrid);
    // The importer gets a raw pointer while source keeps ownership, so source must stay set as
    // long as the importer uses it.
    importer.SetRasterSource(source.get());
    importer.SetStorageType(eStorage);
    importer.SetSavePath(Ek(savePath));
    importer.SetMaxThreadNum(4);
    return true;
}

} // namespace ScTest
