/*
 * Styles a line edit and emits clicked for any mouse button, before the base class handles the
 * release.
 */
#include "widget/kvrclickedlineedit.h"

#include "widget/kvrkitstyle.h"

namespace KVR {

KVRClickedLineEdit::KVRClickedLineEdit(QWidget* parent)
    : QLineEdit(parent)
{
    // Context menu requests go on to the parent widget.
    setContextMenuPolicy(Qt::NoContextMenu);
    setStyleSheet(QString::fromLatin1(KVRKitStyle::LineEdit));
}

void KVRClickedLineEdit::SetBackgroundColor(const QColor& color, bool bAlpha)
{
    setStyleSheet(KVRKitStyle::LineEditBackground(color, bAlpha));
}

void KVRClickedLineEdit::mouseReleaseEvent(QMouseEvent* event)
{
    emit clicked();
    QLineEdit::mouseReleaseEvent(event);
}

} // namespace KVR
