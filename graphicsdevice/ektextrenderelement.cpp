/*
 * Resets a text element, dropping borrowed pointers without deleting them; measurements stay.
 */
#include "ektextrenderelement.h"

namespace EKC {

void EKTextRenderElement::Release()
{
    m_strText.Empty();
    m_FontItems.RemoveAll();
    m_nUserValue = 0;
    m_pTextStyle = nullptr;
}

} // namespace EKC
