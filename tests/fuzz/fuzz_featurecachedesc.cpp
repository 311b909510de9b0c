// Fuzzes the feature tile cache readers: the bytes as a FeatureCache description opened for
// writing, and as the tile a marker is about to be filed into (its "Count" decides the tile).
#include "ekfeature.h"
#include "ekfile.h"
#include "ekgeopoint3d.h"
#include "ekmarkercachebuilder.h"
#include "ekmodelcachebuilder.h"
#include "fuzztempfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FuzzTempFile description("desc.gft");
    // A marker cache of level 3 only in a folder of this process; (0, 0) lies in tile 3/4/4.
    static const EKC::EKString folder = EKC::EKString(description.Path()) + ".markers/";
    if (!description.Write(data, size))
        return 0;
    EKC::EKModelCacheBuilder models;
    models.OpenCacheForWrite(EKC::EKString(description.Path()));

    const EKC::EKString tile = folder + "3/4/4.xft";
    EKC::EKFile::MkDir(folder + "3/4/");
    if (EKC::EKFile::WriteReplacing(tile, data, size))
    {
        EKC::EKMarkerCacheBuilder builder;
        builder.SetBeginLevel(3);
        builder.SetEndLevel(3);
        builder.SetSkipWhenFill(true);
        if (builder.OpenCacheForWrite(folder + "m.gft"))
        {
            EKC::EKFeature feature;
            feature.SetGeometryDirectly(new EKC::EKGeoPoint3D());
            builder.AddFeatureToCache(&feature);
        }
    }
    EKC::EKFile::RmDir(folder);
    return 0;
}
