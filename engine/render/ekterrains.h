// EKTerrains: the scene's list of terrains, top first.
#pragma once

#include "ekstackedlist.h"
#include "ekstring.h"
#include "ekterrain.h"

namespace EKC {

class EKDataManager;
class EKMarkup;
struct EKSceneHooks;

// Owns the scene's terrains; index 0 is the top. Terrains are made over raster datasets the
// scene's data manager opens as terrain and keeps. Used on the GUI thread.
class EKTerrains
{
public:
    explicit EKTerrains(EKDataManager* manager);
    EKTerrains(const EKTerrains&) = delete;
    EKTerrains& operator=(const EKTerrains&) = delete;
    ~EKTerrains();

    // Opens path as terrain (raster plug-ins, ".gtt" and ".gttz" caches) and inserts it at
    // index 0; null (with a log line) when nothing reads it as terrain. Never throws.
    EKTerrain* AddTerrain(const EKString& path);

    int GetTerrainCount() const { return m_terrains.Count(); }
    EKTerrain* GetTerrain(int index) const { return m_terrains.At(index); }
    EKTerrain* GetTerrain(const EKString& path) const { return m_terrains.Find(path); }
    int GetIndexInGroup(const EKTerrain* terrain) const { return m_terrains.IndexOf(terrain); }
    bool MoveTo(int from, int to);

    // Deletes the terrain; its dataset stays with the data source.
    bool RemoveTerrain(EKTerrain* terrain);
    void RemoveAllTerrain();

    // Adds the terrains of a workspace's "Terrains" section as EKLayers::Load adds layers
    // (Caption, Alias, Visible and DataPath are read).
    bool Load(EKMarkup& markup, const EKString& baseDir);

    void SetHooks(const EKSceneHooks* hooks);

private:
    EKTerrain* Add(const EKString& path);
    void Changed() const;

    EKDataManager* m_pManager;
    const EKSceneHooks* m_pHooks = nullptr;
    EKStackedList<EKTerrain> m_terrains;
    int m_nNextID = 1;
};

} // namespace EKC
