/*
 * Gives text edits the kit's style sheet in both constructors and lets callers switch to the flat
 * one.
 */
#include "widget/kvrtextedit.h"

#include "widget/kvrkitstyle.h"

namespace KVR {

KVRTextEdit::KVRTextEdit(const QString& text, QWidget* parent)
    : QTextEdit(text, parent)
{
    setStyleSheet(QString::fromLatin1(KVRKitStyle::TextEdit));
}

KVRTextEdit::KVRTextEdit(QWidget* parent)
    : QTextEdit(parent)
{
    setStyleSheet(QString::fromLatin1(KVRKitStyle::TextEdit));
}

void KVRTextEdit::SetFlatStyle()
{
    // Replaces the whole sheet, so nothing of the normal one remains.
    setStyleSheet(QString::fromLatin1(KVRKitStyle::TextEditFlat));
}

} // namespace KVR
