/*
 * Converts text between encodings with iconv, one buffer at a time, appending each converted piece
 * to out.
 */
#include "ektextencoding.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

namespace EKC {

bool EKConvertTextEncoding(const std::string& in, const char* from, const char* to, std::string& out)
{
    // in and out must be different strings, since out is emptied before in is read.
    out.clear();
    iconv_t cd = iconv_open(to, from);
    if (cd == (iconv_t)-1)
        return false;
    std::vector<char> buf(in.size() * 4 + 16);
    char* inPtr = const_cast<char*>(in.data());
    size_t inLeft = in.size();
    bool ok = true;
    while (inLeft > 0)
    {
        char* outPtr = buf.data();
        size_t outLeft = buf.size();
        const size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        out.append(buf.data(), buf.size() - outLeft);
        // E2BIG only means buf is full, so the loop goes round again with inPtr and inLeft already
        // moved on.
        if (rc == (size_t)-1 && errno != E2BIG)
        {
            ok = false;
            break;
        }
    }
    if (ok)
    {
        char* outPtr = buf.data();
        size_t outLeft = buf.size();
        iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
        out.append(buf.data(), buf.size() - outLeft);
    }
    iconv_close(cd);
    return ok;
}

} // namespace EKC
