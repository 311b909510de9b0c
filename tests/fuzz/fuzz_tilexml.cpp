// Fuzzes the feature tile reader on a tile file, then appends a feature to what it read.
#include "ekfeature.h"
#include "ekfeaturelist.h"
#include "ekgeopoint3d.h"
#include "ektilefeatureparser.h"
#include "fuzztempfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FuzzTempFile file("0.xft");
    if (!file.Write(data, size))
        return 0;
    EKC::EKFeatureList list;
    EKC::EKTileFeatureParser::ReadTileXML(file.Path(), list);
    EKC::EKFeature feature;
    feature.SetGeometryDirectly(new EKC::EKGeoPoint3D(1.0, 2.0, 3.0));
    EKC::EKTileFeatureParser::AddToTileXML(&feature, file.Path(), nullptr);
    return 0;
}
