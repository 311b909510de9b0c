// Fixtures of the ZOB cache tests: a temporary folder, tile sets on disk and the fake plug-in.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdint>
#include <string>
#include <vector>

#include "ekstring.h"
#include "zobpluginhook.h"

namespace ZobTest {

// Points the plug-in manager at bin/testplugins-zob/ (set back to the program's plug-in folder by
// the destructor) and gives the fake's hook, reset.
class FakeZobPlugin
{
public:
    FakeZobPlugin();
    ~FakeZobPlugin();
    FakeZobPlugin(const FakeZobPlugin&) = delete;
    FakeZobPlugin& operator=(const FakeZobPlugin&) = delete;

    ZobPluginHook& Hook() { return *m_pHook; }
    // Boxes for ReadFileToEntity by file name: min x, y, z, max x, y, z.
    void SetBox(const std::string& fileName, std::vector<double> box);

private:
    ZobPluginHook* m_pHook = nullptr;
};

// One progress report as a builder sent it.
struct ProgressReport
{
    int64_t user;
    double fraction;
    std::string message;
};
// The reports of RecordProgress, cleared by ZobFixture.
extern std::vector<ProgressReport> g_progress;
void RecordProgress(int64_t user, double fraction, const EKC::EKString& message);

// The bytes of a file ("" when it cannot be read).
std::string ReadText(const std::string& path);
// Writes text, making the missing folders.
void WriteText(const std::string& path, const std::string& text);
// root/Data/<name>/<name>.osgb for each name (placeholder bytes: the fake does not read them).
void MakeTiles(const std::string& root, const std::vector<std::string>& names, const char* ext = ".osgb");
// A "metadata.xml" with that SRS (and origin unless empty) in folder.
void WriteMetadata(const std::string& folder, const std::string& srs, const std::string& origin = std::string());
// Every file below folder, as paths relative to it, sorted.
std::vector<std::string> FilesBelow(const std::string& folder);
std::vector<std::string> FoldersBelow(const std::string& folder);

// A temporary folder and the fake plug-in for one test.
class ZobFixture : public ::testing::Test
{
protected:
    ZobFixture() { g_progress.clear(); }

    std::string Path(const std::string& relative) const { return m_dir.path().toStdString() + "/" + relative; }
    EKC::EKString EkPath(const std::string& relative) const { return EKC::EKString(Path(relative)); }

    QTemporaryDir m_dir;
    FakeZobPlugin m_plugin;
};

} // namespace ZobTest
