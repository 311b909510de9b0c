// Fuzzes the tile-cache descriptions: the NASA cache's, read and sampled once, and the same
// bytes as a ".git" packed into a pyramid of at most two small levels.
#include <algorithm>

#include "ekimagecachetopyramid.h"
#include "ekimagedata.h"
#include "eknasacaheimageaccessor.h"
#include "fuzztempfile.h"

using namespace EKC;

namespace {

void SampleNasaCache(const FuzzTempFile& file)
{
    EKNasaCaheImageAccessor accessor;
    accessor.OpenDataset(EKString(file.Path()));
    const EKRect2d b = accessor.GetBounds();
    const double side = std::min(std::max(b.Width(), b.Height()), 10.0);
    EKImageData image(16, 16, EKPF_BYTE_BGR);
    image.CreateData();
    accessor.GetImageData(&image, 5, b.bottom + side, b.bottom, b.left, b.left + side, 16, true);
}

void PackOwnCache(const FuzzTempFile& git, const FuzzTempFile& out)
{
    EKImageCacheToPyramid packer;
    if (!packer.LoadGIT(EKString(git.Path())))
        return;
    // A hostile range may not make the run long: few items, whatever the description says.
    const EKZRPHeader& h = packer.GetPyramidHeader();
    double west, south, east, north;
    h.GetBounds(west, south, east, north);
    const int begin = std::min(h.GetBeginLevel(), 4);
    packer.SetConvertRange(west, south, east, north, begin, std::min(h.GetEndLevel(), begin + 1));
    packer.SetSrcCacheType(1);
    packer.SetSavePath(EKString(out.Path()));
    packer.Convert();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FuzzTempFile file("description.xml");
    static const FuzzTempFile git("description.git");
    static const FuzzTempFile out("packed.zrp");
    if (!file.Write(data, size) || !git.Write(data, size))
        return 0;
    SampleNasaCache(file);
    PackOwnCache(git, out);
    return 0;
}
