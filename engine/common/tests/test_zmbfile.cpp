// ZMB binary model files: the tree, its records and its images round-trip; damage is refused.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <cmath>
#include <string>
#include <vector>

#include "ekbinmodelnode.h"
#include "ekfile.h"

using namespace EKC;

namespace {

// Gradient pixels, rows padded to 4 bytes (a width of 5 pads every row).
EKBinTImgData* MakeImage(const char* path, int format)
{
    // Three-byte pixels need 15 bytes a row and get one padding byte, while four-byte pixels fill
    // 20 bytes and need none. The buffer starts zeroed, so padding has a known value when whole
    // buffers are compared later.
    auto* image = new EKBinTImgData;
    image->m_strPath = path;
    image->m_nWidth = 5;
    image->m_nHeight = 3;
    image->m_nFormat = format;
    image->m_strExt = format == 21 ? ".png" : ".jpg";
    image->m_pixels.assign((size_t)(image->GetStride() * 3), 0);
    const int bytes = format == 21 ? 4 : 3;
    // Colour bytes peak at 100 + 40 + 10 + 2 = 152 and the fourth byte at 130, so nothing wraps in
    // the cast. The small steps between neighbours also keep the JPEG error low.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            for (int b = 0; b < bytes; ++b)
                image->m_pixels[(size_t)(y * image->GetStride() + x * bytes + b)] =
                    (uint8_t)(b == 3 ? 60 * y + 10 : 100 + 10 * x + 5 * y + b);
    return image;
}

EKBinMesh* MakeMesh(int indexKind, int material)
{
    // Builds four vertices with matching normals, colours and two texture coordinate sets, joined
    // by six indices into two triangles. Only the index vector named by indexKind is filled, and
    // the second colours stay unset, so the round trip also covers empty arrays. The caller takes
    // over the returned pointer.
    auto* mesh = new EKBinMesh;
    mesh->m_nMaterialIndex = material;
    mesh->m_vertices.m_nKind = EKBinArray::KIND_FLOATS;
    mesh->m_vertices.m_floats = {0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0.5f};
    mesh->m_normals.m_nKind = EKBinArray::KIND_FLOATS;
    mesh->m_normals.m_floats = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
    mesh->m_colours.m_nKind = EKBinArray::KIND_COLOURS;
    mesh->m_colours.m_colours = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0x80808080u};
    EKBinArray uv;
    uv.m_nKind = EKBinArray::KIND_FLOATS;
    uv.m_floats = {0, 0, 1, 0, 0, 1, 1, 1};
    mesh->m_texCoords = {uv, uv};
    mesh->m_nIndexKind = indexKind;
    if (indexKind == EKBinMesh::INDEX_16)
        mesh->m_indices16 = {0, 1, 2, 2, 1, 3};
    else
        mesh->m_indices32 = {0, 1, 2, 2, 1, 3};
    mesh->m_texRefs = {{0, 0}, {0, -1}};
    return mesh;
}

// A paged root with two children, two materials sharing images, meshes with both index kinds.
std::unique_ptr<EKBinModelNode> MakeTree()
{
    // The two ranges pair by position with the two children added below: 0 to 100 with the named
    // child, 100 to 1e30 with the unnamed one.
    auto root = std::make_unique<EKBinModelNode>();
    root->m_vCentre = EKVec3d(1.5, -2.0, 3.25);
    root->m_dRadius = 40.0;
    root->m_nRangeMode = 1;
    root->m_ranges.Add(EKPoint2d(0.0, 100.0));
    root->m_ranges.Add(EKPoint2d(100.0, 1e30));
    root->m_BBox.SetExtents(EKVec3d(-1, -2, -3), EKVec3d(4, 5, 6));
    for (int m = 0; m < 2; ++m)
    {
        // Both units of material m point at image m, so images 0 and 1 are each used twice and
        // image 2 is used by no material. The shininess differs (12.5 and 13.5), which makes
        // swapped materials visible in the comparison.
        auto* material = new EKSimpleBinMat;
        material->m_Ambient = EKColor3(0.1f, 0.2f, 0.3f, 1.0f);
        material->m_Diffuse = EKColor3(0.4f, 0.5f, 0.6f, 0.7f);
        material->m_Specular = EKColor3(1.0f, 1.0f, 1.0f, 1.0f);
        material->m_Emissive = EKColor3(0.0f, 0.0f, 0.0f, 1.0f);
        material->m_fShininess = 12.5f + m;
        EKBinTImgUnit unit;
        unit.m_nImageIndex = m;
        material->m_units = {unit, unit};
        root->m_materials.Add(material);
    }
    root->m_images.Add(MakeImage("textures/wall.png", 21));
    root->m_images.Add(MakeImage("C:/models/roof.jpg", 20));
    // Has paths but no pixels, so there is nothing to encode. Both path strings have to come back
    // from the node file itself.
    auto* pathOnly = new EKBinTImgData;
    pathOnly->m_strPath = "missing.dds";
    pathOnly->m_strPath2 = "/data/missing.dds";
    root->m_images.Add(pathOnly);

    auto* near = new EKBinModelNode;
    near->m_meshes.emplace_back(MakeMesh(EKBinMesh::INDEX_16, 0));
    near->m_meshes.emplace_back(MakeMesh(EKBinMesh::INDEX_32, 1));
    root->AddChild(near, "near.zmb");
    // An empty grandchild makes the tree three levels deep, so saving and loading must recurse
    // beyond the root's direct children.
    auto* far = new EKBinModelNode;
    far->AddChild(new EKBinModelNode);
    root->AddChild(far);
    return root;
}

// Compares two trees in step, calling itself for each pair of children. The size checks are
// ASSERTs because the loops after them index both sides with one counter. A failed ASSERT leaves
// only the current call, so the caller's loop goes on with the next child. Images are left to the
// caller, since JPEG pixels do not come back exactly.
void ExpectSameNode(const EKBinModelNode& a, const EKBinModelNode& b)
{
    EXPECT_EQ(a.GetNodeType(), b.GetNodeType());
    EXPECT_EQ(a.m_vCentre.x, b.m_vCentre.x);
    EXPECT_EQ(a.m_vCentre.z, b.m_vCentre.z);
    EXPECT_EQ(a.m_dRadius, b.m_dRadius);
    EXPECT_EQ(a.m_nRangeMode, b.m_nRangeMode);
    EXPECT_EQ(a.m_BBox.IsEmpty(), b.m_BBox.IsEmpty());
    EXPECT_EQ(a.m_BBox.GetMaximum().y, b.m_BBox.GetMaximum().y);
    ASSERT_EQ(a.m_ranges.GetSize(), b.m_ranges.GetSize());
    for (int i = 0; i < a.m_ranges.GetSize(); ++i)
    {
        EXPECT_EQ(a.m_ranges[i].x, b.m_ranges[i].x);
        EXPECT_EQ(a.m_ranges[i].y, b.m_ranges[i].y);
    }
    ASSERT_EQ(a.m_materials.GetSize(), b.m_materials.GetSize());
    for (int i = 0; i < a.m_materials.GetSize(); ++i)
    {
        // The list holds materials through a base type, and the cast yields null if loading
        // produced another class. The ASSERT stops before such a null is dereferenced.
        const auto* ma = dynamic_cast<const EKSimpleBinMat*>(a.m_materials[i]);
        const auto* mb = dynamic_cast<const EKSimpleBinMat*>(b.m_materials[i]);
        ASSERT_TRUE(ma && mb);
        EXPECT_EQ(ma->m_Diffuse.a, mb->m_Diffuse.a);
        EXPECT_EQ(ma->m_Ambient.g, mb->m_Ambient.g);
        EXPECT_EQ(ma->m_fShininess, mb->m_fShininess);
        EXPECT_TRUE(ma->m_units == mb->m_units);
    }
    ASSERT_EQ(a.m_meshes.size(), b.m_meshes.size());
    for (size_t i = 0; i < a.m_meshes.size(); ++i)
    {
        const EKBinMesh& ma = *a.m_meshes[i];
        const EKBinMesh& mb = *b.m_meshes[i];
        EXPECT_EQ(ma.m_nMaterialIndex, mb.m_nMaterialIndex);
        EXPECT_TRUE(ma.m_vertices == mb.m_vertices);
        EXPECT_TRUE(ma.m_normals == mb.m_normals);
        EXPECT_TRUE(ma.m_colours == mb.m_colours);
        EXPECT_TRUE(ma.m_secondColours == mb.m_secondColours);
        EXPECT_TRUE(ma.m_texCoords == mb.m_texCoords);
        EXPECT_EQ(ma.m_nIndexKind, mb.m_nIndexKind);
        EXPECT_EQ(ma.m_indices16, mb.m_indices16);
        EXPECT_EQ(ma.m_indices32, mb.m_indices32);
        EXPECT_TRUE(ma.m_texRefs == mb.m_texRefs);
    }
    ASSERT_EQ(a.GetChildren().size(), b.GetChildren().size());
    for (size_t i = 0; i < a.GetChildren().size(); ++i)
    {
        EXPECT_STREQ(a.GetFileNames()[(int)i].Cstr(), b.GetFileNames()[(int)i].Cstr());
        ExpectSameNode(*a.GetChildren()[i], *b.GetChildren()[i]);
    }
}

// Largest difference of any byte of two equally sized pixel buffers (row padding included).
int MaxDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    // Buffers of different size start at 256, one more than two bytes can differ by, so a size
    // mismatch fails both the exact check and the tolerance check. The loop still stops at the
    // shorter buffer.
    int worst = a.size() == b.size() ? 0 : 256;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        worst = std::max(worst, std::abs((int)a[i] - (int)b[i]));
    return worst;
}

// Every test gets its own fixture object and so its own temporary folder, which is removed
// together with the fixture.
class ZmbFile : public ::testing::Test
{
protected:
    std::string PathOf(const std::string& name) const { return QDir(m_dir.path()).filePath(name.c_str()).toStdString(); }

    QTemporaryDir m_dir;
};

// Saves the same tree with three kinds of texture folder, checks where the image files land, then
// loads the node file and compares it with the tree still in memory.
TEST_F(ZmbFile, TreeRecordsAndImagesRoundTrip)
{
    struct Case
    {
        const char* what;
        // Null stands for an absolute folder, which is only known once the temporary directory of
        // that case exists.
        const char* textureFolder;
        const char* imageFolder; // where the images land, relative to the target's folder
    };
    const Case cases[] = {
        {"relative texture folder", "tex", "tex/"},
        {"no texture folder", "", ""},
        {"absolute texture folder", nullptr, "abs/"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A fresh folder for each case keeps image files of an earlier case from satisfying the
        // existence checks.
        QTemporaryDir dir;
        const std::string folder = dir.path().toStdString() + "/";
        const EKString target = folder + "house.zmb";
        const EKString textures = c.textureFolder ? EKString(c.textureFolder) : EKString(folder + "abs");
        const std::unique_ptr<EKBinModelNode> tree = MakeTree();
        // The numbers 3, -4, 1 and 0.75 come back as first, second, flag and factor. They are
        // stored with the tree, and the negative one shows that the sign survives.
        ASSERT_TRUE(tree->Save(target, EKVec3d(116.3, 39.9, 12.0), 3, textures, -4, 1, 0.75f));
        EXPECT_TRUE(EKFile::IsExist(target));
        // Image files are named after the node file's title, the image's index and its extension,
        // so image 0 of house.zmb becomes house_0.png.
        EXPECT_TRUE(EKFile::IsExist(folder + c.imageFolder + "house_0.png"));
        EXPECT_TRUE(EKFile::IsExist(folder + c.imageFolder + "house_1.jpg"));
        EXPECT_FALSE(EKFile::IsExist(folder + c.imageFolder + "house_2.jpg")) << "a path-only image writes no file";

        EKBinModelNode loaded;
        ASSERT_TRUE(loaded.Load(target));
        EXPECT_EQ(116.3, loaded.GetSaveArgs().point.x);
        EXPECT_EQ(12.0, loaded.GetSaveArgs().point.z);
        EXPECT_EQ(3, loaded.GetSaveArgs().first);
        EXPECT_EQ(-4, loaded.GetSaveArgs().second);
        EXPECT_EQ(1, loaded.GetSaveArgs().flag);
        EXPECT_EQ(0.75f, loaded.GetSaveArgs().factor);
        ExpectSameNode(*tree, loaded);
        ASSERT_EQ(3, loaded.m_images.GetSize());
        for (int i = 0; i < 3; ++i)
        {
            const EKBinTImgData& a = *tree->m_images[i];
            const EKBinTImgData& b = *loaded.m_images[i];
            // The loaded paths equal the ones set before saving, not the names of the files just
            // written, although the pixels were stored under those new names.
            EXPECT_STREQ(a.m_strPath.Cstr(), b.m_strPath.Cstr());
            EXPECT_STREQ(a.m_strPath2.Cstr(), b.m_strPath2.Cstr());
            EXPECT_EQ(a.m_nWidth, b.m_nWidth);
            EXPECT_EQ(a.m_nFormat, b.m_nFormat);
            EXPECT_STREQ(a.m_strExt.Cstr(), b.m_strExt.Cstr());
            // Holds in both directions: images 0 and 1 get their pixels back and the path-only
            // image stays without any.
            EXPECT_EQ(a.HasPixels(), b.HasPixels());
        }
        EXPECT_EQ(0, MaxDifference(tree->m_images[0]->m_pixels, loaded.m_images[0]->m_pixels)) << "PNG is exact";
        EXPECT_LE(MaxDifference(tree->m_images[1]->m_pixels, loaded.m_images[1]->m_pixels), 12) << "JPEG is close";
    }
}

// Saves one good file, derives damaged copies from its bytes, and expects Load to refuse each of
// them and leave the node empty.
TEST_F(ZmbFile, DamagedAndForeignFilesAreRefused)
{
    const EKString target = PathOf("m.zmb");
    ASSERT_TRUE(MakeTree()->Save(target, EKVec3d(), 0, "", 0, 0, 0.0f));
    std::string bytes;
    ASSERT_TRUE(EKFile::ReadAll(target, bytes));

    EKBinModelNode node;
    // Gives the node old content, so the first refused load must clear it. The same node is reused
    // for the later cases, where anything left over from a partly read file would show up.
    node.m_meshes.emplace_back(MakeMesh(EKBinMesh::INDEX_16, 0));
    struct Case
    {
        const char* what;
        std::string content;
    };
    // Empty content means that no file is written at all. The version string needs its explicit
    // length of 4, because otherwise it would end at its first zero byte and shift everything
    // after it.
    std::vector<Case> cases = {
        {"missing file", ""},
        {"other magic", "ZOB1" + bytes.substr(4)},
        {"other version", bytes.substr(0, 4) + std::string("\x02\0\0\0", 4) + bytes.substr(8)},
        {"trailing bytes", bytes + "x"},
    };
    // The lengths cut inside the four magic bytes, right after the version, within the early
    // fields, in the middle, and one byte before the end. The casts give the list a single element
    // type, which the loop needs.
    for (size_t cut : {(size_t)3, (size_t)8, (size_t)40, (size_t)60, bytes.size() / 3, bytes.size() / 2,
                       bytes.size() - 30, bytes.size() - 1})
        cases.push_back({"cut", bytes.substr(0, cut)});
    // A count far beyond the file: the first range count of the root.
    std::string hugeCount = bytes;
    // The sum is 131, the distance from the start of the file to the count. It has to follow any
    // change to the fields saved before it, or the damage would hit another field.
    const size_t rangeCount = 45 + 1 + 24 + 8 + 1 + 48 + 4;
    // Read with the low byte first this is 2147483647, still positive as a signed 32-bit number,
    // so a check for negative counts alone would not catch it.
    hugeCount.replace(rangeCount, 4, std::string("\xff\xff\xff\x7f", 4));
    cases.push_back({"huge count", hugeCount});

    for (const Case& c : cases)
    {
        // The size is part of the trace because the shortened copies share the name "cut".
        SCOPED_TRACE(std::string(c.what) + " " + std::to_string(c.content.size()));
        const EKString path = PathOf("damaged.zmb");
        // Removes the copy of the previous case, so a case without content finds no file.
        EKFile::Delete(path);
        if (!c.content.empty()) {
            ASSERT_TRUE(EKFile::WriteReplacing(path, c.content.data(), c.content.size()));
        }
        EXPECT_FALSE(node.Load(path));
        EXPECT_TRUE(node.m_meshes.empty()) << "a failed load leaves an empty node";
        EXPECT_TRUE(node.GetChildren().empty());
        EXPECT_EQ(0, node.m_images.GetSize());
    }
}

} // namespace
