#include "widget/kvrkitstyle.h"

namespace KVR {

const char* const KVRKitStyle::BaseFont =
    "font-size:12px; font-weight:normal; font-family:'Microsoft YaHei';";

const char* const KVRKitStyle::DialogTitleLabel =
    "border-image:url(:/Images/kvr_icon/info/bgInfo.png);font-size:13px; height:28px;"
    "/*background-color:red;*/ font-weight:normal; font-family:'Microsoft YaHei';/*color:#333;*/";

const char* const KVRKitStyle::DialogCloseButton =
    "QPushButton{border-image:url(:/Images/kvr_icon/info/bgInfo.png);background:transparent;border: 0px;}";

const char* const KVRKitStyle::SeparatorLine = "QFrame{color:rgb(192, 192, 192)}";

const char* const KVRKitStyle::Label =
    "QLabel{font-size:12px; font-weight:normal; font-family:'Microsoft YaHei';color:#353535;}";

const char* const KVRKitStyle::CheckBox =
    "QCheckBox{font-size:12px; font-weight:normal; font-family:'Microsoft YaHei';}"
    "QCheckBox::indicator:checked {image:url(:/Images/kvr_icon/style/gx.png);}"
    "QCheckBox::indicator:unchecked {image: url(:/Images/kvr_icon/style/wgx.png);}";

const char* const KVRKitStyle::RadioButton =
    "QRadioButton::indicator::checked{ image: url(:/Images/kvr_icon/style/xz.png); }"
    "QRadioButton::indicator::unchecked {image: url(:/Images/kvr_icon/style/wxz.png);}";

const char* const KVRKitStyle::PushButton =
    "QPushButton{border: 1px solid #bcbcbc;border-radius: 3px;font-size:12px; font-weight:normal; "
    "font-family:'Microsoft YaHei';background-color:#ffffff;min-width: 60px;min-height: 19px;}"
    "QPushButton:hover,QPushButton:selected{color:#ffffff;background-color:#0187ff;border: 0px;"
    "border-radius: 3px;position:absolute;min-width: 70px;min-height: 23px;}";

const char* const KVRKitStyle::ToolButtonEx =
    "QToolButton{border: 1px solid #bcbcbc;border-radius: 3px;font-size:12px; font-weight:normal; "
    "font-family:'Microsoft YaHei';background-color:#ffffff;min-width: 60px;min-height: 19px;}"
    "QToolButton:hover,QToolButton:selected{color:#ffffff;background-color:#0187ff;border: 0px;"
    "border-radius: 3px;position:absolute;min-width: 70px;min-height: 23px;}";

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
    "QTextEdit{font-size:12px; font-weight:normal; font-family:'Microsoft YaHei';"
    "background:#ffffff; border:1px solid #828790; color:#555555;}";

const char* const KVRKitStyle::TextEditFlat =
    "QTextEdit{background:#ececec;border:0px;color:#000000;font-size:12px; font-weight:normal; "
    "font-family:'Microsoft YaHei';}";

const char* const KVRKitStyle::ProgressBar =
    "QProgressBar {color:black;font-size:12px;font-weight:normal;font-family:'Microsoft YaHei'; "
    "text-align:center; }QProgressBar::chunk {background-color: rgb(0, 160, 244);}";

const char* const KVRKitStyle::LineEdit =
    "QLineEdit{font-size:12px; font-weight:normal; font-family:'Microsoft YaHei';"
    "background:#ffffff;border:1px solid #d2d2d2;}";

QString KVRKitStyle::PushButtonExtra(const QString& declarations)
{
    // Concatenated rather than arg()-filled so declarations holding "%1" stay as given.
    return QStringLiteral("QPushButton{border: 1px solid #bcbcbc;border-radius: 3px;font-size:12px; "
                          "font-weight:normal; font-family:'Microsoft YaHei';background-color:#ffffff;"
                          "min-width: 60px;min-height: 19px;")
        + declarations
        + QStringLiteral(";}QPushButton:hover,QPushButton:selected{color:#ffffff;background-color:#0187ff;"
                         "border: 0px;border-radius: 3px;position:absolute;min-width: 70px;min-height: 23px;}");
}

QString KVRKitStyle::PushButtonImage(const QString& image, const QString& hoverImage)
{
    return QStringLiteral("QPushButton{background-image:url(") + image
        + QStringLiteral(");}QPushButton{background-repeat:no-repeat;}QPushButton{border:0px;}"
                         "QPushButton{background-position:center center;}QPushButton:hover{background-image:url(")
        + hoverImage + QStringLiteral(");}QPushButton:pressed{background-image:url(") + hoverImage
        + QStringLiteral(");}");
}

QString KVRKitStyle::LineEditBackground(const QColor& color, bool withAlpha)
{
    if (withAlpha) {
        return QStringLiteral("QLineEdit{font-size:12px; font-weight:normal; font-family:'Microsoft YaHei';"
                              "background-color:rgba(%1,%2,%3,%4);border:1px solid #d2d2d2;}")
            .arg(color.red())
            .arg(color.green())
            .arg(color.blue())
            .arg(color.alpha());
    }
    return QStringLiteral("QLineEdit{font-size:12px; font-weight:normal; font-family:'Microsoft YaHei';"
                          "background-color:rgb(%1,%2,%3);border:1px solid #d2d2d2;}")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue());
}

} // namespace KVR
