// The profile dialog over an analytic terrain: the default step and its warnings, labels, table,
// the chart script, the CSV export and the CAD dialogs it opens.
#include "operatefixture.h"

#include "analyticterrain.h"
#include "dialog/kvrgeneratecadcmddialog.h"
#include "dialog/kvrprofileanalysisdialog.h"
#include "ekggrid.h"
#include "ekinteractionhandler.h"
#include "ekrenderargs.h"
#include "ekrenderselection.h"
#include "tool/kvrlastopenfilepath.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>

using KVR::KVRProfileAnalysisDialog;

namespace {

// Runs the dialog without a web page or user: chart scripts, usage records and prompts are
// collected in lists, and the terrain is a function of the distance east, so expected values can
// be worked out by hand.
class ProfileDialog : public OperateTest::OperateFixture
{
protected:
    void SetUp() override
    {
        OperateFixture::SetUp();
        // 12.7 m for the first 1.25 m east, 15.2 m up to 3.75 m, -3.9 m beyond.
        scene->GetRenderArgs()->GetGGrid()->SetHeightProvider(AnalyticTerrain::Of([](double east) {
            // With a step of 2.5 the samples lie at 0, 2.5 and 5 and read 12.7, 15.2 and -3.9. The
            // limits 1.25 and 3.75 lie midway between them, so small rounding errors in a position
            // cannot change a height.
            return east < 1.25 ? 12.7 : east < 3.75 ? 15.2 : -3.9;
        }));
    }

    // Opens the dialog on a straight line of the given length. The script runner, the record
    // listener and the engine are set before the polyline, so that what opening causes is already
    // captured.
    KVRProfileAnalysisDialog* Open(double metres)
    {
        const EKC::EKPoint3d points[] = {AnalyticTerrain::At(0), AnalyticTerrain::At(metres)};
        // Reuses the one member line, so a second Open() also changes the line under a dialog
        // opened earlier. Finish checking the first dialog before opening the next.
        line.Make(points, 2);
        auto* dialog = new KVRProfileAnalysisDialog(window);
        dialog->SetScriptRunner([this](const QString& script) { scripts << script; });
        // Joins operation and target into one string: "0112" when the target is empty, "0182csv"
        // for the CSV export.
        QObject::connect(dialog, &KVRProfileAnalysisDialog::SignalRecordUserOperation,
                         [this](QString operation, QString, QString target) { records << operation + target; });
        dialog->SetEngine(&engine);
        dialog->SetPolyline(&line);
        return dialog;
    }

    // Reads one column as text from top to bottom; each cell in it must hold an item.
    static QStringList Column(QTableWidget* table, int column)
    {
        QStringList texts;
        for (int row = 0; row < table->rowCount(); ++row)
            texts << table->item(row, column)->text();
        return texts;
    }

    // A member and not a local of Open(), because the dialogs are given its address.
    EKC::EKGeoPolyline3D line;
    QStringList scripts;
    QStringList records;
    QTemporaryDir dir;
};

} // namespace

// A line of 8 m is shorter than the default step of 10, which brings a warning but still yields
// the sample at the start. A line of length 0 gets the other warning and a step of -1.
TEST_F(ProfileDialog, ShortAndEmptyLinesWarnOnOpening)
{
    KVRProfileAnalysisDialog* eight = Open(8.0);
    EXPECT_EQ(prompts.Texts(), QStringList{"采样间距过大!"});
    EXPECT_EQ(eight->GetSampleInterval(), 10.0);
    EXPECT_EQ(eight->GetTable()->rowCount(), 1);
    EXPECT_EQ(records, QStringList{"0112"});
    prompts.Clear();
    KVRProfileAnalysisDialog* empty = Open(0.0);
    EXPECT_EQ(prompts.Texts(), QStringList{"请输入一个大于0的值"});
    EXPECT_EQ(empty->GetSampleInterval(), -1.0);
}

TEST_F(ProfileDialog, TheStepFieldChecksEveryChange)
{
    KVRProfileAnalysisDialog* dialog = Open(6.0);
    // The 6 m line is shorter than the default step too, so opening has already produced a warning
    // that must not be counted below.
    prompts.Clear();
    // Setting the text is enough to trigger the check. The refused 0 leaves the previous step of
    // 10 in force.
    dialog->GetStepEdit()->setText("0");
    EXPECT_EQ(prompts.Texts(), QStringList{"请输入一个大于0的值"});
    EXPECT_EQ(dialog->GetSampleInterval(), 10.0);
    dialog->GetStepEdit()->setText("+2.5");
    EXPECT_EQ(dialog->GetSampleInterval(), 2.5);
    // Still the one prompt from the refused 0, so "+2.5" was accepted silently, sign included.
    EXPECT_EQ(prompts.Texts().size(), 1);
}

TEST_F(ProfileDialog, AnalysisFillsLabelsTableAndChart)
{
    KVRProfileAnalysisDialog* dialog = Open(6.0);
    dialog->GetStepEdit()->setText("2.5");
    scripts.clear();
    dialog->SlotReAnalysis();
    // Stands in for the page reporting that it has loaded. The analysis and this call together
    // must send a single script.
    dialog->SlotWebViewLoadFinished(true);
    ASSERT_EQ(scripts.size(), 1);
    // The chart gets whole numbers cut towards zero: 12.7 becomes 12, 15.2 becomes 15 and -3.9
    // becomes -3, not -4.
    EXPECT_EQ(scripts[0], QString("EconfigAPI('剖面示意图','长度（米）','高程（米）','2','[12,15,-3]')"));
    // Samples are taken at multiples of the step up to the length. The next one, 7.5, would lie
    // beyond 6, and the end of the line gets no row of its own.
    EXPECT_EQ(Column(dialog->GetTable(), 1), (QStringList{"0.000000", "2.500000", "5.000000"}));
    EXPECT_EQ(Column(dialog->GetTable(), 0), (QStringList{"1", "2", "3"}));
    const QStringList values = dialog->GetValueTexts();
    ASSERT_EQ(values.size(), 12);
    EXPECT_EQ(values[0], QString("10.000000"));
    EXPECT_EQ(values[1], QString("0.000000"));
    EXPECT_EQ(values[4], QString("12.70"));
    EXPECT_EQ(values[5], QString("-3.90"));
    // The highest and, in the next entry, the lowest of the three samples. The length further down
    // is the full 6 m and not the 5 m reached by the last sample.
    EXPECT_EQ(values[6], QString("15.20"));
    EXPECT_EQ(values[7], QString("-3.90"));
    EXPECT_EQ(values[8], QString("6.00"));
    EXPECT_EQ(values[11], QString("3"));
    // One record for opening and one for the repeated analysis; changing the step adds none.
    EXPECT_EQ(records, (QStringList{"0112", "0112"}));
}

TEST_F(ProfileDialog, CsvExportWritesTheTable)
{
    KVRProfileAnalysisDialog* dialog = Open(6.0);
    dialog->GetStepEdit()->setText("2.5");
    dialog->SlotReAnalysis();
    // Chosen without a suffix; the export has to add .csv itself, as the name opened below shows.
    const QString path = dir.filePath("profile");
    // Answers the file prompt with the path and any other prompt with Ok, so the export runs
    // through without a user.
    prompts.SetReply([&](const KVR::KVRPromptRequest& request) {
        return request.kind == KVR::KVRPromptRequest::SaveFile ? QVariant(path) : QVariant(QMessageBox::Ok);
    });
    prompts.Clear();
    dialog->SlotOutPutOperate();
    QFile file(path + ".csv");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray csv = file.readAll();
    // The header ends in a comma while the data rows do not, and numbers have six decimals. A
    // reader of these files may rely on exactly this form.
    EXPECT_TRUE(csv.startsWith("Distance,Longitude,Latitude,Elevation,\n0.000000,10.000000,0.000000,12.700000\n"))
        << csv.toStdString();
    EXPECT_TRUE(csv.endsWith(",-3.900000\n"));
    EXPECT_TRUE(records.contains("0182csv"));
    EXPECT_EQ(prompts.Texts().last(), QString("导出成功！"));
    EXPECT_EQ(KVR::GetLastOpenFilePath(), dir.path());

    const QString missing = dir.filePath("no/such/folder/p.csv");
    prompts.SetReply([&](const KVR::KVRPromptRequest& request) {
        return request.kind == KVR::KVRPromptRequest::SaveFile ? QVariant(missing) : QVariant(QMessageBox::Ok);
    });
    prompts.Clear();
    dialog->SlotOutPutOperate();
    EXPECT_EQ(prompts.Texts().last(), QString("保存失败！"));
    EXPECT_FALSE(QFile::exists(missing));
    // A failed export must leave nothing behind. The listing would reveal folders created on the
    // way or a hidden temporary file.
    EXPECT_TRUE(QDir(dir.filePath("no")).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden).isEmpty());
}

TEST_F(ProfileDialog, AnEmptyTableExportsTheHeaderOnly)
{
    KVRProfileAnalysisDialog* dialog = Open(0.0);
    ASSERT_EQ(dialog->GetTable()->rowCount(), 0);
    // This name already ends in .csv and must be used as it is, without a second suffix.
    const QString path = dir.filePath("empty.csv");
    prompts.SetReply([&](const KVR::KVRPromptRequest& request) {
        return request.kind == KVR::KVRPromptRequest::SaveFile ? QVariant(path) : QVariant(QMessageBox::Ok);
    });
    dialog->SlotOutPutOperate();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("Distance,Longitude,Latitude,Elevation,\n"));
}

// Everything that closing should reset is first given a value of its own: the overlay's line, the
// selection, the pending drawing and the tool mode. Without that, the checks would pass even if
// closing did nothing.
TEST_F(ProfileDialog, ClosingClearsTheLineAndEndsTheOperation)
{
    KVRProfileAnalysisDialog* dialog = Open(6.0);
    QList<bool> gui;
    QObject::connect(dialog, &KVRProfileAnalysisDialog::SignalSetGUIEnabled, [&gui](bool on) { gui << on; });
    EKC::EKInteractionOverlay& overlay = scene->GetInteraction()->GetOverlay();
    overlay.Set(EKC::EKInteractionOverlay::TRACK_POLYLINE, OperateTest::MakePolyline());
    EKC::EKFeature* feature = SelectNew(OperateTest::MakePolyline());
    scene->GetRenderArgs()->GetRenderSelection()->AddFeature(feature, 1);
    engine.pendingDrawKind = 10;
    engine.toolMode = 2;
    dialog->show();
    dialog->close();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(overlay.Get(EKC::EKInteractionOverlay::TRACK_POLYLINE), nullptr);
    EXPECT_EQ(scene->GetRenderArgs()->GetRenderSelection()->GetCount(), 0);
    EXPECT_EQ(engine.pendingDrawKind, 0);
    EXPECT_EQ(engine.toolMode, 0);
    // The interface is enabled again exactly once.
    EXPECT_EQ(gui, QList<bool>{true});
}

TEST_F(ProfileDialog, EachCadPressOpensItsOwnDialogWithTheRows)
{
    KVRProfileAnalysisDialog* dialog = Open(6.0);
    dialog->GetStepEdit()->setText("2.5");
    // No SlotReAnalysis() call comes before this, so the press itself has to work with the new
    // step of 2.5, which gives the three samples checked below.
    dialog->SlotGenerateCADCmd();
    dialog->SlotGenerateCADCmd();
    // Two presses must give two separate dialogs; reusing the first would leave only one child
    // here.
    const QList<KVR::KVRGenerateCADCmdDialog*> cads = dialog->findChildren<KVR::KVRGenerateCADCmdDialog*>();
    ASSERT_EQ(cads.size(), 2);
    for (KVR::KVRGenerateCADCmdDialog* cad : cads) {
        EXPECT_FALSE(cad->isModal());
        ASSERT_EQ(cad->GetSamples().size(), 3);
        EXPECT_EQ(cad->GetSamples()[1].distance, 2.5);
        EXPECT_EQ(cad->GetSamples()[1].elevation, 15.2);
        EXPECT_EQ(cad->GetSamples()[0].longitude, 10.0);
    }
    // One record from opening and one from each press.
    EXPECT_EQ(records, (QStringList{"0112", "0112", "0112"}));
}
