// Typing into a line edit and leaving it, as a user does.
#pragma once

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTest>

namespace FieldInput {

// Clears the field and types the text key by key; returns what the validator let through.
inline QString Typed(QLineEdit* field, const QString& text)
{
    field->clear();
    QTest::keyClicks(field, text);
    return field->text();
}

// The focus leaves the field: editingFinished fires for acceptable text.
inline void Leave(QLineEdit* field)
{
    QFocusEvent focusOut(QEvent::FocusOut, Qt::OtherFocusReason);
    QApplication::sendEvent(field, &focusOut);
}

// Sets the text and leaves the field.
inline void Enter(QLineEdit* field, const QString& text)
{
    field->setText(text);
    Leave(field);
}

} // namespace FieldInput
