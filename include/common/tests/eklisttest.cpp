// EKList: positions, walks both ways, insertion at the ends, removal, copies and checks.
#include <stdexcept>
#include <string>
#include <vector>

#include "containertest.h"
#include "eklist.h"

using EKC::EKList;
typedef EKList<std::string> StringList;

using EK_SUITE(EKListTest) = ContainerTest;

namespace {

// Path and condition text as handed to ExpectReports; a change to the check in the list header has
// to be repeated here.
const char* const kListHeader = "include/common/eklist";
const char* const kPositionCheck = "!(IsEOF(pos) || IsBOF(pos))";

StringList MakeList(const std::vector<std::string>& values)
{
    StringList list;
    for (const std::string& value : values)
        list.AddTail(value);
    return list;
}

// The elements joined by ",", walked forward; a walk that does not stop shows as one step too many.
std::string Forward(StringList& list)
{
    // GetNext returns the element at pos and then advances pos, so one call both extends the text
    // and moves the walk. The step limit keeps a broken link from looping forever.
    std::string text;
    StringList::POSITION pos = list.GetHeadPosition();
    for (EKint steps = 0; !list.IsEOF(pos) && steps <= list.GetCount(); ++steps)
        text += (text.empty() ? "" : ",") + list.GetNext(pos);
    return text;
}

std::string Backward(StringList& list)
{
    // Mirrors Forward with GetPrev, but ends on IsBOF. On an empty list the tail position already
    // counts as BOF, so the loop does not run and the text stays empty.
    std::string text;
    StringList::POSITION pos = list.GetTailPosition();
    for (EKint steps = 0; !list.IsBOF(pos) && steps <= list.GetCount(); ++steps)
        text += (text.empty() ? "" : ",") + list.GetPrev(pos);
    return text;
}

} // namespace

TEST_F(EK_SUITE(EKListTest), NewListPositions)
{
    StringList list;
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_TRUE(list.IsEmpty());
    // Without elements the head position is before the beginning and at the end at once, which is
    // why a walk in either direction stops before its first read.
    const StringList::POSITION head = list.GetHeadPosition();
    EXPECT_TRUE(list.IsEOF(head));
    EXPECT_TRUE(list.IsBOF(head));
    const StringList::POSITION tail = list.GetTailPosition();
    EXPECT_TRUE(list.IsEOF(tail));
    EXPECT_TRUE(tail.bBOF);
    EXPECT_EQ(Forward(list), "");
    EXPECT_EQ(Backward(list), "");
}

TEST_F(EK_SUITE(EKListTest), WalksBothWays)
{
    StringList list = MakeList({"a", "b", "c"});
    EXPECT_EQ(Forward(list), "a,b,c");
    EXPECT_EQ(Backward(list), "c,b,a");

    // The backward walk stops on the first node with the flag set, not on the end node.
    StringList::POSITION pos = list.GetTailPosition();
    // Three calls return "c", "b" and "a". The third finds no earlier node, so it sets bBOF and
    // leaves pos on the node of "a".
    for (int i = 0; i < 3; ++i)
        list.GetPrev(pos);
    EXPECT_TRUE(list.IsBOF(pos));
    EXPECT_TRUE(pos.bBOF);
    EXPECT_FALSE(list.IsEOF(pos));
    EXPECT_EQ(pos.node, list.GetHeadPosition().node);

    // Through the const reference the const overloads of GetHeadPosition and GetNext are used.
    const StringList& constList = list;
    StringList::POSITION constPos = constList.GetHeadPosition();
    EXPECT_EQ(constList.GetNext(constPos), "a");
    EXPECT_EQ(list.GetHead(), "a");
    EXPECT_EQ(list.GetTail(), "c");
}

TEST_F(EK_SUITE(EKListTest), AddedPositionsYieldTheirElement)
{
    StringList list = MakeList({"m"});
    // AddHead and AddTail return the position of the new node with bBOF clear, so it can be passed
    // to GetNext at once. Reading "t" moves tail to the end, as no node follows it.
    StringList::POSITION head = list.AddHead("h");
    StringList::POSITION tail = list.AddTail("t");
    EXPECT_FALSE(head.bBOF);
    EXPECT_FALSE(tail.bBOF);
    EXPECT_EQ(list.GetNext(head), "h");
    EXPECT_EQ(list.GetNext(tail), "t");
    EXPECT_TRUE(list.IsEOF(tail));
    EXPECT_EQ(Forward(list), "h,m,t");
    EXPECT_EQ(list.GetCount(), 3);
}

TEST_F(EK_SUITE(EKListTest), InsertBeforeAndAfter)
{
    enum Where { Head, Second, End };
    struct Case
    {
        Where where;
        bool before;
        std::string after;
    };
    // The end position is valid for inserting, although it holds no element: InsertBefore there
    // appends, and InsertAfter there puts the element in front of "a".
    const Case cases[] = {
        {Head, true, "x,a,b,c"},   {Head, false, "a,x,b,c"},
        {Second, true, "a,x,b,c"}, {Second, false, "a,b,x,c"},
        {End, true, "a,b,c,x"},    {End, false, "x,a,b,c"},  // the end: append / prepend
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "where " << c.where << " before " << c.before);
        StringList list = MakeList({"a", "b", "c"});
        StringList::POSITION pos = list.GetHeadPosition();
        // One GetNext moves pos from "a" to "b". For End, a failed Find supplies the end position.
        if (c.where == Second)
            list.GetNext(pos);
        else if (c.where == End)
            pos = list.Find("absent");
        StringList::POSITION added = c.before ? list.InsertBefore(pos, "x") : list.InsertAfter(pos, "x");
        EXPECT_EQ(Forward(list), c.after);
        // The returned position has to belong to the new node, wherever it was inserted.
        EXPECT_EQ(list.GetNext(added), "x");
        EXPECT_EQ(list.GetCount(), 4);
    }

    StringList empty;
    // The tail position of an empty list is its end position, so this takes the same path as
    // InsertAfter at the end and "only" becomes the single element.
    empty.InsertAfter(empty.GetTailPosition(), "only");
    EXPECT_EQ(Forward(empty), "only");
}

TEST_F(EK_SUITE(EKListTest), FindAndIsExist)
{
    StringList list = MakeList({"a", "dup", "b", "dup"});
    EXPECT_TRUE(list.IsEOF(list.Find("zz")));
    EXPECT_FALSE(list.IsExist("zz"));
    EXPECT_TRUE(list.IsExist("b"));

    // The first duplicate from the head: the one right after "a".
    StringList::POSITION found = list.Find("dup");
    // Walks to the second node by hand and compares node pointers, because the two "dup" values
    // could not be told apart by content.
    StringList::POSITION second = list.GetHeadPosition();
    list.GetNext(second);
    EXPECT_EQ(found.node, second.node);
    EXPECT_FALSE(found.bBOF);

    // Only the node at the position changes; the later "dup" keeps its value.
    list.SetAt(found, "set");
    EXPECT_EQ(Forward(list), "a,set,b,dup");
}

TEST_F(EK_SUITE(EKListTest), Removal)
{
    StringList list = MakeList({"a", "b", "c"});
    StringList::POSITION middle = list.Find("b");
    list.RemoveAt(middle);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(Forward(list), "a,c");
    // Walking back as well shows that "a" and "c" were linked to each other in both directions.
    EXPECT_EQ(Backward(list), "c,a");

    EXPECT_EQ(list.RemoveTail(), "c");
    EXPECT_EQ(Forward(list), "a");
    EXPECT_EQ(list.GetCount(), 1);

    list.RemoveAll();
    EXPECT_TRUE(list.IsEmpty());
    // The emptied list must accept new elements, so RemoveAll has to leave its end node in working
    // order.
    list.AddTail("again");
    EXPECT_EQ(Forward(list), "again");
}

TEST_F(EK_SUITE(EKListTest), CopiesAndMoves)
{
    // The rows cover a target longer than the source, a shorter one, an empty one, and an empty
    // source.
    struct Case
    {
        std::vector<std::string> target;
        std::vector<std::string> source;
    };
    // Assignment reuses, drops or appends nodes as the lengths differ.
    const Case cases[] = {
        {{"x", "y", "z"}, {"a"}},
        {{"x"}, {"a", "b", "c"}},
        {{}, {"a", "b"}},
        {{"x", "y"}, {}},
    };
    for (const Case& c : cases)
    {
        StringList source = MakeList(c.source);
        StringList target = MakeList(c.target);
        target = source;
        EXPECT_EQ(Forward(target), Forward(source));
        // Equal forward text alone would miss a wrong backward link in a reused, dropped or
        // appended node.
        EXPECT_EQ(Backward(target), Backward(source));
        EXPECT_EQ(target.GetCount(), source.GetCount());
    }

    StringList source = MakeList({"a", "b"});
    StringList copy(source);
    // Changing the copy must not show in the source, which proves that they share no nodes.
    copy.AddTail("c");
    EXPECT_EQ(Forward(source), "a,b");
    EXPECT_EQ(Forward(copy), "a,b,c");

    StringList moved(std::move(source));
    EXPECT_EQ(Forward(moved), "a,b");
    EXPECT_TRUE(source.IsEmpty());
    // A moved-from list is empty but still usable, so the move must leave it an end node of its
    // own. The same holds after move assignment below.
    source.AddTail("reused");
    EXPECT_EQ(Forward(source), "reused");

    StringList target = MakeList({"old"});
    target = std::move(moved);
    EXPECT_EQ(Forward(target), "a,b");
    EXPECT_EQ(moved.GetCount(), 0);
    EXPECT_TRUE(moved.IsEOF(moved.GetHeadPosition()));
    moved.AddHead("fresh");
    EXPECT_EQ(Backward(moved), "fresh");

    // Assigning through an alias exercises self-copy and self-move; both must leave the elements
    // in place.
    StringList& same = target;
    target = same;
    EXPECT_EQ(Forward(target), "a,b");
    target = std::move(same);
    EXPECT_EQ(Forward(target), "a,b");
}

// Walking past either end is reported where checks are built in, and never reads the end node.
TEST_F(EK_SUITE(EKListTest), PositionChecks)
{
    StringList list = MakeList({"a", "b"});
    StringList::POSITION pos = list.GetHeadPosition();
    // Two steps consume "a" and "b" and bring pos to the end. Reaching the end is legal and
    // unreported; only a further step is an error.
    list.GetNext(pos);
    list.GetNext(pos);
    ExpectNoReports();
    EXPECT_THROW(list.GetNext(pos), std::out_of_range);
    ExpectReports(kPositionCheck, kListHeader);
    // GetPrev does not step back from the end position to the last element. A backward walk has to
    // start from GetTailPosition.
    EXPECT_THROW(list.GetPrev(pos), std::out_of_range);
    ExpectReports(kPositionCheck, kListHeader);

    // Past the first element the position stays on it.
    pos = list.GetHeadPosition();
    EXPECT_EQ(list.GetPrev(pos), "a");
    ExpectNoReports();
    EXPECT_TRUE(pos.bBOF);
    // The node is still a real one, so this call returns "a" again instead of throwing. The set
    // bBOF flag alone triggers the report.
    EXPECT_EQ(list.GetPrev(pos), "a");
    ExpectReports(kPositionCheck, kListHeader);
    EXPECT_TRUE(pos.bBOF);

    // Removing at the end position leaves the list intact.
    StringList::POSITION end = list.Find("absent");
    // RemoveAt reports the end position but does not throw, unlike GetNext and GetPrev there.
    list.RemoveAt(end);
    ExpectReports(kPositionCheck, kListHeader);
    // Writing at the end position is dropped, so "ignored" appears in neither walk.
    list.SetAt(end, "ignored");
    EXPECT_EQ(Forward(list), "a,b");
    EXPECT_EQ(Backward(list), "b,a");
}

TEST_F(EK_SUITE(EKListTest), EmptyListChecks)
{
    StringList list;
    EXPECT_THROW(list.GetTail(), std::out_of_range);
    ExpectReports("!IsEmpty()", kListHeader);
    EXPECT_THROW(list.RemoveTail(), std::out_of_range);
    ExpectReports("!IsEmpty()", kListHeader);
    // GetHead throws like the two calls before it, but without a report.
    EXPECT_THROW(list.GetHead(), std::out_of_range);
    ExpectNoReports();
    // The failed RemoveTail must not have lowered the count below zero, and the list has to work
    // normally afterwards.
    EXPECT_EQ(list.GetCount(), 0);
    list.AddTail("a");
    EXPECT_EQ(list.RemoveTail(), "a");
}
