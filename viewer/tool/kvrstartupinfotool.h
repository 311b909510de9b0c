#pragma once

#include <QString>

namespace KVR {

// The process-wide start-up record: the machine, the program and the user of this run.
struct KVRStartupInfo
{
    QString userId;
    QString userName;
    QString mac;
    QString ip;
    QString loginTimeStamp;
    QString glVersion;
    QString os;
    QString gpuVersion;
    QString gpuModel;
    int gpuNumber = 0;
    QString engineVersion;
    QString softVersion;
    int productType = 0;
    QString browser;
    QString memory;
};

} // namespace KVR
