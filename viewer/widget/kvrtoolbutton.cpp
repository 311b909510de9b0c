/*
 * Builds a fixed-size picture button around its icon and turns a left press straight into a click,
 * storing hover and selected flags on the side.
 */
#include "widget/kvrtoolbutton.h"

#include <QMouseEvent>
#include <QPixmap>

namespace KVR {

KVRToolButton::KVRToolButton(const QString& strIconPath, QWidget* parent)
    : QToolButton(parent)
{
    QPalette pal = palette();
    pal.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    setPalette(pal);

    QFont boldFont = font();
    boldFont.setBold(true);
    setFont(boldFont);

    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    const QPixmap pixmap(strIconPath);
    setIcon(QIcon(pixmap));
    setIconSize(pixmap.size());
    // Sized from the icon alone, whatever the text: a 32 x 32 icon gives an 86 x 76 button.
    setFixedSize(pixmap.width() + 54, pixmap.height() + 44);
    setAutoRaise(true);
    setObjectName(QStringLiteral("KVRToolButton"));
}

void KVRToolButton::SetSelectedState(bool bSelected)
{
    m_bSelected = bSelected;
    update();
}

void KVRToolButton::enterEvent(QEvent*)
{
    m_bHover = true;
}

void KVRToolButton::leaveEvent(QEvent*)
{
    m_bHover = false;
}

// The base handler is not called, so the release that follows finds no pressed button and sends no
// second click.
void KVRToolButton::mousePressEvent(QMouseEvent* event)
{
    // The click happens on the press; the button never enters its pressed state.
    if (event->button() == Qt::LeftButton)
        emit clicked(false);
    else
        event->ignore();
}

} // namespace KVR
