#pragma once
// The tutorial's battle: one fixed battle on "battlefield3" that the client fights with no
// server. While a tutorial runs the client hands the nine battle requests to this script
// (ITutorialBattleEmulator), which answers them by calling the PacketsReceiver handlers, as a
// server's messages would, in a server's order.
//
// The player's tank (guid 1, team 2) and two allies (10, 20) face three enemies (110, 120, 130)
// that are created hidden. Fifteen rounds without a timer: fixed moves of the computer's tanks
// in rounds 1 to 5, fixed shots from round 6 on, three bonus boxes, money for hits, kills and
// every round, scripted events in some rounds, and after round 15 a fixed result that reads as a
// victory by taking the enemy's base. Its cells, prices and rewards fit the tutorial's steps:
// played as the steps direct, every step finds what it asks for.
//
// The script keeps its own true state of the fight (cells, health, the enemies' hidden cells,
// the boxes); the battle learns it only through the messages. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Point.h"
#include "emulator/battle/BattleMap.h"
#include "engine/peer/Value.h"
#include "net/ITutorialBattleEmulator.h"

class TutorialBattleEmulator final : public ITutorialBattleEmulator {
public:
    using Rows = std::vector<engine::peer::Row>;
    // Runs a step after the current frame. The battle scene reports itself loaded from its
    // start, before the scene's other parts have built the map and the units' parents, so the
    // combat load is answered one frame later.
    using Later = std::function<void(std::function<void()>)>;

    static constexpr int64_t kSelfGuid = 1;
    static constexpr int32_t kSelfTeam = 2;
    static constexpr int32_t kSelfDamage = 16;
    static constexpr int32_t kLastRound = 15;
    static constexpr int32_t kRoundMoney = 50;
    // The order of the tanks everywhere: the player, the allies, the enemies.
    static constexpr int64_t kGuids[6] = {1, 10, 20, 110, 120, 130};
    // The player's model when neither the emulator's model table nor the tank cache knows the
    // fight's template (the model the emulator's template answers give such a template).
    static constexpr int32_t kFallbackModel = 15;

    // Ammunition kinds of an attack.
    enum Ammo : int32_t { Normal = 0, Light = 1, Splash = 2, SplashFragment = -2 };

    struct Attack {
        Point cell;
        int32_t ammo = Normal;
    };
    // The script's own state of one tank.
    struct UnitInfo {
        int64_t guid = 0;
        int32_t team = 0;
        Point cell;                         // the true cell, also while the battle is told it is hidden
        Point move = Point::Unspecified;    // this round's planned move
        std::vector<Attack> attacks;        // this round's shots, in order
        int32_t health = 0, maxHealth = 0;  // maxHealth 0: destroyed
        int32_t damage = 0, turnShots = 1, speed = 3, sight = 4, shootRange = 10, lightRadius = 2, splashRadius = 1;
        bool IsDead() const { return maxHealth <= 0; }
        bool IsEnemy() const { return team != kSelfTeam; }
    };

    TutorialBattleEmulator(const emulated::BattleMap& map, Later later);
    ~TutorialBattleEmulator() override;

    // Installs ITutorialBattleEmulator::Create: each tutorial gets a script that plays on the
    // loaded battle scene and answers its combat load a frame later.
    static void Install();

    // ---- the nine requests ----
    void SendFightRequest(int32_t mode, int32_t scene, int32_t tankTemplate) override;
    void SendCombatLoadComplete() override;
    void SendSetMoveMarker(Point cell, int32_t roundNum) override;
    void SendSetShootMarker(Point cell, int32_t attackIndex, int32_t ammoId, int32_t roundNum) override;
    void SendBuyOperation(int32_t id, int32_t count) override;
    void SendUseConsume(int32_t consumeTemplate, int32_t roundNum) override;
    void SendEndTurn(int32_t mode, int32_t roundNum) override;
    void SendLeaveCombat() override;
    void SendGoLobby() override;

    // ---- the script's tables ----
    // The computer tanks' cells: the start, then the move of each of rounds 1 to 5.
    struct Walk {
        int64_t guid;
        Point cells[6];
    };
    static const std::vector<Walk>& Walks();
    // The three boxes of round 1.
    struct BoxPlace {
        int64_t guid;
        Point cell;
        int32_t model;
    };
    static const std::vector<BoxPlace>& BoxPlaces();

    // ---- state, for the tests ----
    const UnitInfo* Unit(int64_t guid) const;
    int32_t Money() const { return money_; }
    int32_t Round() const { return roundsCounter_; }
    bool Loaded() const { return loaded_; }
    // Ammunition stock by kind (-1 unlimited) and the consumables of the three slots (0 used).
    const std::vector<int32_t>& AmmoStock() const { return stock_; }
    const std::vector<int32_t>& ConsumeSlots() const { return consumes_; }

private:
    struct LightZone {
        Point centre;
        int32_t radius;
    };

    UnitInfo* unit(int64_t guid);
    UnitInfo& self() { return *unit(kSelfGuid); }
    // The first tank whose true cell is the cell, destroyed ones included.
    UnitInfo* unitAt(Point cell);
    // Answered now once the battle is loaded, else queued and answered right after the load.
    void whenLoaded(std::function<void()> step);
    void combatLoad();
    void createUnits();
    void aiBehaviour();
    bool isPointInVisibleZone(Point cell) const;
    void checkIfEnemyVisible();
    void shots();
    void hit(UnitInfo& shooter, UnitInfo& target, Point cell, int32_t ammo);
    void healthAndRewards();
    void moves(int32_t roundNum);
    void useDropBox(int32_t model);
    void roundEvent(int32_t roundNum);
    void addMoney(int32_t amount);
    void reward(int32_t messageId, int64_t guid, int32_t amount);
    void combatResult();

    const emulated::BattleMap& map_;
    Later later_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);

    std::string selfPlayerName_;
    int32_t selfPlayerAvaId_ = 0;
    int32_t selfTankTemplId_ = 0;
    int32_t selfModelId_ = 0;

    std::vector<int32_t> stock_{-1, 0, 0};
    std::vector<int32_t> bought_;
    std::vector<int32_t> consumes_{1, 5, 9};
    std::vector<UnitInfo> units_;
    std::vector<BoxPlace> boxes_;
    std::vector<LightZone> lights_;
    std::vector<int64_t> hitBySelf_;
    int32_t roundsCounter_ = 1;
    int32_t money_ = 0;
    double startTime_ = 0.0;

    bool loadPending_ = false;
    bool loaded_ = false;
    std::vector<std::function<void()>> pending_;
};
