/*
 * Turns an SP node tree back into scene-graph objects. WriteSPNodeMatsToStateSets has to run
 * first, because its list is what the geometry writer looks up with each mesh's material index.
 * WriteSPNodeToNode then passes the geode and paged-LOD writers to WriteNodeTree, and both of them
 * end in WriteSPNodeMeshToGeometry. Vertex data is copied into the new arrays, while state sets
 * are shared between the geometries that use them.
 */
#include "ekspnodewriter.h"

#include <osg/Material>

#include <cstring>
#include <vector>

#include "ekfile.h"
#include "ekgraphwriting.h"
#include "ekimgutility.h"
#include "ekscenegraphmapping.h"
#include "ekspnode.h"

namespace EKC {

namespace {

// Copies the pointers only, null entries included, so callers test each child themselves.
std::vector<EKSPNode*> ChildrenOf(EKSPNode* node)
{
    std::vector<EKSPNode*> out;
    for (EKint i = 0; i < node->GetChildren().GetSize(); ++i)
        out.push_back(node->GetChildren()[i]);
    return out;
}

// Reads three components and fixes alpha at 1, so a material's colours carry no transparency.
osg::Vec4 Opaque(const float* colour)
{
    return osg::Vec4(colour[0], colour[1], colour[2], 1.0f);
}

osg::ref_ptr<osg::Material> MaterialOf(const EKSPNodeMat* slot)
{
    osg::ref_ptr<osg::Material> material = new osg::Material;
    const osg::Material::Face face = osg::Material::FRONT_AND_BACK;
    if (slot == nullptr)
    {
        const osg::Vec4 grey(0.7f, 0.7f, 0.7f, 1.0f);
        material->setAmbient(face, grey);
        material->setDiffuse(face, grey);
        material->setSpecular(face, grey);
        material->setShininess(face, 100.0f);
        return material;
    }
    material->setAmbient(face, Opaque(slot->m_ambient));
    material->setSpecular(face, Opaque(slot->m_specular));
    material->setDiffuse(face, Opaque(slot->m_diffuse));
    material->setShininess(face, slot->m_fShininess);
    return material;
}

// Writes the unit's packed rows as an image file (rows padded to 4 bytes, as the encoder takes
// them); false when the file could not be written.
bool WriteUnitPixels(const EKSImgUnit& unit, const EKString& path)
{
    const int bits = EKImgUtility::GetPixelBits(enumPixelFormat(unit.m_nFormat));
    // Source rows are packed without padding, so the unit must hold row * m_nHeight bytes.
    const size_t row = size_t(unit.m_nWidth) * size_t(bits / 8);
    // Rounds the row up to whole 32-bit words: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
    // words, so 12 bytes for a 9-byte row. The 3 extra bytes stay zero.
    const size_t stride = (size_t(bits) * size_t(unit.m_nWidth) + 31) / 32 * 4;
    std::vector<uint8_t> rows(stride * size_t(unit.m_nHeight), 0);
    for (int y = 0; y < unit.m_nHeight; ++y)
        std::memcpy(rows.data() + stride * size_t(y), unit.m_pixels.data() + row * size_t(y), row);
    return EKImgUtility::SaveImageFile(rows.data(), unit.m_nWidth, unit.m_nHeight, bits, path, 0);
}

// An extension stored in the unit wins. Otherwise BGRA pixels get ".png", since JPEG cannot hold
// their alpha channel.
EKString UnitFileExtension(const EKSImgUnit& unit)
{
    if (!unit.m_strExt.IsEmpty())
        return unit.m_strExt;
    return unit.m_nFormat == EKPF_BYTE_BGRA ? ".png" : ".jpg";
}

} // namespace

void WriteSPNodeMatsToStateSets(EKSPNode* root, EKStateSetList& stateSets, const EKString& imageFolder,
                                const EKString& title)
{
    // Cleared before the null test, so a null root leaves an empty list and not the entries of an
    // earlier call.
    stateSets.clear();
    if (root == nullptr)
        return;
    const EKArray<EKSPNodeMat*>& materials = root->GetMaterials();
    EKFile::MkDirEx(imageFolder);
    // Runs across all materials, as a count restarted for each one would give two images the same
    // file name.
    int fileNumber = 0;
    // Every slot yields one state set, even an empty one. Skipping a slot would shift the later
    // positions, and meshes would then find the wrong material.
    for (EKint i = 0; i < materials.GetSize(); ++i)
    {
        osg::ref_ptr<osg::StateSet> stateSet = new osg::StateSet;
        stateSet->setName(std::to_string(i));
        stateSet->setDataVariance(osg::Object::STATIC);
        const EKSPNodeMat* slot = materials[i];
        stateSet->setAttribute(MaterialOf(slot));
        // For an empty slot the loop ends at once, leaving the default material without textures.
        for (EKint k = 0; slot != nullptr && k < slot->m_images.GetSize(); ++k)
        {
            const EKSImgUnit* unit = slot->m_images[k];
            if (unit == nullptr)
                continue;
            EKString path = unit->m_strPath;
            if (unit->HasPixels())
            {
                EKString name;
                name.Format("%s%d%s", title.Cstr(), fileNumber, UnitFileExtension(*unit).Cstr());
                path = EKFile::GetAbsolutePath(imageFolder, name);
                // A failed write is only logged; the unit then goes on to the texture lookup with
                // the same path.
                if (!WriteUnitPixels(*unit, path))
                    EKFile::WriteLogInfo("SceneGraphPlugin: cannot write the texture file %s", path.Cstr());
            }
            // Units that merely name a file count too, null units do not. With title "a", a
            // file-only unit followed by a BGRA unit with pixels and no extension gives the second
            // one "a1.png".
            ++fileNumber;
            // The image's position k is its texture unit, so an image without a texture leaves its
            // unit unset and does not move the following ones.
            if (const osg::ref_ptr<osg::Texture2D> texture = TextureForFile(path))
                stateSet->setTextureAttributeAndModes(unsigned(k), texture, osg::StateAttribute::ON);
        }
        stateSets.push_back(stateSet);
    }
}

osg::ref_ptr<osg::Node> WriteSPNodeToNode(EKSPNode* node, const EKStateSetList& stateSets)
{
    return WriteNodeTree(
        node, ChildrenOf, [&](EKSPNode* n) { return osg::ref_ptr<osg::Node>(WriteSPNodeMeshesToGeode(n, stateSets)); },
        [&](EKSPNode* n) { return osg::ref_ptr<osg::Node>(WriteSPNodeToPagedLOD(n, stateSets)); });
}

// A null node gives an empty paged LOD, not a null pointer.
osg::ref_ptr<osg::PagedLOD> WriteSPNodeToPagedLOD(EKSPNode* node, const EKStateSetList& stateSets)
{
    osg::ref_ptr<osg::PagedLOD> lod = new osg::PagedLOD;
    if (node == nullptr)
        return lod;
    const EKBSphere& sphere = node->GetBoundingSphere();
    const EKVec3d& c = sphere.GetCenter();
    SetPagedLODFrame(*lod, osg::Vec3d(c.x, c.y, c.z), sphere.GetRadius());
    const EKArray<EKPoint2d>& ranges = node->GetRangeList();
    for (EKint i = 0; i < ranges.GetSize(); ++i)
        lod->setRange(unsigned(i), float(ranges[i].x), float(ranges[i].y));
    const EKArray<EKString>& names = node->GetFileNames();
    // Children beyond the end of the name list get an empty name, so every child has an entry at
    // its own position.
    for (EKint i = 0; i < node->GetChildren().GetSize(); ++i)
        lod->setFileName(unsigned(i), i < names.GetSize() ? names[i].Str() : std::string());
    // Only mesh leaves are embedded; a child of another type is represented by its range and file
    // name alone.
    for (EKSPNode* child : ChildrenOf(node))
        if (child != nullptr && child->GetNodeType() == EKSPNode::MESH_LEAF)
            lod->addChild(WriteSPNodeMeshesToGeode(child, stateSets));
    return lod;
}

// Null meshes are passed over, and a null node gives an empty geode.
osg::ref_ptr<osg::Geode> WriteSPNodeMeshesToGeode(EKSPNode* node, const EKStateSetList& stateSets)
{
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    for (EKint i = 0; node != nullptr && i < node->GetMeshes().GetSize(); ++i)
        if (EKSPNodeMesh* mesh = node->GetMeshes()[i])
            geode->addDrawable(WriteSPNodeMeshToGeometry(mesh, stateSets));
    return geode;
}

// The mesh must not be null; WriteSPNodeMeshesToGeode filters null entries before calling.
osg::ref_ptr<osg::Geometry> WriteSPNodeMeshToGeometry(EKSPNodeMesh* mesh, const EKStateSetList& stateSets)
{
    osg::ref_ptr<osg::Geometry> geometry = new osg::Geometry;
    geometry->setDataVariance(osg::Object::STATIC);
    const uint32_t n = mesh->GetVertexCount();
    // Views the flat floats as osg::Vec3, which is three consecutive floats. The array constructor
    // copies them, so the geometry does not depend on the mesh's lifetime.
    const auto* vertices = reinterpret_cast<const osg::Vec3*>(mesh->m_vertices.data());
    geometry->setVertexArray(new osg::Vec3Array(vertices, vertices + n));
    // Whole triples only: 10 floats give 3 normals and the last float is dropped.
    const size_t normals = mesh->m_normals.size() / 3;
    if (normals > 0)
    {
        const auto* first = reinterpret_cast<const osg::Vec3*>(mesh->m_normals.data());
        geometry->setNormalArray(new osg::Vec3Array(first, first + normals), osg::Array::BIND_PER_VERTEX);
    }
    if (!mesh->m_colors.empty())
        geometry->setColorArray(new osg::UIntArray(mesh->m_colors.begin(), mesh->m_colors.end()));
    if (!mesh->m_secondColors.empty())
        geometry->setSecondaryColorArray(new osg::UIntArray(mesh->m_secondColors.begin(), mesh->m_secondColors.end()));
    // The first layer alone is written, always to unit 0.
    if (!mesh->m_texCoords.empty())
    {
        const std::vector<float>& coords = mesh->m_texCoords.front();
        const auto* first = reinterpret_cast<const osg::Vec2*>(coords.data());
        geometry->setTexCoordArray(0, new osg::Vec2Array(first, first + coords.size() / 2));
    }
    // An empty index vector is passed as an explicit null, because data() of an empty vector need
    // not be null and could not be told from real indices.
    geometry->addPrimitiveSet(ElementSet(ToGLPrimitiveMode(mesh->m_nPrimitiveType),
                                         mesh->m_indices16.empty() ? nullptr : mesh->m_indices16.data(),
                                         mesh->m_indices32.empty() ? nullptr : mesh->m_indices32.data(),
                                         mesh->GetIndexCount(), n));
    // A negative index or one past the list leaves the geometry without a state set.
    if (mesh->m_nMatIndex >= 0 && size_t(mesh->m_nMatIndex) < stateSets.size())
        geometry->setStateSet(stateSets[size_t(mesh->m_nMatIndex)].get());
    return geometry;
}

} // namespace EKC
