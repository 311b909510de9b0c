#pragma once

#include <QSqlDatabase>
#include <QString>

namespace KVR {

// The per-user configuration database: one SQLite connection opened once per process and shared by copies.
class KVRUserConfigDBTool
{
public:
    // A copy of the process-wide handle; the file is opened on first use.
    static QSqlDatabase OpenDataBase();
    static void FlushDataBase();
    static void CloseDataBase();

    // <app data>/Orvanta/UserData/UserConfig.kvrc, app data being $APPDATA or the generic data folder.
    static QString GetDataBasePath();

private:
    static QSqlDatabase& Handle();
};

} // namespace KVR
