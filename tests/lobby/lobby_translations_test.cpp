// The lobby's windows in every language the settings offer: each text key their templates name
// reads as a text in each of them (a language without its own text falls back to English), every
// window's title and tabs have a row in the table of languages, every text the lobby, the chat
// and the friends panel show (from a template, named in code, or made from a key and a number)
// has one, as has every text of the skills, profile, missions, mail and combat results windows,
// and a row of that table is either the same in every language or has a text in each
// language the table translates to.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/system/Log.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/Localization.h"

namespace {

namespace fs = std::filesystem;
using engine::ui::Localization;

const fs::path kContent = fs::path(HEXTANKS_SOURCE_DIR) / "content";

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The table's rows, split as the localization reads CSV (quoted fields, "" for a quote).
std::vector<std::vector<std::string>> CsvRows(const std::string& text) {
    std::vector<std::vector<std::string>> rows(1);
    std::string field;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') field += '"', ++i;
            else if (c == '"') quoted = false;
            else field += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            rows.back().push_back(std::move(field)), field.clear();
        } else if (c == '\n') {
            rows.back().push_back(std::move(field)), field.clear();
            rows.emplace_back();
        } else if (c != '\r') {
            field += c;
        }
    }
    if (!field.empty() || !rows.back().empty()) rows.back().push_back(field);
    if (rows.back().empty()) rows.pop_back();
    return rows;
}

std::set<std::string> TemplateKeys(const std::vector<fs::path>& files);

// The keys the lobby's windows name: the lobby screen, its windows and the reward window (the
// chat's windows are the chat's own).
std::set<std::string> LobbyWindowKeys() {
    std::vector<fs::path> files{kContent / "templates/GUI/RewardWindow.json"};
    for (const auto& e : fs::directory_iterator(kContent / "templates/GUI/Lobby"))
        if (e.path().extension() == ".json" && !e.path().filename().string().starts_with("Chat")) files.push_back(e.path());
    return TemplateKeys(files);
}

// Everything drawn in the lobby's scene from a template: its windows, the chat's, and the shared
// windows it opens (tank info, dialogs, menus, settings, the name change).
std::set<std::string> LobbySceneKeys() {
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(kContent / "templates/GUI/Lobby"))
        if (e.path().extension() == ".json") files.push_back(e.path());
    for (const char* shared : {"RewardWindow", "RewardItem", "TankInfoWindow", "ConfirmWindow", "SellConfirmLine", "ContextMenuItem",
                               "ContextMenuWindow", "SettingsWindow", "ChangeNameWindow", "PlayerInfoPanel", "BuyForMsgLine"})
        files.push_back(kContent / "templates/GUI" / (std::string(shared) + ".json"));
    return TemplateKeys(files);
}

// The keys of the text table that the sources of a folder name in quotes, of the given families.
std::set<std::string> KeysNamedInCode(const char* folder, const std::regex& family) {
    std::set<std::string> keys;
    const std::regex quoted("\"([A-Za-z0-9_]+)\"");
    for (const auto& e : fs::directory_iterator(fs::path(HEXTANKS_SOURCE_DIR) / folder)) {
        const std::string text = Read(e.path());
        for (std::sregex_iterator m(text.begin(), text.end(), quoted), end; m != end; ++m) {
            const std::string key = (*m)[1];
            if (std::regex_match(key, family) && Localization::Exists(key)) keys.insert(key);
        }
    }
    return keys;
}

std::set<std::string> TemplateKeys(const std::vector<fs::path>& files) {
    std::set<std::string> keys;
    for (const fs::path& f : files) {
        std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& n) {
            for (const auto& c : n.value("components", nlohmann::json::array()))
                if (c.value("type", "") == "UILocalize") keys.insert(c["fields"].value("key", ""));
            for (const auto& child : n.value("children", nlohmann::json::array())) walk(child);
        };
        walk(nlohmann::json::parse(Read(f)));
    }
    keys.erase("");
    return keys;
}

class LobbyTranslations : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::SetEchoToStderr(false);
        Localization::Clear();
        ASSERT_TRUE(Localization::LoadFromContent(tw.GetContent()));
        rows = CsvRows(Read(kContent / "localization/Languages.csv"));
        ASSERT_GT(rows.size(), 1u);
        languages.assign(rows[0].begin() + 1, rows[0].end());
        // A language the table translates to has a text of its own somewhere below the language
        // names; one it does not would read English throughout.
        for (size_t col = 2; col <= languages.size(); ++col)
            for (size_t r = 1; r < rows.size(); ++r)
                if (col < rows[r].size() && !rows[r][col].empty()) {
                    translated.insert(col);
                    break;
                }
    }
    void TearDown() override { Localization::SetLanguage("English"); }

    engine::testing::TestWorld tw{engine::testing::SourceContentDir()};
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> languages;
    std::set<size_t> translated;  // columns
};

TEST_F(LobbyTranslations, EveryKeyOfTheLobbysWindowsReadsAsATextInEveryLanguage) {
    const std::set<std::string> keys = LobbyWindowKeys();
    ASSERT_GT(keys.size(), 100u);
    for (const std::string& language : languages) {
        ASSERT_TRUE(Localization::SetLanguage(language)) << language;
        for (const std::string& key : keys) {
            EXPECT_TRUE(Localization::Exists(key) && !Localization::Get(key).empty()) << language << ": " << key;
        }
    }
}

TEST_F(LobbyTranslations, EveryWindowsTitleAndTabsAreInTheTableOfLanguages) {
    std::set<std::string> inTable;
    for (size_t r = 1; r < rows.size(); ++r) inTable.insert(rows[r][0]);
    const std::regex titleOrTab("(_Title|Tab)$");
    size_t checked = 0;
    for (const std::string& key : LobbyWindowKeys()) {
        if (!std::regex_search(key, titleOrTab)) continue;
        ++checked;
        EXPECT_TRUE(inTable.count(key)) << key;
    }
    EXPECT_GT(checked, 15u);
}

TEST_F(LobbyTranslations, EveryTextTheLobbyShowsHasARowInTheTableOfLanguages) {
    std::set<std::string> inTable;
    for (size_t r = 1; r < rows.size(); ++r) inTable.insert(rows[r][0]);
    // Keys made from a family name and a number: every one the text table has.
    auto numbered = [](const std::regex& family) {
        std::set<std::string> keys;
        for (const auto& row : CsvRows(Read(kContent / "localization/English.csv")))
            if (!row.empty() && std::regex_match(row[0], family)) keys.insert(row[0]);
        return keys;
    };
    const std::regex shownByCode("(FriendMenu|ChatMenu|ChatTab|ChatWindow|PlayerState|PlayerPartyState|FriendsPanel|PartyBonus|"
                                 "TankInfo|ShopWindow|ShopBuyWindow|ConsumesWindow)_\\w+");
    // The profile's windows, the skills, the missions, the mail and the combat results.
    const std::regex shownByWindows("(ProfileWindow|PostWindow|ChatPlayer|CombatMission|CombatResult|CombatResultStatus|ChangeNameWindow|"
                                    "IgnoreList|SkillWindow|ResetSkills)_\\w+|timeLeft|SpecialOfferBuyResult");
    const std::vector<fs::path> resultsTemplates{kContent / "templates/GUI/Battlefield/CombatResultWindow.json",
                                                 kContent / "templates/GUI/Battlefield/CombatResultRecord.json"};
    const struct {
        const char* what;
        std::set<std::string> keys;
        size_t atLeast;
    } sources[] = {
        {"the lobby's, the chat's and their shared windows' templates", LobbySceneKeys(), 150},
        {"menus and labels the friends panel names", KeysNamedInCode("friends", shownByCode), 8},
        {"tabs, menus and hints the chat names", KeysNamedInCode("chat", shownByCode), 4},
        {"labels the shop, the kit and the tank cards name", KeysNamedInCode("lobby", shownByCode), 5},
        {"descriptions made from a number", numbered(std::regex("(PassiveAbility|ShopItem|ConsumeName|ConsumeDescription|TankClass)_\\d+")), 50},
        {"the combat results window's templates", TemplateKeys(resultsTemplates), 20},
        {"texts the profile's windows and the mail name", KeysNamedInCode("profile", shownByWindows), 25},
        {"texts the skills window names", KeysNamedInCode("lobby", shownByWindows), 4},
        {"skills, achievements, missions and letters by their number",
         numbered(std::regex("(SkillName|SkillDescription|AchievementName|AchievementDesc|CombatMissionText|CombatMissionCompleteText|"
                             "PostMessage)_\\d+|PostMessage_DLC_\\d+")),
         90},
    };
    for (const auto& source : sources) {
        EXPECT_GE(source.keys.size(), source.atLeast) << source.what;
        for (const std::string& key : source.keys) EXPECT_TRUE(inTable.count(key)) << source.what << ": " << key;
    }
}

// The English table holds every text the client shows, the lobby's and everyone else's; a key
// without a row in the table of languages would read English in every language. A row replaces
// the English one whole, so its English cell must still say what the English table says, or the
// English game would quietly show an older text.
TEST_F(LobbyTranslations, EveryTextOfTheEnglishTableHasARowInTheTableOfLanguagesWithTheSameEnglish) {
    std::map<std::string, std::string> englishOfRow;
    for (size_t r = 1; r < rows.size(); ++r) englishOfRow[rows[r][0]] = rows[r].size() > 1 ? rows[r][1] : "";
    const auto english = CsvRows(Read(kContent / "localization/English.csv"));
    ASSERT_GT(english.size(), 500u);
    std::set<std::string> englishKeys;
    for (size_t r = 1; r < english.size(); ++r) {
        const std::vector<std::string>& row = english[r];
        if (row.empty() || row[0].empty()) continue;
        EXPECT_TRUE(englishKeys.insert(row[0]).second) << row[0] << " has two rows in the English table";
        auto it = englishOfRow.find(row[0]);
        if (it == englishOfRow.end()) {
            ADD_FAILURE() << row[0] << " (\"" << row[1] << "\") has no row in the table of languages";
        } else {
            EXPECT_EQ(it->second, row[1]) << row[0];
        }
    }
}

// Every row is written in Japanese and Chinese (their scripts share no text with English, not even
// a language's own name); the other languages translate a row into each one or leave it to read
// the same everywhere. A translation keeps the English text's placeholders and markup.
TEST_F(LobbyTranslations, ARowIsTheSameInEveryLanguageOrTranslatedIntoEachOne) {
    EXPECT_EQ(translated.size(), languages.size() - 1);
    std::set<size_t> everyRow;
    for (const char* language : {"Japanese", "Chinese"}) {
        auto at = std::find(languages.begin(), languages.end(), language);
        ASSERT_NE(at, languages.end()) << language;
        everyRow.insert(static_cast<size_t>(at - languages.begin()) + 1);
    }
    const std::regex token(R"(\{\d+\}|\[[^\]]*\])");
    auto tokens = [&](const std::string& text) {
        std::multiset<std::string> found;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), token); it != std::sregex_iterator(); ++it)
            found.insert(it->str());
        return found;
    };
    std::set<std::string> keys;
    for (size_t r = 1; r < rows.size(); ++r) {
        const std::vector<std::string>& row = rows[r];
        ASSERT_EQ(row.size(), languages.size() + 1) << row[0];
        // A later row of the same key replaces the earlier one whole.
        EXPECT_TRUE(keys.insert(row[0]).second) << row[0] << " has two rows";
        for (size_t col : everyRow) EXPECT_FALSE(row[col].empty()) << row[0] << " has no " << languages[col - 1];
        bool anyTranslation = false;
        for (size_t col : translated) anyTranslation |= !everyRow.count(col) && !row[col].empty();
        for (size_t col : translated) {
            if (anyTranslation) {
                EXPECT_FALSE(row[col].empty()) << row[0] << " has no " << languages[col - 1];
            }
            if (!row[col].empty()) {
                EXPECT_EQ(tokens(row[col]), tokens(row[1])) << row[0] << " in " << languages[col - 1] << ": " << row[col];
            }
        }
    }
}

}  // namespace
