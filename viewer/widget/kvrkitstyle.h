#pragma once

#include <QColor>
#include <QString>

namespace KVR {

// Style sheets of the widget kit and the dialog base, kept in one place for one look.
class KVRKitStyle
{
public:
    KVRKitStyle() = delete;

    static const char* const BaseFont;
    static const char* const DialogTitleLabel;
    static const char* const DialogCloseButton;
    static const char* const SeparatorLine;
    static const char* const Label;
    static const char* const CheckBox;
    static const char* const RadioButton;
    static const char* const PushButton;
    static const char* const ToolButtonEx;
    static const char* const ComboBox;
    static const char* const TableWidget;
    static const char* const TextEdit;
    static const char* const TextEditFlat;
    static const char* const ProgressBar;
    static const char* const LineEdit;

    // Push-button sheet with extra declarations at the end of the normal state.
    static QString PushButtonExtra(const QString& declarations);
    // Borderless picture button; the pressed state shows the hover picture.
    static QString PushButtonImage(const QString& image, const QString& hoverImage);
    // Line-edit sheet with a background colour, with or without alpha.
    static QString LineEditBackground(const QColor& color, bool withAlpha);
};

} // namespace KVR
