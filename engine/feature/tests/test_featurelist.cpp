// Feature lists: walking, lookups, collecting and copying.
#include <gtest/gtest.h>

#include <string>

#include "ekfeature.h"
#include "ekfeaturearray.h"
#include "ekfeaturefolder.h"
#include "ekfeaturelist.h"
#include "featurenames.h"

using namespace EKC;
using FeatureTesting::Names;

namespace {

// Most checks run against one small tree that the TreeList fixture rebuilds before each of its
// tests, so a removal in one test does not reach the next. Folders keep their children in a
// feature list of their own, and the tests set calls that stay at the top level against calls that
// descend. Results are compared as names joined by commas, which checks content and order at once.
EKFeature* Named(const char* name)
{
    auto* feature = new EKFeature;
    feature->SetName(name);
    return feature;
}

// a, F1 [b, F2 [c]], d with IDs 1 to 6 in document order.
class TreeList : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto* f1 = new EKFeatureFolder;
        f1->SetName("F1");
        auto* f2 = new EKFeatureFolder;
        f2->SetName("F2");
        f2->GetFeatureList()->Add(Named("c"));
        f1->GetFeatureList()->Add(Named("b"));
        f1->GetFeatureList()->Add(f2);
        m_list.Add(Named("a"));
        m_list.Add(f1);
        m_list.Add(Named("d"));
        // One counter runs through the whole walk: F1 takes 2 and its contents take 3 to 5 before
        // d gets 6. The lookups below rely on c being 5 and F2 being 4.
        int64_t counter = 0;
        for (EKFeatureList::POSITION pos = m_list.GetHeadPosition(); !m_list.IsEOF(pos);)
            m_list.GetNext(pos)->GenID(counter);
    }

    EKFeatureList m_list;
};

} // namespace

TEST(FeatureList, PositionsWalkBothWays)
{
    EKFeatureList list;
    EXPECT_EQ(list.GetHead(), nullptr);
    EXPECT_EQ(list.GetTail(), nullptr);
    // In an empty list both start positions are already past the end, so the usual loops run zero
    // times.
    EXPECT_TRUE(list.IsEOF(list.GetHeadPosition()));
    EXPECT_TRUE(list.IsBOF(list.GetTailPosition()));
    EXPECT_FALSE(list.Add(nullptr));
    EXPECT_TRUE(list.IsEOF(list.AddTail(nullptr)));

    list.Add(Named("a"));
    list.AddTail(Named("b"));
    list.Add(Named("c"));
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetHead()->GetName(), "a");
    EXPECT_EQ(list.GetTail()->GetName(), "c");
    EXPECT_EQ(list.GetAt(1)->GetName(), "b");
    EXPECT_EQ(list.GetAt(3), nullptr);
    EXPECT_EQ(list.GetAt(-1), nullptr);

    std::string backwards;
    // GetPrev returns the feature at pos and then steps pos back, so the end test has to come
    // before each read.
    for (EKFeatureList::POSITION pos = list.GetTailPosition(); !list.IsBOF(pos);)
        backwards += list.GetPrev(pos)->GetName().Str();
    EXPECT_EQ(backwards, "cba");
}

TEST_F(TreeList, AllFeaturesDirectOrBelow)
{
    EKFeatureArray direct;
    m_list.GetAllFeature(direct, false);
    EXPECT_EQ(Names(direct), "a,F1,d");

    EKFeatureArray below;
    // Descending replaces a folder by its contents, so F1 and F2 themselves are missing from the
    // result.
    m_list.GetAllFeature(below, true);
    EXPECT_EQ(Names(below), "a,b,c,d");

    // The list form shares the features.
    EKFeatureList shared;
    m_list.GetAllFeature(shared, true);
    EXPECT_EQ(Names(shared), "a,b,c,d");
    // Index 2 is c, held once by F2's list and once by shared.
    EXPECT_EQ(shared.GetAt(2)->GetRefCount(), 2);

    EKFeatureArray children;
    static_cast<EKFeatureFolder*>(m_list.GetAt(1))->GetFeatureArray(children);
    EXPECT_EQ(Names(children), "b,F2");
}

TEST_F(TreeList, LookupsSearchFolders)
{
    ASSERT_NE(m_list.GetFeatureByID(5), nullptr);
    EXPECT_EQ(m_list.GetFeatureByID(5)->GetName(), "c");
    EXPECT_EQ(m_list.GetFeatureByID(4)->GetName(), "F2");
    EXPECT_EQ(m_list.GetFeatureByID(99), nullptr);
    m_list.GetFeatureByID(5)->SetCustomID(77);
    ASSERT_NE(m_list.GetFeatureByCustomID(77), nullptr);
    EXPECT_EQ(m_list.GetFeatureByCustomID(77)->GetID(), 5);
    EXPECT_EQ(m_list.GetFeatureByCustomID(78), nullptr);
    // Index counts top-level entries, so 2 is d although b and c come before it in the tree.
    EXPECT_EQ(m_list.GetFeatureByIndex(2)->GetName(), "d");
    EXPECT_EQ(m_list.GetFeatureByIndex(3), nullptr);

    // The result follows the order of the requested IDs, not of the tree, and the unknown 42 is
    // skipped without leaving a gap.
    EKArray<int> ids;
    ids.Add(6);
    ids.Add(42);
    ids.Add(3);
    EKFeatureList byIds;
    m_list.GetFeaturesByIDs(byIds, ids);
    EXPECT_EQ(Names(byIds), "d,b");
}

TEST_F(TreeList, RemovalsFindNestedFeaturesButIndexCountsTheTop)
{
    EXPECT_TRUE(m_list.RemoveFeatureByID(5, true));
    EXPECT_EQ(m_list.GetFeatureByID(5), nullptr);
    EXPECT_FALSE(m_list.RemoveFeatureByID(5, true));
    EXPECT_FALSE(m_list.RemoveFeature(nullptr, true));

    // Index 1 is F1, which takes b and F2 with it. Two entries remain, so index 2 is then out of
    // range.
    EXPECT_TRUE(m_list.RemoveFeatureByIndex(1, true));
    EXPECT_EQ(Names(m_list), "a,d");
    EXPECT_FALSE(m_list.RemoveFeatureByIndex(2, true));
}

TEST_F(TreeList, CopiesAreDeep)
{
    EKFeatureList copy(m_list);
    EKFeatureArray original, copied;
    m_list.GetAllFeature(original, true);
    copy.GetAllFeature(copied, true);
    EXPECT_EQ(Names(copied), "a,b,c,d");
    // The pairs include b and c, so the folders' contents must have been copied too.
    for (EKint i = 0; i < copied.GetSize(); ++i)
        EXPECT_NE(copied[i], original[i]);

    EKFeatureList assigned;
    assigned.Add(Named("gone"));
    assigned = m_list;
    EXPECT_EQ(Names(assigned), "a,F1,d");
    EXPECT_NE(assigned.GetHead(), m_list.GetHead());
    // Still 1 after two copies of the list: neither holds a reference to the source's feature.
    EXPECT_EQ(m_list.GetHead()->GetRefCount(), 1);
}
