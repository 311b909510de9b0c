// Fuzzes the merged-root builder's root description reader and the rewrite of the output
// description (NodeList, ChildLayer and FlattenPolygon3Ds re-based) on the same bytes.
#include "ekmergeoproot.h"
#include "fuzztempfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FuzzTempFile source("root.zfp");
    static const FuzzTempFile output("merged.zfp");
    if (!source.Write(data, size))
        return 0;
    EKC::EKMergeOpRoot::TileTable tiles;
    int minX, maxX, minY, maxY, minZ, maxZ;
    EKC::EKMergeOpRoot::ReadZfpRootData(source.Path().c_str(), minX, maxX, minY, maxY, minZ, maxZ, tiles);
    const std::string& out = output.Path();
    EKC::EKMergeOpRoot::RewriteRootDescription(source.Path().c_str(), out.c_str(),
                                               out.substr(0, out.rfind('/') + 1).c_str(), tiles);
    return 0;
}
