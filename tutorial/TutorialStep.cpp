/*
 * Holds the tutorial's script as one fixed list of steps, from the lobby through a battle and
 * back, and answers questions about a single step. Small builder functions fill in the scene, the
 * text key prefix and the usual object names, so that each row states only what differs. A second
 * table ties each kind of step to its log name and to the one record of values it reads; the name
 * lookup and the check of a step's values both go through it. The step's own methods work from its
 * scene name and from whichever record it holds.
 */
#include "tutorial/TutorialStep.h"

#include <algorithm>
#include <array>
#include <type_traits>
#include <vector>

#include "core/Log.h"
#include "engine/scene/World.h"

namespace {

using namespace tutorial;
using T = TutorialStepType;

// Empty text still shows in the log, as a bare pair of quotes.
std::string Quote(std::string_view s) { return "'" + std::string(s) + "'"; }
std::string Vec(const glm::vec2& v) { return Log::FormatArgs("({0}, {1})", v.x, v.y); }

// The values of a step as a list, for the logs.
struct ParamsText {
    // std::visit needs an overload for every alternative of StepParams, so a new record does not
    // compile until it gets one here.
    std::string operator()(const NoParams&) const { return "null"; }
    std::string operator()(const WindowWait& p) const {
        std::string s = Log::FormatArgs("[{0}, {1}", WindowTypeName(p.window), p.panels ? "true" : "false");
        // The object and its text are logged as a pair, and the object alone decides: step 1520
        // names neither, so its list ends after the flag.
        if (!p.highlight.empty()) s += ", " + Quote(p.highlight.value) + ", " + Quote(p.key.value);
        return s + "]";
    }
    std::string operator()(const DailyReward& p) const {
        return "[" + Quote(p.highlight.value) + ", " + Quote(p.key.value) + "]";
    }
    std::string operator()(const WindowClose& p) const {
        return "[" + std::string(WindowTypeName(p.window)) + (p.key.empty() ? "" : ", " + Quote(p.key.value)) + "]";
    }
    std::string operator()(const ConsumeChoice& p) const {
        return Log::FormatArgs("[{0}, {1}]", p.consume.value, Quote(p.key.value));
    }
    std::string operator()(const BattleModeChoice& p) const { return "[" + Quote(p.key.value) + "]"; }
    std::string operator()(const StartButton& p) const {
        return Log::FormatArgs("[{0}, {1}, {2}, {3}]", Quote(p.key.value), Quote(p.button.value),
                               static_cast<int>(p.tip), p.fade ? "true" : "false");
    }
    std::string operator()(const TileTap& p) const {
        // The bracket stays open here because the tip offset is optional; step 1150 adds its pair
        // before the closing bracket, step 1140 goes straight to it.
        std::string s = Log::FormatArgs("[{0}, {1}, {2}, {3}, {4}", static_cast<int>(p.marker), p.cell.ToString(),
                                        Quote(p.anchor.value), Quote(p.key.value), p.cameraDistance);
        if (p.tipOffset) s += ", " + Vec(*p.tipOffset);
        return s + "]";
    }
    std::string operator()(const AmmoButton& p) const {
        return "[" + Quote(p.key.value) + ", " + Quote(p.button.value) + "]";
    }
    std::string operator()(const KitConsumeUse& p) const {
        return Log::FormatArgs("[{0}, {1}, {2}]", p.consume.value, p.slot.index, Vec(p.tipOffset));
    }
    std::string operator()(const ShopItemBuy& p) const {
        return "[" + Quote(p.key.value) + ", " + Quote(p.button.value) + ", " + Vec(p.tipOffset) + "]";
    }
};

// The battle camera's distances of the hints: near (the tank and its next cells), normal, far.
constexpr float kNear = 13.f, kNormal = 16.f, kFar = 20.f;

// Key("StartRound") gives "Tutorial_Tooltip_StartRound". A step without a text must pass {} and
// not Key(""), which would leave the prefix behind and no longer count as empty.
TextKey Key(const char* suffix) { return {std::string("Tutorial_Tooltip_") + suffix}; }
ObjectName Obj(const char* name) { return {name}; }

// Pairs a type with a record without checking that they belong together; a wrong pair compiles,
// and it is ParamsFit that tells them apart.
TutorialStep Step(int32_t id, T type, const char* scene, StepParams params = NoParams{}) {
    return TutorialStep(id, type, scene, std::move(params));
}
// Without a scene name the step passes CheckScene in whatever scene is active; only the last row,
// 2000, asks for the lobby.
TutorialStep Restore(int32_t id, const char* scene = "") { return Step(id, T::RestorePoint, scene); }
TutorialStep Battle(int32_t id, T type, StepParams params = NoParams{}) {
    return Step(id, type, COMBAT_SCENE, std::move(params));
}
// An offset left out stays absent instead of becoming zero, so code that reads the step can tell
// "none given" from a given (0, 0).
TutorialStep Tap(int32_t id, HexGridType marker, Point cell, const char* key, float distance,
                 std::optional<TipOffset> offset = std::nullopt) {
    return Battle(id, T::ClickToTile, TileTap{marker, cell, Obj("BattlefieldTimer"), Key(key), distance, offset});
}
// The defaults serve the ordinary rounds; 1470, 1490 and 1510 pass StayOnBase and turn the fade
// on.
TutorialStep EndRound(int32_t id, StartTip tip = StartTip::BesideButton, bool fade = false) {
    return Battle(id, T::StartBattleBtn, StartButton{Key("StartRound"), Obj("EndRoundBtn"), tip, fade});
}
TutorialStep RoundStart(int32_t id) { return Battle(id, T::WaitRoundStart); }

constexpr HexGridType kMove = HexGridType::SelfMoveMarker;
constexpr HexGridType kAttack = HexGridType::A_AttackMarker;

// Rows stand in ascending Id order, and the battle repeats one pattern: the round's actions,
// EndRound, then RoundStart. The last round, 1510, has no RoundStart after it, as the wait for the
// CombatResult window follows. Rows also depend on each other: steps 190 to 210 choose consumables
// 1, 5 and 9, and the battle finds them in kit slots 0, 1 and 2 (steps 1120, 1300 and 1130), so a
// change to the choice or its order must be carried into those slots.
std::vector<TutorialStep> BuildTable() {
    // The braces make an initializer list, whose elements the vector copies, so a step has to stay
    // copyable.
    return {
        Restore(100),
        Step(101, T::Welcome, LOBBY_SCENE),
        Restore(110),
        Step(120, T::WaitOpenWindow, LOBBY_SCENE,
             WindowWait{WindowType::CombatMissions, true, Obj("Menu_daily"), Key("MenuDailyBtn")}),
        Step(130, T::TakeDaylyReward, LOBBY_SCENE, DailyReward{Obj("CombatMissionItem_0"), Key("TakeDailyRewardBtn")}),
        Restore(140),
        Step(150, T::WaitWindowClose, LOBBY_SCENE, WindowClose{WindowType::CombatMissions, {}}),
        Restore(160),
        Step(180, T::WindowContentLoadComplete, LOBBY_SCENE,
             WindowWait{WindowType::Consumes, true, Obj("ConsumeItem_0"), Key("ConsumesBtn")}),
        Step(190, T::SelectConsume, LOBBY_SCENE, ConsumeChoice{{1}, Key("SelectConsume_1")}),
        Step(200, T::SelectConsume, LOBBY_SCENE, ConsumeChoice{{5}, Key("SelectConsume_2")}),
        Step(210, T::SelectConsume, LOBBY_SCENE, ConsumeChoice{{9}, Key("SelectConsume_3")}),
        Step(220, T::WaitWindowClose, LOBBY_SCENE, WindowClose{WindowType::Consumes, Key("CloseConsumes")}),
        Step(230, T::WaitWindowClose, LOBBY_SCENE, WindowClose{WindowType::Consumes, {}}),
        Restore(240),
        Step(250, T::WaitOpenWindow, LOBBY_SCENE,
             WindowWait{WindowType::ButtleMode, true, Obj("PlayBtn"), Key("LobbyPlayClick")}),
        Step(260, T::SelectBattleMode, LOBBY_SCENE, BattleModeChoice{Key("SelectBattleMode")}),
        Step(270, T::StartBattleBtn, LOBBY_SCENE,
             StartButton{Key("StartBattle"), Obj("GameModeWindow_OkBtn"), StartTip::BesideButton, true}),
        Tap(1010, kMove, {13, 10}, "MoveToTile", kNormal),
        EndRound(1020),
        RoundStart(1030),
        Tap(1040, kMove, {15, 11}, "TakeDropBox", kNormal),
        EndRound(1050),
        RoundStart(1060),
        Battle(1070, T::BuyBullet, AmmoButton{Key("BuyLightBullet"), Obj("Bullet_1")}),
        Battle(1080, T::SelectBullet, AmmoButton{Key("SetLightBullet"), Obj("Bullet_1")}),
        Tap(1090, kAttack, {20, 21}, "SetLightAttackMarker", kFar),
        EndRound(1100),
        RoundStart(1110),
        Battle(1120, T::UseConsume, KitConsumeUse{{1}, {0}, {100, 0}}),
        Battle(1130, T::UseConsume, KitConsumeUse{{9}, {2}, {90, 0}}),
        Tap(1140, kAttack, {21, 20}, "SetAttackMarker", kFar),
        Tap(1150, kAttack, {21, 20}, "SetAttackMarker2", kFar, TipOffset{-65, -188}),
        EndRound(1160),
        RoundStart(1170),
        Battle(1180, T::BuyShopItem, ShopItemBuy{Key("BuyIntuition"), Obj("ShopItem_106"), {-476, 0}}),
        Tap(1190, kMove, {17, 14}, "MoveToTile", kNormal),
        EndRound(1200),
        RoundStart(1210),
        Tap(1220, kAttack, {19, 14}, "AttackAndMove", kNormal, TipOffset{-190, -180}),
        Tap(1230, kMove, {17, 17}, "AttackAndMove2", kNormal),
        EndRound(1240),
        RoundStart(1250),
        Tap(1260, kAttack, {19, 14}, "KillTank", kNormal),
        Tap(1270, kMove, {19, 20}, "AttackAndMove2", kNormal),
        EndRound(1280),
        RoundStart(1290),
        Battle(1300, T::UseConsume, KitConsumeUse{{5}, {1}, {90, 0}}),
        Tap(1310, kMove, {20, 23}, "TakeDropBox", kNear),
        EndRound(1320),
        RoundStart(1330),
        Battle(1340, T::BuyShopItem, ShopItemBuy{Key("BattleTasks"), Obj("ShopItem_101"), {-501, 0}}),
        Tap(1350, kMove, {23, 25}, "MoveToTile", kNormal),
        EndRound(1360),
        RoundStart(1370),
        Tap(1380, kMove, {24, 29}, "Move2Base", kNormal),
        EndRound(1390),
        RoundStart(1400),
        Tap(1410, kMove, {23, 33}, "TakeSpeedBox", kNormal),
        EndRound(1420),
        RoundStart(1430),
        Tap(1440, kMove, {27, 36}, "GetBase", kNormal),
        EndRound(1450),
        RoundStart(1460),
        EndRound(1470, StartTip::StayOnBase, true),
        RoundStart(1480),
        EndRound(1490, StartTip::StayOnBase, true),
        RoundStart(1500),
        EndRound(1510, StartTip::StayOnBase, true),
        Battle(1520, T::WindowContentLoadComplete, WindowWait{WindowType::CombatResult, false, {}, {}}),
        Restore(1600),
        Battle(1610, T::WaitWindowClose, WindowClose{WindowType::CombatResult, {}}),
        Restore(2000, LOBBY_SCENE),
    };
}

}  // namespace

namespace {

// The index of a record among the step values' alternatives.
template <typename P, size_t I = 0>
constexpr size_t ParamsIndex() {
    if constexpr (std::is_same_v<std::variant_alternative_t<I, StepParams>, P>) return I;
    else return ParamsIndex<P, I + 1>();
}

// Each kind of step: its name in the logs and the record of values it reads.
struct Kind {
    T type;
    std::string_view name;
    // Compared with StepParams::index(). It is computed from the type, so reordering the variant's
    // alternatives needs no change here.
    size_t params;
};
// Kinds may share a record, as BuyBullet and SelectBullet share AmmoButton. A type without a row
// is logged as "Unknown" and fits no record at all, so a new step type needs its row here.
constexpr std::array kKinds = {
    Kind{T::None, "None", ParamsIndex<NoParams>()},
    Kind{T::RestorePoint, "RestorePoint", ParamsIndex<NoParams>()},
    Kind{T::Welcome, "Welcome", ParamsIndex<NoParams>()},
    Kind{T::WaitOpenWindow, "WaitOpenWindow", ParamsIndex<WindowWait>()},
    Kind{T::TakeDaylyReward, "TakeDaylyReward", ParamsIndex<DailyReward>()},
    Kind{T::WaitWindowClose, "WaitWindowClose", ParamsIndex<WindowClose>()},
    Kind{T::SelectConsume, "SelectConsume", ParamsIndex<ConsumeChoice>()},
    Kind{T::WindowContentLoadComplete, "WindowContentLoadComplete", ParamsIndex<WindowWait>()},
    Kind{T::SelectBattleMode, "SelectBattleMode", ParamsIndex<BattleModeChoice>()},
    Kind{T::StartBattleBtn, "StartBattleBtn", ParamsIndex<StartButton>()},
    Kind{T::ClickToTile, "ClickToTile", ParamsIndex<TileTap>()},
    Kind{T::WaitRoundStart, "WaitRoundStart", ParamsIndex<NoParams>()},
    Kind{T::BuyBullet, "BuyBullet", ParamsIndex<AmmoButton>()},
    Kind{T::SelectBullet, "SelectBullet", ParamsIndex<AmmoButton>()},
    Kind{T::UseConsume, "UseConsume", ParamsIndex<KitConsumeUse>()},
    Kind{T::BuyShopItem, "BuyShopItem", ParamsIndex<ShopItemBuy>()},
};

// The pointer leads into the constant table and stays valid for the whole run; it is null for a
// type without a row.
const Kind* KindOf(TutorialStepType type) {
    const auto it = std::find_if(kKinds.begin(), kKinds.end(), [type](const Kind& k) { return k.type == type; });
    return it == kKinds.end() ? nullptr : &*it;
}

}  // namespace

std::string_view TutorialStepTypeName(TutorialStepType type) {
    const Kind* kind = KindOf(type);
    return kind ? kind->name : "Unknown";
}

// Compares only which record is held, not what is in it: BuyBullet with an AmmoButton fits even if
// its names are empty, while BuyBullet with a ShopItemBuy does not. The null test comes first, so
// a type without a row gives false.
bool tutorial::ParamsFit(TutorialStepType type, const StepParams& params) {
    const Kind* kind = KindOf(type);
    return kind && kind->params == params.index();
}

const TutorialStep TutorialStep::EmptyStep{};

// Goes by the record and not by the step type, so waiting for a window to open, to load or to
// close all answer alike: step 250 gives ButtleMode, step 190 gives nothing.
std::optional<WindowType> TutorialStep::Window() const {
    if (auto* p = As<tutorial::WindowWait>()) return p->window;
    if (auto* p = As<tutorial::WindowClose>()) return p->window;
    return std::nullopt;
}

// An empty scene name means any scene; otherwise the names must match exactly, case included.
bool TutorialStep::CheckScene(std::string_view activeScene) const {
    return SceneName.empty() || SceneName == activeScene;
}

bool TutorialStep::CheckScene() const {
    // With no current world the active scene counts as an empty name, so only steps that name no
    // scene pass.
    engine::World* world = engine::World::Current();
    return CheckScene(world ? std::string_view(world->SceneName()) : std::string_view());
}

std::string TutorialStep::ToString() const {
    // Step 100 reads "Id=100 Type=RestorePoint SceneName='' Params=null".
    return Log::FormatArgs("Id={0} Type={1} SceneName='{2}' Params={3}", Id, TutorialStepTypeName(Type), SceneName,
                           std::visit(ParamsText{}, Params));
}

std::span<const TutorialStep> tutorial::Tutorials() {
    // Built on the first call and kept until the program ends, so the returned span and references
    // to its steps stay valid. Being local, it also does not depend on the order in which globals
    // of different source files are initialized.
    static const std::vector<TutorialStep> table = BuildTable();
    return table;
}
