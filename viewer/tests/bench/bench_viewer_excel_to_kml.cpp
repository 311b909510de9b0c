// Times 50,000 rows turned into KML markers, from a CSV through the spreadsheet dialog and from
// a text point list through the show-points dialog, each against ogr2ogr -f KML of the same file
// read by GDAL's CSV driver, in the same run. Prints the ratios (below 1: ours is faster).
#include "benchapplication.h"
#include "enginefixture.h"

#include "dialog/kvrexceltokml.h"
#include "dialog/kvrprompt.h"
#include "dialog/kvrshowpointsdialog.h"

#include "ekglobe3dscene.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

const int kRows = 50000;

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Lays the points out in 100 lines of 500, 0.01 degrees apart. Row 1234 becomes 102.34000,
// 30.02000, 70, P1234: 1234 % 500 = 234 steps east, 1234 / 500 = 2 steps north and 1234 % 97 = 70
// as height. A short write counts as failure.
bool WriteRows(const QString& path, const QByteArray& header, char separator)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray text = header + "\n";
    for (int i = 0; i < kRows; ++i) {
        const double lon = 100.0 + (i % 500) * 0.01;
        const double lat = 30.0 + (i / 500) * 0.01;
        text += QByteArray::number(lon, 'f', 5) + separator + QByteArray::number(lat, 'f', 5) + separator +
                QByteArray::number(i % 97) + separator + "P" + QByteArray::number(i) + "\n";
    }
    return file.write(text) == text.size();
}

// Returns -1 when the command fails or leaves no output, so callers must check the sign before
// forming a ratio. The time includes starting the shell and the program. The two name options list
// the column headings of both input files, so one command serves either.
double Ogr2Ogr(const QString& csv, const QString& kml)
{
    const QString command = QStringLiteral("ogr2ogr -f KML '%1' '%2' -oo X_POSSIBLE_NAMES=lon,Longitude "
                                           "-oo Y_POSSIBLE_NAMES=lat,Latitude >/dev/null 2>&1")
                                .arg(kml, csv);
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.toUtf8().constData());
    return status == 0 && QFileInfo(kml).size() > 0 ? Seconds(start) : -1.0;
}

void Print(const char* what, double ours, double theirs)
{
    std::printf("%-36s ours %7.3f s  ogr2ogr %7.3f s  ratio %.2f (target <= 1.0)\n", what, ours, theirs,
                ours / theirs);
}

} // namespace

int main(int argc, char** argv)
{
    ViewerBench::BenchApplication app(argc, argv);
    EngineTest::SceneEngine sceneEngine;
    const QString dir = sceneEngine.appData.Path();
    const QString csv = dir + "/rows.csv";
    const QString list = dir + "/points.csv";
    if (!WriteRows(csv, "lon,lat,height,name", ',') || !WriteRows(list, "Longitude,Latitude,Elevation,Name", ',')) {
        std::printf("cannot write the inputs\n");
        return 1;
    }
    // The answerer captures these two by reference and returns whatever they hold when a prompt
    // appears, so each block must set them before it clicks a button that asks for a file.
    QString input;
    QString output;
    KVR::KVRPrompt::SetAnswerer([&](const KVR::KVRPromptRequest& request) -> QVariant {
        if (request.kind == KVR::KVRPromptRequest::OpenFile)
            return input;
        if (request.kind == KVR::KVRPromptRequest::SaveFile)
            return output;
        return 1; // no preview
    });

    int failures = 0;
    {
        KVR::KVRExcelToKML dialog;
        dialog.SetEngine(&sceneEngine.engine);
        input = csv;
        output = dir + "/sheet.kml";
        // This span covers opening the file and choosing the columns as well as writing the KML,
        // since ogr2ogr also has to read its input.
        auto start = std::chrono::steady_clock::now();
        dialog.GetOpenButton()->click();
        dialog.GetStartRowCombo()->setCurrentIndex(1);
        // Indices 0 and 1 match the order in which WriteRows puts longitude and latitude.
        dialog.GetLongitudeCombo()->setCurrentIndex(0);
        dialog.GetLatitudeCombo()->setCurrentIndex(1);
        dialog.GetPointButton()->click();
        const double ours = Seconds(start);
        const double theirs = Ogr2Ogr(csv, dir + "/sheet-ogr.kml");
        // QFileInfo gives size 0 for a missing file, so this catches an output that was never
        // written as well as an empty one. A failure here still lets the second comparison run.
        if (QFileInfo(output).size() <= 0 || theirs < 0) {
            std::printf("spreadsheet to KML failed\n");
            ++failures;
        } else {
            Print("spreadsheet, 50,000 markers", ours, theirs);
        }
    }
    {
        KVR::KVRShowPointsDialog dialog;
        dialog.SetEngine(&sceneEngine.engine);
        input = list;
        output = dir + "/list.kml";
        // Both paths are chosen before the clock starts, so unlike the spreadsheet case only the
        // OK click is timed.
        dialog.GetInputButton()->click();
        dialog.GetOutputButton()->click();
        auto start = std::chrono::steady_clock::now();
        dialog.GetOkButton()->click();
        const double ours = Seconds(start);
        const double theirs = Ogr2Ogr(list, dir + "/list-ogr.kml");
        if (QFileInfo(output).size() <= 0 || theirs < 0) {
            std::printf("point list to KML failed\n");
            ++failures;
        } else {
            Print("point list, 50,000 markers", ours, theirs);
        }
    }
    return failures ? 1 : 0;
}
