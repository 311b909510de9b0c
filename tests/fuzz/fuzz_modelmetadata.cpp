// Fuzzes the model metadata reader, and the LOD model description converter on the same bytes
// (both come from the user's tile folders), over the ZOB test plug-in into a scratch folder.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "ekbatchzobimporter.h"
#include "ekmodelmetadata.h"
#include "ekpluginmanager.h"
#include "fuzztempfile.h"

namespace {

// A folder of this process for the converter's description and output, removed at exit.
class ScratchFolder
{
public:
    ScratchFolder()
    {
        const char* dir = std::getenv("TMPDIR");
        m_path = std::string(dir && *dir ? dir : "/tmp") + "/orvanta-fuzz-" + std::to_string(getpid()) + "-zob/";
    }
    ~ScratchFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(m_path, error);
    }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FuzzTempFile metadata("metadata.xml");
    static const ScratchFolder folder;
    static const std::string scratch = [] {
        EKC::m_gPluginManager.SetPluginDir(ORV_ZOB_TEST_PLUGIN_DIR);
        return folder.Path();
    }();
    const std::string text(reinterpret_cast<const char*>(data), size);
    EKC::EKModelMetadata reader;
    reader.ReadText(EKC::EKString(text));
    if (metadata.Write(data, size))
        reader.Read(metadata.Path().c_str());

    std::error_code error;
    std::filesystem::remove_all(scratch, error);
    std::filesystem::create_directories(scratch + "out", error);
    const std::string description = scratch + "model.xml";
    std::ofstream(description, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    EKC::EKBatchZOBImporter().ObjConverterToZob(description.c_str(), (scratch + "out/").c_str());
    return 0;
}
