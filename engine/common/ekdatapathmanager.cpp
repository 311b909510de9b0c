/*
 * Reports success for both calls without looking at the document.
 */
#include "ekdatapathmanager.h"

namespace EKC {

bool EKDataPathManager::SaveToChildElem(EKMarkup&) const
{
    return true;
}

bool EKDataPathManager::LoadFromChildElem(EKMarkup&)
{
    return true;
}

} // namespace EKC
