// The emulator's lobby answers: the log-in's enter-world set in its order before the result, the
// lobby entry (with the enter-world set only for a first scene), the tank and consumable data,
// and the delayed delivery, which outlives a scene load and drops unknown names.
#include <gtest/gtest.h>

#include "core/SceneManager.h"
#include "emulator/ServerEmulator.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/TestWorld.h"
#include "net/PacketsReceiver.h"

namespace {

using engine::peer::Value;
using Call = PacketsReceiver::HandlerCall;

// Records the handler calls the emulator makes, so each test can check which answers a request
// brings, in what order and with what arguments. SetUp resets the shared static settings and
// starts the recording; a test then calls one of the emulator's Send methods and reads the calls
// through Names() for the order or Only() for the arguments. The list keeps growing until a test
// clears it, so a second request needs a clear first if it is to be judged alone. Answers that
// come later than the request arrive only while tw runs frames.
class EmulatorAnswers : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::SetEchoToStderr(false);
        ServerEmulator::SetRandomSeed(3);
        // Without a delay the log-in and lobby answers arrive inside the Send call, so those tests
        // need no frames. The value is static: the delay test changes it, and this line undoes
        // that for the next test.
        ServerEmulator::packetsDelay = 0.f;
        ServerEmulator::playerName = "Emulator";  // no account made yet, whatever ran before
        // Only the answers are looked at here: the calls are recorded, the handlers see no scene.
        SceneManager::gameMode = SceneManager::prevGameMode = GameMode::None;
        PacketsReceiver::SetCallObserver([this](const Call& c) { calls.push_back(c); });
    }
    // The observer holds this fixture's pointer, so it has to go before the fixture is destroyed.
    void TearDown() override { PacketsReceiver::SetCallObserver(nullptr); }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const Call& c : calls) out.push_back(c.handler);
        return out;
    }
    // Returns the first call with the name and does not check that it is the sole one. The
    // reference points into calls, so it must not be used after the list is cleared or grows.
    const Call& Only(const std::string& handler) const {
        for (const Call& c : calls)
            if (c.handler == handler) return c;
        static const Call none;
        ADD_FAILURE() << "no " << handler;
        return none;
    }
    // Declared before the emulator, so the world is built first and destroyed last.
    engine::testing::TestWorld tw;
    ServerEmulator emulator;
    std::vector<Call> calls;
};

const std::vector<std::string> kEnterWorld = {"OnConsumesInStock", "OnHangarTanksList", "OnDiamondsPrices",
                                              "OnLobbyConstants",  "OnPremiumInfo",     "OnAchievementsData",
                                              "OnCombatMissionsInfo", "OnPostMessagesCount"};

TEST_F(EmulatorAnswers, ALogInDeliversTheEnterWorldSetBeforeItsResult) {
    emulator.SendAuth(0, "id", "token", Value::Null(), "", 2, "", 0, "", "");
    std::vector<std::string> expected = {"OnEnterLobby"};
    expected.insert(expected.end(), kEnterWorld.begin(), kEnterWorld.end());
    expected.push_back("OnAuthResult");
    // Each hangar tank's template request is answered a frame later, not inside the log-in.
    const auto names = Names();
    ASSERT_GE(names.size(), expected.size());
    // Compares just the first 10 names (1 + 8 + 1); whatever follows the result is left open.
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + expected.size()), expected);

    const auto& hangar = *Only("OnHangarTanksList").args[0].AsRowArray();
    ASSERT_EQ(hangar.size(), 6u);
    for (size_t i = 0; i < hangar.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(hangar[i].size(), 20u);
        // The template ids run in order from 1001 to 1006.
        EXPECT_EQ(*hangar[i][0].AsInt32(), 1001 + static_cast<int32_t>(i));
        const int32_t slot1 = *hangar[i][3].AsInt32(), slot2 = *hangar[i][4].AsInt32(), slot3 = *hangar[i][5].AsInt32();
        // The three slot ranges do not overlap, and 2 belongs to none of them. The values depend
        // on the seed, so ranges are checked rather than exact numbers.
        EXPECT_TRUE(slot1 >= -2 && slot1 <= 1);
        EXPECT_TRUE(slot2 >= 3 && slot2 <= 6);
        EXPECT_TRUE(slot3 >= 7 && slot3 <= 10);
        EXPECT_TRUE(hangar[i][10].IsNull());
        // A non-null pointer means the value holds a float; its size is not checked.
        EXPECT_NE(hangar[i][12].AsFloat(), nullptr);
        EXPECT_EQ(*hangar[i][19].AsInt32(), 100);
    }
    EXPECT_EQ(Only("OnPremiumInfo").args[1], Value::Int32(0)) << "no premium until some is bought";
    EXPECT_EQ(Only("OnLobbyConstants").args, (std::vector<Value>{Value::Int32(50), Value::Int32(5), Value::Int32(10)}));
    // The lobby entry sends a different set: the eighth number is 1300 here and 1100 there.
    EXPECT_EQ(Only("OnDiamondsPrices").args[6], Value::Int32Array({10, 250, 540, 15, 600, 1340, 20, 1300, 2640}));
    EXPECT_EQ(Only("OnAchievementsData").args[0].AsRowArray()->size(), 18u);
    EXPECT_EQ(Only("OnPostMessagesCount").args[0], Value::Int32(1));

    calls.clear();
    emulator.SendCreateAccount("Rookie", 0, "id", "token", Value::Null(), "", "", 2, "", 0, "", "", 0);
    EXPECT_EQ(Names().back(), "OnCreateAccountResult");
}

TEST_F(EmulatorAnswers, TheLobbyEntryRepeatsTheEnterWorldSetOnlyForAFirstScene) {
    // Battlefield has to stay last. The checks after the loop read the final pass, where the
    // enter-world set is not repeated, so Only() finds the calls of the tail and not earlier ones
    // of the same name.
    for (GameMode before : {GameMode::None, GameMode::Login, GameMode::Battlefield}) {
        SCOPED_TRACE(static_cast<int>(before));
        calls.clear();
        SceneManager::prevGameMode = before;
        emulator.SendLobbyLoadComplete();
        const auto names = Names();
        // OnConsumesInStock heads the enter-world set and does not occur in the tail, so the first
        // name tells the two cases apart.
        const bool repeated = names.front() == "OnConsumesInStock";
        EXPECT_EQ(repeated, before == GameMode::None);
        const std::vector<std::string> tail = {"OnCreate",        "OnDiamondsPrices", "OnLobbyConstants",
                                               "OnPremiumInfo",   "OnAchievementsData", "OnCombatMissionsInfo",
                                               "OnPostMessagesCount", "OnTutorialInfo", "OnBindedAccounts",
                                               "OnFriendsList",   "OnNotification",  "OnSceneLoadComplete"};
        ASSERT_GE(names.size(), tail.size());
        EXPECT_EQ(std::vector<std::string>(names.end() - tail.size(), names.end()), tail);
    }
    // The main player, with the same money on every entry; the second price set; still no premium.
    const Call& create = calls[0].handler == "OnCreate" ? calls[0] : Only("OnCreate");
    const auto& rows = *create.args[2].AsRowArray();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0][1], Value::Int64(1));
    EXPECT_EQ(rows[1][1], Value::String("Emulator"));
    EXPECT_EQ(rows[2][1], Value::Int32(155000));
    EXPECT_EQ(rows[3][1], Value::Int32(460));
    EXPECT_EQ(Only("OnDiamondsPrices").args[6], Value::Int32Array({10, 250, 540, 15, 600, 1340, 20, 1100, 2640}));
    EXPECT_EQ(Only("OnPremiumInfo").args[1], Value::Int32(0));
    EXPECT_EQ(Only("OnFriendsList").args[0], Value::Int64Array({102, 103, 101, 105, 107, 108, 110}));
    EXPECT_EQ(Only("OnNotification").args[0], Value::Int32(8));
    EXPECT_EQ(Only("OnBindedAccounts").args[0].AsRowArray()->size(), 3u);
}

TEST_F(EmulatorAnswers, TankAndConsumableData) {
    // Abilities follow the position in the request, not the template.
    const auto templates = ServerEmulator::TankTemplateRows({1001, 1001, 99999});
    ASSERT_EQ(templates.size(), 3u);
    for (size_t i = 0; i < 2; ++i) {
        ASSERT_EQ(templates[i].size(), 17u);
        EXPECT_EQ(*templates[i][1].AsInt32(), 1);
        EXPECT_EQ(*templates[i][15].AsInt32(), ServerEmulator::passiveAbils()[i].first);
        EXPECT_EQ(*templates[i][16].AsInt32(), ServerEmulator::passiveAbils()[i].second);
        const int32_t cls = *templates[i][2].AsInt32();
        EXPECT_TRUE(cls >= 1 && cls <= 5);
    }
    EXPECT_EQ(*templates[2][1].AsInt32(), 15);  // a template the world lacks: the fallback model

    const auto prices = ServerEmulator::TankPriceRows();
    ASSERT_EQ(prices.size(), 28u);
    EXPECT_EQ(*prices.front()[0].AsInt32(), 1);
    EXPECT_EQ(*prices.back()[0].AsInt32(), 10001);
    for (const auto& row : prices) {
        const int32_t gold = *row[1].AsInt32(), silver = *row[2].AsInt32();
        // Zero and negative prices are within the range, so a reader of these rows cannot take a
        // price to be positive.
        EXPECT_TRUE(gold >= -100 && gold <= 1900 && gold % 100 == 0) << gold;
        EXPECT_TRUE(silver >= -1000 && silver <= 19000 && silver % 1000 == 0) << silver;
        EXPECT_EQ(*row[4].AsInt32(), 1000);
    }

    const auto consumes = ServerEmulator::ConsumeTemplateRows({3, 14, 20});
    EXPECT_EQ(*consumes[0][2].AsInt32(), 3);   // RestoreHP
    EXPECT_EQ(*consumes[0][3].AsInt32(), 20);
    EXPECT_EQ(*consumes[1][2].AsInt32(), 8);   // DamageShield
    EXPECT_EQ(*consumes[2][1].AsInt32(), 20);  // model id = the id
    // Unlike 3 and 14, id 20 is held to a range of types and not to one type.
    const int32_t type20 = *consumes[2][2].AsInt32();
    EXPECT_TRUE(type20 >= 1 && type20 <= 8);
    EXPECT_EQ(*consumes[2][3].AsInt32(), 0);

    emulator.SendConsumesShop();
    EXPECT_EQ(Only("OnConsumesShop").args[0], Value::Int32Array({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));

    // The same seed gives the same world.
    ServerEmulator::SetRandomSeed(11);
    const auto a = ServerEmulator::HangarRows();
    // Seeding again puts the generator back where the first call found it; other random draws in
    // between would make the rows differ.
    ServerEmulator::SetRandomSeed(11);
    EXPECT_EQ(ServerEmulator::HangarRows(), a);
}

TEST_F(EmulatorAnswers, ADelayedAnswerOutlivesASceneLoadAndAnUnknownNameIsDropped) {
    engine::testing::LogCapture log;
    ServerEmulator::packetsDelay = 0.5f;
    emulator.SendTankTemplateInfo({1002});
    tw.RunFrames(1);
    EXPECT_TRUE(calls.empty());  // never inside the request, nor before its delay
    // The scene changes while the answer is still waiting. The 1.0 s that follow are longer than
    // the 0.5 s delay, so the answer must have come by then.
    tw.GetWorld().LoadScene("login");
    tw.RunFor(1.0);
    // Comparing the whole list also proves that the answer came once and that nothing else was
    // called.
    ASSERT_EQ(Names(), (std::vector<std::string>{"OnTankTemplateInfo"}));
    EXPECT_EQ(*(*calls[0].args[0].AsRowArray())[0][0].AsInt32(), 1002);

    // An unknown name is reported by the false result and a log entry, which must be the latest
    // one and contain the name.
    EXPECT_FALSE(ServerEmulator::Deliver("SendNoSuchThing", {}));
    ASSERT_FALSE(log.Entries().empty());
    EXPECT_NE(log.Entries().back().text.find("SendNoSuchThing"), std::string::npos);
}

}  // namespace
