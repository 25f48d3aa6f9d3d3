/*
 * Plays the server's side of the scripted tutorial battle, answering the player's orders with
 * direct PacketsReceiver calls. SendCombatLoadComplete schedules combatLoad, which resets the
 * battle, creates the units and opens round 1; orders that come earlier wait in pending_ and are
 * replayed in order. The player's orders and the computer's plans are both written into the
 * records of units_, as a move and a list of attacks. SendEndTurn then consumes them in a fixed
 * sequence of shots, health, moves, round event and pay, and lets aiBehaviour plan the next round.
 * After the last round it sends the combat result instead.
 */
#include "emulator/TutorialBattleEmulator.h"

#include <algorithm>
#include <cmath>

#include "battle/RtsCamera.h"
#include "core/Log.h"
#include "emulator/ServerEmulator.h"
#include "emulator/battle/SceneBattleMap.h"
#include "engine/scene/Time.h"
#include "engine/ui/Localization.h"
#include "lobby/Lobby.h"
#include "net/MainPlayer.h"
#include "net/PacketsReceiver.h"

namespace {

using PR = PacketsReceiver;
using engine::peer::Row;
using engine::peer::Value;
using P = ObjectProperty;
using Rows = TutorialBattleEmulator::Rows;

Value I(int32_t v) { return Value::Int32(v); }
Value L(int64_t v) { return Value::Int64(v); }
Row Prop(P prop, Value v) { return {I(static_cast<int32_t>(prop)), std::move(v)}; }

// Notification codes and the messages of the battle's rewards.
constexpr int32_t kBonusBox = 2, kBattlefieldReward = 3, kArtefact = 4, kCaptureBase = 5, kConsumeUsed = 6;
constexpr int32_t kRoundRewardMsg = 50, kRound3RewardMsg = 51, kHitMsg = 52, kKillMsg = 55, kBoxMoneyMsg = 59;
constexpr int32_t kHitMoney = 20, kKillMoney = 50, kBoxMoney = 150, kRound3Money = 30;
constexpr int32_t kIntuition = 106;  // the battle shop's item that reveals where the enemy goes
constexpr int32_t kMoneyBoxModel = 7, kBonusBoxModel = 4;

// Ammunition prices by kind, then the battle shop's items 100..107.
const std::vector<int32_t> kAmmoPrices = {0, 80, 80};
// An item's price stands at index id - 100, so 101 costs 560 and 106 costs 200. The length of this
// list also decides which ids can be bought and how large bought_ is.
const std::vector<int32_t> kItemPrices = {970, 560, 740, 520, 700, 330, 200, 1260};
constexpr int32_t kFirstItem = 100;

// What the tutorial asks the player to buy, by round: the round before it pays at least enough
// for it, so a player who spent or earned differently on the way can still follow the steps.
struct ScriptedPurchase {
    int32_t round;
    int32_t id;
};
// The round is the one in which the purchase is made; SendEndTurn tops up the money at the end of
// the round before. For {5, 106} that is the end of round 4.
constexpr ScriptedPurchase kPurchases[] = {{3, 1}, {5, kIntuition}, {9, 101}};

// The id is not checked, so it must be 1, 2 or an item on the price list; SendBuyOperation refuses
// other ids before it calls this.
int32_t PriceOf(int32_t id) {
    if (id == 1 || id == 2) return kAmmoPrices[static_cast<size_t>(id)];
    return kItemPrices[static_cast<size_t>(id - kFirstItem)];
}

// The fixed plans of rounds 6 on: who shoots at which cell.
struct ScriptedShot {
    int64_t guid;
    Point cell;
    bool shown;  // an ally's shot is shown to the player
};
// The targets are the last cells of the walks: 10 ends on {29, 8} and 110 on {31, 9}, and they
// fire at each other, as do 20 and 120. Changing the end of a walk means changing the matching
// shot here.
constexpr ScriptedShot kShots[] = {
    {10, {31, 9}, true}, {20, {8, 36}, true}, {110, {29, 8}, false}, {120, {6, 34}, false}};
constexpr int64_t kSniper = 130;  // shoots at the player's cells of rounds 6 and 7 only
constexpr Point kSniperTargets[] = {{17, 14}, {17, 17}};
// Rounds in which 130's move is shown from where it was: the player watches it come out.
bool ShowsSniperLeaving(int32_t round) { return round == 3 || round == 5; }

// Both damage properties get the same value, so a hit has no spread, in line with the fixed damage
// that hit() applies.
Rows SelfRows(const TutorialBattleEmulator::UnitInfo& u, const std::string& name, int32_t avatar, int32_t templ,
              int32_t model) {
    return {Prop(P::Guid, L(u.guid)),          Prop(P::Name, Value::String(name)),
            Prop(P::AvatarId, I(avatar)),      Prop(P::Level, I(1)),
            Prop(P::TemplateId, I(templ)),     Prop(P::ModelId, I(model)),
            Prop(P::TeamNumber, I(u.team)),    Prop(P::Health, I(u.health)),
            Prop(P::MaxHealth, I(u.maxHealth)), Prop(P::MinDamageMod, I(u.damage)),
            Prop(P::MaxDamageMod, I(u.damage)), Prop(P::TurnShots, I(u.turnShots)),
            Prop(P::SpeedMod, I(u.speed)),     Prop(P::SightRangeMod, I(u.sight)),
            Prop(P::ShootRangeMod, I(u.shootRange)), Prop(P::LightShotRadius, I(u.lightRadius)),
            Prop(P::SplashShotRadius, I(u.splashRadius))};
}

constexpr int32_t kComputerTemplate = 10001, kComputerModel = 27;
std::string ComputerName() { return engine::ui::Localization::Get("UnitName_10001"); }

// Unlike the player's rows these carry no avatar and no level.
Rows ComputerRows(const TutorialBattleEmulator::UnitInfo& u) {
    return {Prop(P::Guid, L(u.guid)),          Prop(P::Name, Value::String(ComputerName())),
            Prop(P::TemplateId, I(kComputerTemplate)), Prop(P::ModelId, I(kComputerModel)),
            Prop(P::TeamNumber, I(u.team)),    Prop(P::Health, I(u.health)),
            Prop(P::MaxHealth, I(u.maxHealth)), Prop(P::MinDamageMod, I(u.damage)),
            Prop(P::MaxDamageMod, I(u.damage)), Prop(P::TurnShots, I(u.turnShots)),
            Prop(P::SpeedMod, I(u.speed)),     Prop(P::SightRangeMod, I(u.sight)),
            Prop(P::ShootRangeMod, I(u.shootRange)), Prop(P::LightShotRadius, I(u.lightRadius)),
            Prop(P::SplashShotRadius, I(u.splashRadius))};
}

}  // namespace

// ---- the tables ----

const std::vector<TutorialBattleEmulator::Walk>& TutorialBattleEmulator::Walks() {
    // The first cell is the starting place and the next five are the moves planned in rounds 1 to
    // 5. aiBehaviour uses the round number as the index, so a walk needs at least six cells. Guids
    // below 100 are the player's allies.
    static const std::vector<Walk> walks = {
        {10, {{14, 7}, {17, 7}, {20, 7}, {23, 7}, {26, 7}, {29, 8}}},
        {20, {{4, 19}, {5, 22}, {5, 25}, {5, 28}, {5, 31}, {6, 34}}},
        {110, {{32, 24}, {31, 21}, {32, 18}, {31, 15}, {32, 12}, {31, 9}}},
        {120, {{20, 36}, {17, 36}, {14, 37}, {12, 38}, {9, 39}, {8, 36}}},
        {130, {{26, 28}, {24, 25}, {22, 23}, {21, 20}, {19, 17}, {19, 14}}},
    };
    return walks;
}

const std::vector<TutorialBattleEmulator::BoxPlace>& TutorialBattleEmulator::BoxPlaces() {
    static const std::vector<BoxPlace> boxes = {
        {300, {15, 11}, kMoneyBoxModel}, {301, {20, 23}, kMoneyBoxModel}, {302, {23, 33}, kBonusBoxModel}};
    return boxes;
}

// ---- life ----

TutorialBattleEmulator::TutorialBattleEmulator(const emulated::BattleMap& map, Later later)
    : map_(map), later_(std::move(later)) {}

TutorialBattleEmulator::~TutorialBattleEmulator() { *alive_ = false; }

void TutorialBattleEmulator::Install() {
    // The map object is static, so it is made at the first battle and shared by later ones, and it
    // outlives each emulator that was given it. The step is wanted once, hence the false at the
    // end of the frame callback.
    ITutorialBattleEmulator::Create = [] {
        static emulated::SceneBattleMap scene;
        return std::make_unique<TutorialBattleEmulator>(scene, [](std::function<void()> step) {
            ServerEmulator::EachFrame([step = std::move(step)](float) {
                step();
                return false;
            });
        });
    };
}

const TutorialBattleEmulator::UnitInfo* TutorialBattleEmulator::Unit(int64_t guid) const {
    for (const UnitInfo& u : units_)
        if (u.guid == guid) return &u;
    return nullptr;
}
// Dropping const is legal here because units_ belongs to a non-const object. The pointer goes
// stale when createUnits refills the vector, so it must not be kept across a battle start.
TutorialBattleEmulator::UnitInfo* TutorialBattleEmulator::unit(int64_t guid) {
    return const_cast<UnitInfo*>(std::as_const(*this).Unit(guid));
}

// If two units share a cell, the one created first is returned, and the player is created first of
// all.
TutorialBattleEmulator::UnitInfo* TutorialBattleEmulator::unitAt(Point cell) {
    for (UnitInfo& u : units_)
        if (u.cell == cell) return &u;
    return nullptr;
}

// Runs the step at once in a loaded battle, otherwise keeps it until combatLoad ends. Captures
// must be by value, because a kept step runs after the order's call has returned.
void TutorialBattleEmulator::whenLoaded(std::function<void()> step) {
    if (loaded_) {
        step();
        return;
    }
    pending_.push_back(std::move(step));
}

// ---- fight request and combat load ----

void TutorialBattleEmulator::SendFightRequest(int32_t mode, int32_t scene, int32_t tankTemplate) {
    // Name and avatar are kept for createUnits and the final result; without a player object the
    // earlier values stay.
    if (ObjectInfoRef info = MainPlayer::MainPlayerInfo()) {
        selfPlayerName_ = info->GetStringProperty(P::Name);
        selfPlayerAvaId_ = info->GetIntProperty(P::AvatarId);
    }
    selfTankTemplId_ = tankTemplate;
    selfModelId_ = ServerEmulator::ModelOf(tankTemplate);
    if (selfModelId_ < 0) {
        // A tank the emulator's table lacks still fights: with the model the tank cache gives its
        // template, else the model the emulator answers such a template with.
        auto it = Lobby::tanksInfo.find(tankTemplate);
        // A template that is missing from the cache and one cached as null both give 0, which
        // leads to the fallback model.
        const int32_t cached = it != Lobby::tanksInfo.end() && it->second ? it->second->GetIntProperty(P::ModelId) : 0;
        selfModelId_ = cached > 0 ? cached : kFallbackModel;
        Log::warning("TutorialBattleEmulator.SendFightRequest - no model for tank template {0}; model {1} is used",
                     tankTemplate, selfModelId_);
    }
    PR::OnCombatLoad(scene);
    PR::OnFightRequestResult(0, mode, scene, tankTemplate);
}

void TutorialBattleEmulator::SendCombatLoadComplete() {
    // A repeated call while a start is already scheduled is ignored, so the battle is not set up
    // twice.
    if (loadPending_) return;
    loadPending_ = true;
    // From here on orders are queued again, so those sent before the new battle is up are not
    // applied to the old one.
    loaded_ = false;
    // The step may run after this object is gone. The weak copy lets it find that out without
    // touching this.
    std::weak_ptr<bool> alive = alive_;
    later_([this, alive] {
        if (alive.expired()) return;
        combatLoad();
    });
}

void TutorialBattleEmulator::combatLoad() {
    loadPending_ = false;
    RtsCamera::OnStartInit();
    startTime_ = engine::Time::RealTime();
    // A new battle scene gets the battle from its start.
    stock_ = {-1, 0, 0};
    consumes_ = {1, 5, 9};
    bought_.clear();
    lights_.clear();
    money_ = 0;
    roundsCounter_ = 1;
    // Two rows: the ammunition prices by kind, then the item prices in the order of their ids from
    // 100.
    const Rows prices = {Row{I(kAmmoPrices[0]), I(kAmmoPrices[1]), I(kAmmoPrices[2])}, [] {
                             Row row;
                             for (int32_t p : kItemPrices) row.push_back(I(p));
                             return row;
                         }()};
    const std::vector<int32_t> capture = {3, 3, 3, 3};
    PR::OnBattlefieldConstants(&prices, &capture, 0, 5);
    // The battle gets rows of its own: it never shares the script's.
    Row stockRow, consumeRow;
    for (int32_t v : stock_) stockRow.push_back(I(v));
    for (int32_t v : consumes_) consumeRow.push_back(I(v));
    // The position gives the meaning: ammunition stock, an empty row, then the consumables.
    const Rows items = {stockRow, Row{}, consumeRow};
    PR::OnItemsList(&items);
    // Gives each item a slot at id - 100; SendBuyOperation writes there without a further check of
    // the size.
    bought_.assign(kItemPrices.size(), 0);
    createUnits();
    PR::OnSceneLoadComplete();
    PR::OnRoundStart(0, roundsCounter_);
    aiBehaviour();
    // Set before the waiting steps run, so a step that calls whenLoaded itself is executed at once
    // and not queued behind.
    loaded_ = true;
    // What the player did before the battle was up is answered now, in order.
    std::vector<std::function<void()>> waiting;
    // Taking the queue out first leaves pending_ empty and keeps the loop independent of anything
    // that is added to it meanwhile.
    waiting.swap(pending_);
    for (auto& step : waiting) {
        if (!*alive_) return;
        step();
    }
}

// The player is created first and the computer's units follow in the order of Walks(); units_
// keeps that order.
void TutorialBattleEmulator::createUnits() {
    units_.clear();
    boxes_.clear();
    UnitInfo self;
    self.guid = kSelfGuid;
    self.team = kSelfTeam;
    self.cell = {10, 10};
    self.health = self.maxHealth = 115;
    self.damage = kSelfDamage;
    self.sight = 5;
    units_.push_back(self);
    PR::OnCreate(ObjectType::MainPlayer, self.cell,
                 SelfRows(self, selfPlayerName_, selfPlayerAvaId_, selfTankTemplId_, selfModelId_));
    const int32_t otherTeam = kSelfTeam == 1 ? 2 : 1;
    for (const Walk& walk : Walks()) {
        UnitInfo u;
        u.guid = walk.guid;
        u.team = walk.guid < 100 ? kSelfTeam : otherTeam;
        u.cell = walk.cells[0];
        u.health = u.maxHealth = 80;
        // Unit 130 hits three times as hard as the others: 15 out of the player's 115, against 5.
        u.damage = walk.guid == kSniper ? 15 : 5;
        units_.push_back(u);
        // The enemies are created hidden.
        PR::OnCreate(ObjectType::Unit, u.IsEnemy() ? Point::Unspecified : u.cell, ComputerRows(u));
    }
}

// ---- the computer's plans ----

void TutorialBattleEmulator::aiBehaviour() {
    if (roundsCounter_ >= 1 && roundsCounter_ <= 5) {
        for (const Walk& walk : Walks()) {
            UnitInfo* u = unit(walk.guid);
            if (!u) continue;
            // The round number is the index: in round 1 unit 10 plans the step from {14, 7} to
            // {17, 7}. The enemies' plans are stored but no marker is shown for them.
            u->move = walk.cells[roundsCounter_];
            if (!u->IsEnemy()) PR::OnShowMoveMarker(u->guid, u->move);
        }
        return;
    }
    // From round 6 on the same four shots are planned each round. Appending works because shots()
    // has emptied the lists before.
    for (const ScriptedShot& shot : kShots) {
        UnitInfo* u = unit(shot.guid);
        if (!u) continue;
        u->attacks.push_back({shot.cell, Normal});
        if (shot.shown) PR::OnShowShootMarker(u->guid, shot.cell, 0, Normal);
    }
    if (roundsCounter_ == 6 || roundsCounter_ == 7) {
        if (UnitInfo* u = unit(kSniper)) u->attacks.push_back({kSniperTargets[roundsCounter_ - 6], Normal});
    }
}

// ---- the player's orders ----

void TutorialBattleEmulator::SendSetMoveMarker(Point cell, int32_t) {
    // A later marker simply replaces the earlier one, and the unit moves when the turn ends.
    whenLoaded([this, cell] {
        self().move = cell;
        PR::OnSetMoveMarkerResult(0, cell, 0);
    });
}

void TutorialBattleEmulator::SendSetShootMarker(Point cell, int32_t num, int32_t ammoId, int32_t roundNum) {
    whenLoaded([this, cell, num, ammoId, roundNum] {
        std::vector<Attack>& list = self().attacks;
        const auto n = static_cast<int32_t>(list.size());
        const bool remove = cell == Point::Unspecified;
        // num may equal the count when adding, which appends, but not when removing. With one shot
        // set, num 0 replaces or removes it, num 1 adds a second, and num 2 is refused.
        if (num < 0 || (remove ? num >= n : num > n)) {
            Log::error(std::string("TutorialBattleEmulator.SendSetShootMarker() - ") +
                           (remove ? "num >= selfUnit.attackPointsInfo.Count" : "num > selfUnit.attackPointsInfo.Count") +
                           " num={0} count={1} pt={2} ammoId={3} roundNum={4}",
                       num, n, cell.ToString(), ammoId, roundNum);
            // The battle is told, so the shot it asked for does not wait for an answer for ever.
            PR::OnSetShootMarkerResult(-1, cell, num, ammoId, roundNum);
            return;
        }
        // The later shots move down by one, so their numbers change after a removal.
        if (remove) list.erase(list.begin() + num);
        else if (num == n) list.push_back({cell, ammoId});
        else list[static_cast<size_t>(num)] = {cell, ammoId};
        PR::OnSetShootMarkerResult(0, cell, num, ammoId, roundNum);
    });
}

void TutorialBattleEmulator::SendBuyOperation(int32_t id, int32_t count) {
    whenLoaded([this, id, count] {
        const bool ammo = id == 1 || id == 2;
        const bool item = id >= kFirstItem && id < kFirstItem + static_cast<int32_t>(kItemPrices.size());
        // A refused id costs nothing, since the answer goes out before any stock or money is
        // touched.
        if (!ammo && !item) {
            Log::error("TutorialBattleEmulator.SendBuyOperation - unknown behaviour for id={0}", id);
            PR::OnBuyOperationResult(-1, id, count);
            return;
        }
        if (ammo) {
            stock_[static_cast<size_t>(id)] += count;
        } else {
            bought_[static_cast<size_t>(id - kFirstItem)] = 1;
            // The battle's own bag of the tank, so that its change callbacks run.
            auto raise = [](P prop) {
                if (ObjectInfoRef info = MainPlayer::MainPlayerInfo()) info->SetProperty(prop, I(info->GetIntProperty(prop) + 1));
            };
            if (id == 101) raise(P::SpeedMod);
            if (id == 103) raise(P::SightRangeMod);
            if (id == kIntuition) PR::OnNotification(kArtefact, Value::MakeRow({I(kIntuition), I(0)}));
        }
        // The price is charged once, whatever the count; an item can be bought again.
        addMoney(-PriceOf(id));
        PR::OnBuyOperationResult(0, id, count);
    });
}

void TutorialBattleEmulator::SendUseConsume(int32_t consumeTemplate, int32_t) {
    whenLoaded([this, consumeTemplate] {
        // A used slot is set to 0, so a request for template 0 has to be turned away here or it
        // would match an emptied slot.
        auto slot = consumeTemplate == 0 ? consumes_.end() : std::find(consumes_.begin(), consumes_.end(), consumeTemplate);
        if (slot == consumes_.end()) {
            Log::warning("TutorialBattleEmulator.SendUseConsume() - can't find consume with consumeTemplate={0}",
                         consumeTemplate);
            PR::OnUseConsumeResult(-1, consumeTemplate, 0);
            return;
        }
        *slot = 0;
        PR::OnUseConsumeResult(0, consumeTemplate, 0);
        UnitInfo& me = self();
        auto used = [&] {
            PR::OnNotification(kConsumeUsed, Value::MakeRow({I(consumeTemplate), L(kSelfGuid), I(0), I(0)}));
        };
        switch (consumeTemplate) {
            case 1:  // an extra shot
                // Stays in force until the event at the end of round 4, which also takes back the
                // damage bonus below.
                me.turnShots = 2;
                used();
                PR::OnPropertyUpdate(kSelfGuid, P::TurnShots, I(2));
                break;
            case 9:  // a damage bonus
                me.damage = kSelfDamage + 15;
                used();
                PR::OnPropertyUpdate(kSelfGuid, P::MinDamageMod, I(me.damage));
                break;
            case 5:  // repair
                me.health = me.maxHealth;
                PR::OnPropertyUpdate(kSelfGuid, P::Health, I(me.health));
                break;
            default: break;
        }
    });
}

// ---- the end of a turn ----

bool TutorialBattleEmulator::isPointInVisibleZone(Point cell) const {
    // The radius is inclusive. Light zones are tried first, then the sight of the player and his
    // allies from the cells where they stand at that moment.
    for (const LightZone& l : lights_)
        if (map_.Distance(cell, l.centre) <= l.radius) return true;
    for (const UnitInfo& u : units_)
        if (!u.IsEnemy() && map_.Distance(cell, u.cell) <= u.sight) return true;
    return false;
}

// Point::Unspecified as the destination hides an enemy on the battlefield; its real cell in units_
// stays unchanged.
void TutorialBattleEmulator::checkIfEnemyVisible() {
    for (const UnitInfo& u : units_)
        if (u.IsEnemy() && !isPointInVisibleZone(u.cell)) PR::OnMoveResult(u.guid, Point::Unspecified);
}

void TutorialBattleEmulator::hit(UnitInfo& shooter, UnitInfo& target, Point cell, int32_t ammo) {
    PR::OnShootResult(shooter.guid, cell, shooter.damage, target.guid, ammo, shooter.damage);
    // Health stops at 0. The new value reaches the battle later, in healthAndRewards, once all
    // shots of the turn are done.
    target.health = std::max(0, target.health - shooter.damage);
    // Each target is noted once a turn, so two hits on the same unit pay a single hit reward.
    if (shooter.guid == kSelfGuid &&
        std::find(hitBySelf_.begin(), hitBySelf_.end(), target.guid) == hitBySelf_.end())
        hitBySelf_.push_back(target.guid);
}

void TutorialBattleEmulator::shots() {
    for (int64_t guid : kGuids) {
        UnitInfo* shooter = unit(guid);
        if (!shooter) continue;
        // The list is taken out so that the unit enters the next round with no attacks. The clear
        // below is needed because a moved-from vector is not guaranteed to be empty.
        const std::vector<Attack> attacks = std::move(shooter->attacks);
        shooter->attacks.clear();
        for (const Attack& a : attacks) {
            switch (a.ammo) {
                case Normal:
                case Splash: {
                    // The stock is shared, but it is not lowered below 0, so a computer's shot
                    // could not make it negative either.
                    if (a.ammo == Splash && stock_[Splash] > 0) --stock_[Splash];
                    if (UnitInfo* target = unitAt(a.cell)) hit(*shooter, *target, a.cell, a.ammo);
                    else PR::OnShootResult(guid, a.cell, 0, 0, a.ammo, 0);
                    // A normal shot ends here; a splash shot goes on with the cells around, even
                    // if nobody stood on the cell aimed at.
                    if (a.ammo != Splash) break;
                    // Each unit found takes the shooter's full damage through hit(), reported with
                    // the fragment's own ammunition kind.
                    for (Point c : map_.Area(a.cell, shooter->splashRadius))
                        if (UnitInfo* target = unitAt(c)) hit(*shooter, *target, c, SplashFragment);
                    break;
                }
                case Light:
                    PR::OnShootResult(guid, a.cell, 0, 0, Light, 0);
                    // The zone serves moves() later in the same turn: an enemy whose destination
                    // lies in it is shown. The next SendEndTurn clears it.
                    lights_.push_back({a.cell, shooter->lightRadius});
                    if (stock_[Light] > 0) --stock_[Light];
                    break;
                default: break;
            }
        }
    }
}

void TutorialBattleEmulator::healthAndRewards() {
    for (UnitInfo& u : units_) {
        // A unit's death is reported once: the maximum is set to 0 right after, which excludes the
        // unit from later updates.
        if (u.maxHealth >= 1) {
            PR::OnPropertyUpdate(u.guid, P::Health, I(u.health));
            if (u.health <= 0) u.maxHealth = 0;
        }
        if (std::find(hitBySelf_.begin(), hitBySelf_.end(), u.guid) == hitBySelf_.end()) continue;
        reward(kHitMsg, kSelfGuid, kHitMoney);
        // The kill is paid on top of the hit, so destroying a unit brings 20 + 50 = 70.
        if (u.IsDead()) reward(kKillMsg, kSelfGuid, kKillMoney);
    }
    hitBySelf_.clear();
}

// Units are moved one after another in the order of kGuids, and visibility is judged along the
// way, so allies who have already moved see from their new cells.
void TutorialBattleEmulator::moves(int32_t roundNum) {
    for (int64_t guid : kGuids) {
        UnitInfo* u = unit(guid);
        if (!u || u->IsDead() || u->move == Point::Unspecified) continue;
        const Point to = u->move;
        auto box = std::find_if(boxes_.begin(), boxes_.end(), [&](const BoxPlace& b) { return b.cell == to; });
        if (box != boxes_.end()) {
            // Copied because erasing the box invalidates the iterator. A unit of either side
            // removes the box it steps on, but the contents go to the player alone.
            const BoxPlace taken = *box;
            boxes_.erase(box);
            if (guid == kSelfGuid) useDropBox(taken.model);
            PR::OnDestroy(taken.guid);
        }
        if (!u->IsEnemy() || isPointInVisibleZone(to)) {
            // In round 3 this sends {22, 23} before {21, 20}, and in round 5 {19, 17} before {19,
            // 14}. The old cell must go first, or the unit would end up where it started.
            if (guid == kSniper && ShowsSniperLeaving(roundNum)) PR::OnMoveResult(guid, u->cell);
            PR::OnMoveResult(guid, to);
        } else {
            PR::OnMoveResult(guid, Point::Unspecified);
        }
        // The real cell is kept even for a hidden enemy, since later shots and visibility checks
        // depend on it.
        u->cell = to;
    }
    // Without this a player who sets no marker next round would be moved to the old destination
    // again.
    for (UnitInfo& u : units_)
        if (!u.IsDead()) u.move = Point::Unspecified;
}

void TutorialBattleEmulator::useDropBox(int32_t model) {
    if (model == kBonusBoxModel) PR::OnNotification(kBonusBox, Value::MakeRow({I(kBonusBoxModel), L(kSelfGuid), I(1)}));
    else if (model == kMoneyBoxModel) reward(kBoxMoneyMsg, kSelfGuid, kBoxMoney);
}

// Gets the number of the round that is ending, after its moves. The boxes of case 1 can therefore
// be picked up from round 2 on.
void TutorialBattleEmulator::roundEvent(int32_t roundNum) {
    switch (roundNum) {
        case 1:
            for (const BoxPlace& b : BoxPlaces()) {
                boxes_.push_back(b);
                // The box's model number serves as its template id too.
                PR::OnCreate(ObjectType::MapItem, b.cell,
                             {Prop(P::Guid, L(b.guid)), Prop(P::TemplateId, I(b.model)), Prop(P::ModelId, I(b.model))});
            }
            break;
        case 3: reward(kRound3RewardMsg, kSelfGuid, kRound3Money); break;
        case 4: {
            // The consumables' effects of round 4 end here.
            UnitInfo& me = self();
            me.turnShots = 1;
            PR::OnPropertyUpdate(kSelfGuid, P::TurnShots, I(1));
            me.damage = kSelfDamage;
            PR::OnPropertyUpdate(kSelfGuid, P::MinDamageMod, I(kSelfDamage));
            break;
        }
        // Between this and case 7 the item's notice carries 3 instead of 0; these are the rounds
        // for which the script has it bought in round 5.
        case 5: PR::OnNotification(kArtefact, Value::MakeRow({I(kIntuition), I(3)})); break;
        case 7: PR::OnNotification(kArtefact, Value::MakeRow({I(kIntuition), I(0)})); break;
        case 11:
        case 12: {
            // Added to what the battle shows, so a bought speed item counts.
            ObjectInfoRef info = MainPlayer::MainPlayerInfo();
            // Round 11 adds one to the speed and round 12 takes one off again, each starting from
            // the value the battle holds at that time.
            const int32_t v = info ? info->GetIntProperty(P::SpeedMod) : self().speed;
            PR::OnPropertyUpdate(kSelfGuid, 0, {Prop(P::SpeedMod, I(roundNum == 11 ? v + 1 : v - 1))});
            break;
        }
        case 13:
        case 14:
        case 15:
            // The enemy's base (team 1's) gains a point a round; the player's stays at 0.
            PR::OnNotification(kCaptureBase, Value::MakeRow({I(roundNum - 12), I(0)}));
            break;
        default: break;
    }
}

// The order of the steps matters. Shots come before moves, so they are resolved against the cells
// where units stood during the round, and moving away does not dodge them. Health comes before
// moves, so a unit destroyed this turn stays where it is.
void TutorialBattleEmulator::SendEndTurn(int32_t mode, int32_t roundNum) {
    whenLoaded([this, mode, roundNum] {
        PR::OnShowReady(kSelfGuid, mode);
        PR::OnRoundEnd();
        // Last turn's light goes first, so the check that follows hides enemies that nothing else
        // reveals.
        lights_.clear();
        checkIfEnemyVisible();
        shots();
        healthAndRewards();
        moves(roundNum);
        roundEvent(roundNum);
        int32_t roundMoney = kRoundMoney;
        // Compared after all other income of the turn is in. If 30 is held at the end of round 4
        // and the item for round 5 costs 200, at least 170 is paid; a larger normal pay stands.
        for (const ScriptedPurchase& p : kPurchases)
            if (p.round == roundNum + 1) roundMoney = std::max(roundMoney, PriceOf(p.id) - money_);
        reward(kRoundRewardMsg, 0, roundMoney);
        PR::OnEndTurnResult(0, mode, roundNum);
        // The turn's own result has already been sent by now. No further round is opened or
        // planned.
        if (roundNum == kLastRound) {
            combatResult();
            return;
        }
        ++roundsCounter_;
        PR::OnRoundStart(0, roundsCounter_);
        aiBehaviour();
    });
}

// ---- money ----

void TutorialBattleEmulator::addMoney(int32_t amount) {
    money_ += amount;
    PR::OnPropertyUpdate(kSelfGuid, P::Money, I(money_));
}

// The balance is updated first, and then the notice names the amount and the message for it.
void TutorialBattleEmulator::reward(int32_t messageId, int64_t guid, int32_t amount) {
    addMoney(amount);
    PR::OnNotification(kBattlefieldReward, Value::MakeRow({I(messageId), L(guid), I(amount)}));
}

// ---- the result and leaving ----

void TutorialBattleEmulator::combatResult() {
    // Rounded up, so a battle of 61.2 seconds counts as 62; the lower bound of 0 guards the
    // conversion below.
    const double seconds = std::ceil(engine::Time::RealTime() - startTime_);
    const Row common = {L(kSelfGuid), I(0), I(0), I(static_cast<int32_t>(std::max(0.0, seconds))),
                        I(0),         I(3), I(3), I(3),
                        I(0),         I(kLastRound), I(4), I(0),
                        I(0),         L(0)};
    Rows team1, team2;
    for (const UnitInfo& u : units_) {
        if (u.guid == kSelfGuid) {
            // Health is the real value, while the item slots with 101 and 106 are fixed and not
            // read from bought_.
            team1.push_back({L(u.guid), I(selfPlayerAvaId_), Value::String(selfPlayerName_), I(selfTankTemplId_),
                             I(u.health), I(1), I(94), I(1190), Value::Int32Array({0, 101, 0, 0, 0, 0, 106, 0}), I(3),
                             I(1), L(0)});
            continue;
        }
        const bool sniper = u.guid == kSniper;
        // Apart from guid, name and health these are set numbers, with lower ones for unit 130
        // than for the others.
        Row row = {L(u.guid), I(0), Value::String(ComputerName()), I(kComputerTemplate), I(u.health), I(0),
                   I(sniper ? 30 : 50), I(sniper ? 340 : 840), Value::Int32Array(std::vector<int32_t>(8, 0)), I(0),
                   I(1), L(0)};
        (u.IsEnemy() ? team2 : team1).push_back(std::move(row));
    }
    PR::OnCombatResults(&common, &team1, &team2);
}

// Answered at once without whenLoaded, so leaving does not wait for a battle that is still
// loading.
void TutorialBattleEmulator::SendLeaveCombat() { PR::OnLeaveBattlefieldResult(0); }

void TutorialBattleEmulator::SendGoLobby() { PR::OnEnterLobby(); }
