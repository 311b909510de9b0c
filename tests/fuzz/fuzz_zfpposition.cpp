// Fuzzes the oblique-photogrammetry project rewrite of the layer tool on a file.
#include <QString>

#include "fuzztempfile.h"
#include "tool/kvrlayertool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FuzzTempFile file("project.zfp");
    static const QString path = QString::fromStdString(file.Path());
    if (file.Write(data, size))
        KVR::KVRLayerTool::ModifyZFPFile(path, KVR::KVRDiffInfo(0.5, -0.25, 10));
    return 0;
}
