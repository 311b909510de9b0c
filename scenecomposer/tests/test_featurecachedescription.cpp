// Where a feature cache description puts its tiles ("LocalPath").
#include <gtest/gtest.h>

#include "ekfeaturecachedescription.h"

using namespace EKC;

TEST(FeatureCacheDescription, LocalPathResolvesAgainstTheDescriptionFolder)
{
    const struct
    {
        const char* text;
        const char* folder;
    } cases[] = {
        {"./  \t", "/tmp/w/c/"},
        {"", "/tmp/w/c/"},
        {"./x", "/tmp/w/c/x/"},
        {"../tiles", "/tmp/w/tiles/"},
        {"..\\tiles\\a", "/tmp/w/tiles/a/"},
        {"/abs/x", "/abs/x/"},
        {"/abs/x/", "/abs/x/"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_STREQ(c.folder, EKFeatureCacheDescription::ResolveLocalPath(c.text, "/tmp/w/c/d.gft").Cstr());
    }
}
