// The page-LOD model of the clamp tests and fuzz target: root.zob with a coarse quad at 10 m of
// its own (unless bare) over two leaf files, roof.zob at 10 m and floor.zob at 2 m, all 20 m ×
// 20 m around the local origin, described by model.zfp at 116.3, 39.9 or, projected, by a
// "metadata.xml" in EPSG:32650 with its origin at 500000, 4000000.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "ekbsphere.h"
#include "ekspnode.h"

namespace ScTest {

// A ZOB node holding a 20 m × 20 m quad at height z around the local origin (its diagonal runs
// from (10, −10) to (−10, 10), away from the query points).
inline EKC::EKSPNode* ClampQuad(float z)
{
    auto* node = new EKC::EKSPNode;
    auto* mesh = new EKC::EKSPNodeMesh;
    mesh->m_nPrimitiveType = 4;
    mesh->m_vertices = {-10, -10, z, 10, -10, z, 10, 10, z, -10, 10, z};
    mesh->SetIndices16({0, 1, 3, 1, 2, 3});
    node->GetMeshes().Add(mesh);
    node->SetBoundingSphere(EKC::EKBSphere(EKC::EKVec3d(0, 0, z), 14.2));
    return node;
}

inline bool WriteClampText(const std::string& path, const std::string& text)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && ok;
}

// Writes the model into dir (ending in "/"); the description's path, or "" on failure.
inline std::string WriteClampModel(const std::string& dir, bool rootHasData = true, bool projected = false)
{
    std::unique_ptr<EKC::EKSPNode> root(rootHasData ? ClampQuad(10) : new EKC::EKSPNode);
    root->SetRangeMode(0);
    root->SetBoundingSphere(EKC::EKBSphere(EKC::EKVec3d(0, 0, 6), 15));
    root->GetRangeList().Add(EKC::EKPoint2d(0.0, 1e30));
    root->GetRangeList().Add(EKC::EKPoint2d(0.0, 1e30));
    root->AddChild(new EKC::EKSPNode, "roof.zob");
    root->AddChild(new EKC::EKSPNode, "floor.zob");
    std::unique_ptr<EKC::EKSPNode> roof(ClampQuad(10)), floor(ClampQuad(2));
    if (!root->Save((dir + "root.zob").c_str(), 0, false, 0.9f, false, false) ||
        !roof->Save((dir + "roof.zob").c_str(), 0, false, 0.9f, false, false) ||
        !floor->Save((dir + "floor.zob").c_str(), 0, false, 0.9f, false, false))
        return std::string();
    if (projected &&
        !WriteClampText(dir + "metadata.xml", "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ModelMetadata "
                                              "version=\"1\"><SRS>EPSG:32650</SRS><SRSOrigin>500000,4000000,0"
                                              "</SRSOrigin></ModelMetadata>\n"))
        return std::string();
    const std::string position = projected ? "" : "<Position>116.3,39.9,0</Position>";
    if (!WriteClampText(dir + "model.zfp",
                        "<DataDefine>" + position + "<NodeList><Node>root.zob</Node></NodeList></DataDefine>"))
        return std::string();
    return dir + "model.zfp";
}

} // namespace ScTest
