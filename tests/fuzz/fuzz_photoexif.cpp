// Fuzzes reading a photo's GPS position and time from its EXIF data, on a file.
#include <QString>

#include "fuzztempfile.h"
#include "model/kvrpicinfo.h"
#include "tool/kvrexiv2tool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FuzzTempFile file("photo.jpg");
    if (!file.Write(data, size))
        return 0;
    KVR::KVRPicInfo info;
    info.strPath = QString::fromStdString(file.Path());
    KVR::KVRExiv2Tool::ReadImageGPSInfo(info);
    KVR::KVRExiv2Tool::ReadImageTimeInfo(info);
    return 0;
}
