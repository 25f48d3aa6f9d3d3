/*
 * Shows the skill trees of the tank selected in the lobby and lets the player upgrade a skill or
 * reset them all. The tank's stored list, one id per tree, is expanded into a table of ids, from
 * which a routine builds one slot object per skill a frame later. Selecting a slot drives the
 * details and the buttons; a button sends a request, and the table changes only when the server's
 * result arrives. That result updates the id table first and is then packed back into the tank's
 * property, so the table, not the slots, is what gets stored.
 */
#include "lobby/SkillsWindow.h"

#include "core/ConfirmWindow.h"
#include "core/Constants.h"
#include "core/Helper.h"
#include "core/Log.h"
#include "core/SceneManager.h"
#include "core/TextThemeController.h"
#include "core/WindowsQueue.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Grid.h"
#include "engine/ui/Label.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Sprite.h"
#include "lobby/HangarItem.h"
#include "lobby/KitWaits.h"
#include "lobby/Lobby.h"
#include "lobby/ShopWindow.h"
#include "net/ClientManager.h"
#include "net/MainPlayer.h"

ENGINE_COMPONENT(SkillsWindow)
ENGINE_COMPONENT(SkillItem)

using engine::GameObject;
using engine::peer::Value;

engine::Ptr<SkillsWindow> SkillsWindow::Instance;
// Negative means the price is not known yet, and canReset refuses until it is 0 or more.
int32_t SkillsWindow::skillsResetCost = -1;

namespace {

WINDOW_SINGLETON(Skills, SkillsWindow, "GUI/Lobby/SkillsWindow");

HangarItem* SelectedTank() {
    Lobby* lobby = Lobby::Instance.Get();
    return lobby ? lobby->SelectedTank() : nullptr;
}

// The tank can change its skills: not in combat and no fight awaited.
bool TankFree(HangarItem* tank) { return tank && !tank->InCombat() && !Lobby::PrepareBattleInfo.IsWaitingForFight(); }

// Without player info this counts as no gold, so any reset price above 0 is too high.
int32_t PlayerGold() {
    ObjectInfoRef player = MainPlayer::MainPlayerInfo();
    return player ? player->GetIntProperty(ObjectProperty::Gold) : 0;
}

// Turns byte channels of 0 to 255 into the 0 to 1 floats that sprite colors take: 51 becomes 0.2.
glm::vec4 ColorOf(glm::u8vec4 c) { return glm::vec4(c) / 255.f; }

}  // namespace

// ---- The rows ----

SkillsWindow::IdTable SkillsWindow::BuildSkillsList(const std::vector<int32_t>* pTankSkills) {
    // Starts with nothing learned: each slot holds the negated id of its first level, so row 1,
    // column 2 is -103. Each learned id then fills its row from the left. For 113 the slots become
    // 141, 142, 113, -104, -105: a skill can be reached only when those before it are complete, so
    // the stored id implies them.
    IdTable rows{};
    for (int t = 0; t < Rows; ++t)
        for (int s = 0; s < Columns; ++s) rows[static_cast<size_t>(t)][static_cast<size_t>(s)] = -(t * 100 + s + 1);
    if (!pTankSkills) return rows;
    for (int32_t a : *pTankSkills) {
        // Negated ids are how the stored list marks a tree with nothing learned; the row already
        // says so.
        if (a <= 0 || a / 100 >= Rows) continue;
        if (!SkillsLibrary::FindSkillTemplate(a)) {
            Log::warning("SkillsWindow.updateSkillsList - the learned skill {0} is not a skill; it is skipped", a);
            continue;
        }
        const int t = a / 100;
        auto& row = rows[static_cast<size_t>(t)];
        for (int s = 0; s < Columns; ++s) {
            int32_t& slot = row[static_cast<size_t>(s)];
            // The slot may have been filled by an earlier id of the same tree, so both forms are
            // brought to the first level: -101 and 141 both give 101.
            const int32_t first = -slot > 0 ? -slot : SkillsLibrary::GetFirstUpgradeTemplateId(slot);
            // Compares skills and not levels: for 113 the target is 103, reached in the third
            // column whatever the level.
            if (first >= t * 100 + a % 10) {
                slot = a;
                break;
            }
            // A skill left of the learned one must be at its last level, so 101 becomes 141.
            slot = SkillsLibrary::GetLastUpgradeTemplateId(first);
        }
    }
    return rows;
}

std::vector<int32_t> SkillsWindow::SkillUpgradesOf(const IdTable& rows) {
    // The reverse of BuildSkillsList: each row shrinks to its rightmost learned id, or to the
    // negated id of its first skill. The row 141, 142, 113, -104, -105 gives 113, and an untouched
    // row 1 gives -101. The result has one entry per row, in row order.
    std::vector<int32_t> out;
    for (int t = 0; t < Rows; ++t) {
        int32_t learned = -(t * 100 + 1);
        for (int32_t id : rows[static_cast<size_t>(t)]) {
            // Learned skills are contiguous from the left, so the first negative id ends the
            // search.
            if (id <= 0) break;
            learned = id;
        }
        out.push_back(learned);
    }
    return out;
}

// ---- The window ----

void SkillsWindow::Show() {
    // An existing window is reused; in both cases the opening itself goes through the queue.
    if (!Instance) Helper::CreateChild(SceneManager::sceneSpecificRoot.Get(), "GUI/Lobby/SkillsWindow", true);
    WindowsQueue::AddWindow(std::make_shared<WindowInfoParams>(WindowType::Skills, SceneTypeFlags::Lobby,
                                                               WindowInfoFlags::RemoveAfterChangeScene, 0));
}

GameObject* SkillsWindow::find(std::string_view name) const { return Helper::FindChild(GetGameObject(), name); }

void SkillsWindow::setLabel(std::string_view name, const std::string& text, std::optional<glm::vec4> color) const {
    GameObject* go = find(name);
    auto* label = go ? go->GetComponent<engine::ui::Label>() : nullptr;
    // A layout without this label is accepted: the text is simply not shown.
    if (!label) return;
    label->SetText(text);
    if (color) label->SetColor(*color);
}

void SkillsWindow::setKey(std::string_view name, std::string key) const {
    GameObject* go = find(name);
    engine::ui::SetKeyText(go ? go->GetComponent<engine::ui::Label>() : nullptr, std::move(key));
}

void SkillsWindow::Awake() {
    Instance = this;
    // The handlers hold this weak reference and look it up on each click, so a click after the
    // window is gone does nothing.
    engine::Ptr<SkillsWindow> self = this;
    auto bind = [&](std::string_view name, void (SkillsWindow::*handler)()) {
        GameObject* go = find(name);
        auto* button = go ? go->GetComponent<engine::ui::Button>() : nullptr;
        if (!button) {
            Log::warning("SkillsWindow.Awake - no button '{0}'", name);
            return;
        }
        button->Clicked.Connect([self, handler] {
            if (SkillsWindow* w = self.Get()) (w->*handler)();
        });
    };
    bind("SkillUpgradeBtn", &SkillsWindow::OnUpgradeSkill);
    bind("SkillsResetBtn", &SkillsWindow::OnSkillsReset);
    if (GameObject* go = find("UpgradeWarning")) go->SetActive(false);
    WindowBase::Awake();
    // Starts with no selection, which hides the details until the table has been built.
    OnSelectSkill(nullptr);
}

void SkillsWindow::OnDestroy() {
    // Cleared only by the window it points to, so a late destruction of an old window does not
    // drop a newer one.
    if (Instance.Get() == this) Instance = nullptr;
}

void SkillsWindow::initData(const WindowInfoRef&) {
    HangarItem* tank = SelectedTank();
    // Everything here belongs to a tank, so without one the window closes instead of showing an
    // empty table.
    if (!tank || !tank->tankInfo) {
        Log::error("SkillsWindow.initData Lobby.Instance.selectedTank={0} Lobby.Instance.selectedTank.tankInfo={1}",
                   tank ? "!null" : "null", tank && tank->tankInfo ? "!null" : "null");
        Close(true);
        return;
    }
    setLabel("TankNameTitleLbl", tank->Name());
    // The value is held in a local while its array is read; BuildSkillsList copies the ids out, so
    // no pointer to the array is kept.
    const Value skills = tank->tankInfo->GetProperty(ObjectProperty::SkillUpgrades);
    updateSkillsList(skills.AsInt32Array());
}

void SkillsWindow::updateSkillsList(const std::vector<int32_t>* pTankSkills) {
    skillsIdList = BuildSkillsList(pTankSkills);
    // Both buttons go off until the slots exist. While nothing is selected updateUpgradeSection
    // returns before it touches them, and the routine turns them on again at its end where
    // allowed.
    Helper::SetEnableBtn(find("SkillsResetBtn"), false);
    Helper::SetEnableBtn(find("SkillUpgradeBtn"), false);
    StartRoutine("updateSkillsTable", updateSkillsTable());
}

bool SkillsWindow::canReset() const {
    return TankFree(SelectedTank()) && upgradedSkills > 0 && skillsResetCost >= 0;
}

engine::Routine SkillsWindow::updateSkillsTable() {
    if (GameObject* go = find("LoadingStatus")) go->SetActive(false);
    GameObject* table = find("Table");
    if (table) table->SetActive(true);
    // Deselects before the slots are destroyed, so that the old selection is still there to be
    // switched off and selectedSkill does not point at a removed slot.
    OnSelectSkill(nullptr);
    Helper::DestroyChildren(table);
    // From here until the slots are created again GetCurrentSkill gives null, which its callers
    // have to accept.
    for (auto& row : curSkillItems)
        for (auto& item : row) item = nullptr;
    upgradedSkills = 0;
    co_await engine::NextFrame{};
    if (!table) co_return;
    SkillItem* first = nullptr;
    for (int t = 0; t < Rows; ++t)
        for (int s = 0; s < Columns; ++s) {
            GameObject* go = Helper::CreateChild(table, "GUI/Lobby/SkillItem", false,
                                                 "SkillItem_" + std::to_string(t) + "_" + std::to_string(s));
            auto* item = go ? go->GetComponent<SkillItem>() : nullptr;
            if (!item) continue;
            // Slots are stored and initialized from left to right because Init colors an unlearned
            // slot by asking GetCurrentSkill for its left neighbor, which must already know
            // whether it is fully learned.
            curSkillItems[static_cast<size_t>(t)][static_cast<size_t>(s)] = item;
            const int32_t id = skillsIdList[static_cast<size_t>(t)][static_cast<size_t>(s)];
            item->Init(id, t, s, Columns - 1);
            // Counts learned slots, not levels; canReset only asks whether the number is above
            // zero.
            if (id > 0) ++upgradedSkills;
            if (!first) first = item;
        }
    OnSelectSkill(first);
    if (auto* grid = table->GetComponent<engine::ui::Grid>()) grid->Reposition();
    // Set again here because the selection above does not reach the buttons when no slot could be
    // made.
    Helper::SetEnableBtn(find("SkillsResetBtn"), canReset());
}

SkillItem* SkillsWindow::GetCurrentSkill(int pRow, int pColumn) const {
    // Out of range gives null, so callers may ask for the column before the first or after the
    // last without checking.
    if (pRow < 0 || pRow >= Rows || pColumn < 0 || pColumn >= Columns) return nullptr;
    return curSkillItems[static_cast<size_t>(pRow)][static_cast<size_t>(pColumn)].Get();
}

void SkillsWindow::OnSelectSkill(SkillItem* pSkill) {
    if (SkillItem* prev = selectedSkill.Get()) prev->SetSelection(false);
    selectedSkill = pSkill;
    GameObject* details = find("DetailsInfo");
    // A slot whose id had no template counts as no selection for the details, though selectedSkill
    // still points to it.
    if (!pSkill || !pSkill->Template()) {
        if (details) details->SetActive(false);
        updateUpgradeSection();
        return;
    }
    if (details) details->SetActive(true);
    pSkill->SetSelection(true);
    // Texts are keyed by the first level, so all levels of a skill share them: 132 uses
    // "SkillName_102".
    const std::string first = std::to_string(SkillsLibrary::GetFirstUpgradeTemplateId(pSkill->Template()->Id));
    setKey("SkillName", "SkillName_" + first);
    setKey("SkillDescription", "SkillDescription_" + first);
    updateUpgradeSection();
}

void SkillsWindow::updateUpgradeSection() {
    HangarItem* tank = SelectedTank();
    GameObject* upgrade = find("UpgradeCont");
    // Two early returns leave the buttons as they were: no tank, and no usable selection. The
    // points are still shown in the second case.
    if (!tank || !tank->tankInfo) {
        setLabel("PointsCount", "");
        if (upgrade) upgrade->SetActive(false);
        return;
    }
    const int32_t points = tank->tankInfo->GetIntProperty(ObjectProperty::SkillPoints);
    setLabel("PointsCount", std::to_string(points),
             TextThemeController::GetColorTheme(points > 0 ? TextColorTheme::Gold : TextColorTheme::RedText));
    SkillItem* skill = selectedSkill.Get();
    if (!skill || !skill->Template()) {
        if (upgrade) upgrade->SetActive(false);
        return;
    }
    std::string warning = points <= 0 ? "SkillWindow_UpgradeWarning_1" : "";
    // The first level of a skill needs the skill to its left at its last level: -102 opens only
    // when the left slot holds 141. This warning replaces the one about missing points. A learned
    // skill skips the test, since it passed it before.
    if (skill->SkillId() < 0 && skill->ColIndex() > 0) {
        SkillItem* left = GetCurrentSkill(skill->RowIndex(), skill->ColIndex() - 1);
        if (!left || left->SkillId() < 0 || !left->FullLearned()) warning = "SkillWindow_UpgradeWarning_2";
    }
    const bool free = TankFree(tank);
    // A tank in combat or awaiting a fight disables the button without any warning text.
    Helper::SetEnableBtn(find("SkillUpgradeBtn"), free && warning.empty());
    Helper::SetEnableBtn(find("SkillsResetBtn"), canReset());
    if (GameObject* go = find("UpgradeWarning")) {
        go->SetActive(!warning.empty());
        if (!warning.empty()) setKey("UpgradeWarning", warning);
    }
    GameObject* cur = find("SkillCur");
    // Not learned yet: there is no current value, and the next value is that of the first level,
    // so -103 shows the parameter of 103.
    if (skill->SkillId() < 0) {
        if (cur) cur->SetActive(false);
        setLabel("SkillCurVal", "");
        if (upgrade) upgrade->SetActive(true);
        const SkillTemplate* firstLevel = SkillsLibrary::FindSkillTemplate(-skill->SkillId());
        setLabel("SkillNextVal", firstLevel ? firstLevel->ParamString() : std::string());
        return;
    }
    if (cur) cur->SetActive(true);
    setLabel("SkillCurVal", skill->Template()->ParamString());
    const SkillTemplate* next = SkillsLibrary::GetNextUpgradeTemplate(skill->SkillId());
    // At the last level there is no next template and the upgrade part is hidden.
    if (upgrade) upgrade->SetActive(next != nullptr);
    if (next) setLabel("SkillNextVal", next->ParamString());
}

void SkillsWindow::OnUpgradeSkill() {
    if (SceneManager::LockControls()) return;
    SkillItem* skill = selectedSkill.Get();
    GameObject* btn = find("SkillUpgradeBtn");
    auto* button = btn ? btn->GetComponent<engine::ui::Button>() : nullptr;
    HangarItem* tank = SelectedTank();
    // The button's state carries the checks of updateUpgradeSection, so a disabled button stops
    // the request here too.
    if (!skill || !button || !button->IsEnabled() || !tank || !tank->tankInfo) return;
    // Any wait still running is ended before a new one begins, so one deadline at a time covers
    // skill operations.
    KitWaits::End(KitWaits::skills);
    KitWaits::skills = AnswerDeadline::Begin("SkillsOperation");
    // Sends the id the slot holds now, not the one wanted: -103 asks for 103, and 103 asks for
    // 113. The result is matched against the same id.
    ClientManager::SendSkillsOperation(static_cast<int32_t>(SkillsOperationCode::UpgradeSkill), tank->TemplateId(),
                                       skill->SkillId());
}

void SkillsWindow::OnSkillsReset() {
    if (SceneManager::LockControls()) return;
    // The dialog can outlive this window, so its callback checks the reference before calling
    // back. Any way of closing other than the OK button counts as a no.
    engine::Ptr<SkillsWindow> self = this;
    ConfirmWindowInfoRef info = ConfirmWindow::ShowConfirmWindowKey(
        ConfirmBtnType::YesNo, "ResetSkills_Title", "ResetSkills_Text", 0,
        [self](const WindowInfoRef& closed) {
            auto* ci = dynamic_cast<ConfirmWindowInfo*>(closed.get());
            if (SkillsWindow* w = self.Get()) w->OnResetSkillsClose(ci && ci->resultCode == ConfirmWindowControl::OkBtn);
        },
        WindowShowFlags::DontCloseOther | WindowShowFlags::DontUseQueue, 21);
    if (!info) return;
    info->textPos = {0.f, 45.f, 0.f};
    // The price line comes with the shop's dialogs; without it the dialog asks without the price.
    if (!engine::Resources::LoadText("templates/GUI/BuyForMsgLine.json")) return;
    GameObject* line = Helper::CreateChild(SceneManager::sceneSpecificRoot.Get(), "GUI/BuyForMsgLine", false);
    if (!line) return;
    line->GetTransform().SetLocalPosition({140.f, -20.f, 0.f});
    if (GameObject* icon = Helper::FindChild(line, "moneyIcon"))
        if (auto* s = icon->GetComponent<engine::ui::Sprite>()) s->SetSpriteName("icon_gold");
    // Only the number is colored: the tag before it opens the color and [-] ends it. Red tells the
    // player that the gold is short, the same comparison that OnResetSkillsClose makes.
    if (GameObject* text = Helper::FindChild(line, "text"))
        if (auto* l = text->GetComponent<engine::ui::Label>())
            l->SetText(Log::FormatArgs("{0} [{1}]{2}[-]", Helper::Localize("ResetSkills_Text2"),
                                       TextThemeController::GetColorThemeHexStr(PlayerGold() < skillsResetCost
                                                                                    ? TextColorTheme::RedText2
                                                                                    : TextColorTheme::Gold),
                                       skillsResetCost));
    // The line was created under the scene root; this hands it to the dialog as part of its
    // content.
    info->AddToDynamicContent(line);
}

void SkillsWindow::OnResetSkillsClose(bool yes) {
    HangarItem* tank = SelectedTank();
    if (!yes || !tank || !tank->tankInfo) return;
    // Gold is read again, since it may have changed while the dialog was open; exactly the price
    // is enough. When it is short, no request is sent: the money tab is opened first and this
    // window is asked for again after it.
    if (PlayerGold() < skillsResetCost) {
        Close(false);
        ShopWindow::Show("MoneyTabChk");
        Show();
        return;
    }
    KitWaits::End(KitWaits::skills);
    KitWaits::skills = AnswerDeadline::Begin("SkillsOperation");
    // A reset concerns the whole tank, so the skill id is 0.
    ClientManager::SendSkillsOperation(static_cast<int32_t>(SkillsOperationCode::ResetSkills), tank->TemplateId(), 0);
}

void SkillsWindow::OnSkillsOperationResult(int32_t pCode, int32_t pType, int32_t pParam) {
    // The wait and the control lock are released before the code is looked at. On a failed
    // operation the lock would otherwise keep blocking both buttons.
    KitWaits::End(KitWaits::skills);
    SceneManager::SetLockControls(false);
    if (pCode != 0) {
        Log::error("SkillsWindow.OnSkillsOperationResult pCode={0} pType={1} pParam={2}", pCode, pType, pParam);
        return;
    }
    if (pType == static_cast<int32_t>(SkillsOperationCode::ResetSkills)) {
        // Without a list every id becomes negative. The id table is rebuilt at once although the
        // slots follow a frame later, so the save below already stores -1, -101, -201, -301.
        updateSkillsList(nullptr);
    } else if (pType == static_cast<int32_t>(SkillsOperationCode::UpgradeSkill)) {
        SkillItem* skill = selectedSkill.Get();
        // The server names the id from before the upgrade, and it must be the one the selected
        // slot still holds; otherwise nothing is changed.
        const int32_t cur = skill ? skill->SkillId() : 0;
        if (cur != pParam) {
            Log::warning("SkillsWindow.OnSkillsOperationResult wrong data curSkillId={0} != pParam={1}", cur, pParam);
            return;
        }
        // A first learning turns -103 into 103; a further level turns 103 into 113.
        const int32_t next = pParam < 0 ? -pParam : pParam + 10;
        // This also protects the use of skill below: without a selection cur is 0, only a pParam
        // of 0 gets this far, and the resulting 10 is no skill.
        if (!SkillsLibrary::FindSkillTemplate(next)) {
            // A confirmation past the last level names no skill: nothing is learned or stored.
            Log::warning("SkillsWindow.OnSkillsOperationResult - no skill {0} after {1}; nothing is stored", next, pParam);
            updateUpgradeSection();
            return;
        }
        skillsIdList[static_cast<size_t>(skill->RowIndex())][static_cast<size_t>(skill->ColIndex())] = next;
        skill->UpdateData(next);
        ++upgradedSkills;
        // Completing a skill opens the one to its right, whose colors were set while it was still
        // closed. After the last column there is no slot to refresh.
        if (skill->FullLearned())
            if (SkillItem* right = GetCurrentSkill(skill->RowIndex(), skill->ColIndex() + 1)) right->UpdateSkillIcon();
    } else {
        // An unknown operation type stores nothing.
        return;
    }
    updateUpgradeSection();
    saveTankSkillsList();
}

void SkillsWindow::saveTankSkillsList() {
    HangarItem* tank = SelectedTank();
    if (!tank || !tank->tankInfo) return;
    // Keeps the tank's own property in step with the table, so reopening the window shows the new
    // state through initData.
    tank->tankInfo->SetProperty(ObjectProperty::SkillUpgrades, Value::Int32Array(SkillUpgradesOf(skillsIdList)));
}

// ---- A slot ----

GameObject* SkillItem::child(std::string_view name) const { return Helper::FindChild(GetGameObject(), name); }

void SkillItem::Awake() {
    if (GameObject* go = child("Selection")) go->SetActive(false);
    if (GameObject* go = child("Lavr")) go->SetActive(false);
    if (GameObject* go = child("NextIcon"))
        if (auto* s = go->GetComponent<engine::ui::Sprite>()) {
            // The arrow to the next skill starts gray; UpdateData lights it once this skill is
            // complete.
            s->SetSpriteName("arrow");
            s->SetColor(Constants::disableColor);
        }
    if (GameObject* go = child("SkillLevelLbl"))
        if (auto* l = go->GetComponent<engine::ui::Label>()) l->SetText("");
    engine::Ptr<SkillItem> self = this;
    if (auto* button = GetGameObject()->GetComponent<engine::ui::Button>())
        button->Clicked.Connect([self] {
            SkillsWindow* w = SkillsWindow::Instance.Get();
            if (w && self) w->OnSelectSkill(self.Get());
        });
}

bool SkillItem::Selection() const {
    GameObject* go = child("Selection");
    return go && go->ActiveSelf();
}
void SkillItem::SetSelection(bool on) {
    if (GameObject* go = child("Selection")) go->SetActive(on);
}
bool SkillItem::Lavr() const {
    GameObject* go = child("Lavr");
    return go && go->ActiveSelf();
}

void SkillItem::Init(int32_t pSkillId, int pRowIndex, int pColIndex, int pMaxColIndex) {
    // The position must be set before UpdateData, which uses it for the arrow and for finding the
    // left neighbor.
    rowIndex = pRowIndex;
    colIndex = pColIndex;
    maxColIndex = pMaxColIndex;
    UpdateData(pSkillId);
}

void SkillItem::UpdateData(int32_t pSkillId) {
    const SkillTemplate* st = SkillsLibrary::FindSkillTemplate(pSkillId < 0 ? -pSkillId : pSkillId);
    // Returns before the template and id are assigned, so an unknown id leaves the slot with what
    // it had and changes only its background.
    if (!st) {
        Log::warning("SkillItem.Init st == null for id={0}", pSkillId);
        if (GameObject* go = child("SkillItemBG"))
            if (auto* s = go->GetComponent<engine::ui::Sprite>()) s->SetSpriteName("avatar_empty");
        return;
    }
    // All levels of a skill share one icon, so it is set once and later upgrades skip it.
    if (!iconSet)
        if (GameObject* go = child("SkillIcon"))
            if (auto* s = go->GetComponent<engine::ui::Sprite>()) {
                s->SetSpriteName("skill_" + std::to_string(st->IconId));
                iconSet = true;
            }
    skillTemplate = st;
    skillId = pSkillId;
    if (pSkillId > 0) {
        // Gives the text "2/5" for 113: level 2, with 143 as the last.
        const int32_t level = SkillsLibrary::GetSkillLevel(pSkillId), max = SkillsLibrary::GetSkillMaxLevel(pSkillId);
        if (GameObject* go = child("SkillLevelLbl"))
            if (auto* l = go->GetComponent<engine::ui::Label>()) l->SetText(Log::FormatArgs("{0}/{1}", level, max));
        // Nothing here takes the completed state back; after a reset the window creates new slots
        // instead.
        if (level == max) {
            if (GameObject* go = child("Lavr")) go->SetActive(true);
            fullLearned = true;
            if (colIndex < maxColIndex)
                if (GameObject* go = child("NextIcon"))
                    if (auto* s = go->GetComponent<engine::ui::Sprite>()) {
                        s->SetSpriteName("arrow_hover");
                        s->SetColor(glm::vec4(1.f));
                    }
        }
    }
    UpdateSkillIcon();
    // The last column has no skill after it, so its arrow is hidden whatever the level.
    if (colIndex == maxColIndex)
        if (GameObject* go = child("NextIcon")) go->SetActive(false);
}

void SkillItem::UpdateSkillIcon() {
    // No id has been assigned yet, so there is no state to color.
    if (skillId == 0) return;
    GameObject* iconGo = child("SkillIcon");
    auto* icon = iconGo ? iconGo->GetComponent<engine::ui::Sprite>() : nullptr;
    GameObject* bgGo = child("SkillItemBG");
    auto* bg = bgGo ? bgGo->GetComponent<engine::ui::Sprite>() : nullptr;
    // An unlearned skill beyond the first column is dimmed until its left neighbor is complete. A
    // missing neighbor counts as not complete. Learned skills and the first column always get the
    // full icon color.
    if (skillId < 0 && colIndex > 0) {
        SkillsWindow* w = SkillsWindow::Instance.Get();
        SkillItem* left = w ? w->GetCurrentSkill(rowIndex, colIndex - 1) : nullptr;
        const bool open = left && left->FullLearned();
        if (icon) icon->SetColor(open ? glm::vec4(1.f) : ColorOf(Constants::disableColor2));
        if (bg) bg->SetColor(open ? glm::vec4(1.f) : Constants::disableColor);
        return;
    }
    if (icon) icon->SetColor(glm::vec4(1.f));
}
