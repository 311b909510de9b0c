// Fuzzes the photo size readers and the round thumbnail on a file named as a JPEG and as a PNG.
#include <QSize>
#include <QString>

#include "fuzztempfile.h"
#include "tool/kvrpicturetool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FuzzTempFile jpeg("photo.jpg");
    static const FuzzTempFile png("photo.png");
    for (const FuzzTempFile* file : {&jpeg, &png}) {
        if (!file->Write(data, size))
            return 0;
        const QString path = QString::fromStdString(file->Path());
        int width = 0;
        int height = 0;
        KVR::ReadPictureHeaderSize(path, width, height);
        QSize scaled;
        KVR::GetScaledPictureSize(path, scaled);
        KVR::MakeRoundThumbnail(path, 32);
    }
    return 0;
}
