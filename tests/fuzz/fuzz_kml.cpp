// Fuzzes the KML plug-in's reader on a ".kml" file, or on a ".kmz" one when the bytes are a zip.
#include <cstring>
#include <memory>

#include "ekfeaturelist.h"
#include "ekkmlsourceplugin.h"
#include "fuzztempfile.h"

using namespace EKC;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FuzzTempFile kml("doc.kml");
    static const FuzzTempFile kmz("doc.kmz");
    const FuzzTempFile& file = size >= 2 && std::memcmp(data, "PK", 2) == 0 ? kmz : kml;
    if (!file.Write(data, size))
        return 0;
    EKKmlSourcePlugin plugin;
    std::unique_ptr<EKFeatureList> list(plugin.Read(EKString(file.Path()), ""));
    return 0;
}
