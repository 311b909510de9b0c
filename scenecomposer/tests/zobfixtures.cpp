/*
 * Connects tests to a fake plug-in library and prepares and inspects the files they work on. The
 * plug-in object redirects the global plug-in manager while it lives, and the test steers the fake
 * through a hook looked up in the loaded library. Progress reports gather in one global list,
 * which the fixture class empties before each test. The file helpers write small text files in
 * place of real tiles and list results in a fixed order, so that whole folders can be compared.
 */
#include "zobfixtures.h"

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "ekfile.h"
#include "ekplugin.h"
#include "ekpluginmanager.h"

using namespace EKC;
namespace fs = std::filesystem;

namespace ZobTest {

FakeZobPlugin::FakeZobPlugin()
{
    // The folder must be set before the lookup below, which loads the library. Only then can its
    // module handle be found.
    m_gPluginManager.SetPluginDir(EKFile::GetAppPath() + "testplugins-zob/");
    // The manager loads the library on its first lookup.
    std::unique_ptr<EKPlugin>(m_gPluginManager.FindPluginByExt("AccessorPlugin", ".osgb"));
    HINSTANCE module = EKFile::GetModuleHandleByName("TestZobPlugin");
    auto hookOf = module ? reinterpret_cast<ZobPluginHook* (*)()>(dlsym(module, "ZobPluginHookOf")) : nullptr;
    // A library that is not loaded and one without the exported function end in the same
    // exception.
    if (hookOf == nullptr)
        throw std::runtime_error("bin/testplugins-zob/libTestZobPlugin.so is not loaded");
    m_pHook = hookOf();
    // The hook belongs to the library, which can stay loaded from an earlier test, so settings
    // from that test are cleared.
    m_pHook->reset();
}

FakeZobPlugin::~FakeZobPlugin()
{
    m_gPluginManager.SetPluginDir(EKFile::GetAppPath() + "plugins/");
}

void FakeZobPlugin::SetBox(const std::string& fileName, std::vector<double> box)
{
    // The hook gets a bare pointer without a length, so the vector must hold all six numbers.
    m_pHook->setBox(fileName, box.data());
}

std::vector<ProgressReport> g_progress;

void RecordProgress(int64_t user, double fraction, const EKString& message)
{
    g_progress.push_back({user, fraction, message.Str()});
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const std::string& path, const std::string& text)
{
    fs::create_directories(fs::path(path).parent_path());
    // The temporary stream closes at the end of the statement, so the text is on its way to disk
    // before a caller reads the file.
    std::ofstream(path, std::ios::binary) << text;
}

void MakeTiles(const std::string& root, const std::vector<std::string>& names, const char* ext)
{
    // The name "A" gives root/Data/A/A.osgb with the text "tile A". The content differs by name,
    // so a copied tile can be told from its neighbours.
    for (const std::string& name : names)
        WriteText(root + "/Data/" + name + "/" + name + ext, "tile " + name);
}

void WriteMetadata(const std::string& folder, const std::string& srs, const std::string& origin)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<ModelMetadata version=\"1\">\n<SRS>" + srs +
                       "</SRS>\n";
    if (!origin.empty())
        text += "<SRSOrigin>" + origin + "</SRSOrigin>\n";
    WriteText(folder + "/metadata.xml", text + "</ModelMetadata>\n");
}

namespace {

std::vector<std::string> EntriesBelow(const std::string& folder, bool files)
{
    std::vector<std::string> out;
    std::error_code error;
    // With an error code, a missing folder gives an empty list and not an exception.
    for (const auto& entry : fs::recursive_directory_iterator(folder, error))
        if (entry.is_directory() != files)
            out.push_back(fs::relative(entry.path(), folder).string());
    // Directory iteration has no defined order, so sorting makes the lists comparable.
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

std::vector<std::string> FilesBelow(const std::string& folder)
{
    return EntriesBelow(folder, true);
}

std::vector<std::string> FoldersBelow(const std::string& folder)
{
    return EntriesBelow(folder, false);
}

} // namespace ZobTest
