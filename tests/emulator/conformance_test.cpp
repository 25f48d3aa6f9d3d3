// Every answer the emulator gives reaches its handler as if it had come over the wire: each
// handler call it makes, through a log-in, the lobby entry and the lobby's requests, fits the
// layout of a message the decoder reads for that handler (the same number of arguments, each of
// its field's type). The few handler calls that are not messages are listed with their reason.
#include <algorithm>
#include <map>

#include "net/ClientManager.h"
#include "net/MainPlayer.h"
#include "net/PacketDecoder.h"
#include "net/PacketsReceiver.h"
#include "net/VoxanProtocol.h"
#include "tests/lobby/LobbyFixture.h"

namespace {

using namespace lobbytest;
using engine::peer::Value;
using Kind = PacketDecoder::FieldKind;
using Presence = PacketDecoder::Presence;

// Handler calls that no message makes, by handler and number of arguments.
const std::map<std::pair<std::string, size_t>, const char*>& NotMessages() {
    // The argument count is part of the key, so only the three-argument OnPropertyUpdate is
    // excused; a call of that handler with any other count is still matched against the layouts.
    static const std::map<std::pair<std::string, size_t>, const char*> table = {
        {{"OnPropertyUpdate", 3}, "the single-property form, which the rows form hands each row of an object's update to"},
    };
    return table;
}

// Each row must be a key and a value: exactly two entries, the first an int, the second of
// whatever type. {{5, "x"}} passes, {{5}} and {{"x", 5}} fail, and a list with no rows passes
// because the loop has nothing to refuse.
bool IsPropertyRows(const Value& v) {
    const auto* rows = v.AsRowArray();
    if (!rows) return false;
    for (const auto& row : *rows)
        if (row.size() != 2 || !row[0].AsInt32()) return false;
    return true;
}

// The order of the tests matters: absence and fallback values are settled first, so the switch
// only judges a value that has to carry the field's own type.
bool Fits(const PacketDecoder::Field& f, const Value& v) {
    // Null stands for a field left out, which every presence but Required allows. A null in a
    // Required field goes on to the tests below.
    if (v.IsNull() && f.presence != Presence::Required) return true;
    // A constant has to match in value as well as type. A null gets this far only for a Required
    // field, and then fits only if the fallback is null too.
    if (f.kind == Kind::Constant) return v.Type() == f.fallback.Type() && (v.IsNull() || v == f.fallback);
    // An Optional field may hold its fallback even when that is of another type than the field's
    // kind, so this comes before the type switch.
    if (f.presence == Presence::Optional && v == f.fallback) return true;
    switch (f.kind) {
        case Kind::Int:
        case Kind::PropertyKey: return v.AsInt32() != nullptr;
        case Kind::Long: return v.AsInt64() != nullptr;
        case Kind::String: return v.AsString() != nullptr;
        case Kind::IntArray: return v.AsInt32Array() != nullptr;
        case Kind::LongArray: return v.AsInt64Array() != nullptr;
        case Kind::Row:
        case Kind::FirstRow: return v.AsRow() != nullptr;
        case Kind::Rows: return v.AsRowArray() != nullptr;
        case Kind::Any: return true;
        // Custom data alone is not enough: the type code must be the one for points, and the null
        // test comes first because other values have no code to read.
        case Kind::Cell: return v.AsCustomData() && v.AsCustomData()->code == VoxanProtocol::PointTypeCode;
        case Kind::PropertyRows: return IsPropertyRows(v);
        // Constants have already returned above; the case only keeps the switch naming each kind.
        case Kind::Constant: return false;
    }
    return false;
}

// Whether some message read for this handler has this call's shape; the reason when not.
std::string Mismatch(const PacketsReceiver::HandlerCall& call) {
    // This text survives only if no layout names the handler. Otherwise the last layout that was
    // tried and failed leaves its reason here.
    std::string why = "no message is read for it";
    for (const auto* layouts : {&PacketDecoder::EventLayouts(), &PacketDecoder::ResponseLayouts()}) {
        for (const PacketDecoder::Layout& layout : *layouts) {
            if (call.handler != layout.handler) continue;
            // A response may hand its return code over ahead of its fields. With two fields and a
            // return code the call has three arguments, and field 0 is compared with argument 1.
            const size_t offset = layout.passesReturnCode ? 1 : 0;
            if (call.args.size() != layout.fields.size() + offset) {
                why = std::string(layout.name) + " has another number of arguments";
                continue;
            }
            if (offset && !call.args[0].AsInt32()) {
                why = std::string(layout.name) + ": the return code is not an int";
                continue;
            }
            // The field count serves as "none bad", and the loop stops at the first misfit. If the
            // second of three fields fails, bad is 1, reported as argument 2 when a return code
            // comes first.
            size_t bad = layout.fields.size();
            for (size_t i = 0; i < layout.fields.size() && bad == layout.fields.size(); ++i)
                if (!Fits(layout.fields[i], call.args[i + offset])) bad = i;
            // One fitting layout is enough, so the reasons collected from earlier layouts of the
            // same handler are dropped.
            if (bad == layout.fields.size()) return "";
            why = std::string(layout.name) + ": argument " + std::to_string(bad + offset) + " is not of its field's type";
        }
    }
    return why;
}

// Checks every call against its message; the number of calls by handler.
std::map<std::string, int> ExpectEachFits(const std::vector<PacketsReceiver::HandlerCall>& calls) {
    std::map<std::string, int> seen;
    for (const auto& call : calls) {
        // Counted before the exceptions are skipped, so the result covers the excused calls as
        // well.
        ++seen[call.handler];
        if (NotMessages().count({call.handler, call.args.size()})) continue;
        // EXPECT rather than ASSERT, so that one run reports each misfit and not just the first.
        EXPECT_EQ(Mismatch(call), "") << call.handler;
    }
    return seen;
}

class Conformance : public LobbyWorld {
protected:
    void TearDown() override {
        // The observers set in the tests hold references to local vectors. A failed ASSERT leaves
        // a test before its own reset, so it is cleared here too, ahead of the base tear-down,
        // which could otherwise call into a vector that is gone.
        PacketsReceiver::SetCallObserver(nullptr);
        LobbyWorld::TearDown();
    }
};

TEST_F(Conformance, EveryAnswerFitsTheMessageItStandsFor) {
    std::vector<PacketsReceiver::HandlerCall> calls;
    // Set before the log-in, because the answers to the log-in and the first lobby entry are among
    // those checked.
    PacketsReceiver::SetCallObserver([&](const PacketsReceiver::HandlerCall& c) { calls.push_back(c); });
    PlayAsNewGuest();
    // The lobby's own requests, as its windows will make them.
    ClientManager::SendTanksPrices();
    ClientManager::SendConsumesShop();
    ClientManager::SendTankTemplateInfo({1001, 4003});
    ClientManager::SendConsumeTemplateInfo({1, 14, 20});
    ClientManager::SendBindAccount(3, "uid_fb_9", "token", Value::Int32(1));
    // The kit and skill requests need a tank's template id, so they are made only when one is
    // selected; their two results are still expected at the end.
    if (HangarItem* tank = Lobby::Instance->SelectedTank()) {
        ClientManager::SendTankCombatKit(tank->TemplateId(), 1, {2, -3, 0});
        ClientManager::SendSkillsOperation(1, tank->TemplateId(), -1);
        ClientManager::SendSkillsOperation(2, tank->TemplateId(), 0);
    }
    // The list below asks for just one buy result, so it is ExpectEachFits that checks the shape
    // of the answer to each kind.
    for (int32_t kind = 1; kind <= 7; ++kind) ClientManager::SendShopBuyOperation(kind, kind == 1 ? 2001 : 1001, 1, 5);
    ClientManager::SendShopSellOperation(1, 1002, 0);
    ClientManager::SendGoLobby();
    // Without a scene id the console replies with the command's format and requests no fight,
    // which yields an OnChatMessage while the lobby stays up.
    IServerEmulator::Instance->SendChatMessage("*battle");
    auto loads = [&] {
        return std::count_if(calls.begin(), calls.end(), [](const auto& c) { return c.handler == "OnSceneLoadComplete"; });
    };
    ASSERT_TRUE(tw->RunUntil([&] { return loads() >= 2; }));
    tw->RunFrames(3);
    // Recording stops before the calls are examined, so the vector cannot grow while it is walked.
    PacketsReceiver::SetCallObserver(nullptr);

    std::map<std::string, int> seen = ExpectEachFits(calls);
    // The answers of every emulated request came (the lobby entry twice: after the log-in and
    // after SendGoLobby).
    for (const char* handler :
         {"OnGameVersion", "OnEnterLobby", "OnConsumesInStock", "OnHangarTanksList", "OnDiamondsPrices", "OnLobbyConstants",
          "OnPremiumInfo", "OnAchievementsData", "OnCombatMissionsInfo", "OnPostMessagesCount", "OnCreateAccountResult",
          "OnCreate", "OnBindedAccounts", "OnFriendsList", "OnNotification", "OnSceneLoadComplete", "OnTankTemplateInfo",
          "OnTanksPrices", "OnConsumesShop", "OnConsumeTemplateInfo", "OnBindAccountResult", "OnChatMessage",
          "OnShopBuyOperationResult", "OnShopSellOperationResult",
          "OnTankCombatKitResult", "OnSkillsOperationResult"})
        EXPECT_GT(seen[handler], 0) << handler;
    EXPECT_GE(seen["OnSceneLoadComplete"], 2);
}

// Here the observer is set after the log-in, so the counts hold only what follows the requests
// below. The payload's type changes with the friends operation: an id array for 1, source and uid
// pairs for 2, a single id for 3, a row for 5.
TEST_F(Conformance, TheFriendsPartyKarmaTutorialAndRenameAnswersFitTheirMessages) {
    PlayAsNewGuest();
    std::vector<PacketsReceiver::HandlerCall> calls;
    PacketsReceiver::SetCallObserver([&](const PacketsReceiver::HandlerCall& c) { calls.push_back(c); });
    const int64_t self = MainPlayer::Guid();
    auto pair = [](const char* source, const char* uid) { return engine::peer::Row{Value::String(source), Value::String(uid)}; };
    ClientManager::SendFriendsOperation(1, Value::Int64Array({102, 103, 101, 105, 107, 108, 110, 104}));
    ClientManager::SendFriendsOperation(2, Value::MakeRowArray({pair("3", "uid_fb_1"), pair("7", "uid_ap_1"), pair("5", "x")}));
    ClientManager::SendFriendsOperation(3, Value::Int64(500));
    ClientManager::SendFriendsOperation(3, Value::Int64(self));
    ClientManager::SendFriendsOperation(5, Value::MakeRow({Value::Int64(102), Value::Bool(true)}));
    // Operation 1 goes to player 500, operations 2 and 3 to the player's own id; the next line
    // repeats operation 1 with the own id.
    for (int op : {1, 2, 3}) ClientManager::SendPartyOperation(op, op == 1 ? 500 : self, Value::Null());
    ClientManager::SendPartyOperation(1, self, Value::Null());
    ClientManager::SendPartyOperation(5, self, Value::Bool(true));
    ClientManager::SendPartyOperation(4, 0, Value::Int64Array({100, 109, 42}));
    ClientManager::SendKarmaVote(5, 1);
    ClientManager::SendTutorialOperation(-1);
    ClientManager::SendProfileOperation(1, 1001, "Renamed");
    // Five friends and six party requests are sent above, so waiting for six and seven results
    // means waiting for at least one further answer of each sort, beyond one per request.
    auto count = [&](const char* handler) {
        return std::count_if(calls.begin(), calls.end(), [&](const auto& c) { return c.handler == handler; });
    };
    // Every delayed answer, the acceptances the emulator asks of itself included.
    ASSERT_TRUE(tw->RunUntil([&] { return count("OnFriendsOperationResult") >= 6 && count("OnPartyOperationResult") >= 7; }));
    tw->RunFrames(3);
    PacketsReceiver::SetCallObserver(nullptr);
    std::map<std::string, int> seen = ExpectEachFits(calls);
    for (const char* handler :
         {"OnFriendsInfo", "OnFriendsNotification", "OnFriendsOperationResult", "OnPartyNotification", "OnPartyList",
          "OnPlayersInfo", "OnPartyOperationResult", "OnKarmaUpdate", "OnKarmaVoteResult", "OnCombatMissionReward",
          "OnProfileOperationResult"})
        EXPECT_GT(seen[handler], 0) << handler;
}

// Guards the checker itself: if Mismatch accepted everything, the two tests above would pass
// without proving anything.
TEST_F(Conformance, TheCheckCatchesACallOfTheWrongShape) {
    // A hangar list as a single row, and a player's own object with a cell, are refused.
    const PacketsReceiver::HandlerCall rowNotRows{"OnHangarTanksList", {Value::MakeRow({Value::Int32(1)})}};
    EXPECT_NE(Mismatch(rowNotRows), "");
    // An empty row list passes both as Rows and as PropertyRows, so this refusal does not depend
    // on a malformed row.
    const PacketsReceiver::HandlerCall withCell{
        "OnCreate", {Value::Int32(5), Value::Int32(3), Value::MakeRowArray({})}};
    EXPECT_NE(Mismatch(withCell), "");
    // The opposite case: three ints in the right layout must be accepted, so a checker that
    // refuses everything fails here.
    const PacketsReceiver::HandlerCall lobbyConstants{"OnLobbyConstants", {Value::Int32(50), Value::Int32(5), Value::Int32(10)}};
    EXPECT_EQ(Mismatch(lobbyConstants), "");
}

}  // namespace
