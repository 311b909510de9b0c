// EKSimplygon: merges model tiles into one node of a coarser level, reducing large ones.
#pragma once

#include "ekarray.h"

namespace EKC {

class EKSPNode;
class EKSPNodeMat;

// Small inputs (fewer triangles than the limit and less texture area than the limits' product)
// are merged as they are, their textures scaled by the ratio; larger ones are joined into one
// mesh, reduced with meshoptimizer to about 5000 triangles at most, and their diffuse colours
// and textures baked into one BGR atlas on new texture coordinates. Used from one thread.
class EKSimplygon
{
public:
    EKSimplygon() = default;
    EKSimplygon(const EKSimplygon&) = default;
    EKSimplygon& operator=(const EKSimplygon&) = default;

    void SetConfTraingleNum(int count) { m_nTriangleLimit = count; }
    void SetConfImgWidth(int width) { m_nImgWidthLimit = width; }
    void SetConfImgHeight(int height) { m_nImgHeightLimit = height; }

    // Null inputs are skipped. out gets the merged or reduced node (its meshes index
    // materials), and new or moved materials are appended to materials. The plain merge moves
    // the inputs' meshes and materials; the reduction leaves the inputs as they were and
    // appends one baked material (a reduction that leaves no triangle gives true and a null
    // node). False with out null and nothing appended for an input without triangles or when
    // the reduction fails.
    bool DoReduce(EKSPNode*& out, EKArray<EKSPNodeMat*>& materials, EKArray<EKSPNode*>& inputs, float ratio);

private:
    struct InputInfo;

    static InputInfo Measure(const EKArray<EKSPNode*>& inputs);
    // The plain merge: every mesh into one leaf, materials moved, textures over 32 px scaled.
    static void DoReduce2(EKSPNode*& out, EKArray<EKSPNodeMat*>& materials, EKArray<EKSPNode*>& inputs, float ratio);
    static void ReduceMergeNode1(EKSPNode& out, EKSPNode& node, int base);
    static bool DoReduce1(EKSPNode*& out, EKArray<EKSPNodeMat*>& materials, EKArray<EKSPNode*>& inputs,
                          float targetRatio, int bakeWidth, int bakeHeight);

    int m_nTriangleLimit = 3000;
    int m_nImgWidthLimit = 1024;
    int m_nImgHeightLimit = 1024;
};

} // namespace EKC
