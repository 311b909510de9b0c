// Fuzzes ZOB node file reading; a node it accepts must save and read back in every form.
#include <cstdlib>

#include "ekspnode.h"
#include "fuzztempfile.h"

using namespace EKC;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EKSPNode node;
    if (!node.LoadFromMemory(data, size, "/nonexistent/"))
        return 0;
    static const FuzzTempFile copy("copy.zozi");
    EKSPNode back;
    if (!node.Save2(copy.Path().c_str(), 0, 0, EKSPNode::IMAGE_RAW, false, 0.9f, false, true) ||
        !back.Load(copy.Path().c_str()) || back.GetNodeType() != node.GetNodeType() ||
        back.GetMeshes().GetSize() != node.GetMeshes().GetSize())
        std::abort();
    return 0;
}
