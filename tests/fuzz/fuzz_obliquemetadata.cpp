// Fuzzes the reader of an oblique-photogrammetry product's metadata.xml (its SRS and SRSOrigin).
#include "fuzztempfile.h"
#include "tool/kvrobliquemetadata.h"

#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FuzzTempFile metadata("metadata.xml");
    if (!metadata.Write(data, size))
        return 0;
    KVR::KVRObliqueMetadata reader;
    const int origin = reader.Read(QString::fromLocal8Bit(metadata.Path().c_str()));
    // Each answer comes with the values it promises.
    if (origin != KVR::KVRObliqueMetadata::ProjectedOrigin && !reader.GetEPSGCode().isEmpty())
        __builtin_trap();
    return 0;
}
