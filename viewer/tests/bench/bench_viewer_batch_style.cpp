// Times the layer batch style dialog on a KML layer of 10,000 polygons and 10,000 markers: OK
// (apply, then the layer's save) against ogr2ogr -f KML rewriting the same file, and the apply
// and the restore against a plain loop giving every feature a copy of one style, in the same run.
#include "benchapplication.h"
#include "enginefixture.h"

#include "dialog/kvrbatchstyleeditor.h"
#include "dialog/kvrfeaturefolderpropertydialog.h"
#include "dialog/kvrlayerpropertydialog.h"
#include "dialog/kvrprompt.h"
#include "widget/kvrpushbutton.h"

#include "ekfeature.h"
#include "ekfeaturearray.h"
#include "ekgeometry.h"
#include "ekglobe3dscene.h"
#include "eklayer.h"
#include "eklayers.h"
#include "ekstyle.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTabWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

namespace {

// Count of each kind, so the layer must hold 2 * kEach = 20,000 features. The summary line in main
// spells out 10,000 as text and has to be changed together with this value.
const int kEach = 10000;
// Best of: the shared machine only ever adds time. The style copies take milliseconds, so more rounds.
const int kRounds = 3;
const int kCopyRounds = 15;

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Builds the whole document in memory and writes it in one call, alternating p0, m0, p1, m1 and so
// on. Each placemark carries its own inline style, so there is a style to replace on every
// feature.
bool WriteKml(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<kml xmlns=\"http://www.opengis.net/kml/2.2\"><Document>\n";
    for (int i = 0; i < kEach; ++i) {
        // The features lie on a grid of 100 columns and 100 rows, 0.1 degree apart. For i = 4250
        // the column is 50 and the row 42, which gives x = 105.00, x2 = 105.05, y = 34.20 and y2 =
        // 34.25. The 0.05 extent is half the pitch, so neighbours never touch.
        const QByteArray x = QByteArray::number(100.0 + (i % 100) * 0.1, 'f', 2);
        const QByteArray x2 = QByteArray::number(100.05 + (i % 100) * 0.1, 'f', 2);
        const QByteArray y = QByteArray::number(30.0 + (i / 100) * 0.1, 'f', 2);
        const QByteArray y2 = QByteArray::number(30.05 + (i / 100) * 0.1, 'f', 2);
        text += "<Placemark><name>p" + QByteArray::number(i) +
                "</name><Style><LineStyle><color>ff0000ff</color><width>2</width></LineStyle><PolyStyle><color>"
                "80ff0000</color></PolyStyle></Style><Polygon><outerBoundaryIs><LinearRing><coordinates>" +
                x + "," + y + ",0 " + x2 + "," + y + ",0 " + x2 + "," + y2 + ",0 " + x + "," + y +
                ",0</coordinates></LinearRing></outerBoundaryIs></Polygon></Placemark>\n";
        text += "<Placemark><name>m" + QByteArray::number(i) +
                "</name><Style><IconStyle><color>ff00ff00</color></IconStyle></Style><Point><coordinates>" + x + "," +
                y + ",0</coordinates></Point></Placemark>\n";
    }
    text += "</Document></kml>\n";
    // QFile::write returns -1 on error and may report fewer bytes than asked, so comparing with
    // the full size catches both.
    return file.write(text) == text.size();
}

// Returns the elapsed seconds, or -1.0 when the program could not start, exited with an error or
// left no output. The time includes starting the process.
double Ogr2Ogr(const QString& in, const QString& out)
{
    // An output left by an earlier round would satisfy the size check below even if this run wrote
    // nothing, so it goes first, before the clock starts.
    QFile::remove(out);
    const auto start = std::chrono::steady_clock::now();
    const int status = QProcess::execute("ogr2ogr", {"-f", "KML", out, in});
    return status == 0 && QFileInfo(out).size() > 0 ? Seconds(start) : -1.0;
}

// Every feature of the layer that is no folder.
void Flatten(EKC::EKLayer* layer, std::vector<EKC::EKFeature*>& out)
{
    // Null entries and features without geometry are skipped as well, which lets the loops in main
    // call GetGeometry() on the result without a check. Results are appended; out is not cleared.
    EKC::EKFeatureArray all;
    layer->GetAllFeature(all, true);
    for (int i = 0; i < all.GetSize(); ++i)
        if (all[i] && all[i]->GetType() != EKC::EKFeature::TYPE_FOLDER && all[i]->GetGeometry())
            out.push_back(all[i]);
}

// Searches all descendants of the dialog and returns the first button whose caption matches
// exactly, or nullptr. The text is UTF-8, and a changed caption makes the lookup fail.
KVR::KVRPushButton* Button(QWidget* dialog, const char* text)
{
    for (KVR::KVRPushButton* button : dialog->findChildren<KVR::KVRPushButton*>())
        if (button->text() == QString::fromUtf8(text))
            return button;
    return nullptr;
}

// Both times are in seconds. A ratio below 1 means ours is faster: 0.5 s against 0.25 s prints
// 2.00. The target is only printed and does not affect the exit code.
void Print(const char* what, double ours, const char* other, double theirs, double target)
{
    std::printf("%-34s ours %8.4f s  %-23s %8.4f s  ratio %.2f (target <= %.1f)\n", what, ours, other, theirs,
                ours / theirs, target);
}

} // namespace

int main(int argc, char** argv)
{
    ViewerBench::BenchApplication app(argc, argv);
    EngineTest::SceneEngine sceneEngine;
    // Nobody is there to answer a prompt, so one that turns up is printed and answered with 0
    // instead of holding up the run.
    KVR::KVRPrompt::SetAnswerer([](const KVR::KVRPromptRequest& request) {
        std::printf("unexpected prompt: %s\n", request.text.toUtf8().constData());
        return QVariant(0);
    });
    const QString dir = sceneEngine.appData.Path();
    const QString path = dir + "/styles.kml";
    if (!WriteKml(path)) {
        std::printf("cannot write the layer\n");
        return 1;
    }
    EKC::EKLayer* layer = sceneEngine.engine.scene->GetLayers()->AddLayer(path.toUtf8().constData(), "", 0);
    std::vector<EKC::EKFeature*> features;
    if (layer)
        Flatten(layer, features);
    // A layer that failed to load leaves the list empty and ends here too. Requiring the exact
    // count keeps a partly read file from giving flattering times.
    if (features.size() != size_t(2 * kEach)) {
        std::printf("the layer did not hold every feature (%zu)\n", features.size());
        return 1;
    }

    // Apply and restore, on the dialog's own mechanism, against the plain loop.
    double apply = 1e30, restore = 1e30, loop = 1e30;
    {
        // All the setup down to the style clones runs once and outside the timers, so the rounds
        // measure only the apply and restore calls. The block also destroys the editor and its
        // pages before the OK dialogs are created on the same layer.
        KVR::KVRBatchStyleEditor editor(&sceneEngine.engine);
        EKC::EKFeatureArray top;
        layer->GetAllFeature(top, false);
        editor.SetLayer(layer);
        editor.SetFeatures(top);
        editor.CollectStyleTemplates(editor.GetFeatures());
        // The pages' texture window wants a host with the dialogs' texture slots.
        KVR::KVRFeatureFolderPropertyDialog host(&sceneEngine.engine, nullptr);
        // Declared after its parent on purpose: locals are destroyed in reverse, so the tabs leave
        // the host's child list first. The other way round, the host would delete an object that
        // lives on the stack.
        QTabWidget tabs(&host);
        editor.AddPages(&tabs, &host);
        editor.InitWidgetValue();
        editor.UpdateTemplatesFromPages();
        // One style per kind, cloned from the first marker and the first polygon that have one.
        // The clones are needed because the rounds below replace the styles on the features
        // themselves.
        std::unique_ptr<EKC::EKStyle> markerStyle, polygonStyle;
        for (EKC::EKFeature* feature : features) {
            EKC::EKGeometry* geometry = feature->GetGeometry();
            auto& style = geometry->GetType() == EKC::EKGeometry::GEO_MARKER ? markerStyle : polygonStyle;
            if (!style && geometry->GetStyle())
                style.reset(geometry->GetStyle()->Clone());
        }
        // The plain loop comes last in each round, so the next apply starts from the copies it
        // set. Keeping the minimum of each step drops rounds disturbed by other load.
        for (int round = 0; round < kCopyRounds; ++round) {
            auto start = std::chrono::steady_clock::now();
            editor.ApplyTemplatesToFeatures(editor.GetFeatures());
            apply = std::min(apply, Seconds(start));
            start = std::chrono::steady_clock::now();
            editor.RestoreFeatureStyles(editor.GetFeatures(), editor.GetBackupFeatures());
            restore = std::min(restore, Seconds(start));
            start = std::chrono::steady_clock::now();
            for (EKC::EKFeature* feature : features) {
                EKC::EKGeometry* geometry = feature->GetGeometry();
                geometry->SetStyleCopy(geometry->GetType() == EKC::EKGeometry::GEO_MARKER ? markerStyle.get()
                                                                                          : polygonStyle.get());
            }
            loop = std::min(loop, Seconds(start));
        }
    }

    // OK through the dialog against ogr2ogr rewriting the same file.
    double ok = 1e30, ogr = 1e30;
    for (int round = 0; round < kRounds; ++round) {
        auto* dialog = new KVR::KVRLayerPropertyDialog(&sceneEngine.engine, layer, nullptr);
        // Found before the clock starts, so neither building the dialog nor searching its children
        // counts towards OK.
        KVR::KVRPushButton* okButton = Button(dialog, "确定");
        if (!okButton) {
            std::printf("no OK button\n");
            return 1;
        }
        const auto start = std::chrono::steady_clock::now();
        okButton->click();
        ok = std::min(ok, Seconds(start));
        // No event loop runs here, so a deleteLater() made while the dialog closes would stay
        // pending. Flushing it outside the timed part lets such a dialog go before the next one
        // opens on the same layer.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Reads the layer file as OK has just left it and writes to a separate path, so the input
        // of the next round is not touched.
        const double theirs = Ogr2Ogr(path, dir + "/ogr.kml");
        if (theirs < 0) {
            std::printf("ogr2ogr failed\n");
            return 1;
        }
        ogr = std::min(ogr, theirs);
    }

    std::printf("batch styles of 10,000 polygons and 10,000 markers (OK best of %d, copies best of %d)\n", kRounds,
                kCopyRounds);
    Print("OK (apply and save)", ok, "ogr2ogr -f KML", ogr, 1.0);
    Print("preview (apply)", apply, "plain SetStyleCopy loop", loop, 2.0);
    Print("cancel (restore)", restore, "plain SetStyleCopy loop", loop, 2.0);
    KVR::KVRPrompt::SetAnswerer(nullptr);
    return 0;
}
