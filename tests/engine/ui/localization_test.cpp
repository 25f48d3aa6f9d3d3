// Localization tables, languages and safe numbered formatting.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/content/Content.h"
#include "engine/system/Log.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/Label.h"
#include "engine/ui/Localization.h"

using engine::ui::Localization;

namespace {

// Checks the static Localization tables from loading to display: CSV, JSON and content-folder
// input, lookup with fallback, language switches, numbered formatting, and labels that retranslate
// themselves. Each test loads its own small tables, picks a language and reads texts back through
// Get. The captured log shows how often a problem is reported.
class LocalizationTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::SetEchoToStderr(false);
        // The tables are static and outlive a test, so without this a key loaded by one test could
        // still answer in the next.
        Localization::Clear();
    }
    engine::testing::LogCapture logs;
};

TEST_F(LocalizationTest, CsvFieldsWithQuotesCommasAndLineBreaks) {
    // The input opens with a UTF-8 byte order mark, which must be skipped or the first header cell
    // would not equal KEY. Rows end in both CRLF and LF, and a doubled quote inside a quoted field
    // stands for one quote.
    ASSERT_TRUE(Localization::LoadCsv(
        "\xEF\xBB\xBFKEY,English,Russian\r\n"
        "Plain,Hello,Privet\r\n"
        "Comma,\"a, b\",x\n"
        "Quote,\"say \"\"hi\"\"\",y\n"
        "Multi,\"line1\nline2\",z\n"
        "OnlyEnglish,Only,\n",
        "t.csv"));
    // No language has been chosen yet, so the first language column is the current one.
    EXPECT_EQ(Localization::Language(), "English");
    EXPECT_EQ(Localization::Get("Plain"), "Hello");
    EXPECT_EQ(Localization::Get("Comma"), "a, b");
    EXPECT_EQ(Localization::Get("Quote"), "say \"hi\"");
    EXPECT_EQ(Localization::Get("Multi"), "line1\nline2");
    ASSERT_TRUE(Localization::SetLanguage("Russian"));
    EXPECT_EQ(Localization::Get("Plain"), "Privet");
    EXPECT_EQ(Localization::Get("OnlyEnglish"), "Only");  // empty cell: the first language
}

TEST_F(LocalizationTest, UnknownKeysReadAsTheKeyAndWarnOnce) {
    Localization::LoadCsv("KEY,English\nA,a\n", "t.csv");
    EXPECT_FALSE(Localization::Exists("Missing"));
    EXPECT_TRUE(Localization::Exists("A"));
    EXPECT_EQ(Localization::Get("Missing"), "Missing");
    EXPECT_EQ(Localization::Get("Missing"), "Missing");
    // Two failed reads of the same key leave one warning, so a text read over and over cannot
    // flood the log.
    EXPECT_EQ(logs.Count(engine::log::Level::Warning), 1u);
}

TEST_F(LocalizationTest, JsonTablesMergeWithCsvByLanguageName) {
    Localization::LoadCsv("KEY,English,Russian\nA,a-en,a-ru\nB,b-en,b-ru\n", "1.csv");
    // Russian is the second language in the CSV but the first here, so columns have to be matched
    // by name, not by position.
    ASSERT_TRUE(Localization::LoadJson(R"({"KEY": ["Russian", "German"], "B": ["b-ru2", "b-de"], "C": ["c-ru", "c-de"]})",
                                       "2.json"));
    // Languages stay in the order first seen: Russian is not repeated and German goes to the end.
    EXPECT_EQ(Localization::KnownLanguages(), (std::vector<std::string>{"English", "Russian", "German"}));
    Localization::SetLanguage("German");
    EXPECT_EQ(Localization::Get("B"), "b-de");
    EXPECT_EQ(Localization::Get("A"), "a-en");  // not in German: the first language of its table
    Localization::SetLanguage("Russian");
    EXPECT_EQ(Localization::Get("B"), "b-ru2");  // the later table wins
    // Malformed tables are refused by return value: here a top-level array instead of an object,
    // next a header whose first cell is not KEY.
    EXPECT_FALSE(Localization::LoadJson("[1,2]", "bad.json"));
    EXPECT_FALSE(Localization::LoadCsv("nokey,English\n", "bad.csv"));
    EXPECT_TRUE(logs.Contains(engine::log::Level::Error, "bad.json"));
}

TEST_F(LocalizationTest, LanguageChangeSignalsOnlyRealChanges) {
    // A header without rows is enough to make its languages selectable.
    Localization::LoadCsv("KEY,English,Russian\n", "t.csv");
    std::vector<std::string> seen;
    auto c = Localization::LanguageChanged().Connect([&](const std::string& l) { seen.push_back(l); });
    Localization::SetLanguage("Russian");
    Localization::SetLanguage("Russian");
    // An unknown name is refused and Russian stays current, so the switch to English below still
    // counts as a change.
    EXPECT_FALSE(Localization::SetLanguage("Klingon"));
    Localization::SetLanguage("English");
    EXPECT_EQ(seen, (std::vector<std::string>{"Russian", "English"}));
    EXPECT_EQ(Localization::Language(), "English");
    EXPECT_FALSE(Localization::SystemLanguage().empty());
    // The signal is static while the handler holds a reference to the local vector, so it must be
    // disconnected before the test returns.
    Localization::LanguageChanged().Disconnect(c);
}

TEST_F(LocalizationTest, FormatNeverReadsPastItsArguments) {
    // Placeholders may repeat and come in any order: {1}{0}{1} with a and b gives bab. An index
    // without an argument stays as written, doubled braces give literal ones, and an index too
    // large for 32 bits must not wrap round to a valid argument.
    struct Case {
        const char* format;
        std::vector<std::string> args;
        const char* out;
    } cases[] = {
        {"{0} has {1} tanks", {"Ann", "3"}, "Ann has 3 tanks"},
        {"{1}{0}{1}", {"a", "b"}, "bab"},
        {"{0} and {1}", {"x"}, "x and {1}"},
        {"{2}", {}, "{2}"},
        {"{{0}} {0}", {"v"}, "{0} v"},
        {"{x} {} {0", {"v"}, "{x} {} {0"},
        {"{99999999999}", {"v"}, "{99999999999}"},
    };
    for (const auto& c : cases) EXPECT_EQ(Localization::Format(c.format, c.args), c.out) << c.format;
    EXPECT_EQ(Localization::FormatArgs("{0}/{1}", 5, "ten"), "5/ten");
}

TEST_F(LocalizationTest, AMissingArgumentIsLoggedOncePerFormat) {
    for (int i = 0; i < 3; ++i) Localization::Format("needs {0} and {1}", {"one"});
    Localization::Format("other {3}", {});
    Localization::Format("fine {0}", {"ok"});
    // Three calls with the first format give one warning, the second format gives another and the
    // complete one none: 1 + 1 + 0 = 2.
    EXPECT_EQ(logs.Count(engine::log::Level::Warning), 2u);
    EXPECT_TRUE(logs.Contains("needs {0} and {1}"));
}

TEST_F(LocalizationTest, LoadsEveryTableOfTheContentFolder) {
    // The process id keeps test runs going on at the same time out of each other's folder.
    auto dir = std::filesystem::temp_directory_path() / ("loc_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "localization");
    // Each temporary stream closes at the end of its statement, so the files are fully written
    // before they are loaded.
    std::ofstream(dir / "localization" / "a.csv") << "KEY,English\nA,from csv\n";
    std::ofstream(dir / "localization" / "b.json") << R"({"KEY": ["English"], "B": ["from json"]})";
    std::ofstream(dir / "localization" / "notes.txt") << "ignored";
    engine::content::Content content(dir);
    EXPECT_TRUE(Localization::LoadFromContent(content));
    EXPECT_EQ(Localization::Get("A"), "from csv");
    EXPECT_EQ(Localization::Get("B"), "from json");
    std::filesystem::remove_all(dir);
}

// A text a window makes in code from a key and a figure follows every change of language; a
// later key or composer on the same label takes its place, so an old text never comes back.
TEST_F(LocalizationTest, AComposedTextFollowsTheLanguageUntilAnotherTakesItsPlace) {
    ASSERT_TRUE(Localization::LoadCsv("KEY,English,German\nDamage,Damage {0},Schaden {0}\nSell,Sell,Verkaufen\n", "t.csv"));
    engine::testing::TestWorld tw;
    auto* label = tw.GetWorld().CreateGameObject("Lbl")->AddComponent<engine::ui::Label>();
    const int figure = 12;
    // The label keeps this function and runs it again on a language change, so it captures the
    // figure by value and calls Get inside, not beforehand.
    engine::ui::ComposeText(label, [figure] { return Localization::FormatArgs(Localization::Get("Damage"), figure); });
    EXPECT_EQ(label->Text(), "Damage 12");
    ASSERT_TRUE(Localization::SetLanguage("German"));
    EXPECT_EQ(label->Text(), "Schaden 12");

    engine::ui::SetKeyText(label, "Sell");
    EXPECT_EQ(label->Text(), "Verkaufen");
    // Had the earlier composer survived, this switch would bring back "Damage 12".
    ASSERT_TRUE(Localization::SetLanguage("English"));
    EXPECT_EQ(label->Text(), "Sell");
    engine::ui::ComposeText(label, [] { return Localization::Get("Sell") + "!"; });
    ASSERT_TRUE(Localization::SetLanguage("German"));
    EXPECT_EQ(label->Text(), "Verkaufen!");
    // All three calls share one Localize component; a second one would also answer language
    // changes and compete for the label's text.
    EXPECT_EQ(label->GetGameObject()->GetComponents<engine::ui::Localize>().size(), 1u);
    Localization::SetLanguage("English");
}

}  // namespace
