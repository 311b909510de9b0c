// EKTerrain: one entry of the scene's terrain list, heights from a raster dataset.
#pragma once

#include <cstdint>

#include "ekrect.h"
#include "ekstring.h"

namespace EKC {

class EKDataset;
class EKRasterDataset;
struct EKSceneHooks;

// A terrain over a raster dataset used as terrain, which it uses but does not own.
class EKTerrain
{
public:
    // name is the path the terrain was added with; the caption defaults to its base name.
    EKTerrain(EKRasterDataset* dataset, const EKString& name);
    EKTerrain(const EKTerrain&) = delete;
    EKTerrain& operator=(const EKTerrain&) = delete;
    ~EKTerrain();

    const EKString& GetName() const { return m_strName; }
    EKDataset* GetDataset() const;
    EKRasterDataset* GetRasterDataset() const { return m_pDataset; }
    // The dataset's extent in degrees (west, north, east, south).
    EKRect2d GetLatLonBounds() const;

    int GetID() const { return m_nID; }
    void SetID(int id) { m_nID = id; }
    const EKString& GetCaption() const { return m_strCaption; }
    void SetCaption(const EKString& caption) { m_strCaption = caption; }
    const EKString& GetAlias() const { return m_strAlias; }
    void SetAlias(const EKString& alias) { m_strAlias = alias; }
    bool IsVisible() const { return m_bVisible; }
    void SetVisible(bool visible);

    void SetHooks(const EKSceneHooks* hooks) { m_pHooks = hooks; }

    // The caller's value; the viewer zeroes it after adding or reloading the terrain.
    int64_t m_nUserData = 0;

private:
    EKRasterDataset* m_pDataset;
    const EKSceneHooks* m_pHooks = nullptr;
    EKString m_strName;
    int m_nID = 0;
    EKString m_strCaption;
    EKString m_strAlias;
    bool m_bVisible = true;
};

} // namespace EKC
