/*
 * Keeps the scene's terrain stack. A path is opened through the data manager, checked to be a
 * raster usable as terrain, wrapped and pushed to the front. Changes of the list are reported
 * through Changed(), and SetHooks() also passes new hooks to terrains already listed.
 */
#include "ekterrains.h"

#include "ekdatamanager.h"
#include "ekdatasource.h"
#include "ekfile.h"
#include "ekrasterdataset.h"
#include "ekscenehooks.h"
#include "ekterrain.h"
#include "ekworkspacesection.h"

namespace EKC {

EKTerrains::EKTerrains(EKDataManager* manager) : m_pManager(manager)
{
}

EKTerrains::~EKTerrains() = default;

EKTerrain* EKTerrains::AddTerrain(const EKString& path)
{
    try
    {
        return Add(path);
    }
    catch (...)
    {
        EKFile::WriteLogInfo("EKTerrains: adding %s failed", path.Cstr());
    }
    return nullptr;
}

EKTerrain* EKTerrains::Add(const EKString& path)
{
    EKDataset* dataset = m_pManager->Open(path, "", EKDataManager::EKOF_TERRAIN);
    if (!dataset)
        return nullptr;
    auto* raster = dynamic_cast<EKRasterDataset*>(dataset);
    if (!raster || !raster->IsTerrain())
    {
        EKFile::WriteLogInfo("EKTerrains: %s holds no terrain", path.Cstr());
        // The rejected dataset is taken out of its data source again, since no terrain will use
        // it.
        dataset->GetDataSource()->RemoveDataset(dataset);
        return nullptr;
    }
    auto terrain = std::make_unique<EKTerrain>(raster, path);
    // The counter only rises, so removing a terrain does not free its ID for a later one.
    terrain->SetID(m_nNextID++);
    terrain->SetHooks(m_pHooks);
    EKTerrain* added = m_terrains.PushFront(std::move(terrain));
    Changed();
    return added;
}

bool EKTerrains::MoveTo(int from, int to)
{
    if (!m_terrains.Move(from, to))
        return false;
    if (from != to)
        Changed();
    return true;
}

bool EKTerrains::RemoveTerrain(EKTerrain* terrain)
{
    const int index = GetIndexInGroup(terrain);
    if (index < 0)
        return false;
    // The hook runs while the terrain is still alive and listed; Changed() follows once it is
    // gone.
    if (m_pHooks)
        m_pHooks->BeforeRemoveTerrain(terrain);
    m_terrains.Take(index).reset();
    Changed();
    return true;
}

void EKTerrains::RemoveAllTerrain()
{
    // Removing one by one gives each terrain its own hook call before deletion.
    while (!m_terrains.IsEmpty())
        RemoveTerrain(m_terrains.Front());
}

bool EKTerrains::Load(EKMarkup& markup, const EKString& baseDir)
{
    EKWorkspaceSection section(markup, "Terrains", "Terrain");
    while (section.Next())
    {
        const EKString path = section.DataPath(baseDir);
        // Entries that cannot be opened are skipped. Each success goes to index 0, so the last one
        // read ends on top.
        EKTerrain* terrain = path.IsEmpty() ? nullptr : AddTerrain(path);
        if (!terrain)
            continue;
        EKString text;
        if (section.Text("Caption", text))
            terrain->SetCaption(text);
        if (section.Text("Alias", text))
            terrain->SetAlias(text);
        bool visible = true;
        if (section.Flag("Visible", visible))
            terrain->SetVisible(visible);
    }
    return section.IsFound();
}

void EKTerrains::SetHooks(const EKSceneHooks* hooks)
{
    m_pHooks = hooks;
    m_terrains.ForEach([hooks](EKTerrain* terrain) { terrain->SetHooks(hooks); });
}

void EKTerrains::Changed() const
{
    if (m_pHooks)
        m_pHooks->Changed();
}

} // namespace EKC
