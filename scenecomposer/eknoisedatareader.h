// EKNoiseDataReader: the numbers of a grid volume data text file, token by token.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ekstring.h"

namespace EKC {

// Reads white-space separated tokens of any length from a file through one buffer. A token's
// number is parsed from its first 127 characters as a plain decimal (sign, digits, point,
// exponent; no locale); a token that does not start with one, or whose value is out of range,
// reads as 0, so every number handed out is finite.
class EKNoiseDataReader
{
public:
    // Characters of a token that count for its number.
    static constexpr size_t kTokenChars = 127;

    EKNoiseDataReader();
    ~EKNoiseDataReader();
    EKNoiseDataReader(const EKNoiseDataReader&) = delete;
    EKNoiseDataReader& operator=(const EKNoiseDataReader&) = delete;

    // False when the file cannot be opened for reading.
    bool Open(const EKString& path);
    void Close();
    // The next token's number; false at the end of the file.
    bool Next(double& value);

    // The number of a token of length characters (see the class comment).
    static double ParseNumber(const char* text, size_t length);

private:
    bool Fill();

    struct FileCloser
    {
        void operator()(FILE* file) const;
    };
    std::unique_ptr<FILE, FileCloser> m_file;
    std::vector<char> m_buffer;
    size_t m_pos = 0;
    size_t m_end = 0;
    std::string m_token;
};

} // namespace EKC
