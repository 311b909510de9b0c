// Times filling the attribute table of a shapefile layer of 10,000 features with 10 fields of
// mixed types against `ogrinfo -al -q` listing the same file.
#include "benchapplication.h"
#include "benchpointshapefile.h"
#include "enginefixture.h"

#include "dialog/kvrprompt.h"
#include "dialog/kvrshppropertydialog.h"

#include "ekglobe3dscene.h"
#include "eklayer.h"
#include "eklayers.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTableWidget>

#include <algorithm>
#include <cstdio>

using ViewerBench::MsSince;

namespace {

// main compares the table's row count with this figure before it times anything, so a short read
// ends the run instead of giving a flattering time.
constexpr int kFeatures = 10000;
constexpr int kRounds = 3;

// Points with integer, real, text and date fields, ten in all.
bool WriteTypedShapefile(const QString& path)
{
    GDALAllRegister();
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName("ESRI Shapefile");
    GDALDataset* dataset = driver ? driver->Create(path.toUtf8().constData(), 0, 0, 0, GDT_Unknown, nullptr) : nullptr;
    if (!dataset)
        return false;
    // GDAL takes the options as a null-terminated list of char*, hence the cast and the closing
    // nullptr. The encoding lets the Chinese text of NAME be stored.
    char* options[] = {const_cast<char*>("ENCODING=UTF-8"), nullptr};
    OGRLayer* layer = dataset->CreateLayer("typed", nullptr, wkbPoint, options);
    // The position in this array is the index that the SetField calls below use: NAME is 1, BUILT
    // is 6. Moving or inserting a field means renumbering those calls and the column count that
    // main checks.
    const struct
    {
        const char* name;
        OGRFieldType type;
    } fields[] = {{"ID", OFTInteger}, {"NAME", OFTString},  {"AREA", OFTReal},   {"POP", OFTInteger},
                  {"KIND", OFTString}, {"HEIGHT", OFTReal}, {"BUILT", OFTDate},  {"CODE", OFTInteger},
                  {"NOTE", OFTString}, {"RATIO", OFTReal}};
    bool ok = layer != nullptr;
    for (const auto& field : fields) {
        OGRFieldDefn definition(field.name, field.type);
        // Once ok is false the call is skipped, which also keeps a null layer from being used.
        ok = ok && layer->CreateField(&definition) == OGRERR_NONE;
    }
    for (int i = 0; ok && i < kFeatures; ++i) {
        OGRFeature* feature = OGRFeature::CreateFeature(layer->GetLayerDefn());
        // Lays the points on a grid of 100 by 100 with no two in one place: i = 250 gives 116.50,
        // 39.02.
        OGRPoint point(116.0 + (i % 100) * 0.01, 39.0 + (i / 100) * 0.01);
        feature->SetGeometry(&point);
        feature->SetField(0, i);
        feature->SetField(1, QString("地点%1").arg(i).toUtf8().constData());
        feature->SetField(2, i * 0.25);
        feature->SetField(3, i * 7);
        feature->SetField(4, i % 3 ? "town" : "village");
        feature->SetField(5, 12.5 + i % 40);
        // The day stays within 1 to 28, so every month accepts it: i = 59 gives 2019-12-04.
        feature->SetField(6, 1990 + i % 30, 1 + i % 12, 1 + i % 28);
        feature->SetField(7, 100000 + i);
        feature->SetField(8, "a note of some length for the table");
        feature->SetField(9, 1.0 / (1 + i));
        ok = layer->CreateFeature(feature) == OGRERR_NONE;
        // CreateFeature leaves ownership with the caller, so the feature is freed here whether or
        // not it was written.
        OGRFeature::DestroyFeature(feature);
    }
    // Closing flushes the file to disk, which must happen before the scene or ogrinfo opens it. It
    // is also reached after a failed field or feature.
    GDALClose(dataset);
    return ok;
}

// Milliseconds of `ogrinfo -al -q path` with its listing thrown away; negative on failure.
double OgrinfoMs(const QString& path)
{
    QProcess process;
    // Without this the listing would be piped into this process and collecting it would count
    // towards the time.
    process.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(QStringLiteral("ogrinfo"), {QStringLiteral("-al"), QStringLiteral("-q"), path});
    // waitForFinished is also false when the program could not be started or runs longer than two
    // minutes. The time measured includes starting the process.
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        return -1.0;
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    ViewerBench::BenchApplication app(argc, argv);

    EngineTest::SceneEngine sceneEngine;
    const QString path = sceneEngine.appData.Path() + "/typed.shp";
    KVR::KVRPrompt::SetAnswerer([](const KVR::KVRPromptRequest& request) {
        std::printf("unexpected prompt: %s\n", request.text.toUtf8().constData());
        return QVariant(0);
    });
    if (!WriteTypedShapefile(path)) {
        std::printf("could not write %s\n", path.toUtf8().constData());
        return 1;
    }
    EKC::EKLayer* layer = sceneEngine.engine.scene->GetLayers()->AddLayer(path.toUtf8().constData(), "", 0);
    if (!layer) {
        std::printf("could not open %s as a layer\n", path.toUtf8().constData());
        return 1;
    }

    auto* dialog = new KVR::KVRShpPropertyDialog(nullptr);
    dialog->SetEngine(&sceneEngine.engine);
    dialog->SetLayer(layer);
    // Ten fields and one further column make 11. As SetLayer alone must pass this check, the timed
    // FillTable calls refill a table that already holds its rows.
    if (dialog->GetTable()->rowCount() != kFeatures || dialog->GetTable()->columnCount() != 11) {
        std::printf("the table holds %d rows and %d columns\n", dialog->GetTable()->rowCount(),
                    dialog->GetTable()->columnCount());
        return 1;
    }

    // The best of a few rounds: the shared machine's load only ever adds time.
    double fillMs = 1e30;
    double resizeMs = 1e30;
    double ogrinfoMs = 1e30;
    for (int round = 0; round < kRounds; ++round) {
        auto start = std::chrono::steady_clock::now();
        dialog->FillTable();
        fillMs = std::min(fillMs, MsSince(start));
        // The share of the fill that sizes the columns to their contents.
        start = std::chrono::steady_clock::now();
        // This is a separate pass after the fill, so its time is not contained in fillMs; it only
        // indicates how much of the fill goes into sizing.
        dialog->GetTable()->resizeColumnsToContents();
        resizeMs = std::min(resizeMs, MsSince(start));
        const double ms = OgrinfoMs(path);
        // Has to come before the minimum is taken, or the -1 of a failed run would win as the best
        // time.
        if (ms < 0) {
            std::printf("ogrinfo failed\n");
            return 1;
        }
        ogrinfoMs = std::min(ogrinfoMs, ms);
    }
    // The dialog has no parent to delete it, and it goes before sceneEngine, whose engine and
    // layer it was given, leaves scope.
    delete dialog;

    std::printf("attribute table of %d features x 10 fields\n", kFeatures);
    std::printf("  FillTable          %9.1f ms\n", fillMs);
    std::printf("    of which column sizing %9.1f ms\n", resizeMs);
    std::printf("  ogrinfo -al -q     %9.1f ms\n", ogrinfoMs);
    std::printf("  ratio FillTable / ogrinfo (target <= 2)  %6.2f\n", fillMs / ogrinfoMs);
    KVR::KVRPrompt::SetAnswerer(nullptr);
    return 0;
}
