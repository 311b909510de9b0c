/*
 * Gives a check box the shared style sheet, whichever of the two constructors creates it.
 */
#include "widget/kvrcheckbox.h"

#include "widget/kvrkitstyle.h"

namespace KVR {

KVRCheckBox::KVRCheckBox(const QString& text, QWidget* parent)
    : QCheckBox(text, parent)
{
    setStyleSheet(QString::fromLatin1(KVRKitStyle::CheckBox));
}

KVRCheckBox::KVRCheckBox(QWidget* parent)
    : QCheckBox(parent)
{
    setStyleSheet(QString::fromLatin1(KVRKitStyle::CheckBox));
}

} // namespace KVR
