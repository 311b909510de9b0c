// The raster import and merge dialog: adding sources, their rows, the settings a run takes and
// the way a run is shown and closed.
#include "dataprocessfixture.h"

#include "ekbatchrasterimporter.h"
#include "ekrastermerge.h"

#include "tool/kvrlastopenfilepath.h"
#include "widget/kvrenteredlineedit.h"
#include "widget/kvrprogressbar.h"
#include "widget/kvrradiobutton.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>

#include <array>

using namespace DataProcessTest;
using KVR::KVRUpDataProgressBarThread;

namespace {

// Tests compare this as the entire message list, so a second warning for the same add fails just
// as a changed text does.
const char* const kInvalidData = "选择的数据当中包含无效数据，已自动过滤！";

// Copies the four bytes out as ints, so one comparison covers the whole colour, failures print as
// numbers, and a later reset of the shared merge object cannot change the result.
std::array<int, 4> MergeColour()
{
    const unsigned char* bytes = KVRUpDataProgressBarThread::RasterMerge().m_noValueBGRA;
    return {bytes[0], bytes[1], bytes[2], bytes[3]};
}

} // namespace

// Three of the four files must be skipped without a message: a.TIF for its upper case suffix,
// c.tif for lying one level down and notes.txt for its type. Only files that look like rasters but
// cannot be read lead to a warning, as the next test shows.
TEST_F(DataProcessTest, FolderAddsItsOwnFilesWithLowerCaseSuffixesOnly)
{
    folder = Path("folder");
    WriteRaster("folder/a.TIF");
    const QString b = WriteRaster("folder/b.tif");
    WriteRaster("folder/sub/c.tif");
    ASSERT_TRUE(GdalRasterTest::WriteText(Path("folder/notes.txt"), "not a raster"));
    Open(2);
    dialog->SlotAddFolder();
    EXPECT_EQ(Column(0), QStringList{b});
    EXPECT_TRUE(Messages().isEmpty());
    EXPECT_FALSE(dialog->GetMaxLevelEdit()->text().isEmpty());
    EXPECT_FALSE(dialog->GetMinLevelEdit()->text().isEmpty());
    // Comparing QDir objects rather than strings keeps a difference in how the same path is
    // spelled, such as a trailing separator, from failing the test.
    EXPECT_EQ(QDir(KVR::GetLastOpenFilePath()), QDir(folder));

    // An empty folder changes nothing.
    folder = Path("empty");
    ASSERT_TRUE(QDir().mkpath(folder));
    dialog->SlotAddFolder();
    EXPECT_EQ(Column(0), QStringList{b});
}

// The broken file stands between two good ones, so the test also shows that filtering does not
// stop the loop and that the remaining rows keep their order.
TEST_F(DataProcessTest, UnreadableFilesAreFilteredWithOneMessage)
{
    const QString good1 = WriteRaster("one.tif");
    const QString good2 = WriteRaster("two.tif");
    const QString broken = Path("broken.tif");
    // The file has a raster suffix and starts with the II* mark of a little-endian TIFF, so it can
    // only be refused by trying to open it, not by its name.
    ASSERT_TRUE(GdalRasterTest::WriteText(broken, "II*\0 no image here"));
    Open(0);
    // Hand-typed levels act as markers: 7 and 3 must survive the add below that filters a file,
    // while removing a row later must replace the 7.
    dialog->GetMaxLevelEdit()->setText("7");
    dialog->GetMinLevelEdit()->setText("3");
    AddFiles({good1, broken, good2});
    EXPECT_EQ(Column(0), (QStringList{good1, good2}));
    EXPECT_EQ(Messages(), QStringList{kInvalidData});
    EXPECT_EQ(prompts.Requests().last().buttons, QStringList{"知道了"});
    EXPECT_EQ(prompts.Requests().last().title, "提示");
    EXPECT_EQ(dialog->GetMaxLevelEdit()->text(), "7");
    EXPECT_EQ(dialog->GetMinLevelEdit()->text(), "3");
    // The source list is static and separate from the table, so its count is checked next to the
    // rows; the two must stay in step through adds and removals.
    EXPECT_EQ(KVRUpDataProgressBarThread::SourceList().GetCount(), 2);

    // A file no plug-in serves is refused the same way.
    prompts.Clear();
    const QString unknown = Path("table.xyz");
    ASSERT_TRUE(GdalRasterTest::WriteText(unknown, "1 2 3"));
    AddFiles({unknown});
    EXPECT_EQ(Messages(), QStringList{kInvalidData});
    EXPECT_EQ(Column(0).size(), 2);

    // Removing the current row deletes its source and refreshes the levels.
    dialog->GetSourceTable()->setCurrentCell(0, 0);
    // The first of two rows is removed, not the last, so taking out the wrong one would show up in
    // the remaining path.
    dialog->SlotRemoveSelect();
    EXPECT_EQ(Column(0), QStringList{good2});
    EXPECT_EQ(KVRUpDataProgressBarThread::SourceList().GetCount(), 1);
    EXPECT_NE(dialog->GetMaxLevelEdit()->text(), "7");
    dialog->SlotRemoveAll();
    EXPECT_EQ(dialog->GetSourceTable()->rowCount(), 0);
    EXPECT_TRUE(KVRUpDataProgressBarThread::SourceList().IsEmpty());
    EXPECT_TRUE(dialog->GetMaxLevelEdit()->text().isEmpty());
}

TEST_F(DataProcessTest, RowsShowTheProjectionAndTheTargetOfTheFormat)
{
    struct Case
    {
        const char* name;
        RasterPlace place;
        const char* projection; // a text the column holds
    };
    const Case cases[] = {
        {"utm.tif", {"EPSG:32650", 500000.0, 4400000.0, 30.0}, "UTM zone 50N"},
        {"lonlat.tif", {"EPSG:4326"}, "经纬度数据"},
        // A local system: no way onto the globe.
        {"local.tif", {R"(LOCAL_CS["local",UNIT["metre",1]])", 500000.0, 4400000.0, 30.0}, "无投影信息数据"},
    };
    Open(2);
    // All files go in with one call and in the order of the cases, so the row number can serve as
    // the case index in the loop below.
    QStringList files;
    for (const Case& c : cases)
        files << WriteRaster(c.name, c.place);
    AddFiles(files);
    ASSERT_EQ(Column(1).size(), int(std::size(cases)));
    EXPECT_FALSE(dialog->GetSourceTable()->isColumnHidden(2));
    for (int row = 0; row < int(std::size(cases)); ++row) {
        const Case& c = cases[row];
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Column(1)[row].contains(QString::fromUtf8(c.projection))) << Column(1)[row].toStdString();
        const QString title = QFileInfo(c.name).completeBaseName();
        // The target is the source's base name followed directly by three two-digit groups, for
        // example utm12-34-56.mbtiles for utm.tif. The path is escaped because it may hold
        // characters, such as a dot, that mean something else in a pattern.
        const QRegularExpression target("^" + QRegularExpression::escape(appData.Path() + "/" + title) +
                                        "\\d\\d-\\d\\d-\\d\\d\\.mbtiles$");
        EXPECT_TRUE(target.match(Column(2)[row]).hasMatch()) << Column(2)[row].toStdString();
    }
    const QString mbtiles = Column(2)[0];
    dialog->GetZRPButton()->click();
    // Only the suffix may change: utm12-34-56.mbtiles has 19 characters, cutting 8 leaves
    // utm12-34-56, and .zrp is appended. Switching format therefore must not build a new number
    // part, and switching back gives the first name again.
    EXPECT_EQ(Column(2)[0], mbtiles.left(mbtiles.size() - int(strlen(".mbtiles"))) + ".zrp");
    dialog->GetMBTilesButton()->click();
    EXPECT_EQ(Column(2)[0], mbtiles);

    // The entered cell's text becomes its tooltip.
    QTableWidgetItem* item = dialog->GetSourceTable()->item(1, 0);
    dialog->SlotItemEntered(item);
    EXPECT_EQ(item->toolTip(), item->text());
}

TEST_F(DataProcessTest, EachTypeShowsItsControls)
{
    struct Case
    {
        int type;
        const char* title;
        const char* start;
        bool merge;
        bool mbtilesShown;
        const char* noValue;
    };
    // The merge types 0 and 1 write one output, so they show the path edit and hide the target
    // column; the batch types do the reverse. Only type 2 offers the MBTiles button and the
    // levels, and only type 1 starts with a height instead of a colour.
    const Case cases[] = {
        {0, "影像拼接", "开始合并影像", true, false, "0,0,0,0"},
        {1, "地形拼接", "开始合并地形", true, false, "-9999"},
        {2, "影像批处理", "开始转换影像", false, true, "0,0,0,0"},
        {3, "地形批处理", "开始转换地形", false, false, "0,0,0,0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Open(c.type);
        // Child widgets report isVisible() as false until their window is shown, so the visibility
        // checks below need this call.
        dialog->show();
        EXPECT_EQ(dialog->windowTitle(), QString(c.title));
        // The mask strips hints such as the close button from the flags; without it the comparison
        // with the bare window type would fail.
        EXPECT_EQ(dialog->windowFlags() & Qt::WindowType_Mask, Qt::Drawer);
        EXPECT_TRUE(dialog->windowFlags().testFlag(Qt::WindowCloseButtonHint));
        EXPECT_EQ(dialog->size(), QSize(630, 500));
        EXPECT_EQ(dialog->GetStartButton()->text(), QString(c.start));
        EXPECT_EQ(dialog->GetSourceTable()->isColumnHidden(2), c.merge);
        EXPECT_EQ(dialog->GetOutputPathEdit()->isVisible(), c.merge);
        EXPECT_EQ(dialog->GetFilterCheckBox()->isVisible(), c.merge);
        EXPECT_EQ(dialog->GetMBTilesButton()->isVisible(), c.mbtilesShown);
        EXPECT_EQ(dialog->GetMaxLevelEdit()->isVisible(), c.mbtilesShown);
        EXPECT_EQ(dialog->GetZRPButton()->isChecked(), c.type == 3);
        EXPECT_EQ(dialog->GetNoValueEdit()->text(), QString(c.noValue));
        // The filter controls follow the check box.
        EXPECT_FALSE(dialog->GetNoValueEdit()->isEnabled());
        dialog->GetFilterCheckBox()->setChecked(true);
        EXPECT_TRUE(dialog->GetNoValueEdit()->isEnabled());
        EXPECT_TRUE(dialog->GetFilterAreaCombo()->isEnabled());
        dialog->close();
        // Each dialog is deleted before the next Open because the source list and merge object are
        // static and would otherwise be shared by two dialogs.
        delete dialog.data();
    }
}

// A colour is typed as red, green, blue, alpha but stored blue first, so 10,20,30,40 becomes the
// bytes 30, 20, 10, 40. For type 1 the text is a single height and the colour bytes stay as they
// were.
TEST_F(DataProcessTest, NoValueTextSetsTheMergeColourOrHeight)
{
    struct Case
    {
        int type;
        const char* text;
        int area;
        std::array<int, 4> colour;
        double height;
    };
    // The second case shows that empty parts between commas are dropped, leaving the same four
    // numbers as the first. The third has only three numbers, so the colour set beforehand must
    // remain untouched.
    const Case cases[] = {
        {0, "10,20,30,40", 0, {30, 20, 10, 40}, -9999.0},
        {0, "10,,20,30,40,", 1, {30, 20, 10, 40}, -9999.0},
        {0, "255,255,255", 0, {1, 2, 3, 4}, -9999.0},
        {1, "-5000", 1, {1, 2, 3, 4}, -5000.0},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Open(c.type);
        AddFiles({WriteRaster(QString("source%1.tif").arg(run))});
        // The run number gives each case a fresh output name, since a run is refused when its
        // output file already exists.
        saveFile = Path(QString("merged%1.zrp").arg(run++));
        dialog->SlotSaveData();
        EXPECT_EQ(dialog->GetOutputPathEdit()->text(), saveFile);
        dialog->GetFilterCheckBox()->setChecked(true);
        dialog->GetFilterAreaCombo()->setCurrentIndex(c.area);
        dialog->GetNoValueEdit()->setText(c.text);
        // The bytes 1 to 4 are a known starting colour that differs from the reset value of zeros,
        // so a colour left alone can be told from one that was cleared.
        KVR::KVRUpDataProgressBarThread::RasterMerge().m_noValueBGRA[0] = 1;
        KVR::KVRUpDataProgressBarThread::RasterMerge().m_noValueBGRA[1] = 2;
        KVR::KVRUpDataProgressBarThread::RasterMerge().m_noValueBGRA[2] = 3;
        KVR::KVRUpDataProgressBarThread::RasterMerge().m_noValueBGRA[3] = 4;
        dialog->SlotBeginProcessThread();
        // Read before the run's end resets the merge object.
        EXPECT_EQ(MergeColour(), c.colour);
        EXPECT_EQ(KVRUpDataProgressBarThread::RasterMerge().m_noValue, c.height);
        // The reset belongs to the end of the run, so the checks below must wait for it. The
        // condition also accepts a dialog that has already gone.
        ASSERT_TRUE(WaitUntil([this] { return !dialog || !dialog->IsProcessing(); }, 60000));
        EXPECT_EQ(MergeColour(), (std::array<int, 4>{0, 0, 0, 0}));
        EXPECT_EQ(KVRUpDataProgressBarThread::RasterMerge().m_noValue, -9999.0);
        delete dialog.data();
    }
}

// A refused start must leave everything as it was: one message, no worker, the start button still
// enabled and no operation recorded.
TEST_F(DataProcessTest, RunsThatCannotStartAreRefused)
{
    struct Case
    {
        const char* name;
        bool addSource;
        bool existingOutput;
        const char* message;
    };
    // The first case lacks both a source and an output, yet expects the message about missing
    // data, which fixes the order of the two checks.
    const Case cases[] = {
        {"empty table", false, false, "未添加数据，请先添加数据再执行此操作！"},
        {"no output", true, false, "未选择保存路径，或者已存在同名文件，请重新选择"},
        {"existing output", true, true, "未选择保存路径，或者已存在同名文件，请重新选择"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.Clear();
        Open(0);
        QSignalSpy records(dialog.data(), &KVR::KVRDataProcessDialog::SignalRecordUserOperation);
        if (c.addSource)
            AddFiles({WriteRaster("source.tif")});
        if (c.existingOutput) {
            saveFile = Path("exists.zrp");
            ASSERT_TRUE(GdalRasterTest::WriteText(saveFile, "keep me"));
            dialog->SlotSaveData();
        }
        dialog->SlotBeginProcessThread();
        EXPECT_EQ(Messages(), QStringList{c.message});
        EXPECT_FALSE(dialog->IsProcessing());
        EXPECT_TRUE(dialog->GetStartButton()->isEnabled());
        EXPECT_TRUE(records.isEmpty());
        // The existing file must keep its content, so the refusal has to come before anything
        // opens it for writing.
        if (c.existingOutput)
            EXPECT_EQ(GdalRasterTest::ReadFileText(saveFile), "keep me");
        delete dialog.data();
    }
}

TEST_F(DataProcessTest, TickCaptionClimbsOneFilePerTick)
{
    Open(2);
    QStringList files;
    for (int i = 0; i < 4; ++i)
        files << WriteRaster(QString("tile%1.tif").arg(i));
    AddFiles(files);
    ASSERT_EQ(dialog->GetSourceTable()->rowCount(), 4);
    // No run is started; the shared fractions are set by hand and the timer slot is called
    // directly. Half of 4 files means 2 are finished and the third is in work, so the caption may
    // climb 1, 2, 3 and then must stay at 3. The bar follows the item fraction, 0.25 giving 25.
    KVRUpDataProgressBarThread::BatchFraction() = 0.5;
    KVRUpDataProgressBarThread::ItemFraction() = 0.25;
    const char* const captions[] = {"当前正在处理第1/4个文件", "当前正在处理第2/4个文件", "当前正在处理第3/4个文件",
                                    "当前正在处理第3/4个文件"};
    for (const char* caption : captions) {
        dialog->SlotTimerUpDate();
        EXPECT_EQ(dialog->GetStartButton()->text(), QString(caption));
        EXPECT_DOUBLE_EQ(dialog->GetProgressBar()->GetPercentValue(), 25.0);
    }
    KVRUpDataProgressBarThread::BatchFraction() = 1.0;
    // With the whole batch done the first tick reaches 4 and the second must stay there, as there
    // is no fifth file to name.
    dialog->SlotTimerUpDate();
    dialog->SlotTimerUpDate();
    EXPECT_EQ(dialog->GetStartButton()->text(), QString("当前正在处理第4/4个文件"));
    // The fractions are static and outlive the dialog, so they go back to zero for the tests that
    // follow.
    KVRUpDataProgressBarThread::BatchFraction() = 0.0;
    KVRUpDataProgressBarThread::ItemFraction() = 0.0;
}

TEST_F(DataProcessTest, ClosingDuringARunAsksFirst)
{
    struct Case
    {
        int type;
        const char* answer;
        bool closes;
    };
    const Case cases[] = {
        {0, "继续退出", true},
        {2, "继续退出", true},
        {0, "稍后退出", false},
        {2, "稍后退出", false},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + c.answer);
        prompts.Clear();
        Open(c.type);
        dialog->GetZRPButton()->click();
        AddFiles({WriteRaster(QString("close%1.tif").arg(run), RasterPlace{"EPSG:4326", 116.0, 40.0, 0.001, 512})});
        saveFile = Path(QString("close%1.zrp").arg(run++));
        dialog->SlotSaveData();
        // The answer is set before the close and cleared straight after it, so it applies to the
        // question and not to the message that ends a continued run.
        closeAnswer = c.answer;
        dialog->SlotBeginProcessThread();
        ASSERT_TRUE(dialog->IsProcessing());
        dialog->close();
        closeAnswer.clear();
        const QString question = "当前正在处理数据，退出则会取消数据处理，可能造成生成的数据因写入不完整无法使用！";
        EXPECT_EQ(Messages(), QStringList{question});
        QStringList buttons = prompts.Requests().last().buttons;
        // Sorting makes the check independent of the order in which the buttons are offered.
        buttons.sort();
        EXPECT_EQ(buttons, (QStringList{"稍后退出", "继续退出"}));
        if (c.closes) {
            // The cancel flag sits on the object that does the work: the merge object for type 0,
            // the batch importer for type 2.
            const unsigned char escaped = c.type == 0 ? KVRUpDataProgressBarThread::RasterMerge().IsEscape()
                                                      : KVRUpDataProgressBarThread::BatchImporter().IsEscape();
            EXPECT_TRUE(escaped);
            // The worker must already have stopped when close() returns, not at some later time.
            EXPECT_FALSE(dialog->GetWorker()->isRunning());
            EXPECT_FALSE(dialog->IsProcessing());
            EXPECT_TRUE(KVRUpDataProgressBarThread::SourceList().IsEmpty());
            // Pending deletions and events are run so that a late completion message from the
            // cancelled run would appear in the list and fail the check.
            RunDeferredDeletes();
            QCoreApplication::processEvents();
            EXPECT_EQ(Messages(), QStringList{question});
        } else {
            EXPECT_TRUE(dialog->IsProcessing());
            ASSERT_TRUE(WaitUntil([this] { return !dialog->IsProcessing(); }, 60000));
            ASSERT_EQ(Messages().size(), 2);
            EXPECT_TRUE(Messages()[1].startsWith("数据处理完成，总耗时")) << Messages()[1].toStdString();
        }
        delete dialog.data();
    }
}

// Unlike closing, deletion asks nothing, so the destructor path alone has to end the run, reset
// the shared merge object and empty the source list.
TEST_F(DataProcessTest, DeletingTheDialogDuringARunStopsItAndResetsTheMerge)
{
    Open(0);
    AddFiles({WriteRaster("gone.tif", RasterPlace{"EPSG:4326", 116.0, 40.0, 0.001, 512})});
    saveFile = Path("gone.zrp");
    dialog->SlotSaveData();
    dialog->GetFilterCheckBox()->setChecked(true);
    // This text gives a colour other than zero, so the zeros expected after the deletion prove a
    // reset.
    dialog->GetNoValueEdit()->setText("1,2,3,4");
    dialog->SlotBeginProcessThread();
    ASSERT_TRUE(dialog->IsProcessing());
    delete dialog.data();
    EXPECT_EQ(MergeColour(), (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_TRUE(KVRUpDataProgressBarThread::SourceList().IsEmpty());
    // Events the worker may have queued are delivered now, after the dialog is gone; none may lead
    // to a message.
    QCoreApplication::processEvents();
    EXPECT_TRUE(Messages().isEmpty());
}
