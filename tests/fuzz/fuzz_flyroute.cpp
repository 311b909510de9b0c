// Fuzzes the fly-route file reader and the animation built from what it read.
#include <QList>
#include <QString>
#include <QStringList>

#include "ekanimationpage.h"
#include "fuzztempfile.h"
#include "tool/kvrflyrouteanimation.h"
#include "tool/kvrflyroutestore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FuzzTempFile file("route.zsf");
    // The path list can be static because the file name stays the same between runs and only its
    // bytes change.
    static const QStringList paths{QString::fromStdString(file.Path())};
    if (!file.Write(data, size))
        return 0;
    QList<KVR::FlyRouteFile> routes;
    QStringList suspects;
    KVR::LoadFlyRouteFiles(paths, routes, &suspects);
    // The built page belongs to the caller, so it is deleted at once to keep runs from piling up
    // memory.
    for (const KVR::FlyRouteFile& route : routes)
        delete KVR::BuildFlyRouteAnimationPage(route.lstViewPoints);
    return 0;
}
