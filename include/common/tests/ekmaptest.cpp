// EKMap: insertion forms, lookups, removal, ordered walks, copies and the walk check.
#include <functional>
#include <string>

#include "containertest.h"
#include "ekmap.h"

using EKC::EKMap;
typedef EKMap<std::string, std::string> StringMap;

using EK_SUITE(EKMapTest) = ContainerTest;

namespace {

// "key=value" pairs joined by ",", in walk order.
template <class Map>
std::string Walk(const Map& map)
{
    std::string text;
    typename Map::POSITION pos = map.GetStartPosition();
    // GetNextAssoc fills key and value and then advances pos, so the loop needs no step of its
    // own.
    while (!map.IsEOF(pos))
    {
        // Declared inside the loop so that an output left unwritten shows as empty text, not as
        // the previous entry.
        std::string key, value;
        map.GetNextAssoc(pos, key, value);
        text += (text.empty() ? "" : ",") + key + "=" + value;
    }
    return text;
}

} // namespace

TEST_F(EK_SUITE(EKMapTest), IndexAddsValueInitialisedValue)
{
    EKMap<int, int*> pointers;
    // Merely reading a missing key through operator[] inserts it, with a null pointer, 0 or an
    // empty string as its value. Use Lookup to test for a key without changing the map.
    EXPECT_EQ(pointers[5], nullptr);
    EXPECT_EQ(pointers.GetCount(), 1);

    EKMap<unsigned char, int> numbers;
    numbers[1] = 10;
    EXPECT_EQ(numbers[2], 0);
    EXPECT_EQ(numbers.GetCount(), 2);
    // Key 1 exists already, so this read returns the stored 10 and the count stays 2.
    EXPECT_EQ(numbers[1], 10);
    EXPECT_EQ(numbers.GetCount(), 2);

    StringMap strings;
    EXPECT_EQ(strings["k"], "");
    EXPECT_EQ(strings.GetCount(), 1);
}

TEST_F(EK_SUITE(EKMapTest), SetAtOverwrites)
{
    StringMap map;
    map.SetAt("k", "first");
    // An existing key has its value replaced, whereas std::map::insert would have kept "first".
    map.SetAt("k", "second");
    EXPECT_EQ(map.GetCount(), 1);
    EXPECT_EQ(Walk(map), "k=second");
}

TEST_F(EK_SUITE(EKMapTest), LookupForms)
{
    StringMap map;
    map.SetAt("present", "value");

    // The preset text tells an output left alone from one that was cleared: a failed lookup must
    // not touch it.
    std::string out = "untouched";
    EXPECT_FALSE(map.Lookup("absent", out));
    EXPECT_EQ(out, "untouched");
    EXPECT_EQ(map.Lookup("absent"), nullptr);

    EXPECT_TRUE(map.Lookup("present", out));
    EXPECT_EQ(out, "value");
    const std::string* stored = map.Lookup("present");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(*stored, "value");
    // The pointer leads to the value inside the map and not to a copy. Indexing adds nothing here
    // because the key exists, and the count of 1 also shows that the failed lookups for "absent"
    // inserted nothing.
    EXPECT_EQ(stored, &map["present"]);
    EXPECT_EQ(map.GetCount(), 1);
}

TEST_F(EK_SUITE(EKMapTest), RemoveKey)
{
    StringMap map;
    map.SetAt("a", "1");
    map.SetAt("b", "2");
    EXPECT_FALSE(map.RemoveKey("zz"));
    EXPECT_EQ(map.GetCount(), 2);
    EXPECT_TRUE(map.RemoveKey("a"));
    EXPECT_EQ(map.GetCount(), 1);
    // The result tells whether an entry was really removed, so a second removal of the same key
    // returns false.
    EXPECT_FALSE(map.RemoveKey("a"));
    EXPECT_EQ(Walk(map), "b=2");
    map.RemoveAll();
    EXPECT_EQ(map.GetCount(), 0);
    EXPECT_TRUE(map.IsEOF(map.GetStartPosition()));
}

TEST_F(EK_SUITE(EKMapTest), WalkIsInKeyOrder)
{
    StringMap map;
    EXPECT_TRUE(map.IsEOF(map.GetStartPosition()));
    map.SetAt("b", "2");
    map.SetAt("a", "1");
    map.SetAt("c", "3");
    EXPECT_EQ(Walk(map), "a=1,b=2,c=3");

    // The third template argument orders the keys. They are added as b, a, c, which matches
    // neither expected walk, so insertion order could not pass for sorting.
    EKMap<std::string, std::string, std::greater<std::string>> reversed;
    reversed.SetAt("b", "2");
    reversed.SetAt("a", "1");
    reversed.SetAt("c", "3");
    EXPECT_EQ(Walk(reversed), "c=3,b=2,a=1");
}

// Walking past the end is reported where checks are built in and never reads the end.
TEST_F(EK_SUITE(EKMapTest), NextAssocAtEndLeavesOutputs)
{
    StringMap map;
    map.SetAt("a", "1");
    StringMap::POSITION pos = map.GetStartPosition();
    std::string key, value;
    map.GetNextAssoc(pos, key, value);
    ExpectNoReports();
    ASSERT_TRUE(map.IsEOF(pos));
    // At the end the call reports and returns without throwing. Outputs and position stay
    // unchanged, so a caller that ignores IsEOF would see the last entry again.
    map.GetNextAssoc(pos, key, value);
    ExpectReports("!IsEOF(rNextPosition)", "include/common/ekmap");
    EXPECT_EQ(key, "a");
    EXPECT_EQ(value, "1");
    EXPECT_TRUE(map.IsEOF(pos));
}

TEST_F(EK_SUITE(EKMapTest), CopiesAndMoves)
{
    StringMap source;
    source.SetAt("a", "1");
    source.SetAt("b", "2");

    StringMap copy(source);
    copy.SetAt("c", "3");
    EXPECT_EQ(Walk(source), "a=1,b=2");
    EXPECT_EQ(Walk(copy), "a=1,b=2,c=3");

    StringMap assigned;
    // The "old" entry must vanish, since assignment replaces the contents and does not merge them.
    assigned.SetAt("old", "x");
    assigned = source;
    EXPECT_EQ(Walk(assigned), "a=1,b=2");

    StringMap moved(std::move(source));
    EXPECT_EQ(Walk(moved), "a=1,b=2");
    EXPECT_EQ(source.GetCount(), 0);
    // A moved-from map is empty and can be filled again.
    source.SetAt("z", "9");
    EXPECT_EQ(Walk(source), "z=9");

    StringMap target;
    target.SetAt("old", "x");
    target = std::move(moved);
    EXPECT_EQ(Walk(target), "a=1,b=2");
    EXPECT_EQ(moved.GetCount(), 0);
    EXPECT_TRUE(moved.IsEOF(moved.GetStartPosition()));

    // Self-copy and self-move through an alias must keep both entries.
    StringMap& same = target;
    target = same;
    EXPECT_EQ(Walk(target), "a=1,b=2");
    target = std::move(same);
    EXPECT_EQ(Walk(target), "a=1,b=2");
}
