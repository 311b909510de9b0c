// Rectification by control points: the fits by order and point count, their failures, and how
// the features of a dataset come out.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "ekfeature.h"
#include "ekfeaturearray.h"
#include "ekfeaturedataset.h"
#include "ekfeaturefolder.h"
#include "ekfeaturelist.h"
#include "ekgeopoint3d.h"
#include "ekgeopolygon3d.h"
#include "ekgeopolyline3d.h"
#include "ekiconpointstyle3d.h"
#include "ekmemorydataset.h"
#include "ekrectify.h"
#include "ekvectorsource.h"

using namespace EKC;

namespace {

using Map = std::function<EKPoint2d(const EKPoint2d&)>;

// A pure first-order map, which three pairs that are not on one line determine completely.
EKPoint2d Affine(const EKPoint2d& p)
{
    return EKPoint2d(0.5 * p.x - 0.25 * p.y + 1000.0, 0.2 * p.x + 0.75 * p.y - 3000.0);
}
// All six terms up to the second degree are present in x, and a linear fit cannot follow the
// squared ones.
EKPoint2d Quadratic(const EKPoint2d& p)
{
    return EKPoint2d(3.0 + 2.0 * p.x - p.y + 1e-3 * p.x * p.x + 2e-3 * p.x * p.y - 5e-4 * p.y * p.y,
                     -7.0 + 0.5 * p.x + 1.5 * p.y - 2e-3 * p.x * p.x + 1e-3 * p.y * p.y);
}
// Adds third-degree terms to Quadratic. At (13, -27) they amount to about -1.68 in x and -3.34 in
// y, far above the tolerances of the tests, so a fit of too low a degree shows up.
EKPoint2d Cubic(const EKPoint2d& p)
{
    const EKPoint2d q = Quadratic(p);
    return EKPoint2d(q.x + 1e-4 * p.x * p.x * p.x - 2e-4 * p.x * p.y * p.y,
                     q.y + 3e-4 * p.x * p.x * p.y + 1e-4 * p.y * p.y * p.y);
}

// Scattered points within ±range (no three on a line, no conic through six).
std::vector<EKPoint2d> Scatter(int n, double range)
{
    // The tables hold 12 points, so n must not exceed 12. A smaller n takes the leading ones,
    // which makes the sets of different sizes nested and the same on every run.
    static const double xs[] = {-0.9, 0.7, 0.1, -0.4, 0.95, -0.2, 0.55, -0.75, 0.3, -0.05, 0.8, -0.6};
    static const double ys[] = {0.3, -0.8, 0.9, -0.35, 0.15, -0.95, 0.6, 0.75, -0.5, 0.05, -0.2, -0.65};
    std::vector<EKPoint2d> points;
    for (int i = 0; i < n; ++i)
        points.emplace_back(xs[i] * range, ys[i] * range);
    return points;
}

EKArray<EKPoint2d> ArrayOf(const std::vector<EKPoint2d>& points)
{
    EKArray<EKPoint2d> array;
    for (const EKPoint2d& p : points)
        array.Add(p);
    return array;
}

// The returned pointer lets a test look at the feature after a run. The list holds the feature
// from here on, and callers do not delete it.
EKFeature* AddFeature(EKFeatureList& list, EKGeometry* geometry)
{
    auto* feature = new EKFeature;
    feature->SetGeometryDirectly(geometry);
    list.AddTail(feature, true);
    return feature;
}

// A memory dataset whose top-level list the test fills.
struct Dataset
{
    // The member initializer has already made the dataset when this body runs. Adding an empty
    // array comes first because List() dereferences the top-level list without a check.
    Dataset()
    {
        dataset->GetVectorSource()->AddFeatures(EKFeatureArray());
    }
    EKFeatureList& List() { return *dataset->GetAllFeature(); }
    std::unique_ptr<EKFeatureDataset> dataset{new EKMemoryDataset};
};

// Pairs() loads the control points into the shared rectify object and Moved() runs one fit with
// them. The points stay loaded between runs, so a test can compare several orders on the same
// pairs by calling Moved() repeatedly.
class ScRectify : public ::testing::Test
{
protected:
    // Control points at the origins and the map of them as targets.
    void Pairs(const std::vector<EKPoint2d>& origins, const Map& map)
    {
        // Targets are computed from the map itself, so the right answer is known at any point and
        // not just at the control points.
        std::vector<EKPoint2d> targets;
        for (const EKPoint2d& p : origins)
            targets.push_back(map(p));
        rectify.SetOriginGCP(ArrayOf(origins));
        rectify.SetTargetGCP(ArrayOf(targets));
    }

    // Where the fit of the order puts p; false when it fails.
    bool Moved(int order, const EKPoint2d& p, EKPoint2d& out)
    {
        // Each call needs a fresh dataset, because a successful run changes the source's features
        // in place and a second run would move the point again.
        Dataset data;
        EKFeature* feature = AddFeature(data.List(), new EKGeoPoint3D(p.x, p.y, 0.0));
        std::unique_ptr<EKFeatureDataset> result(rectify.RectifyVector(data.dataset.get(), order));
        if (!result)
            return false;
        // The geometry is fetched from the feature only after the run, which may have put a new
        // object in place of the one added above.
        const auto* point = static_cast<const EKGeoPoint3D*>(feature->GetGeometry());
        out = EKPoint2d(point->GetX(), point->GetY());
        return true;
    }

    EKRectify rectify;
};

} // namespace

// A polynomial of degree n in two variables has (n + 1)(n + 2) / 2 coefficients per axis: 3, 6 and
// 10 for degrees 1 to 3. With fewer pairs than the order needs, the fit falls back to the highest
// degree the pairs can carry: 5 pairs give a linear fit even at order 3, and 7 pairs a quadratic
// one.
TEST_F(ScRectify, DegreeFollowsOrderAndPointCount)
{
    struct Case
    {
        const char* name;
        int order;
        int pairs;
        int sameAsOrder; // the result equals this order's on the same pairs (0: check exactness)
        bool exact;
    };
    const Case cases[] = {
        {"order 2, 5 pairs: linear", 2, 5, 1, false},
        {"order 3, 5 pairs: linear", 3, 5, 1, false},
        {"order 3, 7 pairs: quadratic", 3, 7, 2, false},
        {"order 3, 12 pairs: cubic", 3, 12, 0, true},
    };
    // Not one of the scattered control points, so the check sees how the fit behaves between them.
    const EKPoint2d probe(13.0, -27.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pairs(Scatter(c.pairs, 100.0), Cubic);
        EKPoint2d got;
        ASSERT_TRUE(Moved(c.order, probe, got));
        // Zero means there is no lower order to compare with. Otherwise both runs should solve the
        // same system, which is why the tolerance can be as tight as 1e-9.
        if (c.sameAsOrder) {
            EKPoint2d reference;
            ASSERT_TRUE(Moved(c.sameAsOrder, probe, reference));
            EXPECT_NEAR(got.x, reference.x, 1e-9);
            EXPECT_NEAR(got.y, reference.y, 1e-9);
        }
        const EKPoint2d truth = Cubic(probe);
        // The sum over both axes, so a miss in either one is enough to tell a lower degree from
        // the cubic.
        const double error = std::fabs(got.x - truth.x) + std::fabs(got.y - truth.y);
        if (c.exact)
            EXPECT_LT(error, 1e-6);
        else
            EXPECT_GT(error, 1e-3) << "a lower degree cannot follow the cubic";
    }
}

// Each case has just as many pairs as its degree has coefficients, 3, 6 or 10, so nothing is
// averaged and the fitted polynomial must pass through every control point.
TEST_F(ScRectify, FitsReproduceTheirPolynomials)
{
    struct Case
    {
        const char* name;
        std::vector<EKPoint2d> origins;
        Map map;
        int order;
        double tolerance;
    };
    const Case cases[] = {
        // Projected-size coordinates without re-centring lose some digits in the normal equations.
        {"affine, 3 projected pairs", {{500000, 4000000}, {501000, 4000000}, {500000, 4001000}}, Affine, 1, 1e-3},
        {"quadratic, 6 pairs", Scatter(6, 1000.0), Quadratic, 2, 1e-6},
        {"cubic, 10 pairs", Scatter(10, 100.0), Cubic, 3, 1e-6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pairs(c.origins, c.map);
        // The control points themselves are sent through the fit. For the first affine pair,
        // (500000, 4000000) must come out at (-749000, 3097000).
        for (const EKPoint2d& origin : c.origins) {
            EKPoint2d got;
            ASSERT_TRUE(Moved(c.order, origin, got));
            const EKPoint2d target = c.map(origin);
            EXPECT_NEAR(got.x, target.x, c.tolerance);
            EXPECT_NEAR(got.y, target.y, c.tolerance);
        }
    }
}

TEST_F(ScRectify, OrderZeroScalesEachAxisByTheFirstTwoPairs)
{
    // The scales come from the first two pairs: (120 - 100) / 10 = 2 in x and (300 - 200) / 20 = 5
    // in y. The point (5, 10) then goes to 100 + 5 * 2 = 110 and 200 + 10 * 5 = 250. The third
    // pair fits neither scale and shows that it is ignored.
    rectify.SetOriginGCP(ArrayOf({{0, 0}, {10, 20}, {5, 5}}));
    rectify.SetTargetGCP(ArrayOf({{100, 200}, {120, 300}, {999, -999}}));
    EKPoint2d got;
    ASSERT_TRUE(Moved(0, EKPoint2d(5, 10), got));
    EXPECT_NEAR(got.x, 110.0, 1e-9);
    EXPECT_NEAR(got.y, 250.0, 1e-9);

    // A single pair gives an offset but no scale, so the run has to fail.
    rectify.SetOriginGCP(ArrayOf({{0, 0}}));
    rectify.SetTargetGCP(ArrayOf({{100, 200}}));
    EXPECT_FALSE(Moved(0, EKPoint2d(5, 10), got));
}

// A failed run returns null and leaves the feature with the very geometry object it had.
TEST_F(ScRectify, FailuresLeaveTheDatasetUntouched)
{
    struct Case
    {
        const char* name;
        std::vector<EKPoint2d> origins;
        std::vector<EKPoint2d> targets;
        int order;
    };
    // Order 1 needs three pairs that are not on one line; the first two cases break each half of
    // that rule. Equal x values leave order 0 with a zero span to divide by, and order 4 is above
    // the highest degree supported.
    const Case cases[] = {
        {"two pairs at order 1", {{0, 0}, {1, 0}}, {{5, 5}, {6, 5}}, 1},
        {"collinear pairs", {{0, 0}, {1, 1}, {2, 2}}, {{0, 0}, {2, 2}, {4, 4}}, 1},
        {"target list shorter", {{0, 0}, {1, 0}, {0, 1}}, {{0, 0}, {1, 0}}, 1},
        {"order 0 with equal x", {{3, 0}, {3, 1}}, {{0, 0}, {1, 1}}, 0},
        {"order 4", {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rectify object is shared by all cases, so both lists are replaced each time;
        // otherwise points of the previous case would stay in force.
        rectify.SetOriginGCP(ArrayOf(c.origins));
        rectify.SetTargetGCP(ArrayOf(c.targets));
        Dataset data;
        EKFeature* feature = AddFeature(data.List(), new EKGeoPoint3D(1, 2, 3));
        const EKGeometry* before = feature->GetGeometry();
        EXPECT_EQ(rectify.RectifyVector(data.dataset.get(), c.order), nullptr);
        EXPECT_EQ(feature->GetGeometry(), before);
    }
}

TEST_F(ScRectify, PartsKeepTheirPointCountsAndLoseTheirHeights)
{
    // Three pairs fix this map exactly: x moves by 100 and y doubles, so any point can be checked
    // by hand.
    Pairs({{0, 0}, {10, 0}, {0, 10}}, [](const EKPoint2d& p) { return EKPoint2d(p.x + 100, 2 * p.y); });
    Dataset data;
    auto* line = new EKGeoPolyline3D;
    // Every height is 5, so a height carried over by mistake differs from the expected zero.
    const EKPoint3d first[] = {{0, 0, 5}, {1, 0, 5}, {1, 1, 5}};
    const EKPoint3d second[] = {{2, 2, 5}, {3, 2, 5}, {3, 3, 5}, {4, 4, 5}};
    line->AddSub(first, 3);
    line->AddSub(second, 4);
    auto* polygon = new EKGeoPolygon3D;
    const EKPoint3d outer[] = {{0, 0, 5}, {4, 0, 5}, {4, 4, 5}, {0, 4, 5}, {0, 0, 5}};
    const EKPoint3d hole[] = {{1, 1, 5}, {2, 1, 5}, {2, 2, 5}, {1, 1, 5}};
    polygon->AddSub(outer, 5);
    polygon->AddSub(hole, 4);
    // Counted before the run, giving 3, 4, 5 and 4. Afterwards the parts are reached through the
    // features again, since the run may have replaced the objects behind line and polygon.
    std::vector<int> counts;
    for (const auto* parts : {static_cast<EKGeoPartsGeometry*>(line), static_cast<EKGeoPartsGeometry*>(polygon)})
        for (int i = 0; i < parts->GetSubCount(); ++i)
            counts.push_back(parts->GetSubPntCount(i));
    EKFeature* lineFeature = AddFeature(data.List(), line);
    EKFeature* polygonFeature = AddFeature(data.List(), polygon);

    std::unique_ptr<EKFeatureDataset> result(rectify.RectifyVector(data.dataset.get(), 1));
    ASSERT_NE(result, nullptr);
    std::vector<int> after;
    for (EKFeature* feature : {lineFeature, polygonFeature}) {
        const auto* parts = dynamic_cast<const EKGeoPartsGeometry*>(feature->GetGeometry());
        ASSERT_NE(parts, nullptr);
        for (int i = 0; i < parts->GetSubCount(); ++i) {
            after.push_back(parts->GetSubPntCount(i));
            const EKPoint3d* points = parts->GetPoints(i);
            for (int k = 0; k < parts->GetSubPntCount(i); ++k)
                EXPECT_EQ(points[k].z, 0.0);
        }
    }
    EXPECT_EQ(after, counts);
    EXPECT_EQ(lineFeature->GetGeometry()->GetType(), EKGeometry::GEO_POLYLINE);
    EXPECT_EQ(polygonFeature->GetGeometry()->GetType(), EKGeometry::GEO_POLYGON);
    // The fourth point of the second part, (4, 4), goes to 4 + 100 = 104 and 2 * 4 = 8. It shows
    // that later parts are moved as well as the first.
    const EKPoint3d moved = static_cast<const EKGeoPartsGeometry*>(lineFeature->GetGeometry())->GetPoints(1)[3];
    EXPECT_NEAR(moved.x, 104.0, 1e-9);
    EXPECT_NEAR(moved.y, 8.0, 1e-9);
}

// As a drawing arrives through the GDAL plug-in: a leading folder of text markers, then lines
// and a point marker.
TEST_F(ScRectify, DrawingsKeepTheirStructureAndMarkersMoveWithTheirTextAndStyle)
{
    // A plain shift by (100, 200), so each expected position is the old one plus the offset.
    Pairs({{0, 0}, {10, 0}, {0, 10}}, [](const EKPoint2d& p) { return EKPoint2d(p.x + 100, p.y + 200); });
    Dataset data;
    auto* texts = new EKFeatureFolder;
    texts->SetName("Texts");
    auto* label = new EKGeoMarker;
    label->SetPosition(1, 1, 0);
    label->SetText("Gate");
    auto* style = new EKMarkerStyle3D;
    style->SetIconPath("icons/gate.png");
    label->SetStyleDirectly(style);
    // The label goes into the folder's own list, not the top-level one, so the run has to descend
    // into folders to move it.
    EKFeature* labelFeature = AddFeature(*texts->GetFeatureList(), label);
    data.List().AddTail(texts, true);
    // Records the top-level order: the folder, two lines, then the marker. Comparing pointers with
    // it later shows that the result holds the same feature objects in the same places.
    std::vector<EKFeature*> top{texts};
    for (int i = 0; i < 2; ++i) {
        auto* line = new EKGeoPolyline3D;
        const EKPoint3d points[] = {{0, 0, 0}, {double(i + 1), 1, 0}};
        line->AddSub(points, 2);
        top.push_back(AddFeature(data.List(), line));
    }
    auto* point = new EKGeoMarker;
    point->SetPosition(3, 4, 0);
    top.push_back(AddFeature(data.List(), point));

    std::unique_ptr<EKFeatureDataset> result(rectify.RectifyVector(data.dataset.get(), 1));
    ASSERT_NE(result, nullptr);
    EKFeatureList* list = result->GetAllFeature();
    ASSERT_EQ(list->GetCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(list->GetAt(i), top[i]) << i;
    EXPECT_EQ(texts->GetFeatureList()->GetCount(), 1);

    const auto* moved = dynamic_cast<const EKGeoMarker*>(labelFeature->GetGeometry());
    ASSERT_NE(moved, nullptr);
    EXPECT_NEAR(moved->GetX(), 101.0, 1e-9);
    EXPECT_NEAR(moved->GetY(), 201.0, 1e-9);
    EXPECT_EQ(std::string(moved->GetText().Cstr()), "Gate");
    // The moved marker carries a style object of its own with the same settings: the pointer
    // differs from the style set above while the icon path is equal.
    const auto* movedStyle = dynamic_cast<const EKMarkerStyle3D*>(moved->GetStyle());
    ASSERT_NE(movedStyle, nullptr);
    EXPECT_NE(movedStyle, style);
    EXPECT_EQ(std::string(movedStyle->GetIconPath().Cstr()), "icons/gate.png");
    // The marker is read through its point base class, which is enough for the position: (3, 4)
    // becomes (103, 204).
    const auto* pointAfter = static_cast<const EKGeoPoint3D*>(top[3]->GetGeometry());
    EXPECT_NEAR(pointAfter->GetX(), 103.0, 1e-9);
    EXPECT_NEAR(pointAfter->GetY(), 204.0, 1e-9);
}

// After a run the source and the result hold the same features, so neither may free what the other
// still uses. Nothing is compared after the resets; the test passes when both orders of
// destruction get through without a crash.
TEST_F(ScRectify, EitherDatasetMayGoFirst)
{
    Pairs({{0, 0}, {10, 0}, {0, 10}}, Affine);
    for (bool sourceFirst : {true, false}) {
        SCOPED_TRACE(sourceFirst);
        Dataset data;
        AddFeature(data.List(), new EKGeoPoint3D(1, 2, 0));
        // A nested feature is included because a folder's children have to survive both orders
        // too.
        auto* folder = new EKFeatureFolder;
        AddFeature(*folder->GetFeatureList(), new EKGeoPoint3D(3, 4, 0));
        data.List().AddTail(folder, true);
        std::unique_ptr<EKFeatureDataset> result(rectify.RectifyVector(data.dataset.get(), 1));
        ASSERT_NE(result, nullptr);
        if (sourceFirst) {
            data.dataset.reset();
            result.reset();
        } else {
            result.reset();
            data.dataset.reset();
        }
    }
}
