// Task files of the managed download made by the tests: a model over a temporary save folder,
// tile bytes drawn with QImage and a connection of the test's own for reading the file back.
#pragma once

#include "model/kvrdownloadtilemodel.h"
#include "tool/kvrsqlitetool.h"
#include "tempappdata.h"

#include <QBuffer>
#include <QImage>
#include <QMutexLocker>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>
#include <gtest/gtest.h>

#include <vector>

namespace DownloadTaskTest {

const double kWorld = 20037508.342789244;

// Encoded bytes of a 256 × 256 tile filled with one colour (PNG or JPEG).
inline QByteArray TileBytes(const QColor& color, const char* format = "PNG", int side = 256)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, 95);
    return bytes;
}

inline KVR::KVRDownloadRangeBounds Range(int minRow, int maxRow, int minCol, int maxCol)
{
    KVR::KVRDownloadRangeBounds range;
    range.nMinRow = minRow;
    range.nMaxRow = maxRow;
    range.nMinCol = minCol;
    range.nMaxCol = maxCol;
    return range;
}

// A finished result for tile (level, column, north row) at pixel (x, y) of its level image.
inline KVR::KVRTileDownloadResult Result(int level, int col, int row, int x, int y, const QByteArray& tile,
                                         int thread = 0, int index = 0)
{
    KVR::KVRTileDownloadResult result;
    result.nLevel = level;
    result.nCol = col;
    result.nRow = row;
    result.nImageX = x;
    result.nImageY = y;
    result.bNeedDownload = true;
    result.bSuccess = !tile.isEmpty();
    result.tileData = tile;
    result.progress.nLevel = level;
    result.progress.nCol = thread;
    result.progress.nRow = 0;
    result.progress.nProgressIndex = index;
    return result;
}

// A read-only look at a task file through a connection of the test's own.
class FileReader
{
public:
    explicit FileReader(const QString& path) : m_name(QUuid::createUuid().toString())
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", m_name);
        db.setDatabaseName(path);
        db.open();
    }
    ~FileReader()
    {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase Db() const { return QSqlDatabase::database(m_name, false); }
    // The first value of a statement, or "failed".
    QVariant Value(const QString& statement) const
    {
        QSqlQuery query(Db());
        if (!query.exec(statement) || !query.next())
            return QStringLiteral("failed");
        return query.value(0);
    }
    int Count(const QString& table) const { return Value("select count(*) from " + table).toInt(); }

private:
    QString m_name;
};

// A model over save folder "<app data>/tmp/" with the records of one task.
class TaskTest : public ::testing::Test
{
protected:
    QString SaveFolder() const { return m_appData.Path() + "/tmp/"; }
    QString TaskFile(const QString& name = "T") const { return SaveFolder() + name + "/" + name + ".zdt"; }

    // Task "T" over the given levels and ranges; the polygon (Web Mercator metres) stays owned here.
    KVR::DownloadParameter Task(const QList<int>& levels, const QList<KVR::KVRDownloadRangeBounds>& ranges,
                                int option, std::vector<EKC::EKPoint2d> polygon = WorldPolygon())
    {
        m_polygon = std::move(polygon);
        KVR::DownloadParameter task;
        task.TaskName = "T";
        task.SavePath = SaveFolder();
        task.LevelList = levels;
        task.RangeBoundsList = ranges;
        task.DownloadCompressionOption = option;
        task.PointCount = int(m_polygon.size());
        task.Points = m_polygon.data();
        return task;
    }

    static std::vector<EKC::EKPoint2d> WorldPolygon()
    {
        return {{-kWorld, kWorld}, {kWorld, kWorld}, {kWorld, -kWorld}, {-kWorld, -kWorld}};
    }

    // Creates the task and keeps the image map its finished signal carries.
    QMap<int, QImage*> Create(const KVR::DownloadParameter& task)
    {
        m_images.clear();
        auto connection = QObject::connect(&model, &KVR::KVRDownloadTileModel::SignalSaveDownloadTaskFinished,
                                           [this](QMap<int, QImage*> map) { m_images = map; });
        model.SaveDownloadTask(task);
        QObject::disconnect(connection);
        return m_images;
    }

    // A copy of a level's image, taken under the model's lock as the download manager reads it.
    QImage LevelImage(int level)
    {
        QMutexLocker lock(&model.LevelImageMutex());
        const QImage* image = m_images.value(level);
        return image ? image->copy() : QImage();
    }

    QRgb Pixel(int level, int x, int y) { return LevelImage(level).pixel(x, y); }

    TestSupport::TempAppData m_appData;
    std::vector<EKC::EKPoint2d> m_polygon;
    QMap<int, QImage*> m_images;
    KVR::KVRDownloadTileModel model;
};

} // namespace DownloadTaskTest
