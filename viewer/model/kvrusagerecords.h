#pragma once

#include <QString>

namespace KVR {

// The close usage record the main window hands to the statistics service.
struct KVRCloseLogInfo
{
    int productType = 0;
    QString loginTimeStamp;
    QString userId;
};

// One user operation as the statistics service posts it.
struct KVROperationLogInfo
{
    QString menuCode;
    QString status;
    QString target;
    int productType = 0;
    QString loginTimeStamp;
    QString userId;
};

} // namespace KVR
