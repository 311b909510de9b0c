// Fuzzes the reader of the transfer log Transfer.json: any bytes load into records, and the
// records written back read as as many records of the same types.
#include <QList>
#include <QString>

#include <cstdlib>

#include "fuzztempfile.h"
#include "tool/kvrtransferlog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const FuzzTempFile log("Transfer.json");
    if (!log.Write(data, size))
        return 0;
    QList<KVR::KVRTransferCompleteParam> records;
    KVR::KVRTransferLog::Load(QString::fromStdString(log.Path()), records);
    QByteArray text;
    for (const KVR::KVRTransferCompleteParam& record : records)
        text += KVR::KVRTransferLog::RecordLine(record) + '\n';
    const QList<KVR::KVRTransferCompleteParam> again = KVR::KVRTransferLog::Parse(text);
    if (again.size() != records.size())
        abort();
    for (int i = 0; i < records.size(); ++i)
        if (again[i].Type != records[i].Type)
            abort();
    return 0;
}
