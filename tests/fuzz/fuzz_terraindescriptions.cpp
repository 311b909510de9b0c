// Fuzzes the terrain descriptions: the bytes as a tile folder's "DataDefine" description for the
// file terrain source, followed by one tile read (its download replaced by one that writes a
// short file, so nothing leaves the process), and as a terrain cache's ".gtt" for the packer.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ekfile.h"
#include "ekimagedata.h"
#include "ekterrainaccessorfile.h"
#include "ekterraincachetopyramid.h"
#include "fuzztempfile.h"

using namespace EKC;

namespace {

bool ShortFetch(const EKString&, const EKString& path)
{
    FILE* file = std::fopen(path.Cstr(), "wb");
    if (!file)
        return false;
    std::fputs("short", file);
    std::fclose(file);
    return true;
}

// The description sits alone in a folder of its own, so the tile folders and markers it names
// land there and go with it.
class Folder
{
public:
    Folder() : m_file("terrain-dir")
    {
        m_folder = m_file.Path() + "/";
        EKFile::MkDir(m_folder.c_str());
    }
    ~Folder() { EKFile::RmDir(m_folder.c_str()); }
    const std::string& Path() const { return m_folder; }

private:
    FuzzTempFile m_file;
    std::string m_folder;
};

// Tiles are only read below that folder: the fuzzer must not make folders elsewhere.
bool IsBelow(const EKString& path, const std::string& folder)
{
    const std::string p = EKFile::PreDealPath(path, 1).Str() + "/";
    return p.compare(0, folder.size(), folder) == 0 && p.find("..") == std::string::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const Folder folder;
    const std::string path = folder.Path() + "terrain.gtt";
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return 0;
    const bool written = std::fwrite(data, 1, size, out) == size;
    if (std::fclose(out) != 0 || !written)
        return 0;
    const EKString file(path.c_str());
    EKTerrainAccessorFile::SetFetchFunction(&ShortFetch);
    EKTerrainAccessorFile source;
    if (source.OpenDataset(file))
    {
        const int n = source.GetRawTileSize();
        if (n <= 0 || !EKImageData::IsSizeAllowed(n, n, EKPF_L16))
            std::abort();
        if (IsBelow(source.GetLocalFolder(), folder.Path()) && source.GetLevelBegin() >= 0 && source.GetLevelBegin() < 31)
            source.GetTerrainTile(source.GetLevelBegin(), 0, 0);
    }
    EKTerrainCacheToPyramid packer;
    if (packer.LoadGTT(file))
        packer.CaclTotalTiles();
    return 0;
}
