// Export of a finished task file: GeoTIFF blocks, the MBTiles file and tile folders, read back
// with GDAL and SQLite.
#include "downloadtaskfixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QSignalSpy>

#include <gdal.h>
#include <ogr_srs_api.h>

#include "ekgdalenv.h"

using namespace KVR;
using namespace DownloadTaskTest;

namespace {

// GDAL datasets closed on scope exit.
struct Dataset
{
    // GDALOpen returns null when the file is missing or unreadable, so a test has to check handle
    // before it calls Size or Row.
    explicit Dataset(const QString& path) : handle(GDALOpen(path.toUtf8().constData(), GA_ReadOnly)) {}
    ~Dataset()
    {
        if (handle)
            GDALClose(handle);
    }
    QSize Size() const { return QSize(GDALGetRasterXSize(handle), GDALGetRasterYSize(handle)); }
    // Reads one full line of a band as bytes. Bands count from 1 and rows from 0, from the top. A
    // failed read returns an empty vector, on which at() throws instead of handing back a
    // plausible pixel.
    std::vector<unsigned char> Row(int band, int row) const
    {
        std::vector<unsigned char> bytes(size_t(GDALGetRasterXSize(handle)));
        if (GDALRasterIO(GDALGetRasterBand(handle, band), GF_Read, 0, row, int(bytes.size()), 1, bytes.data(),
                         int(bytes.size()), 1, GDT_Byte, 0, 0) != CE_None)
            bytes.clear();
        return bytes;
    }
    GDALDatasetH handle;
};

// Each test stores tiles in a task file with Prepare, describes the output with Export and runs it
// with RunExport, then reads the results back from disk. The level, range and option given to
// Prepare and Export have to agree, because the two build their parameters separately.
class DownloadTaskExport : public TaskTest
{
protected:
    // Prepares GDAL before each test, since the results are opened with GDAL directly as well as
    // written by the model.
    void SetUp() override { EKC::EKGdalEnv::Init(); }

    // Creates task "T" and stores one tile of the given bytes at every (column, row) listed.
    void Prepare(int level, const KVRDownloadRangeBounds& range, int option, const QList<QPoint>& tiles,
                 const QByteArray& bytes)
    {
        Create(Task({level}, {range}, option));
        // A tile is stored under its absolute column and row and also under its position within
        // the range: in a range starting at column 2, column 3 would have position 1.
        for (const QPoint& tile : tiles)
            model.SaveTileData(Result(level, tile.x(), tile.y(), tile.x() - range.nMinCol, tile.y() - range.nMinRow,
                                      bytes), false);
        // The tiles have to be committed before an export reads the task file.
        model.StopAndCommitCurData();
    }

    // In these tests format 0 gives an MBTiles file, 1 GeoTIFF and 2 tile folders. A block of 0
    // keeps a level in one image. The option decides the GeoTIFF form: 90 gives JPEG compression,
    // 24 three bands and 32 a fourth band for alpha.
    ExportParameter Export(int format, int level, const KVRDownloadRangeBounds& range, int option, int block = 0)
    {
        ExportParameter parameter;
        parameter.DownloadOutputFormat = format;
        parameter.LevelList = {level};
        parameter.RangeBoundsList = {range};
        parameter.SavePath = SaveFolder();
        parameter.TaskName = "T";
        parameter.DownloadCompressionOption = option;
        parameter.TiffBlock = block;
        // The task file is kept by default; tests about its removal switch this on themselves.
        parameter.DeleteCache = false;
        // Counts every tile of the range, stored or not: columns 0 to 1 by rows 0 to 1 make 4.
        parameter.TotleTileCount = quint64(KVRDownloadTileModel::RangeRows(range) * KVRDownloadTileModel::RangeColumns(range));
        return parameter;
    }

    // Returns the progress values in the order they were emitted. The spy has to be in place
    // before Export is called, as it records only later signals.
    QList<int> RunExport(const ExportParameter& parameter)
    {
        QSignalSpy progress(&model, &KVRDownloadTileModel::SignalExportProgress);
        model.Export(parameter);
        QList<int> values;
        for (const QList<QVariant>& signal : progress)
            values << signal.at(0).toInt();
        return values;
    }

    // Lists temporary files directly in the given folder; subfolders are not searched, so callers
    // name the folder in which the output was written.
    QStringList Leftovers(const QString& folder) const
    {
        return QDir(folder).entryList({"*.tmp*"}, QDir::Files);
    }

    // Without an argument this is the task's own folder; with "1/T.tif" it is the path of that
    // file below it.
    QString Folder(const QString& sub = QString()) const { return SaveFolder() + "T" + (sub.isEmpty() ? "" : "/" + sub); }
};

// A file that cannot be opened gives an empty array, the same as an empty file, so a test that
// needs the difference checks for existence first.
QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(DownloadTaskExport, OneJpegGeoTiffPerLevel)
{
    Prepare(1, Range(0, 1, 0, 1), 90, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, TileBytes(Qt::darkCyan, "JPEG"));
    EXPECT_EQ((QList<int>{1, 2, 3, 4}), RunExport(Export(1, 1, Range(0, 1, 0, 1), 90)));

    Dataset tif(Folder("1/T.tif"));
    ASSERT_TRUE(tif.handle);
    // Two tiles of 256 pixels in each direction.
    EXPECT_EQ(QSize(512, 512), tif.Size());
    EXPECT_EQ(3, GDALGetRasterCount(tif.handle));
    EXPECT_EQ(GDT_Byte, GDALGetRasterDataType(GDALGetRasterBand(tif.handle, 1)));
    EXPECT_STREQ("JPEG", GDALGetMetadataItem(tif.handle, "COMPRESSION", "IMAGE_STRUCTURE"));
    double transform[6];
    ASSERT_EQ(CE_None, GDALGetGeoTransform(tif.handle, transform));
    EXPECT_NEAR(-20037508.3427892, transform[0], 1e-6);
    // At level 1 the 512 pixels span the whole Mercator width: 40,075,016.69 / 512 = 78,271.517
    // metres per pixel. The height is negative because rows run downwards from the north edge.
    EXPECT_NEAR(78271.5169, transform[1], 1e-4);
    EXPECT_EQ(0.0, transform[2]);
    EXPECT_NEAR(20037508.3427892, transform[3], 1e-6);
    EXPECT_EQ(0.0, transform[4]);
    EXPECT_NEAR(-78271.5169, transform[5], 1e-4);

    OGRSpatialReferenceH read = OSRNewSpatialReference(GDALGetProjectionRef(tif.handle));
    OGRSpatialReferenceH mercator = OSRNewSpatialReference(nullptr);
    OSRImportFromEPSG(mercator, 3857);
    EXPECT_TRUE(OSRIsSame(read, mercator));
    OGRSpatialReferenceH geographic = OSRCloneGeogCS(read);
    // Without this, the definition's own axis order may put latitude first. The traditional order
    // keeps x as easting or longitude, which the expected -180 in x depends on.
    OSRSetAxisMappingStrategy(read, OAMS_TRADITIONAL_GIS_ORDER);
    OSRSetAxisMappingStrategy(geographic, OAMS_TRADITIONAL_GIS_ORDER);
    OGRCoordinateTransformationH toDegrees = OCTNewCoordinateTransformation(read, geographic);
    ASSERT_TRUE(toDegrees);
    // Converts the top left corner to degrees. It must land on the corner of the Mercator square,
    // which shows that the stored projection works and not just that it compares equal.
    double x = transform[0], y = transform[3];
    ASSERT_TRUE(OCTTransform(toDegrees, 1, &x, &y, nullptr));
    EXPECT_NEAR(-180.0, x, 1e-6);
    EXPECT_NEAR(85.0511288, y, 1e-6);
    OCTDestroyCoordinateTransformation(toDegrees);
    OSRDestroySpatialReference(geographic);
    OSRDestroySpatialReference(mercator);
    OSRDestroySpatialReference(read);

    const QByteArray world = ReadFile(Folder("1/T.tfw"));
    // With a final line break, split would return a seventh, empty entry and the count of six
    // would fail.
    EXPECT_FALSE(world.endsWith("\n"));
    const QList<QByteArray> lines = world.split('\n');
    ASSERT_EQ(6, lines.size());
    // The order of the lines in the world file: pixel width, two zero rotation terms, negative
    // pixel height, then x and y of the origin.
    const double expected[6] = {transform[1], 0.0, 0.0, transform[5], transform[0], transform[3]};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        // Counts the digits after the point: "0.00000000000000" has 16 characters with the point
        // at index 1, so 16 - 1 - 1 = 14.
        EXPECT_EQ(14, lines[i].size() - lines[i].indexOf('.') - 1);
        EXPECT_NEAR(expected[i], lines[i].toDouble(), 1e-9);
    }
    EXPECT_TRUE(Leftovers(Folder("1")).isEmpty());
}

TEST_F(DownloadTaskExport, GeoTiffPixelsKeepTheirRowsAndChannels)
{
    // Red above blue makes both likely mistakes visible: flipped rows would swap the halves, and
    // swapped channels would turn red into blue.
    QImage tile(256, 256, QImage::Format_RGB32);
    QPainter painter(&tile);
    painter.fillRect(0, 0, 256, 128, QColor(255, 0, 0));
    painter.fillRect(0, 128, 256, 128, QColor(0, 0, 255));
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    // PNG is lossless, so the pixels can be compared exactly after the export.
    buffer.open(QIODevice::WriteOnly);
    tile.save(&buffer, "PNG");
    Prepare(1, Range(0, 1, 0, 1), 24, {{0, 0}}, png);
    RunExport(Export(1, 1, Range(0, 1, 0, 1), 24));

    Dataset tif(Folder("1/T.tif"));
    ASSERT_TRUE(tif.handle);
    ASSERT_EQ(3, GDALGetRasterCount(tif.handle));
    const unsigned char top[3] = {255, 0, 0}, bottom[3] = {0, 0, 255};
    for (int band = 1; band <= 3; ++band) {
        SCOPED_TRACE(band);
        // Bands count from 1, the expected colours from 0. Rows 0 and 255 are the first and last
        // lines of the stored tile.
        EXPECT_EQ(top[band - 1], tif.Row(band, 0).at(0));
        EXPECT_EQ(top[band - 1], tif.Row(band, 0).at(255));
        EXPECT_EQ(bottom[band - 1], tif.Row(band, 255).at(0));
        // The tile at column 1 was never stored: black.
        EXPECT_EQ(0, tif.Row(band, 0).at(256));
    }
}

TEST_F(DownloadTaskExport, BlocksSplitALevel)
{
    QList<QPoint> tiles;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            tiles << QPoint(col, row);
    Prepare(2, Range(0, 2, 0, 2), 24, tiles, TileBytes(Qt::yellow));
    // Progress runs on across the blocks and reaches 9 for the 3 by 3 tiles; it does not start
    // again with each block.
    EXPECT_EQ((QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}), RunExport(Export(1, 2, Range(0, 2, 0, 2), 24, 1)));

    // Three tiles a side split into two and one, giving 512 and 256 pixels. The first block keeps
    // the task name; the others are named level, block row, block column. So 2_0_1 is the
    // right-hand block of the upper row, one tile wide and two high.
    const struct
    {
        const char* name;
        QSize size;
    } blocks[] = {{"T", {512, 512}}, {"2_0_1", {256, 512}}, {"2_1_0", {512, 256}}, {"2_1_1", {256, 256}}};
    for (const auto& block : blocks) {
        SCOPED_TRACE(block.name);
        Dataset tif(Folder(QString("2/%1.tif").arg(block.name)));
        ASSERT_TRUE(tif.handle);
        EXPECT_EQ(block.size, tif.Size());
        EXPECT_TRUE(QFile::exists(Folder(QString("2/%1.tfw").arg(block.name))));
        // Yellow has full red, so band 1 shows that each block received tiles and not just an
        // empty image.
        EXPECT_EQ(255, tif.Row(1, 0).at(0));
    }
    EXPECT_TRUE(Leftovers(Folder("2")).isEmpty());
}

TEST_F(DownloadTaskExport, MissingAndUnusableTilesAreTransparentWithAlpha)
{
    // A tile of the wrong size and a stored DXT texture count as missing, as does no tile.
    const QByteArray dds = [] {
        // A DDS file starts with these four bytes, followed by a header of 124 bytes.
        QByteArray bytes("DDS ", 4);
        QByteArray header(124, '\0');
        // Writes the number with its lowest byte first, as the format requires: 0x1007 becomes 07
        // 10 00 00.
        auto put = [&header](int offset, quint32 value) {
            for (int i = 0; i < 4; ++i)
                header[offset + i] = char((value >> (8 * i)) & 0xff);
        };
        // The offsets count from behind the four opening bytes. The header's own size comes first,
        // height and width are at 8 and 12, and the pixel format starts at 72 with its code at 80.
        put(0, 124);
        put(4, 0x1007);
        put(8, 256);
        put(12, 256);
        put(72, 32);
        put(76, 0x4);
        header.replace(80, 4, "DXT1");
        // DXT1 packs 4 by 4 pixels into 8 bytes, half a byte per pixel, so 256 by 256 pixels take
        // 32,768 bytes.
        return bytes + header + QByteArray(256 * 256 / 2, '\x55');
    }();
    // Prepare would store the same bytes everywhere, so the three different tiles are saved one by
    // one. Column 1, row 1 gets none.
    Create(Task({1}, {Range(0, 1, 0, 1)}, 32));
    model.SaveTileData(Result(1, 0, 0, 0, 0, TileBytes(Qt::green)), false);
    model.SaveTileData(Result(1, 1, 0, 1, 0, TileBytes(Qt::green, "PNG", 512)), false);
    model.SaveTileData(Result(1, 0, 1, 0, 1, dds), false);
    model.StopAndCommitCurData();
    // Tiles that cannot be used still count as progress, so the run ends at 4.
    EXPECT_EQ((QList<int>{1, 2, 3, 4}), RunExport(Export(1, 1, Range(0, 1, 0, 1), 32)));

    Dataset tif(Folder("1/T.tif"));
    ASSERT_TRUE(tif.handle);
    ASSERT_EQ(4, GDALGetRasterCount(tif.handle));
    // Band 4 is alpha. Pixel 256 is the first one of the second tile, across as well as down, so
    // the four alpha checks look at the top left corner of each tile.
    EXPECT_EQ(255, tif.Row(4, 0).at(0));
    EXPECT_EQ(255, tif.Row(2, 0).at(0));
    EXPECT_EQ(0, tif.Row(4, 0).at(256));
    // A missing tile keeps full red under its zero alpha; transparent does not mean black here.
    EXPECT_EQ(255, tif.Row(1, 0).at(256));
    EXPECT_EQ(0, tif.Row(4, 256).at(0));
    EXPECT_EQ(0, tif.Row(4, 256).at(256));
}

TEST_F(DownloadTaskExport, MbtilesReplacesAnEarlierResult)
{
    const QString target = Folder("T.mbtiles");
    Prepare(1, Range(0, 1, 0, 1), 24, {{0, 0}}, TileBytes(Qt::red));
    RunExport(Export(0, 1, Range(0, 1, 0, 1), 24));
    ASSERT_TRUE(QFile::exists(target));

    // Creates the task again with two tiles in another colour, while the earlier result is still
    // in place.
    Prepare(1, Range(0, 1, 0, 1), 24, {{0, 0}, {1, 1}}, TileBytes(Qt::blue));
    ExportParameter parameter = Export(0, 1, Range(0, 1, 0, 1), 24);
    parameter.DeleteCache = true;
    QSignalSpy removed(&model, &KVRDownloadTileModel::SignalDeleteProgress);
    // MBTiles reports once, with the full tile count, and not tile by tile like the other formats.
    EXPECT_EQ((QList<int>{4}), RunExport(parameter));
    EXPECT_EQ(1, removed.size());
    EXPECT_FALSE(QFile::exists(TaskFile()));
    {
        // The block closes the reader before the file is compared byte for byte further down.
        FileReader file(target);
        EXPECT_EQ(2, file.Count("tiles"));
        // The finished file must no longer contain the tables that only the task needs.
        EXPECT_EQ(0, file.Value("select count(*) from sqlite_master where name in ('detail', 'result', 'progress')").toInt());
        // Two tables with one index each: metadata and tiles.
        EXPECT_EQ(4, file.Value("select count(*) from sqlite_master").toInt());
    }
    EXPECT_TRUE(Leftovers(Folder()).isEmpty());

    // Without a task file the earlier result stays byte for byte and nothing is reported.
    const QByteArray before = ReadFile(target);
    QSignalSpy removedAgain(&model, &KVRDownloadTileModel::SignalDeleteProgress);
    // The previous run deleted the task file, so the same parameters now find no source. The
    // result that exists must survive this.
    EXPECT_TRUE(RunExport(parameter).isEmpty());
    EXPECT_TRUE(removedAgain.isEmpty());
    EXPECT_EQ(before, ReadFile(target));
}

TEST_F(DownloadTaskExport, MbtilesCopyKeepsTheTaskFile)
{
    Prepare(1, Range(0, 1, 0, 1), 24, {{0, 0}}, TileBytes(Qt::red));
    QSignalSpy removed(&model, &KVRDownloadTileModel::SignalDeleteProgress);
    RunExport(Export(0, 1, Range(0, 1, 0, 1), 24));
    EXPECT_TRUE(removed.isEmpty());
    EXPECT_TRUE(QFile::exists(TaskFile()));
    FileReader file(Folder("T.mbtiles"));
    EXPECT_EQ(1, file.Count("tiles"));
    QSqlQuery query(file.Db());
    ASSERT_TRUE(query.exec("select name from sqlite_master order by name"));
    QStringList names;
    while (query.next())
        names << query.value(0).toString();
    // The query sorts by name, so the comparison does not depend on the order in which the tables
    // were created.
    EXPECT_EQ((QStringList{"metadata", "metadata_idx", "tiles", "tiles_idx"}), names);
    FileReader task(TaskFile());
    // The export cleans up its copy only; the task file must still have its own tables.
    EXPECT_EQ(1, task.Count("detail"));
}

TEST_F(DownloadTaskExport, TileFoldersByLevelColumnAndRow)
{
    const QByteArray tile = TileBytes(Qt::magenta);
    Prepare(2, Range(0, 3, 0, 3), 24, {{3, 1}}, tile);
    ExportParameter parameter = Export(2, 2, Range(0, 3, 0, 3), 24);
    parameter.DeleteCache = true;
    // One step for each of the 4 by 4 tiles, although only one is stored.
    EXPECT_EQ(16, RunExport(parameter).size());
    // The path is level, column, row: level 2, column 3, row 1. A swapped column and row would
    // give 2/1/3.png.
    QImage written(Folder("2/3/1.png"));
    ASSERT_FALSE(written.isNull());
    EXPECT_EQ(QColor(Qt::magenta).rgb(), written.pixel(10, 10));
    // A tile that was not stored leaves no file behind, not even an empty one.
    EXPECT_FALSE(QFile::exists(Folder("2/3/0.png")));
    EXPECT_TRUE(Leftovers(Folder("2/3")).isEmpty());
    EXPECT_FALSE(QFile::exists(TaskFile()));
}

TEST_F(DownloadTaskExport, StopEndsAnExportBeforeTheNextTile)
{
    Prepare(2, Range(0, 3, 0, 3), 24, {{0, 0}}, TileBytes(Qt::magenta));
    for (int format : {1, 2}) {
        SCOPED_TRACE(format);
        // A fresh model for each format reads the task file written by the fixture's model, so a
        // stop in the first round cannot carry over to the second.
        KVRDownloadTileModel stopped;
        QSignalSpy progress(&stopped, &KVRDownloadTileModel::SignalExportProgress);
        QSignalSpy removed(&stopped, &KVRDownloadTileModel::SignalDeleteProgress);
        // The slot runs inside the emit, so Stop takes effect while tile 2 is being reported and a
        // third report must not follow.
        QObject::connect(&stopped, &KVRDownloadTileModel::SignalExportProgress, [&stopped](int n) {
            if (n == 2)
                stopped.Stop();
        });
        ExportParameter parameter = Export(format, 2, Range(0, 3, 0, 3), 24);
        parameter.DeleteCache = true;
        stopped.Export(parameter);
        EXPECT_EQ(2, progress.size());
        // Although DeleteCache is on, a stopped export must keep the task file. The second format
        // needs it too, as the tiles are stored only once, before the loop.
        EXPECT_TRUE(removed.isEmpty());
        EXPECT_TRUE(QFile::exists(TaskFile()));
    }
    // The stopped block is kept under its name, nothing half-written beside it.
    EXPECT_TRUE(QFile::exists(Folder("2/T.tif")));
    EXPECT_TRUE(Leftovers(Folder("2")).isEmpty());
}

} // namespace
