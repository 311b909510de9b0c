#pragma once

#include "tool/kvrwebtool.h"

#include <QByteArray>
#include <QString>

namespace KVR {

struct KVRCloseLogInfo;
struct KVROperationLogInfo;
struct KVRStartupInfo;

typedef KVRCloseLogInfo KVRCloseLogRecord;
typedef KVROperationLogInfo KVROperationLogRecord;

// Posts the usage records to the usage-log service and forgets them: no answer is read and
// nothing is retried; without a service address nothing is sent.
class KVRStatisticsServiceTool : public KVRWebTool
{
    Q_OBJECT

public:
    explicit KVRStatisticsServiceTool(QObject* parent = nullptr);

    void SaveCloseLog(const KVRCloseLogInfo& info);
    void SaveOperationLog(const KVROperationLogInfo& info);
    // A null record sends nothing.
    void SaveLoginLog(const KVRStartupInfo* pInfo);

private:
    void Post(const QString& strPath, const QByteArray& formKey, const QString& strJson);
};

} // namespace KVR
