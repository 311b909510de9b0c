/*
 * Supplies the kit's style sheets as constant texts, along with functions that build sheets from a
 * caller's declarations, images or colour. Macros paste the shared font and button rules into the
 * literals, so editing one macro changes each sheet that uses it. The macros are undefined at the
 * end and stay private to this code.
 */
#include "widget/kvrkitstyle.h"

namespace KVR {

// Sheets are composed from these literals at compile time, so each stays one constant text.
#define KIT_FONT "font-size:12px; font-weight:normal; font-family:'Microsoft YaHei';"
// Leaves the rule open, without a closing brace, so that more declarations can follow; whoever
// uses it must add the brace. The argument has to be a string literal, since it is joined by
// adjacency.
#define KIT_BUTTON_NORMAL(widget)                                                                          \
    widget "{border: 1px solid #bcbcbc;border-radius: 3px;" KIT_FONT "background-color:#ffffff;min-width: " \
           "60px;min-height: 19px;"
// A complete rule, closed here. It drops the border and raises the minimum size from 60 x 19 to 70
// x 23.
#define KIT_BUTTON_HOVER(widget)                                                                          \
    widget ":hover," widget ":selected{color:#ffffff;background-color:#0187ff;border: 0px;border-radius: " \
           "3px;position:absolute;min-width: 70px;min-height: 23px;}"

// Has no selector, so Qt applies it to the widget it is set on and to that widget's children.
const char* const KVRKitStyle::BaseFont = KIT_FONT;

const char* const KVRKitStyle::DialogTitleLabel =
    "border-image:url(:/Images/kvr_icon/info/bgInfo.png);font-size:13px; height:28px;"
    "/*background-color:red;*/ font-weight:normal; font-family:'Microsoft YaHei';/*color:#333;*/";

const char* const KVRKitStyle::DialogCloseButton =
    "QPushButton{border-image:url(:/Images/kvr_icon/info/bgInfo.png);background:transparent;border: 0px;}";

// A type selector also matches subclasses, which is how KVRFrame gets this colour.
const char* const KVRKitStyle::SeparatorLine = "QFrame{color:rgb(192, 192, 192)}";

const char* const KVRKitStyle::Label = "QLabel{" KIT_FONT "color:#353535;}";

const char* const KVRKitStyle::CheckBox =
    "QCheckBox{" KIT_FONT "}"
    "QCheckBox::indicator:checked {image:url(:/Images/kvr_icon/style/gx.png);}"
    "QCheckBox::indicator:unchecked {image: url(:/Images/kvr_icon/style/wgx.png);}";

const char* const KVRKitStyle::RadioButton =
    "QRadioButton::indicator::checked{ image: url(:/Images/kvr_icon/style/xz.png); }"
    "QRadioButton::indicator::unchecked {image: url(:/Images/kvr_icon/style/wxz.png);}";

const char* const KVRKitStyle::PushButton = KIT_BUTTON_NORMAL("QPushButton") "}" KIT_BUTTON_HOVER("QPushButton");

const char* const KVRKitStyle::ToolButtonEx = KIT_BUTTON_NORMAL("QToolButton") "}" KIT_BUTTON_HOVER("QToolButton");

const char* const KVRKitStyle::ComboBox =
    "QComboBox{background:#ffffff;border:1px solid #d2d2d2;border-radius: 3px;padding: 1px 2px 1px 2px;}"
    "QComboBox:drop-down{subcontrol-origin: padding;subcontrol-position: top right;width: 20px;"
    "border-left-width: 1px;border-left-color: darkgray;border-left-style: solid;"
    "border-top-right-radius: 3px;border-bottom-right-radius: 3px;}"
    "QComboBox::down-arrow{image: url(:/Images/kvr_icon/style/down_arrow.png);}"
    "QComboBox QAbstractItemView::item{height:20px;}";

const char* const KVRKitStyle::TableWidget =
    "QTableWidget{border: 1px solid #bcbcbc;background: #ffffff;gridline-color: #bcbcbc;}"
    "QTableWidget::item:selected {background: #d8d8d8;color:#000000;}";

const char* const KVRKitStyle::TextEdit =
    "QTextEdit{" KIT_FONT "background:#ffffff; border:1px solid #828790; color:#555555;}";

const char* const KVRKitStyle::TextEditFlat = "QTextEdit{background:#ececec;border:0px;color:#000000;" KIT_FONT "}";

// Spells its font out, as DialogTitleLabel does, so a change to KIT_FONT does not reach either of
// them.
const char* const KVRKitStyle::ProgressBar =
    "QProgressBar {color:black;font-size:12px;font-weight:normal;font-family:'Microsoft YaHei'; "
    "text-align:center; }QProgressBar::chunk {background-color: rgb(0, 160, 244);}";

const char* const KVRKitStyle::LineEdit = "QLineEdit{" KIT_FONT "background:#ffffff;border:1px solid #d2d2d2;}";

// Puts the declarations at the end of the normal rule, where they override earlier ones:
// "min-width:80px" yields "min-height: 19px;min-width:80px;}". The added semicolon lets the text
// end without one. The hover rule keeps its own values, so its 70px minimum still applies under
// the mouse.
QString KVRKitStyle::PushButtonExtra(const QString& declarations)
{
    // Concatenated rather than arg()-filled so declarations holding "%1" stay as given.
    return QStringLiteral(KIT_BUTTON_NORMAL("QPushButton")) + declarations
        + QStringLiteral(";}" KIT_BUTTON_HOVER("QPushButton"));
}

// The paths go into url() unquoted and unchanged, so they must not contain a closing parenthesis.
// The pressed rule follows the hover rule because, of two equally specific matches, the later one
// wins.
QString KVRKitStyle::PushButtonImage(const QString& image, const QString& hoverImage)
{
    return QStringLiteral("QPushButton{background-image:url(") + image
        + QStringLiteral(");}QPushButton{background-repeat:no-repeat;}QPushButton{border:0px;}"
                         "QPushButton{background-position:center center;}QPushButton:hover{background-image:url(")
        + hoverImage + QStringLiteral(");}QPushButton:pressed{background-image:url(") + hoverImage
        + QStringLiteral(");}");
}

// For red 255, green 0, blue 0 and alpha 128 this gives "rgba(255,0,0,128)" with alpha and
// "rgb(255,0,0)" without, where the alpha is dropped.
QString KVRKitStyle::LineEditBackground(const QColor& color, bool withAlpha)
{
    const QString rgb = QStringLiteral("%1,%2,%3").arg(color.red()).arg(color.green()).arg(color.blue());
    const QString background = withAlpha ? QStringLiteral("rgba(%1,%2)").arg(rgb).arg(color.alpha())
                                         : QStringLiteral("rgb(%1)").arg(rgb);
    return QStringLiteral("QLineEdit{" KIT_FONT "background-color:") + background
        + QStringLiteral(";border:1px solid #d2d2d2;}");
}

#undef KIT_BUTTON_HOVER
#undef KIT_BUTTON_NORMAL
#undef KIT_FONT

} // namespace KVR
