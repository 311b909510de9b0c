// Fuzzes gcm model reading; a model it accepts must save and read back with the same meshes.
#include <cstdlib>

#include "ekgeomodel.h"
#include "fuzztempfile.h"

using namespace EKC;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FuzzTempFile input("input.gcm");
    static const FuzzTempFile copy("copy.gcm");
    if (!input.Write(data, size))
        return 0;
    EKGeoModel model;
    if (!model.LoadDirectly(input.Path().c_str()))
        return 0;
    EKGeoModel back;
    if (!model.SaveAsGCM(copy.Path().c_str()) || !back.LoadDirectly(copy.Path().c_str()) ||
        back.GetMeshArray().GetSize() != model.GetMeshArray().GetSize())
        std::abort();
    return 0;
}
