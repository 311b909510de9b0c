/*
 * Writes small .zrc definitions into a temporary data folder, reads them back with
 * EKZrcDefinition::Load and compares the parsed fields, the defaults for absent fields and the
 * inputs that must give null. The last test needs no file: it sets the net path and parameter
 * order on a definition directly and checks the URL from FormatXyzUrl. Each test walks a table of
 * cases, and SCOPED_TRACE names the row in a failure message.
 */
#include <gtest/gtest.h>

#include <QDir>

#include "ekzrcdefinition.h"
#include "tempappdata.h"
#include "testfiles.h"
#include "zrcfixtures.h"

using EKC::EKString;
using EKC::EKZrcDefinition;
using ToolkitTestSupport::WriteZrc;
using ToolkitTestSupport::ZrcFields;

namespace {

// Converts through UTF-8 because the folder and file names in the first test are Chinese; a
// Latin-1 conversion would lose them.
EKString Path(const QString& path)
{
    return EKString(path.toUtf8().constData());
}

} // namespace

TEST(ZrcDefinitionTest, BuiltInDefinitionsParse)
{
    TestSupport::TempAppData appData;
    const QString folder = appData.Path() + "/谷歌地图/";

    ZrcFields image;
    image.name = "天地图img";
    image.gridType = "8";
    image.dataType = "";
    image.netPath = "http://127.0.0.1:9/ge";
    image.fileExt = "jpeg";
    ZrcFields satellite;
    satellite.name = "img";
    satellite.netPath = "http://127.0.0.1:9/vt/lyrs=s&hl=zh-CN&x=%d&y=%d&z=%d";
    satellite.south = "-85";
    satellite.north = "85";
    satellite.levelBegin = "1";
    // Copied once image is filled in, so terrain shares its grid type and net path and differs
    // only in the three fields set below.
    ZrcFields terrain = image;
    terrain.name = "geterrain";
    terrain.sampleSize = "129";
    terrain.fileExt = "gett";

    // The expected numbers sit beside the fields that cause them: satellite sets levelBegin 1 and
    // south -85, while the other two rows leave both alone and expect 0 and -90.
    struct Case
    {
        QString file;
        ZrcFields fields;
        EKZrcDefinition::GridKind kind;
        int sampleSize, levelBegin;
        double south;
        bool terrain;
    } cases[] = {
        {"谷歌影像.zrc", image, EKZrcDefinition::EKZG_SYSTEM, 256, 0, -90, false},
        {"谷歌卫星.zrc", satellite, EKZrcDefinition::EKZG_WEB_MERCATOR, 256, 1, -85, false},
        {"谷歌地形.zrc", terrain, EKZrcDefinition::EKZG_SYSTEM, 129, 0, -90, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file.toStdString());
        ASSERT_TRUE(WriteZrc(folder + c.file, c.fields));
        const auto def = EKZrcDefinition::Load(Path(folder + c.file));
        // An assertion that ends the test, since the lines below dereference def.
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(QString::fromUtf8(def->m_strName.Cstr()), c.fields.name);
        EXPECT_EQ(def->GetGridKind(), c.kind);
        EXPECT_EQ(def->m_nSampleSize, c.sampleSize);
        EXPECT_EQ(def->m_nLevelBegin, c.levelBegin);
        EXPECT_EQ(def->m_nLevelEnd, 20);
        EXPECT_EQ(def->m_dWest, -180.0);
        EXPECT_EQ(def->m_dSouth, c.south);
        EXPECT_EQ(def->IsTerrain(), c.terrain);
        EXPECT_EQ(QString::fromUtf8(def->m_strNetPath.Cstr()), c.fields.netPath);
    }
    // Loads the file that the loop's second pass wrote. The net path contains ampersands, so this
    // also shows that they come through writing and parsing intact.
    const auto satelliteDef = EKZrcDefinition::Load(Path(folder + "谷歌卫星.zrc"));
    EXPECT_STREQ(satelliteDef->FormatXyzUrl(4, 2, 3).Cstr(), "http://127.0.0.1:9/vt/lyrs=s&hl=zh-CN&x=4&y=2&z=3");
}

TEST(ZrcDefinitionTest, KindsDefaultsAndTolerance)
{
    TestSupport::TempAppData appData;
    const QString path = appData.Path() + "/d.zrc";
    struct Case
    {
        const char* name;
        QString document;
        bool opens, terrain;
    } cases[] = {
        {"gett terrain", "<DataDefine><FileExt>gett</FileExt></DataDefine>", true, true},
        {"GTTZ terrain", "<DataDefine><FileExt>GTTZ</FileExt></DataDefine>", true, true},
        {"image", "<DataDefine><FileExt>png</FileExt></DataDefine>", true, false},
        {"attribution", "<DataDefine><attribution href=\"http://example.org/\">© x</attribution><FileExt>jpeg</FileExt></DataDefine>", true, false},
        {"no DataDefine", "<Other><FileExt>gett</FileExt></Other>", false, false},
        {"not XML", "DataDefine", false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(TestSupport::WriteFile(path, c.document.toUtf8()));
        const auto def = EKZrcDefinition::Load(Path(path));
        // A mismatch ends the test here, so a null def that gets past this line is an expected one
        // and the row is finished.
        ASSERT_EQ(def != nullptr, c.opens);
        if (!def)
            continue;
        EXPECT_EQ(def->IsTerrain(), c.terrain);
        // Everything not given keeps its default.
        EXPECT_EQ(def->m_nSampleSize, 256);
        EXPECT_EQ(def->m_nLevelBegin, 0);
        EXPECT_EQ(def->m_nLevelEnd, 20);
        EXPECT_EQ(def->m_nBagSubRows, 4);
        EXPECT_STREQ(def->m_strUrlParamOrder.Cstr(), "X,Y,Z");
        EXPECT_FALSE(def->IsRowFromSouth());
    }
}

TEST(ZrcDefinitionTest, UrlTemplatesFollowTheParameterOrder)
{
    // One definition serves all rows, which works because both fields that vary are set again in
    // every pass.
    EKZrcDefinition def;
    // The call passes x 4, y 2, z 3, and the order string says which value fills which %d: "Z,X,Y"
    // gives 3/4/2. Spaces after the commas are accepted, and %% becomes a single percent sign. The
    // expected result is an empty string for a %s, for two or four placeholders, for an order of
    // only two names and for a file: address.
    struct Case
    {
        const char* netPath;
        const char* order;
        const char* url;
    } cases[] = {
        {"http://h/vt?x=%d&y=%d&z=%d", "X,Y,Z", "http://h/vt?x=4&y=2&z=3"},
        {"https://h/%d/%d/%d.png", "Z,X,Y", "https://h/3/4/2.png"},
        {"http://h/%d/%d/%d?a=50%%", "Z, Y, X", "http://h/3/2/4?a=50%"},
        {"http://h/%s/%d/%d", "X,Y,Z", ""},
        {"http://h/%d/%d", "X,Y,Z", ""},
        {"http://h/%d/%d/%d/%d", "X,Y,Z", ""},
        {"http://h/%d/%d/%d", "X,Y", ""},
        {"file:///etc/%d/%d/%d", "X,Y,Z", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.netPath);
        def.m_strNetPath = c.netPath;
        def.m_strUrlParamOrder = c.order;
        EXPECT_STREQ(def.FormatXyzUrl(4, 2, 3).Cstr(), c.url);
    }
}
