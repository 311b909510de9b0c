#pragma once

#include <QPushButton>

namespace KVR {

// Push button in the kit style, with picture and extra-declaration variants.
class KVRPushButton : public QPushButton
{
    Q_OBJECT

public:
    explicit KVRPushButton(const QString& text, QWidget* parent = nullptr);
    explicit KVRPushButton(QWidget* parent = nullptr);

    // Borderless button showing the image, and the hover image under the mouse and when pressed.
    void SetImageStyle(const QString& strImage, const QString& strHoverImage);
    // The kit sheet with the declarations appended to the normal state.
    void SetExtraStyle(const QString& strStyle);
};

} // namespace KVR
