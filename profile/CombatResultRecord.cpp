/*
 * Fills one row of the combat results from a player's record and handles the votes on it. Init
 * writes the texts and icons by child name and, for an ally in a battle with votes, connects the
 * two vote buttons to SetRecordLikeState, which recolours them and sends the vote. New totals come
 * back apart from the vote's answer, through KarmaUpdate, and wait in a queue that the
 * ChangeKarmaProcess routine plays one at a time. The wait for a vote's answer is shared by all
 * rows.
 */
#include "profile/CombatResultRecord.h"

#include "battle/Unit.h"
#include "core/AnswerDeadline.h"
#include "core/Helper.h"
#include "core/SceneManager.h"
#include "core/TextThemeController.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Markup.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Tween.h"
#include "net/ClientManager.h"

ENGINE_COMPONENT(CombatResultRecord)

using engine::GameObject;

namespace {

const glm::vec4 kWhite{1.f, 1.f, 1.f, 1.f};
const glm::vec4 kLikeSetColor{0.f, 1.f, 64.f / 255.f, 1.f};
const glm::vec4 kDislikeSetColor{218.f / 255.f, 34.f / 255.f, 34.f / 255.f, 1.f};
const glm::vec4 kLostAvatar{80.f / 255.f, 80.f / 255.f, 80.f / 255.f, 1.f};

engine::ui::Label* LabelAt(GameObject* root, std::string_view name) {
    GameObject* go = Helper::FindChild(root, name);
    return go ? go->GetComponent<engine::ui::Label>() : nullptr;
}
void SetText(GameObject* root, std::string_view name, const std::string& text) {
    if (engine::ui::Label* label = LabelAt(root, name)) label->SetText(text);
}

// One ticket for all the rows, since the answer ends the wait through a static method that knows
// no row. It is 0 before the first vote and after EndVoteWait.
AnswerDeadline::Ticket gVoteTicket = 0;
engine::ui::Button* ButtonAt(GameObject* root, std::string_view name) {
    GameObject* go = Helper::FindChild(root, name);
    return go ? go->GetComponent<engine::ui::Button>() : nullptr;
}

}  // namespace

// Expects a freshly made row: item icons are turned white but not back, so a row filled twice
// would still show the first player's items. A child missing from the row is skipped.
void CombatResultRecord::Init(const CombatPlayerResult& unitResult, int64_t selfGuid, bool isEnemy, bool isTraning,
                              bool isBattleRoyal, int32_t partyNum) {
    recordInfo = unitResult;
    GameObject* go = GetGameObject();
    const bool object = Unit::IsObjectX(unitResult.tankTemplateId);
    const bool own = unitResult.guid == selfGuid;
    if (GameObject* ava = Helper::FindChild(go, "avaIcon")) {
        if (auto* sprite = ava->GetComponent<engine::ui::Sprite>()) {
            sprite->SetSpriteName("avatar_" + std::to_string(unitResult.avatarId));
            sprite->SetColor(unitResult.IsLost() ? kLostAvatar : kWhite);
        }
    }
    if (engine::ui::Label* name = LabelAt(go, "playerName")) {
        if (object) {
            name->SetText(Unit::GetUnitName(unitResult.tankTemplateId, false));
            // An object's unit name stands in the player's place, so the label moves and tankName
            // below stays empty.
            name->GetTransform().SetLocalPosition({-330.f, 0.f, 0.f});
        } else {
            // A player's name is his own text: shown as typed, never as markup.
            name->SetText(engine::ui::EscapeMarkup(unitResult.name));
        }
        // Allies in a light green: the darker one cannot be read on the row's dark blue.
        const TextColorTheme theme = isEnemy ? TextColorTheme::PinkText2 : own ? TextColorTheme::Gold : TextColorTheme::LightGreenText;
        name->SetColor(TextThemeController::GetColorTheme(theme));
    }
    SetText(go, "tankName", object ? std::string() : Unit::GetUnitName(unitResult.tankTemplateId, false));
    SetText(go, "tankLevel", std::to_string(unitResult.tankLevel));
    SetText(go, "killsCount", std::to_string(unitResult.kills));
    SetText(go, "dealDmgCount", std::to_string(unitResult.damage));
    SetText(go, "goldCount", Helper::GetMoneyString(unitResult.money, "0.0"));
    SetText(go, "baseCapturePoints", std::to_string(unitResult.basePoints));
    if (GameObject* points = Helper::FindChild(go, "baseCapturePoints")) points->SetActive(!isBattleRoyal);
    if (GameObject* deserter = Helper::FindChild(go, "deserterLbl")) deserter->SetActive(unitResult.IsDeserter());
    if (GameObject* icon = Helper::FindChild(go, "partyIcon")) icon->SetActive(partyNum > 0);
    if (partyNum > 0) SetText(go, "partyNum", std::to_string(partyNum));
    for (int32_t item : unitResult.items) {
        // Ids below 100 have no icon here; id 103, for example, lights shopItem_3.
        if (item - 100 < 0) continue;
        // An item the row has no sprite for is left out.
        GameObject* icon = Helper::FindChild(go, "shopItem_" + std::to_string(item - 100));
        if (auto* sprite = icon ? icon->GetComponent<engine::ui::Sprite>() : nullptr) sprite->SetColor(kWhite);
    }
    const bool votes = SceneManager::gameMode == GameMode::Battlefield && !object && !isBattleRoyal && !isTraning;
    for (const char* part : {"like", "dislike"})
        if (GameObject* g = Helper::FindChild(go, part)) g->SetActive(votes);
    if (!votes) return;
    // Only allies can be voted for. The player's own row and the enemies' keep the counts visible
    // with the buttons disabled.
    const bool canVote = !own && !isEnemy;
    engine::Ptr<CombatResultRecord> self = this;
    for (auto [name, vote] : {std::pair{"likeBtn", 1}, std::pair{"dislikeBtn", -1}}) {
        engine::ui::Button* button = ButtonAt(go, name);
        if (!button) continue;
        Helper::SetEnableBtn(button, canVote, false);
        if (canVote) {
            // The handler copies its own vote, 1 or -1, and looks the row up through the Ptr at
            // each click, so a click that finds no row does nothing.
            button->Clicked.Connect([self, vote = vote] {
                if (CombatResultRecord* r = self.Get()) r->SetRecordLikeState(vote);
            });
        }
    }
}

void CombatResultRecord::SetRecordLikeState(int32_t pVote) {
    if (SceneManager::LockControls()) return;
    // With a like set (1), another like gives 0 and a dislike gives -1. Both buttons are then
    // recoloured, so switching sides also clears the old colour.
    selfKarmaState = pVote == selfKarmaState ? 0 : pVote;
    GameObject* go = GetGameObject();
    if (engine::ui::Button* like = ButtonAt(go, "likeBtn"))
        like->SetStateColor(engine::ui::Button::State::Normal, selfKarmaState == 1 ? kLikeSetColor : kWhite);
    if (engine::ui::Button* dislike = ButtonAt(go, "dislikeBtn"))
        dislike->SetStateColor(engine::ui::Button::State::Normal, selfKarmaState == -1 ? kDislikeSetColor : kWhite);
    // The answer releases the lock; without one the deadline does.
    BeginVoteWait();
    // Sends the resulting state, not the click: a withdrawn vote goes out as 0.
    ClientManager::SendKarmaVote(recordInfo.guid, selfKarmaState);
}

void CombatResultRecord::BeginVoteWait() {
    AnswerDeadline::End(gVoteTicket);
    gVoteTicket = AnswerDeadline::Begin("KarmaVote");
}

void CombatResultRecord::EndVoteWait() {
    AnswerDeadline::End(gVoteTicket);
    gVoteTicket = 0;
}

void CombatResultRecord::KarmaUpdate(int32_t likes, int32_t dislikes) {
    changeKarmaQueue.emplace_back(likes, dislikes);
    // The routine leaves the entry it is showing at the front until it is done, so a size of 1
    // means none is running. Starting one for a longer queue would have two routines pulsing the
    // same icons.
    if (changeKarmaQueue.size() == 1) StartRoutine(ChangeKarmaProcess());
}

float CombatResultRecord::iconScale(const char* icon) const {
    GameObject* go = Helper::FindChild(GetGameObject(), icon);
    return go ? go->GetTransform().LocalScale().x : likeUnsetScale;
}

// One pulse goes one way: an icon at 0.3 grows to 0.4, a larger one shrinks to 0.3. Going there
// and back takes two.
void CombatResultRecord::pulse(const char* icon) {
    GameObject* go = Helper::FindChild(GetGameObject(), icon);
    if (!go) return;
    const float to = go->GetTransform().LocalScale().x > likeUnsetScale ? likeUnsetScale : likeSetScale;
    engine::ui::TweenScale::Begin(go, 0.2f, {to, to, 1.f});
}

// Each update takes one or two passes. With no vote of one's own, going from 2 to 3 likes grows
// the icon to 0.4, shows "3", then shrinks it to 0.3. With an own like just set, the first pass
// ends at 0.4 and the icon stays large; a later like from someone else shrinks it and grows it
// again.
engine::Routine CombatResultRecord::ChangeKarmaProcess() {
    while (!changeKarmaQueue.empty()) {
        const std::pair<int32_t, int32_t> target = changeKarmaQueue.front();
        for (int pass = 0;; ++pass) {
            if (sumKarma.first != target.first) pulse("likeIcon");
            if (sumKarma.second != target.second) pulse("dislikeIcon");
            // Longer than the 0.2 seconds given to the tween, so the test below reads the scale
            // the pulse was heading for.
            co_await engine::WaitRealSeconds{0.3f};
            if (pass == 0) {
                SetText(GetGameObject(), "likeLbl", std::to_string(target.first));
                SetText(GetGameObject(), "dislikeLbl", std::to_string(target.second));
            }
            bool done;
            if (selfKarmaState == 1) done = iconScale("likeIcon") > likeUnsetScale;
            else if (selfKarmaState == -1) done = iconScale("dislikeIcon") > likeUnsetScale;
            else done = iconScale("likeIcon") < likeSetScale && iconScale("dislikeIcon") < likeSetScale;
            // The limit of two passes ends the loop even when the totals did not change and no
            // icon moves.
            if (done || pass + 1 >= 2) break;
        }
        // Set after the passes, because the second pulse needs the difference from the old totals.
        // The entry is popped last, as KarmaUpdate takes a non-empty queue for a running routine.
        sumKarma = target;
        changeKarmaQueue.pop_front();
    }
}
