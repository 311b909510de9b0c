/*
 * Keeps the list of owned pages and passes updates and the playing query on to them. Pages are
 * recognised by pointer.
 */
#include "ekanimationpages.h"

#include <algorithm>

namespace EKC {

void EKAnimationPages::Add(EKAnimationPage* page)
{
    // Holding one page twice would delete it twice.
    if (!page || std::any_of(m_Pages.begin(), m_Pages.end(),
                             [page](const std::unique_ptr<EKAnimationPage>& held) { return held.get() == page; }))
        return;
    m_Pages.emplace_back(page);
}

bool EKAnimationPages::Remove(EKAnimationPage* page)
{
    auto found = std::find_if(m_Pages.begin(), m_Pages.end(),
                              [page](const std::unique_ptr<EKAnimationPage>& held) { return held.get() == page; });
    if (!page || found == m_Pages.end())
        return false;
    page->Stop();
    // Deletes the page, so the caller's pointer is dangling afterwards.
    m_Pages.erase(found);
    return true;
}

EKAnimationPage* EKAnimationPages::GetAt(int i) const
{
    return i >= 0 && i < GetCount() ? m_Pages[i].get() : nullptr;
}

bool EKAnimationPages::IsAnyPlaying() const
{
    return std::any_of(m_Pages.begin(), m_Pages.end(),
                       [](const std::unique_ptr<EKAnimationPage>& page) { return page->IsPlaying(); });
}

void EKAnimationPages::Update(EKSphereCamera& camera)
{
    // Pages run in the order they were added, so of several playing at once the last added is
    // applied last.
    for (const std::unique_ptr<EKAnimationPage>& page : m_Pages)
        page->Update(camera);
}

} // namespace EKC
