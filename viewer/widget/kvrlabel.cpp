/*
 * Each constructor forwards its arguments to QLabel and then sets the kit's shared label sheet on
 * the widget itself.
 */
#include "widget/kvrlabel.h"

#include "widget/kvrkitstyle.h"

namespace KVR {

KVRLabel::KVRLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    setStyleSheet(QString::fromLatin1(KVRKitStyle::Label));
}

KVRLabel::KVRLabel(QWidget* parent)
    : QLabel(parent)
{
    setStyleSheet(QString::fromLatin1(KVRKitStyle::Label));
}

} // namespace KVR
