/*
 * Stores a tile download in one SQLite file and keeps a small image per level in which one pixel
 * stands for one tile. SaveDownloadTask creates the file, its tables and the images;
 * OpenTaskDatabase opens it for tiles, and ReadDownloadTask restores the task, progress and images
 * from it. SaveTileData collects finished tiles in m_bufferedResults, and CommitTileResults writes
 * them with progress and recoloured images in one transaction. The images belong to the model, and
 * m_imageMutex is held while the map or an image in it is changed.
 */
#include "model/kvrdownloadtilemodel.h"

#include <QBuffer>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutexLocker>
#include <QPainter>
#include <QPolygonF>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariantList>

#include <cmath>

#include "ekimagedata.h"
#include "tool/kvrfiletool.h"
#include "tool/kvrsqlitetool.h"

namespace KVR {

namespace {

// Tiles gather in memory up to this count, so that one transaction covers many of them instead of
// one each.
const int kCommitBatch = 1000;
// Web Mercator coordinates in metres run from -kWorldHalf to +kWorldHalf on both axes. kWorldSize
// is the full edge, which 2^level tiles divide evenly.
const double kWorldHalf = 20037508.342789244;
const double kWorldSize = 40075016.68557849;

// The second argument keeps Qt from opening a closed connection as a side effect of the lookup.
QSqlDatabase Database(const QString& name) { return QSqlDatabase::database(name, false); }

// Runs a prepared statement; a failure is logged with the driver's text.
bool Run(QSqlQuery& query)
{
    if (query.exec())
        return true;
    qDebug() << query.lastError().text();
    return false;
}

bool Prepare(QSqlQuery& query, const QString& statement)
{
    if (query.prepare(statement))
        return true;
    qDebug() << query.lastError().text();
    return false;
}

// PNG is lossless, which the status images need: UpdateResultImages compares pixels with exact
// colours, also after an image has been read back from the file.
QByteArray ImageToBase64(const QImage& image)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png.toBase64();
}

// The result image of a range, when the range is small enough to hold one.
bool IsResultImageAllowed(const KVRDownloadRangeBounds& range)
{
    return EKC::EKImageData::IsSizeAllowed(KVRDownloadTileModel::RangeColumns(range),
                                           KVRDownloadTileModel::RangeRows(range), EKC::EKPF_BYTE_BGRA);
}

// Inverse Web Mercator for the northern edge of a row, with n rows in the level. Row 0 gives about
// 85.051, row n/2 gives 0 and row n about -85.051 degrees; the southern edge of a row is the
// northern edge of row + 1.
double TileRowLatitude(double row, double n) { return std::atan(std::sinh(M_PI * (1.0 - 2.0 * row / n))) * 180.0 / M_PI; }

// 2^level − row − 1: the row counted from the south.
qint64 SouthRow(int level, int row)
{
    // Shifting a signed 64-bit 1 by 63 or more leaves the value range, so such levels, like
    // negative ones, yield -1.
    if (level < 0 || level > 62)
        return -1;
    // At level 3 there are 8 rows, so row 2 from the north becomes 8 - 2 - 1 = 5 from the south.
    return (qint64(1) << level) - row - 1;
}

} // namespace

KVRDownloadTileModel::KVRDownloadTileModel(QObject* parent) : QObject(parent)
{
    // Qt keeps connections in a process-wide table by name. The address alone could recur once a
    // model has been deleted; the counter keeps the names apart.
    static std::atomic<unsigned> counter{0};
    m_strConnectionName = QString("KVRDownloadTileModel-%1-%2")
                              .arg(reinterpret_cast<quintptr>(this), 0, 16)
                              .arg(counter.fetch_add(1));
}

// Results still in the buffer are not written here; StopAndCommitCurData has to run before for
// that.
KVRDownloadTileModel::~KVRDownloadTileModel()
{
    KVRSqliteTool::CloseDataBase(m_strConnectionName);
    ClearLevelImages();
}

void KVRDownloadTileModel::Stop()
{
    m_bStop = true;
}

// Adds no separator, so savePath must end with one: "/data/" and "t1" give the folder "/data/t1"
// and the task file "/data/t1/t1.zdt".
QString KVRDownloadTileModel::GetTaskFolder(const QString& savePath, const QString& taskName)
{
    return savePath + taskName;
}

QString KVRDownloadTileModel::GetTaskFilePath(const QString& savePath, const QString& taskName)
{
    return GetTaskFolder(savePath, taskName) + "/" + taskName + ".zdt";
}

QString KVRDownloadTileModel::GetTaskFilePath(const DownloadParameter& stuDownloadParameter) const
{
    const QString folder = GetTaskFolder(stuDownloadParameter.SavePath, stuDownloadParameter.TaskName);
    // SQLite creates a missing file but not its folder, so the folder has to exist before the
    // database is opened.
    if (!QDir(folder).exists())
        KVRFileTool::MakePath(folder);
    return GetTaskFilePath(stuDownloadParameter.SavePath, stuDownloadParameter.TaskName);
}

// Both ends belong to the range: columns 3 to 5 make 3. The 64-bit arithmetic cannot overflow for
// int bounds, and a reversed range counts as 0.
qint64 KVRDownloadTileModel::RangeColumns(const KVRDownloadRangeBounds& range)
{
    return std::max<qint64>(0, qint64(range.nMaxCol) - range.nMinCol + 1);
}

qint64 KVRDownloadTileModel::RangeRows(const KVRDownloadRangeBounds& range)
{
    return std::max<qint64>(0, qint64(range.nMaxRow) - range.nMinRow + 1);
}

void KVRDownloadTileModel::CloseTaskFile()
{
    KVRSqliteTool::CommitTransaction(m_strConnectionName);
    KVRSqliteTool::CloseDataBase(m_strConnectionName);
}

// The map sent with the signal holds plain pointers to images the model still owns; receivers must
// not delete them.
void KVRDownloadTileModel::SaveDownloadTask(DownloadParameter stuDownloadParameter)
{
    InitTaskDatabase(stuDownloadParameter);
    emit SignalSaveDownloadTaskFinished(m_levelImageMap);
}

void KVRDownloadTileModel::InitTaskDatabase(const DownloadParameter& stuDownloadParameter)
{
    // The previous file is closed first, so that a file of the same name is no longer in use by
    // this model when it is removed.
    CloseTaskFile();
    const QString path = GetTaskFilePath(stuDownloadParameter);
    // A new task never mixes with the tiles and progress of an old one of the same name.
    if (QFile::exists(path) && !QFile::remove(path))
        qDebug() << "cannot remove the earlier task file" << path;
    KVRSqliteTool::OpenDataBase(m_strConnectionName, path);
    KVRSqliteTool::BeginTransaction(m_strConnectionName);

    CreateTaskTables();
    const int option = stuDownloadParameter.DownloadCompressionOption;
    // Only the options 24 and 32 are recorded as png; any other value, such as the default 60, is
    // recorded as jpg.
    const QString format = (option == 24 || option == 32) ? "png" : "jpg";
    // The recorded bounds are those of the last level only. The two lists run in parallel, so
    // their last entries belong together; if either is empty, no metadata is written.
    if (!stuDownloadParameter.LevelList.isEmpty() && !stuDownloadParameter.RangeBoundsList.isEmpty())
        InsertMetadataToDatabase(stuDownloadParameter.TaskName, format, stuDownloadParameter.LevelList.last(),
                                 stuDownloadParameter.RangeBoundsList.last());
    InsertDetailInfoToDatabase(WriteTaskDescription(stuDownloadParameter));
    // The images must exist before their rows are inserted, and the rows must be inserted now:
    // later commits only update rows of the result table and never add one.
    CreateResultImages(stuDownloadParameter);
    InsertResultImageToDatabase(m_levelImageMap);
    KVRSqliteTool::CommitTransaction(m_strConnectionName);
}

// The inserts and the "select *" queries in this class go by position, so a change of column order
// here has to be made there too. The metadata and tiles tables follow the MBTiles layout.
void KVRDownloadTileModel::CreateTaskTables()
{
    const QString& name = m_strConnectionName;
    KVRSqliteTool::CreateTable(name, "metadata", "name text, value text");
    KVRSqliteTool::CreateIndex(name, "metadata_idx", "metadata", "name", true);
    KVRSqliteTool::CreateTable(name, "tiles", "zoom_level integer, tile_column integer, tile_row integer, tile_data BLOB");
    KVRSqliteTool::CreateIndex(name, "tiles_idx", "tiles", "zoom_level, tile_column, tile_row", false);
    KVRSqliteTool::CreateTable(name, "detail", "detail_data BLOB");
    KVRSqliteTool::CreateTable(name, "result", "level integer, result_image BLOB");
    KVRSqliteTool::CreateTable(name, "progress", "level integer, column integer, row integer, progress_index integer");
}

void KVRDownloadTileModel::InsertMetadataToDatabase(const QString& name, const QString& format, int level,
                                                    const KVRDownloadRangeBounds& range)
{
    const double n = std::ldexp(1.0, level);
    const double west = range.nMinCol / n * 360.0 - 180.0;
    // The range includes its last column, so the eastern edge is the start of the next one. At
    // level 2, columns 1 to 2 give -90 to 90 degrees; rows 1 to 2 give about 66.513 to -66.513.
    const double east = (range.nMaxCol + 1.0) / n * 360.0 - 180.0;
    const double north = TileRowLatitude(range.nMinRow, n);
    const double south = TileRowLatitude(range.nMaxRow + 1.0, n);
    // The order is west, south, east, north, with three decimals; the example above becomes
    // "-90.000,-66.513,90.000,66.513".
    const QString bounds = QString("%1,%2,%3,%4")
                               .arg(std::min(west, east), 0, 'f', 3)
                               .arg(std::min(south, north), 0, 'f', 3)
                               .arg(std::max(west, east), 0, 'f', 3)
                               .arg(std::max(south, north), 0, 'f', 3);
    // Both texts are filled in by a single arg call, so a task name that itself contains "%2" is
    // kept unchanged.
    const QString description = QString("%1 created on %2 by KVR")
                                    .arg(name, QDateTime::currentDateTime().toString("yyyy-MM-dd hh:mm:ss"));

    QSqlQuery query(Database(m_strConnectionName));
    if (!Prepare(query, "insert into metadata values (?, ?)"))
        return;
    // execBatch pairs the two lists by index and inserts one row per pair, so they must stay
    // equally long and in the same order.
    query.addBindValue(QVariantList{"bounds", "name", "type", "version", "description", "format"});
    query.addBindValue(QVariantList{bounds, name, "baselayer", "1.1", description, format});
    if (!query.execBatch())
        qDebug() << query.lastError().text();
}

void KVRDownloadTileModel::InsertDetailInfoToDatabase(const QByteArray& detail)
{
    QSqlQuery query(Database(m_strConnectionName));
    if (!Prepare(query, "insert into detail values (?)"))
        return;
    query.addBindValue(detail);
    Run(query);
}

void KVRDownloadTileModel::InsertResultImageToDatabase(const QMap<int, QImage*>& levelImageMap)
{
    QSqlQuery query(Database(m_strConnectionName));
    if (!Prepare(query, "insert into result values (?, ?)"))
        return;
    for (auto it = levelImageMap.cbegin(); it != levelImageMap.cend(); ++it) {
        query.addBindValue(it.key());
        // The pointer can be followed without a check because SetLevelImage never puts a null
        // image into the map.
        query.addBindValue(ImageToBase64(*it.value()));
        Run(query);
    }
}

// Draws the download area of each level at one pixel per tile: black outside, white inside, red
// along the outline. Levels without a matching range are left out.
void KVRDownloadTileModel::CreateResultImages(const DownloadParameter& stuDownloadParameter)
{
    const int count = std::min(stuDownloadParameter.LevelList.size(), stuDownloadParameter.RangeBoundsList.size());
    for (int i = 0; i < count; ++i) {
        const int level = stuDownloadParameter.LevelList[i];
        const KVRDownloadRangeBounds& range = stuDownloadParameter.RangeBoundsList[i];
        if (!IsResultImageAllowed(range)) {
            qDebug() << "download task: the range of level" << level << "is too large for a result image";
            // Removes an image held for this level. The level can still be downloaded;
            // UpdateResultImages passes over levels that have no image.
            SetLevelImage(level, nullptr);
            continue;
        }
        auto image = std::make_unique<QImage>(int(RangeColumns(range)), int(RangeRows(range)), QImage::Format_RGB32);
        image->fill(Qt::black);

        // The edge of one tile in metres, halved with each level: about 20037508 at level 1.
        const double tile = kWorldSize / std::ldexp(1.0, level);
        QPolygonF polygon;
        for (int p = 0; p < stuDownloadParameter.PointCount && stuDownloadParameter.Points; ++p) {
            const EKC::EKPoint2d& vertex = stuDownloadParameter.Points[p];
            // Turns metres into a pixel of this image. At level 1 a vertex at x = 0 lies at
            // 20037508 / 20037508 = 1, the start of column 1, and is pixel 0 when nMinCol is 1.
            // The y axis is flipped because rows count from the north.
            const QPointF point((vertex.x + kWorldHalf) / tile - range.nMinCol,
                                (kWorldHalf - vertex.y) / tile - range.nMinRow);
            // Drops repeated vertices, including a closing one equal to the first; drawPolygon
            // closes the outline itself.
            if (!polygon.contains(point))
                polygon << point;
        }
        QPainter painter(image.get());
        // Smoothing would mix colours along the outline, and UpdateResultImages recognises outline
        // pixels only by pure red.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setBrush(QBrush(Qt::white, Qt::SolidPattern));
        painter.setPen(QPen(QBrush(Qt::red), 3.0));
        painter.drawPolygon(polygon, Qt::OddEvenFill);
        // Painting has to be over before the image enters the shared map.
        painter.end();
        SetLevelImage(level, std::move(image));
    }
}

// Takes ownership of the image and deletes the one held before, so earlier pointers for this level
// become invalid. A null image just removes the entry.
void KVRDownloadTileModel::SetLevelImage(int level, std::unique_ptr<QImage> image)
{
    QMutexLocker lock(&m_imageMutex);
    delete m_levelImageMap.take(level);
    if (image)
        m_levelImageMap.insert(level, image.release());
}

void KVRDownloadTileModel::ClearLevelImages()
{
    QMutexLocker lock(&m_imageMutex);
    qDeleteAll(m_levelImageMap);
    m_levelImageMap.clear();
}

// Only opens the file. Its tables must already have been made by InitTaskDatabase, and the images
// come from there or from ReadDownloadTask.
void KVRDownloadTileModel::OpenTaskDatabase(DownloadParameter stuDownloadParameter)
{
    CloseTaskFile();
    KVRSqliteTool::OpenDataBase(m_strConnectionName, GetTaskFilePath(stuDownloadParameter));
}

void KVRDownloadTileModel::SaveTileData(TileDownloadResult stuTileDownloadResult, bool bImmediatelyCommit)
{
    m_bufferedResults.append(stuTileDownloadResult);
    // The thousandth buffered result triggers a commit. With bImmediatelyCommit even a single one
    // is written at once and the file is closed, so later results wait until a file is open again.
    if (m_bufferedResults.size() >= kCommitBatch || bImmediatelyCommit)
        CommitTileResults();
    if (bImmediatelyCommit)
        CloseTaskFile();
}

void KVRDownloadTileModel::StopAndCommitCurData()
{
    CommitTileResults();
    CloseTaskFile();
}

void KVRDownloadTileModel::CommitTileResults()
{
    // Without a file the results wait for a later commit.
    if (m_bufferedResults.isEmpty() || !KVRSqliteTool::HasOpenConnection(m_strConnectionName))
        return;
    KVRSqliteTool::BeginTransaction(m_strConnectionName);

    // Tiles, progress rows and result images are written together or not at all: progress or a
    // green pixel stored without its tile would lose that tile for good.
    const QMap<int, QImage> images = UpdateResultImages(m_bufferedResults);
    QList<KVRTileDownloadResult> imageRecords;
    for (auto it = images.cbegin(); it != images.cend(); ++it) {
        KVRTileDownloadResult record;
        record.nLevel = it.key();
        record.resultImage = ImageToBase64(it.value());
        imageRecords.append(record);
    }
    // The first step that fails skips the following ones, and the rollback below undoes what was
    // already written.
    const bool written = InsertTileDataToDatabase(m_bufferedResults) && UpdateProgressInDatabase(m_bufferedResults) &&
                         UpdateResultImageInDatabase(imageRecords);
    // The buffer is kept, so the same results are tried again with the next commit; the rollback
    // ensures that this does not store tiles twice.
    if (!written) {
        KVRSqliteTool::RollbackTransaction(m_strConnectionName);
        return;
    }
    if (!KVRSqliteTool::CommitTransaction(m_strConnectionName)) {
        // A commit that fails can leave the transaction open, which would get in the way of the
        // next begin.
        Database(m_strConnectionName).rollback();
        return;
    }

    QMutexLocker lock(&m_imageMutex);
    // Copies into the existing QImage objects instead of replacing them, so pointers already sent
    // out by the signals stay valid and show the new colours. A level whose image has gone
    // meanwhile is skipped.
    for (auto it = images.cbegin(); it != images.cend(); ++it)
        if (QImage* image = m_levelImageMap.value(it.key()))
            *image = it.value();
    lock.unlock();
    m_bufferedResults.clear();
}

bool KVRDownloadTileModel::InsertTileDataToDatabase(const QList<KVRTileDownloadResult>& results)
{
    QVariantList levels, columns, rows, data;
    for (const KVRTileDownloadResult& result : results) {
        // Tiles that were not needed or came without data get no row here, but their progress is
        // still recorded by UpdateProgressInDatabase.
        if (!result.bNeedDownload || result.tileData.isEmpty())
            continue;
        levels << result.nLevel;
        columns << result.nCol;
        // The table counts rows from the south, as MBTiles does, while the results count from the
        // north.
        rows << SouthRow(result.nLevel, result.nRow);
        data << result.tileData;
    }
    // Having no tile to store is a success; otherwise a batch of skipped tiles could never record
    // its progress.
    if (levels.isEmpty())
        return true;
    QSqlQuery query(Database(m_strConnectionName));
    if (!Prepare(query, "insert into tiles values (?, ?, ?, ?)"))
        return false;
    query.addBindValue(levels);
    query.addBindValue(columns);
    query.addBindValue(rows);
    query.addBindValue(data, QSql::In | QSql::Binary);
    if (query.execBatch())
        return true;
    qDebug() << query.lastError().text();
    return false;
}

bool KVRDownloadTileModel::UpdateProgressInDatabase(const QList<KVRTileDownloadResult>& results)
{
    // Only the last result of each thread's list decides its stored index.
    QList<ThreadProgressParameter> latest;
    // Maps a list's first tile, as "level/column/row", to its place in latest. If three results of
    // one list carry the indexes 4, 5 and 6 in that order, one entry with 6 remains.
    QHash<QString, int> slot;
    for (const KVRTileDownloadResult& result : results) {
        const ThreadProgressParameter& p = result.progress;
        const QString key = QString("%1/%2/%3").arg(p.nLevel).arg(p.nCol).arg(p.nRow);
        const auto found = slot.constFind(key);
        if (found == slot.cend()) {
            slot.insert(key, latest.size());
            latest.append(p);
        } else {
            latest[*found] = p;
        }
    }

    const QSqlDatabase db = Database(m_strConnectionName);
    QSqlQuery select(db), update(db), insert(db);
    if (!Prepare(select, "select *  from progress where column = ? and row = ? and level = ?") ||
        !Prepare(update, "update progress set progress_index  = ? where column = ? and row = ? and level = ?") ||
        !Prepare(insert, "insert into progress values (?, ?, ?, ?)"))
        return false;
    for (const ThreadProgressParameter& p : latest) {
        select.addBindValue(p.nCol);
        select.addBindValue(p.nRow);
        select.addBindValue(p.nLevel);
        if (!Run(select))
            return false;
        const bool exists = select.next();
        // Ends the read before the write to the same table and frees the statement for the next
        // entry.
        select.finish();
        // The existing row is updated so that each list keeps a single one. The two statements
        // take their values in different orders: the update starts with the index, while the
        // insert follows the table's columns.
        QSqlQuery& write = exists ? update : insert;
        if (exists) {
            write.addBindValue(p.nProgressIndex);
            write.addBindValue(p.nCol);
            write.addBindValue(p.nRow);
            write.addBindValue(p.nLevel);
        } else {
            write.addBindValue(p.nLevel);
            write.addBindValue(p.nCol);
            write.addBindValue(p.nRow);
            write.addBindValue(p.nProgressIndex);
        }
        if (!Run(write))
            return false;
    }
    return true;
}

QMap<int, QImage> KVRDownloadTileModel::UpdateResultImages(const QList<KVRTileDownloadResult>& results) const
{
    // Recoloured copies; the shared images change only once the commit has succeeded.
    QMap<int, QImage> images;
    {
        QMutexLocker lock(&m_imageMutex);
        // Copies each level once. QImage shares its pixels until one side changes them, so this is
        // cheap under the lock, and setPixel below detaches the copy from the shared image.
        for (const KVRTileDownloadResult& result : results)
            if (!images.contains(result.nLevel))
                if (const QImage* image = m_levelImageMap.value(result.nLevel))
                    images.insert(result.nLevel, *image);
    }
    const QRgb red = QColor(Qt::red).rgb();
    const QRgb black = QColor(Qt::black).rgb();
    const QRgb green = QColor(Qt::green).rgb();
    for (const KVRTileDownloadResult& result : results) {
        auto found = images.find(result.nLevel);
        // Skips levels without an image and tiles that lie outside it.
        if (found == images.end() || !found->valid(result.nImageX, result.nImageY))
            continue;
        QImage& image = *found;
        // A tile that was not needed and lies on the red outline turns black. Otherwise a
        // successful tile turns green, and a failed one keeps its colour.
        if (!result.bNeedDownload && image.pixel(result.nImageX, result.nImageY) == red)
            image.setPixel(result.nImageX, result.nImageY, black);
        else if (result.bSuccess)
            image.setPixel(result.nImageX, result.nImageY, green);
    }
    return images;
}

// An update that matches no row is no error in SQL, so a level without a row in the result table
// does not make the commit fail.
bool KVRDownloadTileModel::UpdateResultImageInDatabase(const QList<KVRTileDownloadResult>& results)
{
    QSqlQuery query(Database(m_strConnectionName));
    if (!Prepare(query, "update result set result_image  = ? where level = ?"))
        return false;
    for (const KVRTileDownloadResult& result : results) {
        query.addBindValue(result.resultImage);
        query.addBindValue(result.nLevel);
        if (!Run(query))
            return false;
    }
    return true;
}

void KVRDownloadTileModel::ReadDownloadTask(QString strTaskFile)
{
    CloseTaskFile();
    KVRSqliteTool::OpenDataBase(m_strConnectionName, strTaskFile);
    KVRSqliteTool::BeginTransaction(m_strConnectionName);
    const QSqlDatabase db = Database(m_strConnectionName);

    DownloadParameter task;
    QSqlQuery query(db);
    // The description comes first because the images below are checked against its levels and
    // ranges. A query that fails is logged and reading goes on with the next table.
    if (query.exec("select detail_data from detail ")) {
        while (query.next())
            ReadTaskDescription(QByteArray::fromBase64(query.value(0).toByteArray()), task);
    } else {
        qDebug() << query.lastError().text();
    }

    QList<ThreadProgressParameter> progressList;
    if (query.exec("select * from progress ")) {
        while (query.next()) {
            ThreadProgressParameter progress;
            progress.nLevel = query.value(0).toInt();
            progress.nCol = query.value(1).toInt();
            progress.nRow = query.value(2).toInt();
            progress.nProgressIndex = query.value(3).toInt();
            progressList.append(progress);
        }
    } else {
        qDebug() << query.lastError().text();
    }

    if (query.exec("select * from result ")) {
        while (query.next()) {
            const int level = query.value(0).toInt();
            const int index = task.LevelList.indexOf(level);
            std::unique_ptr<QImage> image;
            // The level's position in LevelList selects the range the image is decoded for. A
            // level the task does not list gets no image, and one held from before is removed.
            if (index >= 0 && index < task.RangeBoundsList.size())
                image = DecodeResultImage(query.value(1).toByteArray(), task.RangeBoundsList[index]);
            if (!image)
                qDebug() << "download task: no usable result image for level" << level;
            SetLevelImage(level, std::move(image));
        }
    } else {
        qDebug() << query.lastError().text();
    }
    // The last select has to be finished before the transaction is committed.
    query.finish();

    KVRSqliteTool::CommitTransaction(m_strConnectionName);
    // Sent after failed queries as well; the task then keeps its default values or the progress
    // list is empty. The images still belong to the model.
    emit SignalReadDownloadTaskFinished(task, m_levelImageMap, progressList);
}

} // namespace KVR
