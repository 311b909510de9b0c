// EKAnimationPages: the animation pages of a scene.
#pragma once

#include <memory>
#include <vector>

#include "ekanimationpage.h"

namespace EKC {

class EKSphereCamera;

// Owns its pages: Remove stops and deletes one, the rest go with the list (and its scene).
class EKAnimationPages
{
public:
    // Adopts the page; null or a page already held is ignored.
    void Add(EKAnimationPage* page);
    // Stops and deletes the page; false when it is not held here.
    bool Remove(EKAnimationPage* page);
    int GetCount() const { return (int)m_Pages.size(); }
    // Null outside 0 … GetCount() - 1.
    EKAnimationPage* GetAt(int i) const;

    // Some page is playing: the scene needs frames.
    bool IsAnyPlaying() const;
    // Advances every playing page on the camera.
    void Update(EKSphereCamera& camera);

private:
    std::vector<std::unique_ptr<EKAnimationPage>> m_Pages;
};

} // namespace EKC
