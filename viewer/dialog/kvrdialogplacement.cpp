/*
 * Moves a box by the size passed in: a parent 1000 wide and a box 400 wide give x 300. Without a
 * screen the desktop counts as 0 by 0.
 */
#include "dialog/kvrdialogplacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace KVR {

void KVRDialogPlacement::PlaceCentred(QWidget* dialog, int nWidth, int nHeight)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect desktop = screen ? screen->geometry() : QRect();
    const QWidget* parent = dialog->parentWidget();
    const int nAcross = parent ? parent->width() : desktop.width();
    dialog->move((nAcross - nWidth) / 2, (desktop.height() - nHeight) / 2);
}

} // namespace KVR
