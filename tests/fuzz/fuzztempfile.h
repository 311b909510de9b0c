// FuzzTempFile: a file of this process that a fuzz target rewrites with each input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// For readers that only take a path. The file lives in $TMPDIR (else /tmp), is named after the
// process and the suffix (which may carry an extension the reader looks at), and is removed
// when the object goes.
class FuzzTempFile
{
public:
    explicit FuzzTempFile(const std::string& suffix);
    ~FuzzTempFile();

    FuzzTempFile(const FuzzTempFile&) = delete;
    FuzzTempFile& operator=(const FuzzTempFile&) = delete;

    // Replaces the file's content; false when it cannot be written.
    bool Write(const uint8_t* data, size_t size) const;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};
