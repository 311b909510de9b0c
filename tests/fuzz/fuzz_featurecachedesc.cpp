// Fuzzes the feature tile cache readers: the bytes as a FeatureCache description opened for
// writing, and as the tile a marker is about to be filed into (its "Count" decides the tile).
#include <cstdio>

#include "ekfeature.h"
#include "ekfile.h"
#include "ekgeopoint3d.h"
#include "ekmarkercachebuilder.h"
#include "ekmodelcachebuilder.h"
#include "fuzztempfile.h"

namespace {

// A marker cache of level 3 only in a folder of this process, its description made once;
// (0, 0) lies in tile 3/4/4.
struct MarkerCache
{
    explicit MarkerCache(const std::string& base) : folder(base + ".markers/"), tile(folder + "3/4/4.xft")
    {
        EKC::EKFile::MkDir(folder + "3/4/");
        EKC::EKMarkerCacheBuilder builder;
        builder.OpenCacheForWrite(folder + "m.gft");
    }
    ~MarkerCache() { EKC::EKFile::RmDir(folder); }

    const EKC::EKString folder;
    const EKC::EKString tile;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FuzzTempFile description("desc.gft");
    static const MarkerCache markers(description.Path());
    if (!description.Write(data, size))
        return 0;
    EKC::EKModelCacheBuilder models;
    models.OpenCacheForWrite(EKC::EKString(description.Path()));

    FILE* tile = std::fopen(markers.tile.Cstr(), "wb");
    if (!tile)
        return 0;
    const bool written = std::fwrite(data, 1, size, tile) == size;
    if (std::fclose(tile) == 0 && written)
    {
        EKC::EKMarkerCacheBuilder builder;
        builder.SetBeginLevel(3);
        builder.SetEndLevel(3);
        builder.SetSkipWhenFill(true);
        if (builder.OpenCacheForWrite(markers.folder + "m.gft"))
        {
            EKC::EKFeature feature;
            feature.SetGeometryDirectly(new EKC::EKGeoPoint3D());
            builder.AddFeatureToCache(&feature);
        }
    }
    EKC::EKFile::Delete(markers.tile);
    return 0;
}
