// Fixtures of the grid, grid volume and model conversion tests: the plug-in folder of their
// fakes and mesh helpers.
#pragma once

#include <dlfcn.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ekfile.h"
#include "ekgeomodel.h"
#include "ekplugin.h"
#include "ekpluginmanager.h"
#include "eksimplemesh.h"
#include "skppluginhook.h"

namespace GridConvTest {

// Points the plug-in manager at bin/testplugins-gridconv/ for its life (then back to the
// program's folder) and gives the ".skp" fake's hook, emptied.
class GridConvPlugins
{
public:
    GridConvPlugins()
    {
        EKC::m_gPluginManager.SetPluginDir(EKC::EKFile::GetAppPath() + "testplugins-gridconv/");
        // The manager loads the libraries on its first lookup.
        std::unique_ptr<EKC::EKPlugin>(EKC::m_gPluginManager.FindPluginByExt("AccessorPlugin", ".skp"));
        HINSTANCE module = EKC::EKFile::GetModuleHandleByName("TestSkpPlugin");
        auto hookOf = module ? reinterpret_cast<SkpPluginHook* (*)()>(dlsym(module, "SkpPluginHookOf")) : nullptr;
        if (hookOf == nullptr)
            throw std::runtime_error("bin/testplugins-gridconv/libTestSkpPlugin.so is not loaded");
        m_pHook = hookOf();
        *m_pHook = SkpPluginHook();
    }
    ~GridConvPlugins()
    {
        *m_pHook = SkpPluginHook();
        EKC::m_gPluginManager.SetPluginDir(EKC::EKFile::GetAppPath() + "plugins/");
    }
    GridConvPlugins(const GridConvPlugins&) = delete;
    GridConvPlugins& operator=(const GridConvPlugins&) = delete;

    SkpPluginHook& Hook() { return *m_pHook; }

private:
    SkpPluginHook* m_pHook = nullptr;
};

// A mesh of the given positions (x, y, z each), 16-bit indexes when given, and material id.
inline EKC::EKSimpleMesh* MakeMesh(const std::vector<float>& xyz, const std::vector<uint16_t>& indexes = {},
                                   int materialId = -1, int opType = EKC::EKSimpleMesh::OP_TRIANGLES)
{
    auto* mesh = new EKC::EKSimpleMesh;
    mesh->SetOpType(opType);
    mesh->SetVertices(const_cast<float*>(xyz.data()), uint32_t(xyz.size() / 3), true);
    if (!indexes.empty()) {
        auto* copy = new uint16_t[indexes.size()];
        std::copy(indexes.begin(), indexes.end(), copy);
        mesh->SetIndexes(copy, uint32_t(indexes.size()));
        mesh->SetUseIndex(1);
    }
    mesh->SetMaterialID(materialId);
    return mesh;
}

inline EKC::EKPoint3d VertexOf(const EKC::EKSimpleMesh& mesh, uint32_t i)
{
    const float* v = mesh.GetVertices() + 3 * i;
    return EKC::EKPoint3d(v[0], v[1], v[2]);
}

inline std::vector<uint32_t> IndexesOf(const EKC::EKSimpleMesh& mesh)
{
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < mesh.GetIndexsCount(); ++i)
        out.push_back(mesh.IsIndex32() ? mesh.GetIndexes32()[i] : mesh.GetIndexes16()[i]);
    return out;
}

} // namespace GridConvTest
