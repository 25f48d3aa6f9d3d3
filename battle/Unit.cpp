/*
 * Binds a tank's property bag to its model, its bar and its row in the side list. Once a bag is
 * attached in a battle, changes of Health and MaxHealth arrive in OnHealthUpdate, which refreshes
 * the fill, rebuilds the marks, shows a healing text or starts OnDeath. InitGUI looks up the bar's
 * widgets and has to run before SetObjectInfo if the name label is to be filled, because the text
 * is written there. nameLine and barDrop keep the layout asked for by callers, and
 * updateUnitBarInfo and SetBarDrop turn them into local positions. LateUpdate draws a requested
 * damage estimate and then places the bar over the model on screen.
 */
#include "battle/Unit.h"
#include "battle/hexmap/HexMapManager.h"

#include <algorithm>
#include <cmath>

#include "battle/Battlefield.h"
#include "battle/CameraScrolling.h"
#include "battle/RtsCamera.h"
#include "core/GameMode.h"
#include "core/Helper.h"
#include "core/Log.h"
#include "core/SceneManager.h"
#include "core/TextThemeController.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/MeshRenderer.h"
#include "engine/ui/Grid.h"
#include "engine/ui/Label.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Markup.h"
#include "engine/ui/Sprite.h"

ENGINE_COMPONENT(Unit)

namespace {

// The mode alone is not enough: callers go on to use Battlefield::Instance, so it must exist too.
bool InBattle() { return SceneManager::gameMode == GameMode::Battlefield && Battlefield::Instance; }

// Gives null both when the child is missing and when it lacks the component, so callers need one
// test for either case.
template <typename T>
T* FindIn(engine::GameObject* parent, std::string_view name) {
    engine::GameObject* go = Helper::FindChild(parent, name);
    return go ? go->GetComponent<T>() : nullptr;
}

void SetLabelTheme(engine::GameObject* row, std::string_view child, TextColorTheme theme) {
    engine::GameObject* go = Helper::FindChild(row, child);
    if (!go) return;
    if (auto* lbl = go->GetComponent<engine::ui::Label>()) lbl->SetColor(TextThemeController::GetColorTheme(theme));
}

void SetLabelText(engine::GameObject* row, std::string_view child, std::string text) {
    if (auto* lbl = FindIn<engine::ui::Label>(row, child)) lbl->SetText(std::move(text));
}

}  // namespace

void Unit::Awake() {
    installNotificationIcons();
    engine::GameObject* go = GetGameObject();
    unitModel = Helper::FindChild(go, "UnitModel");
    if (unitModel) {
        if (InBattle()) {
            // Multiplies the scale the model already has, so its own proportions survive. Running
            // this twice on one model would apply the factor twice.
            engine::Transform& t = unitModel->GetTransform();
            t.SetLocalScale(t.LocalScale() * Battlefield::Instance->BattlefieldScaleFactor());
        }
        turretGO = Helper::FindChild(unitModel.Get(), "Turret");
        if (engine::GameObject* alive = Helper::FindChild(unitModel.Get(), "alive")) {
            // The yaw is a float, so it is compared with half a turn within 0.001 degrees:
            // 180.0005 counts as turned, 179.9 does not.
            rotatedTurret = std::abs(alive->GetTransform().LocalEulerAngles().y - 180.f) < 1e-3f;
        }
    }
    initMotion();
}

std::string Unit::ToString() const {
    const ObjectInfoRef& info = Info();
    return Log::FormatArgs("GUID={0} Name={1} MapPosition={2} IsEnemyUnit={3} class={4}", GUID(), Name(),
                           MapPosition().ToString(), IsEnemyUnit() ? "True" : "False",
                           info ? info->GetIntProperty(ObjectProperty::Class) : 0);
}

// A unit without a bag counts as alive. Health of exactly 0 is already dead.
bool Unit::IsDead() const {
    const ObjectInfoRef& info = Info();
    return info && info->GetIntProperty(ObjectProperty::Health) <= 0;
}

bool Unit::IsShown() const { return unitModel && unitModel->ActiveSelf(); }

void Unit::SetShown(bool shown) {
    if (unitModel) unitModel->SetActive(shown);
    // The bar of a dead tank stays hidden even when its wreck is shown again.
    if (unitBar) unitBar->SetActive(shown && !IsDead());
}

bool Unit::IsHumanPlayer() const {
    const ObjectInfoRef& info = Info();
    // Owners below 2^27 (134217728) are players; a unit without a bag is not one.
    return info && info->GetLongProperty(ObjectProperty::OwnerGuid) < (int64_t{1} << 27);
}

// False until the own tank is known, so nothing is hostile outside a battle or before SelfUnit is
// set. After that a unit without a bag counts as an enemy.
bool Unit::IsEnemyUnit() const {
    if (SceneManager::gameMode != GameMode::Battlefield) return false;
    Battlefield* battle = Battlefield::Instance.Get();
    if (!battle || !battle->SelfUnit) return false;
    const ObjectInfoRef& info = Info();
    // TeamNumber counts from 1 and selfTeamIndex from 0: with index 0, a tank of team 1 is a
    // friend and one of team 2 an enemy.
    return !info || info->GetIntProperty(ObjectProperty::TeamNumber) != battle->selfTeamIndex + 1;
}

bool Unit::CheckFlag(int32_t flag) const {
    const ObjectInfoRef& info = Info();
    // Every bit of the mask must be set: flags 2 tested with mask 6 give 2, which is not 6, so the
    // answer is false. A mask of 0 is true for any unit that has a bag.
    return info && (info->GetIntProperty(ObjectProperty::Flags) & flag) == flag;
}

void Unit::SetPosition(const glm::vec3& position) {
    if (unitModel) unitModel->GetTransform().SetPosition(position);
}

void Unit::SetObjectInfo(ObjectInfoRef info) {
    // The base takes the bag before any callback is registered, because the handler's updateHPBar
    // reads MaxHealth back through Info().
    BaseObject::SetObjectInfo(info);
    if (!InBattle() || !info) return;
    auto onHealth = [this](ObjectProperty prop, const engine::peer::Value& prev, ObjectInfo& bag) {
        OnHealthUpdate(prop, prev, bag);
    };
    info->RegisterPropertyCallback(ObjectProperty::Health, this, onHealth);
    info->RegisterPropertyCallback(ObjectProperty::MaxHealth, this, onHealth, true);
    if (playerNameLabel) {
        if (IsObjectX(info->TemplateId())) {
            // The composer captures the template id by value, so it needs neither this unit nor
            // its bag when it runs.
            engine::ui::ComposeText(playerNameLabel.Get(), [id = info->TemplateId()] { return GetUnitName(id, false); });
        } else {
            playerNameLabel->SetText(Log::FormatArgs("({0}) {1}", info->GetIntProperty(ObjectProperty::Level),
                                                     info->GetStringProperty(ObjectProperty::Name)));
        }
    }
}

void Unit::InitGUI(engine::GameObject* guiRoot) {
    engine::GameObject* go = guiRoot ? guiRoot : GetGameObject();
    // A root hanging outside this unit would outlive it, so it is remembered for OnDestroy to
    // remove. One parented directly to the unit goes with it and needs no entry.
    if (guiRoot && guiRoot->GetTransform().Parent() != &GetGameObject()->GetTransform()) unitGUIRoot = guiRoot;
    unitGUI = Helper::FindChild(go, "UnitGUI");
    unitBar = Helper::FindChild(unitGUI.Get(), "UnitBar");
    engine::GameObject* bar = unitBar.Get();
    playerNameLabel = FindIn<engine::ui::Label>(bar, "PlayerNameLbl");
    bufsListGrid = Helper::FindChild(bar, "bufsList");
    hpValueLabel = FindIn<engine::ui::Label>(bar, "hpValue");
    healthBarGO = FindIn<engine::ui::Sprite>(bar, "healthBarGO");
    expectedDmgBarGO = FindIn<engine::ui::Sprite>(bar, "expectedDamageBarGO");
    // No damage is expected yet, so the estimate starts out invisible.
    if (expectedDmgBarGO) expectedDmgBarGO->SetFillAmount(0.f);
    updateUnitBarInfo();
}

// Lays out everything under the bar from the battle's display settings and nameLine, from scratch
// on each call, so it can be repeated freely. Without a battle the name and both icon lists are
// shown and the health value is hidden.
void Unit::updateUnitBarInfo() {
    Battlefield* battle = Battlefield::Instance.Get();
    const bool showName = battle ? battle->showPlayerName : true;
    const bool showHP = battle ? battle->showHPValue : false;
    // A name moved off its line takes its value with it, so the two stay together.
    const float lineDrop = static_cast<float>(nameLine) * (showHP ? 52.f : 26.f);
    if (playerNameLabel) {
        playerNameLabel->GetGameObject()->SetActive(showName);
        playerNameLabel->GetGameObject()->GetTransform().SetLocalPosition({0.f, (showHP ? -26.f : -50.f) - lineDrop, 0.f});
    }
    if (hpValueLabel) {
        hpValueLabel->GetGameObject()->SetActive(showHP);
        // The label's parent is moved rather than the label, so whatever is grouped with the value
        // moves along.
        if (engine::Transform* group = hpValueLabel->GetGameObject()->GetTransform().Parent()) {
            group->SetLocalPosition({0.f, (showHP ? -52.f : -76.f) - lineDrop, 0.f});
        }
    }
    const bool showAbils = battle ? battle->showPassiveAbils : true;
    const bool showUsed = battle ? battle->showUsedConsumes : true;
    int shown = 0;
    for (size_t l = 0; l < abilsList.size(); ++l) {
        // List 0 holds the passive abilities and list 1 the used consumables; each follows its own
        // setting.
        const bool on = l == 0 ? showAbils : showUsed;
        for (auto& icon : abilsList[l]) {
            if (!icon) continue;
            icon->SetActive(on);
            if (on) ++shown;
        }
    }
    if (bufsListGrid) {
        int y = -20;
        if (auto* grid = bufsListGrid->GetComponent<engine::ui::Grid>()) {
            const int m = grid->MaxPerLine();
            // More than one row of icons raises the grid. With 7 icons and 5 per line, 7 * 22 / 5
            // is 30 in whole numbers, so y is 10; a shown name makes it 44 and a hidden value
            // brings it back to 20. The test for m >= 1 also keeps the division from zero.
            if (m >= 1 && shown > m) y = (shown * 22) / m - 20;
            // Icons were switched on or off above, so the grid has to close or open the gaps.
            grid->repositionNow = true;
        }
        if (showName) y += 34;
        if (!showHP) y -= 24;
        bufsListGrid->GetTransform().SetLocalPosition({0.f, static_cast<float>(y), 0.f});
    }
}

namespace {
// The part of a label's box its text covers, on screen.
engine::ui::Rect PrintedScreenRect(engine::ui::Label& label) {
    const engine::ui::Rect box = label.ScreenRect();
    const engine::ui::Rect local = label.LocalRect();
    // Without a local size there is no scale to derive, and the divisions below would be by zero;
    // the whole box stands in.
    if (local.Width() <= 0.f || local.Height() <= 0.f) return box;
    const glm::vec2 printed = label.PrintedSize();
    const float sx = box.Width() / local.Width(), sy = box.Height() / local.Height();
    const glm::vec2 c = box.Center();
    // The text is taken as centred in its box and never larger than it. A local box of 200 by 40
    // drawn at 100 by 20 has scale 0.5, so text printed 80 by 30 covers 40 by 15 pixels around the
    // centre.
    const float hw = 0.5f * std::min(printed.x, local.Width()) * sx;
    const float hh = 0.5f * std::min(std::max(printed.y, 1.f), local.Height()) * sy;
    return {c.x - hw, c.y - hh, c.x + hw, c.y + hh};
}
}  // namespace

// Answers for a line without moving the label: it measures the text where it is now and shifts the
// result by the difference from nameLine. Callers can therefore try several lines before settling
// on one with SetNameLine.
engine::ui::Rect Unit::NameScreenRect(int line) {
    engine::ui::Label* name = playerNameLabel.Get();
    if (!name || !name->GetGameObject()->ActiveInHierarchy() || name->Text().empty()) return {};
    engine::ui::Rect r = PrintedScreenRect(*name);
    const bool withValue = hpValueLabel && hpValueLabel->GetGameObject()->ActiveInHierarchy();
    if (withValue) r = r.Union(PrintedScreenRect(*hpValueLabel));
    // Lines are counted in the label's own units; the screen is y up, so a lower line is less y.
    const engine::ui::Rect box = name->ScreenRect(), local = name->LocalRect();
    const float toScreen = local.Height() > 0.f ? box.Height() / local.Height() : 1.f;
    const float drop = static_cast<float>(line - nameLine) * (withValue ? 52.f : 26.f) * toScreen;
    r.yMin -= drop;
    r.yMax -= drop;
    return r;
}

engine::ui::Rect Unit::BarScreenRect() {
    engine::GameObject* bg = Helper::FindChild(unitBar.Get(), "bg");
    auto* back = bg ? bg->GetComponent<engine::ui::Widget>() : nullptr;
    // The background's visibility decides for the whole bar; hidden gives an empty rectangle.
    if (!back || !back->GetGameObject()->ActiveInHierarchy()) return {};
    return back->ScreenRect();
}

engine::ui::Rect Unit::PlateScreenRect() {
    const engine::ui::Rect bar = BarScreenRect();
    if (bar.Empty()) return {};
    const engine::ui::Rect name = NameScreenRect(nameLine);
    // Uses the line the name is on now. A hidden or blank name leaves the bar alone as the plate.
    return name.Empty() ? bar : bar.Union(name);
}

void Unit::SetBarDrop(float pixels) {
    // Stored before the bar is looked at, so a drop asked for before InitGUI is kept and applied
    // by a later call. Negative values count as no drop.
    barDrop = std::max(pixels, 0.f);
    if (!unitBar) return;
    // The interface above the tank is scaled with the camera's distance; the drop is on screen.
    float local = 0.f;
    if (barDrop > 0.f) {
        engine::GameObject* bg = Helper::FindChild(unitBar.Get(), "bg");
        auto* back = bg ? bg->GetComponent<engine::ui::Widget>() : nullptr;
        const float h = back ? back->LocalRect().Height() : 0.f;
        const float toScreen = h > 0.f ? back->ScreenRect().Height() / h : 0.f;
        // Screen pixels are divided by the bar's present scale: a drop of 30 at scale 0.5 is 60
        // local units, which puts the bar at 62 - 60 = 2. A missing background or a vanishing
        // scale gives no drop instead of a huge one.
        local = toScreen > 1e-4f ? barDrop / toScreen : 0.f;
    }
    unitBar->GetTransform().SetLocalPosition({0.f, kBarHeight - local, 0.f});
}

void Unit::SetNameLine(int line) {
    line = std::max(line, 0);
    // An unchanged line skips the whole layout, so callers may repeat their request cheaply.
    if (line == nameLine) return;
    nameLine = line;
    updateUnitBarInfo();
}

void Unit::updateHPBar(int32_t health) {
    const ObjectInfoRef& info = Info();
    const int32_t m = info ? info->GetIntProperty(ObjectProperty::MaxHealth) : 0;
    // The upper bound is held at 0 or more, since std::clamp needs ordered bounds. Health 450 of
    // 400 shows as 400/400, and without a positive maximum the bar is empty and reads 0/0.
    health = std::clamp(health, 0, std::max(m, 0));
    if (healthBarGO) healthBarGO->SetFillAmount(m > 0 ? static_cast<float>(health) / static_cast<float>(m) : 0.f);
    if (hpValueLabel) hpValueLabel->SetText(Log::FormatArgs("{0}/{1}", health, m));
}

int Unit::SectorMarkCount() const {
    engine::GameObject* bg = Helper::FindChild(unitBar.Get(), "bg");
    if (!bg) return 0;
    int n = 0;
    for (engine::Transform* child : bg->GetTransform().Children()) {
        engine::GameObject* c = child->GetGameObject();
        // Marks awaiting destruction can still be children here, so counting them would add the
        // old set to the new one after a rebuild.
        if (c->Name() == "hp_bar_sector" && !c->IsDestroyPending()) ++n;
    }
    return n;
}

void Unit::rebuildSectorMarks(int32_t m) {
    engine::GameObject* bg = Helper::FindChild(unitBar.Get(), "bg");
    if (!bg) return;
    // The old marks go before the size test, so a maximum that falls to one sector or less leaves
    // none behind.
    Helper::DestroyChildren(bg, "hp_bar_sector");
    if (m <= kSectorHP) return;
    const double sectors = static_cast<double>(m) / kSectorHP;
    // Marks separate sectors, so there is one fewer than the sectors begun. A maximum of 220 is
    // 4.4 sectors and gets 4 marks; exactly 200 gets 3, with none on the bar's end.
    const int marks = std::min(static_cast<int>(std::ceil(sectors)) - 1, kMaxSectorMarks);
    for (int i = 1; i <= marks; ++i) {
        engine::GameObject* mark = Helper::CreateChild(bg, "GUI/Battlefield/hp_bar_sector", false, "hp_bar_sector");
        if (!mark) return;
        // The bar is 124 units wide around its centre. Dividing by the fractional sector count
        // keeps each mark at its true health: for 220, mark 4 lies at 124 / 4.4 * 4 - 62, about
        // 50.7, which is 200 health.
        const auto x = static_cast<float>(124.0 / sectors * i - 62.0);
        mark->GetTransform().SetLocalPosition({x, 2.1f, 0.f});
        // Each fourth mark, every 200 health, is drawn wider to make the bar easier to count.
        if (i % 4 == 0) mark->GetTransform().SetLocalScale({2.4f, 1.f, 1.f});
    }
}

void Unit::OnHealthUpdate(ObjectProperty prop, const engine::peer::Value& prevValue, ObjectInfo& info) {
    const int32_t health = info.GetIntProperty(ObjectProperty::Health);
    curProcessing = QueuePacketType::None;
    // Done before the property is examined, because both a new Health and a new MaxHealth change
    // the fill.
    updateHPBar(health);
    if (prop == ObjectProperty::MaxHealth) {
        rebuildSectorMarks(info.GetIntProperty(ObjectProperty::MaxHealth));
        return;
    }
    if (prop != ObjectProperty::Health) return;
    // A previous value that is not an int32 counts as 0.
    const int32_t p = prevValue.IsInt32() ? *prevValue.AsInt32() : 0;
    // A loss or an unchanged value shows no text here; its one further effect is death at 0 or
    // below. Everything after this block handles a rise.
    if (health - p <= 0) {
        if (health <= 0) OnDeath(false);
        return;
    }
    if (p <= 0) {
        Log::warning("Unit.OnHealthUpdate unit resurected from prevValue={0} to health={1} selfTank={2}", p, health,
                     Battlefield::Instance && Battlefield::Instance->SelfUnit.Get() == this ? "True" : "False");
        // A wreck blocked the ground; the tank alive again lets paths through.
        if (HexMapManager* m = HexMapManager::Instance.Get()) m->NotifyObstaclesChanged();
    }
    // Only the gain is shown: from 120 to 150 gives a text for 30. A hidden tank stays silent, so
    // its place is not given away.
    if (IsShown()) hpEffect(health - p, "");
    UpdateEstimatedDamage();
}

void Unit::UpdateEstimatedDamage() {
    Battlefield* battle = Battlefield::Instance.Get();
    // Only raises a flag for LateUpdate, so several requests in one frame lead to a single redraw.
    if (battle && battle->isRoundStart && IsEnemyUnit()) needUpdateEstimatedDamage = true;
}

// Health should already be 0 or less when this is called, because updateBattleRecord at the end
// greys the row only if IsDead agrees. pBattleStart marks a wreck found on joining and suppresses
// the battle royale notice.
void Unit::OnDeath(bool pBattleStart) {
    Battlefield* battle = Battlefield::Instance.Get();
    // Enemies are left out: only a tank of the own side has its sight zone updated when it dies.
    if (battle && !IsEnemyUnit()) {
        const ObjectInfoRef& info = Info();
        battle->HighlightZone(MapPosition(), info ? info->GetIntProperty(ObjectProperty::SightRangeMod) : 0, false);
    }
    if (unitModel) {
        engine::GameObject* alive = Helper::FindChild(unitModel.Get(), "alive");
        engine::GameObject* dead = Helper::FindChild(unitModel.Get(), "dead");
        if (alive) alive->SetActive(false);
        if (dead) dead->SetActive(true);
        if (engine::GameObject* marker = Helper::FindChild(unitModel.Get(), "UnitMinimapMarker")) {
            for (auto* r : marker->GetComponentsInChildren<engine::scene3d::MeshRenderer>(true)) {
                // An opaque dark grey, 51 / 255 = 0.2 in each channel, sets the wreck's minimap
                // marker apart from the living.
                r->tint = glm::vec4(51.f, 51.f, 51.f, 255.f) / 255.f;
            }
        }
    }
    if (unitBar) unitBar->SetActive(false);
    if (battle) battle->OnUnitDeath(this);
    // In a battle royale every player hears of each tank that goes out; a wreck already lying
    // there when the battle is joined is no news. The name is the server's text: it is shown as
    // typed, never read as colour markup.
    if (battle && battle->IsBattleRoyal() && !pBattleStart) {
        const ObjectInfoRef& info = Info();
        const std::string name = info ? info->GetStringProperty(ObjectProperty::Name) : std::string();
        SceneManager::ShowNotificationText(
            engine::ui::Localization::Format(engine::ui::Localization::Get("BattleRoyal_TankDestroyed"),
                                             {engine::ui::EscapeMarkup(name)}),
            5.f, TextColorTheme::RedText, SceneTypeFlags::Battlefield, WindowInfoFlags::RemoveAfterChangeScene);
    }
    onDeathEffects();
    updateBattleRecord();
}

void Unit::OnRoundStart(int32_t /*pRoundNum*/) {
    curProcessing = QueuePacketType::None;
    lastRotPoint = Point::Unspecified;
    // The last round's expected damage must not carry over into the new one.
    estimatedDamage = 0;
    const ObjectInfoRef& info = Info();
    // Settles a tank flagged as dead whose bag still reports health.
    if (isDeadFlag && info && info->GetIntProperty(ObjectProperty::Health) > 0) {
        Log::warning("Unit.OnRoundStart - dead unit still alive!!! selfTank={0}",
                     Battlefield::Instance && Battlefield::Instance->SelfUnit.Get() == this ? "True" : "False");
        // Zeroed before OnDeath, so that IsDead already holds when the side-list row is updated.
        info->SetPropertySilent(ObjectProperty::Health, engine::peer::Value::Int32(0));
        OnDeath(false);
    }
}

void Unit::OnRoundEnd(int32_t /*pRoundNum*/) {
    // The expected damage is drawn on enemies, so only their bars need the plain colour and an
    // empty estimate back. Used consumables are cleared for every unit.
    if (IsEnemyUnit()) {
        if (healthBarGO) healthBarGO->SetColor(glm::vec4(1.f));
        if (expectedDmgBarGO) expectedDmgBarGO->SetFillAmount(0.f);
    }
    clearUsedConsumeIcons();
}

void Unit::AddBattleRecord(engine::GameObject* record) {
    // The row is kept even when there is no bag to fill it from; passing null detaches the unit
    // from its row.
    battlefieldRecord = record;
    const ObjectInfoRef& info = Info();
    if (!record || !info) return;
    SetLabelText(record, "playerName", info->GetStringProperty(ObjectProperty::Name));
    if (Battlefield::Instance && Battlefield::Instance->SelfUnit.Get() == this) {
        SetLabelTheme(record, "playerName", TextColorTheme::Gold);
    }
    if (auto* tank = FindIn<engine::ui::Label>(record, "playerTank")) {
        // Level and id are copied now, so the text does not follow a later change of level.
        engine::ui::ComposeText(tank, [level = info->GetIntProperty(ObjectProperty::Level), id = info->TemplateId()] {
            return Log::FormatArgs("({0}) {1}", level, GetUnitShortName(id));
        });
    }
    // Comes last so that a tank already dead is greyed at once, over the gold of the own name as
    // well.
    updateBattleRecord();
}

void Unit::updateBattleRecord() {
    engine::GameObject* row = battlefieldRecord.Get();
    if (!row || !IsDead()) return;
    if (engine::GameObject* live = Helper::FindChild(row, "liveState")) live->SetActive(false);
    SetLabelTheme(row, "playerName", TextColorTheme::DisableButton);
    SetLabelTheme(row, "playerTank", TextColorTheme::DisableButton);
}

void Unit::OnDestroy() {
    if (unitGUIRoot) engine::Destroy(unitGUIRoot.Get());
}

void Unit::LateUpdate() {
    // The flag is read before the bar's visibility is tested, so a hidden bar does not hold back a
    // requested estimate.
    if (needUpdateEstimatedDamage) updateEstimatedDamage();
    if (unitGUI && unitGUI->ActiveInHierarchy()) positionGUI();
}

// The bar follows the model on screen and shrinks as the camera moves away.
void Unit::positionGUI() {
    engine::scene3d::Camera* camera = engine::scene3d::Camera::Main();
    if (!camera || !unitModel) return;
    const glm::vec3 screen = camera->WorldToScreenPoint(unitModel->GetTransform().Position());
    engine::Transform& gui = unitGUI->GetTransform();
    // The screen point's depth is dropped, which keeps the interface in its flat plane.
    gui.SetPosition({screen.x, screen.y, 0.f});
    float d = 0.f, maxD = 1.f;
    if (CameraScrolling* scrolling = CameraScrolling::Instance.Get()) {
        if (RtsCamera* rig = scrolling->_rtsCamera.Get()) {
            d = rig->CurrentDistance();
            maxD = std::max(rig->MaxDistance, 1e-3f);
        }
    }
    // The size falls from 1.6 to 0.7 and reaches its minimum at two thirds of the maximum
    // distance. At one third, f is 0.5 and the scale 1.15. Without a camera rig the distance stays
    // 0 and the bar keeps its full size.
    const float f = std::clamp(1.5f * d / maxD, 0.f, 1.f);
    const float s = 1.6f + (0.7f - 1.6f) * f;
    // The scale has to be set before SetBarDrop is called, since that measures the bar on screen
    // to convert its pixels. Repeating the call each frame keeps the drop constant while the
    // camera zooms.
    gui.SetLocalScale(glm::vec3(s));
    // The bar floats a fixed height over the tank: the battle camera's distances here are a
    // tenth of those the original height steps were made for.
    SetBarDrop(barDrop);
}

// A missing or empty text yields the key itself, such as UnitName_10001, so the caller always has
// something to show.
std::string Unit::getUnitLocalizationText(std::string_view key, int32_t templateId) {
    std::string full = std::string(key) + std::to_string(templateId);
    if (!engine::ui::Localization::Exists(full)) return full;
    std::string text = engine::ui::Localization::Get(full);
    return text.empty() ? full : text;
}

std::string Unit::GetUnitName(int32_t templateId, bool multyLine) {
    std::string name = getUnitLocalizationText("UnitName_", templateId);
    if (multyLine) {
        // Only the first blank becomes a line break, so a name of three words gives two lines, the
        // second with two words.
        if (size_t blank = name.find(' '); blank != std::string::npos) name[blank] = '\n';
    }
    return name;
}

// Falls back to the full name on one line when the short one is missing or empty.
std::string Unit::GetUnitShortName(int32_t templateId) {
    std::string key = "UnitShortName_" + std::to_string(templateId);
    if (engine::ui::Localization::Exists(key)) {
        std::string text = engine::ui::Localization::Get(key);
        if (!text.empty()) return text;
    }
    return GetUnitName(templateId, false);
}

std::string Unit::GetUnitFullDescription(int32_t templateId) {
    return getUnitLocalizationText("UnitDescription_", templateId);
}
