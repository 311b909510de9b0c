// EKConvertTextEncoding: byte text from one character encoding into another.
#pragma once

#include <string>

namespace EKC {

// Converts in (encoded as from) into out (encoded as to), both iconv names ("UTF-8",
// "GB18030"); false, with out holding what converted before it, on any byte that does not
// convert or an unknown encoding.
bool EKConvertTextEncoding(const std::string& in, const char* from, const char* to, std::string& out);

} // namespace EKC
