/*
 * Turns a raster height grid into a small textured terrain model. The grid's accessor plug-in
 * delivers 10 by 10 heights over the longitude/latitude bounds, and these become a triangle-strip
 * mesh in Mercator coordinates. The model then gets one material and its position, and its
 * vertices are moved to a local origin before saving. A grid that cannot be opened or delivered
 * ends the conversion before anything is saved.
 */
#include "ekgrid2gcm.h"

#include <algorithm>
#include <memory>

#include "ekfile.h"
#include "ekgeomodel.h"
#include "ekmaterial.h"
#include "ekpluginmanager.h"
#include "ekprojmanager.h"
#include "ekrastersource.h"
#include "eksimplemesh.h"
#include "ekterraindata.h"

namespace EKC {

namespace {

constexpr int kSide = 10;
constexpr double kRadiansPerDegree = 0.017453292519943295;
// One ninth, as ten points leave nine intervals: texture coordinates run from 0 at the first point
// to 1 at the last.
constexpr double kStep = 0.1111111111111111;
// Rows of a grid fetched with this flag run from the northern edge southwards.
constexpr unsigned char kRowsFromNorth = 1;

EKPoint2d Mercator(double lon, double lat)
{
    return EKProjManager::Instance()->MecatorForward(lon * kRadiansPerDegree, lat * kRadiansPerDegree);
}

std::unique_ptr<EKSimpleMesh> BuildLattice(const EKTerrainData& heights, const EKRect2d& bounds, EKVec3d& lo,
                                           EKVec3d& hi)
{
    const double dx = bounds.Width() / (kSide - 1);
    const double dy = bounds.Height() / (kSide - 1);
    float* vertices = new float[3 * kSide * kSide];
    float* uv = new float[2 * kSide * kSide];
    // Start the wrong way round, so that the first point replaces both corners.
    lo = EKVec3d(1e20, 1e20, 1e20);
    hi = EKVec3d(-1e20, -1e20, -1e20);
    for (int j = 0; j < kSide; ++j)
        for (int l = 0; l < kSide; ++l) {
            const int k = kSide * j + l;
            // The heights start at the northern edge and the lattice at the southern one, so j = 0
            // reads row 9.
            const double value = heights.GetValue(kSide - 1 - j, l);
            const EKPoint2d p = Mercator(bounds.left + l * dx, bounds.bottom + j * dy);
            vertices[3 * k] = float(p.x);
            vertices[3 * k + 1] = float(p.y);
            vertices[3 * k + 2] = float(value);
            uv[2 * k] = float(l * kStep);
            uv[2 * k + 1] = float(j * kStep);
            lo = EKVec3d(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, value));
            hi = EKVec3d(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, value));
        }
    uint32_t* indexes = new uint32_t[2 * kSide * (kSide - 1)];
    uint32_t* next = indexes;
    // A pass pairs the points of two neighbouring rows, the northern one first: r = 0 writes 10,
    // 0, 11, 1 and so on up to 19, 9. Nine passes of 20 fill the 180 indexes.
    for (int r = 0; r + 1 < kSide; ++r)
        for (int c = 0; c < kSide; ++c) {
            *next++ = uint32_t(kSide * (r + 1) + c);
            *next++ = uint32_t(kSide * r + c);
        }

    auto mesh = std::make_unique<EKSimpleMesh>();
    mesh->SetVertices(vertices, kSide * kSide);
    mesh->SetTexCoords(uv, kSide * kSide);
    mesh->SetIndexes(indexes, 2 * kSide * (kSide - 1));
    mesh->SetOpType(EKSimpleMesh::OP_TRIANGLE_STRIP);
    mesh->SetVertexOptions(EKSimpleMesh::VO_NORMALS | EKSimpleMesh::VO_TEXCOORDS);
    mesh->SetMaterialID(0);
    mesh->SetUseIndex(1);
    // Comes last because the normals depend on the vertices, indexes and strip type set above.
    mesh->ComputerSmoothNormals();
    return mesh;
}

} // namespace

bool EKGrid2GCM::Grid2GCM(const EKString& gridPath, const EKString& texturePath, const EKString& gcmPath)
{
    std::unique_ptr<EKPlugin> plugin(m_gPluginManager.FindPluginByExt("AccessorPlugin", EKFile::GetExt(gridPath)));
    if (!plugin || !plugin->IsRasterSourcePlugin())
        return false;
    auto* source = static_cast<EKRasterSource*>(plugin.get());
    // Open answers false in the base, which raster plug-ins keep; only reading counts.
    source->Open(gridPath);
    if (!source->OpenForRead(gridPath))
        return false;

    EKTerrainData heights;
    heights.SetWidth(kSide);
    heights.SetHeight(kSide);
    heights.SetDataFormat(EKRDF_FLOAT32);
    if (!heights.CreateData())
        return false;
    // The same bounds go into the fetch and the lattice, so a height lands on the point it was
    // sampled for.
    const EKRect2d bounds = source->GetLatLonBounds();
    if (source->FetchTerrainData(&heights, bounds, kRowsFromNorth) != EKGR_DELIVERED)
        return false;

    EKVec3d lo, hi;
    std::unique_ptr<EKSimpleMesh> mesh = BuildLattice(heights, bounds, lo, hi);
    EKGeoModel model;
    auto* material = new EKMaterial;
    material->SetTexPath(texturePath);
    model.AddMaterial(material);
    model.AddMesh(mesh.release());
    model.SetBBox(EKBBox(lo, hi));

    const EKPoint2d centre = bounds.CenterPoint();
    const EKPoint2d projected = Mercator(centre.x, centre.y);
    // Both positions take the lowest sampled height as their base; one holds the centre in
    // degrees, the other in Mercator coordinates.
    model.SetGeoCoordPos(EKPoint3d(centre.x, centre.y, lo.z));
    model.SetProCoordPos(EKPoint3d(projected.x, projected.y, lo.z));
    model.SetCoordInfoValid(true);
    // Mercator y is not linear in latitude: the lattice's box centre lies north of the projected
    // centre, so the vertices are moved to have the placed position as their origin.
    const EKVec3d boxCentre = model.ComputeVertexBox().GetCenter();
    // On a unit sphere, latitudes 0° to 60° have Mercator y 0 to 1.317, so the box centre is at
    // 0.658, while the centre latitude of 30° projects to 0.549. The y offset would then be 0.109.
    model.UnitizeBaseBottom(EKPoint3d(boxCentre.x - projected.x, boxCentre.y - projected.y, 0.0));
    return model.SaveAsGCM(gcmPath);
}

} // namespace EKC
