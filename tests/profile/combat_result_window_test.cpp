// The combat results as the lobby shows them: the chat's line of the results, and the window the
// line opens with its losses, its rows and the names of the other players as they typed them.
#include "battle/Unit.h"
#include "chat/ChatWindow.h"
#include "engine/render/Skin.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Sprite.h"
#include "profile/CombatResultRecord.h"
#include "profile/CombatResultWindow.h"
#include "tests/lobby/LobbyFixture.h"

namespace {

using namespace lobbytest;
using engine::peer::Row;
using engine::peer::Value;
using Rows = std::vector<Row>;

Value I(int32_t v) { return Value::Int32(v); }
Value L(int64_t v) { return Value::Int64(v); }

// A PvP battle of 42 won by destroying: 120 experience (base 100), 900 silver (base 800).
Row Common(int64_t self) {
    return {L(self), I(3), I(120), I(65), I(0), I(0), I(15), I(15), I(900), I(7), I(5), I(100), I(800), L(42)};
}
Row Player(int64_t guid, const std::string& name, int32_t health, std::vector<int32_t> items = {101}) {
    return {L(guid), I(1), Value::String(name), I(1001), I(health), I(0), I(10), I(10), Value::Int32Array(std::move(items)), I(0), I(5), L(0)};
}

class CombatResults : public LobbyWorld {
protected:
    void SetUp() override {
        LobbyWorld::SetUp();
        PlayAsNewGuest();
    }
    // Shows the results in the lobby's window and returns the window's object once it is shown.
    engine::GameObject* ShowResults(const Row& common, const Rows& own, const Rows& enemies) {
        auto info = std::make_shared<CombatResultWindowInfo>(&common, &own, &enemies);
        Helper::CreateChild(SceneManager::sceneSpecificRoot.Get(), "GUI/Battlefield/CombatResultWindow", false);
        if (!CombatResultWindow::Instance) return nullptr;
        CombatResultWindow::Instance->Show(info);
        if (!tw->RunUntil([] { return CombatResultWindow::Instance->ProcessState() == WindowProcessState::Shown; })) return nullptr;
        return CombatResultWindow::Instance->GetGameObject();
    }
    static engine::GameObject* RowOf(engine::GameObject* window, int64_t guid) {
        for (auto* record : window->GetComponentsInChildren<CombatResultRecord>(true))
            if (record->Guid() == guid) return record->GetGameObject();
        return nullptr;
    }
};

TEST_F(CombatResults, TheChatLineAndTheWindowShowWhatTheServerSentAndNamesAsTyped) {
    const int64_t self = MainPlayer::Guid();
    const std::string boss = "[ff0000]Boss[-]", bold = "[b]Big[/b] [[x";
    // Own team: self alive, two allies lost; enemies: one of three lost.
    const Row common = Common(self);
    const Rows own{Player(self, "Me", 50), Player(11, boss, 0), Player(12, "Ally", 0)};
    const Rows enemies{Player(21, bold, 0), Player(22, "E2", 30), Player(23, "E3", 40)};
    CombatResultWindow::OnCombatResults(&common, &own, &enemies);

    // The chat line names the tank, then the experience earned, then the silver.
    const ChatMessageRef line = ChatWindow::chatHistory[static_cast<size_t>(ChatRoomType::Notifications)].Back();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->Message, engine::ui::Localization::FormatArgs(Helper::Localize("ChatLine_CombatMessage"),
                                                                  Unit::GetUnitName(1001, false), 120, 900));

    engine::GameObject* w = ShowResults(common, own, enemies);
    ASSERT_NE(w, nullptr);
    auto text = [](engine::GameObject* root, const char* name) {
        return Helper::FindChild(root, name)->GetComponent<engine::ui::Label>()->Text();
    };
    EXPECT_EQ(text(w, "friendFrags"), "1");  // enemies destroyed
    EXPECT_EQ(text(w, "enemyFrags"), "2");   // own tanks lost

    std::map<std::string, engine::ui::Label*> names;
    for (auto* record : w->GetComponentsInChildren<CombatResultRecord>(true)) {
        auto* label = Helper::FindChild(record->GetGameObject(), "playerName")->GetComponent<engine::ui::Label>();
        names[label->PrintedText()] = label;
    }
    ASSERT_EQ(names.size(), 6u);
    for (const std::string& typed : {boss, bold}) {
        SCOPED_TRACE(typed);
        ASSERT_TRUE(names.count(typed));
        // Printed as typed, in one style: the label's colour, no bold.
        const engine::ui::StyledText styled = engine::ui::ParseMarkup(names[typed]->Text());
        for (const engine::ui::TextStyle& s : styled.styles) EXPECT_EQ(s, engine::ui::TextStyle{});
    }
    // An ally's name is light enough to read on the row.
    const glm::vec4 ally = names["Ally"]->Color();
    EXPECT_GT(0.2126f * ally.r + 0.7152f * ally.g + 0.0722f * ally.b, 0.5f);
}

// Left open while the language changes, the window's result, headings and button read the new
// language at once, and the figures the battle gave stay as they were.
TEST_F(CombatResults, AnOpenWindowFollowsALanguageChangeAndKeepsItsFigures) {
    engine::ui::Localization::SetLanguage("English");  // the language in force is the process's
    const int64_t self = MainPlayer::Guid();
    const Row common = Common(self);
    const Rows own{Player(self, "Me", 50), Player(12, "Ally", 0)};
    const Rows enemies{Player(21, "E1", 0), Player(22, "E2", 30)};
    engine::GameObject* w = ShowResults(common, own, enemies);
    ASSERT_NE(w, nullptr);
    auto text = [w](const char* name) { return Helper::FindChild(w, name)->GetComponent<engine::ui::Label>()->Text(); };
    ASSERT_EQ(text("resultStatus"), "Draw");  // one tank lost on each side
    const char* figures[] = {"friendFrags", "enemyFrags", "roundsVal", "expVal", "timeVal"};
    std::vector<std::string> before;
    for (const char* name : figures) before.push_back(text(name));
    engine::ui::Localization::SetLanguage("German");
    const std::pair<const char*, std::string> words[] = {
        {"resultStatus", "Unentschieden"}, {"friendFragsTitle", "zerstört"}, {"expTitle", "Erfahrung"}, {"Lbl", "Weiter"}};
    for (const auto& [name, german] : words) EXPECT_EQ(text(name), german) << name;
    for (size_t i = 0; i < std::size(figures); ++i) EXPECT_EQ(text(figures[i]), before[i]) << figures[i];
    engine::ui::Localization::SetLanguage("English");
    EXPECT_EQ(text("resultStatus"), "Draw");
}

// The items column: each of the ten battle items has its own drawn icon; the items a player used
// are lit (white), the others keep the row's dark tint; item numbers below 100 light nothing.
TEST_F(CombatResults, TheItemsAPlayerUsedAreLitAmongTenDistinctIcons) {
    const int64_t self = MainPlayer::Guid();
    const Row common = Common(self);
    const Rows own{Player(self, "Me", 50, {0, 101, 106}), Player(12, "Ally", 10, {})};
    const Rows enemies{Player(21, "E1", 0, {109, 109})};
    engine::GameObject* w = ShowResults(common, own, enemies);
    ASSERT_NE(w, nullptr);

    const std::map<int64_t, std::set<int>> lit{{self, {1, 6}}, {12, {}}, {21, {9}}};
    std::set<std::string> icons;
    for (const auto& [guid, numbers] : lit) {
        engine::GameObject* row = RowOf(w, guid);
        ASSERT_NE(row, nullptr) << guid;
        for (int i = 0; i < 10; ++i) {
            SCOPED_TRACE(testing::Message() << "row " << guid << ", item " << i);
            engine::GameObject* go = Helper::FindChild(row, "shopItem_" + std::to_string(i));
            ASSERT_NE(go, nullptr);
            auto* sprite = go->GetComponent<engine::ui::Sprite>();
            ASSERT_NE(sprite, nullptr);
            EXPECT_TRUE(engine::render::Skin::Has(sprite->Atlas(), sprite->SpriteName()));
            if (guid == self) icons.insert(sprite->Atlas() + "/" + sprite->SpriteName());
            const glm::vec4 c = sprite->Color();
            const bool white = c.r == 1.f && c.g == 1.f && c.b == 1.f;
            EXPECT_EQ(white, numbers.count(i) != 0);
            // Unlit, the icon is dimmed but still drawn.
            if (!white) {
                EXPECT_GT(c.r + c.g + c.b, 0.3f);
            }
        }
    }
    EXPECT_EQ(icons.size(), 10u);
}

// The votes of a battle's results, clicked: the own vote shows on the drawn icon (green like, red
// dislike, back to white when withdrawn or replaced); the own row's and an enemy's buttons are
// there but take no vote.
class CombatResultVotes : public CombatResults {
protected:
    void SetUp() override {
        window = engine::testing::TestWorld::Window{1280, 720};
        CombatResults::SetUp();
    }
    void TearDown() override {
        SceneManager::gameMode = GameMode::Lobby;
        CombatResults::TearDown();
    }
    static glm::vec4 IconColor(engine::GameObject* row, const char* icon) {
        return Helper::FindChild(row, icon)->GetComponent<engine::ui::Sprite>()->Color();
    }
};

TEST_F(CombatResultVotes, TheOwnVoteShowsOnTheIconItWasCastWith) {
    const int64_t self = MainPlayer::Guid();
    const Row common = Common(self);
    const Rows own{Player(self, "Me", 50), Player(12, "Ally", 10)};
    const Rows enemies{Player(21, "E1", 0)};
    SceneManager::gameMode = GameMode::Battlefield;  // votes are cast in the battle's results
    engine::GameObject* w = ShowResults(common, own, enemies);
    ASSERT_NE(w, nullptr);
    engine::GameObject* ally = RowOf(w, 12);
    ASSERT_NE(ally, nullptr);
    const glm::vec4 white{1.f}, green{0.f, 1.f, 64.f / 255.f, 1.f}, red{218.f / 255.f, 34.f / 255.f, 34.f / 255.f, 1.f};
    auto away = [&] {  // the pointer leaves the row, so that the icons show their normal colour
        player->MoveTo({5.f, 5.f});
        tw->RunFrames(2);
    };
    struct Step {
        const char* button;
        glm::vec4 like, dislike;
    };
    const Step steps[] = {{"likeBtn", green, white},     // like
                          {"likeBtn", white, white},     // the same again withdraws it
                          {"likeBtn", green, white},     // like once more
                          {"dislikeBtn", white, red}};   // a dislike replaces it
    for (const Step& step : steps) {
        SCOPED_TRACE(step.button);
        ASSERT_TRUE(tw->RunUntil([] { return !SceneManager::LockControls(); }));
        ASSERT_TRUE(player->Click(Helper::FindChild(ally, step.button)));
        away();
        EXPECT_EQ(IconColor(ally, "likeIcon"), step.like);
        EXPECT_EQ(IconColor(ally, "dislikeIcon"), step.dislike);
    }
    for (int64_t guid : {self, int64_t{21}}) {
        engine::GameObject* row = RowOf(w, guid);
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(Helper::FindChild(row, "like")->ActiveInHierarchy()) << guid;
        EXPECT_FALSE(Helper::FindChild(row, "likeBtn")->GetComponent<engine::ui::Button>()->IsEnabled()) << guid;
        EXPECT_FALSE(Helper::FindChild(row, "dislikeBtn")->GetComponent<engine::ui::Button>()->IsEnabled()) << guid;
    }
}

}  // namespace
