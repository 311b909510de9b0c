/*
 * Builds a picture button without a parent, so the caller must place it in a layout or delete it.
 */
#include "widget/kvrflyroutebutton.h"

#include "widget/kvrpushbutton.h"

namespace KVR {

KVRPushButton* NewFlyRouteButton(const QString& strImage, const QString& strHoverImage, const QString& strToolTip)
{
    auto* button = new KVRPushButton;
    button->setFixedSize(24, 24);
    button->SetImageStyle(strImage, strHoverImage);
    button->setToolTip(strToolTip);
    return button;
}

} // namespace KVR
