/*
 * Keeps the log of finished transfers as a text file with one JSON object per line, newest first.
 * Load reads the file through Parse; Prepend adds one record in front of the old text, and Rewrite
 * replaces the whole log with a given list. Both writers form lines with RecordLine and store them
 * through WriteWhole, so Parse and RecordLine must agree on keys and encoding. The class holds no
 * state, and an empty line ends the log for Parse.
 */
#include "tool/kvrtransferlog.h"

#include "ekfile.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <climits>
#include <cmath>

namespace KVR {

namespace {

QString Text(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isString())
        return value.toString();
    // A number is accepted where text is expected; 17 significant digits are enough to tell any
    // two doubles apart, and 5 still becomes "5".
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 17);
    return QString();
}

// Integral values in int range; anything else 0.
int Number(const QJsonObject& object, const char* key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    double number = value.toDouble();
    if (value.isString())
        number = value.toString().toDouble();
    // The range is tested before the cast, since converting a double outside int range is
    // undefined. A string such as "nan" fails the finite test and gives 0.
    return std::isfinite(number) && number >= INT_MIN && number <= INT_MAX ? int(number) : 0;
}

bool WriteWhole(const QString& path, const QByteArray& bytes)
{
    if (EKC::EKFile::WriteReplacing(EKC::EKString(path.toLocal8Bit().constData()), bytes.constData(), size_t(bytes.size())))
        return true;
    qWarning() << QStringLiteral("Transfer.json文件打开失败") << path;
    return false;
}

} // namespace

QString KVRTransferLog::FilePath()
{
    return QString::fromLocal8Bit(EKC::EKFile::GetSystemAppDataPath().Cstr()) + QStringLiteral("/Orvanta/TransferLog/Transfer.json");
}

QList<KVRTransferCompleteParam> KVRTransferLog::Parse(const QByteArray& text)
{
    QList<KVRTransferCompleteParam> records;
    int start = 0;
    while (start < text.size()) {
        int end = text.indexOf('\n', start);
        if (end < 0)
            end = text.size();
        QByteArray line = text.mid(start, end - start);
        // Lines ending in CR LF are accepted; a line holding just a CR counts as empty too.
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            break;
        // Moved on before the line is decoded, so a line that is no JSON object is skipped without
        // stopping the loop.
        start = end + 1;
        // The file is in the local 8-bit encoding while fromJson expects UTF-8, hence the detour
        // through QString.
        const QJsonDocument document = QJsonDocument::fromJson(QString::fromLocal8Bit(line).toUtf8());
        if (!document.isObject())
            continue;
        const QJsonObject object = document.object();
        KVRTransferCompleteParam record;
        record.Name = Text(object, "Name");
        record.Date = Text(object, "Date");
        record.Type = Number(object, "Type");
        record.Path = Text(object, "Path");
        record.ParentGuid = Text(object, "ParentGuid");
        records.append(record);
    }
    return records;
}

QByteArray KVRTransferLog::RecordLine(const KVRTransferCompleteParam& record)
{
    // QJsonObject sorts its keys, so the order here does not reach the file; Parse looks them up
    // by name.
    const QJsonObject object{{QStringLiteral("Name"), record.Name},
                             {QStringLiteral("Date"), record.Date},
                             {QStringLiteral("Type"), record.Type},
                             {QStringLiteral("Path"), record.Path},
                             {QStringLiteral("ParentGuid"), record.ParentGuid}};
    // Compact output has no line breaks and escapes those inside values, so a record stays on one
    // line, as Parse requires.
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)).toLocal8Bit();
}

bool KVRTransferLog::Load(const QString& path, QList<KVRTransferCompleteParam>& records)
{
    // Cleared first, so a false return leaves an empty list and no stale records.
    records.clear();
    QFile file(path);
    if (!file.exists()) {
        qDebug() << QStringLiteral("Transfer.json不存在");
        return false;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << QStringLiteral("Transfer.json打开失败");
        return false;
    }
    records = Parse(file.readAll());
    return true;
}

bool KVRTransferLog::Prepend(const QString& path, const KVRTransferCompleteParam& record)
{
    const QString folder = QFileInfo(path).path();
    if (!QDir().mkpath(folder)) {
        qWarning() << QStringLiteral("创建%1文件夹失败").arg(folder);
        return false;
    }
    QByteArray old;
    QFile file(path);
    if (file.exists()) {
        // An existing log that cannot be read stops here; going on would replace it with the new
        // record alone.
        if (!file.open(QIODevice::ReadOnly)) {
            qWarning() << QStringLiteral("Transfer.json文件打开失败") << path;
            return false;
        }
        old = file.readAll();
        file.close();
    }
    // Trailing empty lines go, so none ever stands between two records.
    while (old.endsWith('\n') || old.endsWith('\r'))
        old.chop(1);
    // The old text is carried over as bytes without parsing, so lines that Parse would skip
    // survive. An old "A" followed by two line breaks becomes the new record, then "A", each with
    // one line break.
    QByteArray text = RecordLine(record) + '\n';
    if (!old.isEmpty())
        text += old + '\n';
    return WriteWhole(path, text);
}

bool KVRTransferLog::Rewrite(const QString& path, const QList<KVRTransferCompleteParam>& records)
{
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    QByteArray text;
    // The list's order becomes the file's order. An empty list writes an empty file, which Load
    // reads as success with no records.
    for (const KVRTransferCompleteParam& record : records)
        text += RecordLine(record) + '\n';
    return WriteWhole(path, text);
}

// Types other than 0 and 1 give an empty text.
QString KVRTransferLog::KindText(int type)
{
    if (type == 0)
        return QStringLiteral("上传完成");
    if (type == 1)
        return QStringLiteral("下载完成");
    return QString();
}

} // namespace KVR
