// The working folder and clock of the gdalvector benchmarks.
#pragma once

#include <chrono>
#include <string>

#include <stdlib.h>
#include <unistd.h>

namespace GdalVectorBench {

inline double Seconds(const std::chrono::steady_clock::time_point& start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The folder given as the first argument, else a new temporary one that the benchmark empties
// and that is removed (when empty) at the end.
class BenchFolder
{
public:
    BenchFolder(int argc, char** argv, const char* pszName)
        : m_bOwned(argc < 2), m_path(m_bOwned ? std::string("/tmp/") + pszName + "_XXXXXX" : argv[1])
    {
        if (m_bOwned && !mkdtemp(&m_path[0]))
            m_path.clear();
    }
    ~BenchFolder()
    {
        if (m_bOwned && !m_path.empty())
            rmdir(m_path.c_str());
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    // Empty when no folder could be made.
    const std::string& Path() const { return m_path; }
    // Whether the benchmark should remove what it wrote.
    bool Owned() const { return m_bOwned; }

private:
    bool m_bOwned;
    std::string m_path;
};

} // namespace GdalVectorBench
