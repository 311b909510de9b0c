// The place search model's tables, rectangle texts and GCJ02 conversion, and the order of its
// AMap requests against a loopback server.
#include "model/kvrsearchmodel.h"

#include "ekmath.h"

#include "webservicefixture.h"

#include <QSignalSpy>

using namespace KVR;
using EKC::EKMath;

namespace {

TEST(SearchModelTables, AltitudeLevelsAndTheirHeights)
{
    // The limits are exclusive at the lower end: an altitude must be above 10123000 to get level
    // 2, and exactly 10123000 already belongs to level 3. The same holds at the other end, where
    // 1501 gives 19 and 1500 gives 20, the level that also covers the ground.
    const struct {
        double altitude;
        int level;
    } levels[] = {{10123001, 2}, {10123000, 3}, {539001, 7}, {100000, 12}, {1501, 19}, {1500, 20}, {0, 20}};
    for (const auto& c : levels)
        EXPECT_EQ(KVRSearchModel::LevelOfAltitude(c.altitude), c.level) << c.altitude;

    // Levels 1 and 21 lie just outside the table and get the fallback height 113444 instead of an
    // error, so the result alone does not show that the level was out of range.
    const struct {
        int level;
        int height;
    } heights[] = {{2, 10123000}, {11, 100000}, {19, 1500}, {20, 1000}, {1, 113444}, {21, 113444}};
    for (const auto& c : heights) {
        // Starting from -1 makes an output that was never written show up as a mismatch.
        int height = -1;
        KVRSearchModel::GetHeightOfLevel(c.level, height);
        EXPECT_EQ(height, c.height) << c.level;
    }
}

TEST(SearchModelTables, SearchRectangleTextPerProvider)
{
    // The arguments come as west, north, east, south, but the texts differ in order. Provider 1
    // gets west, south, east, north with the numbers as given. Provider 3 gets the north-west and
    // south-east corners parted by a bar, with shifted coordinates cut to six significant digits,
    // so 116.1 becomes 116.106. Provider 2 has no rectangle text.
    EXPECT_EQ(KVRSearchModel::MakeSearchRectText(1, 116.1, 40.2, 116.7, 39.6), "116.1,39.6,116.7,40.2");
    EXPECT_EQ(KVRSearchModel::MakeSearchRectText(3, 116.1, 40.2, 116.7, 39.6), "116.106,40.2014|116.706,39.6011");
    EXPECT_EQ(KVRSearchModel::MakeSearchRectText(2, 116.1, 40.2, 116.7, 39.6), "");
    // Beyond the date line or a pole: the fixed rectangle over China.
    EXPECT_EQ(KVRSearchModel::MakeSearchRectText(1, -190, 40, 116, 39), "73,4,135,53");
    EXPECT_EQ(KVRSearchModel::MakeSearchRectText(1, 100, 91, 116, 39), "73,4,135,53");

    // A model that has just been built has no view to derive these from, so the rectangle is empty
    // and the level is the default 11.
    KVRSearchModel model;
    EXPECT_EQ(model.GetSearchRectText(1), "");
    EXPECT_EQ(model.GetLevelFromCamera(), 11);
}

TEST(SearchModelTables, AMapResultsBecomeWgs84WithSixDecimals)
{
    // The expected texts are computed with the same EKMath function the model is compared against;
    // the literal position checked further down keeps both from drifting together.
    const auto wgs = [](double lon, double lat, const char* separator) {
        double outLon = 0, outLat = 0;
        EKMath::GCJ02ToWGS84Exact(lon, lat, outLon, outLat);
        return QString::number(outLon, 'f', 6) + separator + QString::number(outLat, 'f', 6);
    };
    KVRSearchResult pois;
    pois.nType = 1;
    // Only a position of two numbers parted by a blank is converted. The other two entries show
    // that a comma-separated pair and a pair of non-numbers pass through untouched.
    pois.listPoi = {{"a", "116.403372 39.917931"}, {"b", "116.4,39.9"}, {"c", "x y"}};
    KVRSearchModel::ConvertResultToWGS84(pois);
    EXPECT_EQ(pois.listPoi[0].strLocation, wgs(116.403372, 39.917931, " "));
    EXPECT_EQ(pois.listPoi[0].strLocation, "116.397128 39.916527");
    EXPECT_EQ(pois.listPoi[1].strLocation, "116.4,39.9"); // no blank: unchanged
    EXPECT_EQ(pois.listPoi[2].strLocation, "x y");

    KVRSearchResult areas;
    areas.nType = 3;
    KVRSearchResultGroup group;
    group.strCenter = "116.3,39.9";
    // A region parts longitude and latitude by a blank and its points by a comma, whereas the
    // group's centre uses a comma inside its one point. Both separators must survive the
    // conversion.
    group.listRegion = QStringList{"116.1 39.8,116.2 39.85"};
    areas.listGroup = {group};
    KVRSearchModel::ConvertResultToWGS84(areas);
    EXPECT_EQ(areas.listGroup[0].strCenter, wgs(116.3, 39.9, ","));
    EXPECT_EQ(areas.listGroup[0].listRegion[0], wgs(116.1, 39.8, " ") + "," + wgs(116.2, 39.85, " "));

    // The copy holds a position that was already converted once. If type 2 were converted as well,
    // the text would move a second time and differ from the original.
    KVRSearchResult other = pois;
    other.nType = 2;
    KVRSearchModel::ConvertResultToWGS84(other);
    EXPECT_EQ(other.listPoi[0].strLocation, pois.listPoi[0].strLocation);
}

TEST(SearchModelTables, CoordinateOffsetsAsTheSearchUsesThem)
{
    double lon = 0, lat = 0;
    EKMath::WGS84ToGCJ02(116.397128, 39.916527, lon, lat);
    EXPECT_NEAR(lon, 116.403372, 1e-5);
    EXPECT_NEAR(lat, 39.917931, 1e-5);
    double back = 0, backLat = 0;
    // Going back must be tighter than the comparison with the rounded literals: 1e-6 degrees
    // against 1e-5.
    EKMath::GCJ02ToWGS84Exact(lon, lat, back, backLat);
    EXPECT_NEAR(back, 116.397128, 1e-6);
    EXPECT_NEAR(backLat, 39.916527, 1e-6);
    EKMath::WGS84ToBD09(116.397128, 39.916527, lon, lat);
    EXPECT_NEAR(lon, 116.409739, 1e-5);
    EXPECT_NEAR(lat, 39.924269, 1e-5);
    EKMath::BD09ToWGS84Exact(lon, lat, back, backLat);
    EXPECT_NEAR(back, 116.397128, 1e-6);
    EXPECT_NEAR(backLat, 39.916527, 1e-6);
    // This point lies outside China, where the offset does not apply, so the output must equal the
    // input.
    EKMath::WGS84ToGCJ02(2.3522, 48.8566, lon, lat);
    EXPECT_DOUBLE_EQ(lon, 2.3522);
    EXPECT_DOUBLE_EQ(lat, 48.8566);
}

class SearchModelRequests : public WebServiceFixture
{
};

TEST_F(SearchModelRequests, AreaKeywordsAskForADistrictFirst)
{
    // The answer reports success but lists no district. The search then has to go on with the
    // rectangle, which is why the area keyword leads to two requests and still ends with the place
    // result.
    const QByteArray noDistrict = R"({"status":"1","info":"OK","infocode":"10000","count":"0","districts":[]})";
    const QByteArray page = R"({"status":"1","info":"OK","infocode":"10000","count":"1",
        "pois":[{"name":"咖啡馆","typecode":"050500","address":"x","location":"116.4,39.9","tel":[]}]})";
    m_server.AddRoute("POST", "/v3/config/district", Json(noDistrict));
    m_server.AddRoute("POST", "/v3/place/polygon", Json(page));
    const struct {
        const char* keyword;
        QList<QByteArray> paths;
    } cases[] = {{"北京市", {"/v3/config/district", "/v3/place/polygon"}}, {"咖啡", {"/v3/place/polygon"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyword);
        // The server is shared by both cases, so the earlier requests must go before the paths are
        // compared.
        m_server.ClearRequests();
        KVRSearchModel model;
        QList<QPair<bool, KVRSearchResult>> results;
        // The signal hands over a reference, so the result is copied into the list. Nothing waits
        // after the search call, which means the test relies on the signal arriving before
        // SearchByAMap returns.
        QObject::connect(&model, &KVRSearchModel::SignalSearchResult,
                         [&](bool ok, SearchResult& result) { results.append({ok, result}); });
        KVRSearchPostInfo postInfo;
        postInfo.strKeyWord = QString::fromUtf8(c.keyword);
        postInfo.strMapBound = "116.1,40.1|116.5,39.8";
        postInfo.strStart = "1";
        postInfo.strCount = "10";
        model.SearchByAMap(postInfo);
        QList<QByteArray> paths;
        for (const auto& request : m_server.Requests())
            paths << request.path;
        EXPECT_EQ(paths, c.paths);
        // Exactly one result may arrive, also when a district request came first. The checks below
        // index the list and need it to be filled.
        ASSERT_EQ(results.size(), 1);
        EXPECT_TRUE(results[0].first);
        EXPECT_EQ(results[0].second.nType, 1);
        EXPECT_EQ(results[0].second.listPoi.value(0).strName, QStringLiteral("咖啡馆"));
    }
}

} // namespace
