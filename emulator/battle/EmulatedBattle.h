#pragma once
// The emulated battle: the player's tank, its allies and the computer's enemies on the scene's
// spawn tiles, a few bonus boxes, and rounds of 30 s in which every computer tank moves to a
// random reachable cell and shoots at random cells in range. Every shot does 10 damage; a tank
// left at 0 health or less is destroyed and takes no further part. The battle never ends by
// itself: once the player's team is destroyed, leaving it delivers a random combat result.
//
// It answers as a server would, by calling the PacketsReceiver handlers in a server's order.
// The battle it plays in is reached only through BattleMap. The emulated battle keeps the true
// state of the fight itself (every tank's cell, health and death, the boxes), since the battle
// shows cells and health only as fast as it replays them: planning from what it shows could
// start from a cell a tank has already left.
//
// Random draws come from the emulator's seeded source. Main thread only.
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
    Point cell;
    int32_t health = 0;
    int32_t maxHealth = 0;
    int32_t speed = 0;
    int32_t sight = 0;
    int32_t shootRange = 0;
    int32_t turnShots = 0;
};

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

    explicit EmulatedBattle(const BattleMap& map) : map_(map) {}

    // The combat load: constants, tanks and boxes, the first round and the computer's plans.
    // False (logged) when the scene has no spawn tile for the player.
    bool Start();
    // Whether the battle still answers: it ends when the own tank goes missing or the results
    // have been delivered.
    bool Running() const { return running_; }

    void SetMoveMarker(Point cell);
    void SetShootMarker(Point cell, int32_t num, int32_t ammoId);
    void EndTurn(int32_t mode, int32_t roundNum);
    // Leaving: while the player's team has a tank, only the leave's answer; afterwards a random
    // combat result, after which the results window takes the player back to the lobby.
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
    void combatResult();

    const BattleMap& map_;
    std::vector<Tank> tanks_;
    std::vector<Box> boxes_;
    std::vector<std::pair<int64_t, Plan>> plans_;
    std::set<int64_t> dead_;
    int32_t roundsCounter_ = 0;
    int32_t money_ = 0;
    bool running_ = false;
};

}  // namespace emulated
