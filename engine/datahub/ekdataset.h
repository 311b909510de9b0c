// EKDataset: the data of one file (or of memory) that layers and terrains show.
#pragma once

#include "ekfieldattr.h"
#include "ekgeobbox.h"
#include "ekstring.h"

namespace EKC {

class EKDataSource;

// What every dataset has: its data path, a name, its extents and the data source that owns
// it. It counts the layers and terrains that show it, so the source never deletes one in use.
class EKDataset
{
public:
    enum DatasetType { EKDT_NONE = 0, EKDT_FEATURE = 1, EKDT_RASTER = 2, EKDT_PAGELOD = 3 };

    explicit EKDataset(const EKString& dataPath);
    EKDataset(const EKDataset&) = delete;
    EKDataset& operator=(const EKDataset&) = delete;
    virtual ~EKDataset();

    virtual DatasetType GetDatasetType() const = 0;
    // The attribute fields; null for data without fields.
    virtual EKFieldAttrs* GetFields();

    // The path the dataset was opened with, as given ("" for memory data).
    const EKString& GetDataPath() const { return m_strDataPath; }
    const EKString& GetName() const { return m_strName; }
    void SetName(const EKString& name) { m_strName = name; }

    // The source that owns the dataset; null while no source holds it.
    EKDataSource* GetDataSource() const { return m_pDataSource; }
    void SetDataSource(EKDataSource* source) { m_pDataSource = source; }

    // Extents in degrees and in the data's own coordinates; layers read theirs from here.
    const EKGeoBBox& GetLatLonBBox() const { return m_LatLonBBox; }
    void SetLatLonBBox(const EKGeoBBox& box) { m_LatLonBBox = box; }
    const EKGeoBBox& GetGeoBBox() const { return m_GeoBBox; }
    void SetGeoBBox(const EKGeoBBox& box) { m_GeoBBox = box; }

    // Users: each layer or terrain over the dataset attaches itself while it lives.
    void AttachLayer() { ++m_nLayerCount; }
    void DetachLayer();
    void AttachTerrain() { ++m_nTerrainCount; }
    void DetachTerrain();
    int GetLayerCount() const { return m_nLayerCount; }
    int GetTerrainCount() const { return m_nTerrainCount; }
    bool IsInUse() const { return m_nLayerCount > 0 || m_nTerrainCount > 0; }

private:
    EKString m_strDataPath;
    EKString m_strName;
    EKDataSource* m_pDataSource = nullptr;
    EKGeoBBox m_LatLonBBox;
    EKGeoBBox m_GeoBBox;
    int m_nLayerCount = 0;
    int m_nTerrainCount = 0;
};

} // namespace EKC
