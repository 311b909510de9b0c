/*
 * Builds small tiled models on disk and reads their descriptions back. WriteZobTileSet drives the
 * rest: GridNames supplies the names, WriteZobTile saves a textured height grid for each, and
 * WriteRootDescription lists the same relative paths in root.zfp. NodeListOf parses such a
 * description and returns the paths in the form in which they were written.
 */
#include "mergerootfixtures.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "ekbsphere.h"
#include "ekmarkup.h"
#include "eksimgunit.h"
#include "ekspnode.h"

using namespace EKC;

namespace MergeRootTest {

bool WriteZobTile(const std::string& path, int cells, int texture, double x0, double y0, double size, bool paged)
{
    auto* leaf = new EKSPNode;
    auto* material = new EKSPNodeMat;
    auto* image = new EKSImgUnit;
    image->m_nWidth = texture;
    image->m_nHeight = texture;
    image->m_nFormat = 20;
    image->m_strExt = ".jpg";
    image->m_pixels.resize(size_t(texture) * texture * 3);
    // The values climb by 7/5 a byte and wrap at 256, which gives a repeatable pattern instead of
    // a flat colour: byte 200 holds 280 − 256 = 24.
    for (size_t i = 0; i < image->m_pixels.size(); ++i)
        image->m_pixels[i] = uint8_t((i * 7) / 5);
    material->m_images.Add(image);

    auto* mesh = new EKSPNodeMesh;
    mesh->m_nMatIndex = 0;
    mesh->m_nPrimitiveType = 4;
    std::vector<float> uvs;
    const double step = size / cells;
    // One more vertex than cells in each direction, both edges included: 10 cells give 11 × 11 =
    // 121 vertices.
    for (int y = 0; y <= cells; ++y)
        for (int x = 0; x <= cells; ++x)
        {
            mesh->m_vertices.insert(mesh->m_vertices.end(),
                                    {float(x0 + x * step), float(y0 + y * step), float(std::sin(x * 0.7 + y) * 0.5)});
            uvs.insert(uvs.end(), {float(x) / cells, float(y) / cells});
        }
    mesh->m_texCoords.push_back(uvs);
    std::vector<uint32_t> indices;
    for (int y = 0; y < cells; ++y)
        for (int x = 0; x < cells; ++x)
        {
            // a and d are the same column in this vertex row and the next. With 10 cells, x = 2
            // and y = 1 give a = 13 and d = 24, so the triangles are 13, 14, 24 and 24, 14, 25.
            const uint32_t a = uint32_t(y * (cells + 1) + x), d = a + uint32_t(cells + 1);
            indices.insert(indices.end(), {a, a + 1, d, d, a + 1, d + 1});
        }
    mesh->SetIndices32(indices);
    leaf->GetMeshes().Add(mesh);
    EKBSphere sphere;
    // The heights are a sine times 0.5, so a box from −0.5 to 0.5 holds every vertex.
    sphere.ExpandBy(EKBBox(EKVec3d(x0, y0, -0.5), EKVec3d(x0 + size, y0 + size, 0.5)));
    leaf->SetBoundingSphere(sphere);

    // Meshes index the materials of the tile's root.
    EKSPNode root;
    root.GetMaterials().Add(material);
    root.SetBoundingSphere(sphere);
    if (paged)
    {
        // One range for the one child added below.
        root.SetRangeMode(1);
        root.GetRangeList().Add(EKPoint2d(0.0, 200.0));
    }
    root.AddChild(leaf);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    return root.Save(EKString(path), EKSPNode::IMAGE_ENCODED, false, 0.9f, false, false);
}

std::vector<std::string> GridNames(int columns, int rows)
{
    std::vector<std::string> names;
    char name[64];
    for (int x = 0; x < columns; ++x)
        for (int y = 0; y < rows; ++y)
        {
            // The sign counts towards the width of 4, so 2 and 1 give Tile_+002_+001. Indices up
            // to 999 keep the second number at character 10, which WriteZobTileSet relies on.
            std::snprintf(name, sizeof name, "Tile_%+04d_%+04d", x, y);
            names.push_back(name);
        }
    return names;
}

void WriteRootDescription(const std::string& path, const std::vector<std::string>& nodes, const std::string& extra)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<DataDefine>\n<Version>0</Version>\n<Name>model</Name>\n"
           "<Position>114.300000000,30.500000000,0.0</Position>\n<LocalPath>./</LocalPath>\n<NodeList>\n";
    for (const std::string& node : nodes)
        out << "<Node>" << node << "</Node>\n";
    out << "</NodeList>\n" << extra << "</DataDefine>\n";
}

std::string WriteZobTileSet(const std::string& folder, int columns, int rows, bool paged)
{
    std::vector<std::string> nodes;
    for (const std::string& name : GridNames(columns, rows))
    {
        // The numbers start at characters 5 and 10, and atoi stops at the underscore between them:
        // Tile_+002_+001 gives 2 and 1, hence an origin of (20, 10).
        const int x = std::atoi(name.c_str() + 5), y = std::atoi(name.c_str() + 10);
        const std::string node = "Data/" + name + "/" + name + ".zob";
        WriteZobTile(folder + "/" + node, 10, 64, x * 10.0, y * 10.0, 10.0, paged);
        nodes.push_back(node);
    }
    WriteRootDescription(folder + "/root.zfp", nodes);
    return folder + "/root.zfp";
}

std::vector<std::string> NodeListOf(const std::string& path)
{
    std::vector<std::string> nodes;
    EKMarkup markup;
    // An unreadable file, a missing DataDefine and a missing NodeList all return the same empty
    // list as a NodeList without nodes.
    if (!markup.Load(EKString(path)) || !markup.FindElem("DataDefine"))
        return nodes;
    markup.IntoElem();
    if (!markup.FindElem("NodeList"))
        return nodes;
    markup.IntoElem();
    while (markup.FindElem("Node"))
        nodes.push_back(markup.GetData().Str());
    return nodes;
}

} // namespace MergeRootTest
