// The held feature list: IDs and their bounds, adding, removing and queries.
#include "vectorsourcetestutil.h"

#include <functional>

#include "ekfeature.h"
#include "ekfeaturearray.h"
#include "ekfeaturefolder.h"
#include "ekfeaturelist.h"

using namespace EKC;
using namespace VectorSourceTest;

using VectorSourceFeatures = VectorSourceFixture;

namespace {

// Makes a named feature that no list holds yet. The caller must hand it to a list or delete it.
EKFeature* NewFeature(const char* name)
{
    EKFeature* pFeature = new EKFeature();
    pFeature->SetName(name);
    return pFeature;
}

} // namespace

// Features can carry an ID outside 1 to the counter when it is set on them directly. Lookup and
// removal must then ignore them, although they are in the list.
TEST_F(VectorSourceFeatures, IdLookupAndRemovalAskOnlyForIdsUpToTheCounter)
{
    FoundSource found = FindSource(".fake");
    ASSERT_TRUE(found.source);
    EKVectorSource& source = *found.source;
    ASSERT_TRUE(source.Open(WriteFile("a.fake", "feature a\nfeature b\nfeature c\n"), ""));
    // The reader numbers from 1 in file order, so a, b and c get 1, 2 and 3.
    EXPECT_EQ(source.GetMaxID(), 3);
    EKFeature* pThird = source.GetFeatureByID(3);
    ASSERT_NE(pThird, nullptr);
    EXPECT_EQ(pThird->GetName(), "c");

    EKFeatureList* pList = source.GetAllFeature();
    // SetID on a feature leaves the source's counter at 3. IDs 0 and 4 now exist in the list but
    // lie just below and just above the range 1 to 3.
    pList->GetAt(0)->SetID(0);
    pList->GetAt(1)->SetID(4);
    // 0 and 4 are each carried by a feature, while -1 is carried by none. All three must give the
    // same answer.
    for (int64_t id : {int64_t(0), int64_t(4), int64_t(-1)})
    {
        EXPECT_EQ(source.GetFeatureByID(id), nullptr) << id;
        EXPECT_FALSE(source.RemoveFeatureByID(id)) << id;
    }
    // The refused removals must leave both the list and the modified flag as they were.
    EXPECT_EQ(pList->GetCount(), 3);
    EXPECT_FALSE(source.IsModified());

    // c kept its ID 3, which equals the counter and is therefore the highest ID still found.
    ASSERT_TRUE(source.RemoveFeatureByID(3));
    EXPECT_EQ(pList->GetCount(), 2);
    EXPECT_EQ(source.GetFeatureByID(3), nullptr);
    // The source held the only reference: the feature floats and is ours now.
    EXPECT_TRUE(pThird->IsFloating());
    // A floating feature still counts one reference, so the count alone does not tell it from a
    // feature that one list holds.
    EXPECT_EQ(pThird->GetRefCount(), 1);
    delete pThird;
}

// Runs each way of removing a feature twice: once with the source as the only holder and once with
// a second list holding it too. The feature must outlive the removal in both runs, and the flags
// then show who has to delete it.
TEST_F(VectorSourceFeatures, RemovalsDetachSoleFeaturesAndOnlyDropSharedOnes)
{
    struct Case
    {
        const char* what;
        const char* removed; // name of the feature the removal takes
        // Gets the target as well, although only the removal by pointer uses it.
        std::function<bool(EKVectorSource&, EKFeature*)> remove;
    };
    const Case cases[] = {
        {"by pointer", "b", [](EKVectorSource& s, EKFeature* f) { return s.RemoveFeature(f); }},
        {"by ID in a folder", "b", [](EKVectorSource& s, EKFeature*) { return s.RemoveFeatureByID(3); }},
        {"by custom ID", "b", [](EKVectorSource& s, EKFeature*) { return s.RemoveFeatureByCustomID(77); }},
        {"by index", "a", [](EKVectorSource& s, EKFeature*) { return s.RemoveFeatureByIndex(0); }},
    };
    // IDs follow file order through the folder: a is 1, f is 2, b is 3 and c is 4. ID 3 is
    // therefore b inside the folder, while index 0 is a at the top level.
    const EKString path = WriteFile("a.fake", "feature a\nfolder f\nfeature b\nend\nfeature c\n");
    for (const Case& c : cases)
    {
        for (bool shared : {false, true})
        {
            SCOPED_TRACE(std::string(c.what) + (shared ? ", shared" : ", sole"));
            // Each run opens a fresh source, because the removal before it changed the list.
            FoundSource found = FindSource(".fake");
            ASSERT_TRUE(found.source);
            EKVectorSource& source = *found.source;
            ASSERT_TRUE(source.Open(path, ""));
            // The search goes into folders, since b is not at the top level.
            EKFeatureList names;
            source.GetFeatureByName(names, c.removed, true);
            ASSERT_EQ(names.GetCount(), 1);
            EKFeature* pTarget = names.GetHead();
            // The result list must let go of the feature without deleting it. If it kept its hold,
            // the sole case would not end with a floating feature.
            names.Release(false);
            // Set in every case, though only the removal by custom ID looks for it.
            pTarget->SetCustomID(77);
            EKFeatureList other;
            // The second holder goes in before the removal, so the source gives up one of two
            // references.
            if (shared)
                other.Add(pTarget);

            ASSERT_TRUE(c.remove(source, pTarget));
            EKFeatureList left;
            source.GetFeatureByName(left, c.removed, true);
            EXPECT_EQ(left.GetCount(), 0);
            // These removals do not mark the source as modified, unlike AddFeature and
            // RemoveAllFeature.
            EXPECT_FALSE(source.IsModified());
            if (shared)
            {
                // Still held by the other list, so the test must not delete it here.
                EXPECT_FALSE(pTarget->IsFloating());
                EXPECT_EQ(pTarget->GetRefCount(), 1); // the other list's
            }
            else
            {
                // No list holds the feature any more, so the test has to delete it.
                EXPECT_TRUE(pTarget->IsFloating());
                delete pTarget;
            }
        }
    }
}

// Calls the removals, lookups and queries on a source that was never opened or added to. Each must
// cope with the missing list, and none may create one as a side effect.
TEST(VectorSourceWithoutList, OperationsAnswerNothingAndCreateNoList)
{
    EKVectorSource source;
    EKFeature* pFeature = NewFeature("x");
    EXPECT_FALSE(source.RemoveFeature(pFeature));
    EXPECT_FALSE(source.RemoveFeatureByID(1));
    EXPECT_FALSE(source.RemoveFeatureByCustomID(0));
    EXPECT_FALSE(source.RemoveFeatureByIndex(0));
    EXPECT_EQ(source.GetFeatureByID(1), nullptr);
    EXPECT_EQ(source.GetFeatureByCustomID(0), nullptr);
    EXPECT_EQ(source.GetFeatureByIndex(0), nullptr);
    // The array and the list are separate overloads of GetAllFeature, so each gets its own output.
    EKFeatureArray array;
    source.GetAllFeature(array, true);
    EKFeatureList out;
    source.GetAllFeature(out, true);
    source.GetFeatureByName(out, "x", true);
    source.GetFeatureByFieldValue(out, "NAME", "x", true);
    source.GetFeatureByDescription(out, "x", true);
    source.Query(out, "NAME = 'x'");
    source.GetFeaturesByIDs(out, EKArray<int>());
    source.FindFeaturesInPolygon(out, nullptr, true);
    EXPECT_EQ(array.GetSize(), 0);
    EXPECT_EQ(out.GetCount(), 0);
    // The cast selects the overload that takes a list pointer.
    source.AddFeatures(static_cast<EKFeatureList*>(nullptr));
    source.AddFeature(nullptr);
    source.RemoveAllFeature();
    // Adding null and removing everything must not create the list either, nor set the modified
    // flag checked next.
    EXPECT_EQ(source.GetAllFeature(), nullptr);
    EXPECT_FALSE(source.IsModified());
    // Without a list there is no hidden element, so the answer is true.
    EXPECT_TRUE(source.IsAllFeatureVisible());
    // The source never took the feature, so it is still the test's to delete.
    delete pFeature;
}

// AddFeature looks at the last top-level element only. If that is a folder the new feature goes to
// its end, otherwise to the end of the top level.
TEST_F(VectorSourceFeatures, AddedFeatureGoesIntoATrailingFolderOnly)
{
    const struct
    {
        const char* content;
        bool intoFolder;
        // In the first case z goes into f, so the two elements y and f remain two. In the second y
        // follows the folder, so z becomes the third.
        int topCount; // top-level elements afterwards
    } cases[] = {
        {"feature y\nfolder f\nend\n", true, 2},
        {"folder f\nend\nfeature y\n", false, 3},
        {"feature y\n", false, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.content);
        FoundSource found = FindSource(".fake");
        ASSERT_TRUE(found.source);
        EKVectorSource& source = *found.source;
        ASSERT_TRUE(source.Open(WriteFile("a.fake", c.content), ""));
        // Taken before the addition, so the same check fits each case: the counter is 2 after the
        // first content and 1 after the last.
        const int64_t nMaxID = source.GetMaxID();
        EKFeature* pAdded = NewFeature("z");
        source.AddFeature(pAdded);

        EXPECT_TRUE(source.IsModified());
        EXPECT_EQ(pAdded->GetID(), nMaxID + 1);
        EXPECT_EQ(source.GetMaxID(), nMaxID + 1);
        // Found by ID in each case, also when it landed inside the folder.
        EXPECT_EQ(source.GetFeatureByID(nMaxID + 1), pAdded);
        EKFeatureList* pList = source.GetAllFeature();
        EKFeature* pTail = pList->GetTail();
        EXPECT_EQ(pList->GetCount(), c.topCount);
        if (c.intoFolder)
        {
            ASSERT_EQ(pTail->GetType(), EKFeature::TYPE_FOLDER);
            EXPECT_EQ(static_cast<EKFeatureFolder*>(pTail)->GetFeatureList()->GetTail(), pAdded);
        }
        else
        {
            EXPECT_EQ(pTail, pAdded);
        }
    }
}

// A folder added with content is numbered before its children, here 1 for the folder and 2 for the
// child. The counter ends at the last number given.
TEST(VectorSourceAdding, EmptySourceCreatesItsListAndNumbersFoldersDepthFirst)
{
    EKVectorSource source;
    EKFeatureFolder* pFolder = new EKFeatureFolder();
    EKFeature* pChild = NewFeature("child");
    // Filled before the folder joins the source, so that adding the folder has a child to number.
    pFolder->GetFeatureList()->Add(pChild);
    source.AddFeature(pFolder);
    ASSERT_NE(source.GetAllFeature(), nullptr);
    EXPECT_TRUE(source.IsModified());
    EXPECT_EQ(pFolder->GetID(), 1);
    EXPECT_EQ(pChild->GetID(), 2);
    EXPECT_EQ(source.GetMaxID(), 2);

    // The list now ends with the folder, so the next feature lands inside it.
    EKFeature* pNext = NewFeature("next");
    source.AddFeature(pNext);
    EXPECT_EQ(pNext->GetID(), 3);
    // The top level still has the folder alone.
    EXPECT_EQ(source.GetAllFeature()->GetCount(), 1);
    EXPECT_EQ(pFolder->GetFeatureList()->GetTail(), pNext);
}

// Covers adding from an array, from another list and from the held list itself. Elements of
// another list are shared with it, not moved out of it.
TEST(VectorSourceAdding, ArraysSkipNullAndListsAreShared)
{
    EKVectorSource source;
    EKFeatureArray array;
    source.AddFeatures(array);
    ASSERT_NE(source.GetAllFeature(), nullptr); // an empty array still creates the list
    EXPECT_EQ(source.GetAllFeature()->GetCount(), 0);

    array.Add(NewFeature("a"));
    array.Add(nullptr);
    array.Add(NewFeature("b"));
    source.AddFeatures(array);
    EKFeatureList* pList = source.GetAllFeature();
    ASSERT_EQ(pList->GetCount(), 2);
    EXPECT_EQ(pList->GetAt(0)->GetName(), "a");
    EXPECT_EQ(pList->GetAt(1)->GetName(), "b");
    // The null entry between a and b used up no number.
    EXPECT_EQ(pList->GetAt(1)->GetID(), 2);

    auto other = std::make_unique<EKFeatureList>();
    EKFeature* pShared = NewFeature("c");
    other->Add(pShared);
    source.AddFeatures(other.get());
    EXPECT_EQ(pList->GetCount(), 3);
    // One reference for each of the two lists.
    EXPECT_EQ(pShared->GetRefCount(), 2);
    // Destroying the other list drops its reference only, so c lives on in the source.
    other.reset();
    EXPECT_EQ(pList->GetTail()->GetName(), "c");

    // Adding the held list to itself takes each element once and ends.
    source.AddFeatures(pList);
    // Three elements added to three make six. A walk that kept following the growing tail would
    // never reach an end.
    EXPECT_EQ(pList->GetCount(), 6);
}

// Visibility is answered from the first element alone, whatever the later ones say. Emptying the
// source keeps its list object and drops the source's hold on the elements.
TEST(VectorSourceAdding, VisibilityFollowsTheFirstElementAndRemoveAllEmpties)
{
    EKVectorSource source;
    source.AddFeatures(EKFeatureArray());
    // An empty list counts as visible, the same as no list.
    EXPECT_TRUE(source.IsAllFeatureVisible());

    EKFeature* pFirst = NewFeature("a");
    EKFeature* pSecond = NewFeature("b");
    source.AddFeature(pFirst);
    source.AddFeature(pSecond);
    pSecond->SetVisible(false);
    // b is hidden but a comes first, so the answer stays true.
    EXPECT_TRUE(source.IsAllFeatureVisible());
    pFirst->SetVisible(false);
    EXPECT_FALSE(source.IsAllFeatureVisible());

    // Holds b so that it can still be inspected after the source lets go of it.
    EKFeatureList keeper;
    keeper.Add(pSecond);
    // The additions set the flag, so it is cleared to show that RemoveAllFeature sets it again.
    source.SetModified(false);
    source.RemoveAllFeature();
    ASSERT_NE(source.GetAllFeature(), nullptr);
    EXPECT_EQ(source.GetAllFeature()->GetCount(), 0);
    EXPECT_TRUE(source.IsModified());
    EXPECT_EQ(pSecond->GetRefCount(), 1); // still alive in keeper
    EXPECT_EQ(pSecond->GetName(), "b");
}

// Checks that each query reaches the list that Open filled, and which of them look below the top
// level.
TEST_F(VectorSourceFeatures, QueriesReachTheHeldListIncludingFolders)
{
    FoundSource found = FindSource(".fake");
    ASSERT_TRUE(found.source);
    EKVectorSource& source = *found.source;
    // The IDs are a 1, f 2, b 3 and the second a 4, the last two inside the folder.
    ASSERT_TRUE(source.Open(WriteFile("a.fake", "feature a\nfolder f\nfeature b\nfeature a\nend\n"), ""));

    EKFeatureArray direct;
    source.GetAllFeature(direct, false);
    // Without descending, the folder counts as one element beside a.
    EXPECT_EQ(direct.GetSize(), 2);
    EKFeatureList leaves;
    source.GetAllFeature(leaves, true);
    // When descending, the folder gives its content in place of itself: a, b and the inner a.
    EXPECT_EQ(leaves.GetCount(), 3);
    EKFeatureList named;
    source.GetFeatureByName(named, "a", true);
    EXPECT_EQ(named.GetCount(), 2);
    // An index counts top-level elements, so 1 is the folder and not b.
    EXPECT_EQ(source.GetFeatureByIndex(1)->GetName(), "f");
    EXPECT_EQ(source.GetFeatureByID(3)->GetName(), "b");
    EKFeatureList byIds;
    EKArray<int> ids;
    ids.Add(4);
    ids.Add(1);
    source.GetFeaturesByIDs(byIds, ids);
    ASSERT_EQ(byIds.GetCount(), 2);
    // The result follows the order of the requested IDs, 4 before 1, and not the order of the
    // list.
    EXPECT_EQ(byIds.GetHead()->GetID(), 4);
    EKFeatureList none;
    // A null polygon matches nothing, even with features in the list.
    source.FindFeaturesInPolygon(none, nullptr, true);
    EXPECT_EQ(none.GetCount(), 0);
}
