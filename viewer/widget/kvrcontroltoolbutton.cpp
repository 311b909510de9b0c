/*
 * Builds a flat button whose icon keeps the natural size of its image, and reports clicks on mouse
 * press instead of release.
 */
#include "widget/kvrcontroltoolbutton.h"

#include <QMouseEvent>
#include <QPixmap>

namespace KVR {

KVRControlToolButton::KVRControlToolButton(const QString& strIconPath, QWidget* parent)
    : QToolButton(parent)
{
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    QFont font = this->font();
    font.setFamily(QStringLiteral("Microsoft YaHei"));
    setFont(font);
    setMinimumHeight(40);
    const QPixmap pixmap(strIconPath);
    setIcon(pixmap);
    setIconSize(pixmap.size());
    setAutoRaise(true);
}

void KVRControlToolButton::SetPadding(QWidget* pButton, int nLeft, int nRight)
{
    pButton->setStyleSheet(QStringLiteral("QToolButton{background:transparent;}QToolButton{border:0px;padding-left: "
                                          "%1px;padding-right: %2px;}QToolButton:hover,select{background-color:#dddddd;}")
                               .arg(nLeft)
                               .arg(nRight));
}

void KVRControlToolButton::SetPadding(int nLeft, int nRight)
{
    SetPadding(this, nLeft, nRight);
}

// The base handler is not called, so the button never goes down and the release that follows emits
// nothing. Connect to clicked(); pressed() and released() stay silent for mouse input.
void KVRControlToolButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked(false);
}

} // namespace KVR
