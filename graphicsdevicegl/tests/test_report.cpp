// The driver report glVersion.txt written by the first window of a device.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "ekgraphicsdevicegl.h"
#include "ekrenderwindow.h"
#include "eksupportgl.h"
#include "glxtestwindow.h"

using namespace EKC;

namespace {

// Checks that the first window of a device replaces the driver report and that the second leaves
// it alone. The test puts an old report in a fresh folder, creates the windows and reads the file
// back as raw bytes, so the comparison is exact.
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(GlVersionReport, FirstWindowReplacesTheReportOnce)
{
    std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "glreport";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::filesystem::path report = folder / "glVersion.txt";
    // Far longer than a few words, so appending to the old file or overwriting only its start
    // would show. The temporary stream closes the file at the end of the statement.
    std::ofstream(report, std::ios::binary) << std::string(200000, 'x');
    EKSupportGL::SetReportFolderOverride(folder.string().c_str());

    GlxTestWindow nativeA, nativeB;
    EKGraphicsDeviceGL device;
    std::unique_ptr<EKRenderWindow> first(device.CreateRenderWindow(nativeA.Id()));
    // Needs the context that the first window left current.
    std::string expected = std::string("版本") + (const char*)glGetString(GL_VERSION) + "-厂商" +
                           (const char*)glGetString(GL_VENDOR) + "-扩展" +
                           (const char*)glGetString(GL_EXTENSIONS) + "-";
    EXPECT_EQ(ReadFile(report), expected);
    // The report must be the only entry, with no helper file left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);

    // Deleted so that a second write would bring the file back.
    std::filesystem::remove(report);
    std::unique_ptr<EKRenderWindow> second(device.CreateRenderWindow(nativeB.Id()));
    EXPECT_FALSE(std::filesystem::exists(report));
    EKSupportGL::SetReportFolderOverride("");
}

} // namespace
