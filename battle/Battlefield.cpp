/*
 * Builds the battle's objects from the server's messages, removes them in step with the rounds,
 * and runs the timer, the bars over the tanks and the way out to the lobby. While the packets
 * queue is in use, several handlers store their message as a record and return;
 * ProcessQueuePackets, run from Update, works through the queue. Objects are registered with the
 * SceneManager and, when they have a cell, with the hex map; tanks are also in unitsList.
 * OnDestroyObjectImpl takes an object out of all three. The constants must come before the tanks,
 * whose blocking abilities are counted into them.
 */
#include "battle/Battlefield.h"

#include <algorithm>
#include <cmath>

#include "battle/CameraScrolling.h"
#include "battle/InputManager.h"
#include "battle/RtsCamera.h"
#include "battle/Unit.h"
#include "battle/hexmap/HexMapManager.h"
#include "battle/hexmap/MapItem.h"
#include "battle/hexmap/Tile.h"
#include "core/ClientEvents.h"
#include "core/Helper.h"
#include "core/Log.h"
#include "core/SceneManager.h"
#include "core/TextThemeController.h"
#include "core/WindowBase.h"
#include "core/WindowsQueue.h"
#include "core/sound/SoundController.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/Content.h"
#include "engine/content/Fields.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/ui/Button.h"
#include "net/MainPlayer.h"
#include "engine/ui/Grid.h"
#include "engine/scene3d/Camera.h"
#include "engine/ui/Label.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Sprite.h"
#include "net/ClientManager.h"
#include "platform/AnalyticsController.h"

using Orvan::Sound::SoundController;
using Orvan::Sound::SoundEffectJingle;

ENGINE_COMPONENT(Battlefield)

engine::Ptr<Battlefield> Battlefield::Instance;

// Indexed by the premium consumable's number less one (see updatePremiumConsume), so an entry
// moved or removed would give other numbers the wrong picture.
const std::vector<std::string> Battlefield::premiumConsumeIcons{
    "icon_200_bullet_light", "icon_200_bullet_cool", "icon_200_tool_big", "icon_200_speed",
    "icon_200_periscope",    "icon_200_shooting_range", "skill_11",       "icon_200_armor"};
const std::vector<int32_t> Battlefield::bulletsTypeOrder{0, 2, 1};

namespace {

// False as well when there is no world or no content; the callers then take their default
// template.
bool HasTemplate(const std::string& path) {
    engine::World* world = engine::World::Current();
    engine::content::Content* content = world ? world->GetContent() : nullptr;
    return content && content->HasTemplate(path);
}

std::string PointText(Point p) { return p.ToString(); }

}  // namespace

void Battlefield::Deserialize(engine::content::Fields& fields) {
    fields.Get("selfTeamIndex", selfTeamIndex);
    fields.Get("battleGameMode", battleGameMode);
    fields.Get("buildHUD", buildHUD);
}

HexMapManager* Battlefield::map() const { return HexMapManager::Instance.Get(); }

void Battlefield::Awake() {
    // Set before anything below, since the source given to MainPlayer looks the battle up through
    // Instance. That lambda captures nothing, so it follows the current battle and gives null once
    // there is none.
    Instance = this;
    // While a battle runs the player is its own tank (null until the tank is created).
    MainPlayer::SetBattleSelfUnitSource([] {
        Battlefield* battle = Instance.Get();
        return battle ? battle->SelfUnitInfo : nullptr;
    });
    // The first terrain found among the roots is used, inactive ones included. Tanks and boxes
    // take their height from it; without one they keep the height the hex map gives.
    for (engine::GameObject* root : GetGameObject()->GetWorld().Roots()) {
        if (auto* t = root->GetComponentInChildren<engine::scene3d::Terrain>(true)) {
            Terrain = t;
            break;
        }
    }
    // The scene's shell may have entered the mode already; entering it twice would set the battle's
    // sound up twice.
    if (SceneManager* manager = SceneManager::Instance.Get(); manager && SceneManager::gameMode != GameMode::Battlefield) {
        manager->SetGameMode(GameMode::Battlefield);
    }
    approvedActionPoints.emplace_back(Point::Unspecified, -1);
    loadGUI();
    ApplySettings();
    settingsChanged = ClientEvents::settingsChanged.Connect([this] { ApplySettings(); });
    languageChanged = engine::ui::Localization::LanguageChanged().Connect([this](const std::string&) { remakeTips(); });
    barsPlaced = GetGameObject()->GetWorld().AfterLateUpdate.Connect([this] { spreadNameLabels(); });
    basePlaced = BattlefieldTile::basePlaced.Connect([this](int team, Point cell) {
        // The team is used as an index as it comes, so it must be 0 or 1. faceEnemyBase reads
        // these cells to turn the tanks.
        if (Instance.Get() == this) basesPosition[static_cast<size_t>(team)] = cell;
    });
}

void Battlefield::Start() {
    ClientManager::SendCombatLoadComplete();
    if (Helper::FindInScene("EditorHexGrid")) Log::warning("Need to destroy editor hex grid in release version!");
    SoundController::InitBattlefield();
    if (SoundController* sound = SoundController::Instance()) sound->PlayJingle(SoundEffectJingle::ToBattle, 1.0f);
    AnalyticsController::OnEvent(AnalyticsController::Battlefield::Show, true);
}

void Battlefield::OnDestroy() {
    // These signals can outlive the battle and their handlers hold this, so the four connections
    // made in Awake are ended here.
    ClientEvents::settingsChanged.Disconnect(settingsChanged);
    engine::ui::Localization::LanguageChanged().Disconnect(languageChanged);
    GetGameObject()->GetWorld().AfterLateUpdate.Disconnect(barsPlaced);
    BattlefieldTile::basePlaced.Disconnect(basePlaced);
    // A newer battle may already have taken Instance; its entry and its source must then stay.
    if (Instance.Get() == this) {
        Instance = nullptr;
        MainPlayer::SetBattleSelfUnitSource(nullptr);
    }
}

void Battlefield::SetBattlefieldGameMode(BattleGameMode mode) {
    battleGameMode = mode;
    maxPacketWaitTime = isBattleRoyal(mode) ? 9.001f : 6.001f;
}

float Battlefield::BattlefieldScaleFactor() const {
    HexMapManager* m = map();
    // Ratio of the map's cell to the default cell: a cell twice the default size gives 2, and
    // without a map it is 1.
    return (m ? m->cellSize : defaultHexCellSize) / defaultHexCellSize;
}

// selfTeamIndex is the team number less one, so a team number of 0 gives -1; the clamp turns that
// into 0 and keeps the result usable as an index.
int32_t Battlefield::SideIndex() const { return IsBattleRoyal() ? 0 : std::clamp(selfTeamIndex, 0, 1); }

// ---- constants ----

void Battlefield::OnBattlefieldConstants(const std::vector<int32_t>* pCaptureInfo, int64_t pBattleId,
                                         BattleGameMode pBattleGameMode) {
    battleId = pBattleId;
    SetBattlefieldGameMode(pBattleGameMode);
    // Cleared before the early returns, so that values from an earlier call do not stay when this
    // mode has no bases or the message is short.
    captureBaseInfo.reset();
    if (!IsPvP() && !IsPvE()) return;
    if (!pCaptureInfo || pCaptureInfo->size() < 4) {
        Log::warning("Battlefield.OnBattlefieldConstants - capture info has {0} values, 4 expected; no bases",
                     pCaptureInfo ? pCaptureInfo->size() : 0);
        return;
    }
    const std::vector<int32_t>& c = *pCaptureInfo;
    captureBaseInfo.emplace();
    // One row for each side. The values alternate between the sides: 10, 20, 3, 4 puts 10 and 3
    // into row 0 and 20 and 4 into row 1, in columns 2 and 3. Column 4 begins at 0 and createUnit
    // adds to it, so constants that come later would wipe that count.
    for (auto& row : *captureBaseInfo) row.fill(0);
    (*captureBaseInfo)[0][2] = c[0];
    (*captureBaseInfo)[0][3] = c[2];
    (*captureBaseInfo)[1][2] = c[1];
    (*captureBaseInfo)[1][3] = c[3];
}

// ---- creation ----

void Battlefield::OnCreate(ObjectType objType, Point pt, const std::vector<engine::peer::Row>& props) {
    // While the queue is in use the message is copied into a record and nothing is created yet;
    // the handlers below that test UsePacketsQueue do the same.
    if (UsePacketsQueue()) {
        QueuePacket r = QueueRecord::Make(QueuePacketType::OnCreate);
        r->objType = objType;
        r->pt = pt;
        r->rows = props;
        packetsQueue.AddPacket(r);
        return;
    }
    auto info = ObjectInfo::Create();
    // Both coefficients start at 1 before the rows are read, so a row can replace them and a
    // message without them leaves them at 1.
    info->SetProperty(ObjectProperty::Damage2ObjectXCoef, engine::peer::Value::Float(1.0f));
    info->SetProperty(ObjectProperty::Damage2HeavyCoef, engine::peer::Value::Float(1.0f));
    for (const engine::peer::Row& row : props) {
        // A row is a pair of property number and value; one that is short or has no number is
        // skipped and the rest still count.
        if (row.size() < 2 || !row[0].IsInt32()) continue;
        auto prop = static_cast<ObjectProperty>(*row[0].AsInt32());
        if (prop == ObjectProperty::Max) continue;
        info->SetProperty(prop, row[1]);
    }
    switch (objType) {
        case ObjectType::MapItem:
            // Once rounds run, a box whose Flags is not 1 is kept in createBoxesInfo for later.
            // Before the first round, or with Flags of 1, it is placed at once.
            if (roundNum != 0 && info->GetIntProperty(ObjectProperty::Flags) != 1) {
                createBoxesInfo.push_back(DropBoxInfo{info, pt});
            } else {
                createBox(info, pt);
            }
            return;
        case ObjectType::MainPlayer:
        case ObjectType::Unit: createUnit(objType, pt, info); return;
        default:
            Log::warning("Battlefield.OnCreate objType={0} pt={1} - unknown behaviour", ObjectTypeName(objType),
                         PointText(pt));
            return;
    }
}

void Battlefield::createUnit(ObjectType objType, Point pt, const ObjectInfoRef& info) {
    const int64_t guid = info->GetLongProperty(ObjectProperty::Guid);
    if (auto it = unitsList.find(guid); it != unitsList.end()) {
        Log::warning("Battlefield.OnCreate - guid={0} is already on the battlefield; the new object replaces it", guid);
        Unit* old = it->second.Get();
        unitsList.erase(it);
        if (old) {
            if (SelfUnit.Get() == old) SelfUnit = nullptr;
            // The new object makes its own row in the players list.
            if (engine::GameObject* row = old->battlefieldRecord.Get()) {
                engine::Transform* list = row->GetTransform().Parent();
                engine::Destroy(row);
                if (auto* layout = list ? list->GetGameObject()->GetComponent<engine::ui::Grid>() : nullptr) {
                    layout->repositionNow = true;
                }
            }
            OnDestroyObjectImpl(old);
        }
    }
    std::string path = "Characters/Units/Unit" + std::to_string(info->GetIntProperty(ObjectProperty::ModelId));
    if (!HasTemplate(path)) path = "Characters/Units/Unit15";
    engine::GameObject* go = Helper::CreateChild(unitsParentGO.Get(), path, false);
    if (!go) return;
    if (engine::GameObject* model = Helper::FindChild(go, "UnitModel")) Helper::SetLayer(model, "Location");
    go->SetName(info->GetStringProperty(ObjectProperty::Name) + "_" + Unit::GetUnitName(info->TemplateId(), false));
    Unit* unit = go->GetComponent<Unit>();
    if (!unit) unit = go->AddComponent<Unit>();
    // The bar is drawn by the interface: its root sits under the scene's interface root (under the
    // tank when there is none) and follows the model on screen.
    engine::GameObject* uiParent = SceneManager::sceneSpecificRoot ? SceneManager::sceneSpecificRoot.Get() : go;
    engine::GameObject* guiRoot = Helper::CreateChild(uiParent, "GUI/Battlefield/UnitGUIRoot", false);
    if (guiRoot && uiParent != go) guiRoot->SetName("UnitGUIRoot_" + std::to_string(guid));
    unit->InitGUI(guiRoot);
    // The flag is added before SetObjectInfo hands the properties to the unit. The OR keeps the
    // bits the server sent.
    if (Unit::IsObjectX(info->TemplateId())) {
        info->SetProperty(ObjectProperty::Flags,
                          engine::peer::Value::Int32(info->GetIntProperty(ObjectProperty::Flags) | Unit::kObjectXFlag));
    }
    unit->objType = objType;
    unit->SetObjectInfo(info);
    // A tank without a cell is hidden and not put on the map, but it is still registered below, so
    // later messages can find it by guid.
    if (pt == Point::Unspecified) {
        unit->SetShown(false);
    } else if (HexMapManager* m = map()) {
        m->AddObject(unit, pt);
        glm::vec3 pos = m->GetPositionByCellIndex(pt);
        if (Terrain) pos.y = Terrain->SampleHeight(pos);
        unit->SetPosition(pos);
    }
    // Team numbers count from 1, the arrays from 0: team 2 becomes 1, and a number of 0 becomes
    // -1, which the range test below keeps out of captureBaseInfo.
    const int32_t team = info->GetIntProperty(ObjectProperty::TeamNumber) - 1;
    // Comes after the placing above, because it reads the unit's cell and the model's position.
    faceEnemyBase(unit);
    if (info->GetIntProperty(ObjectProperty::PassiveAbilityType) == static_cast<int32_t>(PassiveAbilityType::BlockCapturing) &&
        captureBaseInfo && team >= 0 && team < 2) {
        ++(*captureBaseInfo)[static_cast<size_t>(team)][4];
    }
    if (SceneManager* manager = SceneManager::Instance.Get()) manager->AddObject(unit);
    unitsList[guid] = unit;
    if (objType == ObjectType::MainPlayer) {
        SelfUnit = unit;
        SelfUnitInfo = info;
        selfUnitAlive = !unit->IsDead();
        if (CameraScrolling* scrolling = CameraScrolling::Instance.Get()) {
            if (RtsCamera* rig = scrolling->_rtsCamera.Get(); rig && unit->unitModel) rig->JumpTo(unit->unitModel.Get(), true);
        }
        info->RegisterPropertyCallback(ObjectProperty::Money, this,
                                       [this](ObjectProperty, const engine::peer::Value& prev, ObjectInfo&) { OnMoneyUpdate(prev); },
                                       true);
        selfTeamIndex = team;
        ClientEvents::battleSelfUnitCreated.Emit(unit);
        for (ObjectProperty p : {ObjectProperty::MaxDamageMod, ObjectProperty::MinDamageMod, ObjectProperty::MaxHealth,
                                 ObjectProperty::TurnShots, ObjectProperty::SightRangeMod, ObjectProperty::ShootRangeMod,
                                 ObjectProperty::SpeedMod}) {
            info->RegisterPropertyCallback(p, this, [this](ObjectProperty prop, const engine::peer::Value&, ObjectInfo&) {
                OnSelfTankPropertyUpdate(prop);
            });
        }
        showCaptureBaseGUI(selfBaseInfo.Get(), team);
        showCaptureBaseGUI(enemyBaseInfo.Get(), 1 - team);
    }
    // The players lists are filled at the battle start, when the own tank, and so which side
    // every tank is on, is known whatever order the tanks came in; a tank that arrives later
    // gets its row at once.
    if (roundNum != 0 && !IsBattleRoyal()) AddBattlefieldRecord(unit);
}

void Battlefield::AddBattlefieldRecord(Unit* unit) {
    // A tank that already has its row is passed over, so this may be called again for the same
    // tank without giving it two.
    if (!unit || unit->battlefieldRecord) return;
    const ObjectInfoRef& info = unit->Info();
    if (!info || Unit::IsObjectX(info->TemplateId())) return;
    // List 0 is the own side, list 1 the enemy. The own tank is tested by itself, so it goes to
    // list 0 whatever IsEnemyUnit says.
    engine::GameObject* grid = battlefieldRecords[unit == SelfUnit.Get() || !unit->IsEnemyUnit() ? 0 : 1].Get();
    if (!grid) return;
    if (engine::GameObject* row = Helper::CreateChild(grid, "GUI/Battlefield/BattlefieldRecord", false)) {
        unit->AddBattleRecord(row);
        if (auto* layout = grid->GetComponent<engine::ui::Grid>()) layout->repositionNow = true;
    }
}

// A tank faces the enemy base: a tank on the map from where it stands, a hidden one along the
// line from its own base; in a battle royal a tank on the map faces the map's centre. Without
// the bases' cells it looks along the map by team (the first team to row 0).
void Battlefield::faceEnemyBase(Unit* unit) {
    if (!unit->unitModel || !unit->Info()) return;
    HexMapManager* m = map();
    const Point at = unit->MapPosition();
    auto cellPos = [&](Point p) {
        glm::vec3 pos = m->GetPositionByCellIndex(p);
        if (Terrain) pos.y = Terrain->SampleHeight(pos);
        return pos;
    };
    std::optional<glm::vec3> from, to;
    const bool firstTeam = unit->Info()->GetIntProperty(ObjectProperty::TeamNumber) == 1;
    if (IsBattleRoyal()) {
        if (!m || at == Point::Unspecified) return;
        from = unit->unitModel->GetTransform().Position();
        to = cellPos(Point(m->Xsize / 2, m->Ysize / 2));
    } else if (m) {
        const Point enemyBase = basesPosition[firstTeam ? 1 : 0];
        const Point ownBase = basesPosition[firstTeam ? 0 : 1];
        if (enemyBase != Point::Unspecified) {
            to = cellPos(enemyBase);
            if (at != Point::Unspecified) {
                from = unit->unitModel->GetTransform().Position();
            } else if (ownBase != Point::Unspecified) {
                from = cellPos(ownBase);
            }
        }
    }
    float yaw = firstTeam ? 0.f : 180.f;
    if (from && to) {
        const glm::vec3 dir = *to - *from;
        // With both points in one spot there is no direction, so the tank keeps the angle it has.
        if (glm::length(glm::vec2(dir.x, dir.z)) < 1e-4f) return;
        // The angle is measured from the z axis towards x, hence x first: a base straight along +x
        // gives 90, and one along -z gives 180, which agrees with the default for the second team.
        yaw = glm::degrees(std::atan2(dir.x, dir.z));
    }
    unit->unitModel->GetTransform().SetLocalEulerAngles({0.f, yaw, 0.f});
}

void Battlefield::createBox(const ObjectInfoRef& info, Point pt) {
    int32_t model = info->GetIntProperty(ObjectProperty::ModelId);
    if (model <= 0) model = info->TemplateId();
    std::string path = "Items/bonus_box_" + std::to_string(model);
    if (!HasTemplate(path)) {
        Log::warning("Battlefield.createBox - no box '{0}'; the default box stands in", path);
        path = "Items/bonus_box_default";
    }
    engine::GameObject* go = Helper::CreateChild(itemsParentGO.Get(), path, false);
    if (!go) return;
    MapItem* item = go->GetComponent<MapItem>();
    if (!item) item = go->AddComponent<MapItem>();
    item->SetObjectInfo(info);
    if (HexMapManager* m = map()) {
        m->AddObject(item, pt);
        glm::vec3 pos = m->GetPositionByCellIndex(pt);
        if (Terrain) pos.y = Terrain->SampleHeight(pos);
        go->GetTransform().SetPosition(pos);
    }
    // The angle depends on the player's side, not on the box: 150 is -30 plus half a turn.
    const float turn = selfTeamIndex == 0 || IsBattleRoyal() ? -30.f : 150.f;
    go->GetTransform().SetLocalEulerAngles({0.f, turn, 0.f});
    go->GetTransform().SetLocalScale(glm::vec3(4.f * BattlefieldScaleFactor()));
    if (SceneManager* manager = SceneManager::Instance.Get()) manager->AddObject(item);
}

// ---- destruction ----

void Battlefield::OnDestroyObject(int64_t guid) {
    SceneManager* manager = SceneManager::Instance.Get();
    BaseObject* obj = manager ? manager->FindObject(guid) : nullptr;
    // Nothing is destroyed here. When the current round is also the queue's last one, the object
    // is held together with its cell until DestroyObjectAtPoint or DestroyHeldBackObjects takes
    // it. When the rounds differ, or the object does not exist yet, the guid waits under the
    // queue's last round instead.
    if (roundNum == packetsQueueLastRoundNum && obj) {
        destroyObjectsList.emplace_back(obj->MapPosition(), obj);
        return;
    }
    destroyGuidsList[packetsQueueLastRoundNum].push_back(guid);
}

void Battlefield::MoveDestroyGuidsOfRound(int32_t round) {
    auto it = destroyGuidsList.find(round);
    if (it == destroyGuidsList.end()) return;
    SceneManager* manager = SceneManager::Instance.Get();
    // The guids become objects only now, when their round is asked for, so ones created since the
    // message arrived are found. A guid without an object is dropped with the round's entry.
    for (int64_t guid : it->second) {
        if (BaseObject* obj = manager ? manager->FindObject(guid) : nullptr) {
            destroyObjectsList.emplace_back(obj->MapPosition(), obj);
        }
    }
    destroyGuidsList.erase(it);
}

void Battlefield::DestroyHeldBackObjects(int32_t previousRound) {
    SceneManager* manager = SceneManager::Instance.Get();
    // The rounds are taken from the lowest up: with entries for 2, 3 and 5 and previousRound 3,
    // the first two are destroyed and 5 waits.
    while (!destroyGuidsList.empty() && destroyGuidsList.begin()->first <= previousRound) {
        // The guids are moved out and the entry erased before anything is destroyed, so that code
        // run by a destruction does not meet a list in the middle of a change; the held objects
        // below are treated the same way.
        const std::vector<int64_t> guids = std::move(destroyGuidsList.begin()->second);
        destroyGuidsList.erase(destroyGuidsList.begin());
        for (int64_t guid : guids) OnDestroyObjectImpl(manager ? manager->FindObject(guid) : nullptr);
    }
    auto held = std::move(destroyObjectsList);
    destroyObjectsList.clear();
    for (auto& [pt, obj] : held) OnDestroyObjectImpl(obj.Get());
}

void Battlefield::DestroyObjectAtPoint(Point pt) {
    std::vector<engine::Ptr<BaseObject>> due;
    std::erase_if(destroyObjectsList, [&](const auto& entry) {
        if (!(entry.first == pt)) return false;
        due.push_back(entry.second);
        return true;
    });
    for (auto& obj : due) OnDestroyObjectImpl(obj.Get());
}

void Battlefield::OnDestroyObjectImpl(BaseObject* obj) {
    // An object may be listed for removal twice, or be gone by now; such a request ends here.
    if (!obj || obj->IsDestroyPending()) return;
    if (SceneManager* manager = SceneManager::Instance.Get()) manager->RemoveObject(obj);
    if (HexMapManager* m = map()) m->RemoveObject(obj);
    // Compared by object, not by guid, so a new tank that took over the guid is left in the list.
    for (auto it = unitsList.begin(); it != unitsList.end(); ++it) {
        if (it->second.Get() == obj) {
            unitsList.erase(it);
            break;
        }
    }
    obj->DestroyObject();
}

Unit* Battlefield::GetPlayerUnit(int64_t pPlayerGuid) const {
    for (const auto& [guid, unit] : unitsList) {
        // Looks for the player who owns the tank: OwnerGuid is compared, not the tank's own Guid,
        // which is the key of unitsList.
        const Unit* u = unit.Get();
        if (u && u->Info() && u->Info()->GetLongProperty(ObjectProperty::OwnerGuid) == pPlayerGuid) {
            return const_cast<Unit*>(u);
        }
    }
    return nullptr;
}

// ---- ready, load, end of turn ----

void Battlefield::setEndTurnEnabled(bool enabled) {
    if (endRoundBtn) Helper::SetEnableBtn(endRoundBtn.Get(), enabled, true);
    if (InputManager* input = InputManager::Instance.Get()) input->SetEnableMovingInput(enabled);
}

void Battlefield::OnPlayerReady(int64_t guid, int32_t mode) {
    if (UsePacketsQueue()) {
        QueuePacket r = QueueRecord::Make(QueuePacketType::OnPlayerReady);
        r->guid = guid;
        r->code = mode;
        packetsQueue.AddPacket(r);
        return;
    }
    if (mode != 1 || !SelfUnit || SelfUnit->GUID() != guid) return;
    isSelfRoundReady = true;
    setEndTurnEnabled(false);
}

void Battlefield::OnSceneLoadComplete() {
    if (UsePacketsQueue()) {
        packetsQueue.AddPacket(QueueRecord::Make(QueuePacketType::OnSceneLoadComplete));
        return;
    }
    ClientEvents::battleSceneLoaded.Emit();
}

void Battlefield::OnEndTurnResult(int32_t code, int32_t /*mode*/, int32_t pRoundNum) {
    // Freed for any code, since the answer has come; a refusal must not leave the controls locked.
    SceneManager::SetLockControls(false);
    if (code == 0) return;
    // A refused end of turn leaves the round to the player: the button and the input come back
    // while that round is still open.
    if (isRoundStart && pRoundNum == roundNum) {
        Log::warning("Battlefield.OnEndTurnResult code={0} round={1} - the turn goes on", code, pRoundNum);
        isSelfRoundReady = false;
        // A player whose tank is destroyed does not get the button back.
        setEndTurnEnabled(selfUnitAlive);
    }
}


// ---- results and leaving ----

void Battlefield::OnCombatResults(const WindowInfoRef& pWndInfo) {
    QueuePacket record = QueueRecord::Make(QueuePacketType::OnCombatResults);
    record->results = pWndInfo;
    if (UsePacketsQueue()) {
        packetsQueue.AddPacket(record);
        return;
    }
    // Results that come while the replay still holds records wait for it once.
    if (packetsQueue.Size() > 0 && combatResultWaitTimeout > 0) {
        WaitPacketsQueueProcessing(combatResultWaitTimeout, 0);
        // Set to 0 so that this branch is taken once: when the record comes back out of the queue,
        // the results are shown. The queue is switched on again so that what follows stays behind
        // them.
        combatResultWaitTimeout = 0;
        SetUsePacketsQueue(true);
        packetsQueue.AddPacket(record);
        return;
    }
    if (InputManager* input = InputManager::Instance.Get()) input->SetEnableMovingInput(false);
    if (CameraScrolling* scrolling = CameraScrolling::Instance.Get()) scrolling->EnableCameraControl = false;
    combatResults = pWndInfo;
    engine::GameObject* go = Helper::CreateChild(SceneManager::sceneSpecificRoot.Get(),
                                                 "GUI/Battlefield/CombatResultWindow", true);
    // A new window for each result; the request waits in the window queue for it.
    if (go && go->GetComponent<WindowBase>() && pWndInfo) WindowsQueue::AddWindow(pWndInfo);
}

void Battlefield::OnCombatResultShow() {
    if (SceneManager* manager = SceneManager::Instance.Get()) manager->EnableCamera(CameraType::UnitGUICamera, false);
    if (unitsParentGO) unitsParentGO->SetActive(false);
    // The bars sit under the interface root when there is one, not under the tank, so hiding the
    // tanks' parent does not hide them.
    for (const auto& [guid, unit] : unitsList) {
        if (unit && unit->unitGUI) unit->unitGUI->SetActive(false);
    }
}

void Battlefield::OnExitConfirmClosed(bool confirmed) {
    if (!confirmed) return;
    if (endRoundBtn) endRoundBtn->GetGameObject()->SetActive(false);
    if (engine::GameObject* exit = Helper::FindChild(bulletsPanelGO.Get(), "ExitBtn")) exit->SetActive(false);
    // From here on, results that arrive no longer start a wait for the replay, since the player
    // has chosen to leave.
    combatResultWaitTimeout = 0;
    if (SoundController* sound = SoundController::Instance()) sound->StopSoundsUI();
    // Results already waiting in the replay are shown at once instead of leaving.
    if (SkipPacketsInQueue(QueuePacketType::OnCombatResults)) return;
    SceneManager::SetLockControls(true);
    ClientManager::SendLeaveCombat();
}

void Battlefield::OnLeaveBattlefieldResult(int32_t code) {
    SceneManager::SetLockControls(false);
    if (code != 0) {
        Log::warning("Battlefield.OnLeaveBattlefieldResult code={0}", code);
        return;
    }
    // Locked again for the way to the lobby. Windows are held back until the next scene has
    // loaded, so that none opens over the scene being left; this is set before the request goes
    // out.
    SceneManager::SetLockControls(true);
    WindowsQueue::SetWaitingForSceneLoadComplete(true);
    ClientManager::SendGoLobby();
}

// ---- round timer ----

void Battlefield::OnRoundTimer(int32_t timeLeft) {
    // The end is kept as a point in real time, so the display does not drift with the frames. A
    // time of 0 or less stops the timer, because updateTimer takes an end of 0 as none.
    roundEndTime = timeLeft > 0 ? engine::Time::RealTime() + timeLeft : 0.0;
    roundTime = timeLeft;
    isTimeAlarmStarted = false;
}

Battlefield::TimerView Battlefield::TimerViewFor(double remaining, int32_t pRoundTime) {
    remaining = std::max(remaining, 0.0);
    TimerView view;
    // Parts of a second are cut off: 75.9 of 90 gives 1:15 and a fill of about 0.84.
    const auto minutes = static_cast<int64_t>(remaining / 60.0);
    const auto seconds = static_cast<int64_t>(remaining) % 60;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%lld:%02lld", static_cast<long long>(minutes), static_cast<long long>(seconds));
    view.text = buffer;
    // Below 6 the text shows 0:05 or less, so the colour changes together with that digit; at
    // exactly 6 it is still 0:06 and not red.
    view.red = remaining < 6.0;
    view.fill = pRoundTime > 0 ? static_cast<float>(remaining / pRoundTime) : 0.f;
    return view;
}

void Battlefield::updateTimer() {
    if (roundEndTime <= 0) return;
    double remaining = roundEndTime - engine::Time::RealTime();
    if (remaining < 0) {
        // The end is cleared but this pass goes on, so the display is brought to 0:00 before later
        // calls return at the top.
        roundEndTime = 0;
        remaining = 0;
    } else if (remaining < 10.0 && !isTimeAlarmStarted) {
        if (SoundController* sound = SoundController::Instance()) {
            sound->StartRoutine("PlayAlarmTime", sound->PlayAlarmTime(static_cast<float>(remaining)));
        }
        isTimeAlarmStarted = true;
    }
    const TimerView view = TimerViewFor(remaining, roundTime);
    // The text and colour change once a second; setting them only then keeps the frame from
    // laying the label out again.
    if (timerTimeColor && view.red != timerShownRed) {
        timerTimeColor->SetTextColorTheme(view.red ? TextColorTheme::RedText : TextColorTheme::EnableButton);
    }
    timerShownRed = view.red;
    if (timerTimeLbl && timerTimeLbl->Text() != view.text) timerTimeLbl->SetText(view.text);
    if (timerProgress) {
        // The bar's fill moves in whole pixels of its length on screen: a fill that changed by
        // less than a pixel draws the same picture, and setting it would only make the frame
        // differ from the one before (the whole battle would be drawn again every frame).
        using Direction = engine::ui::Sprite::FillDirection;
        const engine::ui::Rect rect = timerProgress->ScreenRect();
        const Direction direction = timerProgress->GetFillDirection();
        // For a bar 200 pixels long, a fill of 0.7533 is 150.66 pixels, rounded to 151, and so
        // becomes 0.755. A bar that fills in neither of these directions gets length 0 and takes
        // the exact fill.
        const float length = direction == Direction::Horizontal ? rect.Width()
                             : direction == Direction::Vertical ? rect.Height()
                                                                : 0.f;
        // A bar whose length is not a whole number of pixels is full at its last pixel.
        const float fill = length >= 1.f ? std::min(1.f, std::round(view.fill * length) / length) : view.fill;
        if (fill != timerProgress->FillAmount()) timerProgress->SetFillAmount(fill);
    }
}

void Battlefield::Update() {
        if (!SceneManager::LockControls() && !(SceneManager::Instance && SceneManager::Instance->IsOpenWindow())) {
        // The chat panel's input and list take Escape first.
        if (engine::Input::GetKeyUp(engine::KeyCode::Escape) && !ClientQueries::BattleChatTookEscape()) OnExitBattleBtnClick();
        if (engine::Input::GetKeyUp(engine::KeyCode::Space)) OnEndRoundBtnClick();
    }
    updateTimer();
    ProcessQueuePackets();
    if (needUpdateSelfTankPropertyInfo) updateBattleRoyaleSelfTankInfo();
}

void Battlefield::LateUpdate() { placeMinimap(); }

void Battlefield::spreadNameLabels() {
    constexpr int kMostLines = 4;
    // Bars follow their tanks through the main camera; without one none is on screen.
    if (!engine::scene3d::Camera::Main()) return;
    std::vector<Unit*> units;
    units.reserve(unitsList.size());
    for (const auto& [guid, unit] : unitsList) {
        if (unit) units.push_back(unit.Get());
    }
    // A fixed order by InstanceId: earlier tanks keep their place and later ones give way, so the
    // bars and names do not trade places from frame to frame.
    std::sort(units.begin(), units.end(), [](Unit* a, Unit* b) { return a->InstanceId() < b->InstanceId(); });
    std::vector<engine::ui::Rect> placed;
    placed.reserve(units.size());
    auto meets = [&](const engine::ui::Rect& r) {
        return std::any_of(placed.begin(), placed.end(), [&](const engine::ui::Rect& o) { return !r.Intersect(o).Empty(); });
    };
    // What the interface shows along the screen's top: the timer and the bases' points.
    std::vector<engine::ui::Rect> top;
    for (engine::GameObject* go : {timerPanel.Get(), selfBaseInfo.Get(), enemyBaseInfo.Get()}) {
        if (!go || !go->ActiveInHierarchy()) continue;
        for (auto* w : go->GetComponentsInChildren<engine::ui::Widget>(false)) {
            const engine::ui::Rect r = w->ScreenRect();
            if (!r.Empty() && w->FinalAlpha() > 0.f) top.push_back(r);
        }
    }
    // How far r must go down to clear every rectangle of others it meets.
    auto dropBelow = [](const engine::ui::Rect& r, const std::vector<engine::ui::Rect>& others) {
        float drop = 0.f;
        for (const engine::ui::Rect& o : others) {
            // The screen's y grows upwards. With r from 90 to 110 and o from 100 to 120, the drop
            // is 110 - 100 = 10, which puts r's top at o's bottom; the largest such drop clears
            // them all.
            if (!r.Intersect(o).Empty()) drop = std::max(drop, r.yMax - o.yMin);
        }
        return drop;
    };
    // A bar that meets the bar or the name of a tank placed before it goes down below them.
    std::vector<engine::ui::Rect> plates;
    plates.reserve(units.size());
    for (Unit* unit : units) {
        // The drop of the last frame is taken off first, because the rectangles read below would
        // include it.
        unit->SetBarDrop(0.f);
        float drop = 0.f;
        // Moving below one bar can run into the next, so the test is repeated, at most six times a
        // tank to keep the work bounded.
        for (int tries = 0; tries < 6; ++tries) {
            const float more = std::max(dropBelow(unit->PlateScreenRect(), top), dropBelow(unit->BarScreenRect(), plates));
            if (more <= 0.f) break;
            // SetBarDrop takes the whole drop, so the steps are added up; the extra 2 leaves a gap
            // and keeps the edges from meeting again.
            drop += more + 2.f;
            unit->SetBarDrop(drop);
        }
        if (const engine::ui::Rect plate = unit->PlateScreenRect(); !plate.Empty()) plates.push_back(plate);
    }
    for (Unit* unit : units) {
        int line = 0;
        engine::ui::Rect r = unit->NameScreenRect(line);
        if (r.Empty()) {
            unit->SetNameLine(0);
            continue;
        }
        while (line + 1 < kMostLines && meets(r)) r = unit->NameScreenRect(++line);
        unit->SetNameLine(line);
        placed.push_back(r);
    }
}

void Battlefield::OnBattlefieldClick(Point cell, BaseObject* object) {
    // During the tutorial only the cell its step marks is taken (its step ends first).
    if (!ClientQueries::TutorialLets(TutorialAct::TapCell, cell)) return;
    // Listeners hear of the tap before the battle itself acts on it.
    BattlefieldClicked.Emit(cell, object);
    onBattlefieldTap(cell, object);
}

void Battlefield::OnZoomCamera(float amount) {
    roundDistChanged = true;
    if (CameraScrolling* scrolling = CameraScrolling::Instance.Get()) scrolling->Zoom(amount);
}
