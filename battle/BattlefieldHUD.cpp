// The battle HUD: the panels found by name in "GUI/Battlefield/BattlefieldScreen", the display
// settings, the settings and exit buttons, the fog and round-marker zones and the zoom.
#include <algorithm>

#include "battle/Battlefield.h"
#include "battle/CameraScrolling.h"
#include "battle/HexGridType.h"
#include "battle/SelectionGrid.h"
#include "core/ClientEvents.h"
#include "core/Spawner.h"
#include "battle/Unit.h"
#include "battle/hexmap/HexMapManager.h"
#include "core/ConfirmWindow.h"
#include "core/GlobalSettings.h"
#include "core/Helper.h"
#include "core/SceneManager.h"
#include "core/SettingsWindow.h"
#include "core/TextThemeController.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/scene3d/Animation.h"
#include "engine/ui/Anchor.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Widget.h"

namespace {

// Null covers both cases, a missing child and a child without a T, so callers need to test one
// pointer only.
template <typename T>
T* Find(engine::GameObject* parent, std::string_view name) {
    engine::GameObject* go = Helper::FindChild(parent, name);
    return go ? go->GetComponent<T>() : nullptr;
}

void Hide(engine::GameObject* go) {
    if (go) go->SetActive(false);
}

// A null result is fine to store in animsHUDlist, because showHideAnim skips it.
engine::Ptr<engine::scene3d::Animation> AnimationOf(engine::GameObject* go) {
    return go ? go->GetComponentInChildren<engine::scene3d::Animation>(true) : nullptr;
}

// Returns null for a null object and also for a root object, which has no parent transform.
engine::GameObject* ParentOf(engine::GameObject* go) {
    engine::Transform* parent = go ? go->GetTransform().Parent() : nullptr;
    return parent ? parent->GetGameObject() : nullptr;
}

// Deactivates the container rather than the object itself, so the icon keeps its own active flag
// and reappears when its parent is shown.
void HideParent(engine::GameObject* go) {
    if (!go) return;
    if (engine::Transform* parent = go->GetTransform().Parent()) parent->GetGameObject()->SetActive(false);
}

// A button absent from the layout is skipped without an error, and the action is then never
// connected.
template <typename F>
void OnClick(engine::GameObject* parent, std::string_view name, F&& action) {
    if (auto* button = Find<engine::ui::Button>(parent, name)) button->Clicked.Connect(std::forward<F>(action));
}

// The player's panel heads the allies' list, which keeps to the screen's top-left corner on
// every shape of screen: the panel is placed in a frame that follows that corner, and lies where
// the authored screen has it (at 16:9 the frame is the screen's centre, as the panel's own root).
engine::GameObject* TopLeftFrame(engine::World& world) {
    engine::GameObject* root = SceneManager::sceneSpecificRoot.Get();
    engine::GameObject* ui = SceneManager::UIRoot2DGO.Get();
    auto* authored = ui ? ui->GetComponent<engine::ui::UIRoot>() : nullptr;
    // The offset below is derived from the authored size, so without a usable size the panel goes
    // straight under the scene root, which may itself be null.
    if (!root || !authored || authored->ManualWidth() <= 0) return root;
    engine::GameObject* frame = world.CreateGameObject("PlayerInfoFrame", root);
    frame->SetLayer(root->Layer());
    auto* anchor = frame->AddComponent<engine::ui::Anchor>();
    anchor->SetSide(engine::ui::Pivot::TopLeft);
    // Half the authored size, rightwards and down from the corner: an authored 1280 by 720 gives
    // (640, -360), which is the centre of a screen of that shape.
    anchor->SetPixelOffset({0.5f * static_cast<float>(authored->ManualWidth()), -0.5f * static_cast<float>(authored->ManualHeight())});
    SceneManager::InitAnchors(frame);
    anchor->Apply();
    return frame;
}

}  // namespace

// Looks up each panel by name once and keeps the results in members. A name that isn't found
// leaves its member null, so code using these members has to check them.
void Battlefield::loadGUI() {
    engine::World& world = GetGameObject()->GetWorld();
    unitsParentGO = world.CreateGameObject("Units");
    itemsParentGO = world.CreateGameObject("Items");
    // The unit and item parents are created before this exit, so a battle without a HUD still has
    // them.
    if (!buildHUD) return;
    engine::GameObject* playerInfo = Helper::CreateChild(TopLeftFrame(world), "GUI/PlayerInfoPanel", false);
    engine::GameObject* screen =
        Helper::CreateChild(SceneManager::sceneSpecificRoot.Get(), "GUI/Battlefield/BattlefieldScreen", false);
    if (!screen) return;
    // Emptied so that loading again doesn't leave old entries behind. The player panel has to be
    // pushed first, since FirstHUDAnimationPlaying looks only at the front entry.
    animsHUDlist.clear();
    animsHUDlist.push_back(AnimationOf(playerInfo));

    engine::GameObject* timer = Helper::FindChild(screen, "BattlefieldTimer");
    timerPanel = timer;
    animsHUDlist.push_back(AnimationOf(timer));
    engine::GameObject* minimap = Helper::FindChild(screen, "BattlefieldMinimap");
    animsHUDlist.push_back(AnimationOf(minimap));
    minimapRender = Find<engine::ui::Widget>(minimap, "minimapLocationRender");
    for (const char* name : {"minimapLocationRender", "minimapMarkersRender"}) {
        if (engine::GameObject* go = Helper::FindChild(minimap, name)) go->SetActive(true);
    }
    timerProgress = Find<engine::ui::Sprite>(timer, "timerProgress");
    if (timerProgress) timerProgress->SetFillAmount(0.f);
    timerTimeLbl = Find<engine::ui::Label>(timer, "timerTime");
    if (timerTimeLbl) {
        timerTimeLbl->SetText("");
        timerTimeColor = timerTimeLbl->GetGameObject()->GetComponent<TextThemeController>();
    }
    roundsCounterLbl = Find<engine::ui::Label>(screen, "RoundsCounter");
    selfBaseInfo = Helper::FindChild(screen, "SelfBase");
    enemyBaseInfo = Helper::FindChild(screen, "EnemyBase");
    battleRoyalTanksLeft = Helper::FindChild(screen, "TanksLeftLbl");
    Hide(selfBaseInfo.Get());
    Hide(enemyBaseInfo.Get());
    Hide(battleRoyalTanksLeft.Get());

    bulletsPanelGO = Helper::FindChild(screen, "BattlefieldConsumePanel");
    engine::GameObject* panel = bulletsPanelGO.Get();
    animsHUDlist.push_back(AnimationOf(panel));
    // Slot k always belongs to "Bullet_k"; a missing label leaves null in its slot and doesn't
    // shift the others.
    for (int k = 0; k < kBulletKinds; ++k) {
        engine::GameObject* bullet = Helper::FindChild(panel, "Bullet_" + std::to_string(k));
        bulletsLbl[static_cast<size_t>(k)] = Find<engine::ui::Label>(bullet, "Count");
    }
    OnClick(panel, "SettingsBtn", [this] { OnSettingsBtnClick(); });
    OnClick(panel, "ExitBtn", [this] { OnExitBattleBtnClick(); });
    premiumConsumeGO = Helper::FindChild(panel, "PremiumConsumeBG");
    Hide(premiumConsumeGO.Get());

    engine::GameObject* shop = Helper::FindChild(screen, "BattlefieldShopPanel");
    animsHUDlist.push_back(AnimationOf(shop));
    endRoundBtn = Find<engine::ui::Button>(shop, "EndRoundBtn");
    if (endRoundBtn) endRoundBtn->Clicked.Connect([this] { OnEndRoundBtnClick(); });
    moneyCounter = Find<engine::ui::Label>(shop, "GoldLbl");
    lampIcon = Helper::FindChild(shop, "LampIcon");
    HideParent(lampIcon.Get());
    engine::GameObject* items = Helper::FindChild(shop, "ShopItems");
    // Item names start at 100 while slots start at 0: i = 3 looks up "ShopItem_103" and fills
    // shopItems[3]. A missing item still gets an entry, with a null button, so the indices stay
    // aligned.
    for (int i = 0; i < kShopItems; ++i) {
        engine::GameObject* item = Helper::FindChild(items, "ShopItem_" + std::to_string(100 + i));
        shopItems[static_cast<size_t>(i)] = {item ? item->GetComponent<engine::ui::Button>() : nullptr, false};
        if (auto* price = Find<engine::ui::Label>(item, "Price")) {
            price->GetGameObject()->SetActive(true);
            price->SetText("");
        }
        Hide(Helper::FindChild(item, "Checkmark"));
    }
    roundMoneyLbl = Find<engine::ui::Label>(Helper::FindChild(screen, "BattlefieldRoundMoneyPanel"), "GoldLbl");
    // The animation is searched for from the label's parent, not the label. Without the label the
    // chain of null checks ends in a null entry.
    animsHUDlist.push_back(AnimationOf(ParentOf(roundMoneyLbl ? roundMoneyLbl->GetGameObject() : nullptr)));

    SceneManager::InitAnchors(screen);
    exitBattlePanel = Helper::FindChild(screen, "ExitBattlePanel");
    // A click on the panel's background takes the same path as the exit button, including its
    // checks and the confirmation window.
    OnClick(exitBattlePanel.Get(), "Background", [this] { OnExitBattleBtnClick(); });
    Hide(exitBattlePanel.Get());
    airPlaneGO = world.CreateGameObject("AirPlane");
    airPlaneGO->SetActive(false);
    battlefieldRecords[0] = Helper::FindChild(screen, "FriendsPlayersGrid");
    battlefieldRecords[1] = Helper::FindChild(screen, "EnemyPlayersGrid");
    for (auto& list : battlefieldRecords) animsHUDlist.push_back(AnimationOf(ParentOf(list.Get())));
    parachuteIcon = Helper::FindChild(screen, "ParachuteIcon");
    HideParent(parachuteIcon.Get());
    // Called last, when the panel members above have already been filled in.
    wireEconomyGUI();
}

// One clip serves both directions, authored as the hiding motion. Hiding plays it forwards from 0;
// showing starts at the end and runs at speed -1, so a 0.5 second clip goes from 0.5 back to 0. A
// call during playback restarts from the matching end instead of continuing from the current pose.
void Battlefield::showHideAnim(bool pShow, engine::scene3d::Animation* animation) {
    if (!animation) return;
    engine::scene3d::AnimationState* state = animation->FirstState();
    if (!state) return;
    state->time = pShow ? state->length : 0.f;
    state->speed = pShow ? -1.f : 1.f;
    animation->Play(state->name);
}

void Battlefield::showHideHUD(bool pShow) {
    for (const auto& animation : animsHUDlist) showHideAnim(pShow, animation.Get());
}

// Takes the player panel's animation as the sign for the whole HUD; an empty list or a null first
// entry counts as not playing.
bool Battlefield::FirstHUDAnimationPlaying() const {
    return !animsHUDlist.empty() && animsHUDlist.front() && animsHUDlist.front()->IsPlaying();
}

void Battlefield::ApplySettings() {
    // The tutorial forces the flying camera on, whatever the stored setting says.
    if (ClientQueries::IsTutorial()) {
        autoFlyCamera = true;
    } else {
        autoFlyCamera = GlobalSettings::GetBool("AutoFlyCamera", false);
    }
    showPlayerName = GlobalSettings::GetBool("ShowPlayerName", true);
    showPassiveAbils = GlobalSettings::GetBool("ShowPassiveAbils", true);
    showUsedConsumes = GlobalSettings::GetBool("ShowUsedConsumes", true);
    showHPValue = GlobalSettings::GetBool("ShowHPValue", false);
    // Runs after the flags are assigned, so a bar that reads them while refreshing sees the new
    // values. Entries in the list can be null.
    for (auto& [guid, unit] : unitsList) {
        if (unit) unit->updateUnitBarInfo();
    }
}

void Battlefield::OnSettingsBtnClick() {
    if (SceneManager::LockControls() || ClientQueries::IsTutorial()) return;
    SettingsWindow::Show();
}

void Battlefield::OnExitBattleBtnClick() {
    // Needs SelfUnit because the window's wording depends on whether that unit is dead.
    if (SceneManager::LockControls() || ClientQueries::IsTutorial() || !SelfUnit) return;
    // Read once at the click: if the unit dies while the window is open, the text stays as it was.
    const bool dead = SelfUnit->IsDead();
    exitRequest = ConfirmWindow::ShowConfirmWindowKey(
        ConfirmBtnType::YesNo, dead ? "ExitBattleTitle" : "ExitBattleTitle_Alive",
        dead ? "ExitBattleAsk" : "ExitBattleAsk_Alive", [this](const WindowInfoRef& info) {
            auto confirm = std::dynamic_pointer_cast<ConfirmWindowInfo>(info);
            // The window can outlive this battlefield, so the captured pointer is compared with
            // the static Instance before any member is touched. A mismatch drops the answer.
            if (Instance.Get() == this) {
                exitRequest.reset();
                // Called for a refusal too, with false. Info of another type makes the cast null,
                // which also counts as a refusal.
                OnExitConfirmClosed(confirm && confirm->resultCode == ConfirmWindowControl::OkBtn);
            }
        });
}

void Battlefield::HighlightZone(Point center, int32_t radius, bool highlight) {
    if (center == Point::Unspecified) return;
    HexMapManager* m = HexMapManager::Instance.Get();
    SelectionGrid* grid = SelectionGrid::Instance.Get();
    if (!m || !grid) return;
    for (const Point& p : m->GetAreaPoints(center, radius, false)) {
        if (highlight) {
            grid->SetSelection(HexGridType::NoFog, p, 0);
        } else {
            grid->RemoveSelection(HexGridType::NoFog, p, 0);
        }
    }
}

// Touches only the cells that differ: moving from cells A, B, C to B, C, D removes A and sets D,
// leaving B and C alone. Both ends must be specified, so a zone that appears or vanishes goes
// through HighlightZone instead.
void Battlefield::MoveHighlightZone(Point from, Point to, int32_t radius) {
    if (from == Point::Unspecified || to == Point::Unspecified) return;
    HexMapManager* m = HexMapManager::Instance.Get();
    SelectionGrid* grid = SelectionGrid::Instance.Get();
    if (!m || !grid) return;
    const std::vector<Point> before = m->GetAreaPoints(from, radius, false);
    const std::vector<Point> after = m->GetAreaPoints(to, radius, false);
    // A linear scan per cell, so the cost grows with the product of the two area sizes.
    auto contains = [](const std::vector<Point>& v, const Point& p) { return std::find(v.begin(), v.end(), p) != v.end(); };
    for (const Point& p : before) {
        if (!contains(after, p)) grid->RemoveSelection(HexGridType::NoFog, p, 0);
    }
    for (const Point& p : after) {
        if (!contains(before, p)) grid->SetSelection(HexGridType::NoFog, p, 0);
    }
}

void Battlefield::SetRoundMarkerZone(HexGridType type, const std::vector<Point>& cells, int32_t param) {
    HexMapManager* m = HexMapManager::Instance.Get();
    SelectionGrid* grid = SelectionGrid::Instance.Get();
    if (!m || !grid) return;
    for (const Point& p : cells) {
        // For these two types an occupied cell is skipped entirely and gets neither a marker nor a
        // heat model.
        if ((type == HexGridType::RadarMarker || type == HexGridType::ThermalImager) &&
            !m->GetObjectsByCellIndex(p).empty()) {
            continue;
        }
        if (type == HexGridType::ThermalImager) {
            Tile* tile = m->GetTile(p);
            engine::GameObject* tileGO = tile ? tile->GetGameObject() : nullptr;
            // A tile that already carries the model is left as it is, selection included, so
            // repeated calls don't stack models on one cell.
            if (!tileGO || Helper::FindChild(tileGO, "UnitTeploviz")) continue;
            if (engine::GameObject* heat = Spawner::Spawn("Characters/Units/UnitTeploviz")) {
                // The check above searches by this exact name, so the spawned object must bear it
                // or the next call would add a second one.
                heat->SetName("UnitTeploviz");
                heat->GetTransform().SetParent(&tileGO->GetTransform(), engine::Placement::KeepLocal);
                heat->GetTransform().SetLocalPosition(glm::vec3(0.f));
                if (engine::GameObject* model = Helper::FindChild(heat, "UnitModel")) {
                    model->GetTransform().SetLocalScale(glm::vec3(BattlefieldScaleFactor()));
                    model->GetTransform().SetPosition(m->GetPositionByCellIndex(p));
                    const Point base = basesPosition[static_cast<size_t>(SideIndex())];
                    // Outside battle royal the model is turned to face away from the base at this
                    // side's index, along the line from base to cell.
                    if (!IsBattleRoyal() && base != Point::Unspecified) {
                        const glm::vec3 dir = m->GetPositionByCellIndex(p) - m->GetPositionByCellIndex(base);
                        // On the base's own cell the direction has no length, so no angle can be
                        // taken and the model keeps its rotation.
                        if (glm::length(dir) > 1e-4f) {
                            // Yaw is measured from +z towards +x: a direction of (1, 0, 0) gives
                            // 90 degrees and (0, 0, 1) gives 0.
                            model->GetTransform().SetLocalEulerAngles(
                                {0.f, glm::degrees(std::atan2(dir.x, dir.z)), 0.f});
                        }
                    }
                }
            }
        }
        // Reached even when spawning the model failed, so the cell is still marked.
        grid->SetSelection(type, p, param);
    }
}

// A null effect is dropped; the round count is stored beside the effect without a range check.
void Battlefield::AddLocationEffect(engine::GameObject* effect, int32_t rounds) {
    if (effect) locationEffects.emplace_back(effect, rounds);
}
