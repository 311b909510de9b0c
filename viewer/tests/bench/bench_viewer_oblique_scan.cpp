// The oblique index dialog scanning and indexing a folder of 400 small textured tiles, against a
// plain OpenSceneGraph loop (readNodeFile and ComputeBoundsVisitor) over the same tiles, in the
// same process, offscreen; the ratio is printed. Times are this thread's CPU time, best of the
// rounds, so other work on a shared machine does not count.
#include "dialog/kvrqingxiedatadialog.h"

#include "benchapplication.h"
#include "obliquetiles.h"
#include "scriptedprompts.h"

#include "ekfile.h"
#include "ekgeomodel.h"
#include "ekpluginmanager.h"

#include <osg/ComputeBoundsVisitor>
#include <osg/Node>
#include <osgDB/ReadFile>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

constexpr int kSide = 20;
constexpr int kRounds = 7;

// Milliseconds of CPU time this thread has used.
double ThreadMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

QString TileName(int i)
{
    return QStringLiteral("Tile_%1_%2").arg(i % kSide, 3, 10, QChar('0')).arg(i / kSide, 3, 10, QChar('0'));
}

} // namespace

int main(int argc, char** argv)
{
    ViewerBench::BenchApplication app(argc, argv);
    EKC::m_gPluginManager.SetPluginDir(EKC::EKFile::GetAppPath() + "plugins/");

    QTemporaryDir dir;
    const QString data = dir.path() + QStringLiteral("/project/Data");
    QStringList models;
    for (int i = 0; i < kSide * kSide; ++i) {
        const QString name = TileName(i);
        models << data + '/' + name + '/' + name + QStringLiteral(".osgb");
        if (!ObliqueTest::WriteTexturedBox(models.last(), (i % kSide) * 50.0, (i / kSide) * 50.0, i % 7, 40)) {
            std::printf("writing the tiles failed\n");
            return 1;
        }
    }
    ObliqueTest::WriteMetadata(dir.path() + QStringLiteral("/project/metadata.xml"), QStringLiteral("ENU:30.5,114.2"));

    ScriptedPrompts prompts([&](const KVR::KVRPromptRequest& request) -> QVariant {
        return request.kind == KVR::KVRPromptRequest::Folder ? QVariant(data) : QVariant(QStringLiteral("取消"));
    });
    double scanMs = 1e300;
    double plainMs = 1e300;
    double loadMs = 1e300;
    double radius = 0;
    for (int round = 0; round < kRounds; ++round) {
        KVR::KVRQingXieDataDialog dialog(0, nullptr, nullptr);
        dialog.SlotGetSelectPath();
        double start = ThreadMs();
        dialog.SlotDoQingXieDataChange();
        scanMs = std::min(scanMs, ThreadMs() - start);
        if (!QFile::exists(data + QStringLiteral("/未命名标题1.zfp"))) {
            std::printf("the index was not written\n");
            return 1;
        }

        start = ThreadMs();
        for (const QString& model : models) {
            osg::ref_ptr<osg::Node> node = osgDB::readNodeFile(model.toStdString());
            if (!node)
                continue;
            osg::ComputeBoundsVisitor bounds;
            node->accept(bounds);
            radius += bounds.getBoundingBox().radius();
        }
        plainMs = std::min(plainMs, ThreadMs() - start);

        // The engine's own reading of the same tiles, for the profile of the difference.
        start = ThreadMs();
        for (const QString& model : models) {
            EKC::EKGeoModel probe;
            probe.SetFilePath(model.toLocal8Bit().constData());
            probe.SetPosition(114.2, 30.5, 0);
            probe.Load();
        }
        loadMs = std::min(loadMs, ThreadMs() - start);
    }
    if (radius <= 0) {
        std::printf("the plain loop read nothing\n");
        return 1;
    }
    std::printf("Oblique index of %d tiles (best of %d)\n", kSide * kSide, kRounds);
    std::printf("  KVRQingXieDataDialog scan and write   %8.1f ms\n", scanMs);
    std::printf("  of which EKGeoModel::LoadDirectly     %8.1f ms\n", loadMs);
    std::printf("  readNodeFile + ComputeBoundsVisitor   %8.1f ms\n", plainMs);
    std::printf("  ratio                                 %8.2f\n", scanMs / plainMs);
    return 0;
}
