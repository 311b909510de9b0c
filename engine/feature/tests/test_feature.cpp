// Feature copies, IDs, visibility and modify flags.
#include <gtest/gtest.h>

#include <memory>

#include "ekfeature.h"
#include "ekfeaturearray.h"
#include "ekfeaturefolder.h"
#include "ekfeaturelist.h"
#include "ekgeopolyline3d.h"
#include "eksimplelinestyle3d.h"
#include "featurecounting.h"

using namespace EKC;
using FeatureTesting::CountedFeature;
using FeatureTesting::CountedFolder;

namespace {

// Builds a feature with one text field and a styled two-point line. The name also goes into the
// field, and the red value lets a test tell whose style it is looking at. The field is added
// before SetString addresses it by index 0. The caller has to give the result to a list or delete
// it.
EKFeature* MakeLineFeature(const char* name, float red)
{
    auto* feature = new EKFeature;
    feature->SetName(name);
    feature->AddFieldAttr(EKFieldAttr("NAME", EKFieldAttr::FT_STRING));
    feature->SetString(0, name);
    auto* line = new EKGeoPolyline3D;
    const EKPoint3d points[] = {EKPoint3d(116.0, 40.0, 0.0), EKPoint3d(116.1, 40.0, 0.0)};
    line->AddSub(points, 2);
    auto* style = new EKSimpleLineStyle3D;
    style->SetLineColor(EKColor3(red, 0.0f, 0.0f));
    line->SetStyleDirectly(style);
    feature->SetGeometryDirectly(line);
    return feature;
}

// Works only for features from MakeLineFeature or copies of them: neither the geometry and style
// pointers nor the cast are checked.
float LineRed(const EKFeature* feature)
{
    return static_cast<EKSimpleLineStyle3D*>(feature->GetGeometry()->GetStyle())->GetLineColor().r;
}

// Compares the type before casting and gives null for a null feature or one that is no folder, so
// a test can assert on the result before going on.
EKFeatureFolder* AsFolder(EKFeature* feature)
{
    return feature && feature->GetType() == EKFeature::TYPE_FOLDER ? static_cast<EKFeatureFolder*>(feature)
                                                                      : nullptr;
}

} // namespace

// Copies a folder with two lines and a nested folder, edits the copy at both levels, then reads
// the original again. A copy that shared a child, geometry or style would show the edits there.
TEST(FeatureCopy, FolderCopyIsAnIndependentTree)
{
    EKFeatureFolder original;
    original.SetName("root");
    original.SetID(1);
    original.GetFeatureList()->Add(MakeLineFeature("a", 0.25f));
    original.GetFeatureList()->Add(MakeLineFeature("b", 0.5f));
    auto* nested = new EKFeatureFolder;
    nested->SetName("nested");
    nested->GetFeatureList()->Add(MakeLineFeature("c", 0.75f));
    original.GetFeatureList()->Add(nested);

    // The copy starts floating, with a count of 1 and in no list, so the unique_ptr is its sole
    // owner and deletes it.
    std::unique_ptr<EKFeatureFolder> copy(new EKFeatureFolder(original));
    EXPECT_TRUE(copy->IsFloating());
    EXPECT_EQ(copy->GetRefCount(), 1);
    EXPECT_EQ(copy->GetLayer(), nullptr);
    EXPECT_EQ(copy->GetID(), 1);
    ASSERT_EQ(copy->GetFeatureList()->GetCount(), 3);

    EKFeature* copyA = copy->GetFeatureList()->GetAt(0);
    EKFeatureFolder* copyNested = AsFolder(copy->GetFeatureList()->GetAt(2));
    ASSERT_NE(copyNested, nullptr);
    EXPECT_NE(copyNested, nested);
    EXPECT_EQ(copyNested->GetName(), "nested");
    EXPECT_EQ(copy->GetFeatureList()->GetAt(1)->GetName(), "b");
    EKFeature* copyC = copyNested->GetFeatureList()->GetHead();
    ASSERT_NE(copyC, nullptr);
    EXPECT_EQ(copyC->GetName(), "c");

    // Changes to the copy stay there.
    copyA->SetName("changed");
    copyA->SetString("name", "changed");
    static_cast<EKSimpleLineStyle3D*>(copyA->GetGeometry()->GetStyle())->SetLineColor(EKColor3(1, 1, 1));
    copyC->GetGeometry()->GetStyle()->SetModified(true);
    static_cast<EKSimpleLineStyle3D*>(copyC->GetGeometry()->GetStyle())->SetLineWidth(9.0f);

    EKFeature* a = original.GetFeatureList()->GetAt(0);
    EXPECT_EQ(a->GetName(), "a");
    EXPECT_EQ(a->GetString("NAME"), "a");
    EXPECT_FLOAT_EQ(LineRed(a), 0.25f);
    EKFeature* c = nested->GetFeatureList()->GetHead();
    // MakeLineFeature sets no width, so 1 is the default of the style; a shared style would show
    // the 9 set through the copy.
    EXPECT_FLOAT_EQ(static_cast<EKSimpleLineStyle3D*>(c->GetGeometry()->GetStyle())->GetLineWidth(), 1.0f);
    EXPECT_NE(a->GetGeometry(), copyA->GetGeometry());
}

// Assignment replaces what a feature contains but not who holds it: the reference count, floating
// state and layer stay with the target, while name, ID, modify flag and geometry come from the
// source.
TEST(FeatureCopy, AssignmentKeepsTheTargetsIdentity)
{
    EKFeatureList list;
    EKFeatureList other;
    auto* target = MakeLineFeature("target", 0.1f);
    list.Add(target);
    other.Add(target);
    // An arbitrary address that serves only for comparison; the test never reads through it.
    auto* layer = reinterpret_cast<EKLayer*>(0x1234);
    target->SetLayer(layer);
    target->SetID(3);

    std::unique_ptr<EKFeature> source(MakeLineFeature("source", 0.9f));
    source->SetID(8);
    source->MarkModifyFlag(EKFeature::MODIFY_CHANGED);
    *target = *source;

    // One reference for each of the two lists. Taking over the count of the source would upset the
    // lists when they release the target.
    EXPECT_EQ(target->GetRefCount(), 2);
    EXPECT_FALSE(target->IsFloating());
    EXPECT_EQ(target->GetLayer(), layer);
    EXPECT_EQ(target->GetName(), "source");
    EXPECT_EQ(target->GetID(), 8);
    EXPECT_EQ(target->GetModifyFlag(), EKFeature::MODIFY_CHANGED);
    EXPECT_FLOAT_EQ(LineRed(target), 0.9f);
    // The geometry must be a copy, since source deletes its own feature at the end of the test.
    EXPECT_NE(target->GetGeometry(), source->GetGeometry());
    EXPECT_TRUE(target->IsNeedRebuildRenderer());
}

TEST(FeatureCopy, FolderAssignedFromItsOwnChild)
{
    EKFeatureFolder outer;
    auto* inner = new EKFeatureFolder;
    inner->SetName("inner");
    inner->GetFeatureList()->Add(MakeLineFeature("leaf", 0.3f));
    outer.GetFeatureList()->Add(inner);

    // The children are copied before the old ones (inner among them) go.
    outer = *inner;
    // From here on inner is gone with the old children, so the checks go through outer alone.
    EXPECT_EQ(outer.GetName(), "inner");
    ASSERT_EQ(outer.GetFeatureList()->GetCount(), 1);
    EXPECT_EQ(outer.GetFeatureList()->GetHead()->GetName(), "leaf");
}

// Arrays hold plain pointers, null included, and take no reference: the count stays at the 1 that
// belongs to the list, which must outlive any use of the arrays.
TEST(FeatureCopy, ArrayCopiesPointersOnly)
{
    EKFeatureList list;
    auto* feature = new EKFeature;
    list.Add(feature);
    EKFeatureArray array;
    array.Add(feature);
    array.Add(nullptr);

    EKFeatureArray copied(array);
    EKFeatureArray assigned;
    assigned = array;
    EXPECT_EQ(copied[0], feature);
    EXPECT_EQ(assigned[0], feature);
    EXPECT_EQ(assigned[1], nullptr);
    EXPECT_EQ(feature->GetRefCount(), 1);
}

TEST(FeatureCopy, DeepArrayCopyKeepsOrderNestingAndValues)
{
    // Declared before the lists so that it is destroyed after them; the counted features still
    // write to it when source goes out of scope.
    int deaths = 0;
    EKFeatureList source;
    auto* first = new CountedFeature(&deaths, "first");
    auto* outer = new CountedFolder(&deaths, "outer");
    auto* inner = new CountedFolder(&deaths, "inner");
    auto* line = MakeLineFeature("line", 0.2f);
    outer->GetFeatureList()->Add(new CountedFeature(&deaths, "second"));
    inner->GetFeatureList()->Add(line);
    outer->GetFeatureList()->Add(inner);
    source.Add(first);
    source.Add(outer);

    EKFeatureArray working;
    // With false the array receives just the two top-level features, so with the added null the
    // backup has 3 entries. The nested ones are reached through the copied folder.
    source.GetAllFeature(working, false);
    working.Add(nullptr);
    EKFeatureArray backup;
    CopyFeaturesDeep(working, backup);

    // The working features change after the copy; the backup keeps the old values.
    static_cast<EKSimpleLineStyle3D*>(line->GetGeometry()->GetStyle())->SetLineColor(EKColor3(1, 1, 1));
    first->SetName("renamed");

    ASSERT_EQ(backup.GetSize(), 3);
    EXPECT_EQ(backup[2], nullptr);
    EXPECT_EQ(backup[0]->GetName(), "first");
    EXPECT_NE(backup[0], first);
    // A copy in the backup is no longer floating and has one reference, which ReleaseFeatures
    // gives up later.
    EXPECT_FALSE(backup[0]->IsFloating());
    EXPECT_EQ(backup[0]->GetRefCount(), 1);
    EKFeatureFolder* outerCopy = AsFolder(backup[1]);
    ASSERT_NE(outerCopy, nullptr);
    ASSERT_EQ(outerCopy->GetFeatureList()->GetCount(), 2);
    EXPECT_EQ(outerCopy->GetFeatureList()->GetAt(0)->GetName(), "second");
    EKFeatureFolder* innerCopy = AsFolder(outerCopy->GetFeatureList()->GetAt(1));
    ASSERT_NE(innerCopy, nullptr);
    EXPECT_FLOAT_EQ(LineRed(innerCopy->GetFeatureList()->GetHead()), 0.2f);

    // A copy stored in a list outlives the release of the backup.
    deaths = 0;
    EKFeature* stored = backup[0];
    {
        EKFeatureList holder;
        // The list takes a second reference to the copy of "first", which is why that copy
        // survives ReleaseFeatures with a count of 1.
        holder.Add(stored);
        ReleaseFeatures(backup);
        EXPECT_EQ(backup.GetSize(), 0);
        // outer, second and inner copies.
        EXPECT_EQ(deaths, 3);
        EXPECT_EQ(stored->GetRefCount(), 1);
        EXPECT_EQ(holder.GetHead()->GetName(), "first");
    }
    // Leaving the block destroyed the list and with it the last reference, so the copy of "first"
    // is the fourth death.
    EXPECT_EQ(deaths, 4);
}

// Numbering goes depth first and raises the counter before use: from 0, f1 gets 1, its children a
// and f2 get 2 and 3, b inside f2 gets 4. The counter is passed on by reference, so c continues
// with 5.
TEST(FeatureIDs, GenIDNumbersFoldersBeforeTheirDescendants)
{
    EKFeatureFolder f1;
    auto* a = new EKFeature;
    auto* f2 = new EKFeatureFolder;
    auto* b = new EKFeature;
    f2->GetFeatureList()->Add(b);
    f1.GetFeatureList()->Add(a);
    f1.GetFeatureList()->Add(f2);
    EKFeature c;

    int64_t counter = 0;
    f1.GenID(counter);
    c.GenID(counter);
    EXPECT_EQ(f1.GetID(), 1);
    EXPECT_EQ(a->GetID(), 2);
    EXPECT_EQ(f2->GetID(), 3);
    EXPECT_EQ(b->GetID(), 4);
    EXPECT_EQ(c.GetID(), 5);
    EXPECT_EQ(counter, 5);
}

// SetVisible passes the state down through nested folders, while SetVisibleDirectly changes the
// folder alone: afterwards the folder is visible and the leaf still hidden.
TEST(FeatureState, FolderVisibilityReachesDescendants)
{
    EKFeatureFolder folder;
    auto* inner = new EKFeatureFolder;
    auto* leaf = new EKFeature;
    inner->GetFeatureList()->Add(leaf);
    folder.GetFeatureList()->Add(inner);

    folder.SetVisible(false);
    EXPECT_FALSE(folder.IsVisible());
    EXPECT_FALSE(inner->IsVisible());
    EXPECT_FALSE(leaf->IsVisible());

    folder.SetVisibleDirectly(true);
    EXPECT_TRUE(folder.IsVisible());
    EXPECT_FALSE(leaf->IsVisible());
}

// Flags are bits that MarkModifyFlag adds to those already set: 2 and then 8 give 10. The bit 8
// makes a feature deleted, so IsDeleted is false after the first mark.
TEST(FeatureState, ModifyFlags)
{
    EKFeature feature;
    feature.SetModifyFlag(1);
    feature.InitModifyFlag();
    EXPECT_EQ(feature.GetModifyFlag(), 0);

    EKFeature& base = feature;
    base.MarkModifyFlag(2);
    EXPECT_FALSE(feature.IsDeleted());
    base.MarkModifyFlag(8);
    EXPECT_EQ(feature.GetModifyFlag(), 10);
    EXPECT_TRUE(feature.IsDeleted());

    EKFeature backup;
    backup.CopyModifyFlag(&feature);
    EXPECT_TRUE(backup.IsDeleted());
    // Copying from null leaves the flag as it was, still 10, instead of clearing it.
    backup.CopyModifyFlag(nullptr);
    EXPECT_EQ(backup.GetModifyFlag(), 10);
}

TEST(FeatureState, VisibleRangeIsStoredAndCopied)
{
    EKFeature feature;
    double minLod = 0.0, maxLod = 0.0;
    feature.GetVisibleRange(minLod, maxLod);
    // A new feature reports -1 as its upper limit. The variable starts at 0, so the check proves
    // that GetVisibleRange wrote to it.
    EXPECT_EQ(maxLod, -1.0);
    feature.setVisibleRange(128.0, 1024.0);
    EKFeature copy(feature);
    copy.GetVisibleRange(minLod, maxLod);
    EXPECT_EQ(minLod, 128.0);
    EXPECT_EQ(maxLod, 1024.0);
}
