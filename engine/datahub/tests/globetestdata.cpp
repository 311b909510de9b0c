/*
 * Readies the shared plug-in manager for a globe test and undoes it afterwards, with helpers that
 * write and read files in the fixture's own temporary folder.
 */
#include "globetestdata.h"

#include <dlfcn.h>

#include "ekfile.h"
#include "ekpluginmanager.h"
#include "testfiles.h"

using namespace EKC;

namespace GlobeTest {

namespace {

EKString FakePluginDir()
{
    return EKFile::GetAppPath() + "testplugins-globe/";
}

} // namespace

void GlobeDataFixture::SetUp()
{
    ASSERT_TRUE(m_dir.isValid());
    m_gPluginManager.SetPluginDir(FakePluginDir());
}

void GlobeDataFixture::TearDown()
{
    m_gPluginManager.SetPluginDir("");
}

EKString GlobeDataFixture::PathOf(const std::string& name) const
{
    return EKString(m_dir.path().toStdString() + "/" + name);
}

EKString GlobeDataFixture::WriteFile(const std::string& name, const std::string& text) const
{
    const EKString path = PathOf(name);
    EXPECT_TRUE(TestSupport::WriteFile(QString::fromUtf8(path.Cstr()), QByteArray::fromStdString(text)));
    return path;
}

std::string GlobeDataFixture::ReadFile(const EKString& path)
{
    return TestSupport::ReadFile(QString::fromUtf8(path.Cstr())).toStdString();
}

int GlobeDataFixture::FakeVectorWrites()
{
    const EKString path = FakePluginDir() + "libTestGlobeFakeVector.so";
    // RTLD_NOLOAD finds the library only if the process already holds it, so asking for the count
    // never loads the plug-in; -1 then tells that it was not loaded.
    void* handle = dlopen(path.Cstr(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return -1;
    auto writes = (int (*)())dlsym(handle, "GlobeFakeVectorWrites");
    const int n = writes ? writes() : -1;
    // Drops the reference the successful dlopen added, so repeated calls do not pile up.
    dlclose(handle);
    return n;
}

} // namespace GlobeTest
