/*
 * Checks that the helper moves APPDATA and the engine's static paths to a new empty folder, then
 * restores them and deletes the folder at the end of its scope. Both are shared by the whole
 * process, so a missed restore would reach later tests.
 */
#include "ekfile.h"
#include "tempappdata.h"

#include <QDir>
#include <gtest/gtest.h>

#include <memory>

using namespace TestSupport;

namespace {

QString Q(const EKC::EKString& text)
{
    return QString::fromStdString(text.Str());
}

} // namespace

TEST(TempAppData, PointsEngineAtFreshFolderAndRestores)
{
    const QString before = qEnvironmentVariable("APPDATA");
    const QString cacheBefore = Q(EKC::EKFile::m_strAppCachePath);
    // Declared outside the block so the path can still be checked once the helper is gone.
    QString folder;
    {
        TempAppData appData;
        folder = appData.Path();
        EXPECT_NE(folder, before);
        EXPECT_TRUE(QDir(folder).exists());
        EXPECT_TRUE(QDir(folder).isEmpty());
        EXPECT_EQ(qEnvironmentVariable("APPDATA"), folder);
        EXPECT_EQ(Q(EKC::EKFile::GetSystemAppDataPath()), folder);
        EXPECT_EQ(Q(EKC::EKFile::m_strAppCachePath), folder + "/Orvanta/Cache/");

        // Destroyed before appData, so each helper puts back the state it found.
        TempAppData nested;
        EXPECT_NE(nested.Path(), folder);
        EXPECT_EQ(Q(EKC::EKFile::m_strAppTempPath), nested.Path() + "/Orvanta/Temp/");
    }
    EXPECT_FALSE(QDir(folder).exists());
    EXPECT_EQ(qEnvironmentVariable("APPDATA"), before);
    EXPECT_EQ(Q(EKC::EKFile::m_strAppCachePath), cacheBefore);
}

TEST(TempAppData, RestoresAnUnsetAppData)
{
    const QByteArray saved = qgetenv("APPDATA");
    qunsetenv("APPDATA");
    {
        TempAppData appData;
        EXPECT_EQ(qEnvironmentVariable("APPDATA"), appData.Path());
    }
    EXPECT_FALSE(qEnvironmentVariableIsSet("APPDATA"));
    qputenv("APPDATA", saved);
    // Runs after the variable is back, so the engine's paths are not left as the unset variable
    // made them.
    EKC::EKFile::InitDefaultPaths();
}
