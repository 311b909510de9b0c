/*
 * Stores a button's image paths and sizes the button from the first one, so the layout follows the
 * picture.
 */
#include "ekhudbutton.h"

#include <memory>

#include "ekimagedata.h"
#include "ekimgutility.h"

namespace EKC {

void EKHudButton::SetImage(const EKString& p0, const EKString& p1, const EKString& p2, const EKString& p3)
{
    m_aImages[0] = p0;
    m_aImages[1] = p1;
    m_aImages[2] = p2;
    m_aImages[3] = p3;
    if (p0.IsEmpty())
        return;
    // Decoded here only for its size and freed on return; the drawer later fetches the picture by
    // path.
    std::unique_ptr<EKImageData> image(EKImgUtility::LoadImageData(p0));
    if (image && image->GetWidth() > 0 && image->GetHeight() > 0) {
        SetWidth(image->GetWidth());
        SetHeight(image->GetHeight());
    }
}

const EKString& EKHudButton::GetImage(int index) const
{
    static const EKString empty;
    return index >= 0 && index < IMAGE_COUNT ? m_aImages[index] : empty;
}

} // namespace EKC
