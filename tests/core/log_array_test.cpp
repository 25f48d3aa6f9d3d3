/*
 * Checks the text that Log::LogArray and Log::LogArray2D produce for containers, exact to the
 * space. The first test covers lists, nesting and nulls, the second covers flat data cut into
 * rows, and the third covers keyed containers. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <array>
#include <list>
#include <map>
#include <optional>
#include <vector>

#include "core/Log.h"
#include "engine/peer/ParameterMap.h"

namespace {

TEST(LogArray, ListsNestedListsAndNulls) {
    std::vector<int> empty;
    // A null pointer and an unset optional both print as "null", while an empty container prints
    // braces with two spaces between them.
    std::vector<int>* none = nullptr;
    std::vector<std::vector<int>> nested{{1, 2}, {}, {3}};
    std::list<std::array<int, 2>> listOfArrays{{1, 2}, {3, 4}};
    int a = 1;
    std::vector<const int*> withNull{&a, nullptr};
    std::vector<std::optional<std::string>> optionals{"x", std::nullopt};
    std::optional<std::vector<int>> missing;

    EXPECT_EQ(Log::LogArray(std::vector<int>{1, 2, 3}), "{ 1, 2, 3 }");
    EXPECT_EQ(Log::LogArray(empty), "{  }");
    EXPECT_EQ(Log::LogArray(none), "null");
    EXPECT_EQ(Log::LogArray(missing), "null");
    EXPECT_EQ(Log::LogArray(nested), "{ { 1, 2 }, {  }, { 3 } }");
    EXPECT_EQ(Log::LogArray(listOfArrays), "{ { 1, 2 }, { 3, 4 } }");
    EXPECT_EQ(Log::LogArray(withNull), "{ 1, null }");
    EXPECT_EQ(Log::LogArray(optionals), "{ x, null }");
    EXPECT_EQ(Log::LogArray(std::vector<std::string>{"a", "b c"}), "{ a, b c }");
}

TEST(LogArray, TwoDimensionalArraysGoRowByRow) {
    const int cells[] = {1, 2, 3, 4, 5, 6};
    // The second argument is the row length, so six cells give two rows of three here and three
    // rows of two below.
    EXPECT_EQ(Log::LogArray2D(std::span<const int>(cells), 3), "{ { 1, 2, 3 }, { 4, 5, 6 } }");
    EXPECT_EQ(Log::LogArray2D(std::span<const int>(cells), 2), "{ { 1, 2 }, { 3, 4 }, { 5, 6 } }");
    EXPECT_EQ(Log::LogArray2D(std::span<const int>(), 2), "{  }");
}

TEST(LogArray, MapsKeepTheirOrderWithBracedEntries) {
    std::map<std::string, int> two{{"a", 1}, {"b", 2}};
    // Each entry brings its own trailing space, which leaves two spaces before the closing brace.
    EXPECT_EQ(Log::LogArray(two), "{ { a : 1 } { b : 2 }  }");
    EXPECT_EQ(Log::LogArray(std::map<int, int>{}), "{  }");
    engine::peer::ParameterMap params;
    // Key 5 is set before key 1 and printed first, so the output follows insertion, not key order.
    params.Set(5, engine::peer::Value::Int32(7));
    params.Set(1, engine::peer::Value::Null());
    EXPECT_EQ(Log::LogArray(params), "{ { 5 : Int32(7) } { 1 : null }  }");
}

}  // namespace
