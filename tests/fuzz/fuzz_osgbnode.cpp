// Fuzzes the page-LOD tile read from a stream: any bytes through the osgb reader into a node of
// a local model. Every element's indices must stay below its vertex count. The same bytes as an
// ".osgb" file go into SP and binary model nodes, whose stored pixels must fill their images, and
// into a skinned-model renderer, whose bones' elements must keep their indices in range too.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ekbinmodelnode.h"
#include "ekbone.h"
#include "ekfeaturepagelod.h"
#include "ekfeaturepagelodnode.h"
#include "ekindexpackage.h"
#include "ekmemstream.h"
#include "ekpagelodfeaturelayer.h"
#include "ekrenderelement.h"
#include "ekscenegraphplugin.h"
#include "ekskeletonanimationrenderer.h"
#include "ekspnode.h"
#include "fuzztempfile.h"
#include "scenegraphpluginaccess.h"

namespace {

// Aborts at the first index that reaches the vertex count, first in the element's own list, then
// in its packages. With 4 vertices, index 3 passes and 4 aborts. An element without vertices is
// walked but never aborts.
void CheckIndices(const EKC::EKRenderElement& e)
{
    const uint32_t n = e.m_nVertexNum;
    for (uint32_t i = 0; i < e.m_nIndexNum; ++i)
    {
        // The 32-bit list takes precedence over the 16-bit one; when both are null the index
        // counts as 0, so a leftover count reads no memory.
        const uint32_t index = e.m_pIndices32 ? e.m_pIndices32[i] : e.m_pIndices16 ? e.m_pIndices16[i] : 0;
        if (index >= n && n > 0)
            std::abort();
    }
    for (int p = 0; p < e.m_IndexPackages.GetSize(); ++p)
    {
        const EKC::EKIndexPackage* package = e.m_IndexPackages[p];
        for (int i = 0; package && package->m_pIndices && i < package->m_nIndexNum; ++i)
        {
            // Type 1 holds 32-bit indices and other types are read as 16-bit, so this choice must
            // match the width the reader stored.
            const uint32_t index = package->m_nIndexType == 1 ? static_cast<const uint32_t*>(package->m_pIndices)[i]
                                                              : static_cast<const uint16_t*>(package->m_pIndices)[i];
            if (index >= n && n > 0)
                std::abort();
        }
    }
}

// Checks the node's own elements, skipping null entries, then recurses into its children, which
// must not be null.
void CheckNode(EKC::EKFeaturePageLODNode& node)
{
    for (EKC::EKRenderElement* e : node.GetRenderElementList().GetElements())
        if (e)
            CheckIndices(*e);
    for (const auto& child : node.GetChildList())
        CheckNode(*child);
}

void CheckBone(const EKC::EKBone& bone)
{
    for (EKC::EKRenderElement* e : bone.GetRenderElementList().GetElements())
        if (e)
            CheckIndices(*e);
    for (const auto& child : bone.getChildren())
        CheckBone(*child);
}

// An image without pixels passes; once its buffer holds bytes, HasPixels must agree.
void CheckPixels(const EKC::EKSPNode& node)
{
    for (EKC::EKint m = 0; m < node.GetMaterials().GetSize(); ++m)
        for (EKC::EKint i = 0; i < node.GetMaterials()[m]->m_images.GetSize(); ++i)
        {
            const EKC::EKSImgUnit* unit = node.GetMaterials()[m]->m_images[i];
            if (!unit->m_pixels.empty() && !unit->HasPixels())
                std::abort();
        }
}

void CheckPixels(const EKC::EKBinModelNode& node)
{
    for (EKC::EKint i = 0; i < node.m_images.GetSize(); ++i)
        if (!node.m_images[i]->m_pixels.empty() && !node.m_images[i]->HasPixels())
            std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The plug-in and layer persist across runs, while the nodes and the renderer are built anew
    // for each input.
    static EKC::EKSceneGraphPlugin plugin;
    static EKC::EKPageLODFeatureLayer layer(nullptr, "fuzz");
    std::vector<uint8_t> bytes(data, data + size);
    EKC::EKMemStream stream;
    // The vector is declared before the stream and so outlives it. Empty input is passed as null
    // with length 0.
    stream.Open(bytes.empty() ? nullptr : bytes.data(), bytes.size(), 2);
    EKC::EKFeaturePageLODNode node;
    node.SetFeaturePageLOD(layer.GetFeaturePageLOD());
    node.SetDataPath("/fuzz/root.osgb");
    plugin.ReadNode(&node, stream);
    CheckNode(node);

    // The file is written after the stream pass, so a failed write skips only the three file
    // readers.
    static const FuzzTempFile file(".osgb");
    if (!file.Write(data, size))
        return 0;
    EKC::EKSPNode spNode;
    plugin.ReadPNodeFile(&spNode, file.Path().c_str());
    CheckPixels(spNode);
    EKC::EKBinModelNode binNode;
    EKC::EKSceneGraphPluginAccess::ReadBinNodeFile(plugin, &binNode, file.Path().c_str());
    CheckPixels(binNode);
    EKC::EKSkeletonAnimationRenderer renderer;
    plugin.ReadNodeFile(&renderer, file.Path().c_str());
    // A null root bone leaves no tree to walk.
    if (renderer.m_pRootBone)
        CheckBone(*renderer.m_pRootBone);
    return 0;
}
