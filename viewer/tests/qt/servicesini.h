// Points the viewer's web clients at a test server through Services.ini.
#pragma once

#include <QString>

// Writes <app data>/Orvanta/UserData/Services.ini with the configuration and update server at
// base + "/", the service API at base + "/svc/" and 200 ms request time-outs (plus the updater
// path when given), then makes the settings read it.
void WriteServicesIni(const QString& base, const QString& updaterPath = QString());
