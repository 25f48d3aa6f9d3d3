// The parts of the battle HUD that depend on the game mode and on passive abilities: the two
// capture-base panels (points captured and needed, their layout, the round's capture report),
// the intuition lamp, the battle-royale labels and the own tank's characteristics, the passive
// abilities that allies share, and joining the battle's chat channel.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "battle/Battlefield.h"
#include "battle/HexGridType.h"
#include "battle/InputManager.h"
#include "battle/SelectionGrid.h"
#include "battle/Unit.h"
#include "chat/ChatWindow.h"
#include "chat/IrcController.h"
#include "core/Helper.h"
#include "core/Log.h"
#include "core/SceneManager.h"
#include "core/TextThemeController.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Routine.h"
#include "engine/scene/Time.h"
#include "core/sound/SoundController.h"
#include "engine/scene/Transform.h"
#include "engine/system/Application.h"
#include "engine/ui/Label.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Sprite.h"

namespace {

// A base panel shows at most this many points, whatever the server asks for.
constexpr int32_t kMaxBasePoints = 100;

// A missing child and a child without a label both give null, so callers need just one test before
// they write text.
engine::ui::Label* LabelIn(engine::GameObject* parent, std::string_view name) {
    engine::GameObject* go = Helper::FindChild(parent, name);
    return go ? go->GetComponent<engine::ui::Label>() : nullptr;
}

// Whether a base ability with parameter q acts in round r: every q-th round from the first.
bool ActsInRound(int32_t q, int32_t r) { return q != 0 && (r - 1) % q == 0; }

// The base's ring on the overlay, once the overlay's grid is built (a tank may be created in the
// scene's first frame, before the grid). Parameter 0 draws a base open to capture, 1 the own
// base blocked, 2 the enemy's base blocked; a block that ends first clears its kind.
engine::Routine DrawBaseBorder(Point base, int32_t radius, int32_t param, std::optional<HexGridType> endBlock) {
    // Looks the grids up again after each frame, because the scene can drop or replace them while
    // the routine is suspended.
    for (;;) {
        SelectionGrid* grid = SelectionGrid::Instance.Get();
        // With no overlay at all there is nothing to wait for, so the routine ends instead of
        // polling forever.
        if (!grid) co_return;
        HexGrid* main = grid->Grid(0);
        HexGrid* fog = grid->Grid(1);
        // An absent grid counts as ready; only a grid that exists with width 0 holds the drawing
        // back.
        if ((!main || main->SizeX() > 0) && (!fog || fog->SizeX() > 0)) {
            // The clearing comes before the drawing, so the old block marking is gone when the new
            // ring appears.
            if (endBlock) grid->ClearSelection(*endBlock);
            grid->SetBorderSelection(HexGridType::BaseBorderLine, base, radius, param);
            co_return;
        }
        co_await engine::NextFrame{};
    }
}

// Scales the sprite to `to` over `seconds` of game time, easing in and out.
engine::Routine ScaleTo(engine::Ptr<engine::GameObject> go, float to, float seconds) {
    // The object can be destroyed during a wait, so the pointer is tested here and again after
    // every resumption.
    if (!go) co_return;
    const float from = go->GetTransform().LocalScale().x;
    for (float t = 0.f; t < seconds;) {
        co_await engine::NextFrame{};
        if (!go) co_return;
        t += engine::Time::DeltaTime();
        // Clamping makes the last step land exactly on `to`, even when a long frame carries t past
        // `seconds`.
        const float k = std::clamp(t / seconds, 0.f, 1.f);
        // Smoothstep: k = 0.25 gives about 0.156 and k = 0.5 gives 0.5, with zero slope at both
        // ends.
        const float eased = k * k * (3.f - 2.f * k);
        go->GetTransform().SetLocalScale(glm::vec3(from + (to - from) * eased));
    }
}

// A newly captured point pulses twice.
engine::Routine BasePointFlash(engine::Ptr<engine::GameObject> go) {
    // Each pulse takes 0.2 s up, 0.3 s held and 0.2 s down. With the first delay and the gap
    // between the pulses the whole effect lasts about 2.2 s, plus frame rounding.
    co_await engine::WaitSeconds{0.5f};
    for (int pulse = 0; pulse < 2 && go; ++pulse) {
        co_await ScaleTo(go, 1.3f, 0.2f);
        co_await engine::WaitSeconds{0.3f};
        co_await ScaleTo(go, 1.f, 0.2f);
        if (pulse == 0) co_await engine::WaitSeconds{0.3f};
    }
}

}  // namespace

// Rebuilds a panel from its row of captureBaseInfo. In a row, [0] is the count last reported, [1]
// the current count, [2] the points needed, [3] the ring's radius, and [4] is above 0 while
// capture is blocked. All the methods here that use the table rely on this layout.
void Battlefield::showCaptureBaseGUI(engine::GameObject* baseGO, int32_t team) {
    if (!baseGO) return;
    const bool inRange = team == 0 || team == 1;
    // A missing table or a team other than 0 and 1 yields 0 and hides the panel. That early return
    // is also what makes the unchecked table and basesPosition lookups further down valid.
    const int32_t needed = captureBaseInfo && inRange ? (*captureBaseInfo)[static_cast<size_t>(team)][2] : 0;
    if (needed <= 0) {
        baseGO->SetActive(false);
        return;
    }
    baseGO->SetActive(true);
    const int32_t p = std::min(needed, kMaxBasePoints);
    const bool own = team == selfTeamIndex;
    const float width = static_cast<float>(engine::Application::ScreenWidth());
    const float height = static_cast<float>(std::max(1, engine::Application::ScreenHeight()));
    const float w = std::clamp(width / height, 1.333f, 2.f);
    // The width limit runs from 10 to 20 with the screen's aspect. At 16:9, w is about 1.778 and a
    // becomes 16, so e is 60 and the panel moves to x = -210 for the own base or 305 for the
    // enemy's.
    const int32_t a = static_cast<int32_t>(10.f + (20.f - 10.f) * (w - 1.333f) / 0.66700006f);
    const float e = a > 10 ? static_cast<float>(a - 10) * 10.f : 0.f;
    baseGO->GetTransform().SetLocalPosition({own ? -150.f - e : 245.f + e, -17.f, 0.f});
    // A full row is cut to a multiple of five: a = 16 allows 15 per row. As a is at least 10 and p
    // at least 1, n is never 0 and can divide below.
    const int32_t n = std::min(a - a % 5, p);
    // Half the row's width, subtracted from each x to centre the row. For n = 10 it is 4.5 * 45 =
    // 202.5, plus 5 for the group gaps, so 207.5.
    float c = (static_cast<float>(std::min(n, p)) * 0.5f - 0.5f) * 45.f;
    if (n > 5) c += static_cast<float>(n / 5) * 2.5f;
    // Rounds up, so a partly filled last row counts: 40 points at 15 per row need 3 rows.
    const int32_t rows = (p + n - 1) / n;
    engine::GameObject* points = Helper::FindChild(baseGO, "BasePoints");
    if (!points) points = baseGO;
    // The panel can be laid out more than once. Points are later found by name, so the old ones
    // must not stay beside new ones with the same names.
    Helper::DestroyChildren(points, "");
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t j = 1; j <= n; ++j) {
            // Numbers run on from row to row, starting at 1; the last row stops as soon as p is
            // passed.
            const int32_t f = r * n + j;
            if (f > p) break;
            const float g = j > 1 && j % 5 == 1 ? 5.f : 0.f;
            // The own base counts from right to left and the enemy's from left to right. With n =
            // 10, point 1 sits at x = 197.5 on the own panel and at -207.5 on the enemy's.
            const float x = own ? static_cast<float>(n - j) * 45.f - g - c : static_cast<float>(j - 1) * 45.f + g - c;
            // The name is a contract: updateCaptureBasePoints and captureBaseNotification find the
            // point through "basePoint_" and its number.
            if (engine::GameObject* pt = Helper::CreateChild(points, "GUI/Battlefield/basePoint_", false,
                                                             "basePoint_" + std::to_string(f))) {
                pt->GetTransform().SetLocalPosition({x, -45.f * static_cast<float>(r), 0.f});
            }
            // A delimiter follows each group of five unless the row or the whole panel ends there.
            // With 40 points in rows of 15, the last row gets one after point 35 but none after
            // point 40.
            if (j % 5 == 0 && j < n && f < p) {
                const float dx = own ? static_cast<float>(n - j) * 45.f - 25.f - c : static_cast<float>(j) * 45.f - 20.f - c;
                if (engine::GameObject* d = Helper::CreateChild(points, "GUI/Battlefield/basePointsDelimiter", false,
                                                                "basePointsDelimiter")) {
                    d->GetTransform().SetLocalPosition({dx, -45.f * static_cast<float>(r) - 2.f, 0.f});
                }
            }
        }
    }
    const Point base = basesPosition[static_cast<size_t>(team)];
    if (base != Point::Unspecified) {
        // The routine is named after the team so that showBaseBlock can stop it if a block changes
        // before the grid is ready.
        StartRoutine("baseBorder" + std::to_string(team),
                     DrawBaseBorder(base, (*captureBaseInfo)[static_cast<size_t>(team)][3], 0, std::nullopt));
    }
}

// Updates the block icon whenever the table is present, but redraws the ring only while a block is
// active or has just ended. If both hold, the active block decides what is drawn.
void Battlefield::showBaseBlock(int32_t team, bool blockEnded) {
    if (!captureBaseInfo || team < 0 || team > 1) return;
    const auto& row = (*captureBaseInfo)[static_cast<size_t>(team)];
    const bool own = team == selfTeamIndex;
    const bool blocked = row[4] > 0;
    if (engine::GameObject* icon = Helper::FindChild(own ? selfBaseInfo.Get() : enemyBaseInfo.Get(), "BlockCaptureIcon")) {
        icon->SetActive(blocked);
    }
    const Point base = basesPosition[static_cast<size_t>(team)];
    // Without a known base position, or with no change in the block, the ring already drawn or
    // still waiting is left alone.
    if (base == Point::Unspecified || (!blocked && !blockEnded)) return;
    const HexGridType kind = own ? HexGridType::BlockBaseCapturing : HexGridType::BlockBaseCapturingRed;
    // The ring drawn now replaces one still waiting for the grid.
    const std::string name = "baseBorder" + std::to_string(team);
    StopRoutine(name);
    // An active block draws with 1 or 2 by side. An ended one passes its grid kind along, so that
    // marking is cleared before the open ring is drawn.
    StartRoutine(name, blocked ? DrawBaseBorder(base, row[3], own ? 1 : 2, std::nullopt)
                               : DrawBaseBorder(base, row[3], 0, kind));
}

// Stores the new count and lights the panel to match. The old count moves to row[0], and
// captureBaseNotification later compares the two to see what changed.
void Battlefield::updateCaptureBasePoints(engine::GameObject* baseGO, int32_t index, int32_t captured) {
    if (!captureBaseInfo || index < 0 || index > 1) return;
    auto& row = (*captureBaseInfo)[static_cast<size_t>(index)];
    const int32_t needed = std::clamp(row[2], 0, kMaxBasePoints);
    // The stored count is limited by the real need, not by the 100 lamps on show: with 120 needed
    // and 130 reported, 120 is stored and all 100 lamps light.
    captured = std::clamp(captured, 0, std::max(row[2], 0));
    row[0] = row[1];
    row[1] = captured;
    // The counts are stored before this test, so the round's report still works when there is no
    // panel.
    if (!baseGO) return;
    const bool enemy = baseGO == enemyBaseInfo.Get();
    for (int32_t k = 1; k <= needed; ++k) {
        engine::GameObject* go = Helper::FindChild(baseGO, "basePoint_" + std::to_string(k));
        auto* sprite = go ? go->GetComponent<engine::ui::Sprite>() : nullptr;
        if (!sprite) continue;
        const bool on = k <= captured;
        sprite->SetSpriteName(on ? "lamp_on" : "lamp_off");
        // Only the enemy panel is tinted. Unlit lamps are set back to white, or a point that was
        // lost again would stay green.
        if (enemy) sprite->SetColor(on ? glm::vec4(0.f, 1.f, 0.f, 1.f) : glm::vec4(1.f));
    }
}

// Reports the round from the counts left by updateCaptureBasePoints, so it has to run after that
// method. Progress on each base comes first, then the abilities that acted, all joined into one
// notification.
void Battlefield::captureBaseNotification() {
    if (!captureBaseInfo) return;
    auto& info = *captureBaseInfo;
    std::array<int32_t, 2> capturers{}, restorers{};
    // Round 1 is left out explicitly, because ActsInRound accepts it for every nonzero parameter.
    if (roundNum >= 2) {
        for (const auto& [guid, unit] : unitsList) {
            if (!unit || unit->IsDead() || !unit->Info()) continue;
            const ObjectInfo& bag = *unit->Info();
            // The property counts teams from 1 while the arrays count from 0; an unset team of 0
            // becomes -1 and is skipped.
            const int32_t team = bag.GetIntProperty(ObjectProperty::TeamNumber) - 1;
            if (team < 0 || team > 1) continue;
            const auto type = static_cast<PassiveAbilityType>(bag.GetIntProperty(ObjectProperty::PassiveAbilityType));
            // A parameter of 3 lets the ability act in rounds 4, 7, 10 and so on, while 0 never
            // acts.
            if (!ActsInRound(bag.GetIntProperty(ObjectProperty::PassiveAbilityParam), roundNum)) continue;
            if (type == PassiveAbilityType::CapturingBase) ++capturers[static_cast<size_t>(team)];
            if (type == PassiveAbilityType::RestoreCapturedBase) ++restorers[static_cast<size_t>(team)];
        }
    }
    std::string report;
    int32_t abilityLines = 0;
    for (int32_t i = 0; i < 2; ++i) {
        auto& row = info[static_cast<size_t>(i)];
        // Any difference gives a progress line, including a fall in the count after points were
        // restored.
        if (row[0] == row[1]) continue;
        const bool own = i == selfTeamIndex;
        engine::GameObject* panel = own ? selfBaseInfo.Get() : enemyBaseInfo.Get();
        // Only newly gained points flash: going from 2 to 5 pulses points 5, 4 and 3. A fall
        // leaves the loop without a step.
        for (int32_t k = std::min(row[1], kMaxBasePoints); k > row[0]; --k) {
            if (engine::GameObject* point = Helper::FindChild(panel, "basePoint_" + std::to_string(k))) {
                StartRoutine(BasePointFlash(engine::Ptr<engine::GameObject>(point)));
            }
        }
        // The alarm gets the captured share of the own base, such as 0.25 for 5 of 20; the test
        // keeps the divisor above zero.
        if (own && row[2] > 0) {
            if (auto* sound = Orvan::Sound::SoundController::Instance()) {
                sound->PlayAlarmCaptureBase(static_cast<float>(row[1]) / static_cast<float>(row[2]), true);
            }
        }
        // Here i is the base being captured, so progress on the own base is bad news and red, and
        // progress on the enemy's is green.
        report += Log::FormatArgs("[{0}]{1} {2}/{3}[-]",
                                  TextThemeController::GetColorThemeHexStr(own ? TextColorTheme::RedText
                                                                               : TextColorTheme::LightGreenText3),
                                  engine::ui::Localization::Get(own ? "BaseCaptureNotification_SelfProgress"
                                                                    : "BaseCaptureNotification_EnemyProgress"),
                                  row[1], row[2]) +
                  "\n";
    }
    // Here t is the team whose abilities acted, so the colours turn round: the own team's lines
    // are green. Team 1's lines come before team 0's.
    for (int32_t t : {1, 0}) {
        const bool own = t == selfTeamIndex;
        const auto other = static_cast<size_t>(1 - t);
        auto line = [&](const char* ownKey, const char* enemyKey, int32_t count) {
            report += Log::FormatArgs("[{0}]{1} {2}[-]",
                                      TextThemeController::GetColorThemeHexStr(own ? TextColorTheme::LightGreenText3
                                                                                   : TextColorTheme::RedText),
                                      engine::ui::Localization::Get(own ? ownKey : enemyKey), count) +
                      "\n";
            ++abilityLines;
        };
        // A team captures the other team's base, so it is the block on that other base that
        // suppresses the line.
        if (capturers[static_cast<size_t>(t)] > 0 && info[other][4] == 0) {
            line("FriendlyUnitsCaptureBasePoints", "EnemyUnitsCaptureBasePoints", capturers[static_cast<size_t>(t)]);
        }
        // Restoring is mentioned only if the base had captured points before this round or the
        // other side has capturers acting now. Row[0] still holds the earlier count here, as it is
        // overwritten only at the end of this pass.
        if (restorers[static_cast<size_t>(t)] > 0 && (info[static_cast<size_t>(t)][0] > 0 || capturers[other] > 0)) {
            line("FriendlyUnitsRestoreBasePoints", "EnemyUnitsRestoreBasePoints", restorers[static_cast<size_t>(t)]);
        }
        // Marks the current count as reported, so a second call without a new update shows no
        // progress and flashes nothing.
        info[static_cast<size_t>(t)][0] = info[static_cast<size_t>(t)][1];
    }
    if (!report.empty()) {
        // The base value of 2 grows by one for each ability line, so two such lines pass 4;
        // progress lines do not add to it.
        SceneManager::ShowNotificationText(report, 2.f + static_cast<float>(abilityLines), TextColorTheme::Custom,
                                           SceneTypeFlags::Battlefield, WindowInfoFlags::RemoveAfterChangeScene);
    }
}

void Battlefield::updateBattleRoyalTanksLeft() {
    if (!IsBattleRoyal() || !battleRoyalTanksLeft) return;
    int32_t alive = 0;
    // An empty entry is not counted as alive but still belongs to the total, which is the size of
    // the list.
    for (const auto& [guid, unit] : unitsList) {
        if (unit && !unit->IsDead()) ++alive;
    }
    battleRoyalTanksLeft->SetActive(true);
    if (auto* lbl = battleRoyalTanksLeft->GetComponent<engine::ui::Label>()) {
        // The counts are captured by value, so the function does not depend on this call's locals
        // when it runs; the localized text is looked up inside it.
        engine::ui::ComposeText(lbl, [alive, all = unitsList.size()] {
            return Log::FormatArgs(engine::ui::Localization::Get("BattleRoyal_TanksLeft"), alive, all);
        });
    }
}

std::string Battlefield::tankInfoLineStr(const ObjectInfo& info, ObjectProperty property) {
    // Max serves as the mark for "no second property"; only damage has a lower and an upper bound.
    ObjectProperty first, second = ObjectProperty::Max;
    switch (property) {
        case ObjectProperty::Damage:
            first = ObjectProperty::MinDamageMod;
            second = ObjectProperty::MaxDamageMod;
            break;
        case ObjectProperty::Health: first = ObjectProperty::MaxHealth; break;
        case ObjectProperty::Speed: first = ObjectProperty::SpeedMod; break;
        case ObjectProperty::SightRange: first = ObjectProperty::SightRangeMod; break;
        case ObjectProperty::ShootRange: first = ObjectProperty::ShootRangeMod; break;
        case ObjectProperty::TurnShots: first = ObjectProperty::TurnShots; break;
        // An unlisted property is logged and returns an empty text, which a caller then puts into
        // its label.
        default:
            Log::warning("Battlefield.tankInfoLineStr - unknown behaviour for pTankProp={0}", ObjectPropertyName(property));
            return {};
    }
    const int32_t a = info.GetIntProperty(first);
    const int32_t b = second == ObjectProperty::Max ? 0 : info.GetIntProperty(second);
    // Bounds of 10 and 15 give "10-15"; equal bounds, or a second value of 0, give just the first
    // number.
    if (a == b || b == 0) return std::to_string(a);
    return Log::FormatArgs("{0}-{1}", a, b);
}

void Battlefield::updateBattleRoyaleSelfTankInfo() {
    // The request is cleared before the checks, so it counts as handled even when the tank or the
    // panel is missing.
    needUpdateSelfTankPropertyInfo = false;
    if (!SelfUnitInfo) return;
    engine::GameObject* panel = Helper::FindChild(bulletsPanelGO.Get(), "BattleRoyaleSelfTankInfo");
    if (!panel) return;
    const std::pair<const char*, ObjectProperty> lines[] = {
        {"tankDmgValLbl", ObjectProperty::Damage},       {"tankArmorValLbl", ObjectProperty::Health},
        {"tankSpeedValLbl", ObjectProperty::Speed},      {"tankShotsValLbl", ObjectProperty::TurnShots},
        {"tankSightRangeValLbl", ObjectProperty::SightRange}, {"tankAttackRangeValLbl", ObjectProperty::ShootRange}};
    for (const auto& [name, prop] : lines) {
        if (auto* lbl = LabelIn(panel, name)) lbl->SetText(tankInfoLineStr(*SelfUnitInfo, prop));
    }
}

// Builds each unit's list from its own ability and those its team shares with it. Own entries
// carry a negated type and shared ones a positive type, which is how the receiver of the list can
// tell them apart.
void Battlefield::updateUnitsPassiveAbilities() {
    // The class tested is that of the unit receiving the ability, not of the ally that owns it.
    auto shared = [](int32_t type, int32_t cls) {
        switch (static_cast<PassiveAbilityType>(type)) {
            case PassiveAbilityType::AddHpPct:
            case PassiveAbilityType::AddSight:
            case PassiveAbilityType::AddSpeed:
            case PassiveAbilityType::ArtefactAutoBuying:
            case PassiveAbilityType::RestoringHp: return true;
            case PassiveAbilityType::AddDamagePctToLight: return cls == 1;
            case PassiveAbilityType::AddShootRangeToHeavy: return cls == 3;
            case PassiveAbilityType::AddDamagePctToDestroyerAgainstHeavy: return cls == 4;
            default: return false;
        }
    };
    for (const auto& [guid, unit] : unitsList) {
        if (!unit || !unit->Info() || unit->CheckFlag(Unit::kObjectXFlag)) continue;
        const ObjectInfo& bag = *unit->Info();
        const int32_t team = bag.GetIntProperty(ObjectProperty::TeamNumber);
        const int32_t cls = bag.GetIntProperty(ObjectProperty::Class);
        std::vector<std::pair<int32_t, int32_t>> list;
        if (const int32_t own = bag.GetIntProperty(ObjectProperty::PassiveAbilityType); own > 0) {
            list.emplace_back(-own, bag.GetIntProperty(ObjectProperty::PassiveAbilityParam));
        }
        for (const auto& [otherGuid, other] : unitsList) {
            if (otherGuid == guid || !other || !other->Info()) continue;
            const ObjectInfo& o = *other->Info();
            if (o.GetIntProperty(ObjectProperty::TeamNumber) != team) continue;
            const int32_t type = o.GetIntProperty(ObjectProperty::PassiveAbilityType);
            const int32_t param = o.GetIntProperty(ObjectProperty::PassiveAbilityParam);
            if (type <= 0 || !shared(type, cls)) continue;
            // Compares the absolute type, so an own ability hides an equal shared one: with (-5,
            // 10) in the list an ally's (5, 10) is dropped, while (5, 20) is added.
            const bool known = std::any_of(list.begin(), list.end(), [&](const auto& e) {
                return std::abs(e.first) == type && e.second == param;
            });
            if (!known) list.emplace_back(type, param);
        }
        // The negated type puts the own ability first, and sorting makes the result independent of
        // the table's iteration order.
        std::sort(list.begin(), list.end());
        unit->updatePassiveAbilities(list);
    }
}

void Battlefield::JoinBattleChannel() {
    IrcController* chat = ChatWindow::chatController.get();
    // Nothing is remembered for later: the call has effect only once the own tank, the chat
    // controller and a positive battle id all exist.
    if (!SelfUnit || !chat || battleId <= 0) return;
    chat->JoinBattleChannel(battleId, selfTeamIndex);
}

namespace {

// The lamp must not be null. Position goes with the sprite because the lit picture sits slightly
// off the unlit one's place.
void SetLamp(engine::GameObject* lamp, const char* sprite, glm::vec3 at) {
    lamp->GetTransform().SetLocalPosition(at);
    if (auto* s = lamp->GetComponent<engine::ui::Sprite>()) s->SetSpriteName(sprite);
}

// The lamp follows the announced level once the player can act: it flies in the first time, and
// blinks four times into a new level above 0.
engine::Routine IntuitionLamp(engine::Ptr<Battlefield> b) {
    static const char* const sprites[] = {"lamp", "lamp_blue", "lamp_fiolet", "lamp_red"};
    auto input = [] {
        InputManager* i = InputManager::Instance.Get();
        return i && i->EnableMovingInput();
    };
    while (b && ((!input() && !b->isSelfRoundReady) || b->FirstHUDAnimationPlaying())) co_await engine::NextFrame{};
    // Everything is checked again because the wait can be long and the tank may have died
    // meanwhile. The level is read after it, so the latest announcement counts.
    if (!b || !b->lampIcon || !b->SelfUnit || b->SelfUnit->IsDead()) co_return;
    const int32_t level = std::clamp(b->intuitionCode[1], 0, 3);
    const char* sprite = sprites[static_cast<size_t>(level)];
    if (level > 0) {
        SceneManager::ShowNotificationText(
            Log::FormatArgs("[FF0000]{0}[-]", engine::ui::Localization::Get("NotificationText_106")), 2.f,
            TextColorTheme::Custom, SceneTypeFlags::Battlefield, WindowInfoFlags::RemoveAfterChangeScene);
        if (auto* sound = Orvan::Sound::SoundController::Instance()) sound->PlayAlarmBeingDetected();
    }
    engine::Ptr<engine::GameObject> lamp = b->lampIcon;
    engine::Transform* holder = lamp->GetTransform().Parent();
    // A negative shown level means that the lamp has not appeared yet, so its holder flies in
    // once; later changes skip this.
    if (b->intuitionCode[0] < 0 && holder) {
        engine::Ptr<engine::GameObject> h = holder->GetGameObject();
        h->GetTransform().SetLocalPosition({118.f, 320.f, 0.f});
        h->SetActive(true);
        SetLamp(lamp.Get(), sprite, {-2.4f, 42.3f, 0.f});
        while (h && h->GetTransform().LocalPosition().y < 477.f) {
            co_await engine::NextFrame{};
            if (!h) co_return;
            glm::vec3 p = h->GetTransform().LocalPosition();
            // At 100 units a second the 157 units from 320 to 477 take about 1.6 s. The minimum
            // stops the holder exactly at 477, which ends the loop.
            p.y = std::min(477.f, p.y + 100.f * engine::Time::DeltaTime());
            h->GetTransform().SetLocalPosition(p);
        }
    }
    if (!b || !lamp) co_return;
    // Recorded only after the flight. If a new level stops the routine earlier, the value stays
    // negative and the next run starts the flight again.
    b->intuitionCode[0] = level;
    SetLamp(lamp.Get(), sprite, {-2.4f, 42.3f, 0.f});
    if (level == 0) co_return;
    for (int i = 0; i < 4 && lamp; ++i) {
        // Even steps show the plain lamp and odd ones the level's sprite, so the four steps of 0.2
        // s end lit.
        const bool on = i % 2 == 1;
        SetLamp(lamp.Get(), on ? sprite : "lamp", on ? glm::vec3(-3.f, 43.f, 0.f) : glm::vec3(-2.4f, 42.3f, 0.f));
        co_await engine::WaitSeconds{0.2f};
    }
    if (lamp) SetLamp(lamp.Get(), sprite, {-3.f, 43.f, 0.f});
}

}  // namespace

// Slot 1 holds the announced level and slot 0 the one on show. The announcement is stored even
// when no routine starts.
void Battlefield::SetIntuitionLevel(int32_t level) {
    intuitionCode[1] = std::clamp(level, 0, 3);
    if (intuitionCode[0] == intuitionCode[1] || !SelfUnit || SelfUnit->IsDead()) return;
    // The earlier routine must stop first, or two of them would move and recolour the same lamp.
    StopRoutine("updateIntuitionLamp");
    StartRoutine("updateIntuitionLamp", IntuitionLamp(engine::Ptr<Battlefield>(this)));
}
