/*
 * Plays a whole battle locally and reports each step by calling the PacketsReceiver handlers.
 * Start sends prices and items, creates tanks and boxes from the map's tiles, then opens round 1.
 * Each round AIBehaviour fills the computer tanks' plans, the player's orders go into the same
 * plan list, and EndTurn resolves it: shots, moves, repair, money, end check. Tick ends a round
 * that runs out of time and opens the next once the battle has replayed the last. Tanks, boxes,
 * plans and the set of destroyed tanks are the shared state, and Start must succeed before any
 * turn can run.
 */
#include "emulator/battle/EmulatedBattle.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "core/Log.h"
#include "emulator/ServerEmulator.h"
#include "net/PacketsReceiver.h"

namespace emulated {

namespace {

using PR = PacketsReceiver;
using engine::peer::Row;
using engine::peer::Value;
using P = ObjectProperty;

Value I(int32_t v) { return Value::Int32(v); }
Value L(int64_t v) { return Value::Int64(v); }
Row Prop(P prop, Value v) { return {I(static_cast<int32_t>(prop)), std::move(v)}; }
Row Ints(std::initializer_list<int32_t> values) {
    Row row;
    for (int32_t v : values) row.push_back(I(v));
    return row;
}

// A uniform draw from [lo, hi), hi excluded.
int32_t Draw(int32_t lo, int32_t hi) { return ServerEmulator::RandomRange(lo, hi - 1); }
// The list must not be empty: the result refers to an element, and an empty list has none. Callers
// test for that first.
template <typename T>
const T& Pick(const std::vector<T>& list) {
    return list[static_cast<size_t>(Draw(0, static_cast<int32_t>(list.size())))];
}

// Battle prices: by ammunition id 0..2, then by battle-shop item id 100..109.
const std::vector<std::vector<int32_t>>& ShopPrices() {
    static const std::vector<std::vector<int32_t>> prices = {{0, 100, 80},
                                                             {970, 560, 740, 520, 700, 330, 200, 1260, 330, 510}};
    // Row 0 is indexed by the ammunition id itself, row 1 by the item id minus 100, so the
    // position of a price in its row is its key.
    return prices;
}
// Built from the table PriceOf reads, so the prices sent at the start and the prices looked up
// later cannot drift apart.
EmulatedBattle::Rows ShopPriceRows() {
    EmulatedBattle::Rows rows;
    for (const auto& list : ShopPrices()) {
        Row row;
        for (int32_t v : list) row.push_back(I(v));
        rows.push_back(std::move(row));
    }
    return rows;
}
// The empty second row keeps the consumables in third place.
EmulatedBattle::Rows ItemsList(const std::array<int32_t, 3>& consumes) {
    return {Ints({-1, 2, 1}), Row{}, Ints({consumes[0], consumes[1], consumes[2]})};
}

constexpr int32_t kAvaIDs[3] = {0, 1, 1001};

struct BoxPlace {
    const char* scene;
    int64_t guid;
    Point cell;
    int32_t model;
};
// Guids repeat between scenes without clashing, because createBoxes takes only the rows of the
// scene being played.
constexpr BoxPlace kBoxes[] = {{"battlefield2", 300, {4, 30}, 10},
                               {"battlefield2", 301, {5, 30}, 11},
                               {"battlefield1", 300, {2, 9}, 7},
                               {"battlefield4", 300, {39, 32}, 7},
                               {"battlefield5", 300, {12, 21}, 7}};

// Health is sent as maxHealth, so the player starts undamaged. createTanks stores the same figures
// in its own Tank record; the two must stay equal or the battle shows something other than what
// the rules reckon with.
EmulatedBattle::Rows PlayerRows(const OwnTankRecord& t, const std::string& name) {
    return {Prop(P::AvatarId, I(2)),        Prop(P::Level, I(100)),           Prop(P::Experience, I(0)),
            Prop(P::LevelExperience, I(1000)), Prop(P::Guid, L(EmulatedBattle::kOwnGuid)),
            Prop(P::Name, Value::String(name)), Prop(P::TemplateId, I(t.templateId)), Prop(P::ModelId, I(t.modelId)),
            Prop(P::TeamNumber, I(1)),      Prop(P::Health, I(t.maxHealth)),  Prop(P::MaxHealth, I(t.maxHealth)),
            Prop(P::MinDamage, I(t.minDamage)), Prop(P::MaxDamage, I(t.maxDamage)),
            // The battle reckons with the damage in force (the server's "MinDamage" key).
            Prop(P::MinDamageMod, I(t.minDamage)), Prop(P::MaxDamageMod, I(t.maxDamage)), Prop(P::CombatShots, I(100)),
            Prop(P::MaxCombatShots, I(100)), Prop(P::TurnShots, I(t.turnShots)), Prop(P::SpeedMod, I(t.speed)),
            Prop(P::SightRangeMod, I(t.sight)), Prop(P::ShootRangeMod, I(t.shootRange)), Prop(P::LightShotRadius, I(2)),
            Prop(P::SplashShotRadius, I(1)), Prop(P::PassiveAbilityType, I(t.abilityType)),
            Prop(P::PassiveAbilityParam, I(t.abilityParam))};
}

std::string OtherName(int64_t guid, bool ally) { return (ally ? "FriendPlayer" : "EnemyPlayer") + std::to_string(guid); }

// An ally's or an enemy's rows; the ability row is bounded by the table, so a scene with more
// spawn tiles than the table has rows reuses its rows from the start.
EmulatedBattle::Rows OtherRows(int64_t guid, bool ally, size_t n, int32_t turnShots) {
    // The table must have at least one row, as its size is the divisor. With 4 rows, for example,
    // n = 5 takes row 1.
    const auto& abilities = ServerEmulator::passiveAbils();
    const auto& ability = abilities[n % abilities.size()];
    // Health, speed, sight and shoot range repeat the numbers createTanks stores for the tank,
    // such as 50 of 150 health for an enemy and 350 of 350 for an ally. Change both places
    // together.
    return {Prop(P::Guid, L(guid)),
            Prop(P::Name, Value::String(OtherName(guid, ally))),
            Prop(P::TemplateId, I(1)),
            Prop(P::ModelId, I(ally ? 23 : 1)),
            Prop(P::TeamNumber, I(ally ? 1 : 2)),
            Prop(P::Health, I(ally ? 350 : 50)),
            Prop(P::MaxHealth, I(ally ? 350 : 150)),
            Prop(P::MinDamage, I(10)),
            Prop(P::MaxDamage, I(15)),
            Prop(P::MinDamageMod, I(10)),
            Prop(P::MaxDamageMod, I(15)),
            Prop(P::CombatShots, I(100)),
            Prop(P::TurnShots, I(turnShots)),
            Prop(P::SpeedMod, I(2)),
            Prop(P::SightRangeMod, I(5)),
            Prop(P::ShootRangeMod, I(15)),
            Prop(P::LightShotRadius, I(2)),
            Prop(P::SplashShotRadius, I(1)),
            Prop(P::PassiveAbilityType, I(ally ? ability.first : 5)),
            Prop(P::PassiveAbilityParam, I(ability.second))};
}

EmulatedBattle::Rows BoxRows(int64_t guid, int32_t model) {
    return {Prop(P::Guid, L(guid)), Prop(P::TemplateId, I(model)), Prop(P::ModelId, I(model))};
}

}  // namespace

// Id 2 gives 80 and id 101 gives 560, the second price of the second row. An id outside both rows
// gives 0, the same answer as for the free ammunition 0, so a caller cannot tell the two apart by
// price.
int32_t EmulatedBattle::PriceOf(int32_t id) {
    const auto& prices = ShopPrices();
    if (id >= 0 && static_cast<size_t>(id) < prices[0].size()) return prices[0][static_cast<size_t>(id)];
    if (id >= 100 && static_cast<size_t>(id - 100) < prices[1].size()) return prices[1][static_cast<size_t>(id - 100)];
    return 0;
}

// Without a record the default tank stays, and only its shots per turn come from the emulator's
// setting, the one the computer's tanks use too.
EmulatedBattle::EmulatedBattle(const BattleMap& map, std::optional<OwnTankRecord> own, std::string ownName)
    : map_(map), ownName_(std::move(ownName)) {
    if (own) {
        own_ = *own;
    } else {
        own_.turnShots = ServerEmulator::turnShots;
    }
}

// ---- state ----

const Tank* EmulatedBattle::FindTank(int64_t guid) const {
    // Finds destroyed tanks as well, since they stay in the list; callers that need a living tank
    // must also ask IsDead.
    for (const Tank& t : tanks_)
        if (t.guid == guid) return &t;
    return nullptr;
}
// Reuses the const search. Casting the const away is allowed because tanks_ belongs to this
// object, which is not const here.
Tank* EmulatedBattle::findTank(int64_t guid) { return const_cast<Tank*>(std::as_const(*this).FindTank(guid)); }

const Plan* EmulatedBattle::PlanOf(int64_t guid) const {
    for (const auto& [g, plan] : plans_)
        if (g == guid) return &plan;
    return nullptr;
}
// Adds an empty plan at the end when the tank has none. The order of plans_ matters: shots and
// moves are resolved in it, so whoever gets a plan first acts first.
Plan& EmulatedBattle::planOf(int64_t guid) {
    for (auto& [g, plan] : plans_)
        if (g == guid) return plan;
    return plans_.emplace_back(guid, Plan{}).second;
}

// Destroyed tanks are passed over, so a wreck neither blocks a move nor stops a shot, and a living
// tank may stand on its cell.
const Tank* EmulatedBattle::tankAt(Point cell) const {
    for (const Tank& t : tanks_)
        if (t.cell == cell && !IsDead(t.guid)) return &t;
    return nullptr;
}

// Also false when no battle is running. If the own tank has vanished, the battle stops here
// without an outcome or a results message.
bool EmulatedBattle::ownTankPresent() {
    if (!running_) return false;
    if (map_.OwnTank()) return true;
    Log::error("EmulatedBattle - the battle has no own tank; the emulated battle ends");
    running_ = false;
    return false;
}

// ---- the combat load ----

bool EmulatedBattle::Start() {
    const Rows prices = ShopPriceRows();
    const std::vector<int32_t> capture = {12, 15, 3, 3};
    PR::OnBattlefieldConstants(&prices, &capture, 0, 5);
    const Rows items = ItemsList(own_.consumes);
    PR::OnItemsList(&items);
    // Everything from an earlier battle goes before tanks are created; an own tank left in the
    // list would make createTanks treat the first team 1 tile as an ally's.
    tanks_.clear();
    boxes_.clear();
    plans_.clear();
    dead_.clear();
    createTanks();
    // The later rules use the own tank without checking for null, so the battle must not run
    // without one. Enemies may already have been announced by now, but no round is opened.
    if (!FindTank(kOwnGuid)) {
        Log::error("EmulatedBattle.Start - the scene has no spawn tile for the player's tank");
        return false;
    }
    createBoxes();
    PR::OnPropertyUpdate(kOwnGuid, P::Experience, I(100));
    PR::OnSceneLoadComplete();
    // startRound counts up before it announces the round, so 0 here makes the first round number
    // 1.
    roundsCounter_ = 0;
    // Must be set before startRound: AIBehaviour asks ownTankPresent, which refuses while nothing
    // is running, and the first round would have no computer plans.
    running_ = true;
    outcome_ = Outcome::None;
    startRound();
    return true;
}

// The first team 1 tile in the scene's order becomes the player's, later ones the allies'. Tiles
// of teams 2, 1, 1, 2 give the first enemy guid, the player, the first ally guid and the enemy
// guid after the first.
void EmulatedBattle::createTanks() {
    const int32_t turnShots = ServerEmulator::turnShots;
    size_t allies = 0, enemies = 0;
    for (const SpawnTile& tile : map_.SpawnTiles()) {
        if (tile.team == 2) {
            const int64_t guid = kFirstEnemyGuid + static_cast<int64_t>(enemies);
            tanks_.push_back({guid, false, 2, OtherName(guid, false), 1, 0, tile.cell, 50, 150, 2, 5, 15, turnShots});
            // The counter goes up only here, after the guid was made from it, so guid and ability
            // row use the same number.
            PR::OnCreate(ObjectType::Unit, tile.cell, OtherRows(guid, false, enemies++, turnShots));
        } else if (tile.team == 1 && !FindTank(kOwnGuid)) {
            tanks_.push_back({kOwnGuid, true, 1, ownName_, own_.templateId, 0, tile.cell, own_.maxHealth, own_.maxHealth,
                              own_.speed, own_.sight, own_.shootRange, own_.turnShots});
            PR::OnCreate(ObjectType::MainPlayer, tile.cell, PlayerRows(own_, ownName_));
        } else if (tile.team == 1) {
            const int64_t guid = kFirstAllyGuid + static_cast<int64_t>(allies);
            tanks_.push_back({guid, false, 1, OtherName(guid, true), 1, 0, tile.cell, 350, 350, 2, 5, 15, turnShots});
            PR::OnCreate(ObjectType::Unit, tile.cell, OtherRows(guid, true, allies++, turnShots));
        }
    }
}

void EmulatedBattle::createBoxes() {
    const std::string scene = map_.SceneName();
    for (const BoxPlace& box : kBoxes) {
        // The scene name is a std::string, so this compares the text and not the pointers.
        if (scene != box.scene) continue;
        // The table was made for other maps of the same names: a cell this map lacks gets no box.
        if (!map_.IsOpen(box.cell)) continue;
        boxes_.push_back({box.guid, box.cell, box.model});
        PR::OnCreate(ObjectType::MapItem, box.cell, BoxRows(box.guid, box.model));
    }
}

// The free cells are gathered anew for each box, so a box placed a moment ago already rules out
// its cell. When none is left the remaining boxes are dropped too, as nothing in the loop can free
// a cell.
void EmulatedBattle::SpawnBoxes(int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        // Every cell a box may go to; drawing among them ends where drawing at random would not.
        std::vector<Point> free;
        const Point size = map_.Size();
        for (int32_t y = 0; y < size.Y; ++y) {
            for (int32_t x = 0; x < size.X; ++x) {
                const Point cell{x, y};
                const bool hasBox = std::any_of(boxes_.begin(), boxes_.end(), [&](const Box& b) { return b.cell == cell; });
                if (map_.IsOpen(cell) && !tankAt(cell) && !hasBox) free.push_back(cell);
            }
        }
        if (free.empty()) {
            Log::warning("EmulatedBattle.SpawnBoxes - no free cell for box {0} of {1}; gives up", i + 1, count);
            return;
        }
        const Point cell = Pick(free);
        // The upper bound is excluded, so the model is 1 to 9.
        const int32_t model = Draw(1, 10);
        const int64_t guid = kFirstBoxGuid + i;
        boxes_.push_back({guid, cell, model});
        PR::OnCreate(ObjectType::MapItem, cell, BoxRows(guid, model));
    }
}

// ---- the computer ----

void EmulatedBattle::AIBehaviour() {
    // Plans tank by tank in list order, with claims shared by both teams, so earlier tanks limit
    // the choices of later ones. A plan holds the move at index 0 and the shots from index 1 on.
    if (!ownTankPresent()) return;
    const int32_t t = findTank(kOwnGuid)->team;
    // Cell -> 0 for a move target, else the team of a tank that means to shoot at it.
    std::unordered_map<Point, int32_t> claims(16);
    std::vector<Point> candidates;
    candidates.reserve(128);
    for (const Tank& tank : tanks_) {
        // The player's plan comes from the player's orders. A destroyed tank gets no plan at all.
        if (tank.own || IsDead(tank.guid)) continue;
        const int32_t c = tank.team;
        Plan& plan = planOf(tank.guid);
        plan.assign(1, tank.cell);  // stays unless a move is found

        const std::vector<Point> moveArea = tank.speed > 0 ? map_.MoveArea(tank.cell, tank.speed) : std::vector<Point>{};
        candidates.clear();
        for (Point cell : moveArea) {
            // Never onto a cell a tank holds.
            if (tankAt(cell)) continue;
            auto claim = claims.find(cell);
            // A cell is open to move to if unclaimed or aimed at only by the other team. If a team
            // 1 tank aims at a cell, its team mates keep off it, while a team 2 tank may still
            // drive there and turn the claim into 0.
            if (claim == claims.end() || (claim->second != 0 && claim->second != c)) candidates.push_back(cell);
        }
        if (!candidates.empty()) {
            const Point target = Pick(candidates);
            claims[target] = 0;
            plan[0] = target;
            // Only the plans of the player's own team are shown; the enemies' moves and shots stay
            // unannounced until they are resolved.
            if (c == t) PR::OnShowMoveMarker(tank.guid, target);
        }

        if (tank.turnShots <= 0) continue;
        // Measured from the present cell, not the planned one, because EndTurn resolves shots
        // before moves. The area leaves out its centre, so a computer tank does not aim at itself.
        const std::vector<Point> shootArea = map_.Area(tank.cell, tank.shootRange);
        for (int32_t k = 0; k < tank.turnShots; ++k) {
            candidates.clear();
            for (Point cell : shootArea) {
                if (!map_.IsOpen(cell)) continue;
                const Tank* standing = tankAt(cell);
                // Only the other team is shot at: never a cell where a tank of the shooter's team stands.
                if (standing && standing->team == c) continue;
                auto claim = claims.find(cell);
                bool fits;
                // A planned move target (0) is not shot at. A cell already aimed at by either team
                // is allowed, so several shots may go to one cell, even from the same tank.
                if (claim != claims.end()) fits = claim->second != 0;
                else if (std::find(moveArea.begin(), moveArea.end(), cell) == moveArea.end()) fits = true;
                else fits = standing != nullptr;  // inside the move area only where an enemy stands
                if (fits) candidates.push_back(cell);
            }
            // A shot without a target is left out rather than stored as a gap.
            if (candidates.empty()) continue;
            const Point target = Pick(candidates);
            claims[target] = c;
            plan.push_back(target);
            // The ammunition id, 0 to 2, is drawn for the marker only; the plan does not keep it,
            // and shots deals the same damage for every shot.
            if (c == t) PR::OnShowShootMarker(tank.guid, target, k + 1, Draw(0, 3));
        }
    }
}

// ---- the player's orders ----

void EmulatedBattle::SetMoveMarker(Point cell) {
    // Index 0 is the move, so a new order replaces the old one and leaves the shots alone.
    Plan& plan = planOf(kOwnGuid);
    if (plan.empty()) plan.push_back(cell);
    else plan[0] = cell;
}

void EmulatedBattle::SetShootMarker(Point cell, int32_t num, int32_t ammoId) {
    if (num >= 0) {
        Plan& plan = planOf(kOwnGuid);
        // Shots count from 0 but follow the move in the plan, so shot 0 is at index 1.
        const size_t index = static_cast<size_t>(num) + 1;
        if (cell == Point::Unspecified) {
            // Removing a shot the plan does not hold changes nothing.
            if (index < plan.size()) plan.erase(plan.begin() + static_cast<std::ptrdiff_t>(index));
        } else {
            // Skipped places are filled with Unspecified, which shots and moves pass over. Shot 2
            // as the very first order makes a plan of 4 entries, with no move and no shots 0 and
            // 1. Removal closes the gap instead: taking shot 0 from shots A, B leaves B as shot 0.
            if (plan.size() <= index) plan.resize(index + 1, Point::Unspecified);
            plan[index] = cell;
        }
    } else {
        Log::warning("EmulatedBattle.SetShootMarker - shot number {0} is refused", num);
    }
    // Answered in every case, also for a refused number.
    PR::OnSetShootMarkerResult(0, cell, num, ammoId, 0);
}

// ---- the turn ----

void EmulatedBattle::SetMaxHealth(int32_t maxHealth) {
    // Changes only the script's record and sends nothing; the new value counts as limit and base
    // of the repair in EndTurn.
    if (Tank* own = findTank(kOwnGuid)) own->maxHealth = maxHealth;
}

// Takes over deaths the battle already shows but this state does not know. Other differences in
// health are ignored, and nothing is sent, since the battle has them already.
void EmulatedBattle::followBattle() {
    for (const TankView& view : map_.Tanks()) {
        Tank* tank = findTank(view.guid);
        if (tank && view.health <= 0 && !IsDead(tank->guid)) destroy(*tank, view.health);
    }
}

// Only records the death; telling the battle and checking for the end are left to the caller.
void EmulatedBattle::destroy(Tank& tank, int32_t health) {
    tank.health = health;
    dead_.insert(tank.guid);
}

void EmulatedBattle::EndTurn(int32_t mode, int32_t roundNum) {
    // A turn ended while no round is open (the timer ended it first, or the next round waits for
    // the replay) is answered and changes nothing.
    if (!ownTankPresent() || awaitingReplay_) {
        PR::OnEndTurnResult(0, mode, roundNum);
        return;
    }
    // Must come before the shots, or a tank the battle already shows as destroyed would still
    // shoot, move and be hit.
    followBattle();
    PR::OnShowReady(kOwnGuid, mode);
    PR::OnRoundEnd();
    // The player's plan goes last: made now when the player gave no order, it follows the computer's.
    (void)planOf(kOwnGuid);
    // Shots come before moves, so they strike the cells where tanks stood during the round, and a
    // tank destroyed by them no longer drives.
    shots();
    PR::OnNotification(3, Value::MakeRow({I(51), L(kOwnGuid), I(100)}));
    moves();
    // Cleared before the next round so that AIBehaviour enters the computer's plans first and the
    // player's again comes after them.
    plans_.clear();

    Tank* own = findTank(kOwnGuid);
    if (map_.ShopItemBought(4) && own->health < own->maxHealth && !IsDead(kOwnGuid)) {
        // A tenth of the maximum, cut to a whole number and capped by the maximum: with 345 it
        // adds 34, so 300 becomes 334 and 330 becomes 345.
        const int32_t repaired = own->health + static_cast<int32_t>(static_cast<float>(own->maxHealth) * 0.1f);
        own->health = std::min(own->maxHealth, repaired);
        PR::OnPropertyUpdate(kOwnGuid, P::Health, I(own->health));
    }
    money_ += kTurnMoney;
    PR::OnPropertyUpdate(kOwnGuid, P::Money, I(money_));
    PR::OnNotification(3, Value::MakeRow({I(50), L(0), I(50)}));
    PR::OnEndTurnResult(0, mode, roundNum);
    // Checked after the turn's answer, so the results message comes last and no further round
    // opens.
    if (checkEnd()) return;
    // The next round's time is the player's: it starts once the battle has replayed this one.
    awaitingReplay_ = true;
    roundSeconds_ = 0.f;
    // With nothing left to replay the next round opens at once; otherwise Tick opens it.
    if (map_.ReplayDone()) startRound();
}

// Clears the waiting flag and the clock first, so neither the replay's time nor the last round's
// counts against this one. The round is announced before the markers of its plans.
void EmulatedBattle::startRound() {
    awaitingReplay_ = false;
    roundSeconds_ = 0.f;
    ++roundsCounter_;
    PR::OnRoundStart(kRoundSeconds, roundsCounter_);
    AIBehaviour();
}

// One clock serves two purposes: it measures the wait for the replay while awaitingReplay_ is set,
// and the round's time otherwise.
void EmulatedBattle::Tick(float seconds) {
    if (!running_) return;
    roundSeconds_ += seconds;
    if (awaitingReplay_) {
        // The limit keeps a replay that never reports its end from halting the battle.
        if (map_.ReplayDone() || roundSeconds_ >= kMaxReplaySeconds) startRound();
        return;
    }
    // The round's time is over and the player has not ended the turn: the round ends as the
    // player's end of turn would end it.
    if (roundSeconds_ >= static_cast<float>(kRoundSeconds)) EndTurn(kTimeOutMode, roundsCounter_);
}

// False means only that the guid is unknown; a destroyed tank is left as it is and still gives
// true. Zero or less destroys the tank and may end the battle at once, outside a turn.
bool EmulatedBattle::SetHealth(int64_t guid, int32_t health) {
    Tank* tank = findTank(guid);
    if (!tank) return false;
    if (IsDead(guid)) {
        Log::warning("EmulatedBattle.SetHealth - tank {0} is destroyed and stays destroyed", guid);
        return true;
    }
    tank->health = health;
    PR::OnPropertyUpdate(guid, P::Health, I(health));
    if (health <= 0) {
        destroy(*tank, health);
        checkEnd();
    }
    return true;
}

// Returns whether the battle is over, also when it was over before, so the result is not sent
// twice from here.
bool EmulatedBattle::checkEnd() {
    if (!running_) return true;
    const Tank* own = FindTank(kOwnGuid);
    auto alive = [&](bool ownTeam) {
        return std::any_of(tanks_.begin(), tanks_.end(), [&](const Tank& t) {
            // Compares teams with the own tank's, which stays in the list when destroyed: the
            // battle goes on while an ally lives.
            return (t.team == own->team) == ownTeam && !IsDead(t.guid);
        });
    };
    // The own team is checked first, so if both sides are wiped out it is a defeat. A scene
    // without enemies is won at the first check.
    if (!alive(true)) finish(Outcome::Defeat);
    else if (!alive(false)) finish(Outcome::Victory);
    return !running_;
}

void EmulatedBattle::finish(Outcome outcome) {
    outcome_ = outcome;
    running_ = false;
    combatResult();
}

// Damage counts at once, in plan order, so a tank destroyed by an earlier plan does not get to
// shoot. The player's plan comes after the computer's.
void EmulatedBattle::shots() {
    for (const auto& [shooter, plan] : plans_) {
        if (IsDead(shooter)) continue;
        for (size_t i = 1; i < plan.size(); ++i) {
            const Point cell = plan[i];
            if (cell == Point::Unspecified) continue;  // a shot the player skipped
            // Looked up anew for each shot: once a tank is destroyed, later shots at its cell hit
            // nothing and report target 0.
            Tank* target = const_cast<Tank*>(tankAt(cell));
            PR::OnShootResult(shooter, cell, kShotDamage, target ? target->guid : 0, 0, kShotDamage);
            if (!target) continue;
            target->health -= kShotDamage;
            PR::OnPropertyUpdate(target->guid, P::Health, I(target->health));
            if (target->health <= 0) {
                destroy(*target, target->health);
                if (Tank* killer = findTank(shooter)) ++killer->kills;
            }
            if (IsDead(shooter)) break;  // it shot its own cell: a destroyed tank shoots no more
        }
    }
}

// Tanks move one after another, so a cell left by an earlier tank is free for a later one, but a
// cell whose tank moves later still blocks.
void EmulatedBattle::moves() {
    const Tank* own = FindTank(kOwnGuid);
    const int32_t sight = own->sight;
    for (const auto& [guid, plan] : plans_) {
        Tank* tank = findTank(guid);
        if (!tank || IsDead(guid) || plan.empty() || plan[0] == Point::Unspecified || plan[0] == tank->cell) continue;
        // A cell another tank holds by now is not driven onto: the tank stays.
        if (const Tank* holder = tankAt(plan[0]); holder && holder != tank) continue;
        tank->cell = plan[0];
        // An enemy that ends farther from the player than the player's own sight is reported as
        // Unspecified, which hides its cell, while tank->cell keeps the true one for the rules.
        // Allies' sight does not count.
        if (tank->team != own->team && map_.Distance(tank->cell, own->cell) > sight)
            PR::OnMoveResult(guid, Point::Unspecified);
        else
            PR::OnMoveResult(guid, tank->cell);
        pickUpBox(*tank);
    }
}

// Called only after a real move, for tanks of either team. Each box is used once.
void EmulatedBattle::pickUpBox(const Tank& mover) {
    auto box = std::find_if(boxes_.begin(), boxes_.end(), [&](const Box& b) { return b.cell == mover.cell; });
    if (box == boxes_.end()) return;
    if (box->model == 7) {
        PR::OnNotification(3, Value::MakeRow({I(59), L(mover.guid), I(50)}));
    } else {
        PR::OnNotification(2, Value::MakeRow({I(box->model), L(mover.guid), I(2)}));
        if (box->model >= 1 && box->model <= 3) {
            const Rows ammo = {Ints({-1, 5, 6})};
            PR::OnItemsList(&ammo);
        }
    }
    // Copied first, because erasing the box makes the iterator invalid.
    const int64_t guid = box->guid;
    boxes_.erase(box);
    PR::OnDestroy(guid);
}

// ---- leaving ----

void EmulatedBattle::Leave() {
    // Before the battle is decided it is left without a result (nothing is decided yet); after
    // its result the player who leaves goes to the lobby as the results window would take him.
    running_ = false;
    // The clock is already stopped here: Tick returns at once, and a late EndTurn is answered
    // without effect.
    PR::OnLeaveBattlefieldResult(0);
}

void EmulatedBattle::combatResult() {
    // What the battle decided (outcome, players, tanks, health, kills, rounds) is the battle's;
    // the other figures are drawn at random. No base is taken, so the teams decide the outcome.
    const int32_t a = Draw(10, 500);
    const int32_t b = Draw(100, 11200);
    // The third and ninth figures are a and b plus a draw, so they are never below the plain a and
    // b further on: a = 120 with a draw of 7 gives 127 and 120.
    const Row common = {L(kOwnGuid),
                        I(-1),
                        I(a + Draw(0, 10)),
                        I(Draw(10, 1000)),
                        I(Draw(0, 15)),
                        I(Draw(0, 15)),
                        I(15),
                        I(15),
                        I(b + Draw(0, 100)),
                        I(roundsCounter_),
                        I(Draw(4, 6)),
                        I(a),
                        I(b),
                        L(0)};
    const int32_t ownTeam = FindTank(kOwnGuid) ? FindTank(kOwnGuid)->team : 1;
    // The first list is the player's team, whatever its number.
    Rows team1, team2;
    for (const Tank& t : tanks_) {
        std::vector<int32_t> items;
        // Each of the eight places holds its own id, 100 to 107, or 0, with even odds.
        for (int32_t j = 0; j < 8; ++j) items.push_back(Draw(0, 2) == 1 ? 100 + j : 0);
        const int32_t avatar = t.own ? 2 : kAvaIDs[Draw(0, 3)];
        // A destroyed tank shows 0, even when a last shot left it below.
        const int32_t health = IsDead(t.guid) ? 0 : std::max(t.health, 1);
        Row row{L(t.guid), I(avatar), Value::String(t.name), I(t.templateId), I(health),
                I(t.kills), I(Draw(0, 5000)), I(Draw(100, 500000)), Value::Int32Array(items), I(Draw(0, 5)),
                I(Draw(5, 15)), L(Draw(0, 5))};
        (t.team == ownTeam ? team1 : team2).push_back(std::move(row));
    }
    // The pointers lead to local rows and are valid only during this call.
    PR::OnCombatResults(&common, &team1, &team2);
}

}  // namespace emulated
