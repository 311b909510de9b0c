// Where a feature cache description puts its tiles ("LocalPath").
#include <gtest/gtest.h>

#include <QFile>

#include "ekfeaturecachedescription.h"
#include "featurecachetest.h"

using namespace EKC;

namespace {

// Writes small description files with a DataDefine root, opens them through
// EKFeatureCacheDescription and compares the folder from GetLocalPath with the expected one. A
// table drives the cases that have a LocalPath element, and a last case leaves the element out.
// The same file in folder c is rewritten for each case, so the folder that relative paths start
// from stays fixed and just the text varies.
class FeatureCacheDescription : public ::testing::Test, public ScTest::FeatureCacheTest
{
};

TEST_F(FeatureCacheDescription, LocalPathResolvesAgainstTheDescriptionFolder)
{
    // QFile creates a file but not its parent folder, so c must exist before the first open.
    ASSERT_TRUE(QDir(m_dir.path()).mkpath("c"));
    const EKString tmp = m_dir.path().toStdString();
    const struct
    {
        const char* text;
        // The expected folder ends in one slash whether or not the text does: "../tiles" read from
        // tmp/c gives tmp/tiles/.
        EKString folder;
    } cases[] = {
        {"./  \t", tmp + "/c/"},
        {"", tmp + "/c/"},
        {"./x", tmp + "/c/x/"},
        {"../tiles", tmp + "/tiles/"},
        {"..\\tiles\\a", tmp + "/tiles/a/"},
        {"/abs/x", "/abs/x/"},
        {"/abs/x/", "/abs/x/"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        QFile file(QString::fromStdString(PathOf("c/d.gft").Str()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray("<DataDefine><LocalPath>") + c.text + "</LocalPath></DataDefine>");
        // Closing flushes the text to disk before the description reads it.
        file.close();
        EKFeatureCacheDescription description;
        description.SetPath(PathOf("c/d.gft"));
        ASSERT_TRUE(description.Open(""));
        EXPECT_STREQ(c.folder.Cstr(), description.GetLocalPath().Cstr());
    }
    // Without a LocalPath the tiles lie beside the description.
    QFile file(QString::fromStdString(PathOf("c/d.gft").Str()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("<DataDefine/>");
    file.close();
    EKFeatureCacheDescription description;
    description.SetPath(PathOf("c/d.gft"));
    ASSERT_TRUE(description.Open(""));
    EXPECT_STREQ((tmp + "/c/").Cstr(), description.GetLocalPath().Cstr());
}

} // namespace
