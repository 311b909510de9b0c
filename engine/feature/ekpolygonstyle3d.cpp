/*
 * Manages what polygon styles own: an outline style in the base and a texture placement in the
 * simple style. Copies are deep at both levels, and the derived copy operations call the base ones
 * first so the outline is not lost.
 */
#include "ekpolygonstyle3d.h"

#include "ektextureparam.h"

namespace EKC {

EKPolygonStyle3D::EKPolygonStyle3D() = default;

// The outline is held by its base type, so Clone is needed to keep its real kind; the texture
// placement below is copied by plain construction.
EKPolygonStyle3D::EKPolygonStyle3D(const EKPolygonStyle3D& other)
    : EKStyle3D(other),
      m_bFill(other.m_bFill),
      m_bOutlineVisible(other.m_bOutlineVisible),
      m_pOutlineStyle(other.m_pOutlineStyle ? other.m_pOutlineStyle->Clone() : nullptr)
{
}

EKPolygonStyle3D& EKPolygonStyle3D::operator=(const EKPolygonStyle3D& other)
{
    if (this != &other) {
        EKStyle3D::operator=(other);
        m_bFill = other.m_bFill;
        m_bOutlineVisible = other.m_bOutlineVisible;
        SetOutlineStyleCopy(other.m_pOutlineStyle.get());
    }
    return *this;
}

EKPolygonStyle3D::~EKPolygonStyle3D() = default;

void EKPolygonStyle3D::SetOutlineStyleDirectly(EKStyle* style)
{
    // Handing back the current style must not reach reset, which would delete it and keep the dead
    // pointer.
    if (style != m_pOutlineStyle.get()) {
        m_pOutlineStyle.reset(style);
    }
}

void EKPolygonStyle3D::SetOutlineStyleCopy(const EKStyle* style)
{
    // The clone is made before the old style goes: style may be the current one.
    m_pOutlineStyle.reset(style ? style->Clone() : nullptr);
}

EKSimplePolygonStyle3D::EKSimplePolygonStyle3D() = default;

EKSimplePolygonStyle3D::EKSimplePolygonStyle3D(const EKSimplePolygonStyle3D& other)
    : EKPolygonStyle3D(other),
      m_FillColor(other.m_FillColor),
      m_pTextureParam(other.m_pTextureParam ? new EKTextureParam(*other.m_pTextureParam) : nullptr)
{
}

EKSimplePolygonStyle3D& EKSimplePolygonStyle3D::operator=(const EKSimplePolygonStyle3D& other)
{
    if (this != &other) {
        // Copies the fill switch, outline switch and outline style, none of which this class can
        // reach directly.
        EKPolygonStyle3D::operator=(other);
        m_FillColor = other.m_FillColor;
        SetTextureParamCopy(other.m_pTextureParam.get());
    }
    return *this;
}

EKSimplePolygonStyle3D::~EKSimplePolygonStyle3D() = default;

void EKSimplePolygonStyle3D::SetTextureParamDirectly(EKTextureParam* param)
{
    if (param != m_pTextureParam.get()) {
        m_pTextureParam.reset(param);
    }
}

void EKSimplePolygonStyle3D::SetTextureParamCopy(const EKTextureParam* param)
{
    // Copying comes before the reset, so the current placement may be passed in.
    m_pTextureParam.reset(param ? new EKTextureParam(*param) : nullptr);
}

} // namespace EKC
