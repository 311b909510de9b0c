// Fuzzes the NASA tile-cache description: read it, then sample its range once.
#include <algorithm>

#include "ekimagedata.h"
#include "eknasacaheimageaccessor.h"
#include "fuzztempfile.h"

using namespace EKC;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FuzzTempFile file("description.xml");
    if (!file.Write(data, size))
        return 0;
    EKNasaCaheImageAccessor accessor;
    accessor.OpenDataset(EKString(file.Path()));
    const EKRect2d b = accessor.GetBounds();
    const double side = std::min(std::max(b.Width(), b.Height()), 10.0);
    EKImageData image(16, 16, EKPF_BYTE_BGR);
    image.CreateData();
    accessor.GetImageData(&image, 5, b.bottom + side, b.bottom, b.left, b.left + side, 16, true);
    return 0;
}
