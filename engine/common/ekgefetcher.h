// EKGeFetcher: fetches quadtree terrain packets from a terrain server.
#pragma once

#include "ekstring.h"

namespace EKC {

class EKRawData;

// Outcome of a fetch.
enum NetError
{
    EKNE_OK = 0,
    EKNE_FAILED = 1,      // another HTTP status, or a time-out
    EKNE_NO_DATA = 7,     // the server has no such bag (HTTP 404)
    EKNE_UNREACHABLE = 8  // connection refused or unknown host
};

// Requests bags as GET <base>/terrain/<bag level>/<bag row>/<bag column>. Requests go through
// the calling thread's own handle, so instances work on any thread; requests time out after 10 s.
class EKGeFetcher
{
public:
    EKGeFetcher() = default;
    explicit EKGeFetcher(const EKString& base) { SetServerUrl(base); }

    void SetServerUrl(const EKString& base);
    const EKString& GetServerUrl() const { return m_strServerUrl; }

    // The bag holding tile (level, row, col): bag level BL = 2·⌊(level − 1)/2⌋, so the tile lies
    // one or two levels below it, and the row and column shifted down to BL.
    static void CalcTerrainBagLRC(int level, int row, int col, int* pBagLevel, int* pBagRow, int* pBagCol);
    // The packet's bytes replace data's on EKNE_OK; data is left alone otherwise.
    NetError FetchTerrainRawData(int bagLevel, int bagRow, int bagCol, EKRawData& data) const;

private:
    EKString m_strServerUrl;
};

} // namespace EKC
