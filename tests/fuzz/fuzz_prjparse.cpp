// Fuzzes the reading and splitting of a ".prj" file the user loads.
#include <QString>

#include "fuzztempfile.h"
#include "tool/kvrepsgparsetool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FuzzTempFile file("user.prj");
    static const QString path = QString::fromStdString(file.Path());
    if (!file.Write(data, size))
        return 0;
    KVR::KVRProjectionInfo info;
    KVR::KVREPSGParseTool::ParsePrjFile(path, info);
    KVR::KVREPSGParseTool::ParseProjection(KVR::KVREPSGParseTool::ReadPrjFile(path), info);
    return 0;
}
