// ZOB node files: every kind round-trips, images in each save type, the index table, damage.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "ekbytestream.h"
#include "ekfile.h"
#include "ekimgutility.h"
#include "ekspnode.h"
#include "enginelog.h"
#include "imagefixtures.h"
#include "tempappdata.h"

using namespace EKC;

namespace {

// Only joins the names, as UTF-8; nothing is created on disk.
EKString In(const QTemporaryDir& dir, const char* name)
{
    return EKString((dir.path() + "/" + name).toUtf8().constData());
}

// A unit keeps its rows packed, while the comparison helpers take an EKImageData, so the pixels
// are copied into one with rows aligned to 4 bytes.
std::unique_ptr<EKImageData> AsImage(const EKSImgUnit& unit)
{
    auto image = std::make_unique<EKImageData>();
    image->SetDataCopyAlign4Width(unit.m_pixels.data(), unit.m_nWidth, unit.m_nHeight,
                                  (enumPixelFormat)unit.m_nFormat);
    return image;
}

// Passes the source's row width in bytes along with the pixels, so that row padding is not
// mistaken for pixels. The extension matters later: an encoded save brings .jpg pixels back only
// approximately and .png pixels exactly. The caller takes over the returned pointer.
EKSImgUnit* UnitFrom(const EKImageData& image, const char* ext)
{
    auto* unit = new EKSImgUnit;
    unit->SetPixels(image.GetData(), image.GetWidth(), image.GetHeight(), image.GetPixelFormat(), image.GetWidthBytes());
    unit->m_strExt = ext;
    return unit;
}

// The largest values are 63 * 3 = 189, 47 * 4 = 188 and 100 + 63 + 47 = 210, so no byte wraps.
// That keeps the picture smooth, which the JPEG quality limit in ExpectSampleTree relies on.
std::unique_ptr<EKImageData> Gradient()
{
    return ImageFixtures::MakeImage(64, 48, false, [](int y, int x) {
        return ImageFixtures::Bgra{uint8_t(x * 3), uint8_t(y * 4), uint8_t(100 + x + y), 255};
    });
}

// Alpha runs from 0 in one corner to 20 * (7 + 5) = 240 in the opposite one. Colours under low
// alpha are not zero, so an exact comparison would notice if they were dropped or multiplied by
// alpha.
std::unique_ptr<EKImageData> Translucent()
{
    return ImageFixtures::MakeImage(8, 6, true, [](int y, int x) {
        return ImageFixtures::Bgra{uint8_t(x * 30), uint8_t(y * 40), uint8_t(7 * x + y), uint8_t(20 * (x + y))};
    });
}

// Each copy appends four vertices and two triangles, with indices shifted by 4 per copy: copy 1
// uses 4, 5, 6 and 4, 6, 7. Indices are 16 bits wide, so up to 16384 copies fit; the 2000 used
// below reach index 7999. Positions repeat from copy to copy, which lets the data compress well.
EKSPNodeMesh* SampleMesh(int copies)
{
    auto* mesh = new EKSPNodeMesh;
    mesh->m_nMatIndex = 1;
    mesh->m_nPrimitiveType = 4;
    std::vector<uint16_t> indices;
    for (int c = 0; c < copies; ++c)
    {
        const float v[] = {0, 0, 0, 10, 0, 0, 10, 10, 0, 0, 10, 5};
        mesh->m_vertices.insert(mesh->m_vertices.end(), v, v + 12);
        for (int i = 0; i < 4; ++i)
        {
            mesh->m_normals.insert(mesh->m_normals.end(), {0.0f, 0.0f, 1.0f});
            mesh->m_colors.push_back(0xFF0000FFu + i);
            mesh->m_secondColors.push_back(0x00FF00FFu);
        }
        const uint16_t base = uint16_t(c * 4);
        indices.insert(indices.end(), {base, uint16_t(base + 1), uint16_t(base + 2), base, uint16_t(base + 2), uint16_t(base + 3)});
    }
    mesh->m_texCoords.resize(2);
    for (int i = 0; i < copies * 4; ++i)
    {
        // For i = 0 to 3 this gives (0,0), (1,0), (0,1), (1,1). The second set uses multiples of
        // 0.25, which a float holds exactly.
        mesh->m_texCoords[0].insert(mesh->m_texCoords[0].end(), {float(i % 2), float(i / 2 % 2)});
        mesh->m_texCoords[1].insert(mesh->m_texCoords[1].end(), {0.5f, float(i) * 0.25f});
    }
    mesh->SetIndices16(indices);
    return mesh;
}

// A paged root (0–100 m: a file, 100 m–1e30: a mesh leaf held here) with two textured materials.
std::unique_ptr<EKSPNode> SampleTree()
{
    // Ranges, children and file names pair by position. The first child is an empty node standing
    // for the named file, and the second carries all the meshes and materials. Everything is built
    // from fixed values, so ExpectSampleTree can call this again to get its reference.
    auto root = std::make_unique<EKSPNode>();
    root->SetBoundingSphere(EKBSphere(EKVec3d(1.5, -2.0, 3.25), 42.0));
    root->SetRangeMode(0);
    root->GetRangeList().Add(EKPoint2d(0, 100));
    root->GetRangeList().Add(EKPoint2d(100, 1e30));
    root->AddChild(new EKSPNode, "detail/near.zob");
    auto* leaf = new EKSPNode;
    leaf->SetBoundingSphere(EKBSphere(EKVec3d(5, 5, 2.5), 7.5));
    // The two materials differ in which colour is changed and in their image, so a swapped order
    // shows up when they are checked.
    auto* plain = new EKSPNodeMat;
    plain->m_diffuse[0] = 0.25f;
    plain->m_fShininess = 8.0f;
    plain->m_images.Add(UnitFrom(*Gradient(), ".jpg"));
    auto* alpha = new EKSPNodeMat;
    alpha->m_emissive[1] = 0.5f;
    alpha->m_images.Add(UnitFrom(*Translucent(), ".png"));
    leaf->GetMaterials().Add(plain);
    leaf->GetMaterials().Add(alpha);
    leaf->GetMeshes().Add(SampleMesh(1));
    auto* wide = SampleMesh(1);
    // 70000 does not fit in 16 bits, so this mesh must be stored with wide indices. No such vertex
    // exists, which does not matter where only storage is compared. The material index of -1
    // checks that a negative value survives.
    wide->SetIndices32({0, 1, 2, 70000});
    wide->m_nMatIndex = -1;
    leaf->GetMeshes().Add(wide);
    root->AddChild(leaf);
    return root;
}

void ExpectSameMesh(const EKSPNodeMesh& a, const EKSPNodeMesh& b)
{
    EXPECT_EQ(a.m_nMatIndex, b.m_nMatIndex);
    EXPECT_EQ(a.m_nPrimitiveType, b.m_nPrimitiveType);
    EXPECT_EQ(a.m_vertices, b.m_vertices);
    EXPECT_EQ(a.m_normals, b.m_normals);
    EXPECT_EQ(a.m_colors, b.m_colors);
    EXPECT_EQ(a.m_secondColors, b.m_secondColors);
    EXPECT_EQ(a.m_texCoords, b.m_texCoords);
    EXPECT_EQ(a.m_indices16, b.m_indices16);
    EXPECT_EQ(a.m_indices32, b.m_indices32);
}

// Compares a loaded tree with a freshly built SampleTree. Sizes are asserted before elements are
// read. The JPEG image only has to reach 35 dB against the source, as its encoding loses detail,
// while the PNG image must match pixel for pixel.
void ExpectSampleTree(const EKSPNode& root)
{
    EXPECT_EQ(EKSPNode::PAGED_LOD, root.GetNodeType());
    EXPECT_EQ(EKBSphere(EKVec3d(1.5, -2.0, 3.25), 42.0), root.GetBoundingSphere());
    ASSERT_EQ(2, root.GetRangeList().GetSize());
    EXPECT_EQ(EKPoint2d(0, 100), root.GetRangeList()[0]);
    EXPECT_EQ(EKPoint2d(100, 1e30), root.GetRangeList()[1]);
    ASSERT_EQ(2, root.GetChildren().GetSize());
    ASSERT_EQ(2, root.GetFileNames().GetSize());
    EXPECT_EQ(EKString("detail/near.zob"), root.GetFileNames()[0]);
    EXPECT_EQ(EKString(), root.GetFileNames()[1]);
    // The node standing for the file is loaded as an empty group. Its file is not opened, and none
    // exists in these tests.
    EXPECT_EQ(EKSPNode::GROUP, root.GetChildren()[0]->GetNodeType());
    const EKSPNode& leaf = *root.GetChildren()[1];
    EXPECT_EQ(EKSPNode::MESH_LEAF, leaf.GetNodeType());
    EXPECT_EQ(7.5, leaf.GetBoundingSphere().GetRadius());
    // Must stay alive as long as the reference taken from it on the next line.
    const std::unique_ptr<EKSPNode> expected = SampleTree();
    const EKSPNode& want = *expected->GetChildren()[1];
    ASSERT_EQ(2, leaf.GetMeshes().GetSize());
    for (int i = 0; i < 2; ++i)
        ExpectSameMesh(*want.GetMeshes()[i], *leaf.GetMeshes()[i]);
    ASSERT_EQ(2, leaf.GetMaterials().GetSize());
    const EKSPNodeMat& plain = *leaf.GetMaterials()[0];
    EXPECT_EQ(0.25f, plain.m_diffuse[0]);
    EXPECT_EQ(8.0f, plain.m_fShininess);
    EXPECT_EQ(0.5f, leaf.GetMaterials()[1]->m_emissive[1]);
    ASSERT_EQ(1, plain.m_images.GetSize());
    ASSERT_TRUE(plain.m_images[0]->HasPixels());
    EXPECT_GT(ImageFixtures::Psnr(*Gradient(), *AsImage(*plain.m_images[0])), 35.0);
    const EKSImgUnit& png = *leaf.GetMaterials()[1]->m_images[0];
    ASSERT_TRUE(png.HasPixels());
    EXPECT_EQ(21, png.m_nFormat);
    EXPECT_TRUE(ImageFixtures::SamePixels(*Translucent(), *AsImage(png)));
}

// The result of the read is not passed on, so callers check the size before looking into the
// bytes.
std::vector<uint8_t> ReadBytes(const EKString& path)
{
    std::vector<uint8_t> bytes;
    EKFile::ReadAll(path, bytes);
    return bytes;
}

// Needs offset + 4 bytes to be present. The fields used are the version at 4, the flags at 8 and
// the payload size at 12.
uint32_t HeaderU32(const std::vector<uint8_t>& bytes, size_t offset)
{
    EKByteReader in(bytes.data() + offset, 4);
    return in.GetU32();
}

} // namespace

// Saves the tree in four forms, plain or zipped, with or without an index table, and loads each
// one back through the same Load. In the flags, bit 0 stands for zipped and bit 1 for the index
// table, so both together give 3.
TEST(ZobFile, EveryKindRoundTripsTheTree)
{
    TestSupport::TempAppData appData;
    QTemporaryDir dir;
    struct Case
    {
        const char* name;
        bool index;
        bool zip;
        uint32_t flags;
    };
    const Case cases[] = {
        {"tile.zob", false, false, 0}, {"tile.zobz", false, true, 1}, {"tile.zobi", true, false, 2}, {"tile.zozi", true, true, 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const EKString path = In(dir, c.name);
        const auto tree = SampleTree();
        ASSERT_TRUE(c.index ? tree->Save2(path, 1, 1, 0, false, 0.9f, false, c.zip)
                            : tree->Save(path, 0, false, 0.9f, false, c.zip));
        const std::vector<uint8_t> bytes = ReadBytes(path);
        // The header takes 16 bytes; shorter data must stop here before its fields are read.
        ASSERT_GE(bytes.size(), 16u);
        EXPECT_EQ(0, std::memcmp(bytes.data(), "ZOB1", 4));
        EXPECT_EQ(1u, HeaderU32(bytes, 4));
        EXPECT_EQ(c.flags, HeaderU32(bytes, 8));
        EKSPNode back;
        ASSERT_TRUE(back.Load(path));
        ExpectSampleTree(back);
    }
}

// Uses 2000 copies of one mesh, so that the zipped file must come out at less than a quarter of
// the plain one.
TEST(ZobFile, ZippedFormIsSmallerAndLoadsWhateverItsExtension)
{
    TestSupport::TempAppData appData;
    QTemporaryDir dir;
    EKSPNode node;
    node.GetMeshes().Add(SampleMesh(2000));
    ASSERT_TRUE(node.Save(In(dir, "a.zob"), 0, false, 0.9f, false, false));
    ASSERT_TRUE(node.Save(In(dir, "a.zobz"), 0, false, 0.9f, false, true));
    EXPECT_LT(ReadBytes(In(dir, "a.zobz")).size() * 4, ReadBytes(In(dir, "a.zob")).size());

    // After the rename a zipped file carries the plain extension. Loading it works only if the
    // form is taken from the header flags and not from the name.
    ASSERT_EQ(0, std::rename(In(dir, "a.zobz").Cstr(), In(dir, "renamed.zob").Cstr()));
    EKSPNode back;
    ASSERT_TRUE(back.Load(In(dir, "renamed.zob")));
    ASSERT_EQ(1, back.GetMeshes().GetSize());
    ExpectSameMesh(*node.GetMeshes()[0], *back.GetMeshes()[0]);
}

// Reads the table straight from the file bytes and follows each offset to a node record. The table
// ends the payload: a 32-bit count, then one 64-bit offset per node, here 4 + 3 * 8 = 28 bytes.
TEST(ZobFile, IndexTablePointsAtEachNodeRecord)
{
    TestSupport::TempAppData appData;
    QTemporaryDir dir;
    const auto tree = SampleTree();
    // Pre-order: root, its file child, the leaf.
    const EKVec3d centres[] = {EKVec3d(1.5, -2.0, 3.25), EKVec3d(0, 0, 0), EKVec3d(5, 5, 2.5)};
    // Paged, group and mesh leaf, in the same pre-order as the centres.
    const uint8_t types[] = {2, 0, 3};
    ASSERT_TRUE(tree->Save2(In(dir, "t.zobi"), 0, 0, 0, false, 0.9f, false, false));
    const std::vector<uint8_t> bytes = ReadBytes(In(dir, "t.zobi"));
    // Offsets in the table count from the end of the 16-byte header, not from the start of the
    // file.
    const uint8_t* payload = bytes.data() + 16;
    const uint64_t size = bytes.size() - 16;
    ASSERT_EQ(size, HeaderU32(bytes, 12));
    EKByteReader table(payload + size - (4 + 3 * 8), 4 + 3 * 8);
    ASSERT_EQ(3u, table.GetU32());
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        const uint64_t offset = table.GetU64();
        // Keeps the read of the record's first 33 bytes inside the payload. Of these only the type
        // byte and the three doubles of the centre, 25 bytes, are compared.
        ASSERT_LT(offset + 33, size);
        EKByteReader node(payload + offset, 33);
        EXPECT_EQ(types[i], node.GetU8());
        EXPECT_EQ(centres[i].x, node.GetF64());
        EXPECT_EQ(centres[i].y, node.GetF64());
        EXPECT_EQ(centres[i].z, node.GetF64());
    }
}

// Covers the two save types that do not embed encoded images. With type 1 even the .jpg image must
// come back exactly, since its pixels are stored without JPEG coding.
TEST(ZobFile, ImageSaveTypesKeepThePixels)
{
    TestSupport::TempAppData appData;
    QTemporaryDir dir;
    // Type 1 keeps pixels raw (the JPEG one exactly), type 2 writes <title>_<i> files beside the node file.
    for (int type : {1, 2})
    {
        SCOPED_TRACE(type);
        const EKString path = In(dir, type == 1 ? "raw.zob" : "files.zob");
        ASSERT_TRUE(SampleTree()->Save(path, type, false, 0.9f, false, false));
        EKSPNode back;
        ASSERT_TRUE(back.Load(path));
        const EKSPNode& leaf = *back.GetChildren()[1];
        const EKSImgUnit& jpg = *leaf.GetMaterials()[0]->m_images[0];
        const EKSImgUnit& png = *leaf.GetMaterials()[1]->m_images[0];
        if (type == 1)
        {
            ASSERT_TRUE(jpg.HasPixels());
            EXPECT_TRUE(ImageFixtures::SamePixels(*Gradient(), *AsImage(jpg)));
            ASSERT_TRUE(png.HasPixels());
            EXPECT_TRUE(ImageFixtures::SamePixels(*Translucent(), *AsImage(png)));
            continue;
        }
        // With type 2 the node keeps only a path, which loading returns joined to the folder of
        // the node file. The number runs on across materials, so the second material's only image
        // is files_1 and not files_0.
        EXPECT_FALSE(jpg.HasPixels());
        EXPECT_EQ(In(dir, "files_0.jpg"), jpg.m_strPath);
        EXPECT_EQ(In(dir, "files_1.png"), png.m_strPath);
        // The loaded image belongs to the caller, so the smart pointer frees it.
        std::unique_ptr<EKImageData> onDisk(EKImgUtility::LoadImageData(png.m_strPath));
        ASSERT_TRUE(onDisk);
        EXPECT_TRUE(ImageFixtures::SamePixels(*Translucent(), *onDisk));
    }
}

// Saves a node whose images are known only by path. Type 0 reads the existing file and stores its
// content in the node file, while the missing one does not make the save fail.
TEST(ZobFile, EncodedSaveEmbedsImageFilesSoTheNodeNeedsThemNoMore)
{
    TestSupport::TempAppData appData;
    QTemporaryDir dir;
    const EKString png = In(dir, "wall.png");
    ASSERT_TRUE(EKImgUtility::SaveImageFile(Translucent().get(), png));
    EKSPNode node;
    auto* mat = new EKSPNodeMat;
    auto* byPath = new EKSImgUnit;
    byPath->m_strPath = png;
    auto* missing = new EKSImgUnit;
    missing->m_strPath = In(dir, "gone.jpg");
    mat->m_images.Add(byPath);
    mat->m_images.Add(missing);
    node.GetMaterials().Add(mat);
    ASSERT_TRUE(node.Save(In(dir, "n.zob"), 0, false, 0.9f, false, false));
    // With the source gone, the pixels checked below can only come from the node file.
    ASSERT_TRUE(EKFile::Delete(png));

    EKSPNode back;
    ASSERT_TRUE(back.Load(In(dir, "n.zob")));
    const EKSImgUnit& embedded = *back.GetMaterials()[0]->m_images[0];
    ASSERT_TRUE(embedded.HasPixels());
    EXPECT_TRUE(ImageFixtures::SamePixels(*Translucent(), *AsImage(embedded)));
    // A missing file stays a path, resolved against the node file's folder again.
    EXPECT_FALSE(back.GetMaterials()[0]->m_images[1]->HasPixels());
    EXPECT_EQ(In(dir, "gone.jpg"), back.GetMaterials()[0]->m_images[1]->m_strPath);
    // Counted after both the save and the load, so the missing image may be mentioned only once
    // over the two.
    EXPECT_EQ(1u, TestSupport::CountInEngineLog("gone.jpg"));
}

// Damages good files in known places and cuts them at many lengths. Each load must fail, and in
// the first group the node must also end up empty.
TEST(ZobFile, DamagedFilesFailCleanly)
{
    TestSupport::TempAppData appData;
    QTemporaryDir dir;
    std::vector<uint8_t> good[2];
    for (int zip = 0; zip < 2; ++zip)
    {
        const EKString path = In(dir, zip ? "g.zozi" : "g.zobi");
        ASSERT_TRUE(SampleTree()->Save2(path, 0, 0, 1, false, 0.9f, false, zip == 1));
        good[zip] = ReadBytes(path);
    }
    struct Case
    {
        const char* what;
        int zip;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    // Writes the low byte first, matching how the header fields are read. The four bytes from the
    // position on must already exist.
    const auto putU32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = uint8_t(v >> (8 * i));
    };
    // Flag value 6 keeps the index bit (2) and adds the undefined bit 4. The payload size is set
    // to the whole file size, 16 bytes too many. In the zipped form the same field gives the
    // inflated size, and 0xFFFFFFF0 claims almost 4 GiB, which must be refused. The last byte of
    // the plain file belongs to the last table offset, so changing it breaks that entry. The
    // root's range count lies 37 bytes into the payload, at file position 53, and becomes
    // 268435456.
    const Case cases[] = {
        {"magic", 0, [](std::vector<uint8_t>& b) { b[0] = 'X'; }},
        {"version", 0, [&](std::vector<uint8_t>& b) { putU32(b, 4, 2); }},
        {"unknown flag", 0, [&](std::vector<uint8_t>& b) { putU32(b, 8, 6); }},
        {"payload size", 0, [&](std::vector<uint8_t>& b) { putU32(b, 12, uint32_t(b.size())); }},
        {"huge inflated size", 1, [&](std::vector<uint8_t>& b) { putU32(b, 12, 0xFFFFFFF0u); }},
        {"index entry", 0, [](std::vector<uint8_t>& b) { b[b.size() - 1] ^= 1; }},
        {"range count", 0, [&](std::vector<uint8_t>& b) { putU32(b, 16 + 37, 0x10000000u); }},
        {"trailing byte", 0, [](std::vector<uint8_t>& b) { b.push_back(0); }},
        {"deflated bytes", 1, [](std::vector<uint8_t>& b) { b[b.size() / 2] ^= 0x5A; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Works on a copy, so damage from one case does not reach the next.
        std::vector<uint8_t> bytes = good[c.zip];
        c.damage(bytes);
        EKSPNode node;
        // Old content that the failed load has to remove.
        node.GetMeshes().Add(new EKSPNodeMesh);
        EXPECT_FALSE(node.LoadFromMemory(bytes.data(), bytes.size(), ""));
        EXPECT_EQ(0, node.GetMeshes().GetSize());
        EXPECT_EQ(0, node.GetChildren().GetSize());
    }
    // The step grows with the file and is at least 1, so at most 97 lengths are tried per form.
    // They begin with empty data and stay below the full size, so each cut really lacks bytes.
    for (int zip = 0; zip < 2; ++zip)
        for (size_t cut = 0; cut < good[zip].size(); cut += 1 + good[zip].size() / 97)
        {
            SCOPED_TRACE(cut);
            std::vector<uint8_t> bytes(good[zip].begin(), good[zip].begin() + cut);
            EKSPNode node;
            EXPECT_FALSE(node.LoadFromMemory(bytes.data(), bytes.size(), ""));
        }
    EKSPNode node;
    EXPECT_FALSE(node.Load(In(dir, "absent.zob")));
}

// Adds content to one node step by step. The type is worked out from what the node holds: a child
// outranks the mesh that is still there, and a range outranks both.
TEST(ZobFile, NodeTypeFollowsContent)
{
    EKSPNode group;
    EXPECT_EQ(EKSPNode::GROUP, group.GetNodeType());
    group.GetMeshes().Add(new EKSPNodeMesh);
    EXPECT_EQ(EKSPNode::MESH_LEAF, group.GetNodeType());
    group.AddChild(new EKSPNode);
    EXPECT_EQ(EKSPNode::GROUP, group.GetNodeType());
    group.GetRangeList().Add(EKPoint2d(0, 1));
    EXPECT_EQ(EKSPNode::PAGED_LOD, group.GetNodeType());
}

// A width of 13 makes rows of 39 bytes, which alignment to 4 would stretch to 40. The expected
// size of 273 bytes, not 280, shows that the scaled rows stay packed.
TEST(ZobFile, ScaleResamplesPackedRows)
{
    std::unique_ptr<EKSImgUnit> unit(UnitFrom(*Gradient(), ".jpg"));
    ASSERT_TRUE(unit->Scale(13, 7, 1));
    EXPECT_EQ(13, unit->m_nWidth);
    EXPECT_EQ(7, unit->m_nHeight);
    EXPECT_EQ(13u * 7u * 3u, unit->GetSize());
    // A unit without pixels has nothing to resample and reports failure.
    EXPECT_FALSE(EKSImgUnit().Scale(4, 4, 1));
}
