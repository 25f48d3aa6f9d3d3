// The lobby's windows in every language the settings offer: each text key their templates name
// reads as a text in each of them (a language without its own text falls back to English), every
// window's title and tabs have a row in the table of languages, every text the lobby, the chat
// and the friends panel show (from a template, named in code, or made from a key and a number)
// has one, and a row of that table is either the same in every language or has a text in each
// language the table translates to.
#include <gtest/gtest.h>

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
        // names; the others (their script has no glyphs in the font) read English throughout.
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
    for (size_t r = 1; r < english.size(); ++r) {
        const std::vector<std::string>& row = english[r];
        if (row.empty() || row[0].empty()) continue;
        auto it = englishOfRow.find(row[0]);
        if (it == englishOfRow.end()) {
            ADD_FAILURE() << row[0] << " (\"" << row[1] << "\") has no row in the table of languages";
        } else {
            EXPECT_EQ(it->second, row[1]) << row[0];
        }
    }
}

TEST_F(LobbyTranslations, ARowIsTheSameInEveryLanguageOrTranslatedIntoEachOne) {
    EXPECT_GE(translated.size(), 7u);
    for (size_t r = 1; r < rows.size(); ++r) {
        const std::vector<std::string>& row = rows[r];
        ASSERT_EQ(row.size(), languages.size() + 1) << row[0];
        bool anyTranslation = false;
        for (size_t col : translated) anyTranslation |= !row[col].empty();
        if (!anyTranslation) continue;  // one text for all, such as a language's own name
        for (size_t col : translated) EXPECT_FALSE(row[col].empty()) << row[0] << " has no " << languages[col - 1];
    }
}

}  // namespace
