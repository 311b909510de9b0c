// ZXQ packages written in code, in the stored form the importer reads, for its tests, its fuzz
// seeds and its benchmark.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ekpoint.h"
#include "ekstring.h"

namespace ScTest {

struct ZxqMesh
{
    std::vector<float> vertices; // x, y, z relative to the model position
    std::vector<uint16_t> indexes;
    // When set, written in place of the true count (the arrays still follow as they are).
    std::optional<int32_t> claimedVertices;
    std::optional<int32_t> claimedIndexes;
};

struct ZxqModel
{
    std::string name;
    EKC::EKPoint3d position;
    EKC::EKPoint3d boxMin{-5, -5, 0};
    EKC::EKPoint3d boxMax{5, 5, 10};
    std::vector<std::string> textures; // one material per entry; "" for none
    std::vector<ZxqMesh> meshes;
};

struct ZxqPackage
{
    EKC::EKPoint3d boxMin;
    EKC::EKPoint3d boxMax;
    std::vector<ZxqModel> models;
};

// A triangle of 10 m around the position, indexed.
ZxqMesh TriangleMesh();
// A model of one triangle mesh named name at position.
ZxqModel TriangleModel(const std::string& name, const EKC::EKPoint3d& position);

bool WriteZxq(const EKC::EKString& path, const ZxqPackage& package);

} // namespace ScTest
