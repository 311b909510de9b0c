// A box model mesh made in code for the drawing and picking tests.
#pragma once

#include <algorithm>
#include <cstdint>

#include "ekcolor3.h"
#include "eksimplemesh.h"

// sx × sy × sz metres (east, north, up), centred on x and y, standing on z = 0; twelve triangles
// in one colour.
inline EKC::EKSimpleMesh* MakeBoxMesh(double sx, double sy, double sz, const EKC::EKColor3& colour)
{
    auto* mesh = new EKC::EKSimpleMesh;
    auto* v = new float[24];
    for (int i = 0; i < 8; ++i) {
        v[3 * i] = float((i & 1 ? 0.5 : -0.5) * sx);
        v[3 * i + 1] = float((i & 2 ? 0.5 : -0.5) * sy);
        v[3 * i + 2] = float((i & 4 ? 1.0 : 0.0) * sz);
    }
    mesh->SetVertices(v, 8);
    const uint16_t faces[36] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    auto* indices = new uint16_t[36];
    std::copy(faces, faces + 36, indices);
    mesh->SetIndexes(indices, 36);
    mesh->SetUseIndex(1);
    mesh->SetOpType(EKC::EKSimpleMesh::OP_TRIANGLES);
    mesh->SetSingleColor(colour);
    return mesh;
}
