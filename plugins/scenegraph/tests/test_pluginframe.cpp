// The plug-in's identity, its extension list, the operation bracket and loading through the manager.
#include <gtest/gtest.h>

#include <clocale>
#include <locale>
#include <memory>

#include "ekcodepagebracket.h"
#include "ekfile.h"
#include "ekpluginmanager.h"
#include "ekscenegraphplugin.h"

using namespace EKC;

TEST(SceneGraphPluginFrame, NameAndExtensions)
{
    EKSceneGraphPlugin plugin;
    EXPECT_EQ(plugin.GetPuginName(), EKString("OsgDataAccessor"));
    ASSERT_EQ(plugin.m_aExtNames.GetSize(), 4);
    const char* expected[] = {".osg", ".osgb", ".dae", ".obj"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(plugin.m_aExtNames[i], EKString(expected[i]));
    EXPECT_TRUE(plugin.IsFeatureDataAccessorPlugin());

    // A copy must have the same four entries, neither an empty list nor one filled twice.
    EKSceneGraphPlugin copy(plugin);
    EXPECT_EQ(copy.m_aExtNames.GetSize(), 4);
}

// The C++ global locale and the C locale are two settings, and the bracket has to put back both.
// One is changed inside the inner bracket and the other after it, so each level has something to
// undo.
TEST(SceneGraphPluginFrame, BracketPutsBackTheLocalesWhateverTheBodyChanged)
{
    const std::string global = std::locale().name();
    // Asked with null, setlocale only reports. The answer is copied into a string because later
    // calls may overwrite the buffer it points to.
    const std::string c = std::setlocale(LC_ALL, nullptr);
    {
        EKCodePageBracket outer;
        {
            // Nested operations on one thread do not wait for themselves.
            EKCodePageBracket inner;
            std::locale::global(std::locale("C.UTF-8"));
        }
        std::setlocale(LC_ALL, "C.UTF-8");
    }
    EXPECT_EQ(std::locale().name(), global);
    EXPECT_EQ(std::setlocale(LC_ALL, nullptr), c);
}

TEST(SceneGraphPluginFrame, ManagerFindsTheBuiltModule)
{
    m_gPluginManager.SetPluginDir(EKFile::GetAppPath() + "plugins/");
    // The search ignores case, and .3ds leads to this plug-in although it is not among its four
    // listed names. The caller owns the plug-in returned.
    for (const char* ext : {".obj", ".OSGB", ".3ds"})
    {
        SCOPED_TRACE(ext);
        std::unique_ptr<EKPlugin> plugin(m_gPluginManager.FindPluginByExt("AccessorPlugin", ext));
        ASSERT_NE(plugin, nullptr);
        EXPECT_EQ(plugin->GetPuginName(), EKString("OsgDataAccessor"));
    }
    m_gPluginManager.SetPluginDir("");
}
