// EKStrings as standard strings, so tests can compare a split or a listing in one expectation.
#pragma once

#include <string>
#include <vector>

#include "ekstring.h"

namespace CommonTestSupport {

inline std::vector<std::string> Parts(const EKC::EKStrings& parts)
{
    std::vector<std::string> out;
    for (EKint i = 0; i < parts.GetSize(); ++i)
        out.push_back(parts[i].Cstr());
    return out;
}

} // namespace CommonTestSupport
