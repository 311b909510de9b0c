/*
 * Push button that takes its look from kit style sheets, set at construction and replaceable
 * later.
 */
#include "widget/kvrpushbutton.h"

#include "widget/kvrkitstyle.h"

namespace KVR {

KVRPushButton::KVRPushButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
    setStyleSheet(QString::fromLatin1(KVRKitStyle::PushButton));
}

KVRPushButton::KVRPushButton(QWidget* parent)
    : QPushButton(parent)
{
    setStyleSheet(QString::fromLatin1(KVRKitStyle::PushButton));
}

void KVRPushButton::SetImageStyle(const QString& strImage, const QString& strHoverImage)
{
    setStyleSheet(KVRKitStyle::PushButtonImage(strImage, strHoverImage));
}

void KVRPushButton::SetExtraStyle(const QString& strStyle)
{
    // Each call replaces the button's whole sheet, so an image style set earlier does not survive
    // this one.
    setStyleSheet(KVRKitStyle::PushButtonExtra(strStyle));
}

} // namespace KVR
