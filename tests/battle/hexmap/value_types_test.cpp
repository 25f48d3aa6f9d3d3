/*
 * Pins down the small value types that serve as map keys and shared records: points compared by
 * both coordinates, pairs and triples held by reference and compared by identity, and an integer
 * comparer that acts as both hash and equality of a hash map. The tests share no state and can run
 * in any order. They fix exact results, down to hash codes and printed text, so a change shows
 * here even where ordinary use would still work.
 */
#include <any>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <gtest/gtest.h>

#include "battle/hexmap/IntEqualityComparer.h"
#include "core/Pair.h"
#include "core/Point.h"
#include "core/Triple.h"

namespace {

TEST(Point, EqualityAndTheUnspecifiedSentinel) {
    struct Case {
        Point a, b;
        bool equal;
    };
    // The near misses matter most. (3,7) and (7,3) have the same XOR code, as do the sentinel and
    // the origin, so a comparison that trusted the hash code would take them for equal.
    const std::vector<Case> cases = {
        {Point::Unspecified, Point::Unspecified, true},
        {Point::Unspecified, Point::Zero, false},
        {Point::Unspecified, Point(INT32_MIN, 0), false},
        {Point::Unspecified, Point(0, INT32_MIN), false},
        {Point(-1, 0), Point(0, -1), false},
        {Point(3, 7), Point(7, 3), false},
        {Point(3, 7), Point(3, 7), true},
        {Point(), Point::Zero, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.a.ToString() + " vs " + c.b.ToString());
        EXPECT_EQ(c.a == c.b, c.equal);
        EXPECT_EQ(c.a != c.b, !c.equal);
        EXPECT_EQ(c.a.Equals(c.b), c.equal);
        EXPECT_EQ(c.a.Equals(std::any(c.b)), c.equal);
    }
    // Any cell of a map, corners included, differs from the sentinel.
    for (int x : {0, 1, 29})
        for (int y : {0, 1, 29}) EXPECT_NE(Point(x, y), Point::Unspecified);
    EXPECT_EQ(Point::Unspecified.X, INT32_MIN);
    EXPECT_EQ(Point::Unspecified.Y, INT32_MIN);
}

TEST(Point, EqualsWithAnObjectOfAnotherKind) {
    const Point p(0, 0);
    // An empty any must give false and not throw, as a by-value any_cast to Point would.
    EXPECT_FALSE(p.Equals(std::any()));
    EXPECT_FALSE(p.Equals(std::any(int64_t{0})));  // same bits, different kind
    EXPECT_FALSE(p.Equals(std::any(0)));
    EXPECT_FALSE(p.Equals(std::any(std::string("{X=0,Y=0}"))));
    EXPECT_TRUE(p.Equals(std::any(Point::Zero)));
}

TEST(Point, HashCodeIsXorAndNeverDecidesEquality) {
    // INT32_MIN ^ INT32_MIN is 0, the same code as the origin's, so the coordinates have to tell
    // the two apart.
    EXPECT_EQ(Point::Unspecified.GetHashCode(), 0);
    EXPECT_EQ(Point::Zero.GetHashCode(), 0);
    EXPECT_EQ(Point(5, 9).GetHashCode(), Point(9, 5).GetHashCode());
    EXPECT_EQ(Point(5, 9).GetHashCode(), 5 ^ 9);
    EXPECT_EQ(Point(-1, 0).GetHashCode(), -1);

    // Points with colliding codes stay distinct keys of a hash map.
    std::unordered_map<Point, int> cells;
    cells[Point::Zero] = 1;
    cells[Point::Unspecified] = 2;
    cells[Point(5, 9)] = 3;
    cells[Point(9, 5)] = 4;
    // Overwrites the 4 stored just before, so five writes leave four keys.
    cells[Point(9, 5)] = 5;
    EXPECT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells.at(Point::Zero), 1);
    EXPECT_EQ(cells.at(Point::Unspecified), 2);
    EXPECT_EQ(cells.at(Point(5, 9)), 3);
    EXPECT_EQ(cells.at(Point(9, 5)), 5);

    // The container hash separates a diagonal that the code puts all on 0.
    std::unordered_set<size_t> hashes;
    for (int i = 0; i < 64; ++i) hashes.insert(std::hash<Point>{}(Point(i, i)));
    EXPECT_EQ(hashes.size(), 64u);
}

TEST(Point, Text) {
    const std::vector<std::pair<Point, std::string>> cases = {
        {Point(3, 7), "{X=3,Y=7}"},
        {Point(-1, 0), "{X=-1,Y=0}"},
        {Point::Zero, "{X=0,Y=0}"},
        {Point::Unspecified, "{X=-2147483648,Y=-2147483648}"},
        {Point(INT32_MAX, -5), "{X=2147483647,Y=-5}"},
    };
    for (const auto& [p, text] : cases) EXPECT_EQ(p.ToString(), text);
}

// Offers nothing but ToString, to show that a field held by shared_ptr is printed through it.
struct Marker {
    std::string ToString() const { return "marker"; }
};

TEST(PairAndTriple, TextOfTheirFields) {
    EXPECT_EQ((Pair<Point, int>(Point(3, 7), 2).ToString()), "[{X=3,Y=7} : 2]");
    EXPECT_EQ((Pair<int, int>(-4, 0).ToString()), "[-4 : 0]");
    // A float keeps its short text: 0.1f must not print as 0.100000001.
    EXPECT_EQ((Pair<float, float>(1.5f, 0.1f).ToString()), "[1.5 : 0.1]");
    // A null reference prints as nothing, and 9000000000 needs more than 32 bits to come out
    // whole.
    EXPECT_EQ((Pair<int64_t, std::shared_ptr<Marker>>(9000000000LL, nullptr).ToString()), "[9000000000 : ]");
    EXPECT_EQ((Pair<std::shared_ptr<Marker>, bool>(std::make_shared<Marker>(), true).ToString()), "[marker : True]");
    EXPECT_EQ((Triple<Point, int, int>(Point::Unspecified, 1, 12).ToString()),
              "[{X=-2147483648,Y=-2147483648} : 1 : 12]");
    EXPECT_EQ((Triple<std::string, double, char>("a", 2.0, 'c').ToString()), "[a : 2 : c]");
}

TEST(PairAndTriple, RecordsAreSharedAndComparedByIdentity) {
    PairRef<Point, int> order = MakePair(Point(1, 2), 0);
    PairRef<Point, int> twin = MakePair(Point(1, 2), 0);
    PairRef<Point, int> alias = order;

    EXPECT_NE(order, twin);  // equal fields, different records
    EXPECT_EQ(order, alias);

    std::map<PairRef<Point, int>, int> keys;
    // Keys go by identity too: twin gets its own slot, while alias overwrites the slot of order,
    // turning its 1 into 3.
    keys[order] = 1;
    keys[twin] = 2;
    keys[alias] = 3;
    EXPECT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys.at(order), 3);

    // A change through one holder is seen by all of them.
    alias->Second = 2;
    alias->First.X = 8;
    EXPECT_EQ(order->ToString(), "[{X=8,Y=2} : 2]");
    EXPECT_EQ(twin->ToString(), "[{X=1,Y=2} : 0]");

    TripleRef<Point, int, int> shot = MakeTriple(Point(4, 4), 2, 7);
    TripleRef<Point, int, int> shotTwin = MakeTriple(Point(4, 4), 2, 7);
    EXPECT_NE(shot, shotTwin);
    shot->Third = 8;
    EXPECT_EQ(shot->Third, 8);
    EXPECT_EQ(shotTwin->Third, 7);

    // With copying ruled out at compile time, a change cannot land on a stray copy of a record.
    static_assert(!std::is_copy_constructible_v<Pair<int, int>>);
    static_assert(!std::is_copy_constructible_v<Triple<int, int, int>>);
}

TEST(IntEqualityComparer, EqualityHashAndUseAsMapRules) {
    const IntEqualityComparer& cmp = IntEqualityComparer::Instance;
    EXPECT_EQ(&cmp, &IntEqualityComparer::Instance);
    for (int32_t v : {0, 1, -1, INT32_MIN, INT32_MAX}) {
        EXPECT_EQ(cmp.GetHashCode(v), v);
        EXPECT_TRUE(cmp.Equals(v, v));
        // Flipping the lowest bit gives a different value without overflow, even at both ends of
        // the range: -1 becomes -2.
        EXPECT_FALSE(cmp.Equals(v, v ^ 1));
    }

    // The comparer is passed twice, so it must be callable with one argument as the hash and with
    // two as the equality.
    std::unordered_map<int32_t, int, IntEqualityComparer, IntEqualityComparer> visited(
        16, IntEqualityComparer::Instance, IntEqualityComparer::Instance);
    // -1 comes twice, so six entries make five keys.
    for (int32_t key : {-1, 0, 1, 100000, INT32_MIN, -1}) visited[key] += 1;
    EXPECT_EQ(visited.size(), 5u);
    EXPECT_EQ(visited.at(-1), 2);
    EXPECT_EQ(visited.count(2), 0u);
}

}  // namespace
