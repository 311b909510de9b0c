/*
 * Builds a per-process path once, rewrites that file on each Write and removes it on destruction;
 * parallel fuzz processes do not collide because the pid is in the name.
 */
#include "fuzztempfile.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

FuzzTempFile::FuzzTempFile(const std::string& suffix)
{
    const char* dir = std::getenv("TMPDIR");
    m_path = std::string(dir && *dir ? dir : "/tmp") + "/orvanta-fuzz-" + std::to_string(getpid()) + "-" + suffix;
}

FuzzTempFile::~FuzzTempFile()
{
    std::remove(m_path.c_str());
}

bool FuzzTempFile::Write(const uint8_t* data, size_t size) const
{
    FILE* f = std::fopen(m_path.c_str(), "wb");
    if (!f)
        return false;
    // The result is kept until after fclose, so a short write still closes the file, and a failed
    // flush on close counts as failure.
    const bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}
