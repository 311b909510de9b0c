/*
 * Handles ownership of a marker's caption style: copying a marker style duplicates it, so no two
 * markers share one.
 */
#include "ekiconpointstyle3d.h"

#include "ektextstyle.h"

namespace EKC {

EKIconPointStyle3D::~EKIconPointStyle3D() = default;

EKMarkerStyle3D::EKMarkerStyle3D() = default;

EKMarkerStyle3D::EKMarkerStyle3D(const EKMarkerStyle3D& other)
    : EKIconPointStyle3D(other),
      m_pTextStyle(other.m_pTextStyle ? new EKTextStyle(*other.m_pTextStyle) : nullptr),
      m_bTextAvoidance(other.m_bTextAvoidance)
{
}

EKMarkerStyle3D& EKMarkerStyle3D::operator=(const EKMarkerStyle3D& other)
{
    // Self-assignment has nothing to copy, so it skips a needless reallocation of the text style.
    if (this != &other) {
        EKIconPointStyle3D::operator=(other);
        SetTextStyleCopy(other.m_pTextStyle.get());
        m_bTextAvoidance = other.m_bTextAvoidance;
    }
    return *this;
}

EKMarkerStyle3D::~EKMarkerStyle3D() = default;

void EKMarkerStyle3D::SetTextStyleDirectly(EKTextStyle* style)
{
    // Resetting to the pointer already held would delete the style and leave the member dangling.
    if (style != m_pTextStyle.get()) {
        m_pTextStyle.reset(style);
    }
}

void EKMarkerStyle3D::SetTextStyleCopy(const EKTextStyle* style)
{
    // The copy is made before the old style goes: style may be the current one.
    m_pTextStyle.reset(style ? new EKTextStyle(*style) : nullptr);
}

} // namespace EKC
