// Who frees a feature: lists, folders, shared features, detaching and the geometry's owner.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "ekfeature.h"
#include "ekfeaturefolder.h"
#include "ekfeaturelist.h"
#include "featurecounting.h"

using namespace EKC;
using FeatureTesting::CountedFeature;
using FeatureTesting::CountedFolder;
using FeatureTesting::CountedPoint;

// A new feature already counts one reference that nobody has claimed, which is what floating
// means.
TEST(FeatureOwnership, NewFeatureIsFloatingWithOneReference)
{
    int deaths = 0;
    auto* feature = new CountedFeature(&deaths);
    EXPECT_EQ(feature->GetRefCount(), 1);
    EXPECT_TRUE(feature->IsFloating());

    // The first Sink claims the existing reference, so the count stays at 1. The second finds
    // nothing floating and adds one.
    feature->Sink();
    EXPECT_EQ(feature->GetRefCount(), 1);
    EXPECT_FALSE(feature->IsFloating());
    feature->Sink();
    EXPECT_EQ(feature->GetRefCount(), 2);

    EXPECT_EQ(feature->DecRef(), 1);
    EXPECT_EQ(deaths, 0);
    // Dropping the last reference deletes the feature, so the pointer is dead from here on.
    EXPECT_EQ(feature->DecRef(), 0);
    EXPECT_EQ(deaths, 1);
}

// Both ways of adding, with either flag value, must leave the list responsible for the feature.
TEST(FeatureOwnership, ListDestroyedFreesItsFeatureOnce)
{
    int deaths = 0;
    {
        EKFeatureList list;
        list.Add(new CountedFeature(&deaths), true);
        list.AddTail(new CountedFeature(&deaths), false);
    }
    EXPECT_EQ(deaths, 2);
}

TEST(FeatureOwnership, FeatureInTwoListsLivesUntilBothAreGone)
{
    int deaths = 0;
    auto* feature = new CountedFeature(&deaths);
    auto first = std::make_unique<EKFeatureList>();
    auto second = std::make_unique<EKFeatureList>();
    first->Add(feature, true);
    second->Add(feature, true);
    // The first list claimed the floating reference and the second added its own.
    EXPECT_EQ(feature->GetRefCount(), 2);

    // One list less means one reference less; the feature lives on in the other.
    first.reset();
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(feature->GetRefCount(), 1);
    EXPECT_EQ(second->GetHead(), feature);

    second.reset();
    EXPECT_EQ(deaths, 1);
}

// Detaching returns a feature to the state it had when new, so it may be deleted by hand or given
// to another list.
TEST(FeatureOwnership, DetachedFeatureFloatsAndCanMoveOrBeDeleted)
{
    int deaths = 0;
    auto* moved = new CountedFeature(&deaths, "moved");
    auto* deleted = new CountedFeature(&deaths, "deleted");
    EKFeatureList source;
    source.Add(moved);
    source.Add(deleted);

    // False means detach: the list's reference is not dropped but becomes floating again.
    ASSERT_TRUE(source.RemoveFeature(moved, false));
    ASSERT_TRUE(source.RemoveFeature(deleted, false));
    EXPECT_EQ(source.GetCount(), 0);
    EXPECT_TRUE(moved->IsFloating());
    EXPECT_EQ(moved->GetRefCount(), 1);

    // A plain delete is allowed here because the feature floats and no list refers to it any more.
    delete deleted;
    EXPECT_EQ(deaths, 1);
    {
        EKFeatureList target;
        // The target list claims the floating reference, so the count remains 1 and the feature
        // dies with that list.
        target.Add(moved);
        EXPECT_FALSE(moved->IsFloating());
        EXPECT_EQ(moved->GetRefCount(), 1);
    }
    EXPECT_EQ(deaths, 2);
}

// With a second holder left, the feature must not float: a further Sink would then claim the
// reference that belongs to the other list.
TEST(FeatureOwnership, DetachingASharedFeatureOnlyDropsTheReference)
{
    int deaths = 0;
    auto* feature = new CountedFeature(&deaths);
    EKFeatureList kept;
    {
        EKFeatureList dropped;
        dropped.Add(feature);
        kept.Add(feature);
        ASSERT_TRUE(dropped.RemoveFeature(feature, false));
    }
    EXPECT_FALSE(feature->IsFloating());
    EXPECT_EQ(feature->GetRefCount(), 1);
    EXPECT_EQ(deaths, 0);
}

// Every removal, with and without release, on a feature nobody else holds.
TEST(FeatureOwnership, RemovalsReleaseOrDetach)
{
    struct Case
    {
        const char* name;
        // The last argument is the release flag: true frees the target, false hands it back to the
        // caller.
        std::function<bool(EKFeatureList&, EKFeature*, bool)> remove;
    };
    // The index version ignores the feature it is given and uses 1, because the target is added
    // second.
    const Case cases[] = {
        {"pointer", [](EKFeatureList& l, EKFeature* f, bool r) { return l.RemoveFeature(f, r); }},
        {"ID", [](EKFeatureList& l, EKFeature* f, bool r) { return l.RemoveFeatureByID(f->GetID(), r); }},
        {"custom ID", [](EKFeatureList& l, EKFeature* f, bool r) { return l.RemoveFeatureByCustomID(f->GetCustomID(), r); }},
        {"index", [](EKFeatureList& l, EKFeature*, bool r) { return l.RemoveFeatureByIndex(1, r); }},
    };
    for (const Case& c : cases)
    {
        for (bool release : {true, false})
        {
            SCOPED_TRACE(std::string(c.name) + (release ? " release" : " detach"));
            int deaths = 0;
            EKFeatureList list;
            list.Add(new CountedFeature(&deaths, "first"));
            auto* target = new CountedFeature(&deaths, "target");
            // The first feature is not given these values, so a lookup by either ID has to find
            // the target.
            target->SetID(7);
            target->SetCustomID(70);
            list.Add(target);

            ASSERT_TRUE(c.remove(list, target, release));
            EXPECT_EQ(list.GetCount(), 1);
            if (release)
            {
                // The first feature is still in the list, so this one death is the target's.
                EXPECT_EQ(deaths, 1);
            }
            else
            {
                EXPECT_EQ(deaths, 0);
                EXPECT_TRUE(target->IsFloating());
                // After a detach nobody else would free it.
                delete target;
            }
        }
    }
}

// A list holding one feature nobody else holds and one that another list holds too.
class FeatureRelease : public ::testing::Test
{
protected:
    // Runs before each test. The shared feature ends up with two references, one per list, and the
    // other feature with one.
    void SetUp() override
    {
        other.Add(shared);
        list.Add(alone);
        list.Add(shared);
    }

    // Declared first on purpose: the features below take its address, and since members are
    // destroyed in reverse order, the lists can still count deaths into it.
    int deaths = 0;
    CountedFeature* alone = new CountedFeature(&deaths, "alone");
    CountedFeature* shared = new CountedFeature(&deaths, "shared");
    EKFeatureList other;
    EKFeatureList list;
};

TEST_F(FeatureRelease, FreesOnlyUnsharedFeatures)
{
    // Empties the list and drops its references. The feature held by nobody else dies, and the
    // shared one keeps the reference of the other list.
    list.Release(false);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(shared->GetRefCount(), 1);
    EXPECT_EQ(other.GetHead(), shared);
}

TEST_F(FeatureRelease, WithDetachHandsUnsharedFeaturesBack)
{
    // With true, the feature that would have died floats instead and has to be deleted by the
    // test.
    list.Release(true);
    EXPECT_EQ(deaths, 0);
    EXPECT_TRUE(alone->IsFloating());
    EXPECT_FALSE(shared->IsFloating());
    EXPECT_EQ(shared->GetRefCount(), 1);
    delete alone;
    EXPECT_EQ(deaths, 1);
}

// Freeing a folder frees what it contains, level by level, except where another list still holds a
// child.
TEST(FeatureOwnership, FolderOwnsItsChildrenButSharesStoredOnes)
{
    int deaths = 0;
    auto* kept = new CountedFeature(&deaths, "kept");
    EKFeatureList elsewhere;
    elsewhere.Add(kept);
    {
        EKFeatureList list;
        auto* folder = new CountedFolder(&deaths, "folder");
        auto* inner = new CountedFolder(&deaths, "inner");
        inner->GetFeatureList()->Add(new CountedFeature(&deaths, "deep"));
        folder->GetFeatureList()->Add(inner);
        folder->GetFeatureList()->Add(kept);
        list.Add(folder);
    }
    // The folder, the inner folder and the deep feature are gone; the kept one survives through
    // the outer list.
    EXPECT_EQ(deaths, 3);
    EXPECT_EQ(kept->GetRefCount(), 1);
}

TEST(FeatureOwnership, RemovingFromANestedFolderDetaches)
{
    int deaths = 0;
    EKFeatureList list;
    auto* folder = new EKFeatureFolder;
    auto* child = new CountedFeature(&deaths, "child");
    folder->GetFeatureList()->Add(child);
    list.Add(folder);

    // The child is not in this list itself but in a folder within it, so the search has to go down
    // into folders.
    ASSERT_TRUE(list.RemoveFeature(child, false));
    EXPECT_EQ(folder->GetFeatureList()->GetCount(), 0);
    EXPECT_TRUE(child->IsFloating());
    list.Add(child);
    // The child now stands beside its former folder, which makes two entries.
    EXPECT_EQ(list.GetCount(), 2);
}

// Geometries have no reference count: a feature deletes its geometry when it is replaced, cleared
// or when the feature itself dies.
TEST(FeatureOwnership, GeometryHasOneOwner)
{
    int deaths = 0;
    {
        EKFeature feature;
        auto* first = new CountedPoint(&deaths, 1.0, 2.0);
        feature.SetGeometryDirectly(first);
        // Setting the same pointer again must do nothing. Deleting the old geometry first would
        // leave the feature with a dead pointer.
        feature.SetGeometryDirectly(first);
        EXPECT_EQ(deaths, 0);
        EXPECT_EQ(feature.GetGeometry(), first);

        feature.SetGeometryDirectly(new CountedPoint(&deaths, 3.0, 4.0));
        EXPECT_EQ(deaths, 1);

        // A copy of the current geometry replaces it with the same values.
        feature.SetGeometryCopy(feature.GetGeometry());
        // The source of the copy was also the geometry being replaced, so it had to be cloned
        // before it was deleted.
        EXPECT_EQ(deaths, 2);
        ASSERT_NE(feature.GetGeometry(), nullptr);
        EXPECT_DOUBLE_EQ(feature.GetGeometry()->GetPosition().x, 3.0);
        EXPECT_DOUBLE_EQ(feature.GetGeometry()->GetPosition().y, 4.0);

        // The argument of a copy stays the caller's.
        CountedPoint mine(&deaths, 5.0, 6.0);
        feature.SetGeometryCopy(&mine);
        // The clone from the previous step has died, not the caller's point; clones report to the
        // same counter.
        EXPECT_EQ(deaths, 3);
        EXPECT_NE(feature.GetGeometry(), &mine);

        // Null clears the geometry and frees the clone of the caller's point.
        feature.SetGeometryDirectly(nullptr);
        EXPECT_EQ(deaths, 4);
        EXPECT_EQ(feature.GetGeometry(), nullptr);
    }
    // The caller's point.
    EXPECT_EQ(deaths, 5);
}

// The chain runs from the list to the feature to its geometry, so ending the list must free the
// point exactly once.
TEST(FeatureOwnership, FeatureDeletesItsGeometry)
{
    int deaths = 0;
    {
        EKFeatureList list;
        auto* feature = new EKFeature;
        feature->SetGeometryDirectly(new CountedPoint(&deaths, 0.0, 0.0));
        list.Add(feature);
    }
    EXPECT_EQ(deaths, 1);
}
