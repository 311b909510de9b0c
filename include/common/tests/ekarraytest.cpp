// EKArray: growth, removal, index checks, copies and moves.
#include <climits>
#include <stdexcept>
#include <string>
#include <vector>

#include "containerprobe.h"
#include "containertest.h"
#include "ekarray.h"

using EKC::EKArray;

using EK_SUITE(EKArrayTest) = ContainerTest;

namespace {

// ExpectReports takes this path together with a condition text, so both strings have to be kept in
// step with the check in the header they name.
const char* const kArrayHeader = "include/common/ekarray";
const char* const kIndexCheck = "nIndex>=0 && nIndex<(EKint)m_array.size()";

// An int array with the given capacity, size (elements 0, 1, 2 …) and grow-by step.
EKArray<int> MakeArray(size_t capacity, int size, EKint step)
{
    // The elements go straight into the inner vector, with room reserved first and the step set
    // last, so neither Add nor the step takes part in the setup.
    EKArray<int> array;
    array.Inner().reserve(capacity);
    for (int i = 0; i < size; ++i)
        array.Inner().push_back(i);
    array.m_nGrowBy = step;
    return array;
}

} // namespace

TEST_F(EK_SUITE(EKArrayTest), SetSizeGrowsCapacityByRoundedStep)
{
    struct Case
    {
        size_t capacity;
        int size;
        EKint step;
        EKint newSize;
        size_t expectedCapacity;
    };
    // A size above the capacity grows it to capacity + (newSize / step + 1) * step, counted from
    // the old capacity and not from the size. For capacity 2, step 4 and newSize 10 that is 2 + (2
    // + 1) * 4 = 14. A newSize within the capacity leaves it alone.
    const Case cases[] = {
        {2, 0, 4, 8, 14},   // 2 + (8 rounded strictly above to 12)
        {2, 0, 4, 10, 14},  // 2 + 12
        {2, 1, 4, 4, 10},   // a multiple of the step still rounds up: 2 + 8
        {2, 2, 4, 2, 2},    // not above the capacity: no reserve
        {10, 5, 4, 3, 10},  // shrinking only resizes
        {2, 0, 3, 5, 8},    // 2 + 6
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "capacity " << c.capacity << " step " << c.step
                                        << " SetSize(" << c.newSize << ")");
        EKArray<int> array = MakeArray(c.capacity, c.size, c.step);
        // The expected numbers rest on the starting capacity. reserve may give more than asked
        // for, and a copy made on return could drop the spare room, so the case stops here if it
        // differs.
        ASSERT_EQ(array.Inner().capacity(), c.capacity);
        array.SetSize(c.newSize);
        EXPECT_EQ(array.GetSize(), c.newSize);
        EXPECT_EQ(array.Inner().capacity(), c.expectedCapacity);
        // Indexes below the old size keep the value i stored by MakeArray, and the added ones are
        // value-initialised to 0. The shrink from 5 to 3 therefore reads 0, 1, 2.
        for (EKint i = 0; i < c.newSize; ++i)
            EXPECT_EQ(array[i], i < c.size ? i : 0) << "element " << i;
    }
}

TEST_F(EK_SUITE(EKArrayTest), AddGrowsFullArrayByStep)
{
    struct Case
    {
        size_t capacity;
        int size;
        EKint step;
        size_t expectedCapacity;  // 0: whatever a plain vector would choose
    };
    // Unlike SetSize, Add grows by exactly one step, and only when the array is full: 8 + 4 = 12,
    // and 0 + 1 = 1 for an array without storage.
    const Case cases[] = {
        {8, 8, 4, 12},
        {8, 3, 4, 8},   // room left: no reserve
        {8, 8, 0, 0},   // step 0 leaves growth to the vector
        {0, 0, 1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "capacity " << c.capacity << " size " << c.size
                                        << " step " << c.step);
        EKArray<int> array = MakeArray(c.capacity, c.size, c.step);
        // Add returns the index of the new element, which equals the size before the call.
        EXPECT_EQ(array.Add(99), c.size);
        EXPECT_EQ(array.GetSize(), c.size + 1);
        EXPECT_EQ(array[c.size], 99);
        size_t expected = c.expectedCapacity;
        if (expected == 0)
        {
            // Builds a full vector of the same size and appends once, so the expected capacity
            // follows the growth rule of the standard library in use. A library that doubles gives
            // 16 for 8 elements. Without shrink_to_fit the vector might start with spare room and
            // not grow.
            std::vector<int> plain(c.size);
            plain.shrink_to_fit();
            plain.push_back(99);
            expected = plain.capacity();
        }
        EXPECT_EQ(array.Inner().capacity(), expected);
    }
}

// Growing by the step moves the storage; appending one of the array's own elements must survive it.
TEST_F(EK_SUITE(EKArrayTest), AddOwnElementWhileGrowing)
{
    EKArray<std::string> array;
    array.m_nGrowBy = 2;
    array.Inner().reserve(2);
    // 100 characters do not fit the in-object buffer of common std::string implementations, so the
    // text lies on the heap and a read from a released element would show.
    array.Add(std::string(100, 'a'));
    array.Add(std::string(100, 'b'));
    ASSERT_EQ(array.Inner().capacity(), 2u);
    // array[0] is a reference into the storage that this call replaces while growing from 2 to 2 +
    // 2 = 4, so its value has to be taken before the old storage goes.
    EXPECT_EQ(array.Add(array[0]), 2);
    EXPECT_EQ(array.Inner().capacity(), 4u);
    EXPECT_EQ(array[2], std::string(100, 'a'));
}

TEST_F(EK_SUITE(EKArrayTest), ShrinkThenFreeExtra)
{
    EKArray<std::string> array;
    array.SetSize(6);
    EXPECT_EQ(array[5], "");
    // The capacity after SetSize(6) depends on the default step, so it is recorded rather than
    // written as a number. Shrinking must keep it; only FreeExtra cuts it to the size.
    const size_t capacity = array.Inner().capacity();
    array.SetSize(2);
    EXPECT_EQ(array.GetSize(), 2);
    EXPECT_EQ(array.Inner().capacity(), capacity);
    array.FreeExtra();
    EXPECT_EQ(array.Inner().capacity(), 2u);

    // A full array keeps its storage.
    const std::string* data = array.GetData();
    // With size and capacity both 2 there is nothing to free. An unchanged address shows that no
    // reallocation took place, which would have invalidated pointers to the elements.
    array.FreeExtra();
    EXPECT_EQ(array.GetData(), data);

    // RemoveAll also gives the storage back, whereas SetSize to a smaller size keeps it.
    array.RemoveAll();
    EXPECT_EQ(array.GetSize(), 0);
    EXPECT_EQ(array.Inner().capacity(), 0u);
}

TEST_F(EK_SUITE(EKArrayTest), GetDataIsNullOnlyWhenEmpty)
{
    EKArray<int> array;
    EXPECT_EQ(array.GetData(), nullptr);
    array.Add(7);
    EXPECT_EQ(array.GetData(), &array[0]);
}

TEST_F(EK_SUITE(EKArrayTest), RemoveAtTable)
{
    struct Case
    {
        std::string before;
        EKint index;
        EKint count;
        EKint removed;
        std::string after;
    };
    // The return value is the number of elements really removed, cut to what follows the index:
    // from index 2 of "abcde" a count of 100 removes 3. In the INT_MAX row index + count would
    // overflow an int, and the result has to be the 2 elements left. Counts of zero or less, and
    // an index at the end, remove nothing.
    const Case cases[] = {
        {"abcde", 1, 0, 0, "abcde"},
        {"abcde", 1, -2, 0, "abcde"},
        {"abcde", 5, 1, 0, "abcde"},
        {"abcde", 2, 100, 3, "ab"},
        {"abcd", 0, 2, 2, "cd"},
        {"abcde", 1, 2, 2, "ade"},
        {"abcde", 4, 1, 1, "abcd"},
        {"abcde", 3, INT_MAX, 2, "abc"},
        {"abcde", -1, 2, 0, "abcde"},  // negative index: nothing removed
        {"", 0, 1, 0, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.before << ".RemoveAt(" << c.index << ", " << c.count
                                        << ")");
        EKArray<char> array;
        for (char ch : c.before)
            array.Add(ch);
        // Taken after the Add calls, since these may grow the storage; a removal must not change
        // it.
        const size_t capacity = array.Inner().capacity();
        EXPECT_EQ(array.RemoveAt(c.index, c.count), c.removed);
        EXPECT_EQ(std::string(array.Inner().begin(), array.Inner().end()), c.after);
        EXPECT_EQ(array.Inner().capacity(), capacity);
    }
}

// The checked accessors report a bad index once, then the vector's range guard throws.
TEST_F(EK_SUITE(EKArrayTest), BadIndexReportsOnceThenThrows)
{
    EKArray<int> array = MakeArray(4, 3, 0);
    const EKArray<int>& constArray = array;
    // The indexes are the nearest one below the range, the first one past the 3 elements, and the
    // extreme negative value.
    for (EKint index : {-1, 3, INT_MIN})
    {
        SCOPED_TRACE(testing::Message() << "index " << index);
        EXPECT_THROW(array[index], std::out_of_range);
        // The reports are checked after each single access, because ExpectNoReports at the end of
        // the pass counts on the earlier ones having been taken.
        ExpectReports(kIndexCheck, kArrayHeader);
        EXPECT_THROW(constArray[index], std::out_of_range);
        ExpectReports(kIndexCheck, kArrayHeader);
        EXPECT_THROW(array.GetAt(index), std::out_of_range);
        ExpectReports(kIndexCheck, kArrayHeader);

        // The unchecked accessors only throw.
        EXPECT_THROW(array.ElementAt(index), std::out_of_range);
        EXPECT_THROW(array.SetAt(index, 5), std::out_of_range);
        ExpectNoReports();
    }
    // The rejected SetAt calls must not have written their 5 anywhere.
    EXPECT_EQ(array.Inner(), (std::vector<int>{0, 1, 2}));

    // In range nothing is reported.
    array[2] = 20;
    array.SetAt(1, 10);
    array.ElementAt(0) = -1;
    // The sum reads back all three writes, each made through a different accessor: 20 + 10 - 1 =
    // 29.
    EXPECT_EQ(array.GetAt(2) + constArray[1] + array[0], 29);
}

TEST_F(EK_SUITE(EKArrayTest), NegativeSetSizeReportsThenThrows)
{
    EKArray<int> array = MakeArray(4, 3, 2);
    // Converted to size_t, -1 is larger than any vector's max_size, the case in which std::vector
    // throws length_error. The step of 2 must not lead to a reserve first, so elements and
    // capacity stay as they were.
    EXPECT_THROW(array.SetSize(-1), std::length_error);
    ExpectReports("nNewSize>=0", kArrayHeader);
    EXPECT_EQ(array.Inner(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(array.Inner().capacity(), 4u);
}

// A library built without checks keeps its own copies: the checked binary's never replace them.
TEST_F(EK_SUITE(EKArrayTest), UncheckedLibraryReportsNothing)
{
    // An opaque member pointer keeps an out-of-line checked copy in this binary, one the library
    // would bind to if instantiations were shared across shared objects.
    int& (EKArray<int>::*volatile index)(EKint) = &EKArray<int>::operator[];
    EKArray<int> array = MakeArray(1, 1, 0);
    // The pointer is volatile, so the compiler cannot assume its target and inline the call. The
    // report proves that this binary's copy is the checked one.
    EXPECT_THROW((array.*index)(-1), std::out_of_range);
    ExpectReports(kIndexCheck, kArrayHeader);

    // The probe has to hit the range guard too, but silently. A report here would mean that the
    // checked operator[] from above had been bound in its place.
    EXPECT_TRUE(ContainerProbe::IndexMinusOneThrows());
    ExpectNoReports();
}

TEST_F(EK_SUITE(EKArrayTest), CopiesAndMovesCarryTheStep)
{
    EKArray<std::string> source;
    source.m_nGrowBy = 3;
    source.Add("a");
    source.Add("b");

    EKArray<std::string> copy(source);
    EXPECT_EQ(copy.Inner(), source.Inner());
    EXPECT_EQ(copy.m_nGrowBy, 3);

    EKArray<std::string> assigned;
    // The old element makes sure that assignment replaces the contents instead of appending to
    // them.
    assigned.Add("x");
    assigned = source;
    EXPECT_EQ(assigned.Inner(), source.Inner());
    EXPECT_EQ(assigned.m_nGrowBy, 3);

    EKArray<std::string> copied;
    copied.Copy(source);
    EXPECT_EQ(copied.Inner(), source.Inner());
    EXPECT_EQ(copied.m_nGrowBy, 3);

    EKArray<std::string> moved(std::move(source));
    EXPECT_EQ(moved.Inner(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(moved.m_nGrowBy, 3);
    // A move empties the source but only copies the step, so the source goes on growing in the
    // same way when it is filled again.
    EXPECT_EQ(source.GetSize(), 0);
    EXPECT_EQ(source.m_nGrowBy, 3);

    EKArray<std::string> target;
    target.Add("old");
    target = std::move(moved);
    EXPECT_EQ(target.Inner(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(target.m_nGrowBy, 3);
    EXPECT_EQ(moved.GetSize(), 0);
    // Capacity 0 shows that the target's old storage was released and not swapped into the source.
    EXPECT_EQ(moved.Inner().capacity(), 0u);
    EXPECT_EQ(moved.m_nGrowBy, 3);
}

TEST_F(EK_SUITE(EKArrayTest), SelfAssignmentKeepsElements)
{
    EKArray<std::string> array;
    array.Add("a");
    array.Add("b");
    // The alias lets the array be assigned to itself without the statement saying so. Clearing the
    // target before reading the source would lose the elements, and std::vector itself promises no
    // particular contents after a self-move.
    EKArray<std::string>& same = array;
    array = same;
    EXPECT_EQ(array.Inner(), (std::vector<std::string>{"a", "b"}));
    array.Copy(same);
    EXPECT_EQ(array.Inner(), (std::vector<std::string>{"a", "b"}));
    array = std::move(same);
    EXPECT_EQ(array.Inner(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(EK_SUITE(EKArrayTest), SortUsesPredicate)
{
    EKArray<int> array;
    for (int v : {3, 1, 2})
        array.Add(v);
    // The predicate tells whether a goes before b, as for std::sort, so swapping the comparison
    // reverses the order.
    array.Sort([](const int& a, const int& b) { return a < b; });
    EXPECT_EQ(array.Inner(), (std::vector<int>{1, 2, 3}));
    array.Sort([](const int& a, const int& b) { return a > b; });
    EXPECT_EQ(array.Inner(), (std::vector<int>{3, 2, 1}));
}
