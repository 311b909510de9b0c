/*
 * Builds an OpenSceneGraph tree from a page-LOD node tree and the render elements its mesh nodes
 * hold. WritePageLODNodeToNode is the entry: it gives WriteNodeTree one function for mesh leaves
 * and one for paged nodes, and these go down from geode to geometry, state set and texture. Vertex
 * data is copied into new scene-graph arrays, which do not depend on the elements afterwards.
 * Textures come from the material's file path and not from the element's own textures.
 */
#include "ekpagelodwriter.h"

#include <osg/Material>

#include <cmath>
#include <vector>

#include "ekfeaturepagelodnode.h"
#include "ekgraphwriting.h"
#include "ekleveltexcoordunit.h"
#include "ekmaterial.h"
#include "ekrenderelement.h"
#include "ekrenderelementlist.h"
#include "ekscenegraphmapping.h"

namespace EKC {

namespace {

constexpr int kSolidPolygons = 3;

// The list holds plain pointers; the nodes stay owned by the parent, whose child list must not
// change while the result is in use. The node must not be null.
std::vector<EKFeaturePageLODNode*> ChildrenOf(EKFeaturePageLODNode* node)
{
    std::vector<EKFeaturePageLODNode*> out;
    for (const auto& child : node->GetChildList())
        out.push_back(child.get());
    return out;
}

osg::Vec4 ToVec4(const EKColor3& c)
{
    return osg::Vec4(c.r, c.g, c.b, c.a);
}

// A texture-coordinate unit of 2 or 3 components as a scene-graph array; null for others.
osg::ref_ptr<osg::Array> TexCoordArray(const EKLevelTexCoordUnit& unit)
{
    const float* data = unit.m_pData;
    if (data == nullptr)
        return nullptr;
    if (unit.m_nComponents == 2)
    {
        // The cast relies on osg::Vec2 being two packed floats. m_nCount counts entries and not
        // floats: 4 entries of 2 components read 8 floats.
        const auto* first = reinterpret_cast<const osg::Vec2*>(data);
        return new osg::Vec2Array(first, first + unit.m_nCount);
    }
    if (unit.m_nComponents == 3)
    {
        const auto* first = reinterpret_cast<const osg::Vec3*>(data);
        return new osg::Vec3Array(first, first + unit.m_nCount);
    }
    return nullptr;
}

} // namespace

osg::ref_ptr<osg::Node> WritePageLODNodeToNode(EKFeaturePageLODNode* node)
{
    osg::ref_ptr<osg::Node> out = WriteNodeTree(
        node, ChildrenOf, [](EKFeaturePageLODNode* n) { return osg::ref_ptr<osg::Node>(WriteRenderElementsToGeode(n)); },
        [](EKFeaturePageLODNode* n) { return osg::ref_ptr<osg::Node>(WritePageLODNodeToPagedLOD(n)); });
    // A null node gives a null result, so this test also keeps GetName from being called on null.
    if (out.valid())
        out->setName(node->GetName().Str());
    return out;
}

// A null node gives an empty paged LOD here, not a null one.
osg::ref_ptr<osg::PagedLOD> WritePageLODNodeToPagedLOD(EKFeaturePageLODNode* node)
{
    osg::ref_ptr<osg::PagedLOD> lod = new osg::PagedLOD;
    if (node == nullptr)
        return lod;
    lod->setName(node->GetName().Str());
    const EKArray<EKString>& names = node->GetFileNames();
    // The paged LOD pairs file names with ranges by index, so both lists are written in the node's
    // own order.
    for (EKint i = 0; i < names.GetSize(); ++i)
        lod->setFileName(unsigned(i), names[i].Str());
    const EKArray<EKPoint2d>& ranges = node->GetRangeList();
    for (EKint i = 0; i < ranges.GetSize(); ++i)
        lod->setRange(unsigned(i), float(ranges[i].x), float(ranges[i].y));
    // The box gives its squared radius, hence the root: 100 makes a radius of 10.
    const EKVec3d c = node->GetBBox().GetCenter();
    SetPagedLODFrame(*lod, osg::Vec3d(c.x, c.y, c.z), std::sqrt(node->GetBBox().RadiusSquare()));
    // Children that are null or not meshes are left out, so nested paged nodes do not appear in
    // this graph.
    for (EKFeaturePageLODNode* child : ChildrenOf(node))
        if (child != nullptr && child->GetNodeType() == EKFeaturePageLODNode::EKNT_MESH)
            lod->addChild(WriteRenderElementsToGeode(child));
    return lod;
}

osg::ref_ptr<osg::Geode> WriteRenderElementsToGeode(EKFeaturePageLODNode* node)
{
    osg::ref_ptr<osg::Geode> geode = new osg::Geode;
    if (node == nullptr)
        return geode;
    geode->setName(node->GetName().Str());
    for (EKRenderElement* element : node->GetRenderElementList().GetElements())
        if (element != nullptr)
            geode->addDrawable(WriteRenderElementToGeometry(element));
    return geode;
}

// The element must not be null. Without a vertex pointer the count is taken as 0 and the vertex
// array is empty, so the geode gets a drawable for the element all the same.
osg::ref_ptr<osg::Geometry> WriteRenderElementToGeometry(EKRenderElement* element)
{
    osg::ref_ptr<osg::Geometry> geometry = new osg::Geometry;
    geometry->setDataVariance(osg::Object::STATIC);
    const uint32_t n = element->m_pVertices != nullptr ? element->m_nVertexNum : 0;
    const auto* vertices = reinterpret_cast<const osg::Vec3*>(element->m_pVertices);
    geometry->setVertexArray(n > 0 ? new osg::Vec3Array(vertices, vertices + n) : new osg::Vec3Array);
    if (element->m_pNormals != nullptr && element->m_nNormalNum > 0)
    {
        const auto* first = reinterpret_cast<const osg::Vec3*>(element->m_pNormals);
        geometry->setNormalArray(new osg::Vec3Array(first, first + element->m_nNormalNum),
                                 osg::Array::BIND_PER_VERTEX);
    }
    if (element->m_pDiffuseColors != nullptr && element->m_nDiffuseColorNum > 0)
        geometry->setColorArray(new osg::UIntArray(element->m_pDiffuseColors,
                                                   element->m_pDiffuseColors + element->m_nDiffuseColorNum));
    if (element->m_pSpecularColours != nullptr && element->m_nSpecularColourNum > 0)
        geometry->setSecondaryColorArray(new osg::UIntArray(
            element->m_pSpecularColours, element->m_pSpecularColours + element->m_nSpecularColourNum));
    // Units keep their number, so a null unit or one with another component count leaves a gap: if
    // unit 0 has 1 component and unit 1 has 2, only unit 1 is set.
    for (uint32_t k = 0; k < element->m_nTexCoordUnitNum && k < EKRenderElement::kMaxUnits; ++k)
        if (const EKLevelTexCoordUnit* unit = element->GetTexCoordUnit(int(k)))
            if (const osg::ref_ptr<osg::Array> coords = TexCoordArray(*unit))
                geometry->setTexCoordArray(k, coords);
    geometry->addPrimitiveSet(ElementSet(ToGLPrimitiveMode(element->m_nPrimitiveType), element->m_pIndices16,
                                         element->m_pIndices32, element->m_nIndexNum, n));
    // WriteRenderElementToStateSet reads the material without testing it, so this test is needed.
    if (element->m_pMaterial != nullptr)
        geometry->setStateSet(WriteRenderElementToStateSet(element));
    return geometry;
}

osg::ref_ptr<osg::StateSet> WriteRenderElementToStateSet(EKRenderElement* element)
{
    osg::ref_ptr<osg::StateSet> stateSet = new osg::StateSet;
    stateSet->setDataVariance(osg::Object::STATIC);
    const EKMaterial* source = element->m_pMaterial;
    osg::ref_ptr<osg::Material> material = new osg::Material;
    const osg::Material::Face face = osg::Material::FRONT_AND_BACK;
    material->setAmbient(face, ToVec4(source->GetAmbient()));
    material->setSpecular(face, ToVec4(source->GetSpecular()));
    material->setDiffuse(face, ToVec4(source->GetDiffuse()));
    material->setShininess(face, source->GetShininess());
    stateSet->setAttribute(material);
    // Other polygon modes leave the culling mode unset, so it is inherited from the state above in
    // the scene graph.
    if (element->m_nPolygonMode == kSolidPolygons)
        stateSet->setMode(GL_CULL_FACE, osg::StateAttribute::ON);
    // The material has one texture path, so the units all get a texture of the same file; a null
    // texture leaves the unit without one.
    for (uint32_t i = 0; i < element->m_nTexCoordUnitNum && i < EKRenderElement::kMaxUnits; ++i)
        if (const osg::ref_ptr<osg::Texture2D> texture = WriteMaterialToTexture(element))
            stateSet->setTextureAttributeAndModes(i, texture, osg::StateAttribute::ON);
    return stateSet;
}

osg::ref_ptr<osg::Texture2D> WriteMaterialToTexture(EKRenderElement* element)
{
    if (element == nullptr || element->m_pMaterial == nullptr)
        return nullptr;
    return TextureForFile(element->m_pMaterial->GetTexPath());
}

} // namespace EKC
