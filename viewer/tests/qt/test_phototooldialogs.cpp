// The four photo tool dialogs driven as a user drives them: folders and files chosen through
// scripted prompts, the photo model working on its own thread, results read back from disk.
#include "enginefixture.h"

#include "ekglobe3dscene.h"

#include "dialog/kvrgenerategpspicdialog.h"
#include "dialog/kvrgetpicgpsinfodialog.h"
#include "dialog/kvrpicmatchtrackdialog.h"
#include "dialog/kvrwritegpsinfotopicdialog.h"
#include "model/kvrpicmodel.h"
#include "widget/kvrcheckbox.h"
#include "widget/kvrcombobox.h"
#include "widget/kvrenteredlineedit.h"
#include "widget/kvrprogressbar.h"

#include "dialogprobe.h"
#include "photofiles.h"
#include "scriptedprompts.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThread>

#include <quazip.h>
#include <quazipfile.h>

#include <functional>

using namespace KVR;

namespace {

// A file that cannot be opened and an empty file both come back as an empty array, so a comparison
// of two reads says nothing about whether the file exists.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Any failure, be it no archive or no entry of that name, gives an empty array, so a contains()
// check on the result fails instead of the read crashing.
QByteArray KmzEntry(const QString& kmz, const QString& name)
{
    QuaZip zip(kmz);
    if (!zip.open(QuaZip::mdUnzip) || !zip.setCurrentFile(name))
        return QByteArray();
    // QuaZipFile reads the entry made current by setCurrentFile above. It is declared after the
    // archive it points to, so it is destroyed first.
    QuaZipFile file(&zip);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A GPX track point; the photo time it matches is eight hours later.
QByteArray TrackPoint(const char* lat, const char* lon, const char* utc)
{
    // Latitude comes first here, while WritePhoto takes longitude first. For example,
    // 2024-05-01T00:00:10Z pairs with a photo stamped 2024:05:01 08:00:10.
    return QByteArray("<trkpt lat=\"") + lat + "\" lon=\"" + lon + "\"><ele>30</ele><time>" + utc + "</time></trkpt>";
}

// Gives each test its own photo folder and output paths inside one temporary directory, which goes
// with the fixture, and scripted answers in place of user prompts.
class PhotoToolDialogs : public EngineTest::SceneTest
{
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        QDir().mkpath(Photos());
    }

    QString Photos() const { return m_dir.filePath("photos"); }
    QString Photo(const QString& name) const { return Photos() + "/" + name; }
    QString Out(const QString& name) const { return m_dir.filePath(name); }

    // Answers every chooser with the path of its kind and every question with the button text.
    void Answer(const QString& folder, const QString& file, const QString& button = QStringLiteral("确定"))
    {
        // The paths are captured by value because the dialogs ask after Answer has returned.
        // Prompt kinds not listed get an invalid QVariant.
        m_prompts.SetReply([=](const KVRPromptRequest& request) -> QVariant {
            switch (request.kind) {
            case KVRPromptRequest::Folder: return folder;
            case KVRPromptRequest::OpenFile:
            case KVRPromptRequest::SaveFile: return file;
            case KVRPromptRequest::Question: return button;
            default: return QVariant();
            }
        });
    }

    template <typename Dialog>
    Dialog* Open()
    {
        // There is no parent and the fixture does not own the dialog. A test ends it by closing
        // it, or waits on a QPointer for it to delete itself after a finished build.
        auto* dialog = new Dialog(&engine, nullptr);
        dialog->show();
        return dialog;
    }

    static QTableWidget* Table(QWidget* dialog, int index = 0)
    {
        // The index follows the order of findChildren, so it depends on how the dialog creates its
        // tables; value() gives null when there is no such table. In the position writing dialog,
        // index 1 is the POS table.
        return dialog->findChildren<QTableWidget*>().value(index);
    }
    static QString ProgressText(QWidget* dialog) { return dialog->findChild<KVRProgressBar*>()->format(); }
    // Also true before any work has begun, so waiting on it means something only after a slot that
    // has started the thread by the time it returns.
    static bool Idle(KVRPhotoToolDialog* dialog) { return !dialog->GetThread()->isRunning(); }

    // Chooses the folder through the dialog's slot and waits for the scan's summary.
    template <typename Dialog>
    void Scan(Dialog* dialog, const QString& folder)
    {
        // This replaces the scripted reply, so a test that needs a file path or a button answer
        // has to call Answer again after Scan.
        Answer(folder, QString());
        dialog->SlotGetPicDir();
        ASSERT_TRUE(WaitUntil([&] { return Idle(dialog); }));
    }

    // The label must match exactly, and callers use the result without a null check, so a changed
    // label in a dialog has to be changed in the tests too.
    static KVRCheckBox* Check(QWidget* dialog, const QString& text)
    {
        for (KVRCheckBox* box : dialog->findChildren<KVRCheckBox*>())
            if (box->text() == text)
                return box;
        return nullptr;
    }

    // Closes the dialog and waits until its model and thread are gone.
    static void CloseAndRelease(KVRPhotoToolDialog* dialog)
    {
        // Both pointers are fetched before close(), since the dialog may be destroyed by the time
        // the wait begins. A QPointer turns null when its object is destroyed, so the wait proves
        // deletion and not just a stopped thread.
        QPointer<KVRPicModel> model = dialog->GetModel();
        QPointer<QThread> thread = dialog->GetThread();
        dialog->close();
        RunDeferredDeletes();
        EXPECT_TRUE(WaitUntil([&] { return model.isNull() && thread.isNull(); }));
    }

    QTemporaryDir m_dir;
    ScriptedPrompts m_prompts;
};

// Three photos have a position and two have none, so the table gets three rows. The comma in one
// file name is there to force quoting in the CSV.
TEST_F(PhotoToolDialogs, ExtractionListsPlacedPhotosAndWritesAQuotedCsv)
{
    WritePhoto(Photo("north.jpg"), "2024:05:01 08:00:00", "116.25", "39.5");
    WritePhoto(Photo("south.jpg"), "2024:05:01 08:00:10", "151.2", "-33.875");
    WritePhoto(Photo("a,b.jpg"), "2024:05:01 08:00:20", "10", "20");
    WritePhoto(Photo("plain1.jpg"));
    WritePhoto(Photo("plain2.jpg"));
    auto* dialog = Open<KVRGetPicGPSInfoDialog>();
    QSignalSpy records(dialog, &KVRBaseDialog::SignalRecordUserOperation);

    Scan(dialog, Photos());
    EXPECT_EQ(Table(dialog)->rowCount(), 3);
    // The counts cover the whole folder: 5 photos, of which plain1.jpg and plain2.jpg have no
    // position.
    EXPECT_EQ(ProgressText(dialog), QStringLiteral("该文件夹下共有5张照片，其中2张未能成功识别！"));

    const QString csv = Out("gps.csv");
    // The save path is taken from the scripted reply, so it has to be set before the slot asks for
    // it.
    Answer(QString(), csv);
    dialog->SlotGetSaveDir();
    FindButton(dialog, QStringLiteral("提取"))->click();
    EXPECT_EQ(m_prompts.Texts().last(), QStringLiteral("提取成功！"));
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0][0].toString(), QStringLiteral("0090"));

    const QList<QByteArray> lines = ReadFile(csv).split('\n');
    ASSERT_EQ(lines.size(), 5); // four lines and the empty rest after the last line end
    // Splitting at the line feed leaves the carriage return of each CRLF at the end of its piece.
    EXPECT_EQ(QString::fromUtf8(lines[0]), QStringLiteral("名称,经度,纬度,高度,路径\r"));
    for (int i = 1; i < 4; ++i)
        EXPECT_TRUE(lines[i].endsWith('\r')) << lines[i].constData();
    // The rows are looked for anywhere in the file, so the test does not depend on the order in
    // which the folder was scanned.
    const QByteArray all = ReadFile(csv);
    // Coordinates have ten decimals and the height two. No height is passed to WritePhoto in this
    // test, so 12.50 comes from its default.
    EXPECT_TRUE(all.contains("south.jpg,151.2000000000,-33.8750000000,12.50," + Photo("south.jpg").toUtf8() + "\r\n"));
    // Quotes go around the fields that contain a comma, here the name and the path, while the
    // numbers between them stay bare.
    EXPECT_TRUE(all.contains("\"a,b.jpg\",10.0000000000,20.0000000000,12.50,\"" + Photo("a,b.jpg").toUtf8() + "\"\r\n"));
    CloseAndRelease(dialog);
}

TEST_F(PhotoToolDialogs, ExtractionRefusesWithoutRowsOrAWritablePath)
{
    WritePhoto(Photo("placed.jpg"), QString(), "116", "40");
    auto* dialog = Open<KVRGetPicGPSInfoDialog>();
    QSignalSpy records(dialog, &KVRBaseDialog::SignalRecordUserOperation);

    // Nothing has been scanned yet, so the table is empty and the extraction is refused.
    dialog->SlotGenerateGPSPic();
    EXPECT_EQ(m_prompts.Texts().last(), QStringLiteral("没有待提取的数据"));

    Scan(dialog, Photos());
    // The folder missing/folder does not exist, so the CSV cannot be created although there is a
    // row to write.
    Answer(QString(), Out("missing/folder/gps.csv"));
    dialog->SlotGetSaveDir();
    dialog->SlotGenerateGPSPic();
    EXPECT_EQ(m_prompts.Texts().last(), QStringLiteral("保存失败！"));
    // Neither refusal may count as a user operation; the successful extraction in the test above
    // records one.
    EXPECT_TRUE(records.isEmpty());
    CloseAndRelease(dialog);
}

TEST_F(PhotoToolDialogs, EveryDialogSaysWhenTheFolderHoldsNoPhotos)
{
    const QString empty = Out("empty");
    QDir().mkpath(empty);
    // Each opener returns its dialog as the common base type, so one loop can drive all four
    // classes.
    const std::function<KVRPhotoToolDialog*()> opens[] = {
        [this] { return Open<KVRGetPicGPSInfoDialog>(); }, [this] { return Open<KVRGenerateGPSPicDialog>(); },
        [this] { return Open<KVRPicMatchTrackDialog>(); }, [this] { return Open<KVRWriteGPSInfoToPicDialog>(); }};
    for (const auto& open : opens) {
        KVRPhotoToolDialog* dialog = open();
        // Clearing the texts keeps the message of the previous dialog from satisfying the wait for
        // this one.
        m_prompts.Clear();
        Answer(empty, QString());
        // The slot is looked up by name at run time because the loop has only the base pointer.
        // Renaming it in a dialog would still compile, and the wait below would then fail.
        QMetaObject::invokeMethod(dialog, "SlotGetPicDir");
        EXPECT_TRUE(WaitUntil([&] { return m_prompts.Texts().contains(QStringLiteral("该文件夹下没有照片！")); }))
            << dialog->metaObject()->className();
        EXPECT_FALSE(dialog->GetThread()->isRunning());
        EXPECT_FALSE(dialog->isModal());
        CloseAndRelease(dialog);
    }
}

// Leaves a dialog ready to build: three placed photos scanned and the KMZ path chosen, so a test
// can go straight to the build.
class PhotoTrackDialog : public PhotoToolDialogs
{
protected:
    void SetUp() override
    {
        PhotoToolDialogs::SetUp();
        // The photos are one second and 0.01 degrees of longitude apart: p0.jpg at 116, p1.jpg at
        // 116.01 and p2.jpg at 116.02, all on latitude 40.
        for (int i = 0; i < 3; ++i)
            WritePhoto(Photo(QString("p%1.jpg").arg(i)), QString("2024:05:01 08:00:0%1").arg(i),
                       QString::number(116 + i * 0.01), "40");
        m_dialog = Open<KVRGenerateGPSPicDialog>();
        Scan(m_dialog, Photos());
        Answer(QString(), Kmz());
        m_dialog->SlotGetSaveDir();
    }

    QString Kmz() const { return Out("track.kmz"); }
    // Folders beside the KMZ that a build made.
    QStringList TempFolders() const
    {
        // Build folders are recognised by a leading digit in the name, which leaves out the photos
        // folder beside them.
        return QDir(m_dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).filter(QRegExp("^\\d"));
    }

    KVRGenerateGPSPicDialog* m_dialog = nullptr;
};

TEST_F(PhotoTrackDialog, BuildWithAbsoluteAltitudeOffersToLoadTheKmz)
{
    for (const char* answer : {"确定", "取消"}) {
        SCOPED_TRACE(answer);
        // SetUp opened the dialog for the first round. It deletes itself after the build, so the
        // second round needs a new one with the same preparation.
        if (!m_dialog) {
            m_dialog = Open<KVRGenerateGPSPicDialog>();
            Scan(m_dialog, Photos());
            Answer(QString(), Kmz());
            m_dialog->SlotGetSaveDir();
        }
        // Without this, the KMZ of the first round could satisfy the check on doc.kml in the
        // second.
        QFile::remove(Kmz());
        // The dialog deletes itself once the build is over, which leaves m_dialog dangling; the
        // QPointer shows when that has happened.
        QPointer<KVRGenerateGPSPicDialog> dialog = m_dialog;
        QSignalSpy build(dialog.data(), &KVRGenerateGPSPicDialog::SignalGenerateMarker);
        QSignalSpy layers(dialog.data(), &KVRBaseDialog::SignalAddLayerToScene);
        QSignalSpy records(dialog.data(), &KVRBaseDialog::SignalRecordUserOperation);
        Answer(QString(), Kmz(), QString::fromUtf8(answer));

        FindButton(dialog, QStringLiteral("生成"))->click();
        // No wait is needed: this dialog emits the signal during the click. The matching dialog
        // emits it later, once the track has been matched.
        ASSERT_EQ(build.size(), 1);
        const auto parameter = build[0][2].value<GenerateTrackParameter>();
        // These are the settings of an untouched dialog: absolute altitude on, and position
        // writing, thumbnails, track line and packing off.
        EXPECT_FALSE(parameter.bWriteGPS);
        EXPECT_TRUE(parameter.bAbsoluteAltitude);
        EXPECT_FALSE(parameter.bThumbnail || parameter.bTrackLine || parameter.bPackPhotos);
        EXPECT_EQ(records.value(0).value(0).toString(), QStringLiteral("0088"));

        RunDeferredDeletes();
        ASSERT_TRUE(WaitUntil([&] { return dialog.isNull(); }));
        EXPECT_TRUE(m_prompts.Texts().contains(QStringLiteral("GPS照片轨迹生成成功，是否预览生成结果？")));
        EXPECT_TRUE(KmzEntry(Kmz(), "doc.kml").contains("<altitudeMode>absolute</altitudeMode>"));
        // The KMZ is written whichever button is chosen; the answer decides whether its path is
        // also sent to the scene as a layer.
        if (QByteArray(answer) == "确定") {
            ASSERT_EQ(layers.size(), 1);
            EXPECT_EQ(layers[0][0].toStringList(), QStringList{Kmz()});
        } else {
            EXPECT_TRUE(layers.isEmpty());
        }
        m_dialog = nullptr;
    }
}

TEST_F(PhotoTrackDialog, ClosingDuringTheBuildAbandonsItOrLetsItFinish)
{
    // "继续退出": no KMZ, no temporary folder once the thread has finished, model and thread gone.
    Answer(QString(), Kmz(), QStringLiteral("继续退出"));
    m_dialog->SlotGenerateGPSPic();
    // The question about leaving comes up while the build is running, so a build that had already
    // finished would make the rest of this case meaningless.
    ASSERT_TRUE(m_dialog->GetThread()->isRunning());
    QPointer<KVRPicModel> model = m_dialog->GetModel();
    QPointer<QThread> thread = m_dialog->GetThread();
    m_dialog->close();
    RunDeferredDeletes();
    ASSERT_TRUE(WaitUntil([&] { return model.isNull() && thread.isNull(); }));
    EXPECT_FALSE(QFile::exists(Kmz()));
    EXPECT_TRUE(TempFolders().isEmpty()) << TempFolders().join(",").toStdString();

    // "取消": the dialog stays and the build goes on to its KMZ.
    m_dialog = Open<KVRGenerateGPSPicDialog>();
    Scan(m_dialog, Photos());
    Answer(QString(), Kmz(), QStringLiteral("取消"));
    m_dialog->SlotGetSaveDir();
    QPointer<KVRGenerateGPSPicDialog> dialog = m_dialog;
    dialog->SlotGenerateGPSPic();
    // The one scripted button serves twice: it refuses the close now, and later it declines the
    // preview offered when the build ends.
    dialog->close();
    EXPECT_TRUE(dialog->isVisible());
    RunDeferredDeletes();
    // Nobody closes the dialog a second time; it goes away by itself after the finished build.
    ASSERT_TRUE(WaitUntil([&] { return dialog.isNull(); }));
    EXPECT_TRUE(QFile::exists(Kmz()));
}

// One photo has a time but no position and the other has neither. Both count as lacking
// coordinates, hence 2 of 2, and a time alone gives nothing to build.
TEST_F(PhotoToolDialogs, TrackDialogWithoutPlacedPhotosHasNothingToBuild)
{
    WritePhoto(Photo("a.jpg"), "2024:05:01 08:00:00");
    WritePhoto(Photo("b.jpg"));
    auto* dialog = Open<KVRGenerateGPSPicDialog>();
    Scan(dialog, Photos());
    EXPECT_EQ(ProgressText(dialog), QStringLiteral("该文件夹下共有2张照片，其中2张照片不含坐标！"));
    dialog->SlotGenerateGPSPic();
    EXPECT_EQ(m_prompts.Texts().last(), QStringLiteral("没有生成轨迹的数据！"));
    CloseAndRelease(dialog);
}

// Supplies a track of two points, 10 seconds and 0.1 degrees apart on both axes, against which the
// tests place their photos by time.
class PhotoMatchDialog : public PhotoToolDialogs
{
protected:
    void SetUp() override
    {
        PhotoToolDialogs::SetUp();
        m_gpx = Out("track.gpx");
        QFile gpx(m_gpx);
        ASSERT_TRUE(gpx.open(QIODevice::WriteOnly));
        // Photos stamped 08:00:00 and 08:00:10 fall exactly on these two points.
        gpx.write("<?xml version=\"1.0\"?><gpx version=\"1.1\"><trk><trkseg>" +
                  TrackPoint("40.0", "116.0", "2024-05-01T00:00:00Z") +
                  TrackPoint("40.1", "116.1", "2024-05-01T00:00:10Z") + "</trkseg></trk></gpx>");
    }

    // The GPX chosen (which rescans a chosen folder) and the KMZ path set.
    void ChooseGpxAndKmz(KVRPicMatchTrackDialog* dialog)
    {
        Answer(QString(), m_gpx);
        dialog->SlotGetGPXDir();
        // A rescan runs on the dialog's thread and has to end before the table is read or a build
        // started. With no folder chosen, the thread is idle already.
        ASSERT_TRUE(WaitUntil([&] { return Idle(dialog); }));
        Answer(QString(), Kmz());
        dialog->SlotGetSaveDir();
    }

    QString Kmz() const { return Out("matched.kmz"); }
    QString m_gpx;
};

TEST_F(PhotoMatchDialog, ChoosingTheGpxRescansAChosenFolderOnly)
{
    WritePhoto(Photo("a.jpg"), "2024:05:01 08:00:00");
    WritePhoto(Photo("b.jpg"), "2024:05:01 08:00:05");
    auto* dialog = Open<KVRPicMatchTrackDialog>();

    // With no folder chosen there is nothing to rescan, so the thread stays stopped and the table
    // empty.
    Answer(QString(), m_gpx);
    dialog->SlotGetGPXDir();
    EXPECT_FALSE(dialog->GetThread()->isRunning());
    EXPECT_EQ(Table(dialog)->rowCount(), 0);

    Scan(dialog, Photos());
    EXPECT_EQ(Table(dialog)->rowCount(), 2);
    // Deleting a photo between the scan and the choice of the GPX makes the rescan visible: the
    // table drops from two rows to one.
    QFile::remove(Photo("b.jpg"));
    ChooseGpxAndKmz(dialog);
    ASSERT_EQ(Table(dialog)->rowCount(), 1);
    // Column 1 of the photo table holds the file name.
    EXPECT_EQ(Table(dialog)->item(0, 1)->text(), QStringLiteral("a.jpg"));
    CloseAndRelease(dialog);
}

TEST_F(PhotoMatchDialog, ThresholdDecidesWhichPhotosArePlaced)
{
    // a.jpg is on a track second, b.jpg 5 s between two points, c.jpg 200 s after the last one.
    WritePhoto(Photo("a.jpg"), "2024:05:01 08:00:00");
    WritePhoto(Photo("b.jpg"), "2024:05:01 08:00:05");
    WritePhoto(Photo("c.jpg"), "2024:05:01 08:03:30");
    // The threshold is compared inclusively: c.jpg, 200 s from the nearest point, is left out at
    // 150 and placed at exactly 200.
    const struct {
        const char* threshold;
        QStringList placed;
    } cases[] = {{"", {"a.jpg"}}, {"150", {"a.jpg", "b.jpg"}}, {"200", {"a.jpg", "b.jpg", "c.jpg"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.threshold);
        auto* dialog = Open<KVRPicMatchTrackDialog>();
        QPointer<KVRPicMatchTrackDialog> guard = dialog;
        Scan(dialog, Photos());
        ChooseGpxAndKmz(dialog);
        // The threshold field is found as the last line edit in the dialog, so adding another one
        // after it would break this.
        dialog->findChildren<KVREnteredLineEdit*>().last()->setText(c.threshold);
        QSignalSpy build(dialog, &KVRPicMatchTrackDialog::SignalGenerateMarker);
        Check(dialog, QStringLiteral("经纬度信息写入照片"))->setChecked(false);
        // Declines the preview and gives every other prompt an invalid answer, since the paths
        // have already been chosen.
        m_prompts.SetReply([](const KVRPromptRequest& request) {
            return request.kind == KVRPromptRequest::Question ? QVariant(QStringLiteral("取消")) : QVariant();
        });
        dialog->SlotGenerateGPSPic();
        // The signal comes after the matching, so it has to be waited for. Its second argument
        // carries the photos that were placed.
        ASSERT_TRUE(WaitUntil([&] { return build.size() == 1; }));
        QStringList placed;
        for (const KVRPicInfo& pic : build[0][1].value<QList<KVRPicInfo>>())
            placed << pic.strName;
        // The test is about which photos were placed, so the order in the signal is evened out
        // before comparing.
        placed.sort();
        EXPECT_EQ(placed, c.placed);
        RunDeferredDeletes();
        ASSERT_TRUE(WaitUntil([&] { return guard.isNull(); })) << m_prompts.Texts().join("|").toStdString();
    }
}

// The first two photos fall on the two track points and the third has no time to match by, which
// gives the 3 photos and 2 matches in the final message.
TEST_F(PhotoMatchDialog, MatchedBuildKeepsPhotosUntouchedWhenNotWritingAndReportsCounts)
{
    WritePhoto(Photo("a.jpg"), "2024:05:01 08:00:00");
    WritePhoto(Photo("b.jpg"), "2024:05:01 08:00:10");
    WritePhoto(Photo("untimed.jpg"));
    // Kept so that the whole file, not just its position tags, can be compared after the build.
    const QByteArray before = ReadFile(Photo("a.jpg"));
    auto* dialog = Open<KVRPicMatchTrackDialog>();
    QSignalSpy layers(dialog, &KVRBaseDialog::SignalAddLayerToScene);
    QSignalSpy records(dialog, &KVRBaseDialog::SignalRecordUserOperation);
    Scan(dialog, Photos());
    EXPECT_EQ(ProgressText(dialog), QStringLiteral("该文件夹下共有3张照片,其中1张照片不含时间！"));
    ChooseGpxAndKmz(dialog);
    Check(dialog, QStringLiteral("经纬度信息写入照片"))->setChecked(false);

    QPointer<KVRPicMatchTrackDialog> guard = dialog;
    Answer(QString(), Kmz(), QStringLiteral("确定"));
    FindButton(dialog, QStringLiteral("生成"))->click();
    // The operation is recorded during the click, before the result of the build is known.
    EXPECT_EQ(records.value(0).value(0).toString(), QStringLiteral("0089"));
    RunDeferredDeletes();
    ASSERT_TRUE(WaitUntil([&] { return guard.isNull(); }));
    EXPECT_TRUE(m_prompts.Texts().contains(
        QStringLiteral("照片轨迹匹配成功！共有3张照片，其中2张照片匹配到轨迹点。是否预览匹配结果？")));
    ASSERT_EQ(layers.size(), 1);
    EXPECT_EQ(layers[0][0].toStringList(), QStringList{Kmz()});
    EXPECT_EQ(ReadFile(Photo("a.jpg")), before);
    // The first point lies at 116.0 and the second at 116.1, so this text shows that b.jpg was
    // placed on the second.
    EXPECT_TRUE(KmzEntry(Kmz(), "doc.kml").contains("116.1"));
}

// The photo is a month later than the track. Unlike a finished build, a failed match must leave
// the dialog open and usable.
TEST_F(PhotoMatchDialog, TrackThatMatchesNothingLeavesTheDialogReady)
{
    WritePhoto(Photo("late.jpg"), "2024:06:01 08:00:00");
    auto* dialog = Open<KVRPicMatchTrackDialog>();
    Scan(dialog, Photos());
    ChooseGpxAndKmz(dialog);
    dialog->SlotGenerateGPSPic();
    ASSERT_TRUE(WaitUntil([&] { return ProgressText(dialog) == QStringLiteral("没有匹配的照片"); }));
    // Waited for separately, because the message can appear before the thread has stopped.
    EXPECT_TRUE(WaitUntil([&] { return Idle(dialog); }));
    EXPECT_TRUE(FindButton(dialog, QStringLiteral("生成"))->isEnabled());
    EXPECT_FALSE(QFile::exists(Kmz()));
    CloseAndRelease(dialog);
}

// Has no SetUp of its own: each test writes its photos and sets m_dialog before using the helpers,
// which all work on that dialog except Read.
class WritePositionsDialog : public PhotoToolDialogs
{
protected:
    // A POS file of the lines given, read into the dialog.
    void LoadPos(const QByteArray& lines)
    {
        m_pos = Out("pos.csv");
        QFile file(m_pos);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(lines);
        file.close();
        // The bytes are read back after the file is closed, so they are what is on disk. The tests
        // compare them at the end to show that the dialog left its source file alone.
        m_posBytes = ReadFile(m_pos);
        Answer(QString(), m_pos);
        m_dialog->SlotGetPosDir();
    }

    // Combo boxes in the order name, longitude, latitude, height; -1 leaves one unchosen.
    void ChooseColumns(int name, int lon, int lat, int height)
    {
        // The boxes are told apart by their order in findChildren alone, so the dialog has to keep
        // creating them in that order.
        const QList<KVRComboBox*> combos = m_dialog->findChildren<KVRComboBox*>();
        const int choices[] = {name, lon, lat, height};
        for (int i = 0; i < 4; ++i)
            combos[i]->setCurrentIndex(choices[i]);
    }

    // Writes and waits for the end of the write loop.
    void Write()
    {
        // The completion text of an earlier write would otherwise end the wait at once.
        m_prompts.Clear();
        FindButton(m_dialog, QStringLiteral("一键写入"))->click();
        ASSERT_TRUE(WaitUntil([&] { return m_prompts.Texts().contains(QStringLiteral("GPS写入照片完成")); }));
    }

    static KVRPicInfo Read(const QString& path)
    {
        // Reads the tags back from the photo on disk, so the checks do not rely on what the
        // dialog's table shows.
        KVRPicInfo info;
        info.strPath = path;
        KVRExiv2Tool::ReadImageGPSInfo(info);
        return info;
    }

    KVRWriteGPSInfoToPicDialog* m_dialog = nullptr;
    QString m_pos;
    QByteArray m_posBytes;
};

TEST_F(WritePositionsDialog, NameColumnPairsCaseBlindWithTheLastRowWinning)
{
    WritePhoto(Photo("DSC001.JPG"), QString(), "1", "2", "77");
    WritePhoto(Photo("DSC002.JPG"));
    m_dialog = Open<KVRWriteGPSInfoToPicDialog>();
    QSignalSpy records(m_dialog, &KVRBaseDialog::SignalRecordUserOperation);
    Scan(m_dialog, Photos());
    EXPECT_EQ(ProgressText(m_dialog), QStringLiteral("该文件夹下共有2张照片"));
    // Rows one and two both name DSC001.JPG, one without an extension and one with it in another
    // case. The later row decides, so the photo gets 111.5 and 31.25.
    LoadPos("dsc001,110.5,30.25\r\nDSC001.jpg,111.5,31.25\r\n DSC002 ,112.5,32.25\r\n");
    ASSERT_EQ(Table(m_dialog, 1)->rowCount(), 3);
    EXPECT_EQ(m_dialog->findChildren<KVRComboBox*>()[0]->currentText(), QStringLiteral("无"));

    // Name and longitude are chosen but latitude is not, and half a position is refused before
    // anything is written.
    ChooseColumns(0, 1, -1, -1);
    m_prompts.Clear();
    m_dialog->SlotWriteGPSToPic();
    EXPECT_EQ(m_prompts.Texts(), QStringList{QStringLiteral("请先选择经纬度所在列")});

    ChooseColumns(0, 1, 2, -1);
    Write();
    // The spy has been listening since before the refused attempt, so a count of one also shows
    // that the refusal was not recorded.
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0][0].toString(), QStringLiteral("0091"));
    const KVRPicInfo first = Read(Photo("DSC001.JPG"));
    EXPECT_EQ(first.strLongitude, QStringLiteral("111.5000000000"));
    EXPECT_EQ(first.strLatitude, QStringLiteral("31.2500000000"));
    EXPECT_EQ(first.strAltitude, QStringLiteral("77.00")); // no height column: the tag stays
    EXPECT_TRUE(Read(Photo("DSC002.JPG")).strLongitude.isEmpty()); // " DSC002 " is not trimmed

    m_dialog->close();
    EXPECT_EQ(ReadFile(m_pos), m_posBytes);
}

// Without a name column, rows and photos pair by position, which demands equal counts. The header
// line counts as a row, so 11 rows face 10 photos until it is deleted.
TEST_F(WritePositionsDialog, RowOrderNeedsOneRowAPhoto)
{
    for (int i = 0; i < 10; ++i)
        WritePhoto(Photo(QString("p%1.jpg").arg(i)));
    m_dialog = Open<KVRWriteGPSInfoToPicDialog>();
    Scan(m_dialog, Photos());
    QByteArray lines = "lon,lat,h\r\n";
    // Row i carries longitude 100 + i and height i, so a pairing that slips by one row shows up in
    // both values.
    for (int i = 0; i < 10; ++i)
        lines += QByteArray::number(100 + i) + ",20," + QByteArray::number(i) + "\r\n";
    LoadPos(lines);
    // The data has columns 0 to 2, so index 3 for the name chooses no data column.
    ChooseColumns(3, 0, 1, 2);

    m_prompts.Clear();
    m_dialog->SlotWriteGPSToPic();
    EXPECT_EQ(m_prompts.Texts(), QStringList{QStringLiteral("照片张数和经纬度行数不一致, 请修改pos文件！")});

    QTableWidget* pos = Table(m_dialog, 1);
    // SlotDeleteRow works on the current row, so the header row has to be made current first.
    pos->setCurrentCell(0, 0);
    m_dialog->SlotDeleteRow();
    Write();
    for (int i = 0; i < 10; ++i) {
        // The name is taken from the photo table because its row order is what the POS rows are
        // paired with; the order of the files on disk is not assumed.
        const QString name = Table(m_dialog)->item(i, 1)->text();
        const KVRPicInfo read = Read(Photo(name));
        EXPECT_EQ(read.strLongitude.toDouble(), 100 + i) << name.toStdString();
        EXPECT_EQ(read.strAltitude.toDouble(), i) << name.toStdString();
    }
    m_dialog->close();
    // The deleted header is gone from the table only; the POS file still holds it.
    EXPECT_EQ(ReadFile(m_pos), m_posBytes);
}

} // namespace
