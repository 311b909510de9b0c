#include "tool/kvrexiv2tool.h"

#include "ekfile.h"

#include <QByteArray>
#include <QDebug>
#include <QFile>
#include <QStringList>

#include <cmath>
#include <mutex>
#include <string>

// exiv2 0.27 hands images, ios and values out as std::auto_ptr.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

namespace KVR {

namespace {

const char kLatitude[] = "Exif.GPSInfo.GPSLatitude";
const char kLatitudeRef[] = "Exif.GPSInfo.GPSLatitudeRef";
const char kLongitude[] = "Exif.GPSInfo.GPSLongitude";
const char kLongitudeRef[] = "Exif.GPSInfo.GPSLongitudeRef";
const char kAltitude[] = "Exif.GPSInfo.GPSAltitude";
const char kAltitudeRef[] = "Exif.GPSInfo.GPSAltitudeRef";

// Rationals hold 32-bit numerators.
constexpr double kRationalLimit = 4294967296.0;

std::string Local8(const QString& text)
{
    return text.toLocal8Bit().toStdString();
}

void LockXmp(void* data, bool lock)
{
    auto* mutex = static_cast<std::mutex*>(data);
    if (lock)
        mutex->lock();
    else
        mutex->unlock();
}

// exiv2 sets its XMP toolkit up on first use without a lock; photos are read on several
// threads, so it is set up once here, with a lock for its later namespace registrations.
void InitExiv2()
{
    static std::once_flag once;
    static std::mutex xmpMutex;
    std::call_once(once, [] { Exiv2::XmpParser::initialize(LockXmp, &xmpMutex); });
}

// The photo at path with its metadata read. Opened as a local file only: given the path,
// exiv2 would itself fetch web addresses and read "-" from standard input.
Exiv2::Image::AutoPtr OpenPhoto(const QString& path)
{
    InitExiv2();
    const std::string localPath = Local8(path);
    Exiv2::BasicIo::AutoPtr io(new Exiv2::FileIo(localPath));
    Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(io);
    if (!image.get())
        throw Exiv2::Error(Exiv2::kerFileContainsUnknownImageType, localPath);
    image->readMetadata();
    return image;
}

QString ErrorText(const std::exception& error)
{
    return QString::fromLocal8Bit(error.what());
}

// The tag's value as exiv2 prints it; a missing tag (or an unknown key) is logged and gives "".
QString ValueText(const Exiv2::ExifData& data, const QString& key)
{
    QString text;
    try {
        const auto it = data.findKey(Exiv2::ExifKey(Local8(key)));
        if (it != data.end())
            text = QString::fromLocal8Bit(it->toString().c_str());
    } catch (const std::exception&) {
    }
    if (text.isEmpty())
        qDebug().noquote() << QStringLiteral("读取 %1 出现空数据").arg(key);
    return text;
}

// The space-separated parts of a value, commas dropped.
QStringList ValueParts(const Exiv2::ExifData& data, const QString& key)
{
    return ValueText(data, key).remove(',').split(' ', Qt::SkipEmptyParts);
}

// "n/d" cut at its first "/"; false without "/", with a part that is no unsigned number, or
// with d 0 (GPS tags hold unsigned rationals).
bool SplitRational(const QString& part, quint64& numerator, quint64& denominator)
{
    const int slash = part.indexOf('/');
    if (slash < 0)
        return false;
    bool numeratorOk = false;
    bool denominatorOk = false;
    numerator = part.left(slash).toULongLong(&numeratorOk);
    denominator = part.mid(slash + 1).toULongLong(&denominatorOk);
    return numeratorOk && denominatorOk && denominator != 0;
}

// "-" before a read value whose reference names the negative side.
QString Signed(const QString& value, const QString& reference, const char* negative)
{
    if (!value.isEmpty() && reference.compare(QLatin1String(negative), Qt::CaseInsensitive) == 0)
        return "-" + value;
    return value;
}

// The value tag and its reference tag, each replaced by a value of the tag's own EXIF type read
// from text; nothing changes when either text does not read as that type.
bool SetTags(Exiv2::ExifData& data, const char* key, const QString& text, const char* referenceKey,
             const char* reference)
{
    try {
        const Exiv2::ExifKey valueKey(key);
        const Exiv2::ExifKey refKey(referenceKey);
        Exiv2::Value::AutoPtr value = Exiv2::Value::create(valueKey.defaultTypeId());
        Exiv2::Value::AutoPtr refValue = Exiv2::Value::create(refKey.defaultTypeId());
        if (value->read(Local8(text)) != 0 || refValue->read(reference) != 0)
            return false;
        data[key].setValue(value.get());
        data[referenceKey].setValue(refValue.get());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Degrees as whole degrees, whole minutes and seconds in units of 1e-7.
bool WriteDegrees(Exiv2::ExifData& data, const QString& value, const char* key, const char* referenceKey,
                  const char* positive, const char* negative)
{
    bool ok = false;
    double degrees = value.toDouble(&ok);
    if (!ok || !std::isfinite(degrees) || std::fabs(degrees) >= kRationalLimit)
        return false;
    const char* reference = degrees >= 0.0 ? positive : negative;
    degrees = std::fabs(degrees);
    const qint64 whole = qint64(degrees);
    const double minutes = (degrees - double(whole)) * 60.0;
    const qint64 wholeMinutes = qint64(minutes);
    const qint64 seconds = qint64((minutes - double(wholeMinutes)) * 60.0 * 10000000.0);
    const QString text = QString("%1/1 %2/1 %3/10000000").arg(whole).arg(wholeMinutes).arg(seconds);
    return SetTags(data, key, text, referenceKey, reference);
}

void LogWriteFailure(const QString& path, const QString& message)
{
    qDebug().noquote() << QStringLiteral("修改 %1 的经纬度信息时出现异常 %2").arg(path, message);
}

} // namespace

bool KVRExiv2Tool::ModifyImageGPSInfo(const KVRPicInfo& info)
{
    // exiv2 rewrites a file in place; the photo is changed in memory and then replaced whole,
    // so a failed write never leaves half a photo.
    QFile file(info.strPath);
    if (!file.open(QIODevice::ReadOnly)) {
        LogWriteFailure(info.strPath, file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        LogWriteFailure(info.strPath, file.errorString());
        return false;
    }
    file.close();
    try {
        InitExiv2();
        Exiv2::Image::AutoPtr image =
            Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(bytes.constData()), long(bytes.size()));
        image->readMetadata();
        Exiv2::ExifData& data = image->exifData();
        if (data.empty())
            data["Exif.Image.Software"] = std::string("OrvantaViewer");
        const struct
        {
            const QString& text;
            bool (*write)(Exiv2::ExifData&, const QString&);
        } values[] = {{info.strLongitude, WriteLongitudeValue},
                      {info.strLatitude, WriteLatitudeValue},
                      {info.strAltitude, WriteAltitudeValue}};
        for (const auto& value : values) {
            if (!value.text.isEmpty() && !value.write(data, value.text)) {
                LogWriteFailure(info.strPath, QStringLiteral("无法写入的数值 %1").arg(value.text));
                return false;
            }
        }
        image->writeMetadata();
        Exiv2::BasicIo& io = image->io();
        const long size = io.size();
        const Exiv2::byte* written = io.mmap(false);
        const bool saved = EKC::EKFile::WriteReplacing(Local8(info.strPath), written, size_t(size));
        io.munmap();
        if (!saved)
            LogWriteFailure(info.strPath, QStringLiteral("无法写入文件"));
        return saved;
    } catch (const Exiv2::AnyError& error) {
        LogWriteFailure(info.strPath, ErrorText(error));
    } catch (const std::exception& error) {
        LogWriteFailure(info.strPath, ErrorText(error));
    }
    return false;
}

void KVRExiv2Tool::ReadImageGPSInfo(KVRPicInfo& info)
{
    try {
        Exiv2::Image::AutoPtr image = OpenPhoto(info.strPath);
        const Exiv2::ExifData& data = image->exifData();
        info.strLatitude = Signed(ReadGPSValue(data, kLatitude), ReadRefDirection(data, kLatitudeRef), "S");
        info.strLongitude = Signed(ReadGPSValue(data, kLongitude), ReadRefDirection(data, kLongitudeRef), "W");
        info.strAltitude = Signed(ReadAltitudeValue(data, kAltitude), ReadRefDirection(data, kAltitudeRef), "1");
    } catch (const Exiv2::AnyError& error) {
        qDebug().noquote() << QStringLiteral("读取 %1 的信息时出现异常：%2").arg(info.strPath, ErrorText(error));
    } catch (const std::exception& error) {
        qDebug().noquote() << QStringLiteral("读取 %1 的信息时出现异常：%2").arg(info.strPath, ErrorText(error));
    }
}

void KVRExiv2Tool::ReadImageTimeInfo(KVRPicInfo& info)
{
    try {
        Exiv2::Image::AutoPtr image = OpenPhoto(info.strPath);
        const Exiv2::ExifData& data = image->exifData();
        QString time = ReadDateTime(data, "Exif.Photo.DateTimeOriginal");
        if (time.isEmpty())
            time = ReadDateTime(data, "Exif.Image.DateTime");
        info.strTime = time;
    } catch (const Exiv2::AnyError& error) {
        qDebug().noquote() << QStringLiteral("读取 %1 的时间信息时出现异常 %2").arg(info.strPath, ErrorText(error));
    } catch (const std::exception& error) {
        qDebug().noquote() << QStringLiteral("读取 %1 的时间信息时出现异常 %2").arg(info.strPath, ErrorText(error));
    }
}

QString KVRExiv2Tool::ReadGPSValue(const Exiv2::ExifData& data, const QString& key)
{
    const QStringList parts = ValueParts(data, key);
    if (parts.size() < 3)
        return QString();
    quint64 numerators[3];
    quint64 denominators[3];
    for (int i = 0; i < 3; ++i) {
        if (!SplitRational(parts[i], numerators[i], denominators[i]))
            return QString();
    }
    // Only whole degrees count; minutes and seconds keep their fractions.
    const double degrees = double(numerators[0] / denominators[0]);
    const double minutes = double(numerators[1]) / double(denominators[1]);
    const double seconds = double(numerators[2]) / double(denominators[2]);
    return QString::number(degrees + minutes / 60.0 + seconds / 3600.0, 'f', 10);
}

QString KVRExiv2Tool::ReadAltitudeValue(const Exiv2::ExifData& data, const QString& key)
{
    const QStringList parts = ValueParts(data, key);
    quint64 numerator = 0;
    quint64 denominator = 0;
    if (parts.isEmpty() || !SplitRational(parts[0], numerator, denominator))
        return QString();
    return QString::number(double(numerator) / double(denominator), 'f', 2);
}

QString KVRExiv2Tool::ReadDateTime(const Exiv2::ExifData& data, const QString& key)
{
    return ValueText(data, key);
}

QString KVRExiv2Tool::ReadRefDirection(const Exiv2::ExifData& data, const QString& key)
{
    return ValueText(data, key);
}

bool KVRExiv2Tool::WriteLongitudeValue(Exiv2::ExifData& data, const QString& value)
{
    return WriteDegrees(data, value, kLongitude, kLongitudeRef, "E", "W");
}

bool KVRExiv2Tool::WriteLatitudeValue(Exiv2::ExifData& data, const QString& value)
{
    return WriteDegrees(data, value, kLatitude, kLatitudeRef, "N", "S");
}

bool KVRExiv2Tool::WriteAltitudeValue(Exiv2::ExifData& data, const QString& value)
{
    bool ok = false;
    const double metres = value.toDouble(&ok);
    if (!ok || !std::isfinite(metres))
        return false;
    const double scaled = std::fabs(metres) * 10000.0;
    if (scaled >= kRationalLimit)
        return false;
    // Sea level itself counts as below ("1").
    return SetTags(data, kAltitude, QString("%1/10000").arg(qint64(scaled)), kAltitudeRef, metres > 0.0 ? "0" : "1");
}

} // namespace KVR
