// Every text the battle and the log-in screens show has its row in the table of languages: the
// keys their templates name, the keys their code names (the tutorial's included), and the keys
// made from a family name and a number. A key that only the English table has reads English in
// every language, and one that no table has reaches the screen as the key itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "engine/system/Log.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/Localization.h"
#include "tutorial/TutorialStep.h"

namespace {

namespace fs = std::filesystem;
using engine::ui::Localization;

const fs::path kSource(HEXTANKS_SOURCE_DIR);

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The keys of the UILocalize components in the templates of a folder.
std::set<std::string> KeysOfTemplatesIn(const char* folder) {
    std::set<std::string> keys;
    std::function<void(const nlohmann::json&)> visit = [&](const nlohmann::json& node) {
        for (const auto& c : node.value("components", nlohmann::json::array()))
            if (c.value("type", "") == "UILocalize" && c.contains("fields")) keys.insert(c["fields"].value("key", ""));
        for (const auto& child : node.value("children", nlohmann::json::array())) visit(child);
    };
    for (const auto& e : fs::directory_iterator(kSource / "content/templates/GUI" / folder))
        if (e.path().extension() == ".json") visit(nlohmann::json::parse(ReadAll(e.path())));
    keys.erase("");
    return keys;
}

// The keys a folder's code names: every quoted word some table knows, and every word handed
// straight to a lookup (also both sides of a choice inside it), known or not.
std::set<std::string> KeysNamedInCodeOf(const char* folder) {
    std::set<std::string> keys;
    const std::regex quoted("\"(\\w+)\"");
    // A lookup's first text argument, after other arguments or a condition; a word that a number
    // or a name is added to is a family, not a key.
    const std::regex lookup("(?:Localization::Get|Localized?|WindowKey|SetKeyText)\\(\\s*(?:[^()\";]*[?,]\\s*)?\"(\\w+)\"(?!\\s*\\+)"
                            "(?:\\s*:\\s*\"(\\w+)\"(?!\\s*\\+))?");
    for (const auto& e : fs::recursive_directory_iterator(kSource / folder)) {
        if (e.path().extension() != ".cpp" && e.path().extension() != ".h") continue;
        const std::string code = ReadAll(e.path());
        for (std::sregex_iterator m(code.begin(), code.end(), quoted), end; m != end; ++m)
            if (Localization::Exists((*m)[1].str())) keys.insert((*m)[1]);
        for (std::sregex_iterator m(code.begin(), code.end(), lookup), end; m != end; ++m)
            for (size_t g : {1, 2})
                if ((*m)[g].matched) keys.insert((*m)[g]);
    }
    return keys;
}

// The hints of the tutorial's steps; a kit consumable's hint is named by its slot.
std::set<std::string> KeysOfTheTutorialsSteps() {
    std::set<std::string> keys;
    for (const TutorialStep& step : tutorial::Tutorials()) {
        std::visit([&](const auto& p) {
            if constexpr (requires { p.key.value; }) keys.insert(p.key.value);
        }, step.Params);
        if (const auto* kit = step.As<tutorial::KitConsumeUse>())
            keys.insert("Tutorial_Tooltip_SelectBattleConsume_" + std::to_string(kit->slot.index));
    }
    keys.erase("");
    return keys;
}

// The keys of the English table that match a family of keys made in code.
std::set<std::string> EnglishKeysOf(const std::regex& family) {
    std::set<std::string> keys;
    std::istringstream table(ReadAll(kSource / "content/localization/English.csv"));
    for (std::string line; std::getline(table, line);) {
        const std::string key = line.substr(0, line.find(','));
        if (std::regex_match(key, family)) keys.insert(key);
    }
    return keys;
}

TEST(BattleAndLoginTranslations, EveryTextTheBattleAndTheLogInShowHasARowInTheTableOfLanguages) {
    engine::log::SetEchoToStderr(false);
    engine::testing::TestWorld tw{engine::testing::SourceContentDir()};
    Localization::Clear();
    ASSERT_TRUE(Localization::LoadFromContent(tw.GetContent()));
    const struct {
        const char* what;
        std::set<std::string> keys;
        size_t atLeast;
    } sources[] = {
        {"the battle's templates", KeysOfTemplatesIn("Battlefield"), 20},
        {"the log-in's templates", KeysOfTemplatesIn("Login"), 30},
        {"keys the battle's code names", KeysNamedInCodeOf("battle"), 15},
        {"keys the log-in's code names", KeysNamedInCodeOf("login"), 50},
        {"keys the tutorial's code names", KeysNamedInCodeOf("tutorial"), 8},
        {"hints of the tutorial's steps", KeysOfTheTutorialsSteps(), 20},
        {"texts made from a family and a number",
         EnglishKeysOf(std::regex("(LoadingTip|NotificationText|UnitName|UnitShortName|BattleChatCommand)_\\d+|"
                                  "(PlatformLoginName|CombatResultStatus)_\\w+")),
         70},
    };
    // Only the table of languages, so that a row the English table has does not count.
    Localization::Clear();
    ASSERT_TRUE(Localization::LoadCsv(ReadAll(kSource / "content/localization/Languages.csv"), "Languages.csv"));
    for (const auto& source : sources) {
        EXPECT_GE(source.keys.size(), source.atLeast) << source.what;
        for (const std::string& key : source.keys) EXPECT_TRUE(Localization::Exists(key)) << source.what << ": " << key;
    }
    Localization::Clear();
    ASSERT_TRUE(Localization::LoadFromContent(tw.GetContent()));
}

}  // namespace
