// The emulator's answers for mail, the daily box, combat missions and rewards.
#include "core/Log.h"
#include "emulator/ServerEmulator.h"
#include "lobby/Lobby.h"
#include "net/MainPlayer.h"
#include "net/ObjectProperty.h"
#include "net/PacketsReceiver.h"

namespace {

using Value = engine::peer::Value;
using Row = engine::peer::Row;
using Rows = std::vector<Row>;
using PR = PacketsReceiver;

// The codes of the protocol's mission and mail operations.
constexpr int32_t TakeReward = 1, ResetTask = 2;
constexpr int32_t GetLetters = 1, TakeLetter = 2;
// The answer to a mission operation the emulated world has no group for.
constexpr int32_t UnknownMissionCode = 1;

// The type in the first place of a reward row. Money rows are {type, amount}, consumables {type,
// id, count} and tanks {type, template}.
enum Reward : int32_t { Silver = 1, Gold = 2, Consume = 4, Tank = 5 };

Row Ints(std::initializer_list<int32_t> values) {
    Row row;
    for (int32_t v : values) row.push_back(Value::Int32(v));
    return row;
}

// The emulator keeps no balance: the player's own bag holds it, and a change goes out as the
// server's property update, never below 0.
void AddMoney(ObjectProperty prop, int32_t delta) {
    MainPlayer* player = MainPlayer::Instance.Get();
    const ObjectInfoRef info = player ? player->MainPlayerInfo() : nullptr;
    // Without a player the balance counts as 0, so a gain goes out as the bare amount and a cost
    // as 0.
    const int32_t now = info ? info->GetIntProperty(prop) : 0;
    PR::OnPropertyUpdate(ServerEmulator::selfUnitGuid, prop, Value::Int32(std::max(0, now + delta)));
}

// A server lists a granted tank in the hangar after its answer: the tank's new row, for each
// tank of the list the player does not own yet.
void SendGrantedTanks(const Rows& list) {
    Rows hangar;
    for (const Row& row : list) {
        // The rows come from Ints, which puts an Int32 in each place, so the pointers can be
        // dereferenced without a test. A list built in another way has to keep to that.
        if (row.size() < 2 || *row[0].AsInt32() != Tank) continue;
        const int32_t id = *row[1].AsInt32();
        // The hangar test comes first, so GetTankInfo is dereferenced only for a tank the hangar
        // has. A listed tank with no level experience still counts as not owned and gets a new
        // row.
        if (!Lobby::IsTankInHangar(id) || Lobby::GetTankInfo(id)->GetIntProperty(ObjectProperty::LevelExperience) <= 0)
            hangar.push_back(ServerEmulator::NewHangarRow(id));
    }
    if (!hangar.empty()) PR::OnHangarTanksList(&hangar);
}

// Silver, then gold of a list's first two rows when they are money.
void PayMoneyOf(const Rows& list) {
    // Only the first two rows can pay, so a list must put its money there. {Gold, 2000}, {Silver,
    // 20000} pays both; in {Silver, 150}, {Consume, 3, 1} the second row is passed over.
    for (size_t i = 0; i < list.size() && i < 2; ++i) {
        const int32_t type = *list[i][0].AsInt32();
        if (type == Silver) AddMoney(ObjectProperty::Silver, *list[i][1].AsInt32());
        else if (type == Gold) AddMoney(ObjectProperty::Gold, *list[i][1].AsInt32());
    }
}

// The amounts are drawn anew on each call, so the caller must pay and show one and the same list.
// The money rows stand first because PayMoneyOf looks no further than the second row.
Rows LargeBox() {
    Rows box = {Ints({Silver, ServerEmulator::RandomRange(350, 450)}), Ints({Gold, ServerEmulator::RandomRange(20, 30)})};
    for (auto [id, count] : {std::pair{1, 1}, {2, 2}, {5, 1}, {7, 1}, {14, 2}, {10, 1}, {6, 2}})
        box.push_back(Ints({Consume, id, count}));
    return box;
}

Row Letter(int64_t guid, int64_t sender, const char* name, int32_t gift, int32_t templ, int32_t count,
           const char* message, int32_t seconds, int32_t avatar) {
    return Row{Value::Int64(guid), Value::Int64(sender), Value::String(name), Value::Int32(gift), Value::Int32(templ),
               Value::Int32(count), Value::String(message), Value::Int32(seconds), Value::Int32(avatar)};
}

// SendPostOperation switches on these guids, so a letter and its case there must change together:
// letter 2 carries 50 and its case adds 50 gold, letter 5 carries 1000 and its case adds 1000
// silver. The list is fixed, so a taken letter is listed again on the next request.
Rows Letters() {
    return {Letter(1, 0, "Server", 0, 0, 0, "99", 432000, 0),
            Letter(2, 0, "Server", 2, 0, 50, "4", 259200, 0),
            Letter(3, 1, "Sgt.Pepper", 3, 1, 5, "2", 86400, 1),
            Letter(4, 2, "Iron_Maiden", 0, 0, 0, "Test message", 3600, 1001),
            Letter(5, 0, "Server", 1, 0, 1000, "6", 1600, 0),
            Letter(6, 0, "Server", 3, 10, 20, "1", 70, 0),
            Letter(7, 0, "Server", 5, 1, 1, "5", 604800, 0),
            Letter(8, 0, "Server", 4, 0, 604800, "7", 604800, 0),
            Letter(9, 0, "Server", 5, 2, 1, "8", -1, 0),
            Letter(10, 0, "Server", 2, 0, 10, "99", 604800, 0),
            Letter(11, 0, "Server", 6, 2, 1, "1", 604800, 0),
            Letter(12, 0, "Server", 5, 4, 1, "8", -1, 0)};
}

}  // namespace

// The requests below answer inside their own call, so no delayed delivery belongs here; false lets
// ServerEmulator::Deliver try the next handler.
bool ServerEmulator::DeliverMail(const std::string&, const std::vector<Value>&) { return false; }

// Taking a reward sends its packets in a fixed order: the money, the new mission rows, the reward
// to show, the result, and last a granted tank. A reset sends the price, the rows and the result.
void ServerEmulator::SendCombatMissionOperation(int32_t pType, int32_t pParam) {
    if (pType == ResetTask) {
        // A pParam of 1500 costs 10 gold, one of 2001 costs 20.
        AddMoney(ObjectProperty::Gold, pParam >= 1000 && pParam <= 1999 ? -10 : -20);
        const Rows rows = {Ints({1, 1000}), Ints({1001, 2000, 0, 5}), Ints({2001, 1000, 0, 8})};
        PR::OnCombatMissionsInfo(&rows, 10, 20);
    } else if (pType == TakeReward) {
        Rows list, rows;
        // Integer division picks the group: 15 is in group 0, 1001 in group 1, 2001 in group 2,
        // and 3000 goes to the default.
        switch (pParam / 1000) {
            case 0:
                list = {Ints({Silver, RandomRange(100, 200)}), Ints({Consume, 3, 1}), Ints({Consume, 7, 1})};
                rows = {Ints({1, 1000}), Ints({1001, 86400, 4, 5}), Ints({2001, 0, 8, 8})};
                break;
            case 1:
                list = {Ints({Silver, RandomRange(250, 300)}), Ints({Gold, RandomRange(5, 10)}), Ints({Consume, 4, 1}),
                        Ints({Consume, 13, 2}), Ints({Consume, 11, 1})};
                rows = {Ints({1, 0}), Ints({1001, 86400, 4, 5}), Ints({2001, 10000, 8, 8})};
                break;
            case 2:
                list = LargeBox();
                // The tank is appended behind the box's rows, so the money stays in the first two
                // places.
                list.push_back(Ints({Tank, 2001}));
                rows = {Ints({1, 0}), Ints({1001, 0, 5, 5}), Ints({2001, 1000, 7, 8})};
                break;
            default:
                // A group the test world does not have still gets an answer, so the client's
                // wait for it ends.
                Log::error("ServerEmulator.SendCombatMissionOperation pMissionId={0} - WTF?", pParam);
                PR::OnCombatMissionOperationResult(UnknownMissionCode, pType, pParam);
                return;
        }
        PayMoneyOf(list);
        PR::OnCombatMissionsInfo(&rows, 10, 20);
        PR::OnCombatMissionReward(pParam, &list);
    } else {
        Log::warning("ServerEmulator.SendCombatMissionOperation - unknown behaviour for pType={0}", pType);
    }
    // Only the unknown group returns early; the other paths, an unknown pType included, end with
    // this result.
    PR::OnCombatMissionOperationResult(0, pType, pParam);
    // This condition has to match case 2 above, whose list shows the same tank 2001.
    if (pType == TakeReward && pParam / 1000 == 2) SendGrantedTanks({Ints({Tank, 2001})});
}

void ServerEmulator::SendPostOperation(int32_t pOpCode, int64_t pRecGuid) {
    if (pOpCode == GetLetters) {
        const Rows letters = Letters();
        PR::OnPostMessagesList(&letters);
    } else if (pOpCode == TakeLetter) {
        // Letters of plain money go straight to AddMoney and leave this list empty, so no reward
        // message follows. A filled list is both paid and shown.
        Rows reward;
        switch (pRecGuid) {
            case 2: AddMoney(ObjectProperty::Gold, 50); break;
            case 5: AddMoney(ObjectProperty::Silver, 1000); break;
            case 7: reward = LargeBox(); break;
            case 9: reward = {Ints({Gold, 2000}), Ints({Silver, 20000})}; break;
            case 10: AddMoney(ObjectProperty::Gold, 10); break;
            case 12: reward = {Ints({Tank, 1005}), Ints({Silver, 20000})}; break;
            default: break;
        }
        if (!reward.empty()) {
            PayMoneyOf(reward);
            PR::OnPostReward(&reward);
        }
    } else {
        Log::warning("ServerEmulator.SendPostOperation - unknown behaviour for pOpCode={0}", pOpCode);
    }
    PR::OnPostOperationResult(0, pOpCode, pRecGuid);
    // The hangar row follows the operation's result, in the same order as for a mission's tank.
    if (pOpCode == TakeLetter && pRecGuid == 11) SendGrantedTanks({Ints({Tank, 2})});
}

void ServerEmulator::SendTestRewardedVideoRewards() {
    Rows list;
    for (int32_t id : {1, 4, 5, 8, 9, 14}) list.push_back(Ints({Consume, id, 1}));
    for (int32_t amount : {1, 2, 4}) list.push_back(Ints({Gold, amount}));
    for (int32_t amount : {100, 200, 500}) list.push_back(Ints({Silver, amount}));
    PR::OnCombatMissionReward(5009, &list);
}
