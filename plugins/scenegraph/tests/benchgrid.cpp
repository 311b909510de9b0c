/*
 * Builds a large textured OBJ model in a temporary folder and measures how long an outside program
 * takes to process it. WriteTexturedGrid and GridFiles derive the same file names from the texture
 * count, so RemoveAll can clean up with the list from GridFiles and then drop the emptied folder.
 * TimeOsgconv puts a command line together and runs it through TimeProgram, adding the time to
 * flush the result to disk. Both timers report failure as -1, so a caller must test the sign
 * before using the number.
 */
#include "benchgrid.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <osg/Image>
#include <osgDB/WriteFile>

extern char** environ;

namespace SceneGraphBench {

namespace {

constexpr int kColumns = 1001;

std::string TextureName(int i)
{
    return "ground" + std::to_string(i) + ".png";
}

} // namespace

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string MakeTempDir()
{
    const char* tmp = std::getenv("TMPDIR");
    char pattern[256];
    std::snprintf(pattern, sizeof pattern, "%s/bench_scenegraph_XXXXXX", tmp ? tmp : "/tmp");
    return mkdtemp(pattern) != nullptr ? std::string(pattern) : std::string();
}

void RemoveAll(const std::string& dir, const std::vector<std::string>& names)
{
    for (const std::string& name : names)
        std::remove((dir + "/" + name).c_str());
    // rmdir removes only an empty folder, so a file left out of names keeps dir in place.
    rmdir(dir.c_str());
}

bool WriteTexturedGrid(const std::string& dir, int textures, int rows)
{
    const int kRows = rows + 1;
    std::ofstream mtl(dir + "/grid.mtl");
    for (int t = 0; t < textures; ++t)
    {
        osg::ref_ptr<osg::Image> image = new osg::Image;
        image->allocateImage(1024, 1024, 1, GL_RGB, GL_UNSIGNED_BYTE);
        for (unsigned i = 0; i < image->getTotalSizeInBytes(); ++i)
            image->data()[i] = static_cast<unsigned char>(i * (31 + t));
        if (!osgDB::writeImageFile(*image, dir + "/" + TextureName(t)))
            return false;
        mtl << "newmtl ground" << t << "\nKd 1 1 1\nmap_Kd " << TextureName(t) << "\n";
    }
    std::ofstream obj(dir + "/grid.obj");
    obj << "mtllib grid.mtl\n";
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            obj << "v " << c << ' ' << r << ' ' << ((c * 7 + r * 3) % 11) * 0.1 << '\n';
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            obj << "vt " << double(c) / (kColumns - 1) << ' ' << double(r) / (kRows - 1) << '\n';
    // Rounded up so that the material number stays below textures: 500 rows over 3 textures give
    // (500 + 2) / 3 = 167, with switches at rows 0, 167 and 334.
    const int rowsPerTexture = (kRows - 1 + textures - 1) / textures;
    for (int r = 0; r + 1 < kRows; ++r)
    {
        if (r % rowsPerTexture == 0)
            obj << "usemtl ground" << r / rowsPerTexture << '\n';
        for (int c = 0; c + 1 < kColumns; ++c)
        {
            // OBJ counts from 1: the first cell has a = 1, b = 2, d = 1002 and e = 1003. One
            // number serves both v and vt, which are written in the same order.
            const int a = r * kColumns + c + 1;
            const int b = a + 1;
            const int d = a + kColumns;
            const int e = d + 1;
            obj << "f " << a << '/' << a << ' ' << b << '/' << b << ' ' << e << '/' << e << '\n';
            obj << "f " << a << '/' << a << ' ' << e << '/' << e << ' ' << d << '/' << d << '\n';
        }
    }
    // Closing flushes the buffers, so a late write error still shows in the result.
    obj.close();
    mtl.close();
    // The fixture's dirty pages are flushed before anything is timed.
    sync();
    return bool(obj) && bool(mtl);
}

std::vector<std::string> GridFiles(int textures)
{
    std::vector<std::string> names = {"grid.obj", "grid.mtl"};
    for (int t = 0; t < textures; ++t)
        names.push_back(TextureName(t));
    return names;
}

double TimeProgram(const std::vector<std::string>& args)
{
    std::vector<const char*> argv;
    // The pointers refer into args, and the spawn call needs the closing null.
    for (const std::string& arg : args)
        argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, const_cast<char**>(argv.data()), environ) != 0)
        return -1.0;
    int status = 0;
    waitpid(pid, &status, 0);
    const double seconds = Seconds(start);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1.0;
}

double TimeOsgconv(const std::string& in, const std::string& out, const std::vector<std::string>& extra)
{
    std::vector<std::string> args = {"osgconv"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(in);
    args.push_back(out);
    // A clock of its own, since the span must also cover the fsync; the time from TimeProgram only
    // signals failure.
    const auto start = std::chrono::steady_clock::now();
    if (TimeProgram(args) < 0)
        return -1.0;
    const int fd = open(out.c_str(), O_RDONLY);
    if (fd < 0)
        return -1.0;
    fsync(fd);
    close(fd);
    return Seconds(start);
}

} // namespace SceneGraphBench
