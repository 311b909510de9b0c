// Export of a finished task file: the MBTiles file, GeoTIFF blocks with world files, tile folders.
#include "model/kvrdownloadtilemodel.h"

#include <QBuffer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <climits>
#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

#include <cpl_string.h>
#include <gdal.h>

#include "ekfile.h"
#include "ekgdalenv.h"
#include "ekimagedata.h"
#include "tool/kvrsqlitetool.h"

namespace KVR {

namespace {

// Tiles are taken to be 256 pixels square. The factor 0.00390625 in ExportTiffFile is 1/256, so
// the two have to change together.
const int kTileSide = 256;
// Half the side of the Web Mercator square in metres, which is the distance from the origin to its
// left and top edges. kWorldSize is exactly twice this, so column 2^level ends on +kWorldHalf.
const double kWorldHalf = 20037508.3427892;
const double kWorldSize = 40075016.6855784;

// The PROJ4 extension fixes a sphere of radius 6378137 and, with nadgrids=@null, turns off any
// datum shift. Without it a reader could project on the ellipsoid named in SPHEROID.
const char* const kWebMercatorWkt =
    "PROJCS[\"WGS_1984_Web_Mercator_Auxiliary_Sphere\",GEOGCS[\"GCS_WGS_1984\",DATUM[\"D_WGS_1984\","
    "SPHEROID[\"WGS_1984\",6378137.0,298.257223563]],PRIMEM[\"Greenwich\",0.0],"
    "UNIT[\"Degree\",0.017453292519943295]],PROJECTION[\"Mercator_Auxiliary_Sphere\"],"
    "PARAMETER[\"False_Easting\",0.0],PARAMETER[\"False_Northing\",0.0],PARAMETER[\"Central_Meridian\",0.0],"
    "PARAMETER[\"Standard_Parallel_1\",0.0],PARAMETER[\"Auxiliary_Sphere_Type\",0.0],UNIT[\"Meter\",1.0],"
    "EXTENSION[\"PROJ4\",\"+proj=merc +a=6378137 +b=6378137 +lat_ts=0.0 +lon_0=0.0 +x_0=0.0 +y_0=0 +k=1.0 "
    "+units=m +nadgrids=@null +wktext  +no_defs\"]]";

EKC::EKString Local8Bit(const QString& path) { return EKC::EKString(path.toLocal8Bit().constData()); }

// Chooses the format of the tile folders: 24 and 32 give PNG, any other option gives JPEG. Option
// 32 also gives the GeoTIFF its alpha band.
bool IsPngOption(int option) { return option == 24 || option == 32; }

// These options are JPEG quality values as well: 80 becomes JPEG_QUALITY=80. With 24 or 32 the
// GeoTIFF gets no COMPRESS option.
bool IsJpegCompressed(int option)
{
    return option == 50 || option == 60 || option == 70 || option == 80 || option == 90 || option == 100;
}

// Writes the six world file lines: pixel width, two rotation terms of zero, negative pixel height,
// then x0 and y0. The height is negative because y falls as the image rows go down.
bool WriteWorldFile(const QString& path, double pixel, double x0, double y0)
{
    // Plain %1 places format numbers in the C locale, so the decimal separator is a point whatever
    // the user's language.
    const QByteArray text = QString("%1\n%2\n%3\n%4\n%5\n%6")
                                .arg(pixel, 0, 'f', 14)
                                .arg(0.0, 0, 'f', 14)
                                .arg(0.0, 0, 'f', 14)
                                .arg(-pixel, 0, 'f', 14)
                                .arg(x0, 0, 'f', 14)
                                .arg(y0, 0, 'f', 14)
                                .toUtf8();
    return EKC::EKFile::WriteReplacing(Local8Bit(path), text.constData(), size_t(text.size()));
}

// Writes 256 × 256 pixels of bands interleaved bytes (red, green, blue, alpha) at a pixel offset.
bool WriteTileToDataset(GDALDatasetH dataset, int x, int y, int bands, unsigned char* pixels)
{
    // GDAL counts bands from 1. Only the first bands entries are read, so the map serves three and
    // four bands alike.
    int bandMap[4] = {1, 2, 3, 4};
    // The last three arguments describe the interleaving. With 3 bands the next pixel is 3 bytes
    // on, the next row 768 bytes on and the next band 1 byte on.
    return GDALDatasetRasterIO(dataset, GF_Write, x, y, kTileSide, kTileSide, pixels, kTileSide, kTileSide, GDT_Byte,
                               bands, bandMap, bands, kTileSide * bands, 1) == CE_None;
}

// Works only for four bands, since it steps through the buffer in fours. It overwrites the
// caller's tile buffer, so earlier pixels in it are lost.
bool WriteTransparentTile(GDALDatasetH dataset, int x, int y, std::vector<unsigned char>& pixels)
{
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = pixels[i + 1] = pixels[i + 2] = 255;
        pixels[i + 3] = 0;
    }
    return WriteTileToDataset(dataset, x, y, 4, pixels.data());
}

// A block's name: the task's name for the first, level_row_column for the others.
QString BlockName(const QString& taskName, int level, qint64 blockRow, qint64 blockCol)
{
    // The numbers are block indices within the range, not tile numbers: at level 12 the second
    // block of the first row is named 12_0_1.
    if (blockRow == 0 && blockCol == 0)
        return taskName;
    return QString("%1_%2_%3").arg(level).arg(blockRow).arg(blockCol);
}

// Replaces a disposable file without a sync: the task file still holds every tile.
bool RenameOver(const QString& temp, const QString& path)
{
    // On POSIX systems rename replaces an existing target in one step, whereas QFile::rename
    // refuses when the target exists.
    return std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) == 0;
}

} // namespace

// Runs the exporter for the chosen format and deletes the task file only after it returned true,
// so a stopped GeoTIFF or folder export can be started again from the same tiles. An unknown
// format does nothing and sends no signal.
void KVRDownloadTileModel::Export(ExportParameter stuExportParameter)
{
    bool finished = false;
    switch (stuExportParameter.DownloadOutputFormat) {
    case 0:
        finished = ExportMBTFile(stuExportParameter);
        break;
    case 1:
        finished = ExportTiffFile(stuExportParameter);
        break;
    case 2:
        finished = ExportTileFile(stuExportParameter);
        break;
    default:
        return;
    }
    if (finished && stuExportParameter.DeleteCache)
        DeleteCacheFile(stuExportParameter);
}

bool KVRDownloadTileModel::ExportMBTFile(const KVRExportParameter& parameter)
{
    // The model's own connection may still hold the task file, which is moved or copied below.
    CloseTaskFile();
    const QString taskFile = GetTaskFilePath(parameter.SavePath, parameter.TaskName);
    const QString target = GetTaskFolder(parameter.SavePath, parameter.TaskName) + "/" + parameter.TaskName + ".mbtiles";
    if (!QFile::exists(taskFile)) {
        qDebug() << QString("未找到下载缓存文件：%1").arg(taskFile);
        return false;
    }
    // Built beside the result and renamed over it in one step, so an earlier result stays whole
    // until the new one is complete.
    const QString temp = QString::fromUtf8(EKC::EKFile::TemporaryPathFor(Local8Bit(target)).Cstr());
    // When the cache is to go anyway, the task file itself becomes the result, which spares a
    // second copy of all tiles. From here on a failure has to give it its old name back.
    const bool moved = parameter.DeleteCache;
    if (!(moved ? QFile::rename(taskFile, temp) : QFile::copy(taskFile, temp))) {
        qDebug() << "download export: cannot" << (moved ? "move" : "copy") << taskFile << "to" << temp;
        QFile::remove(temp);
        return false;
    }
    KVRSqliteTool::OpenDataBase(m_strConnectionName, temp);
    // The three task tables go in one transaction. If one drop fails, the rollback brings the
    // others back, and a moved file can still serve as the task file.
    KVRSqliteTool::BeginTransaction(m_strConnectionName);
    bool dropped = true;
    // The && skips the remaining tables after the first failure.
    for (const char* table : {"result", "detail", "progress"})
        dropped = dropped && KVRSqliteTool::DeleteTable(m_strConnectionName, table);
    if (dropped)
        dropped = KVRSqliteTool::CommitTransaction(m_strConnectionName);
    else
        KVRSqliteTool::RollbackTransaction(m_strConnectionName);
    // The file must be closed before it is renamed, either to the result or back to the task file.
    KVRSqliteTool::CloseDataBase(m_strConnectionName);
    if (!dropped) {
        qDebug() << "download export: cannot remove the task tables from" << temp;
        // A moved file returns to its task name, while a copy is simply discarded because the task
        // file was never touched.
        if (moved ? !QFile::rename(temp, taskFile) : !QFile::remove(temp))
            qDebug() << "download export: cannot restore" << taskFile;
        return false;
    }
    if (!EKC::EKFile::CommitReplacing(Local8Bit(temp), Local8Bit(target))) {
        qDebug() << "download export: cannot replace" << target;
        return false;
    }
    // The file is handled as a whole, with no steps per tile, so progress jumps to the total at
    // once.
    emit SignalExportProgress(int(parameter.TotleTileCount));
    return true;
}

// Common start of the GeoTIFF and folder exports. After false nothing has been opened. After true
// the caller has to release its query and call CloseTaskFile on every way out.
bool KVRDownloadTileModel::OpenTaskFileForExport(const KVRExportParameter& parameter)
{
    CloseTaskFile();
    // Opening a missing file would create an empty task and export nothing but blanks.
    const QString taskFile = GetTaskFilePath(parameter.SavePath, parameter.TaskName);
    if (!QFile::exists(taskFile)) {
        qDebug() << QString("未找到下载缓存文件：%1").arg(taskFile);
        return false;
    }
    KVRSqliteTool::OpenDataBase(m_strConnectionName, taskFile);
    // One transaction around the many selects saves SQLite from locking and unlocking the file for
    // each tile.
    KVRSqliteTool::BeginTransaction(m_strConnectionName);
    return true;
}

// Returned as an optional so that callers can destroy the query with reset() before the connection
// closes. A failed prepare is only logged, and the optional holds a query even then.
std::optional<QSqlQuery> KVRDownloadTileModel::PrepareTileQuery() const
{
    // The false keeps database() from opening the connection by itself; OpenTaskFileForExport has
    // to have done that.
    std::optional<QSqlQuery> query(QSqlDatabase::database(m_strConnectionName, false));
    // Each result is read once from front to back, so Qt need not cache the tile data.
    query->setForwardOnly(true);
    if (!query->prepare("select tile_data  from tiles where tile_column = ? and tile_row = ? and zoom_level = ?"))
        qDebug() << query->lastError().text();
    return query;
}

// Returns every blob stored for one tile, as the table may hold several, in the order the database
// gives them. An empty list means no tile or a failed query. Callers try the list from its end.
QList<QByteArray> KVRDownloadTileModel::QueryTile(QSqlQuery& query, int level, int column, int row) const
{
    QList<QByteArray> tiles;
    // The values are bound by position, so their order must match the question marks in
    // PrepareTileQuery: column, row, level.
    query.addBindValue(column);
    // MBTiles counts rows from the bottom, the export from the top. At level 3, row 2 is looked up
    // as 8 - 2 - 1 = 5. A level outside 0 to 61 binds -1 instead of shifting too far.
    query.addBindValue(level >= 0 && level < 62 ? (qint64(1) << level) - row - 1 : -1);
    query.addBindValue(level);
    if (!query.exec()) {
        qDebug() << query.lastError().text();
        return tiles;
    }
    while (query.next())
        tiles.append(query.value(0).toByteArray());
    // Ends the read but keeps the prepared statement, which the next tile uses again.
    query.finish();
    return tiles;
}

// Cuts each level's range into blocks and writes each block as a GeoTIFF of its own, under a
// temporary name until it is closed. Returns false after a stop, a dataset that cannot be created
// or a block that cannot be finished; blocks completed before that stay on disk.
bool KVRDownloadTileModel::ExportTiffFile(const KVRExportParameter& parameter)
{
    if (!OpenTaskFileForExport(parameter))
        return false;
    EKC::EKGdalEnv::Init();
    const int option = parameter.DownloadCompressionOption;
    const int bands = option == 32 ? 4 : 3;
    char** createOptions = nullptr;
    // With other options the list stays null, which GDALCreate and CSLDestroy both accept.
    if (IsJpegCompressed(option)) {
        createOptions = CSLSetNameValue(createOptions, "COMPRESS", "JPEG");
        createOptions = CSLSetNameValue(createOptions, "JPEG_QUALITY", QByteArray::number(option).constData());
    }
    // Let go before the connection closes.
    std::optional<QSqlQuery> query = PrepareTileQuery();
    // One tile's pixels, reused for all tiles of the export.
    std::vector<unsigned char> pixels(size_t(kTileSide) * kTileSide * bands);
    // Side of a square block in tiles. A tile takes 65536 bytes per band, so one MiB holds 16 /
    // bands tiles and TiffBlock acts as an uncompressed size in MiB. With 1024 and 4 bands this
    // gives sqrt(4096) = 64 tiles, or 16384 pixels a side. Zero means no splitting.
    const qint64 blockTiles =
        parameter.TiffBlock > 0 ? std::max<qint64>(1, qint64(std::sqrt(parameter.TiffBlock * 16.0 / bands))) : 0;
    const QString taskFolder = GetTaskFolder(parameter.SavePath, parameter.TaskName);
    int progress = 1;
    bool finished = true;

    // Levels and ranges belong together by index, so the shorter list sets the limit.
    const int levels = std::min(parameter.LevelList.size(), parameter.RangeBoundsList.size());
    for (int i = 0; i < levels && finished; ++i) {
        const int level = parameter.LevelList[i];
        const KVRDownloadRangeBounds& range = parameter.RangeBoundsList[i];
        const qint64 rows = RangeRows(range);
        const qint64 columns = RangeColumns(range);
        // Without splitting, a block is as large as the whole range. The level then has just block
        // 0, 0, which carries the task's name.
        const qint64 sideRows = blockTiles > 0 ? blockTiles : std::max<qint64>(1, rows);
        const qint64 sideColumns = blockTiles > 0 ? blockTiles : std::max<qint64>(1, columns);
        const QString levelFolder = taskFolder + "/" + QString::number(level);
        QDir().mkpath(levelFolder);
        // Metres per pixel on the projected plane: about 156543.03 at level 0 and 152.87 at level
        // 10.
        const double pixel = kWorldSize / std::ldexp(1.0, level) * 0.00390625;

        for (qint64 blockRow = 0; blockRow * sideRows < rows && finished; ++blockRow) {
            for (qint64 blockCol = 0; blockCol * sideColumns < columns && finished; ++blockCol) {
                const qint64 r0 = range.nMinRow + blockRow * sideRows;
                const qint64 c0 = range.nMinCol + blockCol * sideColumns;
                // The range bounds are inclusive, hence the + 1, and the last block may be
                // smaller. For rows 1000 to 1099 with 64 tiles a side, the second block starts at
                // 1064 and has 36 rows.
                const qint64 blockRows = std::min(sideRows, qint64(range.nMaxRow) - r0 + 1);
                const qint64 blockColumns = std::min(sideColumns, qint64(range.nMaxCol) - c0 + 1);
                const QString base = levelFolder + "/" + BlockName(parameter.TaskName, level, blockRow, blockCol);
                const QString tifPath = base + ".tif";
                const EKC::EKString temp = EKC::EKFile::TemporaryPathFor(Local8Bit(tifPath));

                GDALDatasetH dataset = nullptr;
                // GDAL takes sizes as int, which limits a block to 8388607 tiles each way. A
                // larger one leaves dataset null and ends in the failure branch below.
                if (blockColumns * kTileSide <= INT_MAX && blockRows * kTileSide <= INT_MAX) {
                    GDALDriverH driver = GDALGetDriverByName("GTiff");
                    if (driver)
                        dataset = GDALCreate(driver, temp.Cstr(), int(blockColumns * kTileSide),
                                             int(blockRows * kTileSide), bands, GDT_Byte, createOptions);
                }
                // Ends the whole export, so everything held so far is released here, the query
                // before its connection.
                if (!dataset) {
                    query.reset();
                    CloseTaskFile();
                    qDebug() << "输出tiff文件失败";
                    CSLDestroy(createOptions);
                    return false;
                }
                // Top left corner of the block in metres. At level 1, tile column 1 and row 0 give
                // x0 = 0 and y0 = kWorldHalf.
                const double x0 = c0 * kTileSide * pixel - kWorldHalf;
                const double y0 = kWorldHalf - r0 * kTileSide * pixel;
                // GDAL's order is x origin, x per column, x per row, y origin, y per column, y per
                // row.
                double transform[6] = {x0, pixel, 0.0, y0, 0.0, -pixel};
                GDALSetProjection(dataset, kWebMercatorWkt);
                GDALSetGeoTransform(dataset, transform);
                // A missing world file is only logged, as the GeoTIFF carries the same position
                // itself.
                if (!WriteWorldFile(base + ".tfw", pixel, x0, y0))
                    qDebug() << "download export: cannot write" << base + ".tfw";

                // The break on a stop leaves only the column loop. Clearing finished ends this
                // loop and the three around it.
                for (qint64 row = r0; row < r0 + blockRows && finished; ++row) {
                    for (qint64 col = c0; col < c0 + blockColumns; ++col) {
                        if (m_bStop) {
                            finished = false;
                            break;
                        }
                        const int x = int((col - c0) * kTileSide);
                        const int y = int((row - r0) * kTileSide);
                        const QList<QByteArray> stored = QueryTile(*query, level, int(col), int(row));
                        bool decoded = false;
                        // The last row that decodes counts.
                        for (int s = stored.size() - 1; s >= 0 && !decoded; --s)
                            decoded = DecodeTilePixels(stored[s], bands, pixels.data());
                        // A tile without a usable image still has its place in the block. Four
                        // bands get transparent white; three bands are left unwritten, which GDAL
                        // reads back as zero, that is black.
                        if (decoded)
                            WriteTileToDataset(dataset, x, y, bands, pixels.data());
                        else if (option == 32)
                            WriteTransparentTile(dataset, x, y, pixels);
                        // Counts blank tiles too and runs on across blocks and levels.
                        emit SignalExportProgress(progress++);
                    }
                }
                // Also a stopped block is kept, complete as far as it got.
                CPLErrorReset();
                // GDAL may write and compress data as late as the close, and the error state tells
                // whether that worked. It was reset just before, so an earlier error is not taken
                // for one of the close.
                GDALClose(dataset);
                const bool closed = CPLGetLastErrorType() != CE_Failure;
                if (!closed || !EKC::EKFile::CommitReplacing(temp, Local8Bit(tifPath))) {
                    qDebug() << "输出tiff文件失败" << tifPath;
                    QFile::remove(QString::fromUtf8(temp.Cstr()));
                    finished = false;
                }
            }
        }
    }
    CSLDestroy(createOptions);
    query.reset();
    CloseTaskFile();
    return finished;
}

// Writes level/column/row files with rows counted from the top. Tiles are decoded and encoded
// again in the chosen format, whatever they were stored as. A tile with no decodable image gets no
// file.
bool KVRDownloadTileModel::ExportTileFile(const KVRExportParameter& parameter)
{
    if (!OpenTaskFileForExport(parameter))
        return false;
    const int option = parameter.DownloadCompressionOption;
    const bool png = IsPngOption(option);
    const QString extension = png ? ".png" : ".jpg";
    // Let go before the connection closes.
    std::optional<QSqlQuery> query = PrepareTileQuery();
    const QString taskFolder = GetTaskFolder(parameter.SavePath, parameter.TaskName);
    int progress = 1;

    const int levels = std::min(parameter.LevelList.size(), parameter.RangeBoundsList.size());
    for (int i = 0; i < levels; ++i) {
        const int level = parameter.LevelList[i];
        const KVRDownloadRangeBounds& range = parameter.RangeBoundsList[i];
        const QString levelFolder = taskFolder + "/" + QString::number(level);
        for (qint64 col = range.nMinCol; col <= range.nMaxCol; ++col) {
            const QString columnFolder = levelFolder + "/" + QString::number(col);
            QDir().mkpath(columnFolder);
            for (qint64 row = range.nMinRow; row <= range.nMaxRow; ++row) {
                // Tile files written so far stay, and the false result keeps the task file.
                if (m_bStop) {
                    query.reset();
                    CloseTaskFile();
                    return false;
                }
                const QList<QByteArray> stored = QueryTile(*query, level, int(col), int(row));
                QImage image;
                // The image stays null when its size is refused or decoding fails, so the loop
                // goes on to the row before.
                for (int s = stored.size() - 1; s >= 0 && image.isNull(); --s) {
                    // QBuffer needs a QByteArray it may modify, and the list is const. The copy
                    // shares its data and has to outlive the buffer and the reader.
                    QByteArray bytes = stored[s];
                    QBuffer buffer(&bytes);
                    buffer.open(QIODevice::ReadOnly);
                    QImageReader reader(&buffer);
                    const QSize size = reader.size();
                    // The header's size decides before the pixels are allocated.
                    if (EKC::EKImageData::IsSizeAllowed(size.width(), size.height(), EKC::EKPF_BYTE_BGRA))
                        reader.read(&image);
                }
                if (!image.isNull()) {
                    const QString path = columnFolder + "/" + QString::number(row) + extension;
                    const QString temp = QString::fromUtf8(EKC::EKFile::TemporaryPathFor(Local8Bit(path)).Cstr());
                    // The format is named because the temporary path's suffix need not tell it.
                    // For JPEG the option is the quality.
                    const bool saved = png ? image.save(temp, "png") : image.save(temp, "jpg", option);
                    if (!saved || !RenameOver(temp, path)) {
                        qDebug() << "download export: cannot write" << path;
                        QFile::remove(temp);
                    }
                }
                // Also sent for tiles that gave no file, so the count follows the range and not
                // the files written.
                emit SignalExportProgress(progress++);
            }
        }
    }
    query.reset();
    CloseTaskFile();
    return true;
}

// For format 0 there is nothing to delete, since ExportMBTFile has already moved the task file
// away. The signal is sent in each case, even when the file was not found.
void KVRDownloadTileModel::DeleteCacheFile(const KVRExportParameter& parameter)
{
    if (parameter.DownloadOutputFormat != 0) {
        const QString taskFile = GetTaskFilePath(parameter.SavePath, parameter.TaskName);
        if (QFile::exists(taskFile))
            QFile::remove(taskFile);
        else
            qDebug() << QString("未找到下载缓存文件：%1").arg(taskFile);
    }
    emit SignalDeleteProgress(int(parameter.TotleTileCount));
}

} // namespace KVR
