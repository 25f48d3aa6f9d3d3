#pragma once
// The emulated battle: the player's tank (the template the player picked, as the tank cache
// describes it), its allies and the computer's enemies on the scene's spawn tiles, a few bonus
// boxes, and rounds of 30 s in which every computer tank moves to a random free cell in reach and
// shoots at random cells in range. Every shot does 10 damage; a tank left at 0 health or less is
// destroyed for good and takes no further part. A round ends when the player ends the turn or
// when its time runs out; the next round starts once the battle has replayed the last one, so
// the player has the whole round to plan. The battle ends when one side is destroyed (or the
// player leaves it), with a combat result of the battle fought.
//
// It answers as a server would, by calling the PacketsReceiver handlers in a server's order.
// The battle it plays in is reached only through BattleMap. The emulated battle keeps the true
// state of the fight itself (every tank's cell, health and death, the boxes), since the battle
// shows cells and health only as fast as it replays them: planning from what it shows could
// start from a cell a tank has already left.
//
// Random draws come from the emulator's seeded source. Main thread only.
#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "emulator/battle/BattleMap.h"
#include "engine/peer/Value.h"

namespace emulated {

struct Tank {
    int64_t guid = 0;
    bool own = false;
    int32_t team = 0;
    std::string name;
    int32_t templateId = 0;
    int32_t kills = 0;
    Point cell;
    int32_t health = 0;
    int32_t maxHealth = 0;
    int32_t speed = 0;
    int32_t sight = 0;
    int32_t shootRange = 0;
    int32_t turnShots = 0;
};

// The player's tank: the template's record as the tank cache knows it. The default is the fixed
// tank the battle falls back to for a template the cache does not describe.
struct OwnTankRecord {
    int32_t templateId = 3002, modelId = 11, maxHealth = 330, minDamage = 10, maxDamage = 15;
    int32_t turnShots = 1, speed = 5, sight = 10, shootRange = 15, abilityType = 5, abilityParam = 1;
    // The kit's consumables by slot (a slot of 0 or below is empty).
    std::array<int32_t, 3> consumes{-2, 5, 10};
};

enum class Outcome { None, Victory, Defeat };

struct Box {
    int64_t guid = 0;
    Point cell;
    int32_t model = 0;
};

// A tank's plan for the round: element 0 the move target (Point::Unspecified: no move), then the
// shot targets in order.
using Plan = std::vector<Point>;

class EmulatedBattle {
public:
    using Rows = std::vector<engine::peer::Row>;

    static constexpr int64_t kOwnGuid = 1;
    static constexpr int64_t kFirstAllyGuid = 9;
    static constexpr int64_t kFirstEnemyGuid = 100;
    static constexpr int64_t kFirstBoxGuid = 300;
    static constexpr int32_t kRoundSeconds = 30;
    static constexpr int32_t kShotDamage = 10;
    static constexpr int32_t kTurnMoney = 100;
    // The mode of a turn the round's timer ends: the player's ready.
    static constexpr int32_t kTimeOutMode = 1;

    // Waiting longer than this for the battle's replay starts the next round anyway.
    static constexpr float kMaxReplaySeconds = 90.f;

    explicit EmulatedBattle(const BattleMap& map, std::optional<OwnTankRecord> own = std::nullopt,
                            std::string ownName = "Emulator");

    // The combat load: constants, tanks and boxes, the first round and the computer's plans.
    // False (logged) when the scene has no spawn tile for the player.
    bool Start();
    // Whether the battle still answers: it ends when the own tank goes missing or the results
    // have been delivered.
    bool Running() const { return running_; }
    Outcome Result() const { return outcome_; }
    // The battle's clock, once a frame: the next round starts when the battle has replayed the
    // last one; a round whose time has run out is ended as the player's end of turn would be.
    void Tick(float seconds);
    // Whether a round is open for the player's orders (not waiting for the replay).
    bool RoundOpen() const { return running_ && !awaitingReplay_; }
    // The console's health of a tank, told to the battle in order with the fight's messages. A
    // destroyed tank stays destroyed. False for a guid the battle has no tank of.
    bool SetHealth(int64_t guid, int32_t health);

    void SetMoveMarker(Point cell);
    void SetShootMarker(Point cell, int32_t num, int32_t ammoId);
    void EndTurn(int32_t mode, int32_t roundNum);
    // Leaving is answered; before the battle is decided it ends without a result.
    void Leave();
    // The battle shop's effects on the fight: the own tank's raised maximum health, the money spent
    // from what the battle shows; answers the player's money after it.
    void SetMaxHealth(int32_t maxHealth);
    int32_t Spend(int32_t shownMoney, int32_t price) { return money_ = shownMoney - price; }
    // The battle's price of ammunition 0..2 and of battle-shop items 100..109; 0 for any other id.
    static int32_t PriceOf(int32_t id);
    // Places count boxes on random free cells; gives up when the map has none.
    void SpawnBoxes(int32_t count);

    // ---- state, for the tests ----
    const std::vector<Tank>& Tanks() const { return tanks_; }
    const Tank* FindTank(int64_t guid) const;
    const std::vector<Box>& Boxes() const { return boxes_; }
    const std::vector<std::pair<int64_t, Plan>>& Plans() const { return plans_; }
    const Plan* PlanOf(int64_t guid) const;
    bool IsDead(int64_t guid) const { return dead_.count(guid) != 0; }
    int32_t Round() const { return roundsCounter_; }

    // The computer's plans for the round (after the combat load and after every turn).
    void AIBehaviour();

private:
    Tank* findTank(int64_t guid);
    Plan& planOf(int64_t guid);
    const Tank* tankAt(Point cell) const;
    bool ownTankPresent();
    // A tank the battle shows destroyed (the console sets health there) is destroyed here too.
    void followBattle();
    void destroy(Tank& tank, int32_t health);
    void createTanks();
    void createBoxes();
    void shots();
    void moves();
    void pickUpBox(const Tank& mover);
    void startRound();
    // Ends the battle when one side has no tank left; true when it has ended.
    bool checkEnd();
    void finish(Outcome outcome);
    void combatResult();

    const BattleMap& map_;
    OwnTankRecord own_;
    std::string ownName_;
    std::vector<Tank> tanks_;
    std::vector<Box> boxes_;
    std::vector<std::pair<int64_t, Plan>> plans_;
    std::set<int64_t> dead_;
    int32_t roundsCounter_ = 0;
    int32_t money_ = 0;
    bool running_ = false;
    bool awaitingReplay_ = false;
    float roundSeconds_ = 0.f;   // of the open round, or of the wait for the replay
    Outcome outcome_ = Outcome::None;
};

}  // namespace emulated
