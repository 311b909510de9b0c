/*
 * Keeps a panel's image paths and its child controls, whose insertion order decides which child is
 * drawn over another.
 */
#include "ekhudpanel.h"

namespace EKC {

void EKHudPanel::SetControlImage(const EKString& p0, const EKString& p1, const EKString& p2, const EKString& p3,
                                 const EKString& p4, const EKString& p5, const EKString& p6, const EKString& p7,
                                 const EKString& p8, const EKString& p9, const EKString& p10, const EKString& p11)
{
    // Each call replaces all twelve paths, so an argument left out clears its image.
    const EKString* paths[CONTROL_IMAGE_COUNT] = {&p0, &p1, &p2, &p3, &p4, &p5, &p6, &p7, &p8, &p9, &p10, &p11};
    for (int i = 0; i < CONTROL_IMAGE_COUNT; ++i)
        m_aImages[i] = *paths[i];
}

const EKString& EKHudPanel::GetControlImage(int index) const
{
    static const EKString empty;
    return index >= 0 && index < CONTROL_IMAGE_COUNT ? m_aImages[index] : empty;
}

void EKHudPanel::AddControl(EKHudControl* control)
{
    // Add a control only once: each entry deletes its pointer when the panel goes.
    if (control)
        m_aControls.emplace_back(control);
}

EKHudControl* EKHudPanel::GetControl(int index) const
{
    return index >= 0 && index < (int)m_aControls.size() ? m_aControls[index].get() : nullptr;
}

} // namespace EKC
