// The lobby's windows in every language the settings offer: each text key their templates name
// reads as a text in each of them (a language without its own text falls back to English), every
// window's title and tabs have a row in the table of languages, and a row of that table is either
// the same in every language or has a text in each language the table translates to.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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

// The keys the lobby's windows name: the lobby screen, its windows and the reward window (the
// chat's windows are the chat's own).
std::set<std::string> LobbyWindowKeys() {
    std::vector<fs::path> files{kContent / "templates/GUI/RewardWindow.json"};
    for (const auto& e : fs::directory_iterator(kContent / "templates/GUI/Lobby"))
        if (e.path().extension() == ".json" && !e.path().filename().string().starts_with("Chat")) files.push_back(e.path());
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
