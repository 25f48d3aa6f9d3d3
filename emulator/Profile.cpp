// The emulator's answers for profiles, leaderboards and achievements.
#include <algorithm>

#include "emulator/ServerEmulator.h"
#include "net/MainPlayer.h"
#include "net/PacketsReceiver.h"
#include "profile/ProfileInfoRecord.h"

namespace {

using PR = PacketsReceiver;
using Value = engine::peer::Value;
using Rows = std::vector<engine::peer::Row>;

constexpr int32_t kClaimGold = 20;
// The leaderboards' players: place p is the player with guid kLeaderGuids + p.
constexpr int64_t kLeaderGuids = 5000000;

}  // namespace

// Only the guid and the name depend on the player asked for. A guid above kLeaderGuids is turned
// back into its place, so 5000004 becomes "PlayerName_4", the name the leaderboard shows for that
// place.
ProfileInfoRecord ServerEmulator::ProfileRecord(int64_t pGuid) {
    ProfileInfoRecord rec;
    rec.destroyed = 1200;
    rec.detected = 300;
    rec.damaged = 545;
    rec.damageGiven = 2000000;
    rec.damageReceived = 1347000;
    rec.guid = pGuid;
    // The test world's statistics for everyone; another player gets a name of his own.
    if (pGuid == selfUnitGuid) rec.name = playerName;
    else if (pGuid > kLeaderGuids) rec.name = "PlayerName_" + std::to_string(pGuid - kLeaderGuids);
    else rec.name = "Player_" + std::to_string(pGuid);
    rec.avatarId = 1;
    rec.platform = static_cast<PlatformType>(320);  // WebFacebook and Android
    rec.likes = 1000;
    rec.dislikes = 600;
    rec.classes = {{{800, 350, 150000, 250, 470},
                    {1300, 780, 550000, 640, 2360},
                    {4260, 3622, 1100000, 1640, 5821},
                    {260, 122, 200000, 110, 221},
                    {260, 122, 200000, 110, 221}}};
    rec.battleRoyal = std::pair{1260, 652};
    return rec;
}

ServerEmulator::Rows ServerEmulator::LeaderboardPageRows(int32_t pPageNum) {
    static const int32_t avatars[] = {0, 1, 1001};
    Rows rows;
    for (int32_t i = 0; i < 3; ++i) {
        // Pages count from 1 and hold three places: page 2 gives 3 * 2 - 2 = 4, then 5 and 6. The
        // fifth value of their rows is 9960, 9950 and 9940, so it goes on falling by 10 a place
        // from one page to the next.
        const int32_t place = 3 * pPageNum - 2 + i;
        rows.push_back({Value::Int32(place), Value::String("PlayerName_" + std::to_string(place)),
                        Value::Int32(avatars[RandomRange(0, 2)]), Value::Int32(RandomRange(10, 49)),
                        Value::Int32(10020 - 30 * pPageNum - 10 * i), Value::Int64(kLeaderGuids + place)});
    }
    return rows;
}

bool ServerEmulator::DeliverProfile(const std::string& pSwitch, const std::vector<Value>& pArgs) {
    // False means the name belongs to another part. Once the name matches the answer is true even
    // if the mode or page is missing; then no packet is sent.
    if (pSwitch != "SendProfileLeadersPage") return false;
    const int32_t* mode = pArgs.size() > 0 ? pArgs[0].AsInt32() : nullptr;
    const int32_t* page = pArgs.size() > 1 ? pArgs[1].AsInt32() : nullptr;
    const Rows* rows = pArgs.size() > 2 ? pArgs[2].AsRowArray() : nullptr;
    if (mode && page) PR::OnProfileLeadersPage(*mode, *page, rows);
    return true;
}

void ServerEmulator::SendProfileInfo(int64_t pGuid) {
    // The record of the player asked for, then the operation's answer, as a server sends them.
    const Rows rows = ProfileRecord(pGuid).ToRows();
    PR::OnProfileInfo(&rows);
    PR::OnProfileInfoResult(0, pGuid);
}

void ServerEmulator::SendProfileLeadersData() { PR::OnProfileLeadersData(100, 50, RandomRange(0, 2), 10); }

void ServerEmulator::SendProfileLeadersPage(int32_t pMode, int32_t pPageNum) {
    // The rows are drawn now and travel with the delivery; DeliverProfile reads the three
    // arguments back by place, so their order must be the same in both.
    WaitAndDeliver(packetsDelay, "SendProfileLeadersPage",
                   {Value::Int32(pMode), Value::Int32(pPageNum), Value::MakeRowArray(LeaderboardPageRows(pPageNum))});
}

void ServerEmulator::SendAchievementOperation(int32_t pType, int32_t pParam) {
    // Any claim pays; achievement 3 also moves on to its next star.
    ServerEmulator::AddMoney(ObjectProperty::Gold, kClaimGold);
    if (pParam == 3) {
        // The five places are those of the achievements table sent at lobby entry. Achievement 3
        // stands there as 3, 1, 10, 10, 10; this row raises its second value to 2 and its fourth
        // to 100.
        const engine::peer::Row update = {Value::Int32(3), Value::Int32(2), Value::Int32(10), Value::Int32(100),
                                          Value::Int32(20)};
        PR::OnAchievementUpdate(&update);
    }
    PR::OnAchievementOperationResult(0, pType, pParam);
}
