/*
 * Implements deep copying for labels, so every label owns its own style or none.
 */
#include "eklabel.h"

#include "eklabelstyle.h"

namespace EKC {

EKLabel::EKLabel(const EKString& text) : m_strText(text) {}

EKLabel::EKLabel(const EKLabel& other)
    : m_strText(other.m_strText), m_pStyle(other.m_pStyle ? new EKLabelStyle(*other.m_pStyle) : nullptr)
{
}

EKLabel& EKLabel::operator=(const EKLabel& other)
{
    if (this != &other) {
        m_strText = other.m_strText;
        SetStyleCopy(other.m_pStyle.get());
    }
    return *this;
}

EKLabel::~EKLabel() = default;

void EKLabel::SetStyleCopy(const EKLabelStyle* style)
{
    // The new copy is built before reset deletes the old style, which may be the argument itself.
    m_pStyle.reset(style ? new EKLabelStyle(*style) : nullptr);
}

} // namespace EKC
