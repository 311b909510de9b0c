/*
 * Lets the tests find plug-ins through the same manager that callers use, and gives them files to
 * work on. The fixture's SetUp must run before FindSource, because it points the manager at the
 * test plug-ins, and TearDown clears that folder again. The counters are read from the reader
 * library that the process has already loaded.
 */
#include "vectorsourcetestutil.h"

#include <dlfcn.h>

#include "ekfile.h"
#include "ekpluginmanager.h"
#include "testfiles.h"

using namespace EKC;

namespace VectorSourceTest {

namespace {

EKString TestPluginDir()
{
    return EKFile::GetAppPath() + "testplugins-vectorsource/";
}

} // namespace

FoundSource FindSource(const char* ext)
{
    FoundSource found;
    found.plugin.reset(m_gPluginManager.FindPluginByExt("AccessorPlugin", ext));
    // The caller still gets a plug-in of another kind, but with a null source.
    if (found.plugin && found.plugin->IsVectorSourcePlugin())
        found.source = dynamic_cast<EKVectorSource*>(found.plugin.get());
    return found;
}

int ReaderCounter(const char* function)
{
    const EKString path = TestPluginDir() + "libTestFakeVectorReader.so";
    // RTLD_NOLOAD gives a handle only if the library is already loaded. Loading it here would
    // start its counters at 0 and hide that no reader was ever used.
    void* pHandle = dlopen(path.Cstr(), RTLD_NOW | RTLD_NOLOAD);
    if (!pHandle)
        return -1;
    auto counter = (int (*)())dlsym(pHandle, function);
    const int n = counter ? counter() : -1;
    // Gives back the reference that dlopen added, so that asking does not keep the library loaded.
    dlclose(pHandle);
    return n;
}

void VectorSourceFixture::SetUp()
{
    // Without the scratch folder the paths would be meaningless, so the test stops here.
    ASSERT_TRUE(m_dir.isValid());
    m_gPluginManager.SetPluginDir(TestPluginDir());
}

void VectorSourceFixture::TearDown()
{
    m_gPluginManager.SetPluginDir("");
}

EKString VectorSourceFixture::PathOf(const char* name) const
{
    return EKString(m_dir.path().toStdString()) + "/" + name;
}

EKString VectorSourceFixture::WriteFile(const char* name, const std::string& text) const
{
    const EKString path = PathOf(name);
    TestSupport::WriteFile(QString::fromUtf8(path.Cstr()), QByteArray::fromStdString(text));
    return path;
}

std::string VectorSourceFixture::ReadFile(const EKString& path)
{
    return TestSupport::ReadFile(QString::fromUtf8(path.Cstr())).toStdString();
}

} // namespace VectorSourceTest
