/*
 * Assembles Qt style sheets for ribbon menus and tool buttons. Each public function starts from
 * one of two shared openings, and three of them append rules of their own.
 */
#include "widget/kvrribbonstylesheets.h"

namespace KVR {

namespace {

// The width is joined in as plain pixels: 120 becomes "width:120px;".
QString MenuOpening(int nWidth)
{
    return QStringLiteral("QMenu{background:white;border:0px;border-radius:3px;width:") + QString::number(nWidth)
        + QStringLiteral("px;font-size:12px; font-weight:normal; font-family:'Microsoft YaHei'; /*color:#333;*/}");
}

// The icon path goes in twice because the pressed rule sets the whole background, which would
// otherwise lose the image. Hover changes only the colour and keeps it. The 26px top padding
// pushes the text below the icon.
QString ToolButtonOpening(const QString& strIcon)
{
    return QStringLiteral("QToolButton{background:url(") + strIcon
        + QStringLiteral(") top center no-repeat;border:0px;min-width: 48px;padding-top: 26px;margin-top:0px;}"
                         "QToolButton:hover{background-color:#c4c4c4;}QToolButton:pressed{background:#c4c4c4 url(")
        + strIcon + QStringLiteral(")top center no-repeat;}");
}

} // namespace

QString GetMenuStyleSheet(int nWidth)
{
    // The enabled and disabled rules are separate so that a disabled item shows no highlight under
    // the mouse.
    return MenuOpening(nWidth)
        + QStringLiteral("QMenu::item{height:35px;}QMenu::item:selected:enabled{background:#499afb;color:white;}"
                         "QMenu::item:selected:!enabled{background:transparent;}");
}

QString GetIconMenuStyleSheet(int nWidth)
{
    // The left padding of 50px keeps the text clear of the icon, which starts at 20px.
    return MenuOpening(nWidth)
        + QStringLiteral("QMenu::item{padding:0px 65px 0px 50px;height:35px;}"
                         "QMenu::item:selected{background:#499afb;color:white;}"
                         "QMenu::icon{position: absolute;left: 20px;}");
}

QString GetToolButtonStyleSheet(const QString& strIcon)
{
    return ToolButtonOpening(strIcon);
}

QString GetMenuToolButtonStyleSheet(const QString& strIcon)
{
    return ToolButtonOpening(strIcon) + QStringLiteral("QToolButton::menu-indicator{subcontrol-position: right center;}");
}

} // namespace KVR
