// The battle's templates are made by tools/make_battle_content.py. A template edited by hand and
// not in the script is lost the next time someone runs it: the script's check mode must find
// every committed file the same as what it would write.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {

TEST(BattleContent, TheCommittedTemplatesAreWhatTheGeneratorWrites) {
    const std::string command = "python3 '" HEXTANKS_SOURCE_DIR "/tools/make_battle_content.py' --check 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status)) << output;
    EXPECT_EQ(WEXITSTATUS(status), 0) << "run tools/make_battle_content.py and commit what it writes, or put "
                                         "the hand edit into the script:\n"
                                      << output;
    EXPECT_EQ(output, "");
}

}  // namespace
