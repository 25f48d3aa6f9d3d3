// The emulator's answers to the combat kit and the skill operations: the kit comes back as sent;
// a skill upgrade changes the skill's tank property by the skills table and spends one point, never
// going below 0; a reset restores 30 points; without a selected tank the operation is refused.
#include "engine/testing/LogCapture.h"
#include "net/PacketsReceiver.h"
#include "tests/lobby/LobbyFixture.h"

namespace {

using namespace lobbytest;
using engine::peer::Value;

class KitAnswers : public LobbyWorld {
protected:
    void SetUp() override {
        LobbyWorld::SetUp();
        PlayAsNewGuest();
        tank = Lobby::Instance->SelectedTank()->tankInfo;
        PacketsReceiver::SetCallObserver([this](const PacketsReceiver::HandlerCall& c) { calls.push_back(c); });
    }
    void TearDown() override {
        PacketsReceiver::SetCallObserver(nullptr);
        LobbyWorld::TearDown();
    }
    // The property rows of the tank's updates, in order.
    std::vector<std::pair<int32_t, Value>> Updates() const {
        std::vector<std::pair<int32_t, Value>> out;
        for (const auto& c : calls) {
            if (c.handler != "OnPropertyUpdate" || c.args.size() != 3 || !c.args[2].AsRowArray()) continue;
            for (const auto& row : *c.args[2].AsRowArray()) out.emplace_back(*row[0].AsInt32(), row[1]);
        }
        return out;
    }
    const PacketsReceiver::HandlerCall* Last(const char* handler) const {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->handler == handler) return &*it;
        return nullptr;
    }
    ObjectInfoRef tank;
    std::vector<PacketsReceiver::HandlerCall> calls;
};

constexpr int32_t P(ObjectProperty p) { return static_cast<int32_t>(p); }

TEST_F(KitAnswers, TheKitComesBackAsSent) {
    ClientManager::SendTankCombatKit(tank->TemplateId(), 21, {3, -8, 0});
    const auto* answer = Last("OnTankCombatKitResult");
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->args[0], Value::Int32(0));
    EXPECT_EQ(answer->args[1], Value::Int32(tank->TemplateId()));
    EXPECT_EQ(answer->args[2], Value::Int32(21));
    EXPECT_EQ(answer->args[3], Value::Int32Array({3, -8, 0}));
}

TEST_F(KitAnswers, SkillOperationsFollowTheSkillsTable) {
    struct Case {
        int32_t param;
        std::vector<std::pair<int32_t, Value>> rows;  // before the skill point row
    } cases[] = {
        {-1, {{P(ObjectProperty::HealthPct), Value::Float(10.f)}}},
        {203, {{P(ObjectProperty::DamagePct), Value::Int32(10)}}},
        {-303, {{P(ObjectProperty::SightRangeMod), Value::Int32(2)}}},
        // Skill 4 of tree 1 has two levels: after 114 there is no level 124, so only a point goes.
        {114, {}},
        {-4, {}},      // a skill that changes no property
        {43, {}},      // the last level
    };
    for (const Case& c : cases) {
        tank->SetProperty(ObjectProperty::SkillPoints, Value::Int32(3));
        calls.clear();
        ClientManager::SendSkillsOperation(1, tank->TemplateId(), c.param);
        auto rows = c.rows;
        rows.emplace_back(P(ObjectProperty::SkillPoints), Value::Int32(2));
        EXPECT_EQ(Updates(), rows) << c.param;
        const auto* answer = Last("OnSkillsOperationResult");
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer->args, (std::vector<Value>{Value::Int32(0), Value::Int32(1), Value::Int32(0), Value::Int32(c.param)}));
    }
    // Points never go below 0.
    tank->SetProperty(ObjectProperty::SkillPoints, Value::Int32(0));
    ClientManager::SendSkillsOperation(1, tank->TemplateId(), -2);
    EXPECT_EQ(tank->GetIntProperty(ObjectProperty::SkillPoints), 0);

    calls.clear();
    ClientManager::SendSkillsOperation(2, tank->TemplateId(), 0);
    const auto rows = Updates();
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_EQ(rows[0], std::make_pair(P(ObjectProperty::SkillPoints), Value::Int32(30)));
    for (size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(rows[i].second, Value::Int32(0));
    EXPECT_EQ(tank->GetIntProperty(ObjectProperty::SkillPoints), 30);
}

TEST_F(KitAnswers, ASkillOperationWithoutASelectedTankIsRefused) {
    Lobby::Instance->SelectHangarItem(nullptr);
    calls.clear();
    engine::testing::LogCapture log;
    ClientManager::SendSkillsOperation(1, 0, -1);
    EXPECT_TRUE(Updates().empty());
    const auto* answer = Last("OnSkillsOperationResult");
    ASSERT_NE(answer, nullptr);
    EXPECT_NE(answer->args[0], Value::Int32(0));
    EXPECT_TRUE(log.Contains(engine::log::Level::Warning, "no tank is selected"));
}

}  // namespace
