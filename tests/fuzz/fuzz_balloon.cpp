// Fuzzes the balloon's readers of feature descriptions and of its page's size message.
#include <QString>

#include "widget/kvrbubblelayout.h"
#include "widget/kvrbubblepage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte picks the kind of layer file the description came from.
    const bool kmz = data[0] & 1;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), int(size - 1));
    QString html = text;
    KVR::KVRBubblePage::RewriteReferences(html, kmz ? "/d/x.kmz" : "/d/x.kml", kmz ? "/tmp/kmz/x" : "");
    const QSize balloon = KVR::KVRBubbleLayout::MessageSize(text);
    if (balloon.width() < KVR::KVRBubbleLayout::kMinWidth || balloon.height() > KVR::KVRBubbleLayout::kMaxHeight)
        __builtin_trap();
    return 0;
}
