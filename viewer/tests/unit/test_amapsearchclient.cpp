/*
 * Checks the single searches of KVRAMapServiceTool, which post form data and fill one
 * KVRSearchResult. A district search yields groups with a centre and boundary rings, and a polygon
 * search yields POIs. The two are linked: when the first POI of a page is a place name, the tool
 * sends a second request for that district, so the tests count requests as well as results.
 */
#include "tool/kvramapservicetool.h"

#include "webservicefixture.h"

using namespace KVR;
using TestSupport::HttpRequest;
using TestSupport::HttpResponse;

namespace {

// In the polyline "|" separates rings and ";" separates points. The trailing 7 isn't an object and
// must not become a group.
const QByteArray kDistrict = R"({"status":"1","info":"OK","infocode":"10000","count":"1","districts":[
    {"name":"海淀区","center":"116.29,39.95","polyline":"1,2;3,4|5,6;7,8"}, 7]})";
const QByteArray kNoDistrict = R"({"status":"1","info":"OK","infocode":"10000","count":"0","districts":[]})";

// The default count includes its own quotes and so becomes a JSON string; passing 12 without them
// makes a number, which the tool doesn't read.
QByteArray PoiPage(const char* typecode, const char* count = "\"12\"")
{
    return QByteArray(R"({"status":"1","info":"OK","infocode":"10000","count":)") + count +
           R"(,"pois":[{"name":"海淀区","typecode":")" + typecode +
           R"(","address":"北京市","location":"116.29,39.95","tel":[]}, "x", {"name":"中关村"}]})";
}

// strCount is sent as "offset", the page size, and strStart as "page".
KVRSearchPostInfo PageRequest(const char* keyword)
{
    KVRSearchPostInfo postInfo;
    postInfo.strKeyWord = keyword;
    postInfo.strMapBound = "116.1,40.1|116.5,39.8";
    postInfo.strCount = "10";
    postInfo.strStart = "1";
    return postInfo;
}

class AMapSearchClient : public WebServiceFixture
{
};

} // namespace

TEST_F(AMapSearchClient, DistrictGivesCentreNameAndRings)
{
    m_server.AddRoute("POST", "/v3/config/district", Json(kDistrict));
    KVRAMapServiceTool tool;
    KVRSearchResult result;
    KVRSearchPostInfo postInfo;
    postInfo.strKeyWord = "海淀 & key=x";
    ASSERT_TRUE(tool.SearchDistrict(postInfo, result));
    EXPECT_EQ(result.nType, 3);
    EXPECT_EQ(result.nCount, 1);
    EXPECT_EQ(result.nInfoCode, 10000);
    ASSERT_EQ(result.listGroup.size(), 1);
    EXPECT_EQ(result.listGroup[0].strCenter, "116.29,39.95");
    EXPECT_EQ(result.listGroup[0].strName, "海淀区");
    // Each ring becomes one entry: "1,2;3,4" turns into "1 2,3 4".
    EXPECT_EQ(result.listGroup[0].listRegion, (QStringList{"1 2,3 4", "5 6,7 8"}));

    const HttpRequest request = m_server.Requests().first();
    EXPECT_EQ(request.Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(Item(request.body, "keywords"), "海淀 & key=x");
    // The keyword contains "&" and "key=x", yet just one key may arrive. The request sets none, so
    // it is the tool that adds kKey.
    EXPECT_EQ(QUrlQuery(QString::fromLatin1(request.body)).allQueryItemValues("key"), QStringList{kKey});
    EXPECT_EQ(Item(request.body, "extensions"), "all");
}

TEST_F(AMapSearchClient, PlaceNameLeadingAPageBecomesADistrict)
{
    struct Case
    {
        const char* what;
        QByteArray page;
        QByteArray district;
        int type;
        int count;
        int requests;
    };
    // Only a lone 190104 triggers the second request. If a district is found, type and count come
    // from it (3 and 1); if not, the page's own 1 and 12 stay. The page's two POIs are kept either
    // way.
    const Case cases[] = {
        {"district found", PoiPage("190104"), kDistrict, 3, 1, 2},
        {"district not found", PoiPage("190104"), kNoDistrict, 1, 12, 2},
        {"several codes", PoiPage("190104|190105"), kDistrict, 1, 12, 1},
        {"ordinary POI", PoiPage("050000"), kDistrict, 1, 12, 1},
        {"count as number", PoiPage("050000", "12"), kDistrict, 1, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_server.ClearRequests();
        m_server.AddRoute("POST", "/v3/place/polygon", Json(c.page));
        m_server.AddRoute("POST", "/v3/config/district", Json(c.district));
        KVRAMapServiceTool tool;
        KVRSearchResult result;
        ASSERT_TRUE(tool.SearchPOIInPolygon(PageRequest("海淀"), result));
        EXPECT_EQ(result.nType, c.type);
        EXPECT_EQ(result.nCount, c.count);
        ASSERT_EQ(m_server.RequestCount(), c.requests);
        ASSERT_EQ(result.listPoi.size(), 2);
        EXPECT_EQ(result.listPoi[0].strLocation, "116.29 39.95");
        EXPECT_EQ(result.listPoi[0].nIndex, -1);
        EXPECT_TRUE(result.listPoi[0].strTel.isEmpty());
        EXPECT_EQ(result.listPoi[1].strName, "中关村");
        const HttpRequest page = m_server.Requests().first();
        EXPECT_EQ(Item(page.body, "polygon"), "116.1,40.1|116.5,39.8");
        EXPECT_EQ(Item(page.body, "offset"), "10");
        EXPECT_EQ(Item(page.body, "page"), "1");
        // The second request asks for the POI's full name, not for the shorter text that was
        // typed.
        if (c.requests == 2)
            EXPECT_EQ(Item(m_server.Requests().last().body, "keywords"), "海淀区");
    }
}

TEST_F(AMapSearchClient, FailureStatusIsAnAnswerAndNonJsonIsNot)
{
    m_server.AddRoute("POST", "/v3/place/polygon", Json(R"({"status":"0","info":"INVALID_USER_KEY","infocode":"10001"})"));
    m_server.AddRoute("POST", "/v3/config/district", HttpResponse{200, {}, "<html/>"});
    KVRAMapServiceTool tool;
    KVRSearchResult result;
    // An error status from the service still counts as an answer, so callers must look at
    // strStatus, not just the return value.
    EXPECT_TRUE(tool.SearchPOIInPolygon(PageRequest("x"), result));
    EXPECT_EQ(result.strStatus, "0");
    EXPECT_EQ(result.nInfoCode, 10001);
    EXPECT_TRUE(result.listPoi.isEmpty());
    KVRSearchResult district;
    EXPECT_FALSE(tool.SearchDistrict(PageRequest("x"), district));
    // A reply that can't be parsed leaves the type at -1.
    EXPECT_EQ(district.nType, -1);
    EXPECT_EQ(KVRAMapServiceTool::FormatLocationText("116.1,39.2"), "116.1 39.2");
}
