// The tank cache's edges: refused ids, rows shorter than their record, a later hangar list that
// names an owned tank again, an unanswered template request asked again on the next need, and
// the remapping of hangar-tank updates with the level gain.
#include <gtest/gtest.h>

#include "core/ClientEvents.h"
#include "core/SceneManager.h"
#include "emulator/ServerEmulator.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/TestWorld.h"
#include "lobby/Lobby.h"
#include "net/ClientManager.h"
#include "platform/SocialController.h"

namespace {

using engine::peer::Row;
using engine::peer::Value;
using Rows = std::vector<Row>;
using Orvan::PlatformServices::Achievements;
using Orvan::PlatformServices::SocialController;

// Field 0 is the template id and 6 the level. The row is built at its full 20 fields and then cut,
// so a shorter length drops fields from the end.
Row HangarRow(int32_t id, int32_t level, size_t length = 20) {
    Row row(20, Value::Int32(0));
    row[0] = Value::Int32(id);
    row[6] = Value::Int32(level);
    row[10] = Value::Null();
    row.resize(length);
    return row;
}
// The filler 7 is what the tests later read back as BonusSilver, and the 3 in field 1 as ModelId.
Row TemplateRow(int32_t id, int32_t tankClass, size_t length) {
    Row row(17, Value::Int32(7));
    row[0] = Value::Int32(id);
    row[1] = Value::Int32(3);
    row[2] = Value::Int32(tankClass);
    row.resize(length);
    return row;
}
// Dereferences the record unchecked, so call it only after a hangar list has arrived and with an
// id of at least 1; otherwise GetTankInfo returns null.
int32_t Prop(int32_t id, ObjectProperty p) { return Lobby::GetTankInfo(id)->GetIntProperty(p); }
size_t Warnings(const engine::testing::LogCapture& log, const std::string& part) {
    size_t n = 0;
    // The condition adds 1 for each entry that is both a warning and contains the text.
    for (const auto& e : log.Entries()) n += e.level == engine::log::Level::Warning && e.text.find(part) != std::string::npos;
    return n;
}

// The lobby, the emulator and the scene manager keep their state in statics, so each test starts
// by putting it back to a known point. Zero packet delay and a fixed seed keep the emulator's
// answers prompt and repeatable.
class TankCache : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::SetEchoToStderr(false);
        ServerEmulator::Install();
        ServerEmulator::SetRandomSeed(5);
        ServerEmulator::packetsDelay = 0.f;
        ClientManager::Init(ClientManager::EmulatorServer);
        SceneManager::gameMode = GameMode::Login;
        Lobby::OnStartInit();
        Lobby::tanksInfo.clear();
    }
    void TearDown() override {
        // One test raises the delay to 1e6; resetting it here works even if that test stops at a
        // failed ASSERT.
        ServerEmulator::packetsDelay = 0.f;
        IServerEmulator::Instance = nullptr;
    }
    engine::testing::TestWorld tw;
};

TEST_F(TankCache, RecordsAreRefusedBeforeTheFirstHangarListAndForIdsBelowOne) {
    engine::testing::LogCapture log;
    EXPECT_EQ(Lobby::GetTankInfo(42), nullptr);
    EXPECT_EQ(Lobby::HangarTanksMaxLevel(), 0);
    const Rows none;
    Lobby::OnHangarTanksList(&none);
    EXPECT_EQ(Lobby::GetTankInfo(0), nullptr);
    // One warning for 42 before any list and one for id 0 after it; even an empty list is enough
    // to open the cache.
    EXPECT_EQ(Warnings(log, "Lobby.GetTankInfo - WTF?"), 2u);
    ASSERT_NE(Lobby::GetTankInfo(42), nullptr);
    // Asking for an unknown id creates its record, with model -1 until a template is requested,
    // and later calls return that same record.
    EXPECT_EQ(Prop(42, ObjectProperty::ModelId), -1);
    EXPECT_EQ(Lobby::GetTankInfo(42), Lobby::GetTankInfo(42));
    // Owned or not, no tank is in the hangar outside the lobby.
    EXPECT_FALSE(Lobby::IsTankInHangar(42));
}

TEST_F(TankCache, AKitConsumableUsedInABattleLeavesTheTanksSlotSpent) {
    const Rows hangar = {HangarRow(1, 3)};
    Lobby::OnHangarTanksList(&hangar);
    const int32_t first = Prop(1, ObjectProperty::Consume1_id);
    // The slot counts from zero, so 2 lands in Consume3_id. The consumable's id is kept but
    // negated, which marks it as spent.
    ClientEvents::battleConsumeUsed.Emit(1, 2, 7);
    EXPECT_EQ(Prop(1, ObjectProperty::Consume3_id), -7);
    EXPECT_EQ(Prop(1, ObjectProperty::Consume1_id), first);
}

TEST_F(TankCache, RowsShorterThanTheirRecordAreSkippedWithAWarning) {
    engine::testing::LogCapture log;
    // 19 fields is one too few, so tanks 2 and 3 each cost a warning while tank 1 beside them is
    // still taken.
    const Rows hangar = {HangarRow(1, 3), HangarRow(2, 4, 19), HangarRow(3, 5, 1)};
    Lobby::OnHangarTanksList(&hangar);
    ASSERT_EQ(Lobby::hangarTanksInfo->size(), 1u);
    EXPECT_EQ(Lobby::hangarTanksInfo->front()->TemplateId(), 1);
    EXPECT_EQ(Warnings(log, "hangar row"), 2u);

    struct Case {
        size_t length;
        bool taken;
        bool ability;
    };
    // 15 fields are the least a template row needs. The passive ability is optional and appears
    // only with the 17th, so 15 and 16 are accepted without it and without a warning.
    const Case cases[] = {{14, false, false}, {15, true, false}, {16, true, false}, {17, true, true}};
    int32_t id = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        const Rows rows = {TemplateRow(++id, 2, c.length)};
        Lobby::OnTanksTemplateInfo(&rows);
        // For the refused row this reads a fresh record, hence the defaults -1 and 0.
        EXPECT_EQ(Prop(id, ObjectProperty::ModelId), c.taken ? 3 : -1);
        EXPECT_EQ(Prop(id, ObjectProperty::BonusSilver), c.taken ? 7 : 0);
        EXPECT_EQ(Lobby::GetTankInfo(id)->HasProperty(ObjectProperty::PassiveAbilityType), c.ability);
    }
    EXPECT_EQ(Warnings(log, "template row"), 1u);
}

TEST_F(TankCache, ALaterListMergesByTemplateIdAndAnUnansweredTemplateIsAskedAgain) {
    // The first answer is lost (it would come far too late): the records wait at -2.
    ServerEmulator::packetsDelay = 1e6f;
    const Rows first = {HangarRow(1001, 3), HangarRow(1002, 4)};
    Lobby::OnHangarTanksList(&first);
    // The frames let the requests go out: -2 means asked but unanswered, unlike the -1 of a record
    // never asked for.
    tw.RunFrames(3);
    EXPECT_EQ(Prop(1001, ObjectProperty::ModelId), -2);
    EXPECT_EQ(Prop(1002, ObjectProperty::ModelId), -2);

    // A later list names 1002 again (now level 9) and brings 1003: one entry each, and every
    // template still unknown is asked for again.
    ServerEmulator::packetsDelay = 0.f;
    const Rows later = {HangarRow(1002, 9), HangarRow(1003, 1)};
    Lobby::OnHangarTanksList(&later);
    // Three and not four, because 1002 is updated in place; 1001 stays although the later list
    // leaves it out.
    ASSERT_EQ(Lobby::hangarTanksInfo->size(), 3u);
    EXPECT_EQ(Prop(1002, ObjectProperty::Level), 9);
    EXPECT_EQ(Lobby::HangarTanksMaxLevel(), 9);
    tw.RunFrames(3);
    // 1001 was waiting at -2 and is not in the later list, so its model can arrive only if pending
    // templates are requested again.
    for (int32_t id : {1001, 1002, 1003}) EXPECT_EQ(Prop(id, ObjectProperty::ModelId), ServerEmulator::ModelOf(id)) << id;
}

TEST_F(TankCache, HangarTankUpdatesBecomeItsBonusesAndALevelIsAGain) {
    const Rows hangar = {HangarRow(7, 3)};
    Lobby::OnHangarTanksList(&hangar);
    Lobby::GetTankInfo(7)->SetProperty(ObjectProperty::Gold, Value::Int32(900));
    // Cleared so that a LevelUpMsg flag seen below can only come from these updates.
    Lobby::lobbyFlags = LobbyFlags::None;
    auto row = [](ObjectProperty p, int32_t v) { return Row{Value::Int32(static_cast<int32_t>(p)), Value::Int32(v)}; };
    // Each row is a property number and its new value. BonusSpeed must end with SpeedMod's 5 and
    // not Speed's 3, while SkillPoints keeps its own name.
    Lobby::OnHangarTankPropertyUpdate(7, {row(ObjectProperty::Speed, 3), row(ObjectProperty::SpeedMod, 5),
                                          row(ObjectProperty::Gold, 250), row(ObjectProperty::Damage, 4),
                                          row(ObjectProperty::SkillPoints, 2)});
    EXPECT_EQ(Prop(7, ObjectProperty::BonusSpeed), 5);
    EXPECT_EQ(Prop(7, ObjectProperty::LevelupPrice), 250);
    EXPECT_EQ(Prop(7, ObjectProperty::Gold), 900);  // the shop's price stays
    EXPECT_EQ(Prop(7, ObjectProperty::BonusDamage), 4);
    EXPECT_EQ(Prop(7, ObjectProperty::SkillPoints), 2);
    EXPECT_FALSE(Lobby::CheckFlag(LobbyFlags::LevelUpMsg));

    // The queue is shared and may already hold messages, so only its growth is checked.
    const size_t queued = SceneManager::textNotificationsQueue.size();
    Lobby::OnHangarTankPropertyUpdate(7, {row(ObjectProperty::Level, 4)});
    EXPECT_EQ(Prop(7, ObjectProperty::Level), 4);
    EXPECT_TRUE(Lobby::CheckFlag(LobbyFlags::LevelUpMsg));
    // Masked to the one bit, so other client flags on the tank do not matter.
    EXPECT_EQ(Prop(7, ObjectProperty::ClientFlags) & static_cast<int32_t>(TankClientFlags::LevelUp),
              static_cast<int32_t>(TankClientFlags::LevelUp));
    EXPECT_EQ(SceneManager::textNotificationsQueue.size(), queued + 1);
}

TEST_F(TankCache, TenTanksAndEveryLevelGainAreReportedAsAchievements) {
    std::vector<std::pair<Achievements, int>> reported;
    SocialController::achievementObserver = [&](Achievements a, int progress) { reported.emplace_back(a, progress); };
    Rows nine;
    for (int32_t id = 1; id <= 9; ++id) nine.push_back(HangarRow(id, 1));
    Lobby::OnHangarTanksList(&nine);
    EXPECT_TRUE(reported.empty());  // nine rows: not yet
    Rows ten = nine;
    ten.push_back(HangarRow(10, 1));
    Lobby::OnHangarTanksList(&ten);
    // Exactly one report, with -1 in place of a progress value; the nine tanks named again add
    // none.
    EXPECT_EQ(reported, (std::vector<std::pair<Achievements, int>>{{Achievements::Own10Tanks, -1}}));

    // Drops the Own10Tanks entry so the next comparison sees only the level reports, whose
    // progress is the level reached.
    reported.clear();
    auto level = [](int32_t v) { return Row{Value::Int32(static_cast<int32_t>(ObjectProperty::Level)), Value::Int32(v)}; };
    Lobby::OnHangarTankPropertyUpdate(3, {level(2)});
    Lobby::OnHangarTankPropertyUpdate(3, {level(3)});
    EXPECT_EQ(reported, (std::vector<std::pair<Achievements, int>>{{Achievements::MaxTankLevel, 2}, {Achievements::MaxTankLevel, 3}}));
    // The observer holds a reference to the local list and must be removed before that list goes
    // out of scope.
    SocialController::achievementObserver = nullptr;
}

}  // namespace
