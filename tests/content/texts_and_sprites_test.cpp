// Every text key and every sprite the client asks for exists: the keys and sprites the templates
// name, the literal keys and sprite names of the code, and the names the code makes from tables
// (the consumables' icons, the avatars, the hit texts of the battle).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "core/ConsumeInfo.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/Localization.h"

namespace {

namespace fs = std::filesystem;
using engine::ui::Localization;

const fs::path kSource = HEXTANKS_SOURCE_DIR;
const fs::path kContent = kSource / "content";

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Sprite names by atlas, from the skin's atlas files.
std::map<std::string, std::set<std::string>> Atlases() {
    std::map<std::string, std::set<std::string>> out;
    for (const auto& e : fs::directory_iterator(kContent / "skin")) {
        if (e.path().extension() != ".json") continue;
        const nlohmann::json doc = nlohmann::json::parse(Read(e.path()));
        auto& names = out[e.path().stem().string()];
        if (doc.contains("sprites"))
            for (const auto& [name, value] : doc["sprites"].items()) names.insert(name);
    }
    return out;
}

class TextsAndSprites : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::SetEchoToStderr(false);
        Localization::Clear();
        ASSERT_TRUE(Localization::LoadFromContent(tw.GetContent()));
        ASSERT_TRUE(Localization::SetLanguage("English"));
    }
    bool HasSprite(const std::string& atlas, const std::string& name) const {
        auto it = atlases.find(atlas);
        return it != atlases.end() && it->second.count(name) != 0;
    }
    engine::testing::TestWorld tw{engine::testing::SourceContentDir()};
    std::map<std::string, std::set<std::string>> atlases = Atlases();
};

// Walks every template's objects with the file they come from.
template <typename F>
void EachTemplateObject(F visit) {
    for (const auto& e : fs::recursive_directory_iterator(kContent / "templates")) {
        if (e.path().extension() != ".json") continue;
        const nlohmann::json doc = nlohmann::json::parse(Read(e.path()));
        std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& n) {
            visit(fs::relative(e.path(), kContent).string(), n);
            if (n.contains("children"))
                for (const auto& c : n["children"]) walk(c);
        };
        walk(doc);
    }
}

TEST_F(TextsAndSprites, EveryKeyAndSpriteATemplateNamesExists) {
    size_t keys = 0, sprites = 0;
    EachTemplateObject([&](const std::string& file, const nlohmann::json& n) {
        if (!n.contains("components")) return;
        for (const auto& c : n["components"]) {
            const std::string type = c.value("type", "");
            const nlohmann::json fields = c.value("fields", nlohmann::json::object());
            if (type == "UILocalize" && fields.contains("key") && !fields["key"].get<std::string>().empty()) {
                ++keys;
                EXPECT_TRUE(Localization::Exists(fields["key"].get<std::string>())) << file << ": " << fields["key"];
            }
            if (type == "UISprite" && fields.contains("spriteName") && fields.contains("atlas")) {
                const std::string atlas = fields["atlas"], name = fields["spriteName"];
                if (name.empty() || !atlases.count(atlas)) continue;  // a picture atlas, not a skin
                ++sprites;
                EXPECT_TRUE(HasSprite(atlas, name)) << file << " '" << n.value("name", "") << "': " << atlas << "/" << name;
            }
            if (type == "BlinkingSprite" && fields.contains("blinkSprite")) {
                EXPECT_TRUE(std::any_of(atlases.begin(), atlases.end(), [&](const auto& a) {
                    return a.second.count(fields["blinkSprite"].get<std::string>()) != 0;
                })) << file << ": " << fields["blinkSprite"];
            }
        }
    });
    EXPECT_GT(keys, 100u);
    EXPECT_GT(sprites, 100u);
}

// The code's literal keys (Localize("...") and Localization::Get("...")) and sprite names
// (SetSpriteName("...")), in every folder of the client.
TEST_F(TextsAndSprites, EveryLiteralKeyAndSpriteTheCodeAsksForExists) {
    const std::regex key(R"re((?:Localize|Localization::Get)\("([A-Za-z0-9_]+)"\))re");
    const std::regex sprite(R"re(SetSpriteName\("([A-Za-z0-9_]+)"\))re");
    size_t keys = 0;
    for (const char* dir : {"app", "battle", "chat", "core", "friends", "lobby", "login", "net", "platform", "profile", "tutorial"}) {
        if (!fs::exists(kSource / dir)) continue;
        for (const auto& e : fs::recursive_directory_iterator(kSource / dir)) {
            const auto ext = e.path().extension();
            if (ext != ".cpp" && ext != ".h") continue;
            const std::string text = Read(e.path());
            const std::string file = fs::relative(e.path(), kSource).string();
            for (auto it = std::sregex_iterator(text.begin(), text.end(), key); it != std::sregex_iterator(); ++it) {
                ++keys;
                EXPECT_TRUE(Localization::Exists((*it)[1].str())) << file << ": " << (*it)[1];
            }
            for (auto it = std::sregex_iterator(text.begin(), text.end(), sprite); it != std::sregex_iterator(); ++it) {
                const std::string name = (*it)[1].str();
                EXPECT_TRUE(std::any_of(atlases.begin(), atlases.end(), [&](const auto& a) { return a.second.count(name) != 0; }))
                    << file << ": " << name;
            }
        }
    }
    EXPECT_GT(keys, 100u);
}

// Names the code makes: every consumable's icon in both atlases that show the kit (the lobby's
// Kit, the battle's Default), the avatars the server hands out in the lobby's atlas, and the
// battle's hit and shop texts by number.
TEST_F(TextsAndSprites, EveryNameTheCodeMakesFromATableExists) {
    for (int32_t templ = 1; templ <= 16; ++templ) {
        const std::string icon = ConsumeInfo::GetConsumeIconName(templ);
        if (icon.empty()) continue;
        for (const char* atlas : {"Kit", "Default"}) {
            EXPECT_TRUE(HasSprite(atlas, icon)) << atlas << "/" << icon;
        }
    }
    for (int32_t avatar : {0, 1, 2, 1001}) {
        EXPECT_TRUE(HasSprite("Lobby", "avatar_" + std::to_string(avatar))) << avatar;
    }
    for (const char* k : {"NotificationText_51", "AttackMarkerOutOfRange", "NotEnoughMoney"}) {
        EXPECT_TRUE(Localization::Exists(k)) << k;
    }
}

}  // namespace
