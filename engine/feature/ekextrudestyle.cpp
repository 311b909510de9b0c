/*
 * Copies and owns the styles inside an extrusion: plain settings are copied by value, while body
 * and tail styles are duplicated, so two objects never share one through copying. The constructors
 * and destructor are defined here because the header only declares the style types, and deleting
 * them needs their full definitions.
 */
#include "ekextrudestyle.h"

#include "ekpolygonstyle3d.h"

namespace EKC {

EKExtrudeStyle::EKExtrudeStyle() = default;

EKExtrudeStyle::EKExtrudeStyle(const EKExtrudeStyle& other)
    : m_nExtrudeType(other.m_nExtrudeType),
      m_dExtrudeValue(other.m_dExtrudeValue),
      m_bHeadPartVisible(other.m_bHeadPartVisible),
      m_bBodyPartVisible(other.m_bBodyPartVisible),
      m_bTailPartVisible(other.m_bTailPartVisible),
      m_pBodyStyle(other.m_pBodyStyle ? new EKSimplePolygonStyle3D(*other.m_pBodyStyle) : nullptr),
      m_pTailStyle(other.m_pTailStyle ? other.m_pTailStyle->Clone() : nullptr)
{
}

EKExtrudeStyle& EKExtrudeStyle::operator=(const EKExtrudeStyle& other)
{
    if (this != &other) {
        m_nExtrudeType = other.m_nExtrudeType;
        m_dExtrudeValue = other.m_dExtrudeValue;
        m_bHeadPartVisible = other.m_bHeadPartVisible;
        m_bBodyPartVisible = other.m_bBodyPartVisible;
        m_bTailPartVisible = other.m_bTailPartVisible;
        SetBodyStyleCopy(other.m_pBodyStyle.get());
        SetTailStyleCopy(other.m_pTailStyle.get());
    }
    return *this;
}

EKExtrudeStyle::~EKExtrudeStyle() = default;

void EKExtrudeStyle::SetBodyStyleDirectly(EKSimplePolygonStyle3D* style)
{
    // Resetting to the pointer already held would delete the style and keep a dangling pointer.
    if (style != m_pBodyStyle.get()) {
        m_pBodyStyle.reset(style);
    }
}

void EKExtrudeStyle::SetBodyStyleCopy(const EKSimplePolygonStyle3D* style)
{
    // The copy is made before the old style is deleted, so the current style may be passed.
    m_pBodyStyle.reset(style ? new EKSimplePolygonStyle3D(*style) : nullptr);
}

void EKExtrudeStyle::SetTailStyleDirectly(EKStyle* style)
{
    if (style != m_pTailStyle.get()) {
        m_pTailStyle.reset(style);
    }
}

void EKExtrudeStyle::SetTailStyleCopy(const EKStyle* style)
{
    m_pTailStyle.reset(style ? style->Clone() : nullptr);
}

} // namespace EKC
