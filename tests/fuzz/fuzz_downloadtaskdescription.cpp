// Fuzzes what the download manager reads from an imported task file (".zdt"): the task
// description, the stored result images and the stored tiles that the export decodes.
#include <QByteArray>

#include <vector>

#include "model/kvrdownloadtilemodel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));

    KVR::DownloadParameter task;
    KVR::KVRDownloadTileModel::ReadTaskDescription(bytes, task);
    volatile double sink = task.Resolution + task.PointCount;
    for (int i = 0; i < task.PointCount; ++i)
        sink = sink + task.Points[i].x + task.Points[i].y;
    delete[] task.Points;

    // The first byte picks the range the stored image must match.
    KVR::KVRDownloadRangeBounds range;
    range.nMaxRow = size > 0 ? data[0] % 8 : 0;
    range.nMaxCol = size > 0 ? data[0] / 32 : 0;
    if (auto image = KVR::KVRDownloadTileModel::DecodeResultImage(bytes.toBase64(), range))
        sink = sink + image->pixel(0, 0);

    std::vector<unsigned char> pixels(256 * 256 * 4);
    for (int bands : {3, 4})
        if (KVR::KVRDownloadTileModel::DecodeTilePixels(bytes, bands, pixels.data()))
            sink = sink + pixels[256 * 256 * bands - 1];
    (void)sink;
    return 0;
}
