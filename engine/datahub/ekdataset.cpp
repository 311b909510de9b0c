/*
 * Supplies the defaults shared by datasets and the release side of their layer and terrain counts.
 */
#include "ekdataset.h"

#include "ekfile.h"

namespace EKC {

EKDataset::EKDataset(const EKString& dataPath) : m_strDataPath(dataPath), m_strName(EKFile::GetTitle(dataPath))
{
}

EKDataset::~EKDataset() = default;

EKFieldAttrs* EKDataset::GetFields()
{
    return nullptr;
}

void EKDataset::DetachLayer()
{
    // Stopping at zero matters: at -1 the next attach would give 0, and a dataset on show would
    // look unused.
    if (m_nLayerCount > 0)
        --m_nLayerCount;
}

void EKDataset::DetachTerrain()
{
    if (m_nTerrainCount > 0)
        --m_nTerrainCount;
}

} // namespace EKC
