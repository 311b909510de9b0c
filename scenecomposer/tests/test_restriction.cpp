// The restriction region: the bounds alone, or the bounds with polygons.
#include <gtest/gtest.h>

#include "ekfeature.h"
#include "ekfeaturelist.h"
#include "ekgeopolygon3d.h"
#include "ekrasterimporter.h"

using namespace EKC;

namespace {

// The arguments are left, top, right, bottom: longitudes 100 to 110 and latitudes 20 to 30.
const EKRect2d kBounds(100, 30, 110, 20);

// The base lies at latitude 21 from 101 to 109 and the apex at (105, 29), so at latitude y the
// triangle spans 101 + (y - 21) / 2 to 109 - (y - 21) / 2. The ring is given without repeating its
// first point.
void AddTriangle(EKFeatureList& list)
{
    const EKPoint3d ring[] = {EKPoint3d(101, 21, 0), EKPoint3d(109, 21, 0), EKPoint3d(105, 29, 0)};
    auto* polygon = new EKGeoPolygon3D;
    polygon->Make(ring, 3);
    auto* feature = new EKFeature;
    feature->SetGeometryDirectly(polygon);
    list.Add(feature);
}

} // namespace

TEST(ScCoreRestriction, EmptyListLeavesTheBoundsAlone)
{
    EKFeatureList empty;
    EKRasterImporter importer;
    importer.SetRestricBounds(kBounds);
    importer.SetRestricFeatureList(&empty);
    // The edges belong to the region, and there is no slack: 1e-9 beyond an edge is already
    // outside.
    EXPECT_TRUE(importer.IsPointInRestricRegion(110, 25));
    EXPECT_FALSE(importer.IsPointInRestricRegion(110 + 1e-9, 25));
    EXPECT_TRUE(importer.IsPointInRestricRegion(100, 20));
    EXPECT_FALSE(importer.IsPointInRestricRegion(105, 30 + 1e-9));
    EXPECT_TRUE(importer.IsBoundsIntersectRestricRegion(EKRect2d(109, 40, 120, 29)));
    EXPECT_FALSE(importer.IsBoundsIntersectRestricRegion(EKRect2d(111, 40, 120, 29)));
}

TEST(ScCoreRestriction, TriangleTellsPointsAndRectangles)
{
    // The importer is given only a pointer to the list, so the list is declared first and outlives
    // it.
    EKFeatureList list;
    AddTriangle(list);
    EKRasterImporter importer;
    importer.SetRestricBounds(kBounds);
    importer.SetRestricFeatureList(&list);

    EXPECT_TRUE(importer.IsPointInRestricRegion(105, 23));
    // Within the bounds, but at latitude 28 the triangle only spans 104.5 to 105.5.
    EXPECT_FALSE(importer.IsPointInRestricRegion(102, 28));
    EXPECT_FALSE(importer.IsPointInRestricRegion(120, 23));

    struct Case
    {
        const char* name;
        EKRect2d rect;
        bool intersects;
        bool inside;
    };
    // Corner tests alone would not do: the strip and the rectangle around the whole triangle have
    // no corner inside it, yet both intersect.
    const Case cases[] = {
        {"strip across the triangle, no corner inside", EKRect2d(100.5, 22.5, 109.5, 22), true, false},
        {"beside the triangle inside the bounds", EKRect2d(101, 28, 102, 27), false, false},
        {"inside the triangle", EKRect2d(104, 24, 106, 22), true, true},
        {"one corner inside", EKRect2d(104.5, 23, 112, 15), true, false},
        {"holding the whole triangle", EKRect2d(100.5, 29.5, 109.5, 20.5), true, false},
        {"outside the bounds", EKRect2d(120, 25, 121, 24), false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(importer.IsBoundsIntersectRestricRegion(c.rect), c.intersects);
        EXPECT_EQ(importer.IsBoundsInRestricRegion(c.rect), c.inside);
    }
}

TEST(ScCoreRestriction, SourceRectOfALonLatSourceIsTheBounds)
{
    EKRasterImporter importer;
    importer.SetRestricBounds(kBounds);
    // Works from the bounds as they are now, so it has to follow SetRestricBounds.
    importer.CalcSrcRestricRect();
    EXPECT_TRUE(importer.IsPointInSrcRestricRect(110, 30));
    EXPECT_FALSE(importer.IsPointInSrcRestricRect(110.001, 30));
}
