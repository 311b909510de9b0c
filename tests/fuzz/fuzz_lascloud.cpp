// Fuzzes the point-cloud reader: bytes starting with "LASF" as a LAS file, others as text.
#include <cstring>

#include "ekgeomodel.h"
#include "eklascloudplugin.h"
#include "fuzztempfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FuzzTempFile las("cloud.las");
    static const FuzzTempFile text("cloud.txt");
    static EKC::EKLasCloudPlugin plugin;
    const bool isLas = size >= 4 && std::memcmp(data, "LASF", 4) == 0;
    const FuzzTempFile& file = isLas ? las : text;
    if (!file.Write(data, size))
        return 0;
    EKC::EKGeoModel model;
    plugin.ReadFileToEntity(&model, file.Path().c_str());
    return 0;
}
