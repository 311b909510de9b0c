// The managed download's task file: its layout, buffered commits of tile results and reading a
// task back.
#include "downloadtaskfixture.h"

#include <QFile>
#include <QSet>
#include <QSqlError>
#include <QXmlStreamWriter>

using namespace KVR;
using namespace DownloadTaskTest;

namespace {

// Drives a download tile model against a real SQLite task file and checks both the committed rows
// and the per-level result images. The fixture tests begin with Create, which writes the file;
// results then go in through SaveTileData and a separate FileReader shows what was committed
// rather than what the model still buffers. A result image has one pixel per tile, and these four
// colours are its states: black needs no download, white and red are still open inside and on the
// outline, green is done. Reading runs the other way: ReadDownloadTask rebuilds the record, images
// and progress and hands them over by signal. The two plain tests pass XML straight to
// ReadTaskDescription and need no file.
const QRgb kBlack = QColor(Qt::black).rgb();
const QRgb kWhite = QColor(Qt::white).rgb();
const QRgb kRed = QColor(Qt::red).rgb();
const QRgb kGreen = QColor(Qt::green).rgb();

// Task "T" at level 4 (16 × 16 tiles) with a square from tile 3.5 to 11.5 both ways: black
// outside, white inside, red on the outline (pixel (3, 7) is red, (7, 7) and (8, 8) white).
class DownloadTaskFile : public TaskTest
{
protected:
    DownloadParameter SquareTask(int option = 60)
    {
        // At level 4 the world square is 16 tiles wide, so one tile is an eighth of kWorld. The
        // half-tile offsets put the edges through the middle of tiles 3 and 11 instead of on a
        // tile border, so there is no doubt which pixels the outline crosses.
        const double tile = 2 * kWorld / 16;
        const double a = -kWorld + 3.5 * tile, b = -kWorld + 11.5 * tile;
        // The range covers all 256 tiles although the square touches fewer, which leaves black
        // pixels around it. Tile rows count down from the north, hence y is kWorld minus the
        // offset while x is -kWorld plus it.
        return Task({4}, {Range(0, 15, 0, 15)}, option,
                    {{a, kWorld - 3.5 * tile}, {b, kWorld - 3.5 * tile}, {b, kWorld - 11.5 * tile},
                     {a, kWorld - 11.5 * tile}});
    }
};

TEST_F(DownloadTaskFile, CreatesAnMbtilesLayoutWithTheTaskTables)
{
    const QMap<int, QImage*> images = Create(Task({1}, {Range(0, 1, 0, 1)}, 32));
    ASSERT_TRUE(QFile::exists(TaskFile()));
    ASSERT_EQ(1, images.size());
    ASSERT_TRUE(images.value(1));
    // One pixel per tile: columns 0 to 1 by rows 0 to 1 give 2 × 2.
    EXPECT_EQ(QSize(2, 2), images.value(1)->size());

    FileReader file(TaskFile());
    QSqlQuery query(file.Db());
    ASSERT_TRUE(query.exec("select name, sql from sqlite_master"));
    QStringList names;
    while (query.next()) {
        names << query.value(0).toString();
        // Uniqueness of the metadata names is enforced by the index, so it has to be read from the
        // stored SQL; the name alone would not show it.
        if (names.last() == "metadata_idx") {
            EXPECT_TRUE(query.value(1).toString().startsWith("CREATE UNIQUE INDEX"));
        }
    }
    // The comparison includes the order, so a table or index created earlier or later than listed
    // here fails the test too.
    EXPECT_EQ((QStringList{"metadata", "metadata_idx", "tiles", "tiles_idx", "detail", "result", "progress"}), names);

    const auto meta = [&file](const char* name) {
        return file.Value(QString("select value from metadata where name = '%1'").arg(name)).toString();
    };
    // West, south, east, north with three decimals. The latitudes are the limits of the Web
    // Mercator square, which the four tiles of level 1 fill completely.
    EXPECT_EQ("-180.000,-85.051,180.000,85.051", meta("bounds"));
    EXPECT_EQ("T", meta("name"));
    EXPECT_EQ("baselayer", meta("type"));
    EXPECT_EQ("1.1", meta("version"));
    EXPECT_EQ("png", meta("format"));
    EXPECT_TRUE(meta("description").startsWith("T created on "));
    // The description and one image per level are written at creation, before any result arrives;
    // the tiles table starts empty.
    EXPECT_EQ(1, file.Count("detail"));
    EXPECT_EQ(1, file.Count("result"));
    EXPECT_EQ(0, file.Count("tiles"));
}

TEST_F(DownloadTaskFile, JpegOptionsWriteJpgFormat)
{
    // 60 and 90 are JPEG qualities and give jpg, while 24 gives png, as 32 does in the layout
    // test. The three rounds reuse the same task name and therefore the same file.
    for (int option : {60, 24, 90}) {
        SCOPED_TRACE(option);
        Create(Task({1}, {Range(0, 1, 0, 1)}, option));
        model.CloseTaskFile();
        FileReader file(TaskFile());
        EXPECT_EQ(option == 24 ? "png" : "jpg", file.Value("select value from metadata where name = 'format'"));
        // Every creation starts a fresh file, so the unique names never collide.
        EXPECT_EQ(6, file.Count("metadata"));
    }
}

TEST_F(DownloadTaskFile, ANewTaskReplacesAnOldFileOfTheSameName)
{
    const QByteArray tile = TileBytes(Qt::blue);
    Create(Task({1}, {Range(0, 1, 0, 1)}, 32));
    // Committing at once puts a tile and a progress row into the old file; otherwise the zero
    // counts below would hold even if the second Create had kept it.
    model.SaveTileData(Result(1, 0, 0, 0, 0, tile), true);
    Create(Task({1}, {Range(0, 1, 0, 1)}, 32));
    model.CloseTaskFile();

    FileReader file(TaskFile());
    EXPECT_EQ(0, file.Count("tiles"));
    EXPECT_EQ(0, file.Count("progress"));
    // One row, not two: the new description did not join the old one.
    EXPECT_EQ(1, file.Count("detail"));
}

// Results collect in memory until the thousandth arrives or the caller passes true. The test walks
// both sides of that limit, then the case where the file is closed in between.
TEST_F(DownloadTaskFile, CommitsEveryThousandResultsOrWhenAsked)
{
    Create(Task({3}, {Range(0, 7, 0, 7)}, 32));
    const QByteArray tile = TileBytes(Qt::blue);
    // A colour of its own lets the query below find this tile by its bytes. Coordinates would not
    // do, because i = 13 in the loop writes column 5, row 1 again.
    const QByteArray first = TileBytes(Qt::red);
    model.SaveTileData(Result(3, 5, 1, 5, 1, first), false);
    {
        FileReader file(TaskFile());
        EXPECT_EQ(0, file.Count("tiles"));
    }
    // Adds 998 results to the first one and so stops at 999, one short of the limit. The
    // coordinates run over just 64 tiles and repeat; the 1000 rows counted later show that
    // repeated tiles are stored as further rows and not merged.
    for (int i = 1; i < 999; ++i)
        model.SaveTileData(Result(3, i % 8, i / 8 % 8, i % 8, i / 8 % 8, tile, 0, i), false);
    EXPECT_EQ(999, model.GetBufferedResultCount());
    {
        FileReader file(TaskFile());
        EXPECT_EQ(0, file.Count("tiles"));
    }
    // The thousandth result triggers the commit by itself although the flag is false.
    model.SaveTileData(Result(3, 0, 0, 0, 0, tile, 0, 999), false);
    EXPECT_EQ(0, model.GetBufferedResultCount());
    {
        FileReader file(TaskFile());
        EXPECT_EQ(1000, file.Count("tiles"));
        // The file numbers rows from the south, as MBTiles does, while results number them from
        // the north: row 1 of level 3 is stored as 2^3 - 1 - 1 = 6. The column stays 5.
        EXPECT_EQ("3 5 6", file.Value("select zoom_level || ' ' || tile_column || ' ' || tile_row from tiles where "
                                      "tile_data = x'" + first.toHex() + "'").toString());
        // The progress row keeps the index of the latest committed result, not the number of
        // results.
        EXPECT_EQ(999, file.Value("select progress_index from progress").toInt());
    }

    // An immediate commit writes and closes; results after it wait for the file to be reopened.
    model.SaveTileData(Result(3, 1, 1, 1, 1, tile, 0, 1000), true);
    EXPECT_FALSE(KVRSqliteTool::HasConnection(model.GetConnectionName()));
    model.SaveTileData(Result(3, 2, 2, 2, 2, tile, 0, 1001), false);
    // With the connection gone this commit has nowhere to write, so result 1001 must stay in the
    // buffer until the file is open again.
    model.StopAndCommitCurData();
    EXPECT_EQ(1, model.GetBufferedResultCount());
    model.OpenTaskDatabase(Task({3}, {Range(0, 7, 0, 7)}, 32));
    model.StopAndCommitCurData();
    EXPECT_EQ(0, model.GetBufferedResultCount());

    FileReader file(TaskFile());
    // 1000 from the automatic commit, one from the immediate commit and one after reopening.
    EXPECT_EQ(1002, file.Count("tiles"));
    // All results carried the same number in front of the index, so a single row was updated
    // throughout.
    EXPECT_EQ(1, file.Count("progress"));
    EXPECT_EQ(1001, file.Value("select progress_index from progress").toInt());
}

TEST_F(DownloadTaskFile, ResultsRecolourTheirPixels)
{
    Create(SquareTask());
    // One pixel of each starting state, so that every change of colour below has a known origin.
    ASSERT_EQ(kRed, Pixel(4, 3, 7));
    ASSERT_EQ(kBlack, Pixel(4, 0, 0));
    ASSERT_EQ(kWhite, Pixel(4, 7, 7));

    // A tile that turns out not to be needed goes black even where the outline had made it red,
    // and its success flag does not turn it green.
    KVRTileDownloadResult notNeeded = Result(4, 3, 7, 3, 7, QByteArray());
    notNeeded.bNeedDownload = false;
    notNeeded.bSuccess = true;
    KVRTileDownloadResult notNeededOutside = Result(4, 0, 0, 0, 0, QByteArray());
    notNeededOutside.bNeedDownload = false;
    // Success without bytes still counts as done: the pixel turns green, but no tile row is
    // written.
    KVRTileDownloadResult emptyButDone = Result(4, 7, 7, 7, 7, QByteArray());
    emptyButDone.bSuccess = true;
    // Neither bytes nor success: the pixel stays white, so the tile is still marked as open.
    KVRTileDownloadResult failed = Result(4, 8, 7, 8, 7, QByteArray());
    model.SaveTileData(notNeeded, false);
    model.SaveTileData(notNeededOutside, false);
    model.SaveTileData(emptyButDone, false);
    model.SaveTileData(failed, false);
    model.SaveTileData(Result(4, 8, 8, 8, 8, TileBytes(Qt::blue), 1, 7), false);
    model.StopAndCommitCurData();

    EXPECT_EQ(kBlack, Pixel(4, 3, 7));
    EXPECT_EQ(kBlack, Pixel(4, 0, 0));
    EXPECT_EQ(kGreen, Pixel(4, 7, 7));
    EXPECT_EQ(kWhite, Pixel(4, 8, 7));
    EXPECT_EQ(kGreen, Pixel(4, 8, 8));

    FileReader file(TaskFile());
    // Of the five results just the blue one carried bytes.
    EXPECT_EQ(1, file.Count("tiles"));
    // One progress row for each distinct number passed before the index: the first four results
    // share the default 0, the last one has 1.
    EXPECT_EQ(2, file.Count("progress"));
    // The stored image is the recoloured one.
    const auto stored = KVRDownloadTileModel::DecodeResultImage(
        file.Value("select result_image from result where level = 4").toByteArray(), Range(0, 15, 0, 15));
    ASSERT_TRUE(stored);
    EXPECT_EQ(LevelImage(4), *stored);
}

TEST_F(DownloadTaskFile, ResultImagesHoldOnlyTheFourStates)
{
    Create(SquareTask());
    const QImage image = LevelImage(4);
    ASSERT_EQ(QSize(16, 16), image.size());
    QSet<QRgb> colours;
    // Looks at all 256 pixels, because a smoothed outline would leave blended colours in a few
    // places that spot checks could miss.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            colours.insert(image.pixel(x, y));
    EXPECT_TRUE(colours.contains(kWhite));
    EXPECT_TRUE(colours.contains(kRed));
    EXPECT_TRUE(colours.contains(kBlack));
    // Green is allowed as a state although nothing has been downloaded yet; whatever remains after
    // the subtraction is a colour outside the four.
    colours -= QSet<QRgb>{kWhite, kRed, kBlack, kGreen};
    EXPECT_TRUE(colours.isEmpty());
    EXPECT_EQ(kBlack, image.pixel(0, 0));
    EXPECT_EQ(kBlack, image.pixel(15, 15));
    EXPECT_EQ(kWhite, image.pixel(7, 7));
    // The square lies 3.5 tiles from the north and west but 4.5 from the south and east. An image
    // mirrored in x would make (3, 7) black, and one mirrored in y would do the same to (7, 3).
    EXPECT_EQ(kRed, image.pixel(3, 7));
    EXPECT_EQ(kRed, image.pixel(7, 3));
}

// A commit is all or nothing. The trigger makes the tile insert fail, and then neither progress
// nor result image in the file may move on, while the buffer and the picture in memory stay as
// they were.
TEST_F(DownloadTaskFile, AFailedTileInsertKeepsEverythingForTheNextCommit)
{
    Create(SquareTask());
    model.SaveTileData(Result(4, 7, 7, 7, 7, TileBytes(Qt::blue), 0, 5), false);
    {
        // Another connection changes the file between the model's commits.
        FileReader file(TaskFile());
        QSqlQuery query(file.Db());
        ASSERT_TRUE(query.exec("create trigger refuse before insert on tiles begin select raise(abort, 'x'); end"))
            << query.lastError().text().toStdString();
    }
    model.StopAndCommitCurData();
    EXPECT_EQ(1, model.GetBufferedResultCount());
    // Were this pixel green, the task would show a tile as done that the file does not hold.
    EXPECT_EQ(kWhite, Pixel(4, 7, 7));
    {
        FileReader file(TaskFile());
        EXPECT_EQ(0, file.Count("tiles"));
        EXPECT_EQ(0, file.Count("progress"));
        const auto stored = KVRDownloadTileModel::DecodeResultImage(
            file.Value("select result_image from result").toByteArray(), Range(0, 15, 0, 15));
        ASSERT_TRUE(stored);
        EXPECT_EQ(kWhite, stored->pixel(7, 7));
        // Removes the cause of the failure, so the next commit can store the kept result.
        ASSERT_TRUE(QSqlQuery(file.Db()).exec("drop trigger refuse"));
    }

    model.OpenTaskDatabase(SquareTask());
    // This commit writes the kept result and the new one together: two tiles, both pixels green,
    // and progress at the later index 6.
    model.SaveTileData(Result(4, 8, 8, 8, 8, TileBytes(Qt::red), 0, 6), true);
    EXPECT_EQ(0, model.GetBufferedResultCount());
    EXPECT_EQ(kGreen, Pixel(4, 7, 7));
    EXPECT_EQ(kGreen, Pixel(4, 8, 8));
    FileReader file(TaskFile());
    EXPECT_EQ(2, file.Count("tiles"));
    EXPECT_EQ(6, file.Value("select progress_index from progress").toInt());
}

TEST_F(DownloadTaskFile, ACommitWithoutAnOpenFileKeepsTheBuffer)
{
    Create(Task({1}, {Range(0, 1, 0, 1)}, 32));
    model.CloseTaskFile();
    // Asking for an immediate commit does not reopen a closed file; the result waits in the
    // buffer, and the explicit commit after it changes nothing either.
    model.SaveTileData(Result(1, 0, 0, 0, 0, TileBytes(Qt::blue)), true);
    model.StopAndCommitCurData();
    EXPECT_EQ(1, model.GetBufferedResultCount());
    FileReader file(TaskFile());
    EXPECT_EQ(0, file.Count("tiles"));
}

TEST_F(DownloadTaskFile, ReadsATaskBack)
{
    // The second range has 2 rows and 4 columns and does not start at row 0, so swapped axes or a
    // lost offset show up after reading. The fields below are given distinctive values so that a
    // lost one is noticed.
    DownloadParameter task = Task({1, 2}, {Range(0, 1, 0, 1), Range(1, 2, 0, 3)}, 90);
    task.OverZrcPath = "/maps/上层.zrc";
    task.BaseZrcPath = "/maps/base.zrc";
    task.Resolution = 38.2185;
    task.TotleTileCount = 12;
    task.TotleTileSize = 184320.5;
    task.IgnoreErrorTitle = true;
    task.ShutDown = true;
    task.MaxThreadCount = 8;
    task.DownloadOutputFormat = 1;
    task.TiffBlock = 5;
    task.DeleteCache = false;
    task.StrictTailor = true;
    task.DownloadType = 1;
    task.DownloadTime = EKC::EKTime(2019, 7, 3);
    Create(task);
    // Column 1, row 1 of level 2 is pixel (1, 0), because the range starts at row 1. The last two
    // numbers come back as nCol and nProgressIndex.
    model.SaveTileData(Result(2, 1, 1, 1, 0, TileBytes(Qt::blue), 3, 4), true);

    DownloadParameter read;
    QMap<int, QImage*> images;
    QList<ThreadProgressParameter> progress;
    KVRDownloadTileModel reader;
    // Must be connected before the read: the values are checked right after the call returns, so
    // the signal has to arrive during it.
    QObject::connect(&reader, &KVRDownloadTileModel::SignalReadDownloadTaskFinished,
                     [&](DownloadParameter t, QMap<int, QImage*> map, QList<ThreadProgressParameter> list) {
                         read = t;
                         images = map;
                         progress = list;
                     });
    reader.ReadDownloadTask(TaskFile());
    // Reading leaves the connection open, unlike an immediate commit, which closes it.
    EXPECT_TRUE(KVRSqliteTool::HasOpenConnection(reader.GetConnectionName()));

    EXPECT_EQ(task.OverZrcPath, read.OverZrcPath);
    EXPECT_EQ(task.BaseZrcPath, read.BaseZrcPath);
    EXPECT_EQ(task.LevelList, read.LevelList);
    ASSERT_EQ(2, read.RangeBoundsList.size());
    EXPECT_EQ(1, read.RangeBoundsList[1].nMinRow);
    EXPECT_EQ(2, read.RangeBoundsList[1].nMaxRow);
    EXPECT_EQ(0, read.RangeBoundsList[1].nMinCol);
    EXPECT_EQ(3, read.RangeBoundsList[1].nMaxCol);
    EXPECT_DOUBLE_EQ(task.Resolution, read.Resolution);
    EXPECT_EQ(task.TotleTileCount, read.TotleTileCount);
    EXPECT_DOUBLE_EQ(task.TotleTileSize, read.TotleTileSize);
    EXPECT_EQ(task.SavePath, read.SavePath);
    EXPECT_TRUE(read.IgnoreErrorTitle);
    EXPECT_TRUE(read.ShutDown);
    EXPECT_EQ(8, read.MaxThreadCount);
    EXPECT_EQ(1, read.DownloadOutputFormat);
    EXPECT_EQ("T", read.TaskName);
    EXPECT_EQ(90, read.DownloadCompressionOption);
    EXPECT_EQ(5, read.TiffBlock);
    EXPECT_FALSE(read.DeleteCache);
    EXPECT_TRUE(read.StrictTailor);
    ASSERT_EQ(4, read.PointCount);
    ASSERT_NE(nullptr, read.Points);
    for (int i = 0; i < 4; ++i) {
        // The points travel through the description as text, hence a tolerance instead of an exact
        // comparison.
        EXPECT_NEAR(task.Points[i].x, read.Points[i].x, 1e-6);
        EXPECT_NEAR(task.Points[i].y, read.Points[i].y, 1e-6);
    }
    // The record carries a bare pointer that it does not free, so whoever receives it from the
    // signal has to.
    delete[] read.Points;
    EXPECT_EQ(1, read.DownloadType);
    EXPECT_EQ(2019, read.DownloadTime.GetYear());
    EXPECT_EQ(7, read.DownloadTime.GetMonth());
    EXPECT_EQ(3, read.DownloadTime.GetDay());

    ASSERT_EQ(2, images.size());
    // Width is the number of columns, height the number of rows.
    EXPECT_EQ(QSize(4, 2), images.value(2)->size());
    EXPECT_EQ(kGreen, images.value(2)->pixel(1, 0));
    ASSERT_EQ(1, progress.size());
    EXPECT_EQ(2, progress[0].nLevel);
    EXPECT_EQ(3, progress[0].nCol);
    EXPECT_EQ(4, progress[0].nProgressIndex);
}

// The XML of a description with some elements replaced.
QByteArray Description(const QMap<QString, QString>& elements)
{
    // An empty map still yields a well-formed document with a bare DetailInfo element, which the
    // test of the defaults uses.
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    writer.writeStartDocument("1.0");
    writer.writeStartElement("DetailInfo");
    for (auto it = elements.cbegin(); it != elements.cend(); ++it)
        writer.writeTextElement(it.key(), it.value());
    writer.writeEndElement();
    writer.writeEndDocument();
    return xml;
}

// The count decides the size of the array, so it is checked before anything is allocated. A
// negative or huge count gives no points at all; a plausible one is kept even if fewer points
// follow, as with 4 announced and 3 listed, where the fourth becomes (0, 0).
TEST(DownloadTaskDescription, PointsFollowASaneCount)
{
    struct Case
    {
        const char* count;
        const char* points;
        int expectedCount;
    } cases[] = {
        {"4", "1.5,2.5;3,4;5,6;", 4},
        {"2000000000", "1,2;", 0},
        {"-3", "1,2;", 0},
        {"1000001", "1,2;", 0},
        {"2", "", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        // Elements go in name order here; "PointCount" comes before "Points" as the writer keeps it.
        DownloadParameter task;
        KVRDownloadTileModel::ReadTaskDescription(Description({{"PointCount", c.count}, {"Points", c.points}}), task);
        EXPECT_EQ(c.expectedCount, task.PointCount);
        // Count and pointer have to agree: the pointer is null exactly when the count is 0, so
        // code that loops up to the count never meets a null array.
        EXPECT_EQ(c.expectedCount == 0, task.Points == nullptr);
        if (c.expectedCount == 4) {
            EXPECT_EQ(1.5, task.Points[0].x);
            EXPECT_EQ(6.0, task.Points[2].y);
            EXPECT_EQ(0.0, task.Points[3].x);
            EXPECT_EQ(0.0, task.Points[3].y);
        }
        delete[] task.Points;
    }
}

TEST(DownloadTaskDescription, MissingElementsKeepTheDefaults)
{
    // Three ways to lack elements: no text at all, text cut off inside a tag, and a complete
    // document without content. None may disturb the preset values, such as compression 60 and the
    // deletion of the cache.
    for (const QByteArray& xml : {QByteArray(), QByteArray("<DetailInfo><TaskName>x</Task"), Description({})}) {
        DownloadParameter task;
        KVRDownloadTileModel::ReadTaskDescription(xml, task);
        EXPECT_EQ(60, task.DownloadCompressionOption);
        EXPECT_TRUE(task.DeleteCache);
        EXPECT_TRUE(task.LevelList.isEmpty());
        EXPECT_EQ(0, task.PointCount);
        EXPECT_EQ(nullptr, task.Points);
    }
}

TEST_F(DownloadTaskFile, AnEmptyDetailTableGivesTheDefaultRecord)
{
    Create(Task({1}, {Range(0, 1, 0, 1)}, 32));
    model.CloseTaskFile();
    {
        FileReader file(TaskFile());
        // Leaves the tables and the stored image in place and takes away just the description, so
        // the read has an image but no range for it.
        ASSERT_TRUE(QSqlQuery(file.Db()).exec("delete from detail"));
    }
    DownloadParameter read;
    QMap<int, QImage*> images;
    QObject::connect(&model, &KVRDownloadTileModel::SignalReadDownloadTaskFinished,
                     [&](DownloadParameter t, QMap<int, QImage*> map, QList<ThreadProgressParameter>) {
                         read = t;
                         images = map;
                     });
    model.ReadDownloadTask(TaskFile());
    EXPECT_EQ(60, read.DownloadCompressionOption);
    EXPECT_TRUE(read.DeleteCache);
    EXPECT_TRUE(read.TaskName.isEmpty());
    EXPECT_EQ(nullptr, read.Points);
    // Without the task's ranges no stored image can be checked, so none is used.
    EXPECT_TRUE(images.isEmpty());
}

TEST_F(DownloadTaskFile, AHugeRangeGetsNoImage)
{
    // The full level 22 is 4194304 tiles each way, about 1.8e13 pixels at one per tile. That level
    // is left out of the map while level 1 of the same task keeps its image.
    const int side = 1 << 22;
    const QMap<int, QImage*> images = Create(Task({1, 22}, {Range(0, 1, 0, 1), Range(0, side - 1, 0, side - 1)}, 60));
    EXPECT_TRUE(images.contains(1));
    EXPECT_FALSE(images.contains(22));

    // A damaged file whose range or stored image does not fit gets no image either.
    FileReader file(TaskFile());
    // The oversized level gets no row in the file either.
    EXPECT_EQ(1, file.Count("result"));
    // The stored image is 2 × 2, but this range has 3 rows by 2 columns. The mismatch gives null,
    // so nobody addresses pixels beyond the image.
    EXPECT_EQ(nullptr, KVRDownloadTileModel::DecodeResultImage(
                           file.Value("select result_image from result").toByteArray(), Range(0, 2, 0, 1)));
    // Valid base64 whose bytes are no picture.
    EXPECT_EQ(nullptr, KVRDownloadTileModel::DecodeResultImage(QByteArray("not an image").toBase64(), Range(0, 1, 0, 1)));
    // The same stored text with its true range decodes, which shows that the first refusal came
    // from the range and not from the data.
    EXPECT_NE(nullptr, KVRDownloadTileModel::DecodeResultImage(
                           file.Value("select result_image from result").toByteArray(), Range(0, 1, 0, 1)));
}

} // namespace
