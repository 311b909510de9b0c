/*
 * Creates the settings folder, stores the server addresses and time-out, then has the settings
 * class load them.
 */
#include "servicesini.h"

#include "tool/kvronlinesettings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

void WriteServicesIni(const QString& base, const QString& updaterPath)
{
    const QString path = KVR::KVROnlineSettings::FilePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    {
        QSettings settings(path, QSettings::IniFormat);
        settings.setIniCodec("UTF-8");
        settings.setValue("Servers/UpdateServer", base + "/");
        settings.setValue("Servers/ServiceApi", base + "/svc/");
        settings.setValue("TimeOuts/Request", 200);
        if (!updaterPath.isEmpty())
            settings.setValue("Updater/Path", updaterPath);
    }
    // The inner block has ended, so the QSettings destructor has already written its values to
    // disk.
    KVR::KVROnlineSettings::Reload();
}
