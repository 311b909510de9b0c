// Camera flights and data-server connections through the engine facade on the fake device.
#include "enginefixture.h"

#include "dialog/kvrprompt.h"
#include "model/kvrsearchmodel.h"

#include "ekcamerastate.h"
#include "ekdeviceclock.h"
#include "ekfeature.h"
#include "ekgeopoint3d.h"
#include "ekfeaturepagelod.h"
#include "ekfile.h"
#include "ekglobe3dscene.h"
#include "eklayers.h"
#include "ekpagelodfeaturelayer.h"
#include "ekspherecamera.h"

#include <QList>

#include <string>

using namespace EKC;
using namespace KVR;

namespace {

// Flies the camera and connects servers through a started engine, without real time or a real
// server. Flight tests share this millisecond counter: SetUp installs NowMs and NowNs as the
// device clock, a test starts a flight, FinishFlight moves the counter on frame by frame until the
// camera rests, and the camera state is then compared with the target. Server tests swap in a
// connect function that logs its arguments and returns a scripted answer, so they can compare
// result codes, the number of calls and the contents of connectedServers.
int64_t g_nNowMs = 1000;

int64_t NowMs()
{
    return g_nNowMs;
}

// Derived from the same counter, so both clocks agree: 1000 ms reads as 1,000,000,000 ns. The cast
// comes before the multiplication to keep the product in unsigned 64 bits.
uint64_t NowNs()
{
    return (uint64_t)g_nNowMs * 1000000u;
}

// The engine on a clock that moves only when the test says so.
class EngineFlights : public StartedEngine
{
protected:
    void SetUp() override
    {
        // The counter is a global and keeps the value the previous test left, so it is reset here.
        // The clock goes in before the base SetUp so that the engine already starts on it.
        g_nNowMs = 1000;
        EKDeviceClock::SetClock(&NowMs, &NowNs);
        StartedEngine::SetUp();
    }
    void TearDown() override
    {
        // An answerer may capture locals of the test body by reference, as the first test does, so
        // it must not stay installed once that body has returned.
        KVRPrompt::SetAnswerer(nullptr);
        EKDeviceClock::SetClock(nullptr, nullptr);
        StartedEngine::TearDown();
    }

    EKSphereCamera* Camera() const { return engine.scene->GetSphereCamera(); }

    // Runs the clock on in one-second steps until the flight ends (at most an hour).
    void FinishFlight()
    {
        // The bound keeps a flight that never lands from hanging the test run. Each step moves the
        // clock first, then requests a frame and draws it, so every frame sees a later time than
        // the one before.
        for (int i = 0; i < 3600 && Camera()->IsFlying(); ++i) {
            g_nNowMs += 1000;
            engine.window->Refresh();
            engine.Render();
        }
        // A failed ASSERT leaves only this helper; the calling test goes on and compares the
        // camera state wherever the flight got to.
        ASSERT_FALSE(Camera()->IsFlying());
    }
};

TEST_F(EngineFlights, ThePlacemarkOutsideTheGlobeIsReportedAndNothingFlies)
{
    QList<KVRPromptRequest> prompts;
    KVRPrompt::SetAnswerer([&](const KVRPromptRequest& request) {
        prompts.append(request);
        return QVariant(0);
    });
    EKCameraState before;
    Camera()->GetCameraState(before);

    EKFeature* feature = new EKFeature;
    feature->SetGeometryDirectly(new EKGeoMarker);
    // Longitude 200 lies beyond 180, which is what triggers the prompt; latitude 10 is in range.
    static_cast<EKGeoMarker*>(feature->GetGeometry())->SetPosition(200.0, 10.0, 0.0);
    engine.FlyToFeature(feature);
    // A null feature is passed over silently: the prompt count below stays at the one caused by
    // the bad longitude.
    engine.SlotFlyToFeature(nullptr);

    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].title, "提示");
    EXPECT_EQ(prompts[0].text, "经纬度异常！");
    EXPECT_EQ(prompts[0].buttons, QStringList{"确定"});
    EXPECT_FALSE(Camera()->IsFlying());
    EKCameraState after;
    Camera()->GetCameraState(after);
    EXPECT_EQ(after, before);
    delete feature;
}

TEST_F(EngineFlights, TheDefaultPointIsReachedAtItsDistance)
{
    // Starts from a speed far from 100000, so the next check shows that the default flight sets
    // the speed itself. The last check shows that it is still in force after landing and that 5.0
    // is not restored.
    Camera()->GetSetting().SetFlyToPointSpeed(5.0);
    engine.SlotFlyToDefaultPoint();
    EXPECT_EQ(Camera()->GetSetting().GetFlyToPointSpeed(), 100000.0);
    FinishFlight();
    EKCameraState state;
    Camera()->GetCameraState(state);
    EXPECT_NEAR(state.m_dLongitude, 116.3, 1e-6);
    EXPECT_NEAR(state.m_dLatitude, 39.9, 1e-6);
    EXPECT_NEAR(state.m_dDistance, 20598959.0, 1.0);
    EXPECT_EQ(Camera()->GetSetting().GetFlyToPointSpeed(), 100000.0);
}

TEST_F(EngineFlights, PointsAndRectanglesAreFlownTo)
{
    struct Case
    {
        const char* name;
        std::function<void(KVREngine&)> fly;
        double lon, lat, distance;
    };
    // Each row pairs a call with the place where the camera must come to rest. The rectangle has
    // no width or height, yet the camera stops at 1000 and not at 0; a placemark without a stored
    // camera state ends at 500. All rows run on one engine, so a flight starts where the previous
    // one ended.
    const Case cases[] = {
        {"point", [](KVREngine& e) { e.FlyToPoint(EKPoint3d(-70.6, -33.4, 0.0), 8000.0); }, -70.6, -33.4, 8000.0},
        {"degenerate rectangle", [](KVREngine& e) { e.FlyToRect(EKRect2d(10, 10, 10, 10)); }, 10.0, 10.0, 1000.0},
        {"placemark", [](KVREngine& e) {
             // The feature dies when the lambda returns, before the first frame of the flight is
             // drawn. FlyToFeature must therefore have taken everything it needs by then.
             EKFeature feature;
             feature.SetGeometryDirectly(new EKGeoMarker);
             static_cast<EKGeoMarker*>(feature.GetGeometry())->SetPosition(2.35, 48.85, 0.0);
             e.FlyToFeature(&feature);
         },
         2.35, 48.85, 500.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.fly(engine);
        EXPECT_TRUE(Camera()->IsFlying());
        FinishFlight();
        EKCameraState state;
        Camera()->GetCameraState(state);
        EXPECT_NEAR(state.m_dLongitude, c.lon, 1e-6);
        EXPECT_NEAR(state.m_dLatitude, c.lat, 1e-6);
        EXPECT_NEAR(state.m_dDistance, c.distance, 1.0);
    }
}

TEST_F(EngineFlights, APagedModelLayerIsFlownToAboveItsModel)
{
    const EKString path = EKString(m_pAppData->Path().toUtf8().constData()) + "/site.zfp";
    // The smallest description this test needs: a position with height 50 and one node. The node's
    // file root.zob is not written here, so the layer has to be created without it.
    const std::string zfp = "<DataDefine>\n<Position>8.5,47.25,50</Position>\n"
                            "<NodeList>\n<Node>root.zob</Node>\n</NodeList>\n</DataDefine>\n";
    ASSERT_TRUE(EKFile::WriteReplacing(path, zfp.data(), zfp.size()));
    // AddLayer picks the layer class from the file, and the cast yields null if it made another
    // kind, which the next line catches.
    auto* layer = dynamic_cast<EKPageLODFeatureLayer*>(engine.scene->GetLayers()->AddLayer(path, "", 0));
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->GetFeaturePageLOD()->GetPosition().z, 50.0);
    // The expected target is the centre of the layer's bounds, not the position written in the
    // file.
    const EKPoint2d centre = layer->GetLatLonBounds().CenterPoint();

    engine.FlyToPageLODLayer(layer);
    EXPECT_TRUE(Camera()->IsFlying());
    FinishFlight();
    EKCameraState state;
    Camera()->GetCameraState(state);
    EXPECT_NEAR(state.m_dLongitude, centre.x, 1e-6);
    EXPECT_NEAR(state.m_dLatitude, centre.y, 1e-6);
    // The model's position has z = 50, and the camera is expected 100 beyond that, at 150.
    EXPECT_NEAR(state.m_dDistance, 150.0, 1.0);
}

TEST_F(EngineFlights, AFeaturesStoredCameraStateIsFlownTo)
{
    EKCameraState stored;
    stored.m_dLongitude = 120.5;
    stored.m_dLatitude = 30.25;
    stored.m_dDistance = 2500.0;
    stored.m_nAltitudeMode = 2;
    EKFeature feature;
    // The marker gets no position of its own, so 120.5 and 30.25 can only come from the stored
    // camera state.
    feature.SetGeometryDirectly(new EKGeoMarker);
    feature.GetGeometry()->SetCameraStateCopy(&stored);
    engine.FlyToFeature(&feature);
    FinishFlight();
    EKCameraState state;
    Camera()->GetCameraState(state);
    EXPECT_NEAR(state.m_dLongitude, 120.5, 1e-6);
    EXPECT_NEAR(state.m_dLatitude, 30.25, 1e-6);
}

TEST_F(EngineFlights, SearchResultsAreFlownToFromADistanceThatShowsThemAll)
{
    KVRSearchModel model;
    model.SetEngine(&engine);
    // Expected values follow from the span of the points. Two equal points span nothing and fall
    // back to a distance of 500. In the second row the longitudes span 0.3 and the latitudes 0.2;
    // the centre is 116.15, 39.1 and the larger span sets the distance: 0.3 * pi * 6378137 / 360 *
    // 3, about 50094. The texts hold longitude first, then latitude.
    const struct {
        QList<KVRSearchResultPoi> pois;
        double lon, lat, distance;
    } cases[] = {
        {{{"a", "116.3 39.9"}, {"b", "116.3 39.9"}}, 116.3, 39.9, 500.0},
        {{{"a", "116.0 39.0"}, {"b", "116.3 39.2"}}, 116.15, 39.1, 0.3 * M_PI * 6378137 / 360 * 3},
    };
    for (const auto& c : cases) {
        model.FlyToPois(c.pois);
        FinishFlight();
        EKCameraState state;
        Camera()->GetCameraState(state);
        EXPECT_NEAR(state.m_dLongitude, c.lon, 1e-6);
        EXPECT_NEAR(state.m_dLatitude, c.lat, 1e-6);
        EXPECT_NEAR(state.m_dDistance, c.distance, 1.0);
    }

    // A started engine reads the level from the camera; the view gives the rectangle text.
    EXPECT_EQ(model.GetLevelFromCamera(), KVRSearchModel::LevelOfAltitude(Camera()->GetAltitude()));
    // The rectangle text is compared with the static builder fed from the same camera view, in the
    // order left, top, right, bottom.
    EKRect2d view;
    Camera()->GetViewRect(view);
    EXPECT_EQ(model.GetSearchRectText(1), KVRSearchModel::MakeSearchRectText(1, view.left, view.top, view.right, view.bottom));
}

// Connections scripted through the facade's connect function.
class EngineServers : public StartedEngine
{
protected:
    void SetUp() override
    {
        StartedEngine::SetUp();
        // Stands in for the real connection: it logs the four arguments as one line of text, which
        // lets a test compare a whole call at once, and returns whatever the test has put into
        // answer.
        engine.SetConnectServerFunc([this](EK3DScene* scene, const EKString& server, uint16_t port,
                                           const EKString& user, const EKString& password) {
            EXPECT_EQ(scene, engine.scene);
            calls.append(QString("%1 %2 %3 %4").arg(server.Cstr()).arg(port).arg(user.Cstr()).arg(password.Cstr()));
            return answer;
        });
    }

    QStringList calls;
    // 0 is the answer for success, so a test that leaves it alone gets connections that work.
    int answer = 0;
};

// The first call connects and returns 1; the identical second call returns 0 without reaching the
// connect function. Changing just the password counts as another server, so it is called again and
// a second entry is kept.
TEST_F(EngineServers, TheSameServerIsConnectedOnce)
{
    EXPECT_EQ(engine.ConnectServer("host", 15, "user", "secret"), 1);
    EXPECT_EQ(engine.ConnectServer("host", 15, "user", "secret"), 0);
    EXPECT_EQ(calls, QStringList{"host 15 user secret"});
    EXPECT_EQ(engine.ConnectServer("host", 15, "user", "other"), 1);
    EXPECT_EQ(calls.size(), 2);
    EXPECT_EQ(engine.connectedServers.size(), 2u);
}

TEST_F(EngineServers, FieldsRunningIntoEachOtherMakeDifferentKeys)
{
    struct Case
    {
        const char *server1, *user1, *password1;
        int port1;
        const char *server2, *user2, *password2;
        int port2;
    };
    // Each pair would collide if the fields were simply joined: "host1" with 15 and "host" with
    // 115 both give "host115", and "ab" with "c" equals "a" with "bc". The third pair moves the
    // text between user and password, leaving the other empty. The last puts punctuation inside
    // the server name, where it could pass for a separator.
    const Case cases[] = {
        {"host1", "u", "p", 15, "host", "u", "p", 115},
        {"host", "ab", "c", 80, "host", "a", "bc", 80},
        {"host", "", "x", 80, "host", "x", "", 80},
        {"h|2:1", "u", "p", 5, "h", "u", "p", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server1);
        // Both are cleared for each row, since an entry kept from an earlier row could turn an
        // expected 1 into 0.
        calls.clear();
        engine.connectedServers.clear();
        EXPECT_EQ(engine.ConnectServer(c.server1, c.port1, c.user1, c.password1), 1);
        EXPECT_EQ(engine.ConnectServer(c.server2, c.port2, c.user2, c.password2), 1);
        EXPECT_EQ(calls.size(), 2);
        EXPECT_NE(KVREngine::MakeServerKey(c.server1, c.port1, c.user1, c.password1),
                  KVREngine::MakeServerKey(c.server2, c.port2, c.user2, c.password2));
    }
}

TEST_F(EngineServers, EngineAnswersMapToResultCodesAndOnlySuccessIsKept)
{
    struct Case
    {
        int engineAnswer;
        int result;
        bool kept;
    };
    // Answer 0 becomes result 1 and is the one that is kept; 1, 2 and 3 become 2, 5 and 4. Values
    // outside that range, here 9 and -1, end in 3.
    const Case cases[] = {{0, 1, true}, {1, 2, false}, {2, 5, false}, {3, 4, false}, {9, 3, false}, {-1, 3, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.engineAnswer);
        engine.connectedServers.clear();
        calls.clear();
        answer = c.engineAnswer;
        EXPECT_EQ(engine.ConnectServer("srv", 9000, "u", "p"), c.result);
        EXPECT_EQ(engine.connectedServers.size(), c.kept ? 1u : 0u);
        // A failed server may be tried again.
        EXPECT_EQ(engine.ConnectServer("srv", 9000, "u", "p"), c.kept ? 0 : c.result);
        EXPECT_EQ(calls.size(), c.kept ? 1 : 2);
    }
}

TEST_F(EngineServers, WithoutASceneNothingIsCalled)
{
    // Init is never called on this engine, so it has no scene. The result is then 3, the same code
    // as for an unknown answer, and the installed function must not run.
    KVREngine idle;
    idle.SetConnectServerFunc([this](EK3DScene*, const EKString&, uint16_t, const EKString&, const EKString&) {
        calls.append("called");
        return 0;
    });
    EXPECT_EQ(idle.ConnectServer("srv", 1, "u", "p"), 3);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(idle.connectedServers.empty());
}

TEST_F(EngineServers, TheEngineItselfRefusesEveryServer)
{
    // With the scripted function taken out, the call ends in 4, the code that the table above
    // pairs with answer 3, and no entry is kept.
    engine.SetConnectServerFunc(nullptr);
    EXPECT_EQ(engine.ConnectServer("srv", 1, "u", "p"), 4);
    EXPECT_TRUE(engine.connectedServers.empty());
}

} // namespace
