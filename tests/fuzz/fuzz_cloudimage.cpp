// Fuzzes the reader of the web server's QR code picture.
#include <QByteArray>
#include <QImage>

#include "tool/kvrcloudreplyreader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray body = QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size));
    QImage image;
    KVR::KVRCloudReplyReader::ReadImage(body, image, qint64(2048) * 2048);
    return 0;
}
