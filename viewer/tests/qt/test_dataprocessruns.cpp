// Raster import and merge runs on the real SceneComposer and GDAL plug-in: what they write, and
// what the dialog says when something could not be written.
#include "dataprocessfixture.h"

#include "ekrastersource.h"

#include "widget/kvrenteredlineedit.h"
#include "widget/kvrradiobutton.h"

#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

#include <memory>

using namespace DataProcessTest;

namespace {

// Only the start of the message is fixed; the elapsed time after it differs from run to run, so
// the tests use startsWith.
const char* const kDone = "数据处理完成，总耗时";

// Rows of the MBTiles file's tiles table; -1 when it cannot be read.
int TileCount(const QString& path)
{
    // A unique connection name keeps this query apart from other connections in the process, as Qt
    // replaces a connection when its name is used again.
    const QString name = QUuid::createUuid().toString();
    int count = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(path);
        // Read-only mode keeps SQLite from creating an empty database when the file is missing;
        // the open fails instead and the count stays -1.
        db.setConnectOptions("QSQLITE_OPEN_READONLY");
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec("select count(*) from tiles") && query.next())
                count = query.value(0).toInt();
        }
    }
    // The connection may only be removed once no database or query object uses it, which is why
    // both live in the inner block that has just ended.
    QSqlDatabase::removeDatabase(name);
    return count;
}

// Looks up the plug-in by suffix and tries to open the file with it. The type is asked before the
// static_cast, which checks nothing itself, and the unique_ptr releases the plug-in on return. A
// missing plug-in gives false, like a file that does not open.
bool PyramidOpens(const QString& path)
{
    std::unique_ptr<EKC::EKPlugin> plugin(EKC::m_gPluginManager.FindPluginByExt("AccessorPlugin", ".zrp"));
    if (!plugin || !plugin->IsRasterSourcePlugin())
        return false;
    return static_cast<EKC::EKRasterSource*>(plugin.get())->OpenForRead(GdalRasterTest::Ek(path));
}

} // namespace

TEST_F(DataProcessTest, BatchImageRunWritesEachSourceInTheChosenFormat)
{
    struct Case
    {
        const char* format;
        const char* suffix;
    };
    const Case cases[] = {{"MBT格式", ".mbtiles"}, {"ZRP格式", ".zrp"}};
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        prompts.Clear();
        Open(2);
        QSignalSpy records(dialog.data(), &KVR::KVRDataProcessDialog::SignalRecordUserOperation);
        const bool bMBTiles = QString(c.format) == "MBT格式";
        (bMBTiles ? dialog->GetMBTilesButton() : dialog->GetZRPButton())->click();
        AddFiles({WriteRaster(QString("batch%1.tif").arg(run++), RasterPlace{"EPSG:4326", 116.0, 40.0, 0.01, 256})});
        // Read after the format click, which decides the suffix. If no row was added, value(0)
        // yields an empty string and the assertion below reports it.
        const QString target = Column(2).value(0);
        ASSERT_TRUE(target.endsWith(c.suffix));
        if (bMBTiles) {
            // Levels strictly inside the computed range are the ones written.
            const int first = dialog->GetMinLevelEdit()->text().toInt();
            const int last = dialog->GetMaxLevelEdit()->text().toInt();
            // The gap must be at least 3 for both chosen levels to lie inside the range: with 5 to
            // 8, the run is given 6 to 7.
            ASSERT_GT(last - first, 2);
            dialog->GetMinLevelEdit()->setText(QString::number(first + 1));
            dialog->GetMaxLevelEdit()->setText(QString::number(first + 2));
        }
        ASSERT_TRUE(RunToEnd());
        ASSERT_EQ(Messages().size(), 1);
        EXPECT_TRUE(Messages()[0].startsWith(kDone)) << Messages()[0].toStdString();
        // A successful run hides the dialog, whereas a run with failed outputs leaves it open for
        // another try.
        EXPECT_FALSE(dialog->isVisible());
        if (bMBTiles)
            EXPECT_GT(TileCount(target), 0);
        else
            EXPECT_TRUE(PyramidOpens(target));
        // One run makes one record, whatever the number of files; its third argument names the
        // format that was chosen.
        ASSERT_EQ(records.size(), 1);
        EXPECT_EQ(records[0][0].toString(), "0085");
        EXPECT_EQ(records[0][2].toString(), bMBTiles ? "mbt" : "zrp");
        EXPECT_TRUE(KVR::KVRUpDataProgressBarThread::SourceList().IsEmpty());
        delete dialog.data();
    }
}

TEST_F(DataProcessTest, ImageMergeWritesOnePyramidOfOverlappingSources)
{
    Open(0);
    QSignalSpy records(dialog.data(), &KVR::KVRDataProcessDialog::SignalRecordUserOperation);
    AddFiles({WriteRaster("west.tif", RasterPlace{"EPSG:4326", 116.0, 40.0, 0.01, 128}),
              WriteRaster("east.tif", RasterPlace{"EPSG:4326", 116.5, 40.2, 0.01, 128})});
    saveFile = Path("merged.zrp");
    dialog->SlotSaveData();
    ASSERT_TRUE(RunToEnd());
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Messages()[0].startsWith(kDone)) << Messages()[0].toStdString();
    EXPECT_TRUE(PyramidOpens(saveFile));
    ASSERT_EQ(records.size(), 1);
    // A merge is recorded with a different code from a batch run and with an empty second
    // argument.
    EXPECT_EQ(records[0], (QList<QVariant>{"0084", "", "zrp"}));

    // A pyramid file is a source like the others, read through the pyramid plug-in.
    prompts.Clear();
    // Keeps the path of the first result, because saveFile is about to take the name of the second
    // output.
    const QString first = saveFile;
    Open(0);
    AddFiles({first, WriteRaster("south.tif", RasterPlace{"EPSG:4326", 116.2, 39.5, 0.01, 128})});
    EXPECT_EQ(Column(0), (QStringList{first, Path("south.tif")}));
    EXPECT_EQ(Column(1).value(0), "经纬度数据");
    // A new name is needed here, as an output that already exists would be refused.
    saveFile = Path("merged_again.zrp");
    dialog->SlotSaveData();
    ASSERT_TRUE(RunToEnd());
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Messages()[0].startsWith(kDone)) << Messages()[0].toStdString();
    EXPECT_TRUE(PyramidOpens(saveFile));
}

TEST_F(DataProcessTest, OutputsThatCouldNotBeWrittenAreReportedInsteadOfSuccess)
{
    struct Case
    {
        const char* name;
        int type;
    };
    const Case cases[] = {{"merge", 0}, {"batch", 2}};
    const QString file = Path("file.txt");
    ASSERT_TRUE(GdalRasterTest::WriteText(file, "a regular file"));
    // The path treats a regular file as a folder, so nothing can be created there, whatever rights
    // the test runs with.
    const QString blocked = file + "/out.zrp";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.Clear();
        Open(c.type);
        QString written;
        if (c.type == 0) {
            AddFiles({WriteRaster("m1.tif"), WriteRaster("m2.tif", RasterPlace{"EPSG:4326", 116.3, 40.1})});
            saveFile = blocked;
            dialog->SlotSaveData();
        } else {
            dialog->GetZRPButton()->click();
            AddFiles({WriteRaster("b1.tif"), WriteRaster("b2.tif")});
            // The first row's target is kept now because the table is empty after the run.
            written = Column(2)[0];
            // Overwriting the cell redirects only the second source, so the batch has one output
            // that succeeds and one that fails.
            dialog->GetSourceTable()->item(1, 2)->setText(blocked);
        }
        ASSERT_TRUE(RunToEnd());
        // The whole text is compared, so the batch case also proves that the file written
        // successfully is not listed as failed.
        EXPECT_EQ(Messages(), QStringList{"数据处理失败，以下文件未生成：\n" + blocked});
        EXPECT_EQ(prompts.Requests().last().title, "注意");
        EXPECT_FALSE(QFileInfo::exists(blocked));
        // Set only in the batch case, where one failed output must not spoil the other.
        if (!written.isEmpty())
            EXPECT_TRUE(PyramidOpens(written));
        // The dialog stays for another try, with its sources released.
        EXPECT_EQ(dialog->GetSourceTable()->rowCount(), 0);
        EXPECT_TRUE(KVR::KVRUpDataProgressBarThread::SourceList().IsEmpty());
        EXPECT_TRUE(dialog->GetStartButton()->isEnabled());
        delete dialog.data();
    }
}
