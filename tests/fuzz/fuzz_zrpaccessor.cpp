// Fuzzes the pyramid-file image accessor and the clip that reads through it: open, sample the
// header's bounds at the first and last level, read one point, then clip two tiles' worth.
#include <algorithm>
#include <cmath>

#include "ekimagedata.h"
#include "ekrasterclip.h"
#include "ekzrpimageaccessor.h"
#include "fuzztempfile.h"

using namespace EKC;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FuzzTempFile file("accessor.zrp");
    static const FuzzTempFile output("clipped.zrp");
    if (!file.Write(data, size))
        return 0;
    EKZRPImageAccessor accessor;
    accessor.SetDataPath(EKString(file.Path()));
    if (!accessor.IsOpened())
        return 0;
    const EKZRPHeader& header = accessor.GetZRPHeader();
    const EKRect2d b = header.GetBounds();
    const double side = std::max(b.Width(), b.Height());
    const int levels[2] = {header.GetBeginLevel(), header.GetEndLevel()};
    EKImageData image(16, 16, EKPF_BYTE_BGRA);
    image.CreateData();
    for (int level : levels)
        accessor.GetImageData(&image, level, b.bottom + side, b.bottom, b.left, b.left + side, 16, true);
    uint32_t value = 0;
    unsigned char flag = 0;
    const double lon = (b.left + b.right) / 2, lat = (b.top + b.bottom) / 2;
    accessor.GetImageValue(levels[1], lon, lat, value, flag);

    // Two tiles of the finer clip level around the centre keep the output index small.
    const int last = std::min(levels[0] + 1, levels[1]);
    const double half = 360.0 / std::ldexp(1.0, last);
    EKRasterClip clip;
    clip.SetSrcPath(EKString(file.Path()));
    clip.SetSavePath(EKString(output.Path()));
    clip.SetClipRange(lon - half, lat - half, lon + half, lat + half, levels[0], last);
    clip.Clip();
    return 0;
}
