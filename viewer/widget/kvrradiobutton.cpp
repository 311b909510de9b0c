/*
 * Radio button that applies the kit's radio button style sheet when it is constructed.
 */
#include "widget/kvrradiobutton.h"

#include "widget/kvrkitstyle.h"

namespace KVR {

KVRRadioButton::KVRRadioButton(const QString& text, QWidget* parent)
    : QRadioButton(text, parent)
{
    setStyleSheet(QString::fromLatin1(KVRKitStyle::RadioButton));
}

} // namespace KVR
