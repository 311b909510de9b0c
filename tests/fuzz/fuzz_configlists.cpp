// Fuzzes the readers of the remote configuration's address and button lists.
#include <QByteArray>
#include <QList>

#include "tool/kvroptionsconfigtool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char*>(data), int(size));
    QList<KVR::KVRWebUrlItem> urls;
    KVR::KVROptionsConfigTool::ParseWebUrlList(body, urls);
    QList<KVR::KVRCustomButtonItem> buttons;
    KVR::KVROptionsConfigTool::ParseCustomButtonList(body, buttons);
    return 0;
}
