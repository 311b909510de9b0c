#pragma once

class QString;

namespace KVR {

class KVRPushButton;

// The 24 x 24 picture buttons of the flight-path rows: the image, the hover and pressed image
// and the tooltip.
KVRPushButton* NewFlyRouteButton(const QString& strImage, const QString& strHoverImage, const QString& strToolTip);

} // namespace KVR
