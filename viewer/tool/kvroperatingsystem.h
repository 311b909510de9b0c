#pragma once

#include <QOperatingSystemVersion>
#include <QString>

namespace KVR {

// The operating system the viewer runs on, as the start-up tips judge it. Tests put another
// system in its place.
class KVROperatingSystem
{
public:
    KVROperatingSystem() = delete;

    static QOperatingSystemVersion Version();
    static QString PrettyProductName();
    // True for a Windows older than Windows 7; false for any other system.
    static bool IsOlderThanWindows7();

    // Replaces the version and name until ResetForTest.
    static void SetForTest(const QOperatingSystemVersion& version, const QString& strPrettyName);
    static void ResetForTest();
};

} // namespace KVR
