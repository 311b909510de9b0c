#include "ekhalftilerasterdata.h"

#include <cstring>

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
    return stream.Close() && bWritten;
}

bool EKHalfTileRasterData::LoadBytes(void* pData, uint64_t nSize) const
{
    EKFStream stream;
    if (!stream.Open(m_strTempFile, EKStreamRead, 8192) || stream.GetLength() != nSize)
        return false;
    return stream.Load(pData, nSize) == nSize;
}

EKHalfTileImageData::EKHalfTileImageData() = default;
EKHalfTileImageData::~EKHalfTileImageData() = default;

bool EKHalfTileImageData::Save()
{
    if (m_strTempFile.IsEmpty() || !m_pImage || !m_pImage->HasPixels())
        return true;
    if (!SaveBytes(m_pImage->GetData(), m_pImage->GetSize()))
        return false;
    m_pImage->ReleaseBuffer();
    return true;
}

bool EKHalfTileImageData::Load()
{
    if (!m_pImage)
        return false;
    if (m_pImage->HasPixels())
        return true;
    if (m_strTempFile.IsEmpty() || m_pImage->GetWidth() <= 0 || m_pImage->GetHeight() <= 0 ||
        !m_pImage->CreateData())
        return false;
    if (LoadBytes(m_pImage->GetData(), m_pImage->GetSize()))
        return true;
    m_pImage->ReleaseBuffer();
    return false;
}

EKHalfTileTerrainData::EKHalfTileTerrainData() = default;
EKHalfTileTerrainData::~EKHalfTileTerrainData() = default;

uint64_t EKHalfTileTerrainData::DataSize() const
{
    return uint64_t(m_pTerrain->GetWidth()) * uint64_t(m_pTerrain->GetSampleBytes()) *
           uint64_t(m_pTerrain->GetHeight());
}

bool EKHalfTileTerrainData::Save()
{
    if (m_strTempFile.IsEmpty() || !m_pTerrain || !m_pTerrain->HasData())
        return true;
    if (!SaveBytes(m_pTerrain->GetData(), DataSize()))
        return false;
    m_pTerrain->Release();
    return true;
}

bool EKHalfTileTerrainData::Load()
{
    if (!m_pTerrain)
        return false;
    if (m_pTerrain->HasData())
        return true;
    if (m_strTempFile.IsEmpty() || m_pTerrain->GetWidth() <= 0 || m_pTerrain->GetHeight() <= 0 ||
        !m_pTerrain->CreateData())
        return false;
    if (LoadBytes(m_pTerrain->GetData(), DataSize()))
        return true;
    m_pTerrain->Release();
    return false;
}

} // namespace EKC
