// The replay of a round's results: move and shot results, property updates and notifications,
// each put into effect at once or, while the replay queue holds messages back, when the queue
// replays it; the money pop-up of a reward text; and the battle's side of a unit's death.
#include <algorithm>

#include "battle/Battlefield.h"
#include "core/Effects.h"
#include "battle/HexGridType.h"
#include "core/Spawner.h"
#include "battle/Unit.h"
#include "battle/hexmap/HexMapManager.h"
#include "battle/hexmap/Tile.h"
#include "core/GameMode.h"
#include "core/Helper.h"
#include "core/Log.h"
#include "core/SceneManager.h"
#include "core/sound/SoundController.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Transform.h"
#include "engine/scene3d/Animation.h"
#include "engine/ui/Label.h"
#include "engine/ui/Sprite.h"
#include "net/PacketsReceiver.h"
#include "net/VoxanProtocol.h"

using Orvan::Sound::SoundController;
using Orvan::Sound::SoundEffectVoice;
using engine::peer::Row;
using engine::peer::Value;

namespace {

// The codes are consecutive, and OnNotificationImpl relies on it: it accepts the range from the
// first to the last of them.
constexpr int32_t kBonusBox = 2, kBattlefieldReward = 3, kArtefact = 4, kCaptureBase = 5, kConsumeUsed = 6;
const glm::vec4 kBonusColor{0.f, 1.f, 0.f, 1.f};
const glm::vec4 kRewardColor{1.f, 0.92f, 0.016f, 1.f};

// Parameters are read by position and type: a number where a number belongs, a GUID as a
// 64-bit or 32-bit number.
std::optional<int32_t> IntAt(const Row& row, size_t i) {
    // A short row and a value of another type both give nullopt, so the caller decides whether
    // that is an error. A 64-bit number is not narrowed here; it gives nullopt too.
    if (i >= row.size()) return std::nullopt;
    const Value& v = row[i];
    if (const int32_t* x = v.AsInt32()) return *x;
    if (const int16_t* x = v.AsInt16()) return *x;
    if (const uint8_t* x = v.AsByte()) return *x;
    return std::nullopt;
}
// Tries the 64-bit form first and then the narrower ones through IntAt, whose result is widened.
std::optional<int64_t> GuidAt(const Row& row, size_t i) {
    if (i >= row.size()) return std::nullopt;
    if (const int64_t* x = row[i].AsInt64()) return *x;
    if (std::optional<int32_t> x = IntAt(row, i)) return *x;
    return std::nullopt;
}
// The cells of an artefact: a list of map cells; cells off the map are dropped here, before
// they reach the overlay.
std::vector<Point> CellsAt(const Row& row, size_t i) {
    std::vector<Point> out;
    if (i >= row.size()) return out;
    const Row* list = row[i].AsRow();
    // A missing or wrongly typed list gives no cells, which callers treat like an empty list.
    if (!list) return out;
    HexMapManager* m = HexMapManager::Instance.Get();
    for (const Value& v : *list) {
        const Point* p = v.AsCustom<Point>(VoxanProtocol::PointTypeCode);
        if (!p) continue;
        // Without a map there is nothing to check against, and the cells are kept as they came.
        if (m && !m->IsInsideMap(*p)) {
            Log::warning("Battlefield.OnNotification - cell {0} lies outside the map; dropped", p->ToString());
            continue;
        }
        out.push_back(*p);
    }
    return out;
}

// Gives null when there is no scene manager, when no object is found and when the object is not a
// unit, so one null check covers all three cases.
Unit* FindUnit(int64_t guid) {
    SceneManager* manager = SceneManager::Instance.Get();
    return dynamic_cast<Unit*>(manager ? manager->FindObject(guid) : nullptr);
}

std::string ColourText(const glm::vec4& c, const std::string& text) {
    return Log::FormatArgs("[{0}]{1}", Helper::ColorToRGBhexString(c), text);
}

}  // namespace

// A slot past the end of the list or with an empty prefab name means that there is no effect, and
// the result is null.
engine::GameObject* Battlefield::SpawnAttackFx(size_t slot, const glm::vec3& position) {
    if (slot >= attackFxPrefabs.size() || attackFxPrefabs[slot].empty()) return nullptr;
    return Spawner::Spawn(attackFxPrefabs[slot], position);
}

// ---- move results ----

void Battlefield::OnMoveResult(int64_t guid, Point pt, std::shared_ptr<std::vector<QueuePacket>> subPackets) {
    // Live messages and replayed records both come through here. Point::Unspecified as the cell
    // means that the unit goes out of sight. The cell is checked before the queue flag is updated,
    // so that a dropped message cannot claim curProcessing and hold up later moves and shots.
    HexMapManager* m = HexMapManager::Instance.Get();
    if (pt != Point::Unspecified && m && !m->IsInsideMap(pt)) {
        Log::warning("Battlefield.OnMoveResult(guid={0} pt={1}) - the cell lies outside the map; dropped", guid,
                     pt.ToString());
        return;
    }
    // This has to come before the question below, because it may switch the queue on for this very
    // message.
    if (packetsProcessingStartTime <= 0) updateUsePacketsQueueFlag(QueuePacketType::OnMove, guid);
    if (UsePacketsQueue()) {
        // During a replay the record is still in the queue. ProcessQueuePackets sees the flag and
        // leaves it there, so a second record would play the move twice.
        if (packetsQueue.ignorePackets) return;
        QueuePacket r = QueueRecord::Make(QueuePacketType::OnMove);
        r->guid = guid;
        r->pt = pt;
        // A notification queued earlier for this unit leaves its own place in the queue and
        // travels with the move, so that it takes effect together with the unit's arrival or drive
        // and not ahead of it.
        if (auto it = bonusBoxNotificationPackets.find(guid); it != bonusBoxNotificationPackets.end()) {
            static const std::vector<QueuePacketType> kMoveSubPackets{QueuePacketType::OnNotification};
            if (auto taken = packetsQueue.PopFrontPackets(it->second, &kMoveSubPackets, true)) {
                r->subPackets = std::make_shared<std::vector<QueuePacket>>(std::move(*taken));
            }
            // The entry points at a record that has now been dealt with; a later move of the same
            // unit must not look for it again.
            bonusBoxNotificationPackets.erase(it);
        }
        packetsQueue.AddPacket(r);
        return;
    }
    Unit* unit = FindUnit(guid);
    if (!unit) {
        // Nothing will end the move's wait: the replay goes on at once instead of waiting out
        // the longest wait for a unit that is not there.
        Log::error("Battlefield.OnMoveResult(guid={0} pt={1}) - can't find unit", guid, pt.ToString());
        // The flag update above may have claimed this for the move. Left set, it would make the
        // next move or shot queue behind an action that does not play.
        curProcessing = QueuePacketType::None;
        WaitPacketsQueueProcessing(0.f, 0);
        return;
    }
    const bool enemy = unit->IsEnemyUnit();
    // From here on the move result decides whether the enemy is in sight, so the entry made when a
    // shot revealed it no longer applies.
    if (enemy) std::erase(lastDetectedEnemies, guid);
    if (pt == Point::Unspecified) {
        // The enemy is already off the map, so there is nothing to play: its wait ends now, but
        // its notifications still take effect.
        if (enemy && unit->MapPosition() == Point::Unspecified) {
            WaitPacketsQueueProcessing(0.f, guid);
            unit->ProcessSubPackets(subPackets);
            return;
        }
        // This is logged and not refused. Such a unit, like an enemy that still stands on a cell,
        // goes on to the common end, where OnMove receives Point::Unspecified.
        if (!enemy) Log::warning("Battlefield.OnMoveResult(guid={0} pt={1}) - trying to hide friendly unit", guid, pt.ToString());
    } else if (unit->MapPosition() == Point::Unspecified) {
        // A hidden tank comes into view on its cell without driving.
        unit->SetShown(true);
        if (m) {
            m->AddObject(unit, pt);
            glm::vec3 pos = m->GetPositionByCellIndex(pt);
            // The map supplies the place of the cell; the height comes from the terrain at that
            // place, if there is one.
            if (Terrain) pos.y = Terrain->SampleHeight(pos);
            unit->SetPosition(pos);
        }
        // No drive follows, so the replay need not wait for one. The positive guid ends the wait
        // if it is free or belongs to this unit.
        WaitPacketsQueueProcessing(0.f, guid);
        unit->ProcessSubPackets(subPackets);
        if (Tile* tile = m ? m->GetTile(pt) : nullptr) {
            // The marker object on the tile gives way to the real unit that now stands there.
            if (engine::GameObject* heat = Helper::FindChild(tile->GetGameObject(), "UnitTeploviz")) {
                Spawner::DestroyObject(heat, true);
            }
        }
        DestroyObjectAtPoint(pt);
        if (enemy && unit->IsDead() && unit->unitModel) SpawnAttackFx(6, unit->unitModel->GetTransform().Position());
        return;
    } else if (unit == SelfUnit.Get()) {
        clearApprovedSetMarkers(1);
    }
    // The negative guid claims the wait for this unit, whoever held it before. It is set ahead of
    // OnMove, so that a wait set for the unit from inside that call is the one that remains.
    WaitPacketsQueueProcessing(0.8f, -guid);
    unit->OnMove(pt);
    unit->ProcessSubPackets(subPackets);
}

// ---- shot results ----

void Battlefield::OnShootResult(const AttackInfoRef& pAttackInfo) {
    // A shot either plays at once through OnAttackImpl or becomes a queue record that comes back
    // here on replay.
    if (!pAttackInfo) return;
    if (packetsProcessingStartTime <= 0) updateUsePacketsQueueFlag(QueuePacketType::OnAttack, pAttackInfo->attackerGuid);
    if (!UsePacketsQueue()) {
        OnAttackImpl(pAttackInfo);
        return;
    }
    // As with moves, the record being replayed is still queued and must not be added again.
    if (packetsQueue.ignorePackets) return;
    // Queued fragments join the shell of the same shooter instead of getting records of their own.
    // A shell from unit 12 followed by two fragments from 12 makes one record with two
    // sub-attacks; a fragment from unit 13 gets its own record.
    if (pAttackInfo->ammoType == AmmoType::HighExplosiveFragments && subAttackPackets &&
        subAttackPackets->shooter == pAttackInfo->attackerGuid) {
        subAttackPackets->list->push_back(pAttackInfo);
        return;
    }
    if (pAttackInfo->ammoType == AmmoType::HighExplosive) {
        // Each queued shell opens a new list, which ends the collecting for the one before.
        subAttackPackets = SubAttacks{pAttackInfo->attackerGuid, std::make_shared<std::vector<AttackInfoRef>>()};
        // The shot and subAttackPackets share one list, so fragments that arrive after the shell
        // was queued still reach its record.
        pAttackInfo->subAttacks = subAttackPackets->list;
    }
    QueuePacket r = QueueRecord::Make(QueuePacketType::OnAttack);
    r->attack = pAttackInfo;
    packetsQueue.AddPacket(r);
}

// Puts a shot into effect. The shell itself is handed to the attacker, which plays it; a fragment
// just applies its damage to the target, without a shot of its own.
void Battlefield::OnAttackImpl(const AttackInfoRef& pAttackInfo) {
    Unit* attacker = pAttackInfo->Attacker();
    HexMapManager* m = HexMapManager::Instance.Get();
    // Without a map only the unspecified cell can be refused.
    const bool cellOk = pAttackInfo->pt != Point::Unspecified && (!m || m->IsInsideMap(pAttackInfo->pt));
    if (!attacker || !cellOk) {
        Log::error("Battlefield.OnAttackImpl(guid={0} pt={1}) - can't find unit or invalid point",
                   pAttackInfo->attackerGuid, pAttackInfo->pt.ToString());
        // The shot will not play, so nothing would end its wait: the replay goes on at once.
        if (pAttackInfo->ammoType != AmmoType::HighExplosiveFragments) {
            // A fragment leaves the wait alone, since the shell it belongs to may still be
            // playing.
            curProcessing = QueuePacketType::None;
            WaitPacketsQueueProcessing(0.f, 0);
        }
        return;
    }
    if (attacker == SelfUnit.Get()) clearApprovedSetMarkers(2);
    Unit* target = pAttackInfo->Target();
    if (target && target->IsEnemyUnit() && !target->IsShown()) {
        // The shot reveals the enemy until the next round start.
        if (std::find(lastDetectedEnemies.begin(), lastDetectedEnemies.end(), target->GUID()) == lastDetectedEnemies.end()) {
            lastDetectedEnemies.push_back(target->GUID());
        }
        target->SetShown(true);
        if (m) {
            // The unit was out of sight, so the cell of the shot is taken as its position.
            m->AddObject(target, pAttackInfo->pt);
            glm::vec3 pos = m->GetPositionByCellIndex(pAttackInfo->pt);
            if (Terrain) pos.y = Terrain->SampleHeight(pos);
            target->SetPosition(pos);
        }
    }
    if (pAttackInfo->ammoType != AmmoType::HighExplosiveFragments) {
        // This comes after the reveal above, so that a hidden target already stands on its cell
        // when the attacker starts the shot.
        attacker->OnAttack(pAttackInfo);
    } else if (target) {
        target->UpdateHPDamage(pAttackInfo);
    }
}

// ---- property updates ----

void Battlefield::OnBattlefieldPropertyUpdate(int64_t guid, ObjectProperty prop, const Value& value) {
    // A property update does not switch the queue on or claim curProcessing. It is queued when the
    // queue is already on, so that a value does not change ahead of a move or shot queued before
    // it.
    if (UsePacketsQueue()) {
        QueuePacket r = QueueRecord::Make(QueuePacketType::OnBattlefieldPropertyUpdate);
        r->guid = guid;
        r->prop = prop;
        r->value = value;
        packetsQueue.AddPacket(r);
        return;
    }
    SceneManager* manager = SceneManager::Instance.Get();
    // Any scene object can receive an update here, not just a unit.
    BaseObject* obj = manager ? manager->FindObject(guid) : nullptr;
    if (!obj) {
        Log::warning("Battlefield.OnBattlefieldPropertyUpdate guid={0} obj == null prop={1}", guid,
                     ObjectPropertyName(prop));
        return;
    }
    obj->OnPropertyUpdate(prop, value);
}

// ---- notifications ----

void Battlefield::OnNotification(int32_t code, const Value& paramsArr) {
    const Row* row = paramsArr.AsRow();
    // A missing list or number gives 0, which matches none of the message ids treated specially
    // here.
    const int64_t msgId = row ? IntAt(*row, 0).value_or(0) : 0;
    // The message id goes in the place of a guid, because id 50 has a wait of its own in the flag
    // update.
    updateUsePacketsQueueFlag(QueuePacketType::OnNotification, msgId);
    if (!UsePacketsQueue()) {
        OnNotificationImpl(code, paramsArr);
        return;
    }
    QueuePacket r = QueueRecord::Make(QueuePacketType::OnNotification);
    r->code = code;
    r->value = paramsArr;
    packetsQueue.AddPacket(r);
    // The map links a unit to a freshly queued notification that its next move takes over, so a
    // replay must not write to it.
    if (packetsQueue.ignorePackets || !row) return;
    if (code == kBonusBox || (code == kBattlefieldReward && msgId == 59)) {
        // A newer notification for the same unit replaces the earlier entry; the earlier record
        // stays in the queue and plays in its own place.
        if (std::optional<int64_t> guid = GuidAt(*row, 1)) bonusBoxNotificationPackets[*guid] = r;
    }
}

// The layout of the row depends on the code. A bonus box has message id, unit, then the text
// values; a reward has message id, unit, money, then the text values. Capture points are two
// numbers without an id, which is why they are handled first.
void Battlefield::OnNotificationImpl(int32_t code, const Value& paramsArr) {
    if (code < kBonusBox || code > kConsumeUsed) {
        Log::warning("Battlefield.OnNotification code={0} - WTF?", code);
        return;
    }
    // A value that is not a list is read as an empty row, so the length and type checks below deal
    // with it and no separate null path is needed.
    static const Row kEmpty;
    const Row* rowPtr = paramsArr.AsRow();
    const Row& row = rowPtr ? *rowPtr : kEmpty;
    const std::optional<int32_t> first = IntAt(row, 0);
    if (code == kCaptureBase) {
        if (!captureBaseInfo) return;
        const std::optional<int32_t> second = IntAt(row, 1);
        if (!first || !second) {
            Log::warning("Battlefield.OnNotification code=CaptureBase paramsArr.Length={0} - WTF?", row.size());
            return;
        }
        const int32_t own = SideIndex();
        // The numbers come in side order, and the player's side picks its own. With 30 and 45 and
        // an own index of 1, the player's base shows 45 and the enemy's 30. SideIndex must give 0
        // or 1 here.
        const int32_t points[2] = {*first, *second};
        updateCaptureBasePoints(selfBaseInfo.Get(), own, points[own]);
        updateCaptureBasePoints(enemyBaseInfo.Get(), 1 - own, points[1 - own]);
        if (selfBaseInfo) {
            if (auto* lbl = Helper::FindChild(selfBaseInfo.Get(), "Points")) {
                if (auto* l = lbl->GetComponent<engine::ui::Label>()) l->SetText(std::to_string(points[own]));
            }
        }
        if (enemyBaseInfo) {
            if (auto* lbl = Helper::FindChild(enemyBaseInfo.Get(), "Points")) {
                if (auto* l = lbl->GetComponent<engine::ui::Label>()) l->SetText(std::to_string(points[1 - own]));
            }
        }
        return;
    }
    if (!first) {
        Log::warning("Battlefield.OnNotification code={0} paramsArr.Length={1} - WTF?", code, row.size());
        return;
    }
    const int32_t msgId = *first;
    if (code == kArtefact) {
        if (msgId == 107) {
            std::vector<Point> cells = CellsAt(row, 1);
            if (isRoundStart) {
                SetRoundMarkerZone(HexGridType::ThermalImager, cells, 0);
                updateMinimap();
            } else {
                // Before the round start the cells are kept for later, and those of several
                // messages add up.
                auto& stored = roundMarkersInfo[HexGridType::ThermalImager];
                stored.insert(stored.end(), cells.begin(), cells.end());
            }
        } else if (msgId == 106) {
            intuitionCode[1] = IntAt(row, 1).value_or(0);
        } else if (msgId == 102) {
            std::vector<Point> cells = CellsAt(row, 1);
            if (isRoundStart) {
                SetRoundMarkerZone(HexGridType::RadarMarker, cells, 0);
            } else {
                // Unlike the thermal imager's cells, a newer list replaces the stored one.
                roundMarkersInfo[HexGridType::RadarMarker] = std::move(cells);
            }
        } else {
            Log::warning("Battlefield.OnNotification ServerNotificationType.Artefact msgId={0} - WTF?", msgId);
        }
        return;
    }
    // The codes that remain all name a unit in second place. A guid that cannot be read drops the
    // message, while a readable one without a unit is still shown as text on the screen.
    const std::optional<int64_t> guid = GuidAt(row, 1);
    if (!guid) {
        Log::warning("Battlefield.OnNotification code={0} msgId={1} - the unit is not a number; dropped", code, msgId);
        return;
    }
    Unit* unit = FindUnit(*guid);
    if (code == kConsumeUsed) {
        if (unit && Unit::showNotificationIcon) Unit::showNotificationIcon(*unit, code, paramsArr);
        return;
    }
    int32_t money = 0;
    size_t textFrom = 2;
    glm::vec4 colour = kBonusColor;
    if (code == kBonusBox) {
        if (unit && Unit::showNotificationIcon) Unit::showNotificationIcon(*unit, code, paramsArr);
        // For another unit's box the icon is all there is; sound and text are for the player's
        // own.
        if (!unit || unit != SelfUnit.Get()) return;
        if (SoundController* sound = SoundController::Instance()) sound->PlayGetBonusBox();
    } else {
        // Only the reward code can get here, since the others have returned or taken the branch
        // above.
        const std::optional<int32_t> earned = IntAt(row, 2);
        if (!earned) {
            Log::warning("Battlefield.OnNotification code=BonusBox msgId={0} paramsArr.Length={1} - WTF?", msgId,
                         row.size());
            return;
        }
        money = *earned;
        // A zero amount silences just this message; other ids still show their text.
        if (msgId == 50 && money == 0) return;
        colour = kRewardColor;
        textFrom = 3;
    }
    // A row that ends exactly where the text values would begin is accepted, such as three values
    // for a reward.
    if (row.size() < textFrom) {
        Log::warning("Battlefield.OnNotification code=BonusBox msgId={0} paramsArr.Length={1} - WTF?", msgId, row.size());
        return;
    }
    const std::string text = PacketsReceiver::getNotificationText(row, textFrom);
    if (!unit) {
        NotificationTextRef data = SceneManager::ShowNotificationText(
            ColourText(colour, text), 2.f, TextColorTheme::Custom, SceneTypeFlags::Battlefield, WindowInfoFlags::RemoveAfterChangeScene);
        // The pop-up and the addition to the round money hang on this callback, so an amount of
        // zero or less shows its text alone.
        if (money > 0) {
            data->callbackData = money;
            data->startCallback = [](void* effect, const std::any&) {
                if (auto* e = static_cast<engine::GameObject*>(effect)->GetComponent<EffectBase>()) {
                    OnNotificationMoneyStartCallback(*e);
                }
            };
        }
    } else if (TextEffect* effect = unit->ShowNotificationText(text, colour, 3.f, {0.f, 200.f, 0.f},
                                                               {0.f, 300.f, 0.f}, 0.7f, 1.2f)) {
        if (engine::ui::Label* label = effect->Target()) {
            label->SetOverflow(engine::ui::Label::Overflow::ResizeHeight);
            label->SetWidth(700);
        }
        if (money > 0) {
            // The stored type must stay int32_t: the callback asks for exactly that type and
            // returns without doing anything if it finds another.
            effect->CallbackData = money;
            effect->StartCallback.push_back([](EffectBase& e) { OnNotificationMoneyStartCallback(e); });
            // The money pop-up copies this time when it starts, so both run equally long.
            effect->EffectTime = 2.f;
        }
    }
    if (msgId == 55 || msgId == 56 || msgId == 57) {
        if (SoundController* sound = SoundController::Instance()) sound->PlayVoice(SoundEffectVoice::TargetDestroyed);
    }
}

// Runs when a reward text starts: it hangs the money pop-up on the text and adds the amount to the
// round's sum. It is started by an effect and not by the battle, so it first checks that a battle
// is still there.
void Battlefield::OnNotificationMoneyStartCallback(EffectBase& pE) {
    Battlefield* battle = Instance.Get();
    if (SceneManager::gameMode != GameMode::Battlefield || !battle) return;
    // The pointer form of any_cast gives null for an empty or different value instead of throwing.
    const int32_t* money = std::any_cast<int32_t>(&pE.CallbackData);
    if (!money) return;
    engine::GameObject* effectGO = Spawner::Spawn("GUI/MoneyEffect");
    if (!effectGO) return;
    auto* fx = effectGO->GetComponent<EffectBase>();
    if (fx) {
        // The pop-up starts together with the text, so it has no wait of its own and takes over
        // the text's other times.
        fx->WaitTime = 0.f;
        fx->StartTime = pE.StartTime;
        fx->EffectTime = pE.EffectTime;
        fx->EndTime = pE.EndTime;
    }
    engine::GameObject* textGO = pE.GetGameObject();
    engine::Transform* textParent = textGO->GetTransform().Parent();
    // Where the text hangs tells how it was shown: in a unit's GUI or on the notification panel.
    // Renaming the UnitGUI object would send the pop-up to the warning below.
    const bool overUnit = textParent && textParent->GetGameObject()->Name() == "UnitGUI";
    const bool onScreen = !overUnit && SceneManager::textNotificationPanel &&
                          textParent == &SceneManager::textNotificationPanel->GetTransform();
    engine::Transform* parent = nullptr;
    glm::vec3 start{0.f};
    float scale = 1.f;
    if (onScreen) {
        parent = textParent;
        start = {0.f, -50.f, 0.f};
    } else if (overUnit) {
        parent = &textGO->GetTransform();
        start = {0.f, -75.f, 0.f};
        scale = 1.8f;
        // Over a unit the pop-up is a child of the text and does not destroy itself; the text's
        // effect holds it in its list of children.
        if (fx) fx->AutoDestroy = false;
        pE.children = {effectGO};
    } else {
        Log::warning("Battlefield.OnNotificationStartCallback - unknown behaviour for layer='{0}'",
                     engine::Layers::LayerToName(textGO->Layer()));
        Spawner::DestroyObject(effectGO, true);
        return;
    }
    if (parent) {
        // The parent is set before scale and start position, because both are local values that
        // count from it.
        effectGO->GetTransform().SetParent(parent, engine::Placement::KeepLocal);
        Helper::SetLayer(effectGO, parent->GetGameObject()->Layer());
    }
    effectGO->GetTransform().SetLocalScale(glm::vec3(scale));
    if (fx) fx->SetLocalStartEndPosition(start);
    if (engine::GameObject* gold = Helper::FindChild(effectGO, "GoldLbl")) {
        if (auto* l = gold->GetComponent<engine::ui::Label>()) l->SetText("+" + std::to_string(*money));
    }
    if (fx) fx->Show();
    // The sum grows once the pop-up has found its place; the returns above leave it unchanged.
    battle->roundMoney += *money;
    // The round-money label is a plain label until the money counter exists: it shows the sum.
    if (battle->roundMoneyLbl) battle->roundMoneyLbl->SetText(std::to_string(battle->roundMoney));
}

// ---- deaths ----

bool Battlefield::IsPlayersAlive() const {
    // Units that are not human players do not count, empty entries are skipped, and an empty list
    // gives false.
    for (const auto& [guid, unit] : unitsList) {
        if (unit && !unit->IsDead() && unit->IsHumanPlayer()) return true;
    }
    return false;
}

void Battlefield::OnUnitDeath(Unit* unit) {
    // This comes before the null check, so the map is told even when no unit is passed.
    if (HexMapManager* m = HexMapManager::Instance.Get()) m->NotifyObstaclesChanged();
    if (!unit) return;
    ordersOnUnitDeath(unit);
    if (unit == SelfUnit.Get()) {
        selfUnitAlive = false;
        // The timer stays visible for the watching player, also through later hides; the way out
        // is shown.
        auto timer = std::find_if(animsHUDlist.begin(), animsHUDlist.end(), [](const auto& animation) {
            engine::Transform* parent = animation ? animation->GetGameObject()->GetTransform().Parent() : nullptr;
            return parent && parent->GetGameObject()->Name() == "BattlefieldTimer";
        });
        if (timer != animsHUDlist.end()) {
            // The animation is shown before the erase, which invalidates the iterator.
            showHideAnim(true, timer->Get());
            animsHUDlist.erase(timer);
        }
        if (roundMoneyLbl) roundMoneyLbl->GetGameObject()->SetActive(false);
        if (exitBattlePanel) exitBattlePanel->SetActive(true);
    }
    if (!IsPlayersAlive()) {
        // With no human player left alive the round clock has nobody to run for, so its end time,
        // text and bar are cleared.
        roundEndTime = 0;
        if (timerTimeLbl) timerTimeLbl->SetText("");
        if (timerProgress) timerProgress->SetFillAmount(0.f);
    }
    const ObjectInfoRef& info = unit->Info();
    if (!info || !captureBaseInfo) return;
    // Teams are numbered from 1 and the array from 0: team 2 becomes index 1, and an unset team of
    // 0 becomes -1, which the range check turns away.
    const int32_t team = info->GetIntProperty(ObjectProperty::TeamNumber) - 1;
    if (info->GetIntProperty(ObjectProperty::PassiveAbilityType) == static_cast<int32_t>(PassiveAbilityType::BlockCapturing) &&
        team >= 0 && team < 2) {
        // This entry counts the team's units that still block capturing. From 2 to 1 nothing
        // happens, and from 1 to 0 showBaseBlock is called. A count already at 0 stays there, so
        // the call is not repeated.
        auto& count = (*captureBaseInfo)[static_cast<size_t>(team)][4];
        if (count > 0 && --count == 0) showBaseBlock(team, true);
    }
}
