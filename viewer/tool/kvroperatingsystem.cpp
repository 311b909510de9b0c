/*
 * Answers which system the viewer runs on, from Qt unless a test has stored a substitute. Version
 * and name are kept as one optional pair, so a substitute replaces both together and a reset
 * brings both back.
 */
#include "tool/kvroperatingsystem.h"

#include <QSysInfo>

#include <optional>
#include <utility>

namespace KVR {
namespace {

std::optional<std::pair<QOperatingSystemVersion, QString>>& Override()
{
    static std::optional<std::pair<QOperatingSystemVersion, QString>> value;
    return value;
}

} // namespace

QOperatingSystemVersion KVROperatingSystem::Version()
{
    return Override() ? Override()->first : QOperatingSystemVersion::current();
}

QString KVROperatingSystem::PrettyProductName()
{
    return Override() ? Override()->second : QSysInfo::prettyProductName();
}

bool KVROperatingSystem::IsOlderThanWindows7()
{
    const QOperatingSystemVersion version = Version();
    // Windows 7 is version 6.1, so Vista at 6.0 gives true and 6.1 itself gives false.
    return version.type() == QOperatingSystemVersion::Windows && version < QOperatingSystemVersion::Windows7;
}

void KVROperatingSystem::SetForTest(const QOperatingSystemVersion& version, const QString& strPrettyName)
{
    Override() = std::make_pair(version, strPrettyName);
}

void KVROperatingSystem::ResetForTest()
{
    Override().reset();
}

} // namespace KVR
