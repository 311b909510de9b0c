// Merging and reducing model tiles into one node: the plain merge, the bake size and target
// ratio, the reduction with its baked atlas, and the output builder.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "ekmeshreduction.h"
#include "eksimplygon.h"
#include "ekspnode.h"

using namespace EKC;

namespace {

// A solid BGR image.
EKSImgUnit* SolidImage(int width, int height, uint8_t b, uint8_t g, uint8_t r)
{
    auto* image = new EKSImgUnit;
    image->m_nWidth = width;
    image->m_nHeight = height;
    image->m_nFormat = 20;
    image->m_strExt = ".jpg";
    // Three bytes a pixel with no row padding; size_t comes first so that the product is not
    // computed in int.
    image->m_pixels.resize(size_t(width) * height * 3);
    for (size_t i = 0; i < image->m_pixels.size(); i += 3)
    {
        image->m_pixels[i] = b;
        image->m_pixels[i + 1] = g;
        image->m_pixels[i + 2] = r;
    }
    return image;
}

// A node holding one grid of columns × rows cells (two triangles each), x from x0, with UVs
// over [0, 1], and one material (with a solid image when width > 0).
std::unique_ptr<EKSPNode> GridNode(int columns, int rows, double x0 = 0.0, int width = 0, int height = 0,
                                   uint8_t b = 0, uint8_t g = 0, uint8_t r = 0)
{
    auto node = std::make_unique<EKSPNode>();
    auto* material = new EKSPNodeMat;
    // A width of 0 leaves the material without an image, which is the untextured input.
    if (width > 0)
        material->m_images.Add(SolidImage(width, height, b, g, r));
    node->GetMaterials().Add(material);
    auto* mesh = new EKSPNodeMesh;
    mesh->m_nMatIndex = 0;
    mesh->m_nPrimitiveType = 4;
    std::vector<float> uvs;
    for (int y = 0; y <= rows; ++y)
        for (int x = 0; x <= columns; ++x)
        {
            // The height term runs from 0 to 0.04, a slight relief that stays inside the 0.05 top
            // of the box below.
            mesh->m_vertices.insert(mesh->m_vertices.end(), {float(x0 + x), float(y), float((x * 7 + y * 3) % 5) * 0.01f});
            // The divisions need at least one column and one row.
            uvs.insert(uvs.end(), {float(x) / columns, float(y) / rows});
        }
    mesh->m_texCoords.push_back(uvs);
    std::vector<uint32_t> indices;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
        {
            // A row holds columns + 1 vertices, so d lies straight above a. With 50 columns the
            // first cell has a = 0 and d = 51, giving triangles 0, 1, 51 and 51, 1, 52, which
            // share the edge 1-51.
            const uint32_t a = uint32_t(y * (columns + 1) + x), d = a + uint32_t(columns + 1);
            indices.insert(indices.end(), {a, a + 1, d, d, a + 1, d + 1});
        }
    mesh->SetIndices32(indices);
    node->GetMeshes().Add(mesh);
    EKBBox box(EKVec3d(x0, 0, 0), EKVec3d(x0 + columns, rows, 0.05));
    EKBSphere sphere;
    // Emptied first so that the sphere comes from the box alone.
    sphere.SetEmpty();
    sphere.ExpandBy(box);
    node->SetBoundingSphere(sphere);
    return node;
}

// Runs DoReduce over the nodes; the result and the appended materials are owned here.
struct Reduced
{
    bool ok = false;
    std::unique_ptr<EKSPNode> node;
    EKArray<EKSPNodeMat*> materials;
    // Number of materials in the array before the call; Added(0) is the first one the reducer
    // appended.
    int before = 0;

    // The array holds plain pointers, so both the materials put in beforehand and the appended
    // ones are deleted here.
    ~Reduced()
    {
        for (int i = 0; i < materials.GetSize(); ++i)
            delete materials[i];
    }
    // The index is not checked, so tests look at the array size first.
    const EKSPNodeMat* Added(int i) const { return materials[before + i]; }
};

// Returned on the heap because Reduced can be neither copied nor moved: its unique_ptr rules out
// the copy and its destructor suppresses the move. A non-zero existing fills the array first, to
// show that material indices start after what is already there.
std::unique_ptr<Reduced> Reduce(const std::vector<EKSPNode*>& nodes, float ratio, int existing = 0)
{
    auto out = std::make_unique<Reduced>();
    for (int i = 0; i < existing; ++i)
        out->materials.Add(new EKSPNodeMat);
    out->before = existing;
    EKArray<EKSPNode*> inputs;
    for (EKSPNode* node : nodes)
        inputs.Add(node);
    EKSimplygon reducer;
    EKSPNode* result = nullptr;
    // DoReduce hands the node back through its first argument, and the unique_ptr takes it over
    // whatever the return value is.
    out->ok = reducer.DoReduce(result, out->materials, inputs, ratio);
    out->node.reset(result);
    return out;
}

// Counts three indices to a triangle, so it holds for triangle lists such as GridNode makes.
uint32_t Triangles(const EKSPNode& node)
{
    uint32_t n = 0;
    for (int i = 0; i < node.GetMeshes().GetSize(); ++i)
        n += node.GetMeshes()[i]->GetIndexCount() / 3;
    return n;
}

} // namespace

// The plain merge and the reduction are told apart by what happens to the input: the merge takes
// the meshes out of the source node, the reduction leaves them there.
TEST(MeshReducePlain, SmallInputsAreMergedWithTheirTexturesScaled)
{
    {
        SCOPED_TRACE("2,000 triangles, a 512 x 512 texture");
        auto grid = GridNode(50, 20, 0.0, 512, 512, 10, 20, 30);
        // Kept before the call, since the grid loses its mesh; finding the same pointer in the
        // result proves that the mesh was moved and not copied.
        const EKSPNodeMesh* mesh = grid->GetMeshes()[0];
        auto r = Reduce({grid.get()}, 0.5f, 2);
        ASSERT_TRUE(r->ok);
        ASSERT_NE(nullptr, r->node);
        ASSERT_EQ(1, r->node->GetMeshes().GetSize());
        EXPECT_EQ(mesh, r->node->GetMeshes()[0]);
        EXPECT_EQ(2000u * 3, mesh->GetIndexCount());
        // Two materials were there already, so the first appended one has index 2.
        EXPECT_EQ(2, mesh->m_nMatIndex);
        EXPECT_EQ(0, grid->GetMeshes().GetSize());
        EXPECT_EQ(0, grid->GetMaterials().GetSize());
        ASSERT_EQ(3, r->materials.GetSize());
        // 512 x 0.5 = 256.
        EXPECT_EQ(256, r->Added(0)->m_images[0]->m_nWidth);
        EXPECT_EQ(256, r->Added(0)->m_images[0]->m_nHeight);
        EXPECT_TRUE(r->node->GetBoundingSphere().IsValid());
    }
    struct Case
    {
        int width, height, wantWidth, wantHeight;
    };
    // 32 x 32 keeps its size, while 33 x 16 is halved although its height is below 32. The odd
    // width rounds down: 33 x 0.5 = 16.5 becomes 16.
    for (const Case& c : {Case{32, 32, 32, 32}, Case{33, 16, 16, 8}})
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        auto grid = GridNode(5, 2, 0.0, c.width, c.height);
        auto r = Reduce({grid.get()}, 0.5f);
        ASSERT_TRUE(r->ok);
        EXPECT_EQ(c.wantWidth, r->Added(0)->m_images[0]->m_nWidth);
        EXPECT_EQ(c.wantHeight, r->Added(0)->m_images[0]->m_nHeight);
    }
    {
        SCOPED_TRACE("exactly the triangle limit: reduced");
        // 50 x 30 cells of two triangles are 3,000, the first count that is no longer merged
        // plainly.
        auto grid = GridNode(50, 30);
        auto r = Reduce({grid.get()}, 0.5f);
        ASSERT_TRUE(r->ok);
        EXPECT_EQ(1, grid->GetMeshes().GetSize());
        ASSERT_EQ(1, r->materials.GetSize());
        // The grid had no texture, so this image can only come from the bake.
        EXPECT_EQ(1, r->Added(0)->m_images.GetSize());
    }
    {
        SCOPED_TRACE("a raised limit, copied by assignment: merged plainly");
        EKSimplygon configured;
        // 3,000 triangles are below 4,000, so the plain merge is taken only if the assignment
        // carries the setting over.
        configured.SetConfTraingleNum(4000);
        EKSimplygon reducer;
        reducer = configured;
        auto grid = GridNode(50, 30);
        EKArray<EKSPNode*> inputs;
        inputs.Add(grid.get());
        // Used here only as the owner of the results; before stays 0.
        Reduced r;
        EKSPNode* out = nullptr;
        EXPECT_TRUE(reducer.DoReduce(out, r.materials, inputs, 0.5f));
        r.node.reset(out);
        EXPECT_EQ(0, grid->GetMeshes().GetSize());
        EXPECT_EQ(1, r.materials.GetSize());
    }
    {
        SCOPED_TRACE("only nulls");
        // Null nodes are skipped, and with nothing left the call fails without a node or a new
        // material.
        auto r = Reduce({nullptr, nullptr}, 0.5f);
        EXPECT_FALSE(r->ok);
        EXPECT_EQ(nullptr, r->node);
        EXPECT_EQ(0, r->materials.GetSize());
    }
}

TEST(MeshReduceSizes, TargetRatioAndBakeSize)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, int>> textures;
        int atlasWidth;
        int atlasHeight;
    };
    // With ratio 0.5 a single 2048 x 1024 texture gives 1024 x 512. Adding a second, smaller
    // texture raises the expected atlas to 2048 x 1024, and no texture at all still gives a 32 x
    // 32 image.
    const Case cases[] = {
        {"no texture", {}, 32, 32},
        {"one 2048 x 1024 texture, shrunk by the caller's ratio only", {{2048, 1024}}, 1024, 512},
        {"2048 x 1024 and 512 x 512", {{2048, 1024}, {512, 512}}, 2048, 1024},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // 40,000 triangles in all.
        std::vector<std::unique_ptr<EKSPNode>> grids;
        // At least one grid, so that the case without textures has geometry too.
        const int parts = std::max<int>(1, int(c.textures.size()));
        for (int i = 0; i < parts; ++i)
        {
            // A size of 0 x 0 makes GridNode leave out the image.
            const auto size = i < int(c.textures.size()) ? c.textures[size_t(i)] : std::make_pair(0, 0);
            // The columns are shared out so that the total stays the same: two grids of 100 x 100
            // cells have 20,000 triangles each. Steps of 300 in x keep the grids, at most 200
            // wide, apart.
            grids.push_back(GridNode(200 / parts, 100, 300.0 * i, size.first, size.second, 200, 100, 50));
        }
        // Plain pointers only; grids keeps the nodes alive during the call.
        std::vector<EKSPNode*> nodes;
        for (auto& g : grids)
            nodes.push_back(g.get());
        auto r = Reduce(nodes, 0.5f);
        ASSERT_TRUE(r->ok);
        ASSERT_NE(nullptr, r->node);
        // Target ratio 0.125: about 5,000 triangles.
        EXPECT_LE(Triangles(*r->node), 5500u);
        // One material for the result, however many the inputs had.
        ASSERT_EQ(1, r->materials.GetSize());
        EXPECT_EQ(c.atlasWidth, r->Added(0)->m_images[0]->m_nWidth);
        EXPECT_EQ(c.atlasHeight, r->Added(0)->m_images[0]->m_nHeight);
    }
}

TEST(MeshReduceReduction, ATexturedGridBecomesOneMeshOnOneAtlas)
{
    auto grid = GridNode(200, 100, 0.0, 256, 128, 40, 80, 120);
    auto r = Reduce({grid.get()}, 0.5f);
    ASSERT_TRUE(r->ok);
    ASSERT_NE(nullptr, r->node);
    ASSERT_EQ(1, r->node->GetMeshes().GetSize());
    const EKSPNodeMesh& mesh = *r->node->GetMeshes()[0];
    // 40,000 triangles come down to about 5,000; the bounds allow ten percent either way.
    EXPECT_GE(Triangles(*r->node), 4500u);
    EXPECT_LE(Triangles(*r->node), 5500u);
    // With texture coordinates the output has 32-bit indices even when the vertex count would fit
    // in 16 bits.
    EXPECT_FALSE(mesh.m_indices32.empty());
    EXPECT_EQ(4, mesh.m_nPrimitiveType);
    EXPECT_EQ(0, mesh.m_nMatIndex);
    ASSERT_EQ(1, mesh.GetTexCoordLayers());
    // Two floats for each vertex, which the sampling in the bake test relies on.
    ASSERT_EQ(mesh.m_texCoords[0].size(), 2 * size_t(mesh.GetVertexCount()));
    // Coordinates outside 0 to 1 would point beyond the atlas.
    for (float value : mesh.m_texCoords[0])
    {
        ASSERT_GE(value, 0.0f);
        ASSERT_LE(value, 1.0f);
    }
    EXPECT_TRUE(mesh.m_normals.empty());
    EXPECT_EQ(1, r->node->GetRangeMode());
    EXPECT_TRUE(r->node->GetBoundingSphere().IsValid());
    ASSERT_EQ(1, r->materials.GetSize());
    const EKSPNodeMat& material = *r->Added(0);
    ASSERT_EQ(1, material.m_images.GetSize());
    const EKSImgUnit& atlas = *material.m_images[0];
    EXPECT_EQ(20, atlas.m_nFormat);
    // Half of the 256 x 128 input texture.
    EXPECT_EQ(128, atlas.m_nWidth);
    EXPECT_EQ(64, atlas.m_nHeight);
    EXPECT_TRUE(atlas.HasPixels());
    EXPECT_EQ(EKString(".jpg"), atlas.m_strExt);
    EXPECT_FLOAT_EQ(1.0f, material.m_diffuse[0]);
    EXPECT_FLOAT_EQ(0.0f, material.m_fShininess);
    // The input keeps what it had.
    ASSERT_EQ(1, grid->GetMeshes().GetSize());
    // Unlike the plain merge, the reduction works on a copy of the geometry, so the caller still
    // has all 120,000 indices.
    EXPECT_EQ(40000u * 3, grid->GetMeshes()[0]->GetIndexCount());
    EXPECT_EQ(1, grid->GetMaterials().GetSize());
}

TEST(MeshReduceBake, EveryVertexSamplesItsOwnTexture)
{
    // Colours are passed blue first, so 0, 0, 255 is red. The two grids have 2,000 triangles each,
    // and only their sum of 4,000 is over the plain merge limit and gets baked.
    auto red = GridNode(50, 20, 0.0, 64, 64, 0, 0, 255);
    auto blue = GridNode(50, 20, 100.0, 64, 64, 255, 0, 0);
    auto r = Reduce({red.get(), blue.get()}, 0.5f);
    ASSERT_TRUE(r->ok);
    ASSERT_NE(nullptr, r->node);
    const EKSPNodeMesh& mesh = *r->node->GetMeshes()[0];
    const EKSImgUnit& atlas = *r->Added(0)->m_images[0];
    ASSERT_TRUE(atlas.HasPixels());
    int reds = 0, blues = 0;
    for (uint32_t v = 0; v < mesh.GetVertexCount(); ++v)
    {
        const double u = mesh.m_texCoords[0][2 * v], t = mesh.m_texCoords[0][2 * v + 1];
        // A coordinate of exactly 1.0 gives x = width, one past the last pixel, so it is clamped
        // back.
        const int x = std::clamp(int(u * atlas.m_nWidth), 0, atlas.m_nWidth - 1);
        const int y = std::clamp(int(t * atlas.m_nHeight), 0, atlas.m_nHeight - 1);
        const uint8_t* p = &atlas.m_pixels[(size_t(y) * atlas.m_nWidth + x) * 3];
        // Red covers x from 0 to 50 and blue from 100 to 150, so 75 splits them in the middle of
        // the gap.
        const bool onRed = mesh.m_vertices[3 * v] < 75.0f;
        (onRed ? reds : blues)++;
        SCOPED_TRACE(testing::Message() << "vertex " << v << (onRed ? " on red" : " on blue"));
        ASSERT_NEAR(onRed ? 0 : 255, p[0], 8);
        ASSERT_NEAR(0, p[1], 8);
        ASSERT_NEAR(onRed ? 255 : 0, p[2], 8);
    }
    // If one grid had vanished in the reduction, the loop above would still pass; both counts must
    // be above zero.
    EXPECT_GT(reds, 0);
    EXPECT_GT(blues, 0);
}

TEST(MeshReduceOutput, IndexWidthFollowsTheVertexCountWithoutUVs)
{
    // The two sizes lie on either side of the switch: 65,535 vertices still use 16-bit indices,
    // 65,536 need 32-bit ones.
    for (const size_t vertices : {size_t(65535), size_t(65536)})
    {
        SCOPED_TRACE(vertices);
        std::vector<float> positions(3 * vertices);
        for (size_t i = 0; i < vertices; ++i)
            positions[3 * i] = float(i);
        // One triangle that reaches the last vertex. The others are not used by any triangle, yet
        // they must still be counted in the result.
        const std::vector<uint32_t> indices = {0, 1, uint32_t(vertices - 1)};
        std::unique_ptr<EKSPNode> node = ReducedGeometryToNode(positions, indices, nullptr, 3);
        ASSERT_NE(nullptr, node);
        const EKSPNodeMesh& mesh = *node->GetMeshes()[0];
        EXPECT_EQ(vertices <= 65535, !mesh.m_indices16.empty());
        EXPECT_EQ(vertices > 65535, !mesh.m_indices32.empty());
        EXPECT_EQ(3, mesh.m_nMatIndex);
        EXPECT_EQ(vertices, mesh.GetVertexCount());
        EXPECT_EQ(0, mesh.GetTexCoordLayers());
        // The points run along x from 0 to vertices - 1, so the centre is 32767 for the first size
        // and 32767.5 for the second.
        EXPECT_NEAR(double(vertices - 1) / 2, node->GetBoundingSphere().GetCenter().x, 1e-6);
    }
    // With UVs a position used with two coordinates becomes two vertices.
    const std::vector<float> positions = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0};
    const std::vector<uint32_t> indices = {0, 1, 2, 2, 1, 3};
    // One pair for each index, not for each position. Position 2 is used with (0, 1) and with
    // (0.5, 0.5) and is split; position 1 has (1, 0) both times and stays one vertex. That makes
    // five vertices, numbered in order of first use.
    const std::vector<float> uvs = {0, 0, 1, 0, 0, 1, 0.5f, 0.5f, 1, 0, 1, 1};
    std::unique_ptr<EKSPNode> node = ReducedGeometryToNode(positions, indices, &uvs, 0);
    ASSERT_NE(nullptr, node);
    const EKSPNodeMesh& mesh = *node->GetMeshes()[0];
    EXPECT_EQ(5u, mesh.GetVertexCount());
    EXPECT_EQ((std::vector<uint32_t>{0, 1, 2, 3, 1, 4}), mesh.m_indices32);
    // No triangles means no node.
    EXPECT_EQ(nullptr, ReducedGeometryToNode(positions, {}, nullptr, 0));
}
