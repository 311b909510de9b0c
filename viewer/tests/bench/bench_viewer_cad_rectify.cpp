// Times a DXF of 5,000 lines placed by four control points and saved as KML through the
// rectification dialog, against ogr2ogr -f KML with the same four -gcp and -order 1 on the same
// file in the same run. Prints the ratio (below 1: ours is faster).
#include "benchapplication.h"
#include "enginefixture.h"

#include "dialog/kvrcadrectifydialog.h"
#include "dialog/kvrprompt.h"

#include "ekgdalenv.h"
#include "ekglobe3dscene.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

// WriteDrawing puts 100 lines in a row, so 5,000 lines fill 50 rows. The label printed in main
// repeats the number as text.
const int kLines = 5000;
const int kRuns = 3;
// Each row is drawing x, drawing y, longitude, latitude, the order both the dialog's edits and
// -gcp take. The four corners fit a first-order transform exactly: longitude = 116 + x / 100 and
// latitude = 39 + y / 100, so (50, 50) lands on (116.5, 39.5).
const double kControlPoints[4][4] = {{0, 0, 116, 39}, {100, 0, 117, 39}, {100, 100, 117, 40}, {0, 100, 116, 40}};

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool WriteDrawing(const QString& path)
{
    // The driver lookup finds only registered drivers, so the GDAL environment is set up first.
    EKC::EKGdalEnv::Init();
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("DXF");
    GDALDataset* dataset = driver ? driver->Create(path.toUtf8().constData(), 0, 0, 0, GDT_Unknown, nullptr) : nullptr;
    if (!dataset)
        return false;
    OGRLayer* layer = dataset->CreateLayer("entities", nullptr, wkbLineString, nullptr);
    for (int i = 0; i < kLines; ++i) {
        OGRFeature* feature = OGRFeature::CreateFeature(layer->GetLayerDefn());
        OGRLineString line;
        line.addPoint(i % 100, (i / 100) * 2.0);
        line.addPoint(i % 100 + 0.5, (i / 100) * 2.0 + 1.0);
        // SetGeometry copies the geometry, so the line can live on the stack. CreateFeature does
        // not take the feature over either, hence the destroy call in each pass.
        feature->SetGeometry(&line);
        layer->CreateFeature(feature);
        OGRFeature::DestroyFeature(feature);
    }
    // The DXF file is complete only once the dataset is closed, so this must happen before either
    // side reads it.
    GDALClose(dataset);
    return true;
}

double Ogr2Ogr(const QString& dxf, const QString& kml)
{
    // ogr2ogr takes the destination before the source, which is why the KML path fills the first
    // place. The command goes through a shell, whose start is part of the measured time.
    QString command = QStringLiteral("ogr2ogr -f KML '%1' '%2' -order 1").arg(kml, dxf);
    for (const auto& point : kControlPoints)
        command += QStringLiteral(" -gcp %1 %2 %3 %4").arg(point[0]).arg(point[1]).arg(point[2]).arg(point[3]);
    command += QStringLiteral(" >/dev/null 2>&1");
    QFile::remove(kml);
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.toUtf8().constData());
    return status == 0 && QFileInfo(kml).size() > 0 ? Seconds(start) : -1.0;
}

double Ours(KVR::KVREngine& engine, const QString& dxf, const QString& kml)
{
    // The guarded pointer turns null if the dialog deletes itself during the rectification, and
    // the delete below then does nothing.
    QPointer<KVR::KVRCADRectifyDialog> dialog = new KVR::KVRCADRectifyDialog(&engine, nullptr);
    dialog->SetFilePath(dxf);
    for (const auto& point : kControlPoints) {
        // The edits are fetched again for each point rather than kept across SlotAddRow. The first
        // four must be in the column order of kControlPoints.
        const QList<QLineEdit*> edits = dialog->GetEdits();
        for (int i = 0; i < 4; ++i)
            edits[i]->setText(QString::number(point[i]));
        dialog->SlotAddRow();
    }
    QFile::remove(kml);
    bool saved = false;
    // The signal is the only evidence of success: without it the function returns -1.0, however
    // long the slot ran. The connection ends with the dialog, before saved goes out of scope.
    QObject::connect(dialog.data(), &KVR::KVRCADRectifyDialog::SignalAddLayerToScene, [&] { saved = true; });
    const auto start = std::chrono::steady_clock::now();
    dialog->SlotCADRectify();
    const double seconds = Seconds(start);
    delete dialog.data();
    return saved ? seconds : -1.0;
}

} // namespace

int main(int argc, char** argv)
{
    ViewerBench::BenchApplication app(argc, argv);
    EngineTest::SceneEngine sceneEngine;
    const QString dir = sceneEngine.appData.Path();
    const QString dxf = dir + "/lines.dxf";
    if (!WriteDrawing(dxf)) {
        std::printf("cannot write the drawing\n");
        return 1;
    }
    QString output;
    // Stands in for the user. A question offering the save-as button gets that button, and the
    // file prompt gets output, which is captured by reference and so must be set before each call
    // of Ours.
    KVR::KVRPrompt::SetAnswerer([&](const KVR::KVRPromptRequest& request) -> QVariant {
        if (request.buttons.contains(QStringLiteral("另存")))
            return QStringLiteral("另存");
        if (request.kind == KVR::KVRPromptRequest::SaveFile)
            return output;
        return QVariant();
    });
    double ours = 1e9;
    double theirs = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        output = dir + "/ours.kml";
        const double a = Ours(sceneEngine.engine, dxf, output);
        const double b = Ogr2Ogr(dxf, dir + "/ogr2ogr.kml");
        // One failure on either side ends the run, since a ratio with a missing half means
        // nothing. The message shows -1.000 for the side that failed.
        if (a < 0 || b < 0) {
            std::printf("a rectification failed (ours %.3f, ogr2ogr %.3f)\n", a, b);
            return 1;
        }
        ours = std::min(ours, a);
        theirs = std::min(theirs, b);
    }
    std::printf("%-36s ours %7.3f s  ogr2ogr %7.3f s  ratio %.2f (target <= 1.0)\n", "5,000 DXF lines to KML by 4 GCPs",
                ours, theirs, ours / theirs);
    return 0;
}
