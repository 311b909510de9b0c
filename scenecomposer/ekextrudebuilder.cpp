/*
 * Extrudes polygon rings into a model made of walls, a roof and an optional floor, and saves it
 * under a path. The public conversions clean the rings with PreCheckPoints, move them to a common
 * centre and pass them to the private conversion, which appends the meshes through AppendMesh.
 * Place then records where the centred model belongs, by projection, by longitude and latitude or
 * by a plain offset. The projection, origin, coordinate mode and altitude mode are read during a
 * conversion, so they have to be set before it.
 */
#include "ekextrudebuilder.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "ekbuilderutility.h"
#include "ekfile.h"
#include "ekgeobbox.h"
#include "ekgeomodel.h"
#include "ekgeopolygon3d.h"
#include "ekmaterial.h"
#include "ekmath.h"
#include "ekprojmanager.h"
#include "eksimplemesh.h"
#include "ekutility.h"

namespace EKC {

namespace {

const double kEarthRadius = 6378137.0;
const double kDegreesPerRadian = 57.29577951308232;
// Above this many vertices a mesh needs 32-bit indexes.
const size_t kMaxVertices16 = 65536;

// The arrays of one mesh before it is handed to the model.
struct MeshArrays
{
    std::vector<float> vertices;
    std::vector<uint32_t> indexes;
    std::vector<float> normals; // empty: smooth normals are computed
    std::vector<float> uv;      // empty: no texture

    // Coordinates have to be centred before they get here: around 12,000,000 a float can only step
    // by whole units, which would distort a building's outline.
    void AddVertex(double x, double y, double z)
    {
        vertices.push_back(float(x));
        vertices.push_back(float(y));
        vertices.push_back(float(z));
    }
    size_t VertexCount() const { return vertices.size() / 3; }
};

// Ownership leaves with the returned array: the callers here pass it straight to a mesh setter and
// do not delete it.
template <class T>
T* NewArray(const std::vector<T>& values)
{
    T* array = new T[values.size()];
    std::copy(values.begin(), values.end(), array);
    return array;
}

// Hands the arrays to a new mesh of the model, just after a new material of the colour and,
// when the texture names an image, that image copied into the texture folder.
void AppendMesh(EKGeoModel& model, const MeshArrays& arrays, const EKColor3& colour, const EKTextureParam* texture,
                const EKString& absoluteFolder, const EKString& folderName)
{
    auto* material = new EKMaterial;
    material->SetDiffuse(colour.r, colour.g, colour.b, colour.a);
    const bool textured = texture && !texture->GetTexturePath().IsEmpty();
    if (textured) {
        // Only the file name is kept, so the material's path is relative: folder "tex" and image
        // "/a/b/brick.jpg" give "tex/brick.jpg".
        const EKString name = EKFile::GetName(texture->GetTexturePath());
        material->SetTexPath(folderName + "/" + name);
        EKFile::Copy(texture->GetTexturePath(), absoluteFolder + "/" + name, true);
    }
    model.AddMaterial(material);

    auto* mesh = new EKSimpleMesh;
    mesh->SetOpType(EKSimpleMesh::OP_TRIANGLES);
    mesh->SetPolygonFrontFace(1);
    // The material added just above is the last in the array, so its index is the size less one.
    // Adding the mesh's material later or another one in between would dress the mesh wrongly.
    mesh->SetMaterialID(model.GetMaterialArray().GetSize() - 1);
    int options = EKSimpleMesh::VO_MATERIAL_COLORS;
    const uint32_t vertexCount = uint32_t(arrays.VertexCount());
    const uint32_t indexCount = uint32_t(arrays.indexes.size());
    mesh->SetVertices(NewArray(arrays.vertices), vertexCount);
    float* normals = nullptr;
    // Exactly 65536 vertices still fit 16-bit indexes, since the highest index is then 65535. Both
    // branches compute missing normals from the indexes before handing them to the mesh.
    if (arrays.VertexCount() > kMaxVertices16) {
        uint32_t* indexes = NewArray(arrays.indexes);
        if (arrays.normals.empty())
            normals = EKMath::ComputerSmoothNormals(arrays.vertices.data(), indexes, vertexCount, indexCount, true, 4);
        mesh->SetIndexes(indexes, indexCount);
    } else {
        auto* indexes = new uint16_t[arrays.indexes.size()];
        std::transform(arrays.indexes.begin(), arrays.indexes.end(), indexes,
                       [](uint32_t i) { return uint16_t(i); });
        if (arrays.normals.empty())
            normals = EKMath::ComputerSmoothNormals(arrays.vertices.data(), indexes, vertexCount, indexCount, true, 4);
        mesh->SetIndexes(indexes, indexCount);
    }
    // Given normals and computed ones exclude each other, so the pointer is filled from one source
    // at most and nothing is overwritten.
    if (!arrays.normals.empty())
        normals = NewArray(arrays.normals);
    if (normals) {
        mesh->SetNormals(normals, vertexCount);
        options += EKSimpleMesh::VO_NORMALS;
    }
    // Each optional array adds its option only when it is really set, so the options match what
    // the mesh holds. Coordinates without an image are dropped.
    if (textured && !arrays.uv.empty()) {
        mesh->SetTexCoords(NewArray(arrays.uv), uint32_t(arrays.uv.size() / 2));
        options += EKSimpleMesh::VO_TEXCOORDS;
    }
    mesh->SetVertexOptions(options);
    model.AddMesh(mesh);
}

// Triangles of the closed ring as 32-bit indexes (16-bit triangulation where it suffices).
bool Triangulate(const std::vector<EKPoint3d>& ring, std::vector<uint32_t>& out)
{
    int count = 0;
    if (ring.size() > kMaxVertices16) {
        uint32_t* indexes = nullptr;
        if (!EKMath::PolygonTriangulate(ring.data(), int(ring.size()), indexes, count))
            return false;
        // The triangulation's array is copied out and freed here; after a failure the output keeps
        // what it held before.
        out.assign(indexes, indexes + count);
        delete[] indexes;
        return true;
    }
    uint16_t* indexes = nullptr;
    if (!EKMath::PolygonTriangulate(ring.data(), int(ring.size()), indexes, count))
        return false;
    out.assign(indexes, indexes + count);
    delete[] indexes;
    return true;
}

// Texture coordinates over the box of a floor or roof.
void PlanarUV(const std::vector<EKPoint3d>& ring, const EKRect2d& bounds, const EKTextureParam& texture,
              std::vector<float>& uv)
{
    const double width = bounds.Width(), depth = bounds.Height();
    for (const EKPoint3d& p : ring) {
        // Scales by the position inside the box: a point 5 from the left of a box 20 wide, with a
        // U size of 4, gets u = 1.
        uv.push_back(float((p.x - bounds.left) * texture.GetUSize() / width));
        uv.push_back(float((p.y - bounds.bottom) * texture.GetVSize() / depth));
    }
}

// Widens [zmin, zmax] by the extrusion height.
void ExtendRange(double height, bool absoluteHeight, double& zmin, double& zmax)
{
    // From a range of 10 to 12, an absolute height of 30 gives 10 to 30, a relative height of 30
    // gives 10 to 42, and a relative height of -5 gives 5 to 12. An absolute height inside the
    // range changes nothing.
    if (absoluteHeight) {
        if (height < zmin)
            zmin = height;
        else if (height > zmax)
            zmax = height;
    } else if (height < 0.0) {
        zmin += height;
    } else {
        zmax += height;
    }
}

// The ring moved by minus the centre and closed with a copy of its first point.
std::vector<EKPoint3d> CentredClosed(const std::vector<EKPoint3d>& points, const EKPoint2d& centre)
{
    std::vector<EKPoint3d> ring;
    ring.reserve(points.size() + 1);
    for (const EKPoint3d& p : points)
        ring.emplace_back(p.x - centre.x, p.y - centre.y, p.z);
    // Needs at least one point, which PreCheckPoints guarantees by accepting only rings of three
    // or more. The repeated point lets the wall code treat the closing side like the others.
    ring.push_back(ring.front());
    return ring;
}

// Shifts a box exactly as CentredClosed shifts the points, so texture coordinates and extents
// agree with the vertices.
EKRect2d Moved(const EKRect2d& r, const EKPoint2d& by)
{
    return EKRect2d(r.left - by.x, r.top - by.y, r.right - by.x, r.bottom - by.y);
}

} // namespace

// What every face of one conversion is dressed in.
struct EKExtrudeBuilder::Faces
{
    EKColor3 wall, floor, roof;
    // These pointers borrow the caller's arguments, so the struct must not outlive the conversion
    // call. Temporaries passed by the overloads without textures live until that call returns.
    const EKArray<EKTextureParam>* wallTextures;
    const EKTextureParam* floorTexture;
    const EKTextureParam* roofTexture;
    EKString absoluteFolder;
    EKString folderName;

    // The faces of a conversion into the model path; the texture folder beside it is created
    // whether or not a texture is used.
    static Faces Make(const EKString& modelPath, const EKColor3& wall, const EKColor3& floor, const EKColor3& roof,
                      const EKArray<EKTextureParam>& wallTextures, const EKTextureParam& floorTexture,
                      const EKTextureParam& roofTexture, const EKString& folderName)
    {
        // The values fill the fields in declaration order; swapping the three colour fields would
        // compile and silently recolour the faces.
        Faces faces{wall,          floor,
                    roof,          &wallTextures,
                    &floorTexture, &roofTexture,
                    EKFile::GetFttpAbsolutePath(EKFile::GetDir(modelPath), folderName),
                    folderName};
        EKFile::MkDirEx(faces.absoluteFolder);
        return faces;
    }
};

EKExtrudeBuilder::EKExtrudeBuilder() = default;
EKExtrudeBuilder::~EKExtrudeBuilder() = default;

// Drops consecutive points that coincide, comparing the last with the first as well, so the ring
// comes out open. For A, A, B, C, A the first A is skipped, then A, B and C are emitted as their
// followers differ, and the final A is skipped because it equals the first.
bool EKExtrudeBuilder::PreCheckPoints(const EKPoint3d* points, int count, Ring& ring) const
{
    ring = Ring();
    if (!points || count <= 0)
        return false;
    // The comparison runs on the input coordinates before any conversion, so longitude and
    // latitude get the tighter tolerance.
    const double tolerance = m_bLatLonData ? 1e-20 : 1e-10;
    bool first = true;
    int anchor = 0;
    for (int i = 0; i < count; ++i) {
        const int follower = i + 1 < count ? i + 1 : 0;
        if (points[anchor].IsEqual(points[follower], tolerance))
            continue;
        const EKPoint3d& p = points[anchor];
        anchor = follower;
        EKPoint3d emitted = p;
        // Only x and y are replaced by the converted values. Height and lonLatBounds keep the
        // input, from which Place later takes the geographic position.
        if (m_bLatLonData) {
            const EKVec3d c = EKMath::SphericalToCartesianD(p.x, p.y, kEarthRadius);
            emitted.x = c.x;
            emitted.y = c.y;
        }
        if (first) {
            // The first emitted point seeds the boxes and the height range; growing them from
            // default values could pull in a place the ring does not touch.
            ring.bounds = EKRect2d(emitted.x, emitted.y, emitted.x, emitted.y);
            ring.lonLatBounds = EKRect2d(p.x, p.y, p.x, p.y);
            ring.zmin = ring.zmax = p.z;
            first = false;
        } else {
            ring.bounds.Union(EKPoint2d(emitted.x, emitted.y));
            ring.lonLatBounds.Union(EKPoint2d(p.x, p.y));
            ring.zmin = std::min(ring.zmin, p.z);
            ring.zmax = std::max(ring.zmax, p.z);
        }
        ring.points.push_back(emitted);
    }
    // Fewer than three distinct points enclose no area. The ring may still hold points after a
    // refusal, so callers must test the result.
    return ring.points.size() >= 3;
}

void EKExtrudeBuilder::ConvertPolygonToModel(const EKString& modelPath, const EKPoint3d* points, int count,
                                             double height, bool absoluteHeight, bool withFloor,
                                             const EKColor3& wallColor, const EKColor3& floorColor,
                                             const EKColor3& roofColor, const EKArray<EKTextureParam>& wallTextures,
                                             const EKTextureParam& floorTexture, const EKTextureParam& roofTexture,
                                             const EKString& textureFolder)
{
    Ring ring;
    // Leaves before the texture folder is made, so a refused polygon puts nothing on disk.
    if (!points || count < 3 || !PreCheckPoints(points, count, ring))
        return;
    const EKPoint2d centre = ring.bounds.CenterPoint();
    const std::vector<EKPoint3d> closed = CentredClosed(ring.points, centre);
    const Faces faces = Faces::Make(modelPath, wallColor, floorColor, roofColor, wallTextures, floorTexture,
                                    roofTexture, textureFolder);
    double zmin = ring.zmin, zmax = ring.zmax;
    // Has to come before the boxes and Place, which use the range including the extrusion and not
    // just the ring's own heights.
    ExtendRange(height, absoluteHeight, zmin, zmax);
    const EKRect2d moved = Moved(ring.bounds, centre);
    EKGeoBBox box;
    box.SetValue(moved.left, moved.right, moved.bottom, moved.top, zmin, zmax);

    std::unique_ptr<EKGeoModel> model(new EKGeoModel);
    ConvertPolygonToModel(*model, closed, height, absoluteHeight, withFloor, faces, box);
    model->GetBBox().SetExtents(EKVec3d(moved.left, moved.bottom, zmin), EKVec3d(moved.right, moved.top, zmax));
    Place(*model, centre, ring.lonLatBounds, zmin);
    model->SaveAs(modelPath);
}

void EKExtrudeBuilder::ConvertPolygonToModel(const EKString& modelPath, const EKPoint3d* points, int count,
                                             double height, bool absoluteHeight, bool withFloor,
                                             const EKColor3& wallColor, const EKColor3& floorColor,
                                             const EKColor3& roofColor)
{
    // An empty wall list sends every side into one untextured strip in the wall colour.
    ConvertPolygonToModel(modelPath, points, count, height, absoluteHeight, withFloor, wallColor, floorColor,
                          roofColor, EKArray<EKTextureParam>(), EKTextureParam(), EKTextureParam(), EKString());
}

void EKExtrudeBuilder::ConvertPolygonToModel(const EKString& modelPath, const EKGeoPolygon3D* polygon,
                                             const EKArray<double>& heights, bool absoluteHeight, bool withFloor,
                                             const EKColor3& wallColor, const EKColor3& floorColor,
                                             const EKColor3& roofColor, const EKArray<EKTextureParam>& wallTextures,
                                             const EKTextureParam& floorTexture, const EKTextureParam& roofTexture,
                                             const EKString& textureFolder)
{
    if (!polygon || polygon->GetSubCount() < 1)
        return;
    // What the first pass learns about a ring. Meshes can only be built in a second pass, because
    // the shared centre depends on the bounds of every accepted ring.
    struct Kept
    {
        Ring ring;
        double height;
        double zmin, zmax;
    };
    std::vector<Kept> kept;
    EKRect2d bounds, lonLatBounds;
    double zmin = 0.0, zmax = 0.0;
    for (int i = 0; i < polygon->GetSubCount(); ++i) {
        const EKPoint3d* points = polygon->GetPoints(i);
        const int count = polygon->GetSubPntCount(i);
        Kept k;
        if (!points || count < 3 || !PreCheckPoints(points, count, k.ring))
            continue;
        const int n = heights.GetSize();
        // Heights go by the sub-polygon's own index, even after a skipped ring, and the last one
        // is repeated: heights 10 and 20 for four sub-polygons give 10, 20, 20 and 20. An empty
        // list gives 0.
        k.height = n == 0 ? 0.0 : heights[std::min(i, n - 1)];
        k.zmin = k.ring.zmin;
        k.zmax = k.ring.zmax;
        ExtendRange(k.height, absoluteHeight, k.zmin, k.zmax);
        if (kept.empty()) {
            bounds = k.ring.bounds;
            lonLatBounds = k.ring.lonLatBounds;
            zmin = k.zmin;
            zmax = k.zmax;
        } else {
            bounds.Union(k.ring.bounds);
            lonLatBounds.Union(k.ring.lonLatBounds);
            zmin = std::min(zmin, k.zmin);
            zmax = std::max(zmax, k.zmax);
        }
        // Moved only after the bounds are merged, since the ring's points are gone from the local
        // value afterwards.
        kept.push_back(std::move(k));
    }
    if (kept.empty())
        return;
    const Faces faces = Faces::Make(modelPath, wallColor, floorColor, roofColor, wallTextures, floorTexture,
                                    roofTexture, textureFolder);
    std::unique_ptr<EKGeoModel> model(new EKGeoModel);
    const EKPoint2d centre = bounds.CenterPoint();
    for (const Kept& k : kept) {
        EKGeoBBox box(k.ring.bounds, k.zmin, k.zmax);
        // Replaces the geographic bounds with the centred ones, because the ring passed below is
        // centred and its texture coordinates are measured from this box.
        box.SetGeoBounds(Moved(k.ring.bounds, centre));
        // One centre for all rings keeps their positions relative to each other; centring each by
        // itself would stack them.
        ConvertPolygonToModel(*model, CentredClosed(k.ring.points, centre), k.height, absoluteHeight, withFloor,
                              faces, box);
    }
    // Around the shared centre the box is symmetric: a width of 40 runs from -20 to 20.
    const double w = bounds.Width() / 2, h = bounds.Height() / 2;
    model->GetBBox().SetExtents(EKVec3d(-w, -h, zmin), EKVec3d(w, h, zmax));
    Place(*model, centre, lonLatBounds, zmin);
    model->SaveAs(modelPath);
}

void EKExtrudeBuilder::ConvertPolygonToModel(const EKString& modelPath, const EKGeoPolygon3D* polygon,
                                             const EKArray<double>& heights, bool absoluteHeight, bool withFloor,
                                             const EKColor3& wallColor, const EKColor3& floorColor,
                                             const EKColor3& roofColor)
{
    ConvertPolygonToModel(modelPath, polygon, heights, absoluteHeight, withFloor, wallColor, floorColor, roofColor,
                          EKArray<EKTextureParam>(), EKTextureParam(), EKTextureParam(), EKString());
}

// Expects a centred ring whose last point repeats the first, so n points mean n - 1 sides. The box
// must be moved by the same centre, and its height range must include the extrusion.
void EKExtrudeBuilder::ConvertPolygonToModel(EKGeoModel& model, const std::vector<EKPoint3d>& ring, double height,
                                             bool absoluteHeight, bool withFloor, const Faces& faces,
                                             const EKGeoBBox& box) const
{
    const int n = int(ring.size());
    const EKRect2d& bounds = box.GetGeoBounds();
    const double zmin = box.GetMinZ(), zmax = box.GetMaxZ();
    // An absolute height makes a level top, a relative one follows the base: base heights 10 and
    // 12 with height 5 give 15 and 17.
    const auto top = [&](const EKPoint3d& p) { return absoluteHeight ? double(float(height)) : p.z + height; };
    std::vector<uint32_t> triangles;
    Triangulate(ring, triangles);

    if (withFloor) {
        MeshArrays floor;
        for (const EKPoint3d& p : ring)
            floor.AddVertex(p.x, p.y, p.z);
        // Copied, not moved, because the roof is built from the same triangles at the end.
        floor.indexes = triangles;
        if (!faces.floorTexture->GetTexturePath().IsEmpty())
            PlanarUV(ring, bounds, *faces.floorTexture, floor.uv);
        AppendMesh(model, floor, faces.floor, faces.floorTexture, faces.absoluteFolder, faces.folderName);
    }

    // Wall quads for the first k sides, each with its own texture.
    const EKArray<EKTextureParam>& textures = *faces.wallTextures;
    // The last texture is held back for the strip, and at least one side is left for it. A square
    // has n = 5: three textures give k = 2, so two quads and a strip of two sides; ten textures
    // give k = 3 and a strip of one side; no textures give -1.
    const int k = std::min(n - 2, textures.GetSize() - 1);
    for (int w = 0; w < k; ++w) {
        const EKPoint3d& a = ring[size_t(w)];
        const EKPoint3d& b = ring[size_t(w + 1)];
        MeshArrays quad;
        quad.AddVertex(a.x, a.y, a.z);
        quad.AddVertex(b.x, b.y, b.z);
        quad.AddVertex(a.x, a.y, top(a));
        quad.AddVertex(b.x, b.y, top(b));
        // Vertices 0 and 1 are the base and 2 and 3 lie above them. The two triangles share the
        // diagonal 1-2 and turn the same way, so both face the same side.
        quad.indexes = {0, 1, 2, 2, 1, 3};
        const EKVec3d v0(quad.vertices[0], quad.vertices[1], quad.vertices[2]);
        const EKVec3d e1 = EKVec3d(quad.vertices[3], quad.vertices[4], quad.vertices[5]) - v0;
        const EKVec3d e2 = EKVec3d(quad.vertices[6], quad.vertices[7], quad.vertices[8]) - v0;
        // Base direction times upward direction: for a ring counter-clockwise from above and a
        // positive height the normal points outwards.
        EKVec3d normal = e1.CrossProduct(e2);
        normal.Normalize();
        // The four corners share one flat normal, and neighbouring quads share no vertices, so the
        // edges between them stay sharp.
        for (int i = 0; i < 4; ++i)
            quad.normals.insert(quad.normals.end(), {float(normal.x), float(normal.y), float(normal.z)});
        const EKTextureParam& texture = textures[w];
        if (!texture.GetTexturePath().IsEmpty()) {
            const float u = texture.GetUSize(), v = texture.GetVSize();
            // In the order of the vertices; the sizes are spread over the whole wall, whatever its
            // length.
            quad.uv = {0.0f, 0.0f, u, 0.0f, 0.0f, v, u, v};
        }
        AppendMesh(model, quad, faces.wall, &texture, faces.absoluteFolder, faces.folderName);
    }

    // One strip over the remaining sides.
    const bool stripTextured = k >= 0 && !textures[k].GetTexturePath().IsEmpty();
    const int s = std::max(k, 0);
    const int m = n - s;
    MeshArrays strip;
    for (int i = 0; i < m; ++i)
        strip.AddVertex(ring[size_t(s + i)].x, ring[size_t(s + i)].y, ring[size_t(s + i)].z);
    // The top row follows the whole base row, so the point above vertex i is m + i; the indexes
    // and texture rows below rely on this.
    for (int i = 0; i < m; ++i)
        strip.AddVertex(ring[size_t(s + i)].x, ring[size_t(s + i)].y, top(ring[size_t(s + i)]));
    // Two triangles per side: with m = 3 the first side gives 0, 1, 3 and 3, 1, 4, the second 1,
    // 2, 4 and 4, 2, 5.
    for (int i = 0; i + 1 < m; ++i)
        strip.indexes.insert(strip.indexes.end(), {uint32_t(i), uint32_t(i + 1), uint32_t(m + i), uint32_t(m + i),
                                                   uint32_t(i + 1), uint32_t(m + i + 1)});
    if (stripTextured) {
        const EKTextureParam& texture = textures[s];
        // Running ground length up to each point, so the texture stretches evenly over unequal
        // sides: sides of 3 and 1 with a U size of 2 give u 0, 1.5 and 2.
        std::vector<double> along(size_t(m), 0.0);
        for (int i = 1; i < m; ++i)
            along[size_t(i)] = along[size_t(i - 1)] + std::hypot(ring[size_t(s + i)].x - ring[size_t(s + i - 1)].x,
                                                                 ring[size_t(s + i)].y - ring[size_t(s + i - 1)].y);
        double length = along.back();
        // A strip without ground length would divide by zero; with 1 in its place u stays about 0.
        // The height range below is treated the same way.
        if (std::fabs(length) < 1e-16)
            length = 1.0;
        double range = zmax - zmin;
        if (std::fabs(range) < 1e-16)
            range = 1.0;
        strip.uv.resize(size_t(4 * m));
        for (int row = 0; row < 2; ++row)
            for (int i = 0; i < m; ++i) {
                const size_t vertex = size_t(row * m + i);
                strip.uv[2 * vertex] = float(along[size_t(i)] * texture.GetUSize() / length);
                // Measured from the lowest point of the whole ring, so a sloping base starts
                // partway up the image: z 15 in a range of 10 to 20 with a V size of 2 gives 1.
                strip.uv[2 * vertex + 1] = float((strip.vertices[3 * vertex + 2] - zmin) * texture.GetVSize() / range);
            }
    }
    AppendMesh(model, strip, faces.wall, stripTextured ? &textures[s] : nullptr, faces.absoluteFolder,
               faces.folderName);

    MeshArrays roof;
    for (const EKPoint3d& p : ring)
        roof.AddVertex(p.x, p.y, top(p));
    // Last use of the triangles, so they can be moved out; a face added after this would find them
    // empty.
    roof.indexes = std::move(triangles);
    if (!faces.roofTexture->GetTexturePath().IsEmpty())
        PlanarUV(ring, bounds, *faces.roofTexture, roof.uv);
    AppendMesh(model, roof, faces.roof, faces.roofTexture, faces.absoluteFolder, faces.folderName);
}

void EKExtrudeBuilder::Place(EKGeoModel& model, const EKPoint2d& centre, const EKRect2d& lonLatBounds,
                             double zmin) const
{
    const EKPoint3d origin = m_bUseOrg ? EKPoint3d(m_Org.x, m_Org.y, zmin) : EKPoint3d(centre.x, centre.y, zmin);
    // Zero unless a fixed origin is in use: centre (1030, 2040) with origin (1000, 2000) gives
    // (30, 40), which leads from the origin back to the centred vertices.
    const EKPoint3d offset(centre.x - origin.x, centre.y - origin.y, 0.0);
    // A registered projection takes precedence over the longitude and latitude mode. The inverse
    // projection's result is turned from radians into degrees.
    if (m_nProjectId > 0) {
        const EKPoint2d lonLat = EKProjManager::Instance()->Inverse(EKPoint2d(origin.x, origin.y));
        const EKPoint3d geographic(lonLat.x * kDegreesPerRadian, lonLat.y * kDegreesPerRadian, EKPoint3d().z);
        model.SetProCoordPos(origin);
        model.SetGeoCoordPos(geographic);
        model.SetGCMOffsetMeters(offset);
        model.SetCoordInfoValid(true);
        model.SetOffsetMeters(offset, true);
        model.SetPosition(geographic);
        model.SetAltitudeMode(m_eAltitudeMode);
    } else if (m_bLatLonData) {
        // Takes the centre of the input coordinates, since the other centre is in converted units.
        // No offset is written here, so a fixed origin has no effect in this mode.
        const EKPoint2d c = lonLatBounds.CenterPoint();
        const EKPoint3d position(c.x, c.y, zmin);
        model.SetGeoCoordPos(position);
        model.SetCoordInfoValid(true);
        model.SetPosition(position);
        model.SetAltitudeMode(m_eAltitudeMode);
    } else {
        // Without a projection the place on the globe is unknown: only the height is filled in,
        // and the coordinate information is marked invalid.
        model.SetGeoCoordPos(EKPoint3d(0.0, 0.0, zmin));
        model.SetProCoordPos(origin);
        model.SetGCMOffsetMeters(offset);
        model.SetCoordInfoValid(false);
        model.SetOffsetMeters(offset, true);
        model.SetAltitudeMode(m_eAltitudeMode);
    }
}

bool EKExtrudeBuilder::Register(const EKString& definition)
{
    // After a refusal the id is below 1, so later conversions place their models by one of the
    // branches without a projection.
    return EKBuilderUtility::ReplaceProject(m_nProjectId, definition);
}

bool EKExtrudeBuilder::SetProject(const EKString& definition)
{
    return Register(definition);
}

bool EKExtrudeBuilder::SetProjectFile(const EKString& path)
{
    EKString text;
    // An unreadable file leaves the present registration alone, whereas a text that is read but
    // refused has already cost it.
    if (!EKUtility::ReadProjectFile(path, text))
        return false;
    return Register(text);
}

} // namespace EKC
