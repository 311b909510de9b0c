#pragma once

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>

namespace KVR {

// One finished cloud transfer as the transfer log keeps it.
struct KVRTransferCompleteParam
{
    QString Name;       // shown name
    QString Date;       // "yyyy-MM-dd hh:mm:ss", local time
    int Type = 0;       // 0 upload, 1 download
    QString Path;       // upload: the local file; download: the unpacked layer file
    QString ParentGuid; // upload: the receiving cloud folder; download: empty
};
typedef KVRTransferCompleteParam TransferCompleteParam;

// The transfer log "Transfer.json": one compact JSON object per line (keys in alphabetical
// order), newest first, UTF-8 with LF line ends; the first empty line ends it. Every rewrite
// replaces the file whole, so a failed write leaves the old log.
class KVRTransferLog
{
public:
    KVRTransferLog() = delete;

    // <app data>/Orvanta/TransferLog/Transfer.json
    static QString FilePath();
    // The records of the log's text, in file order; lines that are not objects are skipped.
    static QList<KVRTransferCompleteParam> Parse(const QByteArray& text);
    static QByteArray RecordLine(const KVRTransferCompleteParam& record);
    // False when there is no log or it cannot be read (logged); records stay empty then.
    static bool Load(const QString& path, QList<KVRTransferCompleteParam>& records);
    // Puts the record on top of the log, creating its folder and file when missing.
    static bool Prepend(const QString& path, const KVRTransferCompleteParam& record);
    // Writes exactly these records.
    static bool Rewrite(const QString& path, const QList<KVRTransferCompleteParam>& records);
    // "上传完成", "下载完成" or empty for another type.
    static QString KindText(int type);
};

} // namespace KVR

Q_DECLARE_METATYPE(KVR::KVRTransferCompleteParam)
