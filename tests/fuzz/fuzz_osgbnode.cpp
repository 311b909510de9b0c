// Fuzzes the page-LOD tile read from a stream: any bytes through the osgb reader into a node of
// a local model. Every element's indices must stay below its vertex count.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ekfeaturepagelod.h"
#include "ekfeaturepagelodnode.h"
#include "ekindexpackage.h"
#include "ekmemstream.h"
#include "ekpagelodfeaturelayer.h"
#include "ekrenderelement.h"
#include "ekscenegraphplugin.h"

namespace {

void CheckIndices(const EKC::EKRenderElement& e)
{
    const uint32_t n = e.m_nVertexNum;
    for (uint32_t i = 0; i < e.m_nIndexNum; ++i)
    {
        const uint32_t index = e.m_pIndices32 ? e.m_pIndices32[i] : e.m_pIndices16 ? e.m_pIndices16[i] : 0;
        if (index >= n && n > 0)
            std::abort();
    }
    for (int p = 0; p < e.m_IndexPackages.GetSize(); ++p)
    {
        const EKC::EKIndexPackage* package = e.m_IndexPackages[p];
        for (int i = 0; package && package->m_pIndices && i < package->m_nIndexNum; ++i)
        {
            const uint32_t index = package->m_nIndexType == 1 ? static_cast<const uint32_t*>(package->m_pIndices)[i]
                                                              : static_cast<const uint16_t*>(package->m_pIndices)[i];
            if (index >= n && n > 0)
                std::abort();
        }
    }
}

void CheckNode(EKC::EKFeaturePageLODNode& node)
{
    for (EKC::EKRenderElement* e : node.GetRenderElementList().GetElements())
        if (e)
            CheckIndices(*e);
    for (const auto& child : node.GetChildList())
        CheckNode(*child);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static EKC::EKSceneGraphPlugin plugin;
    static EKC::EKPageLODFeatureLayer layer(nullptr, "fuzz");
    std::vector<uint8_t> bytes(data, data + size);
    EKC::EKMemStream stream;
    stream.Open(bytes.empty() ? nullptr : bytes.data(), bytes.size(), 2);
    EKC::EKFeaturePageLODNode node;
    node.SetFeaturePageLOD(layer.GetFeaturePageLOD());
    node.SetDataPath("/fuzz/root.osgb");
    plugin.ReadNode(&node, stream);
    CheckNode(node);
    return 0;
}
