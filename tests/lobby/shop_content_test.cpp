// The shop's templates are made by tools/make_shop_content.py and must be what it writes.
#include "tests/fixtures/GeneratorCheck.h"

TEST(ShopContent, TheCommittedTemplatesAreWhatTheGeneratorWrites) {
    EXPECT_TRUE(generatorcheck::CommittedFilesAreItsOutput("make_shop_content.py"));
}
