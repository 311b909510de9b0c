// Copies of an accessor own their colour dictionary; setting a table copies it in.
#include <gtest/gtest.h>

#include <memory>

#include "ekrastersource.h"

using namespace EKC;

namespace {

// Yields 0 both when there is no dictionary and when the value has no entry, so the tests read 0
// as "absent" and use nonzero colours for entries they expect to find.
uint32_t ColourOf(EKRasterSource& source, double dValue)
{
    uint32_t colour = 0;
    EKColorDictTable* pTable = source.GetColorDictTable();
    if (!pTable || !pTable->GetColor(dValue, colour))
        return 0;
    return colour;
}

// An accessor with a dictionary (7 → red) and non-default values in every kind of member.
std::unique_ptr<EKRasterSource> MakeConfigured()
{
    auto source = std::make_unique<EKRasterSource>();
    EKColorDictTable table;
    table.SetColor(7.0, EKRGB(255, 0, 0));
    // The local table dies when this function returns, which works only because the accessor takes
    // a copy.
    source->SetColorDictTable(&table);
    // This list is inherited from EKPlugin, so it shows whether a copy includes the base part.
    source->m_aExtNames.Add(".tif");
    source->SetGeoRef("GEOGCS[\"WGS 84\"]");
    source->SetGeoBounds(EKRect2d(116.0, 40.0, 117.0, 39.0));
    source->SetTotalPixelWidth(3600);
    source->SetBandCount(3);
    // Turns the default order 2, 1, 0, 3 into 0, 1, 2, 3; entry 3 is not named and keeps its
    // value.
    source->SetBindsOrder("0_1_2");
    source->SetStretchGama(2.2f);
    EKColorset palette;
    palette.Add(EKRGB(1, 2, 3));
    source->SetColorset(palette);
    return source;
}

} // namespace

TEST(RasterSourceCopy, CopyOwnsItsDictionaryAndKeepsEveryValue)
{
    auto original = MakeConfigured();
    auto copy = std::make_unique<EKRasterSource>(*original);
    ASSERT_NE(copy->GetColorDictTable(), nullptr);
    // Different addresses prove separate tables; the colour lookup that follows proves equal
    // content.
    EXPECT_NE(copy->GetColorDictTable(), original->GetColorDictTable());
    EXPECT_EQ(ColourOf(*copy, 7.0), EKRGB(255, 0, 0));
    EXPECT_EQ(copy->m_aExtNames.GetSize(), 1);
    EXPECT_EQ(copy->GetGeoRef(), original->GetGeoRef());
    EXPECT_EQ(copy->GetGeoBounds(), original->GetGeoBounds());
    EXPECT_EQ(copy->GetTotalPixelWidth(), 3600u);
    EXPECT_EQ(copy->GetBandCount(), 3);
    // The default here is 0, so 2 can only come from the original.
    EXPECT_EQ(copy->GetBindOrder()[2], 2);
    EXPECT_EQ(copy->GetStretchGama(), 2.2f);
    EXPECT_EQ(copy->GetColorset().GetSize(), 1);

    // If the two shared one table, destroying the copy would leave the original with a dangling
    // pointer.
    copy.reset();
    EXPECT_EQ(ColourOf(*original, 7.0), EKRGB(255, 0, 0));
}

TEST(RasterSourceCopy, AssignmentReplacesTheTargetsDictionaryWithItsOwnCopy)
{
    auto original = MakeConfigured();
    EKRasterSource target;
    EKColorDictTable other;
    // The target starts with an entry the original lacks, so that a merge could be told from a
    // replacement.
    other.SetColor(1.0, EKRGB(0, 0, 255));
    target.SetColorDictTable(&other);

    target = *original;
    EXPECT_NE(target.GetColorDictTable(), original->GetColorDictTable());
    EXPECT_EQ(ColourOf(target, 7.0), EKRGB(255, 0, 0));
    EXPECT_EQ(ColourOf(target, 1.0), 0u);
    original.reset();
    EXPECT_EQ(ColourOf(target, 7.0), EKRGB(255, 0, 0));

    // A source without a dictionary leaves the target without one.
    target = EKRasterSource();
    // The temporary is copied, not moved, as the class declares its own copy operations and no
    // move; its null dictionary must clear the target's.
    EXPECT_EQ(target.GetColorDictTable(), nullptr);
}

TEST(RasterSourceCopy, SelfAssignmentAndNullTableKeepTheDictionary)
{
    auto source = MakeConfigured();
    EKColorDictTable* pTable = source->GetColorDictTable();
    EKRasterSource& alias = *source;
    *source = alias;
    // Equal content would not be enough here: CopyMembers alone would keep the colours but
    // allocate a new table. The unchanged address shows that the self-assignment guard took
    // effect.
    EXPECT_EQ(source->GetColorDictTable(), pTable);
    EXPECT_EQ(ColourOf(*source, 7.0), EKRGB(255, 0, 0));

    source->SetColorDictTable(nullptr);
    EXPECT_EQ(source->GetColorDictTable(), pTable);
    EXPECT_EQ(ColourOf(*source, 7.0), EKRGB(255, 0, 0));

    // Handing the accessor its own table back is a copy onto itself.
    source->SetColorDictTable(pTable);
    EXPECT_EQ(ColourOf(*source, 7.0), EKRGB(255, 0, 0));
}

TEST(RasterSourceCopy, SettingATableCopiesIt)
{
    EKRasterSource source;
    {
        EKColorDictTable table;
        table.SetColor(3.0, EKRGB(0, 255, 0));
        source.SetColorDictTable(&table);
        // Added after the hand-over, so it must not show up in the accessor. The closing brace
        // then destroys the table, and the lookups below can succeed only on the accessor's own
        // copy.
        table.SetColor(4.0, EKRGB(1, 1, 1));
    }
    EXPECT_EQ(ColourOf(source, 3.0), EKRGB(0, 255, 0));
    EXPECT_EQ(ColourOf(source, 4.0), 0u);
}
