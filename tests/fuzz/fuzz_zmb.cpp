// Fuzzes the ZMB model reader on a file.
#include "ekbinmodelnode.h"
#include "fuzztempfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FuzzTempFile file("model.zmb");
    if (!file.Write(data, size))
        return 0;
    EKC::EKBinModelNode node;
    node.Load(file.Path());
    return 0;
}
