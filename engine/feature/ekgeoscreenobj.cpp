/*
 * Gives screen texts deep copies: each text owns its style, so changing a clone's style leaves the
 * original alone.
 */
#include "ekgeoscreenobj.h"

#include "ektextstyle.h"

namespace EKC {

EKGeoScreenObj::~EKGeoScreenObj() = default;

EKGeoScreenText::EKGeoScreenText() = default;

EKGeoScreenText::EKGeoScreenText(const EKGeoScreenText& other)
    : EKGeoScreenObj(other),
      m_strText(other.m_strText),
      m_pTextStyle(other.m_pTextStyle ? new EKTextStyle(*other.m_pTextStyle) : nullptr)
{
}

EKGeoScreenText::~EKGeoScreenText() = default;

void EKGeoScreenText::SetTextStyleCopy(const EKTextStyle* style)
{
    // The copy exists before reset frees the old style.
    m_pTextStyle.reset(style ? new EKTextStyle(*style) : nullptr);
}

} // namespace EKC
