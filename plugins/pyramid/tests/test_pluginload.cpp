// The reader as the program finds it: through the plug-in manager, by ".zrp" in any case.
#include <gtest/gtest.h>

#include <memory>

#include "ekfile.h"
#include "ekpluginmanager.h"
#include "pyramidfixtures.h"

using namespace EKC;
using namespace PyramidTest;

namespace {

class PyramidPluginLoad : public ::testing::Test
{
protected:
    void SetUp() override { m_gPluginManager.SetPluginDir(EKFile::GetAppPath() + "plugins/"); }
    void TearDown() override { m_gPluginManager.SetPluginDir(""); }
};

} // namespace

TEST_F(PyramidPluginLoad, ZrpReachesTheLinkedReader)
{
    QTemporaryDir dir;
    const std::string path = PathIn(dir, "image.zrp");
    ASSERT_TRUE(ImagePyramid().Write(path, ImageBlob));
    for (const char* ext : {".zrp", ".ZRP", ".Zrp"})
    {
        SCOPED_TRACE(ext);
        std::unique_ptr<EKPlugin> plugin(m_gPluginManager.FindPluginByExt("AccessorPlugin", ext));
        ASSERT_NE(plugin, nullptr);
        EXPECT_EQ(plugin->GetPuginName(), EKString("PyramidPlugin"));
        EXPECT_TRUE(plugin->IsRasterSourcePlugin());
        EXPECT_EQ(plugin->m_aExtNames.GetSize(), 0);
        // One loaded copy of the library: the manager's object is of this binary's class.
        auto* pReader = dynamic_cast<EKPyramidPlugin*>(plugin.get());
        ASSERT_NE(pReader, nullptr);
        ASSERT_TRUE(pReader->OpenForRead(path.c_str()));
        EXPECT_EQ(pReader->GetGeoReferenceType(), EKGRT_WEBMERCATOR);
        EKImageData* pTile = nullptr;
        const EKLeveIndexlInfo info = ImagePyramid().Records()[5];
        EXPECT_EQ(pReader->FetchImageData(pTile, 5, info.rowMin, info.colMin), EKGR_DELIVERED);
        delete pTile;
    }
}
