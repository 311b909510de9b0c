// Reading and writing DWG drawings through cache DXF files and a converter.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include "ekdwgconverter.h"
#include "ekfeature.h"
#include "ekfeaturelist.h"
#include "ekfile.h"
#include "ekgdalenv.h"
#include "ekgeopolyline3d.h"
#include "ekpluginmanager.h"
#include "ekvectorsource.h"
#include "enginelog.h"
#include "tempappdata.h"
#include "testfiles.h"

using namespace EKC;

namespace {

// Hands out a prepared DXF as the converted drawing and records the DXF files it is asked to
// turn into drawings.
class CopyingConverter : public EKDwgConverter
{
public:
    // The path is recorded before the copy, so a read whose copy fails still shows up in
    // m_dwgRead.
    bool DwgToDxf(const EKString& strDwg, const EKString& strDxf) override
    {
        m_dwgRead.push_back(strDwg.Str());
        return EKFile::Copy(EKString(m_strSourceDxf), strDxf, true);
    }
    bool DxfToDwg(const EKString& strDxf, const EKString& strDwg) override
    {
        // The check has to happen during the call, because the cache DXF is expected to be gone
        // once the save returns. An absent DXF is recorded with a "missing " prefix, so a match
        // with the bare path also proves that the file existed.
        m_dxfSeen.push_back(EKFile::IsExist(strDxf) ? strDxf.Str() : "missing " + strDxf.Str());
        m_dwgWritten.push_back(strDwg.Str());
        return m_bWriteOk;
    }

    std::string m_strSourceDxf;
    bool m_bWriteOk = true;
    std::vector<std::string> m_dwgRead, m_dxfSeen, m_dwgWritten;
};

// dlsym returns an untyped pointer, so the compiler cannot compare this signature with that of
// EKSetDwgConverter; the two have to be kept alike by hand.
typedef void (*SetConverterFunc)(EKDwgConverter*);

// Loads the drafting plug-in through the manager and sets the converter in it.
std::unique_ptr<EKVectorSource> Drafting(EKDwgConverter* pConverter)
{
    std::unique_ptr<EKPlugin> plugin(m_gPluginManager.FindPluginByExt("AccessorPlugin", ".dwg"));
    if (!plugin || !plugin->IsVectorSourcePlugin())
        return nullptr;
    // The lookup follows FindPluginByExt because the module has to be loaded before its exported
    // function can be found.
    auto set = (SetConverterFunc)dlsym(EKFile::GetModuleHandleByName("DraftingPlugin"), "EKSetDwgConverter");
    if (!set)
        return nullptr;
    set(pConverter);
    // The IsVectorSourcePlugin test above justifies the downcast, and release() passes ownership
    // on, so the plug-in object is deleted once.
    return std::unique_ptr<EKVectorSource>(static_cast<EKVectorSource*>(plugin.release()));
}

// A DXF with one line in Web Mercator metres around Beijing, and the ESRI ".prj" of that system.
void WriteMercatorDrawing(const std::string& dxf, const std::string& prj)
{
    EKGdalEnv::Init();
    GDALDriver* pDriver = GetGDALDriverManager()->GetDriverByName("DXF");
    // Zero sizes and GDT_Unknown ask for a dataset without a raster part.
    GDALDataset* pDS = pDriver->Create(dxf.c_str(), 0, 0, 0, GDT_Unknown, nullptr);
    ASSERT_TRUE(pDS);
    OGRLayer* pLayer = pDS->CreateLayer("entities", nullptr, wkbLineString, nullptr);
    OGRFeature* pFeature = OGRFeature::CreateFeature(pLayer->GetLayerDefn());
    OGRGeometry* pGeometry = nullptr;
    // One degree is about 111319.49 m along the Web Mercator x axis, so 12958000 lies near 116.40
    // degrees east, the value the reading test looks for.
    OGRGeometryFactory::createFromWkt("LINESTRING (12958000 4852000,12960000 4854000)", nullptr, &pGeometry);
    // The feature takes ownership of pGeometry, so DestroyFeature frees it and it must not be
    // deleted separately.
    pFeature->SetGeometryDirectly(pGeometry);
    EXPECT_EQ(OGRERR_NONE, pLayer->CreateFeature(pFeature));
    OGRFeature::DestroyFeature(pFeature);
    // Closing the dataset finishes the DXF on disk; the converter copies that file later, so it
    // has to be complete by then.
    GDALClose(pDS);
    OGRSpatialReference ref;
    ref.importFromEPSG(3857);
    ref.morphToESRI();
    char* pszWkt = nullptr;
    ref.exportToWkt(&pszWkt);
    ASSERT_TRUE(TestSupport::WriteFile(QString::fromStdString(prj), QByteArray(pszWkt)));
    CPLFree(pszWkt);
}

QString Cache()
{
    return QString::fromStdString(EKFile::m_strAppCachePath.Str());
}

class DraftingDrawings : public ::testing::Test
{
protected:
    void SetUp() override { m_gPluginManager.SetPluginDir(EKFile::GetAppPath() + "testplugins-drafting/"); }
    void TearDown() override
    {
        // The converter is a local of the test body and is already destroyed when this runs, so
        // the plug-in must not go on using it in a later test.
        if (auto set = (SetConverterFunc)dlsym(EKFile::GetModuleHandleByName("DraftingPlugin"), "EKSetDwgConverter"))
            set(nullptr);
        m_gPluginManager.SetPluginDir("");
    }
};

} // namespace

TEST_F(DraftingDrawings, ReadThroughTheCacheAndWriteBackThroughTheConverter)
{
    // Locals are destroyed in reverse order, so being first keeps the temporary application data
    // in place until the plug-in and the feature list are gone.
    TestSupport::TempAppData appData;
    QTemporaryDir dir;
    CopyingConverter converter;
    converter.m_strSourceDxf = (dir.path() + "/made.dxf").toStdString();
    WriteMercatorDrawing(converter.m_strSourceDxf, (dir.path() + "/site.prj").toStdString());
    const std::string site = (dir.path() + "/site.dwg").toStdString();
    // The content need not be a real drawing, since CopyingConverter records the path and supplies
    // made.dxf instead.
    ASSERT_TRUE(TestSupport::WriteFile(QString::fromStdString(site), "drawing"));
    std::unique_ptr<EKVectorSource> drafting = Drafting(&converter);
    ASSERT_TRUE(drafting);
    // Reading makes the cache folder when there is none.
    ASSERT_TRUE(QDir(Cache()).removeRecursively());
    EXPECT_STREQ("DraftingPlugin", drafting->GetPuginName().Cstr());
    std::unique_ptr<EKFeatureList> list(drafting->Read(site.c_str(), ""));
    ASSERT_TRUE(list);
    EXPECT_EQ(std::vector<std::string>{site}, converter.m_dwgRead);
    EXPECT_TRUE(QFile::exists(Cache() + "site.dxf"));
    EXPECT_EQ(TestSupport::ReadFile(dir.path() + "/site.prj"), TestSupport::ReadFile(Cache() + "site.prj"));
    ASSERT_EQ(1, list->GetCount());
    EKGeometry* pGeometry = list->GetAt(0)->GetGeometry();
    ASSERT_TRUE(pGeometry && pGeometry->GetType() == EKGeometry::GEO_POLYLINE);
    // The DXF holds metres, so degrees here show that the coordinate system from the .prj was
    // applied while reading.
    const EKPoint3d first = static_cast<EKGeoPolyline3D*>(pGeometry)->GetPoints(0)[0];
    EXPECT_NEAR(116.4, first.x, 0.1);
    EXPECT_NEAR(39.9, first.y, 0.1);
    EXPECT_EQ(EKGRT_PROJECTED, drafting->GetGeoReferenceType());
    EXPECT_NEAR(116.4, drafting->GetLatLonBounds().left, 0.1);

    // Writing: a cache DXF handed to the converter, then removed.
    const std::string plan = (dir.path() + "/plan.dwg").toStdString();
    EXPECT_TRUE(drafting->SaveFeaturesAs(list.get(), nullptr, plan.c_str(), nullptr, nullptr));
    EXPECT_EQ(std::vector<std::string>{(Cache() + "plan.dxf").toStdString()}, converter.m_dxfSeen);
    EXPECT_EQ(std::vector<std::string>{plan}, converter.m_dwgWritten);
    EXPECT_FALSE(QFile::exists(Cache() + "plan.dxf"));

    const struct
    {
        const char* name;
        std::string target;
        bool writeOk;
        bool projected;
    } failures[] = {
        {"dxf target", (dir.path() + "/plan.dxf").toStdString(), true, false},
        {"dxf target with a system", (dir.path() + "/plan.dxf").toStdString(), true, true},
        {"conversion fails", plan, false, false},
        {"conversion fails with a system", plan, false, true},
    };
    for (const auto& c : failures)
    {
        SCOPED_TRACE(c.name);
        converter.m_bWriteOk = c.writeOk;
        // Earlier saves leave their entries behind; without clearing them the count below would
        // not belong to this case alone.
        converter.m_dwgWritten.clear();
        const bool bOk =
            c.projected ? drafting->SaveFeaturesAs(list.get(), nullptr, c.target.c_str(), "+proj=longlat +datum=WGS84",
                                                   0, nullptr, nullptr)
                        : drafting->SaveFeaturesAs(list.get(), nullptr, c.target.c_str(), nullptr, nullptr);
        EXPECT_FALSE(bOk);
        // A DXF target has to be refused before the converter is called, which gives 0 entries,
        // while a failing conversion is reached once and gives 1.
        EXPECT_EQ(c.writeOk ? 0u : 1u, converter.m_dwgWritten.size());
        EXPECT_FALSE(QFile::exists(QString::fromStdString(c.target)));
        EXPECT_FALSE(QFile::exists(Cache() + "plan.dxf"));
    }
}

TEST_F(DraftingDrawings, DefaultConverterFailsCleanlyOnWhatItCannotRead)
{
    TestSupport::TempAppData appData;
    QTemporaryDir dir;
    // With no converter set, the plug-in falls back to its default one, which the log check below
    // identifies by name.
    std::unique_ptr<EKVectorSource> drafting = Drafting(nullptr);
    ASSERT_TRUE(drafting);
    const std::string bad = (dir.path() + "/bad.dwg").toStdString();
    // The text opens with the R2000 signature, so a look at the first six characters would accept
    // it; the failure has to come from the content after them.
    ASSERT_TRUE(TestSupport::WriteFile(QString::fromStdString(bad), "AC1015 this is only text\n"));
    EXPECT_EQ(nullptr, drafting->Read(bad.c_str(), ""));
    EXPECT_EQ(1u, TestSupport::CountInEngineLog("EKGdalDwgConverter"));
    EXPECT_FALSE(QFile::exists(Cache() + "bad.dxf"));

    EKFeatureList empty;
    const std::string out = (dir.path() + "/out.dwg").toStdString();
    EXPECT_FALSE(drafting->SaveFeaturesAs(&empty, nullptr, out.c_str(), nullptr, nullptr));
    EXPECT_FALSE(QFile::exists(QString::fromStdString(out)));
    EXPECT_FALSE(QFile::exists(Cache() + "out.dxf"));
}

TEST(DraftingPluginLoad, BuildTreeManagerFindsItForDwg)
{
    m_gPluginManager.SetPluginDir("");
    // The extension is in upper case here and in lower case in Drafting(), so together they show
    // that the lookup ignores case.
    std::unique_ptr<EKPlugin> plugin(m_gPluginManager.FindPluginByExt("AccessorPlugin", ".DWG"));
    ASSERT_TRUE(plugin);
    EXPECT_STREQ("DraftingPlugin", plugin->GetPuginName().Cstr());
}
