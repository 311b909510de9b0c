/*
 * Turns a tile's level, row and column into height samples read from a file on disk, downloading
 * the file first when needed. OpenDataset parses the description, and its values then decide where
 * GetLocalPath looks, what FetchTile asks for and how long a tile file must be. Both read calls
 * start from GetLocalPath: GetTerrainTile goes on through ReadTerrainFile and
 * ResampleActualTerrainData, which pass the samples along in the shared raw array, while
 * GetTerrainTileData fills a fresh array. The download function is one pointer for the whole
 * process; all other state belongs to the source.
 */
#include "ekterrainaccessorfile.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "ekfile.h"
#include "ekfstream.h"
#include "ekimagedata.h"
#include "ekmarkup.h"
#include "eknetgetch.h"
#include "ekterraintileserver.h"

namespace EKC {

namespace {

const int kResampledSize = 33;
const int kDefaultRawTileSize = 150;

bool DefaultFetch(const EKString& strUrl, const EKString& strPath)
{
    return EKNetGetch::RequestFile2(strUrl, strPath, "", "", 0, 1);
}

// Atomic so that it can be replaced while other threads fetch; a download already running finishes
// with the function it started with.
std::atomic<EKTerrainAccessorFile::FetchFunc> g_fetch{&DefaultFetch};

// What a description says; fields it does not name keep the source's values.
struct Description
{
    EKString name, fileExt, localPath, netPath;
    // Tells a LocalPath that is present but blank from one that is absent, which OpenDataset
    // treats differently.
    bool bLocalPath = false;
    int fileSize = 0, levelBegin = 0, levelEnd = 0;
    double l0Lat = 0.0, l0Lon = 0.0, north = 0.0, south = 0.0, west = 0.0, east = 0.0;
};

// Text that is not a number gives 0, so a garbled FileSize ends up as the default of 150.
int ReadInt(const EKMarkup& xml)
{
    return std::atoi(xml.GetData().Cstr());
}

double ReadDouble(const EKMarkup& xml)
{
    return std::atof(xml.GetData().Cstr());
}

// The elements in the writers' order: one standing before an element already found is not seen.
void ReadDescription(EKMarkup& xml, Description& d)
{
    if (xml.FindElem("Name"))
        d.name = xml.GetData();
    if (xml.FindElem("FileSize"))
        d.fileSize = ReadInt(xml);
    if (xml.FindElem("FileExt"))
        d.fileExt = xml.GetData();
    if (xml.FindElem("LocalPath"))
    {
        d.localPath = xml.GetData();
        d.bLocalPath = true;
    }
    if (xml.FindElem("NetPath"))
        d.netPath = xml.GetData();
    if (xml.FindElem("L0LatDeg"))
        d.l0Lat = ReadDouble(xml);
    if (xml.FindElem("L0LonDeg"))
        d.l0Lon = ReadDouble(xml);
    // Without a Range the bounds and levels keep the values the caller put in.
    if (!xml.FindElem("Range"))
        return;
    xml.IntoElem();
    const char* names[4] = {"west", "east", "south", "north"};
    double* values[4] = {&d.west, &d.east, &d.south, &d.north};
    for (int i = 0; i < 4; ++i)
    {
        // Going back to the start before each search lets the children of Range stand in any
        // order, unlike the elements above.
        xml.ResetMainPos();
        if (xml.FindElem(names[i]))
            *values[i] = ReadDouble(xml);
    }
    xml.ResetMainPos();
    if (xml.FindElem("levelBegin"))
        d.levelBegin = ReadInt(xml);
    xml.ResetMainPos();
    if (xml.FindElem("levelEnd"))
        d.levelEnd = ReadInt(xml);
    xml.OutOfElem();
}

} // namespace

EKTerrainAccessorFile::~EKTerrainAccessorFile() = default;

void EKTerrainAccessorFile::SetFetchFunction(FetchFunc pFunc)
{
    g_fetch.store(pFunc ? pFunc : &DefaultFetch);
}

EKString EKTerrainAccessorFile::BuildAddress(const EKString& strNetPath, const EKString& strRelativePath)
{
    // The parts are joined as they are, so the net path must bring its own closing slash;
    // FetchTile has already stripped the leading one from the relative part.
    EKString address = strNetPath + strRelativePath;
    if (strNetPath.Find("://") < 0)
        address = "http://" + address;
    return address;
}

bool EKTerrainAccessorFile::OpenDataset(const EKString& strPath)
{
    EKMarkup xml;
    if (!xml.Load(strPath))
        return false;
    Description d;
    // Parsing works on a copy seeded with the present values, and members are written only after
    // the size check, so a refused description leaves a working source as it was.
    d.name = m_strName;
    d.fileExt = m_strFileExt;
    d.netPath = m_strNetPath;
    d.fileSize = m_nFileSize;
    d.levelBegin = m_nLevelBegin;
    d.levelEnd = m_nLevelEnd;
    d.l0Lat = m_dL0LatDeg;
    d.l0Lon = m_dL0LonDeg;
    d.north = m_dNorth;
    d.south = m_dSouth;
    d.west = m_dWest;
    d.east = m_dEast;
    EKString localFolder = m_strLocalFolder;
    if (xml.FindElem("DataDefine"))
    {
        xml.IntoElem();
        ReadDescription(xml, d);
        EKString local = d.localPath;
        local.TrimRight();
        EKString folder = EKFile::GetDir(strPath);
        // A non-blank path is resolved against the description's folder. A blank element, or a
        // source that has no folder yet, takes the description's folder itself. A source opened
        // before keeps its folder when the element is absent.
        if (!local.IsEmpty())
            localFolder = EKFile::GetFttpAbsolutePath(folder, local);
        else if (d.bLocalPath || localFolder.IsEmpty())
            localFolder = folder;
    }
    // Tile paths put their own "/" after the folder.
    while (localFolder.GetLength() > 1 && localFolder.Str().back() == '/')
        localFolder = localFolder.Left(localFolder.GetLength() - 1);
    // The description is outside input: a size no tile can have allocates nothing.
    const int nRawSize = d.fileSize == 0 ? kDefaultRawTileSize : d.fileSize;
    if (!EKImageData::IsSizeAllowed(nRawSize, nRawSize, EKPF_L16))
        return false;

    m_strName = d.name;
    m_nFileSize = d.fileSize;
    m_strFileExt = d.fileExt;
    m_strLocalFolder = localFolder;
    m_strNetPath = d.netPath;
    m_dL0LatDeg = d.l0Lat;
    m_dL0LonDeg = d.l0Lon;
    m_dWest = d.west;
    m_dEast = d.east;
    m_dSouth = d.south;
    m_dNorth = d.north;
    m_nLevelBegin = d.levelBegin;
    m_nLevelEnd = d.levelEnd;
    // Length checks and raw reads use this size, in which a FileSize of 0 has become 150;
    // m_nFileSize keeps the number as given.
    m_nRawTileSize = nRawSize;
    delete m_pTileServer;
    // The level count includes both ends: levels 2 to 5 make 4.
    m_pTileServer = new EKTerrainTileServer(m_strNetPath + "{Level}/{Row}/{Row}_{Col}", m_dL0LonDeg, m_nFileSize,
                                            m_strFileExt, m_nLevelEnd - m_nLevelBegin + 1, m_strLocalFolder, "Int16",
                                            m_nLevelBegin, m_nLevelEnd, m_dNorth, m_dSouth, m_dWest, m_dEast);
    // Records read through the old server describe other files.
    m_tileCache.Release();
    return true;
}

EKString EKTerrainAccessorFile::GetLocalPath(int nLevel, int nRow, int nCol)
{
    // A level outside the described range touches neither the disk nor the network.
    if (nLevel < m_nLevelBegin || nLevel > m_nLevelEnd)
        return EKString();
    EKString path;
    // Level 3, row 12, column 345 gives "<local>/3/0012/0012_0345.<ext>"; longer numbers keep all
    // their digits.
    path.Format("%s/%d/%0.4d/%0.4d_%0.4d.%s", m_strLocalFolder.Cstr(), nLevel, nRow, nRow, nCol,
                m_strFileExt.Cstr());
    if (EKFile::IsExist(path))
        return path;
    // Checked after the tile itself, so a tile put in place later is used even though its marker
    // remains, and before the download, so a failed tile is not requested again while the marker
    // exists.
    if (EKFile::IsExist(EKFile::ChangeExt(path, "dat")))
        return EKString();
    EKString net = m_strNetPath;
    // A source with no net path stops here and leaves no marker, so tiles copied in later are
    // simply found.
    if (net.Trim().IsEmpty())
        return EKString();
    return FetchTile(path) ? path : EKString();
}

bool EKTerrainAccessorFile::FetchTile(const EKString& strTilePath)
{
    const EKString dir = EKFile::GetDir(strTilePath);
    if (!EKFile::IsExist(dir))
        EKFile::MkDirEx(dir);
    // GetLocalPath built the path with this folder in front, so cutting off its length leaves the
    // part the server knows.
    EKString relative = strTilePath.Mid(m_strLocalFolder.GetLength());
    while (!relative.IsEmpty() && relative.Str().front() == '/')
        relative = relative.Mid(1);
    // Two bytes per sample: a side of 150 needs 45000 bytes. The product is formed in 64 bits so
    // that a large side does not overflow int.
    const uint64_t nWanted = uint64_t(m_nRawTileSize) * uint64_t(m_nRawTileSize) * 2u;
    if (g_fetch.load()(BuildAddress(m_strNetPath, relative), strTilePath))
    {
        // A body of another length would stay a tile for good.
        EKFile::EKFileStatus status;
        if (EKFile::GetStatus(strTilePath, status) && !status.m_bDirectory && status.m_size == nWanted)
            return true;
        EKFile::Delete(strTilePath);
    }
    // Only the existence of the marker is tested, so it gets no content. It is left after every
    // failure, a passing network fault included.
    EKFStream marker;
    marker.Open(EKFile::ChangeExt(strTilePath, "dat"), 1, 8192);
    marker.Close();
    return false;
}

short* EKTerrainAccessorFile::GetTerrainTileData(int nLevel, int nRow, int nCol)
{
    if (!m_pTileServer)
        return nullptr;
    const EKString path = GetLocalPath(nLevel, nRow, nCol);
    if (path.IsEmpty() || !EKFile::IsExist(path))
        return nullptr;
    const int n = m_pTileServer->GetSampleSize();
    if (n <= 0)
        return nullptr;
    const size_t nCount = size_t(n) * size_t(n);
    // Zeroed at creation, because the result of the load is not checked: a short file, or a data
    // type other than Int16, still returns an array, with zeros where nothing was read.
    short* pData = new short[nCount]();
    EKFStream file;
    if (file.Open(path, 2, 8192) && m_pTileServer->GetDataType().CompareNoCase("Int16") == 0)
        file.Load(pData, nCount * sizeof(short));
    return pData;
}

void EKTerrainAccessorFile::MakeArrays()
{
    // Resizing to an unchanged size keeps the contents, so the second call, from
    // ResampleActualTerrainData, does not lose the samples just read.
    m_resampled.resize(size_t(kResampledSize) * kResampledSize);
    m_raw.resize(size_t(m_nRawTileSize) * size_t(m_nRawTileSize));
}

bool EKTerrainAccessorFile::ReadTerrainFile(const EKString& strPath)
{
    MakeArrays();
    // Without this a short read would leave samples of the previous tile behind the new ones.
    std::fill(m_raw.begin(), m_raw.end(), short(0));
    EKFStream file;
    if (!file.Open(strPath, 2, 8192))
        return false;
    const uint64_t nBytes = uint64_t(m_raw.size()) * sizeof(short);
    return file.Load(m_raw.data(), nBytes) == nBytes;
}

void EKTerrainAccessorFile::ResampleActualTerrainData()
{
    MakeArrays();
    const int w = m_nRawTileSize;
    // For a side of 150 the step is about 4.545: output row 1 takes raw row 4 and the last, 32,
    // takes raw row 145. A side below 33 repeats samples. The min guards the upper bound against
    // rounding.
    const double f = double(w) / kResampledSize;
    for (int r = 0; r < kResampledSize; ++r)
    {
        const size_t rawRow = size_t(std::min(int(r * f), w - 1)) * size_t(w);
        for (int c = 0; c < kResampledSize; ++c)
            m_resampled[size_t(r) * kResampledSize + c] = m_raw[rawRow + size_t(std::min(int(c * f), w - 1))];
    }
}

short* EKTerrainAccessorFile::GetTerrainTile(int nLevel, int nRow, int nCol)
{
    const EKString path = GetLocalPath(nLevel, nRow, nCol);
    // On failure the resampled array is left alone and still holds the previous tile.
    if (path.IsEmpty() || !ReadTerrainFile(path))
        return nullptr;
    ResampleActualTerrainData();
    return m_resampled.data();
}

} // namespace EKC
