// Queries on feature lists: attribute conditions, names, descriptions and areas.
#include <gtest/gtest.h>

#include <string>

#include "ekfeature.h"
#include "ekfeaturefolder.h"
#include "ekfeaturelist.h"
#include "ekgeopoint3d.h"
#include "ekgeopolygon3d.h"
#include "ekgeopolyline3d.h"
#include "featurenames.h"

using namespace EKC;
using FeatureTesting::Names;

namespace {

// Five cities with a text NAME, an integer POP and a text CODE.
class CityTable : public ::testing::Test
{
protected:
    // Runs before every test of the fixture, so each one starts with five fresh features and may
    // change m_list. Expected strings below list names in the order of these rows, so reordering
    // them breaks the expectations.
    void SetUp() override
    {
        struct Row { const char* name; int pop; const char* code; };
        // The CODE values mix numeric text (10, 7, 25) with text that is no number (x1, O'Hare),
        // which is what the comparison of CODE with a bare number needs.
        const Row rows[] = {
            {"北京", 21, "10"}, {"南京", 9, "x1"}, {"上海", 24, "O'Hare"}, {"东京", 37, "7"}, {"Nanjing", 11, "25"},
        };
        for (const Row& row : rows)
        {
            // No test deletes these features: the list holds them from Add on, and a result list
            // then holds the same objects.
            auto* feature = new EKFeature;
            feature->SetName(row.name);
            // The setters below address fields by index, so the order of these calls fixes NAME as
            // 0, POP as 1 and CODE as 2.
            feature->AddFieldAttr(EKFieldAttr("NAME", EKFieldAttr::FT_STRING));
            feature->AddFieldAttr(EKFieldAttr("POP", EKFieldAttr::FT_INT32));
            feature->AddFieldAttr(EKFieldAttr("CODE", EKFieldAttr::FT_STRING));
            feature->SetString(0, row.name);
            feature->SetINT32(1, row.pop);
            feature->SetString(2, row.code);
            feature->SetDescription(EKString("城市 ") + row.name);
            m_list.Add(feature);
        }
    }

    // Uses a new result list for every call, so hits from one clause cannot leak into the next. An
    // empty string means that nothing matched.
    std::string Query(const char* where) const
    {
        EKFeatureList out;
        m_list.Query(out, where);
        return Names(out);
    }

    EKFeatureList m_list;
};

} // namespace

TEST_F(CityTable, QuerySelectsByTheWhereClause)
{
    struct Case { const char* where; const char* expected; };
    // In the first case 南京 fits the pattern but fails on POP 9, while 上海 and Nanjing pass on POP
    // and fail the pattern. Field names, the word AND and LIKE patterns ignore case. A doubled
    // quote inside a literal stands for one quote. CODE > 9 compares as numbers: as text "10"
    // would sort before "9", and x1 would match.
    const Case cases[] = {
        {"POP > 10 AND NAME LIKE '%京%'", "北京,东京"},
        {"POP = 9", "南京"},
        {"pop != 9 and pop <= 21", "北京,Nanjing"},
        {"POP >= 24", "上海,东京"},
        {"POP < 10.5", "南京"},
        {"NAME = '上海'", "上海"},
        {"NAME LIKE 'nan%'", "Nanjing"},
        {"NAME LIKE '%'", "北京,南京,上海,东京,Nanjing"},
        {"CODE = 'O''Hare'", "上海"},
        {"CODE > 9", "北京,Nanjing"},
        {"CODE = '10'", "北京"},
        {"  POP>20  AND  POP<30 ", "北京,上海"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.where);
        EXPECT_EQ(Query(c.where), c.expected);
    }
}

TEST_F(CityTable, ClausesThatDoNotParseMatchNothing)
{
    // Several clauses would select all five rows if they were half understood, for example POP <>
    // 3, or POP > 1 with the unknown field dropped. An empty clause selects nothing, not
    // everything.
    for (const char* where : {"", "POP", "POP >", "POP ~ 3", "POP <> 3", "POP > 10 OR POP < 10", "POP > abc",
                              "NAME = 'open", "POP > 10 AND", "= 3", "MISSING = 1", "POP > 1 AND MISSING = 1"})
    {
        SCOPED_TRACE(where);
        EXPECT_EQ(Query(where), "");
    }
}

TEST_F(CityTable, QueryLooksIntoFolders)
{
    auto* folder = new EKFeatureFolder;
    auto* inner = new EKFeature;
    inner->SetName("inner");
    // Here POP is field 0 and a double, while in the table it is field 1 and an integer, so the
    // query has to look the field up by name in each feature.
    inner->AddFieldAttr(EKFieldAttr("POP", EKFieldAttr::FT_DOUBLE));
    inner->SetDouble(0, 100.0);
    folder->GetFeatureList()->Add(inner);
    m_list.Add(folder);
    EXPECT_EQ(Query("POP > 30"), "东京,inner");
}

TEST_F(CityTable, NameFieldAndDescriptionLookups)
{
    EKFeatureList byName;
    // Both lookups fill the same list. The second adds nothing although a feature is called
    // Nanjing, so this lookup respects case.
    m_list.GetFeatureByName(byName, "南京", false);
    m_list.GetFeatureByName(byName, "nanjing", false);
    EXPECT_EQ(Names(byName), "南京");

    EKFeatureList byField;
    // The field name ignores case, and the value is passed as text even for an integer field. The
    // unknown field in the next call adds nothing and keeps the earlier hit.
    m_list.GetFeatureByFieldValue(byField, "pop", "37", true);
    m_list.GetFeatureByFieldValue(byField, "MISSING", "37", true);
    EXPECT_EQ(Names(byField), "东京");

    EKFeatureList byDescription;
    // The start of the description "城市 上海" is enough for a match here.
    m_list.GetFeatureByDescription(byDescription, "城市 上", true);
    EXPECT_EQ(Names(byDescription), "上海");
    // The result lists share the features.
    EXPECT_EQ(byDescription.GetHead()->GetRefCount(), 2);
}

namespace {

// Hands the geometry over to the new feature; null gives a feature without geometry. The caller
// passes the result on to a list.
EKFeature* WithGeometry(const char* name, EKGeometry* geometry)
{
    auto* feature = new EKFeature;
    feature->SetName(name);
    feature->SetGeometryDirectly(geometry);
    return feature;
}

EKGeometry* Line(double x0, double y0, double x1, double y1)
{
    auto* line = new EKGeoPolyline3D;
    const EKPoint3d points[] = {EKPoint3d(x0, y0, 0), EKPoint3d(x1, y1, 0)};
    line->AddSub(points, 2);
    return line;
}

// Corners run from the south-west counter-clockwise, and the first is not repeated at the end.
EKGeoPolygon3D* Square(double west, double south, double size)
{
    auto* polygon = new EKGeoPolygon3D;
    const EKPoint3d ring[] = {EKPoint3d(west, south, 0), EKPoint3d(west + size, south, 0),
                              EKPoint3d(west + size, south + size, 0), EKPoint3d(west, south + size, 0)};
    polygon->AddSub(ring, 4);
    return polygon;
}

} // namespace

TEST(FeatureArea, FindFeaturesInPolygonFindsEveryShapeTouchingIt)
{
    EKFeatureList list;
    list.Add(WithGeometry("inside", new EKGeoPoint3D(116.5, 39.5, 0)));
    list.Add(WithGeometry("outside", new EKGeoPoint3D(118.0, 39.5, 0)));
    // The area below spans 116 to 117 by 39 to 40. This line has both ends outside it, so testing
    // vertices alone would miss it.
    list.Add(WithGeometry("crossing", Line(115.0, 39.5, 118.0, 39.6)));
    list.Add(WithGeometry("far line", Line(120.0, 30.0, 121.0, 31.0)));
    // Covers 116.8 to 117.8 by 39.8 to 40.8, so it shares just one corner region with the area.
    list.Add(WithGeometry("overlapping", Square(116.8, 39.8, 1.0)));
    list.Add(WithGeometry("disjoint", Square(110.0, 30.0, 1.0)));
    list.Add(WithGeometry("edge marker", new EKGeoMarker));
    // GetTail is the marker just added, so this must come before the next Add. Its x of 117.0 lies
    // exactly on the east edge, which counts as touching.
    static_cast<EKGeoMarker*>(list.GetTail()->GetGeometry())->SetPosition(117.0, 39.2, 0.0);
    list.Add(WithGeometry("no geometry", nullptr));
    auto* folder = new EKFeatureFolder;
    folder->SetName("folder");
    folder->GetFeatureList()->Add(WithGeometry("nested", new EKGeoPoint3D(116.2, 39.2, 0)));
    list.Add(folder);

    std::unique_ptr<EKGeoPolygon3D> area(Square(116.0, 39.0, 1.0));
    EKFeatureList found;
    // The last argument decides whether folders are searched: with true "nested" is found, with
    // false it is not.
    list.FindFeaturesInPolygon(found, area.get(), true);
    EXPECT_EQ(Names(found), "inside,crossing,overlapping,edge marker,nested");

    EKFeatureList top;
    list.FindFeaturesInPolygon(top, area.get(), false);
    EXPECT_EQ(Names(top), "inside,crossing,overlapping,edge marker");

    EKFeatureList none;
    list.FindFeaturesInPolygon(none, nullptr, true);
    EXPECT_EQ(none.GetCount(), 0);
}
