// The plug-in contract as callers meet it, and the source's own descriptive members.
#include "vectorsourcetestutil.h"

#include "ekrect.h"

using namespace EKC;
using namespace VectorSourceTest;

using VectorSourcePlugin = VectorSourceFixture;

// Two lookups must give two separate objects, since each caller deletes its own. The second one is
// spelled in capitals to show that case does not matter.
TEST_F(VectorSourcePlugin, EachLookupGivesANewReaderDeletedThroughThePluginBase)
{
    FoundSource first = FindSource(".fake");
    FoundSource second = FindSource(".FAKE");
    ASSERT_TRUE(first.source);
    ASSERT_TRUE(second.source);
    EXPECT_NE(first.plugin.get(), second.plugin.get());

    // Used through the base class from here on, as a caller does that knows only the plug-in
    // interface.
    EKPlugin* pPlugin = first.plugin.get();
    EXPECT_EQ(pPlugin->GetPuginName(), "VectorSource"); // the reader keeps the base's name
    EXPECT_EQ(pPlugin->GetPluginType(), EKPlugin::VectorSourcePlugin);
    EXPECT_EQ(static_cast<int>(pPlugin->GetPluginType()), 1);
    EXPECT_TRUE(pPlugin->IsVectorSourcePlugin());
    EXPECT_FALSE(pPlugin->IsRasterSourcePlugin());
    EXPECT_FALSE(pPlugin->IsFeatureDataAccessorPlugin());
    EXPECT_FALSE(pPlugin->IsDataSourcePlugin());
    ASSERT_EQ(pPlugin->m_aExtNames.GetSize(), 1);
    EXPECT_EQ(pPlugin->m_aExtNames[0], ".fake");

    // The counter runs for the whole process and other tests add to it, so only differences from
    // this value are compared. A negative value would mean that the reader library is not loaded.
    const int nDestroyed = ReaderCounter("FakeVectorReaderDestroyed");
    ASSERT_GE(nDestroyed, 0);
    // Deletes through a pointer to EKPlugin. The counter rises only if the reader's own destructor
    // runs.
    first.plugin.reset();
    EXPECT_EQ(ReaderCounter("FakeVectorReaderDestroyed"), nDestroyed + 1);
    second.plugin.reset();
    EXPECT_EQ(ReaderCounter("FakeVectorReaderDestroyed"), nDestroyed + 2);
}

// An unknown or empty extension must give no plug-in at all.
TEST_F(VectorSourcePlugin, ExtensionsOfTheOtherTestFolderAndUnknownOnesFindNothing)
{
    EXPECT_FALSE(FindSource(".fake3").plugin);
    EXPECT_FALSE(FindSource("").plugin);
    // Finding the writer shows that the folder is being searched, so the misses above are real
    // ones.
    FoundSource writer = FindSource(".fake2");
    ASSERT_TRUE(writer.source);
    EXPECT_EQ(writer.plugin->m_aExtNames[0], ".fake2");
}

// Checks the starting state of a plain source, then that each value set comes back.
TEST(VectorSourceProperties, NewSourceIsEmptyAndKeepsItsBoundsUnitAndFolders)
{
    EKVectorSource source;
    EXPECT_EQ(source.GetPuginName(), "VectorSource");
    EXPECT_FALSE(source.IsOpened());
    EXPECT_FALSE(source.IsModified());
    EXPECT_EQ(source.GetMaxID(), 0);
    EXPECT_EQ(source.GetAllFeature(), nullptr);
    EXPECT_EQ(source.GetFields()->GetSize(), 0);
    EXPECT_TRUE(source.GetGeoBBox().IsEmpty());
    EXPECT_TRUE(source.GetLatLonBBox().IsEmpty());
    EXPECT_EQ(source.GetGeoReferenceType(), EKGRT_NONE);
    EXPECT_FALSE(source.IsLatLonData());
    EXPECT_EQ(source.GetGeoUnit(), EKUNIT_UNKNOWN);

    const EKRect2d geo(500000.0, 4400000.0, 510000.0, 4390000.0);
    // Differs from the other rectangle in every number, so a mix-up of the two bounds would show.
    const EKRect2d lonLat(116.0, 40.0, 117.0, 39.0);
    source.SetGeoBounds(geo);
    source.SetLatLonBounds(lonLat);
    EXPECT_EQ(source.GetGeoBounds(), geo);
    EXPECT_EQ(source.GetLatLonBounds(), lonLat);
    // The same bounds must also be seen through the box objects, which were empty before.
    EXPECT_EQ(source.GetGeoBBox().GetGeoBounds(), geo);
    EXPECT_EQ(source.GetLatLonBBox().GetGeoBounds(), lonLat);

    source.SetGeoUnit(static_cast<enumUnit>(3));
    // The unit is stored as given, without further checks in between.
    EXPECT_EQ(source.GetGeoUnit(), static_cast<enumUnit>(3));
}

// The geo-reference type is the plug-ins' to set; only type 1 is longitude and latitude.
class GeoReferencedSource : public EKVectorSource
{
public:
    // Writes the inherited member directly, as a reader would while opening its file.
    explicit GeoReferencedSource(EKEGeoReferenceType type) { m_eGeoReferenceType = type; }
};

// Of the four types tried, the projected and web Mercator ones must answer false like a source
// with no reference at all.
TEST(VectorSourceProperties, OnlyGeoReferenceTypeOneIsLatLonData)
{
    const struct
    {
        EKEGeoReferenceType type;
        bool latLon;
    } cases[] = {{EKGRT_NONE, false}, {EKGRT_LATLON, true}, {EKGRT_PROJECTED, false}, {EKGRT_WEBMERCATOR, false}};
    for (const auto& c : cases)
    {
        GeoReferencedSource source(c.type);
        EXPECT_EQ(source.GetGeoReferenceType(), c.type);
        EXPECT_EQ(source.IsLatLonData(), c.latLon) << "type " << c.type;
    }
}
