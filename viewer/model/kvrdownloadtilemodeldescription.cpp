// The task description stored in a task file, and the decoding of stored images and tiles.
#include "model/kvrdownloadtilemodel.h"

#include <QBuffer>
#include <QImageReader>
#include <QSet>
#include <QStringList>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <cstring>
#include <memory>

#include "ekimagedata.h"
#include "ekimgutility.h"

namespace KVR {

namespace {

// Inclusive upper limit for a point count read from a task file. ReadTaskDescription applies it
// before sizing the array and once more after the last element.
const int kMaxPointCount = 1000000;
const int kTileSide = 256;

// Flags are stored as 1 or 0 because the reader converts them with toInt and tests for non-zero; a
// word such as "true" would read back as false.
QString Flag(bool value) { return value ? "1" : "0"; }

// The order is both rows, then both columns, and the reader picks the values out by position. Rows
// 3 to 5 with columns 7 to 9 become "3,5,7,9".
QString JoinRange(const KVRDownloadRangeBounds& range)
{
    return QString("%1,%2,%3,%4").arg(range.nMinRow).arg(range.nMaxRow).arg(range.nMinCol).arg(range.nMaxCol);
}

// A missing field and text that is not a number both give 0, so a short list such as "3,5" still
// yields a range, with both columns 0.
int IntAt(const QStringList& parts, int index) { return index < parts.size() ? parts[index].toInt() : 0; }
double DoubleAt(const QStringList& parts, int index) { return index < parts.size() ? parts[index].toDouble() : 0.0; }

// Lets a unique_ptr release the decoded tile on every return path of DecodeTilePixels.
struct ImageDataDeleter
{
    void operator()(EKC::EKImageData* image) const { delete image; }
};

} // namespace

// The order of the elements matters to ReadTaskDescription: LevelList must precede the ranges,
// whose element names it announces, and PointCount must precede Points, whose array it sizes.
QByteArray KVRDownloadTileModel::WriteTaskDescription(const DownloadParameter& task)
{
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    writer.setAutoFormatting(true);
    writer.writeStartDocument("1.0");
    writer.writeStartElement("DetailInfo");
    writer.writeTextElement("OverZrcPath", task.OverZrcPath);
    writer.writeTextElement("BaseZrcPath", task.BaseZrcPath);
    QStringList levels;
    for (int level : task.LevelList)
        levels << QString::number(level);
    writer.writeTextElement("LevelList", levels.join(","));
    writer.writeStartElement("RangeBoundsList");
    // Level and range are paired by index, and the shorter list ends the loop. The level becomes
    // part of the element name, so level 12 is stored under RangeBounds_12.
    for (int i = 0; i < task.LevelList.size() && i < task.RangeBoundsList.size(); ++i)
        writer.writeTextElement("RangeBounds_" + QString::number(task.LevelList[i]), JoinRange(task.RangeBoundsList[i]));
    writer.writeEndElement();
    writer.writeTextElement("Resolution", QString::number(task.Resolution, 'f', 6));
    writer.writeTextElement("TotleTileCount", QString::number(task.TotleTileCount));
    writer.writeTextElement("TotleTileSize", QString::number(task.TotleTileSize, 'f', 6));
    writer.writeTextElement("SavePath", task.SavePath);
    writer.writeTextElement("IgnoreErrorTitle", Flag(task.IgnoreErrorTitle));
    writer.writeTextElement("ShutDown", Flag(task.ShutDown));
    writer.writeTextElement("MaxThreadCount", QString::number(task.MaxThreadCount));
    writer.writeTextElement("DownloadOutputFormat", QString::number(task.DownloadOutputFormat));
    writer.writeTextElement("TaskName", task.TaskName);
    writer.writeTextElement("DownloadCompressionOption", QString::number(task.DownloadCompressionOption));
    writer.writeTextElement("TiffBlock", QString::number(task.TiffBlock));
    writer.writeTextElement("DeleteCache", Flag(task.DeleteCache));
    writer.writeTextElement("StrictTailor", Flag(task.StrictTailor));
    writer.writeTextElement("PointCount", QString::number(task.PointCount));
    QString points;
    // Each point ends with a semicolon, so 1.5 and -2 become "1.5000000000,-2.0000000000;".
    // Splitting leaves an empty last part, which the reader ignores because it counts up to
    // PointCount.
    for (int i = 0; i < task.PointCount && task.Points; ++i)
        points += QString("%1,%2;").arg(task.Points[i].x, 0, 'f', 10).arg(task.Points[i].y, 0, 'f', 10);
    writer.writeTextElement("Points", points);
    writer.writeTextElement("DownloadType", QString::number(task.DownloadType));
    // Only year, month and day are kept; the reader splits them at the hyphens in this order.
    writer.writeTextElement("DownloadTime", QString::fromUtf8(task.DownloadTime.Format("%Y-%m-%d").Cstr()));
    writer.writeEndElement();
    writer.writeEndDocument();
    return xml.toBase64();
}

// Levels and ranges are appended, so the record should arrive with both lists empty. Its Points
// must be null or come from new[], since it may be released here. Malformed XML ends the loop, and
// the values read up to then stay in the record.
void KVRDownloadTileModel::ReadTaskDescription(const QByteArray& xml, DownloadParameter& task)
{
    QXmlStreamReader reader(xml);
    // Element names expected for the ranges, filled while LevelList is read. A range element that
    // comes before LevelList, or whose level is not listed, is skipped.
    QSet<QString> rangeNames;
    // Fixed element names match in any letter case, whereas the range names are looked up in the
    // set and must match exactly.
    const auto is = [](const QStringRef& name, const char* wanted) {
        return name.compare(QLatin1String(wanted), Qt::CaseInsensitive) == 0;
    };
    while (!reader.atEnd() && !reader.hasError()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringRef name = reader.name();
        const QString element = name.toString();
        // Reading the text moves the reader on to the element's end tag, so it is done only inside
        // the matching branch and once per element. Containers such as RangeBoundsList match no
        // branch, and the loop goes on into their children.
        const auto text = [&reader]() { return reader.readElementText(QXmlStreamReader::SkipChildElements); };
        if (is(name, "OverZrcPath")) {
            task.OverZrcPath = text();
        } else if (is(name, "BaseZrcPath")) {
            task.BaseZrcPath = text();
        } else if (is(name, "SavePath")) {
            task.SavePath = text();
        } else if (is(name, "TaskName")) {
            task.TaskName = text();
        } else if (is(name, "LevelList")) {
            for (const QString& part : text().split(",")) {
                task.LevelList.append(part.toInt());
                rangeNames.insert("RangeBounds_" + part);
            }
        } else if (rangeNames.contains(element)) {
            const QStringList parts = text().split(",");
            KVRDownloadRangeBounds range;
            range.nMinRow = IntAt(parts, 0);
            range.nMaxRow = IntAt(parts, 1);
            range.nMinCol = IntAt(parts, 2);
            range.nMaxCol = IntAt(parts, 3);
            // Ranges are stored in document order, not looked up by level. They line up with
            // LevelList because the writer emits them in the order of the levels.
            task.RangeBoundsList.append(range);
        } else if (is(name, "Resolution")) {
            task.Resolution = text().toDouble();
        } else if (is(name, "TotleTileSize")) {
            task.TotleTileSize = text().toDouble();
        } else if (is(name, "TotleTileCount")) {
            task.TotleTileCount = text().toULongLong();
        } else if (is(name, "MaxThreadCount")) {
            task.MaxThreadCount = text().toInt();
        } else if (is(name, "DownloadOutputFormat")) {
            task.DownloadOutputFormat = text().toInt();
        } else if (is(name, "DownloadCompressionOption")) {
            task.DownloadCompressionOption = text().toInt();
        } else if (is(name, "TiffBlock")) {
            task.TiffBlock = text().toInt();
        } else if (is(name, "DownloadType")) {
            task.DownloadType = text().toInt();
        } else if (is(name, "PointCount")) {
            // An array sized by an earlier count no longer matches.
            delete[] task.Points;
            task.Points = nullptr;
            task.PointCount = text().toInt();
        } else if (is(name, "IgnoreErrorTitle")) {
            task.IgnoreErrorTitle = text().toInt() != 0;
        } else if (is(name, "ShutDown")) {
            task.ShutDown = text().toInt() != 0;
        } else if (is(name, "DeleteCache")) {
            task.DeleteCache = text().toInt() != 0;
        } else if (is(name, "StrictTailor")) {
            task.StrictTailor = text().toInt() != 0;
        } else if (is(name, "Points")) {
            const QStringList parts = text().split(";");
            // The count comes from the file: only a sane one sizes an array.
            if (task.PointCount < 0 || task.PointCount > kMaxPointCount) {
                task.PointCount = 0;
                continue;
            }
            delete[] task.Points;
            task.Points = task.PointCount > 0 ? new EKC::EKPoint2d[task.PointCount] : nullptr;
            // The count decides, not the text: surplus pairs are dropped and missing ones become
            // 0,0.
            for (int i = 0; i < task.PointCount; ++i) {
                const QStringList xy = i < parts.size() ? parts[i].split(",") : QStringList();
                task.Points[i] = EKC::EKPoint2d(DoubleAt(xy, 0), DoubleAt(xy, 1));
            }
        } else if (is(name, "DownloadTime")) {
            const QStringList parts = text().split("-");
            task.DownloadTime = EKC::EKTime(IntAt(parts, 0), IntAt(parts, 1), IntAt(parts, 2));
        }
    }
    // Whoever reads the record walks PointCount entries of Points.
    if (task.PointCount < 0 || task.PointCount > kMaxPointCount || !task.Points) {
        // This also catches a positive count with no Points element after it, which would
        // otherwise leave a count beside a null array.
        task.PointCount = 0;
        delete[] task.Points;
        task.Points = nullptr;
    }
}

// The expected size comes from the range, one pixel per tile: 3 rows by 4 columns need an image 4
// wide and 3 high. The result is converted to RGB32 whatever the PNG's own format, and the caller
// owns it.
std::unique_ptr<QImage> KVRDownloadTileModel::DecodeResultImage(const QByteArray& base64,
                                                                const KVRDownloadRangeBounds& range)
{
    const qint64 columns = RangeColumns(range);
    const qint64 rows = RangeRows(range);
    // Tested on the 64-bit counts, before they are narrowed to int for the size comparisons below.
    if (!EKC::EKImageData::IsSizeAllowed(columns, rows, EKC::EKPF_BYTE_BGRA))
        return nullptr;
    QByteArray png = QByteArray::fromBase64(base64);
    QBuffer buffer(&png);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "PNG");
    // The header's size decides before any pixel is allocated.
    if (reader.size() != QSize(int(columns), int(rows)))
        return nullptr;
    auto image = std::make_unique<QImage>();
    if (!reader.read(image.get()) || image->size() != QSize(int(columns), int(rows)))
        return nullptr;
    *image = image->convertToFormat(QImage::Format_RGB32);
    return image;
}

// The caller provides 256 × 256 × bands bytes, which is 196608 for 3 bands and 262144 for 4. Every
// check comes before the first write, so the buffer is untouched when false is returned.
bool KVRDownloadTileModel::DecodeTilePixels(const QByteArray& tileData, int bands, unsigned char* pixels)
{
    if (tileData.isEmpty() || (bands != 3 && bands != 4))
        return false;
    std::unique_ptr<EKC::EKImageData, ImageDataDeleter> tile(EKC::EKImgUtility::LoadImageData(
        reinterpret_cast<const unsigned char*>(tileData.constData()), unsigned(tileData.size()), ""));
    if (!tile || !tile->HasPixels() || tile->GetWidth() != kTileSide || tile->GetHeight() != kTileSide)
        return false;
    const EKC::enumPixelFormat format = tile->GetPixelFormat();
    if (format != EKC::EKPF_BYTE_BGR && format != EKC::EKPF_BYTE_BGRA)
        return false;
    const int sourceBytes = format == EKC::EKPF_BYTE_BGRA ? 4 : 3;
    const int stride = tile->GetWidthBytes();
    // Rows may be padded, so the stride can exceed the 768 or 1024 bytes of pixels but not fall
    // below them. The total size must cover 256 full strides, or the row offsets below would run
    // past the data.
    if (stride < kTileSide * sourceBytes || qint64(tile->GetSize()) < qint64(stride) * kTileSide)
        return false;
    // Stored rows run from the south; the output's first row is the northern one.
    for (int row = 0; row < kTileSide; ++row) {
        // Output row 0 reads source row 255, and output row 255 reads source row 0.
        const unsigned char* source = tile->GetData() + qint64(kTileSide - 1 - row) * stride;
        unsigned char* target = pixels + qint64(row) * kTileSide * bands;
        for (int x = 0; x < kTileSide; ++x, source += sourceBytes, target += bands) {
            // The source holds blue, green, red, so the outer two bytes swap places. Source and
            // target advance by their own pixel sizes, and a 4-byte source with 3 bands simply
            // loses its alpha.
            target[0] = source[2];
            target[1] = source[1];
            target[2] = source[0];
            if (bands == 4)
                target[3] = sourceBytes == 4 ? source[3] : 255;
        }
    }
    return true;
}

} // namespace KVR
