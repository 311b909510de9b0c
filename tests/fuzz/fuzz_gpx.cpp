// Fuzzes the GPX track-point reader of the viewer's photo tools on a file.
#include <QMap>
#include <QString>

#include "fuzztempfile.h"
#include "tool/kvrfiletool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FuzzTempFile file("track.gpx");
    static const QString path = QString::fromStdString(file.Path());
    QMap<QString, QString> points;
    if (file.Write(data, size))
        KVR::KVRFileTool::ReadGpxTrackPoints(path, points);
    return 0;
}
