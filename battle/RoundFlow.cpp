// The round cycle of the battle controller: the round start (with the battle start on the first
// one seen and the round-start sequence that runs the airdrop), the round end with its pause and
// observer camera, and the effects that last a number of rounds. Both round messages are
// replayable: while the replay queue holds results back they wait in it.
#include <algorithm>
#include <cmath>

#include "battle/Battlefield.h"
#include "battle/CameraScrolling.h"
#include "battle/HexGridType.h"
#include "battle/InputManager.h"
#include "battle/RtsCamera.h"
#include "battle/SelectionGrid.h"
#include "core/ClientEvents.h"
#include "core/Spawner.h"
#include "battle/Unit.h"
#include "battle/hexmap/BattlefieldSettings.h"
#include "battle/hexmap/HexMapManager.h"
#include "battle/hexmap/Tile.h"
#include "core/Helper.h"
#include "core/Log.h"
#include "core/SceneManager.h"
#include "core/TextThemeController.h"
#include "core/sound/SoundController.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Transform.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/MeshRenderer.h"
#include "engine/system/Application.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Widget.h"

using Orvan::Sound::SoundController;

namespace {

RtsCamera* Rig() {
    CameraScrolling* scrolling = CameraScrolling::Instance.Get();
    return scrolling ? scrolling->_rtsCamera.Get() : nullptr;
}

// The tank's marker on the minimap: on the minimap's own layer, sized to the minimap's picture
// (an eighth of its half height across), in the side's colour.
void SetUpMarker(Unit* unit, const glm::vec4& colour, float miniMapCamSize) {
    if (!unit->unitModel) return;
    engine::GameObject* marker = Helper::FindChild(unit->unitModel.Get(), "UnitMinimapMarker");
    if (!marker) return;
    Helper::SetLayer(marker, "MinimapMarker");
    marker->SetActive(true);  // its mesh is built when it is first enabled
    for (auto* r : marker->GetComponentsInChildren<engine::scene3d::MeshRenderer>(true)) r->tint = colour;
    const float modelScale = std::max(unit->unitModel->GetTransform().LocalScale().x, 1e-3f);
    if (miniMapCamSize > 0.f) marker->GetTransform().SetLocalScale(glm::vec3(miniMapCamSize * 0.125f / modelScale));
}

// The minimap: an orthographic camera over the whole map drawing the ground and the tanks
// (with their coloured markers) into the bottom-left corner of the screen. A scene may bring
// its own camera on "MinimapCamera"; else one is made here.
engine::scene3d::Camera* SetUpMinimap(engine::GameObject* go, float yaw, float& aspect) {
    auto* camera = go->GetComponent<engine::scene3d::Camera>();
    HexMapManager* m = HexMapManager::Instance.Get();
    if (!camera) {
        camera = go->AddComponent<engine::scene3d::Camera>();
        camera->orthographic = true;
        camera->depth = 10.f;
        camera->cullingMask = engine::Layers::MaskOf({"Terrain", "Units", "MinimapMarker"});
        camera->background = {0.05f, 0.07f, 0.06f, 0.85f};
        camera->nearClipPlane = 0.3f;
        camera->farClipPlane = 400.f;
        if (m && m->Xsize > 0 && m->Ysize > 0) {
            const glm::vec3 a = m->GetPositionByCellIndex(Point(0, 0));
            const glm::vec3 b = m->GetPositionByCellIndex(Point(m->Xsize - 1, m->Ysize - 1));
            const glm::vec3 centre = (a + b) * 0.5f;
            const float halfX = std::abs(b.x - a.x) * 0.5f + m->cellSize * 1.5f;
            const float halfZ = std::abs(b.z - a.z) * 0.5f + m->cellSize * 1.5f;
            aspect = halfX / halfZ;
            // 200 pixels on the long side of a 1280 x 720 screen, the map's shape kept.
            const float screenW = std::max(1.f, static_cast<float>(engine::Application::ScreenWidth()));
            const float screenH = std::max(1.f, static_cast<float>(engine::Application::ScreenHeight()));
            const float longSide = 200.f * screenH / 720.f;
            const float pxW = halfX >= halfZ ? longSide : longSide * halfX / halfZ;
            const float pxH = halfX >= halfZ ? longSide * halfZ / halfX : longSide;
            camera->rect = {8.f / screenW, 8.f / screenH, pxW / screenW, pxH / screenH};
            camera->orthographicSize = halfZ;
            go->GetTransform().SetPosition(centre + glm::vec3(0.f, 100.f, 0.f));
        }
    }
    go->GetTransform().SetLocalEulerAngles({90.f, yaw, 0.f});
    return camera;
}

// The units in the order they were created (the players lists show them so), not in the
// table's hash order.
std::vector<engine::Ptr<Unit>> Snapshot(const std::unordered_map<int64_t, engine::Ptr<Unit>>& units) {
    std::vector<engine::Ptr<Unit>> out;
    out.reserve(units.size());
    for (const auto& [guid, unit] : units) out.push_back(unit);
    std::sort(out.begin(), out.end(), [](const engine::Ptr<Unit>& a, const engine::Ptr<Unit>& b) {
        const uint64_t ia = a ? a->InstanceId() : 0, ib = b ? b->InstanceId() : 0;
        return ia < ib;
    });
    return out;
}

}  // namespace

void Battlefield::SetIsRoundStart(bool value) {
    // Listeners still read the old state while the event runs.
    RoundStateChanged.Emit(value);
    isRoundStart = value;
}

void Battlefield::clearApprovedSetMarkers(int32_t markertype) {
    for (size_t i = 0; i < approvedActionPoints.size(); ++i) {
        auto& entry = approvedActionPoints[i];
        if (markertype == -1) {
            entry = {Point::Unspecified, 0};
        } else if (markertype == 1 && i == 0) {
            entry.second = -1;
        } else if (markertype == 2 && i >= 1) {
            entry.second = -1;
        }
    }
}

void Battlefield::updateLocationEffectsRound() {
    for (size_t i = locationEffects.size(); i-- > 0;) {
        auto& [effect, rounds] = locationEffects[i];
        if (--rounds > 0) continue;
        Spawner::DestroyObject(effect.Get(), false);
        locationEffects.erase(locationEffects.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void Battlefield::updateMinimap() {
    // The minimap camera draws into its corner of the screen every frame, and the projection
    // keeps what did not change, so a redraw is only the camera being on while the own tank
    // lives.
    if (!minimapCamera) return;
    minimapCamera->SetActive(SelfUnit && !SelfUnit->IsDead());
}

void Battlefield::placeMinimap() {
    if (!minimapCamera || !minimapRender) return;
    auto* camera = minimapCamera->GetComponent<engine::scene3d::Camera>();
    if (!camera) return;
    const float screenW = std::max(1.f, static_cast<float>(engine::Application::ScreenWidth()));
    const float screenH = std::max(1.f, static_cast<float>(engine::Application::ScreenHeight()));
    const engine::ui::Rect r = minimapRender->ScreenRect();
    float w = r.Width(), h = r.Height();
    if (w <= 0.f || h <= 0.f || minimapAspect <= 0.f) return;
    // The map's shape kept, in the widget's bottom-left corner.
    if (minimapAspect >= w / h) {
        h = w / minimapAspect;
    } else {
        w = h * minimapAspect;
    }
    camera->rect = {r.xMin / screenW, r.yMin / screenH, w / screenW, h / screenH};
}

// ---- round start ----

void Battlefield::OnRoundStart(int32_t pRoundNum) {
    packetsQueueLastRoundNum = std::max(packetsQueueLastRoundNum, pRoundNum);
    updateUsePacketsQueueFlag(QueuePacketType::OnRoundStart, 0);
    if (UsePacketsQueue()) {
        // Later moves and fragments belong to the new round.
        bonusBoxNotificationPackets.clear();
        subAttackPackets.reset();
        QueuePacket r = QueueRecord::Make(QueuePacketType::OnRoundStart);
        r->round = pRoundNum;
        packetsQueue.AddPacket(r);
        return;
    }
    // Every earlier round's held-back destructions go, not only the previous round's: a round
    // that was skipped (the numbers jumped) leaves nothing behind.
    DestroyHeldBackObjects(pRoundNum - 1);
    WaitPacketsProcessing(6.f);
    SetIsRoundStart(true);
    const int32_t previous = roundNum;
    isTimeAlarmStarted = false;
    if (pRoundNum == 1 || previous == 0) OnBattleStart();
    roundNum = pRoundNum;
    if (roundsCounterLbl) roundsCounterLbl->SetText(std::to_string(pRoundNum));
    if (timerTimeLbl) timerTimeLbl->SetText("");
    if (timerProgress) timerProgress->SetFillAmount(0.f);
    if (SelfUnit && !SelfUnit->IsDead()) {
        // The own tank's orders start afresh with the approved supply of every kind.
        clearApprovedSetMarkers(-1);
        for (size_t k = 0; k < bulletsLeft.size() && k < itemsList[0].size(); ++k) {
            bulletsLeft[k] = itemsList[0][k];
            updateBulletLabel(static_cast<int32_t>(k));
        }
        detectSuitableBulletsType();
    }
    ordersOnRoundStart();
    for (auto& unit : Snapshot(unitsList)) {
        if (unit && !unit->IsDead()) unit->OnRoundStart(pRoundNum);
    }
    // Enemies seen only because a shot hit them are hidden again.
    HexMapManager* m = HexMapManager::Instance.Get();
    for (int64_t guid : lastDetectedEnemies) {
        auto it = unitsList.find(guid);
        Unit* unit = it == unitsList.end() ? nullptr : it->second.Get();
        if (!unit || unit->IsDead()) continue;
        if (m) m->RemoveObject(unit);
        unit->SetMapPosition(Point::Unspecified);
        unit->SetShown(false);
    }
    lastDetectedEnemies.clear();
    for (auto& [type, cells] : roundMarkersInfo) SetRoundMarkerZone(type, cells, 0);
    roundMarkersInfo.clear();
    updateMinimap();
    // A round start that comes while the previous sequence still waits (the airdrop) replaces it.
    StopRoutine("roundStartProcess");
    StartRoutine("roundStartProcess", roundStartProcess(previous == 0));
    ClientEvents::roundStarted.Emit(pRoundNum);
}

void Battlefield::OnBattleStart() {
    if (!isSceneLoadComplete) {
        isSceneLoadComplete = true;
        SceneManager::HideLoading();
    }
    SceneManager* manager = SceneManager::Instance.Get();
    engine::GameObject* minimapGO = manager ? manager->GetCamera(CameraType::Minimap_Camera) : nullptr;
    RtsCamera* rig = Rig();
    if (rig && SideIndex() == 1 && !IsBattleRoyal()) rig->ImmediatelyRotate(180.f);
    if (minimapGO) {
        engine::scene3d::Camera* minimap = SetUpMinimap(minimapGO, rig ? rig->Rotation : 0.f, minimapAspect);
        miniMapCamSize = minimap->orthographicSize;
        minimapCamera = minimapGO;
        minimapGO->SetActive(true);
        placeMinimap();
    }
    BattlefieldSettings* settings = BattlefieldSettings::Instance.Get();
    if (rig) {
        cameraObserverDist = settings ? settings->cameraMaxDist : rig->MaxDistance;
        cameraNormalDist = rig->Distance;
        cameraNormalTilt = cameraObserverTilt = rig->Tilt;
        cameraNormalRotate = cameraObserverRotate = rig->Rotation;
        rig->ProcessCameraUpdate(true);
    }
    for (auto& ptr : Snapshot(unitsList)) {
        Unit* unit = ptr.Get();
        if (!unit) continue;
        const bool self = unit == SelfUnit.Get();
        const bool enemy = unit->IsEnemyUnit();
        TextColorTheme theme = TextColorTheme::LightGreenText;
        if (enemy) {
            SetUpMarker(unit, {1.f, 0.f, 0.f, 1.f}, miniMapCamSize);
            theme = TextColorTheme::PinkText;
        } else if (self) {
            if (unit->healthBarGO) unit->healthBarGO->SetSpriteName("progress_fill_self");
            SetUpMarker(unit, {1.f, 0.92f, 0.016f, 1.f}, miniMapCamSize);
            theme = TextColorTheme::EnableButton;
        } else {
            if (unit->healthBarGO) unit->healthBarGO->SetSpriteName("progress_fill_friend");
            SetUpMarker(unit, {0.f, 1.f, 0.f, 1.f}, miniMapCamSize);
        }
        const ObjectInfoRef& info = unit->Info();
        if (!enemy && info && !unit->IsDead()) {
            HighlightZone(unit->MapPosition(), info->GetIntProperty(ObjectProperty::SightRangeMod), true);
        }
        if (unit->IsDead()) {
            unit->OnDeath(true);
            if (self) showHideHUD(false);
        }
        if (IsBattleRoyal()) {
            if (self) {
                if (engine::GameObject* panel = Helper::FindChild(bulletsPanelGO.Get(), "BattleRoyaleSelfTankInfo")) {
                    panel->SetActive(true);
                }
                updateBattleRoyaleSelfTankInfo();
            }
        } else {
            AddBattlefieldRecord(unit);
        }
        faceEnemyBase(unit);
        for (auto* c : unit->GetGameObject()->GetComponentsInChildren<TextThemeController>(true)) {
            c->SetTextColorTheme(theme);
        }
    }
    const bool alliedHumans = ordersOnBattleStart();
    updateUnitsPassiveAbilities();
    if (captureBaseInfo) {
        for (int32_t team : {0, 1}) showBaseBlock(team, false);
    }
    if (alliedHumans) JoinBattleChannel();
    updateBattleRoyalTanksLeft();
}

// The round-start sequence; everything up to its first wait runs inside the round start.
engine::Routine Battlefield::roundStartProcess(bool pSessionRestoring) {
    roundStartProcessRunning = true;
    SelectionGrid* grid = SelectionGrid::Instance.Get();
    if (grid) {
        grid->ClearGroupSelection(HexGridGroupType::MoveMarkers);
        grid->ClearGroupSelection(HexGridGroupType::Attacks);
    }
    ordersRemarkAbilityShots();
    RtsCamera* rig = Rig();
    BattlefieldSettings* settings = BattlefieldSettings::Instance.Get();
    if (roundNum >= 2 && !pSessionRestoring) {
        if (rig) {
            if (roundDistChanged) cameraObserverDist = rig->Distance;
            cameraObserverTilt = rig->Tilt;
            cameraObserverRotate = rig->Rotation;
        }
        if (!createBoxesInfo.empty()) {
            const bool fly = SelfUnit && !SelfUnit->IsDead() && autoFlyCamera;
            if (fly) {
                if (CameraScrolling* scrolling = CameraScrolling::Instance.Get()) scrolling->EnableCameraControl = false;
                if (rig && settings) {
                    rig->Distance = settings->cameraMaxDist;
                    rig->JumpTo(settings->CameraLookAt[static_cast<size_t>(SideIndex())], false);
                }
            }
            co_await engine::NextFrame{};
            co_await airPlaneFlyProcess();
            if (CameraScrolling* scrolling = CameraScrolling::Instance.Get()) scrolling->EnableCameraControl = true;
        }
    }
    roundDistChanged = false;
    WaitPacketsProcessing(0.f);
    WaitPacketsQueueProcessing(0.1f, 0);
    Unit* self = SelfUnit.Get();
    if (!self || self->IsDead()) {
        captureBaseNotification();
        roundStartProcessRunning = false;
        co_return;
    }
    if (roundNum >= 2) {
        showHideHUD(true);
        updateShopItemsInfo(1.5f);
    }
    if (intuitionCode[0] != intuitionCode[1]) SetIntuitionLevel(intuitionCode[1]);
    const ObjectInfoRef& info = self->Info();
    if (grid = SelectionGrid::Instance.Get(); grid && info) {
        grid->SetSelection(HexGridType::SelfSelection, self->MapPosition(), 0);
        grid->SetBorderSelection(HexGridType::AttackBorderline, self->MapPosition(),
                                 info->GetIntProperty(ObjectProperty::ShootRangeMod), 0);
    }
    // The zone is reckoned once the airdrop has landed its boxes.
    UpdateSelfUnitMoveZone();
    if (!isSelfRoundReady) {
        if (endRoundBtn) {
            endRoundBtn->GetGameObject()->SetActive(true);
            Helper::SetEnableBtn(endRoundBtn.Get(), true, true);
        }
        if (InputManager* input = InputManager::Instance.Get()) input->SetEnableMovingInput(true);
    }
    if (autoFlyCamera && (rig = Rig()) && self->unitModel) {
        rig->Follow(self->unitModel.Get(), false);
        co_await engine::NextFrame{};
        if ((rig = Rig())) {
            rig->Rotation = cameraNormalRotate;
            rig->Distance = cameraNormalDist;
            rig->Tilt = cameraNormalTilt;
        }
    }
    // The panels come back before the round counts as begun.
    while (FirstHUDAnimationPlaying()) co_await engine::NextFrame{};
    captureBaseNotification();
    roundStartProcessRunning = false;
    ClientQueries::TutorialLets(TutorialAct::RoundStartShown);
}

// ---- round end ----

void Battlefield::OnRoundEnd() {
    if (UsePacketsQueue()) {
        packetsQueue.AddPacket(QueueRecord::Make(QueuePacketType::OnRoundEnd));
        return;
    }
    if (!isSceneLoadComplete) {
        isSceneLoadComplete = true;
        SceneManager::HideLoading();
    }
    MoveDestroyGuidsOfRound(roundNum);
    SetIsRoundStart(false);
    isSelfRoundReady = false;
    roundEndTime = 0;
    if (SelectionGrid* grid = SelectionGrid::Instance.Get()) {
        grid->ClearGroupSelection(HexGridGroupType::AttackBorderline);
        grid->ClearGroupSelection(HexGridGroupType::MoveZone);
        grid->ClearGroupSelection(HexGridGroupType::RoundMarkers);
    }
    if (SoundController* sound = SoundController::Instance()) sound->StopRoutine("PlayAlarmTime");
    updateLocationEffectsRound();
    float pause = 0.1f;
    if (SelfUnit && !SelfUnit->IsDead()) {
        pause = 2.f;
        showHideHUD(false);
        roundMoney = 0;
        if (roundMoneyLbl) roundMoneyLbl->SetText("0");
        if (endRoundBtn) Helper::SetEnableBtn(endRoundBtn.Get(), false, true);
        if (InputManager* input = InputManager::Instance.Get()) input->SetEnableMovingInput(false);
        RtsCamera* rig = Rig();
        BattlefieldSettings* settings = BattlefieldSettings::Instance.Get();
        if (autoFlyCamera && rig) {
            cameraNormalDist = rig->Distance;
            cameraNormalTilt = rig->Tilt;
            cameraNormalRotate = rig->Rotation;
            rig->Rotation = cameraObserverRotate;
            rig->Tilt = cameraObserverTilt;
            rig->EndFollow();
            // The camera watches the own tank's first shot land, from the observer's distance
            // (the player's zoom of the last replay); with no shot, the whole field.
            auto orders = actionPointsInfo.find(SelfUnit->GUID());
            HexMapManager* m = HexMapManager::Instance.Get();
            const Point shot = orders != actionPointsInfo.end() && orders->second.size() > 1 ? orders->second[1].first
                                                                                            : Point::Unspecified;
            Tile* tile = m && shot != Point::Unspecified ? m->GetTile(shot) : nullptr;
            if (tile) {
                rig->Distance = cameraObserverDist;
                rig->JumpTo(tile->GetGameObject()->GetTransform().Position(), false);
            } else if (settings) {
                rig->Distance = settings->cameraMaxDist;
                rig->JumpTo(settings->CameraLookAt[static_cast<size_t>(SideIndex())], false);
            }
        }
    } else if (endRoundBtn) {
        Helper::SetEnableBtn(endRoundBtn.Get(), false, true);
        if (InputManager* input = InputManager::Instance.Get()) input->SetEnableMovingInput(false);
    }
    WaitPacketsProcessing(pause);
    ordersOnRoundEnd();
    for (auto& unit : Snapshot(unitsList)) {
        if (unit && !unit->IsDead()) unit->OnRoundEnd(roundNum);
    }
    ClientEvents::roundEnded.Emit(roundNum);
}
