// Fuzzes the paged model description reader, and the feature tile cache description reader on
// the same bytes (both "DataDefine" documents).
#include "ekfeaturecachedataset.h"
#include "ekfeaturepageloddataset.h"
#include "fuzztempfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FuzzTempFile model("model.zfp");
    static const FuzzTempFile cache("cache.gft");
    if (!model.Write(data, size) || !cache.Write(data, size))
        return 0;
    EKC::EKFeaturePageLODDataset(model.Path().c_str()).Open(model.Path().c_str());
    EKC::EKFeatureCacheDataset(cache.Path().c_str()).Open(cache.Path().c_str());
    return 0;
}
