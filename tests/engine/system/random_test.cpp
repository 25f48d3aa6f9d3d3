/*
 * Tests two separate sources of randomness behind Random: a generator restarted by Seed, used by
 * Value and Range, and a second one for bytes, hex text and UUIDs that Seed does not influence.
 * The generator's state is shared, so each test of numbers seeds it first and gets the same draws
 * on each run.
 */
#include "engine/system/Random.h"

#include <climits>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using engine::Random;

namespace {

// Reseeds before drawing, so the result depends only on the arguments and not on earlier draws.
std::vector<int> Draw(uint64_t seed, int n) {
    Random::Seed(seed);
    std::vector<int> out;
    for (int i = 0; i < n; ++i) out.push_back(Random::Range(0, 1000));
    return out;
}

TEST(Random, SeedGivesARepeatableSequence) {
    EXPECT_EQ(Draw(42, 50), Draw(42, 50));
    EXPECT_NE(Draw(42, 50), Draw(43, 50));

    // Value and the float Range draw from the same seeded state, so replaying the calls in the
    // same order gives bit-identical floats and exact comparison works.
    Random::Seed(7);
    const float a = Random::Value();
    const float b = Random::Range(-5.0f, 5.0f);
    Random::Seed(7);
    EXPECT_EQ(Random::Value(), a);
    EXPECT_EQ(Random::Range(-5.0f, 5.0f), b);
}

TEST(Random, RangesStayInsideTheirBounds) {
    Random::Seed(1);
    struct Case {
        int min, maxExclusive;
    };
    // INT_MIN to INT_MAX spans 2^32 - 1 values, more than an int can hold, so the width must be
    // computed in a wider or unsigned type. The last case has a single possible result, INT_MAX -
    // 1.
    for (const Case c : {Case{0, 1}, Case{0, 2}, Case{-3, 3}, Case{INT_MIN, INT_MAX}, Case{INT_MAX - 1, INT_MAX}}) {
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            const int v = Random::Range(c.min, c.maxExclusive);
            ASSERT_GE(v, c.min);
            ASSERT_LT(v, c.maxExclusive);
            seen.insert(v);
        }
        // Small ranges are covered completely.
        if (static_cast<long long>(c.maxExclusive) - c.min <= 6) {
            // With at most 6 possible values, 2000 draws should hit them all; {-3, 3} must yield 6
            // distinct numbers.
            EXPECT_EQ(static_cast<long long>(seen.size()), static_cast<long long>(c.maxExclusive) - c.min);
        }
    }
    // An empty or reversed range answers its minimum.
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(5, 2), 5);

    // Each starts at the opposite end, so the first draw replaces both or sits on the limit.
    float lowest = 1, highest = 0;
    for (int i = 0; i < 20000; ++i) {
        const float v = Random::Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LT(v, 1.0f);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
        const float r = Random::Range(2.0f, 3.0f);
        ASSERT_GE(r, 2.0f);
        // The float range may include its upper end, unlike Value and the integer Range.
        ASSERT_LE(r, 3.0f);
    }
    EXPECT_LT(lowest, 0.01f);
    EXPECT_GT(highest, 0.99f);
}

// A rough uniformity check: with 60000 draws over 6 values each bucket is near 10000. The bounds
// are some 10 standard deviations wide, so only a broken reduction fails.
TEST(Random, IntegerRangeIsUnbiased) {
    Random::Seed(99);
    int buckets[6] = {};
    for (int i = 0; i < 60000; ++i) ++buckets[Random::Range(0, 6)];
    for (int count : buckets) {
        EXPECT_GT(count, 9000);
        EXPECT_LT(count, 11000);
    }
}

TEST(Random, CryptographicIdentifiers) {
    EXPECT_EQ(Random::RandomBytes(0).size(), 0u);
    EXPECT_EQ(Random::RandomBytes(33).size(), 33u);
    EXPECT_NE(Random::RandomBytes(16), Random::RandomBytes(16));

    const std::string hex = Random::RandomHex(8);
    // Each byte becomes two digits, so 8 bytes give 16.
    ASSERT_EQ(hex.size(), 16u);
    EXPECT_EQ(hex.find_first_not_of("0123456789abcdef"), std::string::npos);

    // The seedable generator does not drive identifiers: reseeding does not repeat them.
    Random::Seed(5);
    const std::string first = Random::NewUuid();
    Random::Seed(5);
    const std::string second = Random::NewUuid();
    EXPECT_NE(first, second);
    for (const std::string& id : {first, second}) {
        ASSERT_EQ(id.size(), 36u) << id;
        for (size_t dash : {8u, 13u, 18u, 23u}) EXPECT_EQ(id[dash], '-') << id;
        // In the 8-4-4-4-12 layout, index 14 holds the version, 4 for random UUIDs. Index 19 holds
        // the variant, whose top bits are 10, leaving 8, 9, a or b.
        EXPECT_EQ(id[14], '4') << id;
        EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos) << id;
    }
}

}  // namespace
