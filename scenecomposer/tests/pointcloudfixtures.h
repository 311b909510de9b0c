// Point files for the point-cloud cache tests, written as gcm models.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "ekgeomodel.h"
#include "eksimplemesh.h"

namespace ScTest {

// A gcm point model of n points on an 11-wide grid around (0, 0): x = i % 11 − 5,
// y = (i / 11) % 11 − 5, colour 0xFF000000 | i, second value 2i; placed at (116.3, 39.9, 50).
inline bool WritePoints(const std::string& path, int n, bool colours = true)
{
    EKC::EKGeoModel model;
    auto* mesh = new EKC::EKSimpleMesh;
    std::unique_ptr<float[]> vertices(new float[3 * size_t(n)]);
    std::unique_ptr<uint32_t[]> first(new uint32_t[size_t(n)]), second(new uint32_t[size_t(n)]);
    for (int i = 0; i < n; ++i)
    {
        vertices[3 * i] = float(i % 11 - 5);
        vertices[3 * i + 1] = float((i / 11) % 11 - 5);
        vertices[3 * i + 2] = float(i) * 0.1f;
        first[i] = 0xFF000000u | uint32_t(i);
        second[i] = uint32_t(2 * i);
    }
    mesh->SetVertices(vertices.release(), uint32_t(n));
    if (colours)
    {
        mesh->SetColors(first.release(), uint32_t(n));
        mesh->SetSecondColors(second.release(), uint32_t(n));
    }
    model.AddMesh(mesh);
    model.SetPosition(116.3, 39.9, 50.0);
    model.SetGeoCoordPos(EKC::EKPoint3d(116.3, 39.9, 50.0));
    model.SetCoordInfoValid(true);
    return model.SaveAsGCM(path.c_str());
}

} // namespace ScTest
