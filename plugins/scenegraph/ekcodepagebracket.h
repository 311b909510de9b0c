// EKCodePageBracket: the frame around every public operation of the model plug-in.
#pragma once

#include <locale>
#include <mutex>
#include <string>

namespace EKC {

// Model operations share the current model path, the process locale and the projection
// manager, so they run one at a time: the bracket holds one process-wide recursive mutex (the
// page-LOD loader calls in from its worker threads), and puts back the global C++ locale and
// the C locale as they were, whatever the scene-graph libraries changed in between. Paths are
// UTF-8 here, so no other locale is installed.
class EKCodePageBracket
{
public:
    EKCodePageBracket();
    ~EKCodePageBracket();

    EKCodePageBracket(const EKCodePageBracket&) = delete;
    EKCodePageBracket& operator=(const EKCodePageBracket&) = delete;

private:
    std::unique_lock<std::recursive_mutex> m_Lock;
    std::locale m_GlobalLocale;
    std::string m_strCLocale;
};

} // namespace EKC
