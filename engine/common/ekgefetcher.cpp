/*
 * Works out which bag holds a terrain tile and fetches that bag's bytes over HTTP.
 * CalcTerrainBagLRC gives the three numbers that FetchTerrainRawData puts into the URL, and the
 * reply is reduced to a NetError.
 */
#include "ekgefetcher.h"

#include "ekfile.h"
#include "eknetgetch.h"
#include "ekrawdata.h"

namespace EKC {

namespace {

const int kTimeoutSeconds = 10;

} // namespace

void EKGeFetcher::SetServerUrl(const EKString& base)
{
    m_strServerUrl = base;
    // The URL format adds its own slash, so all trailing ones are dropped here.
    while (m_strServerUrl.Right(1) == "/")
        m_strServerUrl = m_strServerUrl.Left(m_strServerUrl.GetLength() - 1);
}

void EKGeFetcher::CalcTerrainBagLRC(int level, int row, int col, int* pBagLevel, int* pBagRow, int* pBagCol)
{
    // Tile level 6, row 40 gives bag level 4, shift 2 and bag row 10; levels 1 and 2 both give bag
    // level 0.
    const int bagLevel = level >= 1 ? 2 * ((level - 1) / 2) : 0;
    const int shift = level - bagLevel;
    if (pBagLevel)
        *pBagLevel = bagLevel;
    if (pBagRow)
        *pBagRow = shift > 0 && shift < 31 ? row >> shift : row;
    if (pBagCol)
        *pBagCol = shift > 0 && shift < 31 ? col >> shift : col;
}

NetError EKGeFetcher::FetchTerrainRawData(int bagLevel, int bagRow, int bagCol, EKRawData& data) const
{
    if (m_strServerUrl.IsEmpty())
    {
        EKFile::WriteLogInfo("EKGeFetcher: no terrain server is set");
        return EKNE_UNREACHABLE;
    }
    EKString url;
    url.Format("%s/terrain/%d/%d/%d", m_strServerUrl.Cstr(), bagLevel, bagRow, bagCol);
    int curlCode = 0;
    const int status = EKNetGetch::RequestDataWithCurlCode(data, url, kTimeoutSeconds, curlCode);
    if (status == 0)
        return EKNE_OK;
    if (status == 404)
        return EKNE_NO_DATA;
    // The curl code is looked at only when the status is negative; whatever is left over counts as
    // a plain failure.
    if (status < 0 && EKNetGetch::IsUnreachable(curlCode))
        return EKNE_UNREACHABLE;
    return EKNE_FAILED;
}

} // namespace EKC
