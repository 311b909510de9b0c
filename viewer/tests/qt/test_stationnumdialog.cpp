// The chainage settings dialog: methods with their intervals and prefixes, the file it has the
// chainage tool write, what it reports, and the drawn track it clears on close.
#include "enginefixture.h"

#include "dialog/kvrstationnumsettingdialog.h"
#include "dialogprobe.h"
#include "ekgeopolyline3d.h"
#include "ekggrid.h"
#include "ekglobe3dscene.h"
#include "ekinteractionhandler.h"
#include "ekrenderargs.h"
#include "scriptedprompts.h"
#include "tool/kvrstationnumtool.h"
#include "urlopenrecorder.h"
#include "widget/kvrenteredlineedit.h"

#include <QComboBox>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

using KVR::KVRPromptRequest;
using KVR::KVRStationNumSettingDialog;

namespace {

// One emission of SignalRecordUserOperation. The comparison operator lets a whole list of records
// be checked in one expectation, including that there are no extra ones.
struct Record
{
    QString operation;
    QString status;
    QString target;
    bool operator==(const Record& o) const
    {
        return operation == o.operation && status == o.status && target == o.target;
    }
};

// Gives each test a dialog that is already wired to an engine and a line, and gathers the
// operations it reports. The dialog is driven through its child widgets, its slot and scripted
// answers to its prompts.
class StationNumDialogTest : public EngineTest::SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        // A constant height makes the profile independent of terrain data.
        scene->GetRenderArgs()->GetGGrid()->SetHeightProvider([](double, double) { return 50.0; });
        // 0.02 degrees of latitude is about 2.2 km, long enough for several stations at the 500 m
        // interval used below.
        const EKC::EKPoint3d points[] = {{116.0, 39.0, 0.0}, {116.0, 39.02, 0.0}};
        line.Make(points, 2);
        dialog = std::make_unique<KVRStationNumSettingDialog>();
        dialog->SetEngine(&engine);
        dialog->SetPolyline(&line, KVR::PolylineFromScene);
        QObject::connect(dialog.get(), &KVRStationNumSettingDialog::SignalRecordUserOperation,
                         [this](QString operation, QString status, QString target) {
                             records.append({operation, status, target});
                         });
    }
    // The tool's engine pointer is static, so without this it would outlast the engine of this
    // test and be seen by the next.
    void TearDown() override { KVR::KVRStationNumTool::m_pEngine = nullptr; }

    // The two boxes are told apart by their order among the dialog's children, method first and
    // interval second. Adding a combo box before them or reordering them breaks these helpers;
    // value() gives null when there are too few.
    QComboBox* MethodBox() const { return dialog->findChildren<QComboBox*>().value(0); }
    QComboBox* IntervalBox() const { return dialog->findChildren<QComboBox*>().value(1); }
    QString Prefix() const { return dialog->findChild<KVR::KVREnteredLineEdit*>()->text(); }
    // Also checks that each entry carries its own text as item data, so a caller sees a mismatch
    // between the two as a failure of its test.
    QStringList Intervals() const
    {
        QStringList texts;
        for (int i = 0; i < IntervalBox()->count(); ++i) {
            EXPECT_EQ(IntervalBox()->itemData(i).toString(), IntervalBox()->itemText(i));
            texts << IntervalBox()->itemText(i);
        }
        return texts;
    }

    // Generates into the answered path; the prompts' texts after the save dialog.
    QStringList Generate(const QVariant& answer)
    {
        // The save dialog gets the caller's answer and any other prompt is answered with Ok, so
        // SlotGenerate runs through without a user. An invalid QVariant as the answer stands for a
        // cancelled save dialog.
        ScriptedPrompts prompts([&](const KVRPromptRequest& request) {
            return request.kind == KVRPromptRequest::SaveFile ? answer : QVariant(QMessageBox::Ok);
        });
        dialog->SlotGenerate();
        QStringList texts;
        for (const KVRPromptRequest& request : prompts.Requests()) {
            if (request.kind == KVRPromptRequest::SaveFile) {
                EXPECT_EQ(request.title, QString("保存"));
                EXPECT_EQ(request.filter, QString("KML格式(*.kml);;Excel数据(*.csv)"));
                continue;
            }
            EXPECT_EQ(request.title, QString("提示"));
            EXPECT_EQ(request.standardButtons, QMessageBox::Ok);
            texts << request.text;
        }
        return texts;
    }

    // Returns an empty array when the file cannot be opened, so a missing file fails the content
    // checks of the caller.
    static QByteArray Read(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    // Declared before the dialog and so destroyed after it, because the dialog is given a pointer
    // to this line.
    EKC::EKGeoPolyline3D line;
    std::unique_ptr<KVRStationNumSettingDialog> dialog;
    QList<Record> records;
};

} // namespace

// Choosing a method refills the intervals, goes back to the first of them and replaces the prefix,
// even one the user typed.
TEST_F(StationNumDialogTest, EachMethodOffersItsIntervalsAndPrefix)
{
    EXPECT_EQ(dialog->windowTitle(), QString("桩号生成设置"));
    EXPECT_EQ(dialog->size(), QSize(270, 150));
    EXPECT_FALSE(dialog->isModal());
    EXPECT_EQ(MethodBox()->currentIndex(), 0);
    EXPECT_EQ(Intervals(), (QStringList{"1000", "2000", "5000"}));
    EXPECT_EQ(Prefix(), QString("K"));

    struct Case
    {
        const char* text;
        QStringList intervals;
        const char* prefix;
    };
    // Indexed by method number, so the rows must stay in the order of the method box.
    const Case cases[] = {
        {"公里标 (例:1)", {"1000", "2000", "5000"}, "K"},
        {"公里标统一位数 (例: 001)", {"1000", "2000", "5000"}, "K"},
        {"公里标+百米 (例: 1 + 100)", {"100", "200", "500"}, "K"},
        {"百米标 (例: 100)", {"100", "200", "500"}, "+"},
        {"十米标 (例: 20)", {"10", "20", "50"}, "+"},
        {"连续 (例: 1120)", {"1", "2", "5", "10", "20", "50", "100", "200", "500"}, ""},
    };
    ASSERT_EQ(MethodBox()->count(), 6);
    // Method 0 is current at the start, and setting a combo box to its current index emits no
    // change. Beginning with 3 and repeating none makes each step a real switch, and the mixed
    // order shows that the result does not depend on the previous method.
    for (int method : {3, 5, 0, 2, 1, 4}) {
        SCOPED_TRACE(method);
        dialog->findChild<KVR::KVREnteredLineEdit*>()->setText("typed");
        MethodBox()->setCurrentIndex(method);
        EXPECT_EQ(MethodBox()->itemText(method), QString::fromUtf8(cases[method].text));
        EXPECT_EQ(MethodBox()->itemData(method).toInt(), method);
        EXPECT_EQ(Intervals(), cases[method].intervals);
        EXPECT_EQ(IntervalBox()->currentIndex(), 0);
        EXPECT_EQ(Prefix(), QString::fromUtf8(cases[method].prefix));
    }
}

TEST_F(StationNumDialogTest, ACsvIsWrittenReportedAndItsFolderOpened)
{
    const QString path = dir.filePath("road.csv");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // Must be gone afterwards: the first line read back has to be the header, so the file is
        // replaced and not appended to.
        old.write("old contents\n");
    }
    MethodBox()->setCurrentIndex(5);
    // Has to follow the method choice, since switching the method refills this box; 500 is not
    // among the intervals of method 0.
    IntervalBox()->setCurrentIndex(IntervalBox()->findText("500"));
    // In place before generating, so that the request to open the folder is caught here.
    UrlOpenRecorder opened("file");
    EXPECT_EQ(Generate(path), QStringList{"文件保存成功!"});
    const QList<QByteArray> lines = Read(path).split('\n');
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[0], "Name,Distance,Longitude,Latitude,Elevation,");
    // Method 5 has an empty prefix and names a station by its full distance, so name and distance
    // are the same text.
    EXPECT_TRUE(lines[1].startsWith("0,0,116,39,")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith("500,500,")) << lines[2].toStdString();
    EXPECT_EQ(opened.Opened(), QList<QUrl>{QUrl::fromLocalFile(dir.path())});
    // The target of the record is the extension of the file, and the status stays empty.
    EXPECT_EQ(records, (QList<Record>{{"0224", "", "csv"}}));
}

// The format is chosen without regard to case, while the record keeps the extension as it was
// typed.
TEST_F(StationNumDialogTest, AnUpperCaseKmlNameIsWrittenAsKml)
{
    const QString path = dir.filePath("road.KML");
    UrlOpenRecorder opened("file");
    EXPECT_EQ(Generate(path), QStringList{"文件保存成功!"});
    const QByteArray kml = Read(path);
    EXPECT_TRUE(kml.contains("<kml")) << kml.left(200).toStdString();
    // The settings are untouched, so this is method 0 with prefix K, whose first station at 0 m is
    // K0.
    EXPECT_TRUE(kml.contains("K0")) << kml.left(400).toStdString();
    EXPECT_EQ(records, (QList<Record>{{"0224", "", "KML"}}));
}

// Two ways to fail: no engine to build the profile with, and a path that cannot be created. Both
// give the same message, open no folder and are still recorded as an operation.
TEST_F(StationNumDialogTest, AFailedWriteIsReportedAndTheOldFileIsGone)
{
    // A path below this file can never be created, because a regular file cannot act as a folder.
    QFile regular(dir.filePath("plain"));
    ASSERT_TRUE(regular.open(QIODevice::WriteOnly));
    regular.close();
    const QString old = dir.filePath("old.csv");
    {
        QFile file(old);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old\n");
    }
    struct Case
    {
        const char* name;
        QString path;
        bool engine;
        const char* suffix;
    };
    const Case cases[] = {
        {"no engine, existing file", old, false, "csv"},
        {"below a regular file", dir.filePath("plain/road.kml"), true, "kml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One dialog serves both cases, so the record of the first must not count in the second.
        records.clear();
        // Also puts the engine back for the second case after the first has taken it away.
        dialog->SetEngine(c.engine ? &engine : nullptr);
        UrlOpenRecorder opened("file");
        EXPECT_EQ(Generate(c.path), QStringList{"文件保存失败!"});
        // For the first case this means the earlier file was removed although no new one took its
        // place, so a stale file cannot pass for the new result.
        EXPECT_FALSE(QFile::exists(c.path));
        EXPECT_TRUE(opened.Opened().isEmpty());
        EXPECT_EQ(records, (QList<Record>{{"0224", "", QString::fromUtf8(c.suffix)}}));
    }
}

// A cancelled save dialog ends in a single hint. Unlike a failed write it is not recorded.
TEST_F(StationNumDialogTest, WithoutAPathNothingIsWrittenNorRecorded)
{
    EXPECT_EQ(Generate(QVariant()), QStringList{"请选择文件保存路径!"});
    EXPECT_TRUE(records.isEmpty());
}

// The user typed no extension, so the selected filter decides: road with the csv filter becomes
// road.csv.
TEST_F(StationNumDialogTest, ABareNameGetsTheChosenFiltersExtension)
{
    UrlOpenRecorder opened("file");
    EXPECT_EQ(Generate(ScriptedPrompts::SaveAnswer(dir.filePath("road"), "Excel数据(*.csv)")),
              QStringList{"文件保存成功!"});
    EXPECT_TRUE(Read(dir.filePath("road.csv")).startsWith("Name,"));
}

// Whether the overlay's track goes on closing depends on the source given with the line, not on
// the line itself: both rounds put the same kind of polyline in the overlay and hand it to the
// dialog.
TEST_F(StationNumDialogTest, ClosingClearsADrawnTrackButNotASelectedLine)
{
    EKC::EKInteractionOverlay& overlay = scene->GetInteraction()->GetOverlay();
    for (KVR::PolylineDataSource source : {KVR::PolylineFromScene, KVR::PolylineDrawn}) {
        SCOPED_TRACE(source);
        auto* track = new EKC::EKGeoPolyline3D();
        const EKC::EKPoint3d points[] = {{116.0, 39.0, 0.0}, {116.1, 39.0, 0.0}};
        track->Make(points, 2);
        overlay.Set(EKC::EKInteractionOverlay::TRACK_POLYLINE, track);
        auto* closing = new KVRStationNumSettingDialog();
        closing->SetEngine(&engine);
        closing->SetPolyline(track, source);
        closing->show();
        EXPECT_TRUE(closing->close());
        // Runs what closing left to deleteLater, so the overlay is examined in its final state.
        RunDeferredDeletes();
        // Compares two truth values: the track must be gone for a drawn line and still be there
        // for one from the scene.
        EXPECT_EQ(overlay.Get(EKC::EKInteractionOverlay::TRACK_POLYLINE) == nullptr, source == KVR::PolylineDrawn);
    }
}
