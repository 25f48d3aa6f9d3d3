// The battle's templates are made by tools/make_battle_content.py and must be what it writes.
#include "tests/fixtures/GeneratorCheck.h"

TEST(BattleContent, TheCommittedTemplatesAreWhatTheGeneratorWrites) {
    EXPECT_TRUE(generatorcheck::CommittedFilesAreItsOutput("make_battle_content.py"));
}
