/*
 * Writes a point's x and y as fixed-point text and passes it to the text function, which replaces
 * the system clipboard's content.
 */
#include "tool/kvrclipboardtool.h"

#include <QClipboard>
#include <QGuiApplication>

namespace KVR {

void CopyLocationToClipboard(const EKC::EKPoint3d& point)
{
    CopyTextToClipboard(QString("%1,%2").arg(point.x, 0, 'f', 10).arg(point.y, 0, 'f', 10));
}

void CopyTextToClipboard(const QString& text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear(QClipboard::Clipboard);
    clipboard->setText(text, QClipboard::Clipboard);
}

} // namespace KVR
