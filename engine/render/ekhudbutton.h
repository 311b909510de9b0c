// EKHudButton: a HUD control drawn as an image, sized after its normal-look image.
#pragma once

#include "ekhudcontrol.h"

namespace EKC {

// A clickable HUD image. Four image paths: normal, then further looks (hover, pressed, disabled).
class EKHudButton : public EKHudControl
{
public:
    enum { IMAGE_COUNT = 4 };

    EKHudButton() = default;

    // The button takes the size of the first image when it can be read; otherwise its size stays.
    void SetImage(const EKString& p0, const EKString& p1 = "", const EKString& p2 = "", const EKString& p3 = "");
    const EKString& GetImage(int index) const;

private:
    EKString m_aImages[IMAGE_COUNT];
};

} // namespace EKC
