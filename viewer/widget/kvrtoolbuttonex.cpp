/*
 * Gives a plain tool button the KVRKitStyle::ToolButtonEx style sheet when built.
 */
#include "widget/kvrtoolbuttonex.h"

#include "widget/kvrkitstyle.h"

namespace KVR {

KVRToolButtonEx::KVRToolButtonEx(QWidget* parent)
    : QToolButton(parent)
{
    setStyleSheet(QString::fromLatin1(KVRKitStyle::ToolButtonEx));
}

} // namespace KVR
