/*
 * Moves a half tile's bytes between memory and its temporary file. The derived tiles pass their
 * data object to SaveData or LoadData with a small adapter, ImageBytes or TerrainBytes, so one
 * pair of templates serves both kinds. The file holds bare bytes with no header, so LoadData
 * relies on the width and height still being in the data object after its buffer was freed.
 * m_strTempFile has to be set before Save, because with an empty path the data stays in memory and
 * the call still reports success.
 */
#include "ekhalftilerasterdata.h"

#include <algorithm>

#include "ekfile.h"
#include "ekfstream.h"
#include "ekimagedata.h"
#include "ekterraindata.h"

namespace EKC {

EKHalfTileRasterData::~EKHalfTileRasterData()
{
    if (!m_strTempFile.IsEmpty())
        EKFile::Delete(m_strTempFile);
}

void EKHalfTileRasterData::InitExistArray(int nCount)
{
    if (nCount <= 0)
        return;
    m_nExistSize = nCount;
    m_pExist.reset(new unsigned char[size_t(nCount)]());
}

bool EKHalfTileRasterData::SaveBytes(const void* pData, uint64_t nSize) const
{
    EKFStream stream;
    if (!stream.Open(m_strTempFile, EKStreamWrite, 8192))
        return false;
    const bool bWritten = stream.Save(pData, nSize) == nSize;
    // Close stands first so that it runs even after a short write; its own failure counts too,
    // which keeps SaveData from freeing the only copy.
    return stream.Close() && bWritten;
}

bool EKHalfTileRasterData::LoadBytes(void* pData, uint64_t nSize) const
{
    EKFStream stream;
    if (!stream.Open(m_strTempFile, EKStreamRead, 8192) || stream.GetLength() != nSize)
        return false;
    return stream.Load(pData, nSize) == nSize;
}

namespace {

// The pixels of an image and the samples of a terrain grid, as the spill file holds them.
struct ImageBytes
{
    static bool Has(const EKImageData& d) { return d.HasPixels(); }
    static uint64_t Size(const EKImageData& d) { return d.GetSize(); }
    static void* Data(EKImageData& d) { return d.GetData(); }
    static void Free(EKImageData& d) { d.ReleaseBuffer(); }
};

struct TerrainBytes
{
    static bool Has(const EKTerrainData& d) { return d.HasData(); }
    static uint64_t Size(const EKTerrainData& d)
    {
        // Widening each factor first keeps the product in 64 bits, and the clamp turns a negative
        // dimension into 0 instead of a huge unsigned number.
        return uint64_t(std::max(0, d.GetWidth())) * uint64_t(d.GetSampleBytes()) * uint64_t(std::max(0, d.GetHeight()));
    }
    static void* Data(EKTerrainData& d) { return d.GetData(); }
    static void Free(EKTerrainData& d) { d.Release(); }
};

} // namespace

template <class Bytes, class Data>
bool EKHalfTileRasterData::SaveData(Data* pData)
{
    if (m_strTempFile.IsEmpty() || !pData || !Bytes::Has(*pData))
        return true;
    if (!SaveBytes(Bytes::Data(*pData), Bytes::Size(*pData)))
        return false;
    Bytes::Free(*pData);
    return true;
}

template <class Bytes, class Data>
bool EKHalfTileRasterData::LoadData(Data* pData)
{
    if (!pData)
        return false;
    if (Bytes::Has(*pData))
        return true;
    if (m_strTempFile.IsEmpty() || pData->GetWidth() <= 0 || pData->GetHeight() <= 0 || !pData->CreateData())
        return false;
    if (LoadBytes(Bytes::Data(*pData), Bytes::Size(*pData)))
        return true;
    // A partly read buffer left in place would pass the Has test, and the next Load would report
    // success on it.
    Bytes::Free(*pData);
    return false;
}

// Defaulted here rather than in the header, where EKImageData is only forward declared and
// unique_ptr could not delete it.
EKHalfTileImageData::EKHalfTileImageData() = default;
EKHalfTileImageData::~EKHalfTileImageData() = default;

bool EKHalfTileImageData::Save()
{
    return SaveData<ImageBytes>(m_pImage.get());
}

bool EKHalfTileImageData::Load()
{
    return LoadData<ImageBytes>(m_pImage.get());
}

EKHalfTileTerrainData::EKHalfTileTerrainData() = default;
EKHalfTileTerrainData::~EKHalfTileTerrainData() = default;

bool EKHalfTileTerrainData::Save()
{
    return SaveData<TerrainBytes>(m_pTerrain.get());
}

bool EKHalfTileTerrainData::Load()
{
    return LoadData<TerrainBytes>(m_pTerrain.get());
}

} // namespace EKC
