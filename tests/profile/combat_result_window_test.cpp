// The combat results as the lobby shows them: the chat's line of the results, and the window the
// line opens with its losses, its rows and the names of the other players as they typed them.
#include "battle/Unit.h"
#include "chat/ChatWindow.h"
#include "engine/ui/Label.h"
#include "engine/ui/Localization.h"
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
Row Player(int64_t guid, const std::string& name, int32_t health) {
    return {L(guid), I(1), Value::String(name), I(1001), I(health), I(0), I(10), I(10), Value::Int32Array({101}), I(0), I(5), L(0)};
}

class CombatResults : public LobbyWorld {
protected:
    void SetUp() override {
        LobbyWorld::SetUp();
        PlayAsNewGuest();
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

    auto info = std::make_shared<CombatResultWindowInfo>(&common, &own, &enemies);
    Helper::CreateChild(SceneManager::sceneSpecificRoot.Get(), "GUI/Battlefield/CombatResultWindow", false);
    ASSERT_NE(CombatResultWindow::Instance, nullptr);
    CombatResultWindow::Instance->Show(info);
    ASSERT_TRUE(tw->RunUntil([] { return CombatResultWindow::Instance->ProcessState() == WindowProcessState::Shown; }));
    engine::GameObject* w = CombatResultWindow::Instance->GetGameObject();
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

}  // namespace
