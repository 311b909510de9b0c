/*
 * Runs the Tianditu and AMap clients against a server that answers too late, against replaced base
 * URLs and against a server that answers 500, then checks what the calls report and that no key,
 * search word or query string reaches the log. CallEveryClient makes five calls in sequence and
 * returns their outcome in Calls, which the Expect helpers examine. Routes and settings must be in
 * place before it runs, and the QtMessageRecorder must already exist, or its messages go
 * unchecked.
 */
#include "plugin/kvramapserviceplugintool.h"
#include "tool/kvramapservicetool.h"
#include "tool/kvrtdtservicetool.h"

#include "qtmessagerecorder.h"
#include "webservicefixture.h"

#include <QElapsedTimer>

using namespace KVR;
using TestSupport::HttpResponse;
using TestSupport::HttpRouteOptions;
using TestSupport::QtMessageRecorder;

namespace {

// Differs from the fixture's kKey, so the log check covers both a key passed with a request and
// one taken from the settings.
const char* const kTypedKey = "5f4dcc3b5aa765d61d8327deb882cf99";

// One call of every client; true for the calls that reported success.
struct Calls
{
    // The flags start as true, so a call dropped from CallEveryClient would fail
    // ExpectEveryCallFailed.
    bool route = true;
    bool search = true;
    bool district = true;
    bool poiCount = true;
    QList<KVRGeocodeResult> rows;
};

Calls CallEveryClient()
{
    Calls calls;
    KVRSearchPostInfo postInfo;
    postInfo.strKeyWord = "secretword";
    postInfo.strKey = kTypedKey;
    postInfo.nCount = 45;
    KVRTDTServiceTool tdt;
    KVRRoutePlanningResult route;
    calls.route = tdt.PlanRoute(KVRRoutePlanningParameter(), route);
    KVRSearchResult result;
    calls.search = tdt.SearchPOI(postInfo, result);
    KVRAMapServiceTool amap;
    calls.district = amap.SearchDistrict(postInfo, result);
    KVRAMapServicePluginTool batch;
    calls.poiCount = batch.QueryPOICount(postInfo, result);
    KVRBatchSearchRequest request;
    request.strKey = kTypedKey;
    KVRBatchSearchRow row;
    row.strCity = "北京";
    // The same word as strKeyWord, so one log search covers both keyword and batch address.
    row.strAddress = "secretword";
    request.listRow = {row, row};
    batch.BatchGeocode(request, calls.rows);
    return calls;
}

class WebServiceFailures : public AMapBatchFixture
{
protected:
    static void ExpectEveryCallFailed(const Calls& calls)
    {
        EXPECT_FALSE(calls.route);
        EXPECT_FALSE(calls.search);
        EXPECT_FALSE(calls.district);
        EXPECT_FALSE(calls.poiCount);
    }

    static void ExpectNoSecretLogged(const QtMessageRecorder& recorder)
    {
        EXPECT_EQ(recorder.CountContaining(kKey), 0) << recorder.Text().toStdString();
        EXPECT_EQ(recorder.CountContaining(kTypedKey), 0) << recorder.Text().toStdString();
        EXPECT_EQ(recorder.CountContaining("secretword"), 0) << recorder.Text().toStdString();
        // A question mark opens a URL's query, so even a harmless query in a logged address fails
        // here.
        EXPECT_EQ(recorder.CountContaining("?"), 0) << recorder.Text().toStdString();
    }
};

} // namespace

TEST_F(WebServiceFailures, TimeOutsFailEveryCall)
{
    HttpRouteOptions never;
    never.delayMs = 600000;
    m_server.AddRoute("", "/", HttpResponse{200, {}, "late"}, never);
    KVROnlineSettings::SetValueForTest("TimeOuts/Request", 200);
    KVROnlineSettings::SetValueForTest("TimeOuts/Batch", 200);
    QtMessageRecorder recorder;
    QElapsedTimer clock;
    clock.start();
    const Calls calls = CallEveryClient();
    // Five waits of 200 ms take about 1 s; the rest is slack for a slow machine.
    EXPECT_LT(clock.elapsed(), 5000);
    ExpectEveryCallFailed(calls);
    ASSERT_EQ(calls.rows.size(), 2);
    // A timed-out batch still returns one row per address, marked "1" and "ok"; only the empty
    // location shows that nothing was found.
    EXPECT_EQ(calls.rows[1].strStatus, "1");
    EXPECT_EQ(calls.rows[1].strInfo, "ok");
    EXPECT_TRUE(calls.rows[1].strLocation.isEmpty());
    // Five calls give five requests, so neither the second row nor a time-out adds another.
    EXPECT_EQ(m_server.RequestCount(), 5);
    ExpectNoSecretLogged(recorder);
}

TEST_F(WebServiceFailures, EmptyBasesSendNothing)
{
    m_server.AddRoute("", "/", Json("{}"));
    KVROnlineSettings::SetValueForTest("AMap/BaseUrl", "");
    KVROnlineSettings::SetValueForTest("Tianditu/BaseUrl", "");
    QtMessageRecorder recorder;
    QElapsedTimer clock;
    clock.start();
    const Calls calls = CallEveryClient();
    EXPECT_LT(clock.elapsed(), 1000);
    ExpectEveryCallFailed(calls);
    EXPECT_TRUE(calls.rows.isEmpty());

    KVRAMapServicePluginTool batch;
    KVRSearchPostInfo postInfo;
    postInfo.nCount = 45;
    QList<KVRSearchResult> pages;
    batch.SearchPOIInPolygon(postInfo, pages);
    // Unlike BatchGeocode, which returns no rows here, the polygon search hands back one result
    // whose status "0" carries the failure.
    ASSERT_EQ(pages.size(), 1);
    EXPECT_EQ(pages[0].strStatus, "0");
    EXPECT_EQ(m_server.RequestCount(), 0);
    EXPECT_GT(recorder.Count(), 0);
    ExpectNoSecretLogged(recorder);
}

TEST_F(WebServiceFailures, ServerErrorsAreLoggedWithoutQueries)
{
    m_server.AddRoute("", "/", HttpResponse{500, {}, "<html>error</html>"});
    QtMessageRecorder recorder;
    const Calls calls = CallEveryClient();
    ExpectEveryCallFailed(calls);
    EXPECT_EQ(calls.rows.size(), 2);
    EXPECT_GT(recorder.Count(), 0);
    ExpectNoSecretLogged(recorder);
}
