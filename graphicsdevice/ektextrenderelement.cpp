#include "ektextrenderelement.h"

namespace EKC {

EKTextRenderElement::EKTextRenderElement(const EKTextRenderElement& other)
{
    CopyFrom(other);
}

EKTextRenderElement& EKTextRenderElement::operator=(const EKTextRenderElement& other)
{
    if (this == &other)
        return *this;
    Release();
    CopyFrom(other);
    return *this;
}

void EKTextRenderElement::Release()
{
    m_strText.Empty();
    m_FontItems.RemoveAll();
    m_nUserValue = 0;
    m_pTextStyle = nullptr;
}

void EKTextRenderElement::CopyFrom(const EKTextRenderElement& other)
{
    m_FontItems = other.m_FontItems;
    m_strText = other.m_strText;
    m_pTextStyle = other.m_pTextStyle;
    m_nUserValue = other.m_nUserValue;
    m_Size = other.m_Size;
    m_nMinY = other.m_nMinY;
    m_nLineNum = other.m_nLineNum;
}

} // namespace EKC
