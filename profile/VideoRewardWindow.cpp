/*
 * Turns a server list of rewards and one granted index into a box-picking window, and credits the
 * granted reward to the client's copies when that window closes. OnVideoReward shuffles the rows
 * and follows the granted one, Show queues the request and records it as held back, and initData
 * and applyData put the twelve reused boxes back to their closed look. A click starts a routine
 * that opens the picked box and then turns the others, and the boxes' tween callbacks do the rest
 * of the opening. selectedItem (-1 until a pick) decides which input counts, while closeFinish
 * ends the hold and pays out whether or not a box was picked.
 */
#include "profile/VideoRewardWindow.h"

#include <algorithm>
#include <charconv>
#include <span>

#include "core/ClientEvents.h"
#include "core/Helper.h"
#include "core/Log.h"
#include "core/SceneManager.h"
#include "core/TooltipController.h"
#include "core/WindowsQueue.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/input/Input.h"
#include "engine/scene/Routine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Grid.h"
#include "engine/ui/Label.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Tween.h"
#include "engine/ui/Widget.h"
#include "net/MainPlayer.h"
#include "profile/RewardGrants.h"

ENGINE_COMPONENT(VideoRewardWindow)

using engine::GameObject;
using engine::peer::Value;

engine::Ptr<VideoRewardWindow> VideoRewardWindow::Instance;
// Weak pointers, so a request that is dropped without ever closing stops being held back as soon
// as its last owner lets go of it.
std::vector<std::weak_ptr<VideoRewardInfo>> VideoRewardWindow::pending;

namespace {

WINDOW_SINGLETON(VideoReward, VideoRewardWindow, "GUI/Lobby/VideoRewardWindow");

// The lobby's money panel leaves out what the open window holds back.
[[maybe_unused]] const bool gHoldsBackMoney = [] {
    // Runs during static initialization, before any window exists, so the query must cope with an
    // empty Instance; it then reports a default HeldBackMoney.
    ClientQueries::moneyHeldBack = [] {
        if (!VideoRewardWindow::Instance) return ClientQueries::HeldBackMoney{};
        return ClientQueries::HeldBackMoney{VideoRewardWindow::StashSilver(), VideoRewardWindow::StashGold()};
    };
    return true;
}();

constexpr std::string_view kBoxPrefix = "VideoRewardItem_";

// The box number encoded in an object's name, or nothing for a null object or a name that Awake
// did not build. "VideoRewardItem_7" gives 7; the bare prefix has no digits and is refused by the
// size test.
std::optional<int> BoxIndex(const GameObject* box) {
    if (!box || box->Name().size() <= kBoxPrefix.size() || box->Name().compare(0, kBoxPrefix.size(), kBoxPrefix) != 0)
        return std::nullopt;
    const std::string_view digits = std::string_view(box->Name()).substr(kBoxPrefix.size());
    int value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole rest of the name must be a number from 0 to 11: "3x" stops before the end and "12"
    // is out of range, so both give nothing.
    if (ec != std::errc() || end != digits.data() + digits.size() || value < 0 || value >= VideoRewardWindow::rewardItemsCount)
        return std::nullopt;
    return value;
}

GameObject* ParentOf(GameObject* go) {
    return go && go->GetTransform().Parent() ? go->GetTransform().Parent()->GetGameObject() : nullptr;
}

}  // namespace

VideoRewardInfo::VideoRewardInfo(std::vector<RewardRecord> pRewardData, size_t pSelected)
    : WindowInfoParams(WindowType::VideoReward, SceneTypeFlags::Lobby, WindowInfoFlags::RemoveAfterChangeScene, 900),
      rewardData(std::move(pRewardData)),
      selectedRow(pSelected) {
    const size_t max = VideoRewardWindow::rewardItemsCount;
    // An index outside the list falls back to row 0. With an empty list selectedReward keeps its
    // None type, so there is no stash and closeFinish credits nothing.
    if (selectedRow >= rewardData.size()) selectedRow = 0;
    // Only twelve boxes exist: a longer list keeps its first twelve rows and the granted one.
    if (rewardData.size() > max) {
        if (selectedRow >= max) {
            // With 15 rows and row 13 granted, rows 13 and 11 trade places and selectedRow becomes
            // 11, so the cut to twelve cannot remove the granted row.
            std::swap(rewardData[max - 1], rewardData[selectedRow]);
            selectedRow = max - 1;
        }
        rewardData.resize(max);
    }
    // A copy, not a reference: openRewardBoxes later reorders rewardData, and the stash and the
    // final credit must not change with it.
    if (!rewardData.empty()) selectedReward = rewardData[selectedRow];
    if (selectedReward.type == RewardType::Silver) stashSilver = selectedReward.value;
    if (selectedReward.type == RewardType::Gold) stashGold = selectedReward.value;
}

// ---- Showing ----

VideoRewardInfoRef VideoRewardWindow::Show(std::vector<RewardRecord> pRewardData, size_t pSelected) {
    auto info = std::make_shared<VideoRewardInfo>(std::move(pRewardData), pSelected);
    GameObject* go = Helper::CreateChild(SceneManager::sceneSpecificRoot.Get(), "GUI/Lobby/VideoRewardWindow", true);
    VideoRewardWindow* window = go ? go->GetComponent<VideoRewardWindow>() : nullptr;
    if (!window) {
        Log::error("VideoRewardWindow.Show - there is no video reward window in this scene");
        return info;
    }
    // Expired entries are cleared out only here; the stash sums skip them in the meantime because
    // lock() returns null.
    std::erase_if(pending, [](const std::weak_ptr<VideoRewardInfo>& w) { return w.expired(); });
    // Recorded before the base class gets the request, so the amount is held back even while the
    // request waits for its turn. The failure path above returns earlier and therefore holds
    // nothing back.
    pending.push_back(info);
    window->WindowBase::Show(info);
    return info;
}

void VideoRewardWindow::OnVideoReward(int32_t pRewardIndex, const Rows* pRewardsList) {
    if (SceneManager::gameMode != GameMode::Lobby) return;
    // A missing list counts as zero rows, so the range check below rejects any index before the
    // pointer is dereferenced.
    const size_t count = pRewardsList ? pRewardsList->size() : 0;
    // The index comes from the server: checked before it picks a row.
    if (pRewardIndex < 0 || static_cast<size_t>(pRewardIndex) >= count) {
        Log::warning("VideoRewardWindow.OnVideoReward - the reward index {0} is outside the {1} rewards; nothing is shown",
                     pRewardIndex, count);
        return;
    }
    // The rows keep their places through the shuffle, so the granted one is known after it; a
    // row that does not read is skipped, and a granted row that does not read drops the reward.
    std::vector<size_t> order(count);
    // order holds original row numbers. Example: four rows, row 2 granted, order 3, 0, 2, 1 and
    // row 0 unreadable: the kept rows are 3, 2, 1 and selected becomes 1.
    for (size_t i = 0; i < count; ++i) order[i] = i;
    Helper::ShuffleArray(std::span<size_t>(order));
    std::vector<RewardRecord> shuffled;
    std::optional<size_t> selected;
    for (size_t i : order) {
        std::optional<RewardRecord> r = RewardRecord::Read((*pRewardsList)[i], "VideoRewardWindow.OnVideoReward");
        if (!r) continue;
        // Read before the push, when the size equals the place this row is about to take.
        if (i == static_cast<size_t>(pRewardIndex)) selected = shuffled.size();
        shuffled.push_back(*r);
    }
    if (!selected) {
        Log::warning("VideoRewardWindow.OnVideoReward - the granted reward {0} does not read; nothing is shown", pRewardIndex);
        return;
    }
    Show(std::move(shuffled), *selected);
}

// Sums over live requests not yet credited: grants of 500 and 300 hold back 800, and 300 once the
// first has closed. The credited test is needed besides lock(), since the window's wndInfo can
// keep a closed request alive.
int32_t VideoRewardWindow::StashSilver() {
    int32_t sum = 0;
    for (const auto& w : pending)
        if (auto info = w.lock(); info && !info->credited) sum += info->stashSilver;
    return sum;
}

int32_t VideoRewardWindow::StashGold() {
    int32_t sum = 0;
    for (const auto& w : pending)
        if (auto info = w.lock(); info && !info->credited) sum += info->stashGold;
    return sum;
}

// ---- The window ----

GameObject* VideoRewardWindow::Box(int i) const {
    // Looks boxes up by child position, whereas BoxIndex goes by name. The two agree only while
    // the grid's children are the boxes in the order Awake creates them, so don't add or reorder
    // children.
    GameObject* grid = rewardsGrid.Get();
    if (!grid || i < 0 || static_cast<size_t>(i) >= grid->GetTransform().Children().size()) return nullptr;
    return grid->GetTransform().Children()[static_cast<size_t>(i)]->GetGameObject();
}

// Zero until a request of the right type has been applied, which makes the loops and range checks
// built on it do nothing.
int VideoRewardWindow::rowCount() const {
    return wndInfo ? static_cast<int>(std::min<size_t>(wndInfo->rewardData.size(), rewardItemsCount)) : 0;
}

void VideoRewardWindow::Awake() {
    Instance = this;
    WindowBase::Awake();
    rewardsGrid = Helper::FindChild(animCont.Get(), "rewardsGrid");
    // The handlers capture this pointer rather than a raw this and check it on each call, so a
    // callback without a window does nothing.
    engine::Ptr<VideoRewardWindow> self = this;
    // All twelve boxes are made and connected once here; applyData only resets and hides them, so
    // handlers are not connected again for a later showing.
    for (int i = 0; i < rewardItemsCount; ++i) {
        GameObject* box = Helper::CreateChild(rewardsGrid.Get(), "GUI/Lobby/VideoRewardItem", false,
                                              std::string(kBoxPrefix) + std::to_string(i));
        if (!box) continue;
        engine::Ptr<GameObject> b = box;
        if (auto* button = box->GetComponent<engine::ui::Button>())
            button->Clicked.Connect([self, b] {
                if (VideoRewardWindow* w = self.Get()) w->OnRewardItemClick(b.Get());
            });
        if (auto* scale = box->GetComponent<engine::ui::TweenScale>())
            scale->Finished.Connect([self, b] {
                if (VideoRewardWindow* w = self.Get()) w->OnItemScaleFinished(b.Get());
            });
        // The turn runs on the icon, a child of the box, so its handler receives the icon and
        // finds the box through the parent.
        if (GameObject* icon = Helper::FindChild(box, "boxIcon")) {
            engine::Ptr<GameObject> ic = icon;
            if (auto* rot = icon->GetComponent<engine::ui::TweenRotation>())
                rot->Finished.Connect([self, ic] {
                    if (VideoRewardWindow* w = self.Get()) w->OnItemRotationFinished(ic.Get());
                });
        }
    }
    if (GameObject* grid = rewardsGrid.Get())
        if (auto* g = grid->GetComponent<engine::ui::Grid>()) g->Reposition();
    if (GameObject* ok = Helper::FindChild(GetGameObject(), "OkBtn"))
        if (auto* button = ok->GetComponent<engine::ui::Button>())
            button->Clicked.Connect([self] {
                if (VideoRewardWindow* w = self.Get()) w->OnOkClick();
            });
}

void VideoRewardWindow::initData(const WindowInfoRef&) {
    // The grid stays hidden until applyData finds at least one row to show.
    if (GameObject* grid = rewardsGrid.Get()) grid->SetActive(false);
    // Allows a pick again. This and the opened flags must be cleared for each request, or the
    // boxes of a second showing would ignore clicks and not open after their turn.
    selectedItem = -1;
    opened.fill(false);
    Helper::SetEnableBtn(Helper::FindChild(GetGameObject(), "OkBtn"), false);
    needUpdateConsumesTooltip.reset();
}

void VideoRewardWindow::applyData(const WindowInfoRef& request) {
    // A request of another type becomes null here; rowCount is then 0 and the grid stays hidden.
    wndInfo = std::dynamic_pointer_cast<VideoRewardInfo>(request);
    const int n = rowCount();
    if (n > 0) {
        if (GameObject* grid = rewardsGrid.Get()) grid->SetActive(true);
        for (int i = 0; i < rewardItemsCount; ++i) {
            GameObject* box = Box(i);
            if (!box) continue;
            // With five rows, boxes 0 to 4 are shown and 5 to 11 hidden.
            box->SetActive(i < n);
            if (i >= n) continue;
            // The tooltip area stays off while the box is closed; updateItemTooltip turns it on.
            if (GameObject* bg = Helper::FindChild(box, "bg"))
                if (auto* collider = bg->GetComponent<engine::ui::Collider>()) collider->SetEnabled(false);
            if (GameObject* icon = Helper::FindChild(box, "boxIcon")) {
                icon->GetTransform().SetLocalPosition({0.f, -17.f, 0.f});
                icon->GetTransform().SetLocalScale({1.f, 1.f, 1.f});
                if (auto* sprite = icon->GetComponent<engine::ui::Sprite>()) RewardGrants::SetSprite(sprite, 0, "box_prize_big");
                // An earlier showing may have closed in the middle of a turn, so the tween is
                // stopped before the angle is put back to zero. The scale tween below is handled
                // in the same order.
                if (auto* rot = icon->GetComponent<engine::ui::TweenRotation>()) rot->SetEnabled(false);
                icon->GetTransform().SetLocalEulerAngles({0.f, 0.f, 0.f});
            }
            if (GameObject* lbl = Helper::FindChild(box, "rewardLbl")) lbl->SetActive(false);
            if (auto* sprite = box->GetComponent<engine::ui::Sprite>()) sprite->SetSpriteName("button_bg_big");
            Helper::SetEnableBtn(box, true);
            if (auto* scale = box->GetComponent<engine::ui::TweenScale>()) scale->SetEnabled(false);
            box->GetTransform().SetLocalScale({1.f, 1.f, 1.f});
            const RewardRecord& r = wndInfo->rewardData[static_cast<size_t>(i)];
            if (r.type == RewardType::Consume) {
                const std::optional<ConsumeView> c = RewardGrants::Consume(r.value);
                // A modelId of -1 means the description is not there yet: the icon and tooltip are
                // set only from 0 up. Ids for which MarkConsumeRequested returns false are left
                // out of the request.
                if (c && c->modelId == -1 && RewardGrants::MarkConsumeRequested(r.value)) {
                    if (!needUpdateConsumesTooltip) needUpdateConsumesTooltip.emplace();
                    needUpdateConsumesTooltip->push_back(r.value);
                }
            }
        }
    }
    // Sent after the loop, so the ids gathered from all boxes go out in one call.
    if (needUpdateConsumesTooltip) RewardGrants::RequestConsumeTemplates(*needUpdateConsumesTooltip);
}

void VideoRewardWindow::OnRewardItemClick(GameObject* button) {
    if (selectedItem >= 0) return;  // one pick per showing
    const std::optional<int> index = BoxIndex(button);
    if (!index || *index >= rowCount()) {
        Log::warning("VideoRewardWindow.OnRewardItemClick - unknown item name='{0}'", button ? button->Name() : std::string());
        return;
    }
    // Set before the routine starts: openRewardBoxes reads it as the picked place, and it blocks
    // further clicks.
    selectedItem = *index;
    Helper::SetEnableBtn(Helper::FindChild(GetGameObject(), "OkBtn"), true);
    openRoutine = StartRoutine(openRewardBoxes());
}

// Opens the picked box at once, then starts the others' turns with pauses between them. n and s
// are copied to locals so that they stay the same across the waits.
engine::Routine VideoRewardWindow::openRewardBoxes() {
    const int n = rowCount();
    const int s = selectedItem;
    if (wndInfo && s >= 0 && s < n) {
        // Whatever box was picked holds the granted reward.
        std::swap(wndInfo->rewardData[static_cast<size_t>(s)], wndInfo->rewardData[wndInfo->selectedRow]);
        // With the granted row at 4 and box 9 picked, the two rows trade places and selectedRow
        // becomes 9; box 4 later shows what had been in row 9.
        wndInfo->selectedRow = static_cast<size_t>(s);
        if (GameObject* box = Box(s)) {
            if (auto* sprite = box->GetComponent<engine::ui::Sprite>()) sprite->SetSpriteName("button_bg_big_hover");
            openRewardItem(s);
            if (GameObject* lbl = Helper::FindChild(box, "rewardLbl")) lbl->SetActive(true);
            if (auto* scale = box->GetComponent<engine::ui::TweenScale>()) {
                // The end sizes matter to OnItemScaleFinished, which tells the first pulse from
                // the second by the target of 1.5.
                scale->from = glm::vec3(1.f);
                scale->to = {1.5f, 1.5f, 1.f};
                scale->ResetToBeginning();
                scale->PlayForward();
            }
        }
    }
    for (int i = 0; i < n; ++i) Helper::SetEnableBtn(Box(i), false);
    co_await engine::WaitRealSeconds{0.5f};
    // The first turn starts after 0.5 seconds and the next ones 0.1 seconds apart, so with twelve
    // rows the eleventh and last starts about 1.5 seconds after the pick.
    for (int i = 0; i < n; ++i) {
        if (i == s) continue;
        if (GameObject* icon = Helper::FindChild(Box(i), "boxIcon"))
            if (auto* rot = icon->GetComponent<engine::ui::TweenRotation>()) {
                rot->ResetToBeginning();
                rot->PlayForward();
            }
        co_await engine::WaitRealSeconds{0.1f};
    }
}

// A null icon has no parent and so no index, which ends the call before icon is used.
void VideoRewardWindow::OnItemRotationFinished(GameObject* icon) {
    const std::optional<int> index = BoxIndex(ParentOf(icon));
    // A box opens once, at the end of its first turn, and then turns back; the flag (not its
    // sprite) says it is open, so a box without an icon settles too.
    if (!index || IsBoxOpened(*index)) return;
    // Marks the box as open before the reverse turn starts, so the end of that turn returns early
    // above instead of starting another.
    openRewardItem(*index);
    if (auto* rot = icon->GetComponent<engine::ui::TweenRotation>()) rot->PlayReverse();
    if (GameObject* lbl = Helper::FindChild(Box(*index), "rewardLbl")) lbl->SetActive(true);
}

// Runs the pulse as a chain of finished tweens: 1 to 1.5, back to 1, then up to 1.3 and back to 1.
// There the target of 1.3 is no longer above 1.4, so nothing is restarted. Changing a target size
// means checking the 1.4 threshold too.
void VideoRewardWindow::OnItemScaleFinished(GameObject* box) {
    auto* scale = box ? box->GetComponent<engine::ui::TweenScale>() : nullptr;
    if (!scale) return;
    if (box->GetTransform().LocalScale().x > 1.f) {
        scale->PlayReverse();
    } else if (scale->to.x > 1.4f) {
        scale->to = {1.3f, 1.3f, 1.f};
        scale->PlayForward();
    }
}

void VideoRewardWindow::openRewardItem(int i) {
    if (!wndInfo || i < 0 || i >= rowCount()) return;
    // Set before the box's parts are looked up, so a missing icon or label still leaves the box
    // counted as open.
    opened[static_cast<size_t>(i)] = true;
    GameObject* box = Box(i);
    GameObject* iconGo = Helper::FindChild(box, "boxIcon");
    auto* icon = iconGo ? iconGo->GetComponent<engine::ui::Sprite>() : nullptr;
    auto* label = Helper::FindChild(box, "rewardLbl") ? Helper::FindChild(box, "rewardLbl")->GetComponent<engine::ui::Label>() : nullptr;
    const RewardRecord& r = wndInfo->rewardData[static_cast<size_t>(i)];
    switch (r.type) {
        case RewardType::Silver:
        case RewardType::Gold:
            if (icon) {
                RewardGrants::SetSprite(icon, 0, r.type == RewardType::Silver ? "icon_silver" : "icon_gold");
                iconGo->GetTransform().SetLocalScale({1.5f, 1.5f, 1.f});
            }
            if (label) label->SetText("x" + std::to_string(r.value));
            break;
        case RewardType::Consume:
            // Without a description the closed box picture stays, but the count is shown either
            // way.
            if (const std::optional<ConsumeView> c = RewardGrants::Consume(r.value); c && c->modelId >= 0 && icon)
                RewardGrants::SetSprite(icon, 1, RewardGrants::ConsumeIconName(r.value));
            if (label) label->SetText("x" + std::to_string(r.count));
            break;
        default: break;
    }
    // Raises the icon by 24 from the -17 that applyData gave it.
    if (iconGo) iconGo->GetTransform().SetLocalPosition({0.f, 7.f, 0.f});
    updateItemTooltip(i);
}

void VideoRewardWindow::updateItemTooltip(int i) {
    if (!wndInfo || i < 0 || i >= rowCount()) return;
    GameObject* bg = Helper::FindChild(Box(i), "bg");
    if (!bg) return;
    if (auto* collider = bg->GetComponent<engine::ui::Collider>()) collider->SetEnabled(true);
    auto* tooltip = bg->GetComponent<TooltipController>();
    if (!tooltip) return;
    const RewardRecord& r = wndInfo->rewardData[static_cast<size_t>(i)];
    if (r.type == RewardType::Silver) tooltip->SetTipString(Helper::Localize("Silver"));
    else if (r.type == RewardType::Gold) tooltip->SetTipString(Helper::Localize("Gold"));
    else if (r.type == RewardType::Consume)
        if (const std::optional<ConsumeView> c = RewardGrants::Consume(r.value); c && c->modelId >= 0)
            tooltip->SetTipString(RewardGrants::ConsumeTooltip(r.value));
}

void VideoRewardWindow::UpdateTooltips() {
    needUpdateConsumesTooltip.reset();
    // Before a pick there is nothing to refresh: openRewardItem sets the tooltip when a box opens
    // and reads the description at that moment.
    if (selectedItem < 0) return;
    for (int i = 0; i < rowCount(); ++i) updateItemTooltip(i);
}

void VideoRewardWindow::OnOkClick() {
    if (selectedItem >= 0) OnClose(nullptr);
}

void VideoRewardWindow::Update() {
    // Before a pick Escape, Return and Enter close the window (the reward is credited all the
    // same); after it only the OK button does.
    if (selectedItem >= 0) return;
    WindowBase::Update();
    if (CanProcessKeyClick() && (engine::Input::GetKeyDown(engine::KeyCode::Return) ||
                                 engine::Input::GetKeyDown(engine::KeyCode::KeypadEnter)))
        OnClose(nullptr);
}

void VideoRewardWindow::closeFinish() {
    // The flag belongs to the request, so a second call for the same request credits nothing.
    if (wndInfo && !wndInfo->credited) {
        wndInfo->credited = true;  // this request's stash ends before its amount is credited
        // Filled in when the request was built, so closing without a pick credits the same reward.
        const RewardRecord& r = wndInfo->selectedReward;
        MainPlayer* player = MainPlayer::Instance.Get();
        const ObjectInfoRef info = player ? player->MainPlayerInfo() : nullptr;
        if (r.type == RewardType::Silver || r.type == RewardType::Gold) {
            const ObjectProperty prop = r.type == RewardType::Silver ? ObjectProperty::Silver : ObjectProperty::Gold;
            // The lobby takes every value it is given as a full one and holds the stashes still
            // pending back from it, so they are added here to be taken off again.
            const int32_t stillHeld = prop == ObjectProperty::Silver ? StashSilver() : StashGold();
            // Example: 1000 silver on record, 500 granted and 300 held by another request: 1800 is
            // passed on and the lobby takes off 300, leaving 1500. Had credited not been set
            // first, this request's own 500 would be counted again in stillHeld.
            if (player && info)
                player->OnPropertyUpdate(prop, Value::Int32(info->GetIntProperty(prop) + r.value + stillHeld));
        } else if (r.type == RewardType::Consume && RewardGrants::ExistConsume(r.value)) {
            // The local stock changes only for a consumable that ExistConsume knows; otherwise
            // nothing is added.
            RewardGrants::AddConsumeToStock(r.value, r.count);
        }
    }
    // The window can close while boxes are still waiting for their turn, and a routine left
    // running would go on turning them in the next showing.
    StopRoutine(openRoutine);
}
