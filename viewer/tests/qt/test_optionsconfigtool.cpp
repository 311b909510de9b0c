/*
 * Runs the options tool against an HTTP server on the local machine and checks what it makes of
 * good, malformed, missing and late replies. A test registers its routes, points a server setting
 * at them, calls the tool and compares the results, often together with the number of requests
 * received. The settings are static: SetUp writes them with the server's address, overrides must
 * be made before the call that reads them, and TearDown reloads them. Results are read straight
 * after each call, so the tool has to finish its request before it returns.
 */
#include "tool/kvronlinesettings.h"
#include "tool/kvroptionsconfigtool.h"

#include "loopbackhttpserver.h"
#include "servicesini.h"
#include "tempappdata.h"

#include <QBuffer>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

using namespace KVR;
using TestSupport::HttpResponse;
using TestSupport::HttpRouteOptions;
using TestSupport::LoopbackHttpServer;

namespace {

HttpResponse Json(const QByteArray& body)
{
    return HttpResponse{200, {{"Content-Type", "application/json"}}, body};
}

// Hidden files count as well, and the list is sorted because directory order is not fixed; two
// snapshots can therefore be compared directly.
QStringList FilesBelow(const QString& dir)
{
    QStringList files;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    return files;
}

class OptionsConfigToolTest : public ::testing::Test
{
protected:
    void SetUp() override { WriteServicesIni(m_server.BaseUrl()); }
    void TearDown() override { KVROnlineSettings::Reload(); }

    TestSupport::TempAppData m_appData;
    LoopbackHttpServer m_server;
};

} // namespace

TEST_F(OptionsConfigToolTest, SwitchesEmitWhatTheFileAsksFor)
{
    HttpRouteOptions never;
    // Ten minutes, so that the tool's own wait runs out first and the test does not depend on its
    // exact length.
    never.delayMs = 600000;
    m_server.AddRoute("GET", "/both/Config/KVROptionsConfig.json", Json(R"({"ConnectToServer":1,"DataDownload":0})"));
    m_server.AddRoute("GET", "/text/Config/KVROptionsConfig.json", Json(R"({"ConnectToServer":"1","DataDownload":"0"})"));
    m_server.AddRoute("GET", "/other/Config/KVROptionsConfig.json", Json(R"({"ConnectToServer":0,"DataDownload":1})"));
    m_server.AddRoute("GET", "/array/Config/KVROptionsConfig.json", Json("[1]"));
    m_server.AddRoute("GET", "/never/Config/KVROptionsConfig.json", Json("{}"), never);
    const QString base = m_server.BaseUrl();
    struct Case
    {
        const char* name;
        QString base;
        QStringList emitted;
        int requests;
    };
    // Only the number 1 emits "connect" and only the number 0 emits "download"; the same digits as
    // text do nothing. A missing file also emits "download", whereas a reply that never comes
    // emits nothing.
    const Case cases[] = {
        {"both switches, connect first", base + "/both/", {"connect", "download"}, 1},
        {"texts are no numbers", base + "/text/", {}, 1},
        {"other values", base + "/other/", {}, 1},
        {"not an object", base + "/array/", {}, 1},
        {"missing file switches download off", base + "/missing/", {"download"}, 1},
        {"no answer in time", base + "/never/", {}, 1},
        {"no configuration server", QString(), {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The tool appends "Config/KVROptionsConfig.json" to this base, so each row's folder
        // selects one of the routes above.
        KVROnlineSettings::SetValueForTest("Servers/UpdateServer", c.base);
        m_server.ClearRequests();
        KVROptionsConfigTool tool;
        QStringList emitted;
        QObject::connect(&tool, &KVROptionsConfigTool::SignalConnectToServerConfig, [&] { emitted << "connect"; });
        QObject::connect(&tool, &KVROptionsConfigTool::SignalDataDownloadConfig, [&] { emitted << "download"; });
        tool.RequestOptionsConfig();
        EXPECT_EQ(emitted, c.emitted);
        EXPECT_EQ(m_server.RequestCount(), c.requests);
    }
}

TEST_F(OptionsConfigToolTest, AddressListsAppendObjectEntriesOnly)
{
    // A pointer to member lets the three getters, which differ only in the file they fetch, run
    // through the same rows.
    typedef void (KVROptionsConfigTool::*Getter)(QList<KVRWebUrlItem>&);
    struct File
    {
        const char* path;
        Getter getter;
    };
    const File files[] = {
        {"/good/Config/weburl64.json", &KVROptionsConfigTool::GetWebUrlConfig},
        {"/good/Config/helpurl64.json", &KVROptionsConfigTool::GetHelpUrlConfig},
        {"/good/BaiduNetdisk/BaiduNetdisk.json", &KVROptionsConfigTool::GetBaiduNetdiskConfig},
    };
    for (const File& file : files) {
        SCOPED_TRACE(file.path);
        QByteArray path = file.path;
        m_server.AddRoute("GET", path, Json(R"({"resource":[5,{},{"Name":"a","URL":"u","Code":"c","x":1}]})"));
        // QByteArray::replace changes path in place, so each line starts from the folder the line
        // before it left: good, object, array, numbers. The lines cannot be reordered.
        m_server.AddRoute("GET", path.replace("/good/", "/object/"), Json(R"({"resource":{"Name":"a"}})"));
        m_server.AddRoute("GET", path.replace("/object/", "/array/"), Json("[1]"));
        m_server.AddRoute("GET", path.replace("/array/", "/numbers/"), Json(R"({"resource":[{"Name":1,"URL":null,"Code":"c"}]})"));

        struct Case
        {
            const char* base;
            QList<QStringList> added;
        };
        // In the good list the 5 is dropped, the empty object still becomes an entry with empty
        // fields, and the unknown key x is ignored. Fields that are not text, such as the number
        // and the null, come out empty.
        const Case cases[] = {
            {"/good/", {{"", "", ""}, {"a", "u", "c"}}},
            {"/object/", {}},
            {"/array/", {}},
            {"/numbers/", {{"", "", "c"}}},
            {"/missing/", {}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.base);
            KVROnlineSettings::SetValueForTest("Servers/UpdateServer", m_server.BaseUrl() + c.base);
            // The entry already present shows that the getters append and leave existing contents
            // alone, even when the fetch fails.
            QList<KVRWebUrlItem> list{{"kept", "k", "0"}};
            KVROptionsConfigTool tool;
            (tool.*file.getter)(list);
            // Has to stop the test on a mismatch, as the loop below indexes the list by the
            // expected count.
            ASSERT_EQ(list.size(), 1 + c.added.size());
            EXPECT_EQ(list[0].Name, QString("kept"));
            for (int i = 0; i < c.added.size(); ++i)
                EXPECT_EQ((QStringList{list[i + 1].Name, list[i + 1].URL, list[i + 1].Code}), c.added[i]);
        }
    }
}

TEST_F(OptionsConfigToolTest, ButtonsDefaultToTheLoginToken)
{
    m_server.AddRoute("GET", "/Config/custombtn.json", Json(R"({"resource":[
        {"Name":"n","URL":"u","Group":"g","Tab":"t","Icon":"i","Tip":"p","StatisticCode":"0300"},
        {"Name":"plain","LoginInfoType":0},
        {"Name":"account","LoginInfoType":2},
        {"Name":"text","LoginInfoType":"0"},
        "skipped"]})"));
    QList<KVRCustomButtonItem> list;
    KVROptionsConfigTool tool;
    tool.GetCustomButtonConfig(list);
    // Five entries are sent and four arrive, because the bare string is not an object.
    ASSERT_EQ(list.size(), 4);
    const KVRCustomButtonItem& full = list[0];
    EXPECT_EQ((QStringList{full.Name, full.URL, full.Group, full.Tab, full.Icon, full.Tip, full.StatisticCode}),
        (QStringList{"n", "u", "g", "t", "i", "p", "0300"}));
    // The login type is 1 when the key is absent, and also when it is text, as for the fourth
    // button with "0". Only real numbers replace it.
    EXPECT_EQ(full.LoginInfoType, 1);
    EXPECT_EQ(list[1].LoginInfoType, 0);
    EXPECT_EQ(list[2].LoginInfoType, 2);
    EXPECT_EQ(list[3].LoginInfoType, 1);
}

// The calls build on one another. The failed fetch stores nothing, so the next call asks again;
// once entries have arrived, the later lookups are answered without a request and the count stays
// at 2.
TEST_F(OptionsConfigToolTest, HelpListIsFetchedOnceItHoldsEntries)
{
    m_server.AddRoute("GET", "/Config/helpurl64.json", HttpResponse{404, {}, "no"});
    QString url = "before";
    GetModuleHelpUrl("contour", url);
    EXPECT_EQ(url, QString("before"));
    EXPECT_EQ(m_server.RequestCount(), 1);

    m_server.AddRoute("GET", "/Config/helpurl64.json",
        Json(R"({"resource":[{"Name":"contour","URL":"http://help/contour"},{"Name":"slope","URL":"http://help/slope"}]})"));
    GetModuleHelpUrl("contour", url);
    EXPECT_EQ(url, QString("http://help/contour"));
    GetModuleHelpUrl("slope", url);
    EXPECT_EQ(url, QString("http://help/slope"));
    // An unknown name leaves the caller's address as it was, here still that of the lookup before.
    GetModuleHelpUrl("unknown", url);
    EXPECT_EQ(url, QString("http://help/slope"));
    EXPECT_EQ(m_server.RequestCount(), 2);
}

TEST_F(OptionsConfigToolTest, IconsAreCachedUnderTheirDecodedName)
{
    QImage image(4, 3, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "PNG"));
    // The route with the final slash answers for any icon name below it, except junk.png, which
    // has a route of its own.
    m_server.AddRoute("GET", "/icons/", HttpResponse{200, {}, png});
    m_server.AddRoute("GET", "/icons/junk.png", HttpResponse{200, {}, "not an image"});
    const QString cache = m_appData.Path() + "/Orvanta/Temp/Icon/";

    KVROptionsConfigTool tool;
    QString path;
    tool.GetIconData(m_server.BaseUrl() + "/icons/a.png?v=2", path);
    EXPECT_EQ(path, cache + "a.png");
    EXPECT_EQ(QImage(path).size(), QSize(4, 3));
    ASSERT_EQ(m_server.RequestCount(), 1);
    // The query is sent to the server but is not part of the stored name, so v=2 and v=3 share the
    // file a.png.
    EXPECT_EQ(m_server.Requests()[0].target, QByteArray("/icons/a.png?v=2"));

    // A stored icon is never fetched again, whatever became of the file.
    {
        // Overwriting the stored file would expose a second download or a check of its contents.
        // The inner block closes the file before the tool is called again.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("junk");
    }
    path.clear();
    tool.GetIconData(m_server.BaseUrl() + "/icons/a.png?v=3", path);
    EXPECT_EQ(path, cache + "a.png");
    EXPECT_EQ(m_server.RequestCount(), 1);

    tool.GetIconData(m_server.BaseUrl() + "/icons/%E5%8C%97.png", path);
    EXPECT_EQ(path, cache + QString::fromUtf8("北.png"));
    EXPECT_TRUE(QFile::exists(path));

    // Bytes that are no image leave nothing behind.
    tool.GetIconData(m_server.BaseUrl() + "/icons/junk.png", path);
    // The path is filled in even though nothing was stored, so callers cannot take a non-empty
    // path as proof that the file exists.
    EXPECT_EQ(path, cache + "junk.png");
    EXPECT_FALSE(QFile::exists(path));
}

// The name is judged after percent-decoding: %2e%2e counts as two dots, %5C as a backslash and %0A
// as a line break. An empty name and the file and ftp schemes are refused as well.
TEST_F(OptionsConfigToolTest, IconAddressesWithoutSafeNameAreRefused)
{
    // This route would answer any path, so a request count of zero shows that the address was
    // turned down before anything was sent.
    m_server.AddRoute("GET", "/", HttpResponse{200, {}, "x"});
    const QStringList before = FilesBelow(m_appData.Path());
    const QString base = m_server.BaseUrl();
    const QString addresses[] = {base + "/icons/..", base + "/icons/%2e%2e", base + "/icons/", base + "/icons/a%5Cb.png",
        base + "/icons/a%0Ab.png", "file:///etc/hostname", "ftp://127.0.0.1/a.png"};
    KVROptionsConfigTool tool;
    for (const QString& address : addresses) {
        SCOPED_TRACE(address.toStdString());
        QString path = "set";
        tool.GetIconData(address, path);
        EXPECT_TRUE(path.isEmpty());
    }
    EXPECT_EQ(m_server.RequestCount(), 0);
    EXPECT_EQ(FilesBelow(m_appData.Path()), before);
}

TEST_F(OptionsConfigToolTest, AdvertisementTimeIsLocalTime)
{
    m_server.AddRoute("GET", "/good/cms/api/advPosition/getUpateTime/3", Json(R"({"code":0,"data":0})"));
    m_server.AddRoute("GET", "/bad/cms/api/advPosition/getUpateTime/3", Json(R"({"code":5,"data":0})"));
    m_server.AddRoute("GET", "/fail/cms/api/advPosition/getUpateTime/3", HttpResponse{500, {}, R"({"code":0,"data":0})"});
    m_server.AddRoute("GET", "/huge/cms/api/advPosition/getUpateTime/3", Json(R"({"code":0,"data":1e300})"));
    struct Case
    {
        const char* base;
        int code;
        QString time;
    };
    // Data 0 is the Unix epoch, and the first row expects it eight hours ahead of UTC, so it
    // relies on a local zone with that offset. The row with 1e300 keeps its code 0 but leaves the
    // time alone, as no date can hold that number.
    const Case cases[] = {
        {"/good/", 0, "1970-01-01 08:00:00"},
        {"/bad/", 5, "old"},
        {"/fail/", -1, "old"},
        {"/huge/", 0, "old"},
        {"", -1, "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.base);
        KVROnlineSettings::SetValueForTest("Servers/ServiceApi", *c.base ? m_server.BaseUrl() + c.base : QString());
        // The starting values double as the expected ones where nothing may be written: after
        // status 500, despite its well-formed body, and without a configured service, both stay as
        // they are.
        int code = -1;
        QString time = "old";
        KVROptionsConfigTool tool;
        tool.GetAdvertisementUpdateTime(code, time);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(time, c.time);
    }
}
