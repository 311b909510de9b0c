/*
 * Checks the projection manager against PROJ itself: a small helper runs the same conversion
 * through a separate PROJ context, and the tests compare the manager's answers with it. The tests
 * work through the pointer that Instance() hands out, and the current projection is state kept
 * there, so a test that relies on it selects it first. From there they follow points and boxes
 * between longitude/latitude, Web Mercator and UTM, then cover refused texts, removed ids and
 * eight threads converting at once.
 */
#include <gtest/gtest.h>

#include <proj.h>

#include <cmath>
#include <thread>
#include <vector>

#include "ekprojmanager.h"

using EKC::EKPoint2d;
using EKC::EKProjManager;
using EKC::EKRect2d;

namespace {

// Degrees to radians. The manager takes and returns longitude/latitude in radians while the PROJ
// reference takes degrees, so 116.0 goes to one as about 2.0246 and to the other as it stands.
const double kDeg = M_PI / 180.0;
const char* const kUtm50 = "+proj=utm +zone=50 +datum=WGS84 +units=m +no_defs";

// What PROJ itself gives for EPSG:4326 -> EPSG:32650, longitude first.
EKPoint2d ReferenceUtm50(double lonDeg, double latDeg)
{
    PJ_CONTEXT* pCtx = proj_context_create();
    PJ* pRaw = proj_create_crs_to_crs(pCtx, "EPSG:4326", "EPSG:32650", nullptr);
    // EPSG:4326 puts latitude first, so without this step 116 would be read as a latitude. The
    // call returns a new object and leaves pRaw with the caller, which is why both are destroyed
    // below.
    PJ* pNorm = pRaw ? proj_normalize_for_visualization(pCtx, pRaw) : nullptr;
    // If PROJ can't build the conversion, the result stays infinite and the comparisons fail,
    // where 0, 0 could pass for a real coordinate.
    EKPoint2d out(HUGE_VAL, HUGE_VAL);
    if (pNorm)
    {
        const PJ_COORD c = proj_trans(pNorm, PJ_FWD, proj_coord(lonDeg, latDeg, 0, 0));
        out = EKPoint2d(c.xy.x, c.xy.y);
    }
    // proj_destroy accepts null, so the failed paths need no branch. The context goes last because
    // both objects belong to it.
    proj_destroy(pNorm);
    proj_destroy(pRaw);
    proj_context_destroy(pCtx);
    return out;
}

TEST(ProjManagerTest, UtmForwardMatchesProjAndInverseReturnsTheInput)
{
    EKProjManager* pManager = EKProjManager::Instance();
    const int id = pManager->AddProject(kUtm50);
    ASSERT_GT(id, 0);
    pManager->SetProject(id);
    EXPECT_EQ(pManager->GetProject(), id);

    const EKPoint2d lonLat(116.0 * kDeg, 39.9 * kDeg);
    const EKPoint2d expected = ReferenceUtm50(116.0, 39.9);
    // Pins the reference to fixed numbers before it judges the manager. Zone 50 is centred on 117
    // degrees east with a false easting of 500000, so a point one degree west of it lies below
    // that, at 414515.
    ASSERT_NEAR(expected.x, 414515.135, 0.01);
    ASSERT_NEAR(expected.y, 4417136.839, 0.01);
    // Forward without an id uses the current projection; with an id it uses that one. Both must
    // agree while the id is current.
    for (const EKPoint2d& xy : {pManager->Forward(lonLat), pManager->Forward(id, lonLat)})
    {
        EXPECT_NEAR(xy.x, expected.x, 1e-3);
        EXPECT_NEAR(xy.y, expected.y, 1e-3);
    }
    const EKPoint2d back = pManager->Inverse(expected);
    // 1e-9 radian is about 6 mm on the ground.
    EXPECT_NEAR(back.x, lonLat.x, 1e-9);
    EXPECT_NEAR(back.y, lonLat.y, 1e-9);
}

TEST(ProjManagerTest, RefusedTextsGiveZero)
{
    EKProjManager* pManager = EKProjManager::Instance();
    // The Helmert text is a valid PROJ operation but not a map projection, and UTM zones run from
    // 1 to 60. Zero can stand for refusal because accepted ids are greater than zero.
    for (const char* text : {"nonsense", "", "   ", "+proj=helmert +x=10", "+proj=utm +zone=99"})
        EXPECT_EQ(pManager->AddProject(text), 0) << text;
}

TEST(ProjManagerTest, CrsTextsAndGeographicDefinitions)
{
    EKProjManager* pManager = EKProjManager::Instance();
    const EKPoint2d lonLat(116.0 * kDeg, 39.9 * kDeg);

    // A CRS given by code gives the same conversion as its PROJ.4 text.
    const int crsID = pManager->AddProject("EPSG:32650");
    ASSERT_GT(crsID, 0);
    const EKPoint2d fromCrs = pManager->Forward(crsID, lonLat);
    const EKPoint2d expected = ReferenceUtm50(116.0, 39.9);
    EXPECT_NEAR(fromCrs.x, expected.x, 1e-3);
    EXPECT_NEAR(fromCrs.y, expected.y, 1e-3);

    // Coordinates of a longitude/latitude definition are degrees; the inverse gives radians.
    const int geoID = pManager->AddProject("+proj=longlat +datum=WGS84 +no_defs");
    ASSERT_GT(geoID, 0);
    const EKPoint2d degrees = pManager->Forward(geoID, lonLat);
    EXPECT_NEAR(degrees.x, 116.0, 1e-9);
    EXPECT_NEAR(degrees.y, 39.9, 1e-9);
    const EKPoint2d radians = pManager->Inverse(geoID, EKPoint2d(116.0, 39.9));
    EXPECT_NEAR(radians.x, lonLat.x, 1e-12);
    EXPECT_NEAR(radians.y, lonLat.y, 1e-12);
}

TEST(ProjManagerTest, SphericalMercatorAndWebMercatorConversions)
{
    EKProjManager* pManager = EKProjManager::Instance();
    const EKPoint2d edge = pManager->MecatorForward(M_PI, 0.0);
    // Half the equator on a sphere of radius 6378137: pi * 6378137 = 20037508.34.
    EXPECT_NEAR(edge.x, 20037508.342789244, 1e-6);
    EXPECT_NEAR(edge.y, 0.0, 1e-9);
    // The pole has no Mercator y. In doubles the plain logarithm formula would still give a finite
    // value there, about 2.4e8, because M_PI / 2 is slightly less than the true right angle; the
    // result must be non-finite all the same.
    EXPECT_FALSE(std::isfinite(pManager->MecatorForward(0.0, M_PI / 2).y));

    // With type 0 the current id reads 0, and Forward and Inverse work in spherical Mercator.
    pManager->SetType(0);
    EXPECT_EQ(pManager->GetProject(), 0);
    const EKPoint2d lonLat(116.0 * kDeg, 39.9 * kDeg);
    const EKPoint2d merc = pManager->Forward(lonLat);
    const EKPoint2d direct = pManager->MecatorForward(lonLat.x, lonLat.y);
    EXPECT_EQ(merc, direct);
    const EKPoint2d back = pManager->Inverse(merc);
    EXPECT_NEAR(back.x, lonLat.x, 1e-12);
    EXPECT_NEAR(back.y, lonLat.y, 1e-12);

    const int id = pManager->AddProject(kUtm50);
    ASSERT_GT(id, 0);
    // merc had to be computed before this call, since from here on Forward without an id gives
    // UTM.
    pManager->SetProject(id);
    const EKPoint2d utm = pManager->WebMecator2Pro(merc);
    const EKPoint2d expected = ReferenceUtm50(116.0, 39.9);
    EXPECT_NEAR(utm.x, expected.x, 1e-3);
    EXPECT_NEAR(utm.y, expected.y, 1e-3);
    const EKPoint2d wm = pManager->Pro2WebMecator(utm);
    EXPECT_NEAR(wm.x, merc.x, 1e-3);
    EXPECT_NEAR(wm.y, merc.y, 1e-3);
}

TEST(ProjManagerTest, RectanglesHoldEverySampledEdgePoint)
{
    EKProjManager* pManager = EKProjManager::Instance();
    const int id = pManager->AddProject(kUtm50);
    ASSERT_GT(id, 0);
    pManager->SetProject(id);

    // A Web Mercator box around Beijing whose edges bend in UTM.
    const EKRect2d wm(12800000.0, 4900000.0, 13100000.0, 4700000.0);
    // The box spans about 115 to 117.7 degrees east, so the central meridian at 117 lies inside
    // it. The lowest northing of the bottom edge then falls between its corners, and a box made
    // from corners alone would cut it off.
    const EKRect2d pro = pManager->WebMecator2Pro(wm, 64);
    ASSERT_FALSE(pro.IsEmpty());

    // The box of a dense walk along the edges, corners included.
    EKRect2d dense;
    bool bFirst = true;
    const int n = 2000;
    // Counts to n inclusive so that both ends of each edge are visited. One step is 150 m along x
    // and 100 m along y.
    for (int k = 0; k <= n; ++k)
    {
        const double x = wm.left + wm.Width() * k / n;
        const double y = wm.bottom + wm.Height() * k / n;
        for (const EKPoint2d& p : {EKPoint2d(x, wm.bottom), EKPoint2d(x, wm.top), EKPoint2d(wm.left, y), EKPoint2d(wm.right, y)})
        {
            const EKPoint2d q = pManager->WebMecator2Pro(p);
            // The first converted point seeds the box, so its default zero edges take no part in
            // the result.
            if (bFirst)
                dense = EKRect2d(q.x, q.y, q.x, q.y);
            bFirst = false;
            dense.Union(q);
        }
    }
    EXPECT_NEAR(pro.left, dense.left, 1.0);
    EXPECT_NEAR(pro.right, dense.right, 1.0);
    EXPECT_NEAR(pro.top, dense.top, 1.0);
    EXPECT_NEAR(pro.bottom, dense.bottom, 1.0);

    const EKRect2d back = pManager->Pro2WebMecator(pro, 64);
    // The checks are one-sided because a box drawn around a bent shape and converted back may
    // grow, but must not lose any of the original.
    EXPECT_LE(back.left, wm.left + 1e-3);
    EXPECT_GE(back.right, wm.right - 1e-3);
    EXPECT_GE(back.top, wm.top - 1e-3);
    EXPECT_LE(back.bottom, wm.bottom + 1e-3);

    // Nothing converts when no projection is current.
    pManager->SetProject(0);
    EXPECT_TRUE(pManager->WebMecator2Pro(wm, 8).IsEmpty());
}

TEST(ProjManagerTest, RemovedProjectionsStopConvertingOnEveryThread)
{
    EKProjManager* pManager = EKProjManager::Instance();
    const int id = pManager->AddProject(kUtm50);
    ASSERT_GT(id, 0);
    pManager->SetProject(id);
    const EKPoint2d lonLat(116.0 * kDeg, 39.9 * kDeg);
    EKPoint2d onWorker;
    // The join comes before the result is read, so the worker's write to onWorker can't race with
    // the check.
    std::thread([&] { onWorker = pManager->Forward(id, lonLat); }).join();
    EXPECT_TRUE(std::isfinite(onWorker.x));
    // This thread uses the id once before the removal, so the checks below also cover an id that
    // has already converted here.
    ASSERT_TRUE(std::isfinite(pManager->Forward(id, lonLat).x));

    pManager->RemovePorject(id);
    // Removing the current projection also deselects it.
    EXPECT_EQ(pManager->GetProject(), 0);
    EXPECT_FALSE(std::isfinite(pManager->Forward(id, lonLat).x));
    // GetProject() is 0 after SetType(0) too, but there Forward gives Mercator. After a removal it
    // must give nothing usable.
    EXPECT_FALSE(std::isfinite(pManager->Forward(lonLat).x));
    const int next = pManager->AddProject(kUtm50);
    // An id isn't handed out again, so a stale one can't quietly reach a newer projection.
    EXPECT_GT(next, id);
}

TEST(ProjManagerTest, EightThreadsProjectingWithOneIdAgree)
{
    EKProjManager* pManager = EKProjManager::Instance();
    const int id = pManager->AddProject(kUtm50);
    ASSERT_GT(id, 0);
    pManager->SetProject(id);

    const int nThreads = 8;
    const int nPoints = 500;
    auto pointAt = [](int i) { return EKPoint2d((110.0 + i * 0.02) * kDeg, (20.0 + i * 0.05) * kDeg); };
    // Sized before the threads start: each thread appends only to its own inner vector and the
    // outer one never moves, so no lock is needed.
    std::vector<std::vector<EKPoint2d>> results(nThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < nThreads; ++t)
    {
        // t is captured by value because the loop changes it while threads run. The rest outlives
        // the joins and can be captured by reference.
        threads.emplace_back([&, t] {
            for (int i = 0; i < nPoints; ++i)
                results[t].push_back(t % 2 ? pManager->Forward(id, pointAt(i)) : pManager->Forward(pointAt(i)));
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    // Checked first because two infinite results would compare equal and hide a failure on every
    // thread.
    for (int i = 0; i < nPoints; ++i)
        ASSERT_TRUE(std::isfinite(results[0][i].x)) << i;
    for (int t = 1; t < nThreads; ++t)
        EXPECT_EQ(results[t], results[0]) << "thread " << t;
}

} // namespace
