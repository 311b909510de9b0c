/*
 * Applies the kit style to a line edit and reports both Enter keys through its own signal, leaving
 * other keys to the base class.
 */
#include "widget/kvrenteredlineedit.h"

#include "widget/kvrkitstyle.h"

#include <QKeyEvent>

namespace KVR {

KVREnteredLineEdit::KVREnteredLineEdit(const QString& text, QWidget* parent)
    : QLineEdit(text, parent)
{
    setStyleSheet(QString::fromLatin1(KVRKitStyle::LineEdit));
}

KVREnteredLineEdit::KVREnteredLineEdit(QWidget* parent)
    : QLineEdit(parent)
{
    setStyleSheet(QString::fromLatin1(KVRKitStyle::LineEdit));
}

void KVREnteredLineEdit::keyPressEvent(QKeyEvent* event)
{
    // Swallowed so that editingFinished() only fires when the field loses focus.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        emit entered();
        // The base class does not see the key, so returnPressed() is not emitted either.
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace KVR
