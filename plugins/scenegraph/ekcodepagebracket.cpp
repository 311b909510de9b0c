#include "ekcodepagebracket.h"

#include <clocale>

namespace EKC {

namespace {

std::recursive_mutex& ModelOperationMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

std::string CurrentCLocale()
{
    const char* name = std::setlocale(LC_ALL, nullptr);
    return name != nullptr ? name : "C";
}

} // namespace

// The lock comes first so the saved locale is the one no other model operation is changing.
EKCodePageBracket::EKCodePageBracket() :
    m_Lock(ModelOperationMutex()), m_GlobalLocale(), m_strCLocale(CurrentCLocale())
{
}

EKCodePageBracket::~EKCodePageBracket()
{
    std::locale::global(m_GlobalLocale);
    // std::locale::global also sets the C locale when the saved one has a name; the composite
    // C locale (LC_NUMERIC "C" over the environment's) is restored by its own full name.
    std::setlocale(LC_ALL, m_strCLocale.c_str());
}

} // namespace EKC
