/*
 * Reads and writes text lines through the FILE that FileFor hands out, or through Save, so
 * direction checks and read/write switches stay in the base class.
 */
#include "ekfstdio.h"

#include <string>

namespace EKC {

EKString EKFStdio::ReadLine()
{
    FILE* f = FileFor(false);
    if (!f)
        return EKString();
    std::string line;
    int c;
    while ((c = std::fgetc(f)) != EOF && c != '\n')
        line += (char)c;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return EKString(std::move(line));
}

bool EKFStdio::IsEOF()
{
    FILE* f = FileFor(false);
    if (!f)
        return true;
    // stdio reports the end only after a failed read, so one byte is read and pushed back.
    const int c = std::fgetc(f);
    if (c == EOF)
        return true;
    std::ungetc(c, f);
    return false;
}

bool EKFStdio::WriteLine(const EKString& text)
{
    const uint64_t length = (uint64_t)text.GetLength();
    const bool ok = Save(text.Cstr(), length) == length && Save("\n", 1) == 1;
    if (!ok)
        m_bFailed = true;
    return ok;
}

} // namespace EKC
