/*
 * Checks how log text is built from numbered placeholders and which messages reach the log. Format
 * is tested directly on patterns, and the warning and error calls are read back through a
 * LogCapture.
 */
#include "core/Log.h"

#include <gtest/gtest.h>

#include "engine/testing/LogCapture.h"

namespace {

TEST(ClientLog, FormatsNumberedPlaceholders) {
    struct Case {
        const char* pattern;
        std::vector<std::string> args;
        const char* expected;
    };
    // Doubled braces become single ones, and an index past the arguments, such as {2} with one
    // argument, stays in the text as written.
    const Case cases[] = {
        {"Lobby.OnFightRequestResult code={0}", {"7"}, "Lobby.OnFightRequestResult code=7"},
        {"{1}-{0}-{1}", {"a", "b"}, "b-a-b"},
        {"{{ {0} : {1} }} ", {"k", "v"}, "{ k : v } "},
        {"missing {2}", {"a"}, "missing {2}"},
        {"open { brace", {}, "open { brace"},
    };
    for (const auto& c : cases) EXPECT_EQ(Log::Format(c.pattern, c.args), c.expected) << c.pattern;
}

TEST(ClientLog, WarningsRespectPriorityAndErrorsAlwaysWrite) {
    engine::log::SetEchoToStderr(false);
    engine::testing::LogCapture capture;
    Log::warning("plain {0}", 1);
    // The leading 5 is a priority, not an argument for {0}.
    Log::warning(5, "too detailed {0}", 2);
    Log::error("bad {0} {1}", "x", true);
    EXPECT_TRUE(capture.Contains(engine::log::Level::Warning, "plain 1"));
    EXPECT_FALSE(capture.Contains("too detailed"));
    EXPECT_TRUE(capture.Contains(engine::log::Level::Error, "bad x True"));
}

}  // namespace
