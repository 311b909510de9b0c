/*
 * Sets up a parentless frame whose line colour comes from the shared kit sheet.
 */
#include "widget/kvrframe.h"

#include "widget/kvrkitstyle.h"

namespace KVR {

KVRFrame::KVRFrame(QFrame::Shape shape)
    : QFrame(nullptr)
{
    setFrameShape(shape);
    setContentsMargins(0, 0, 0, 0);
    setStyleSheet(QString::fromLatin1(KVRKitStyle::SeparatorLine));
}

} // namespace KVR
