#pragma once
// SkillsWindow: the four skill trees of the selected hangar tank as four rows of five slots. The
// player spends the tank's skill points on the next level of a skill, or resets every skill for
// gold; both are requests to the server (operation 125), and the window changes its picture only
// when the server confirms.
//
// A slot holds the id of its skill's learned level, or the negated first-level id when the skill
// is not learned. A skill can be learned when the skill to its left is at its last level.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/WindowBase.h"
#include "lobby/SkillsLibrary.h"

class SkillItem;
class ObjectInfo;
namespace engine::ui {
class Label;
}

enum class SkillsOperationCode : int32_t { UpgradeSkill = 1, ResetSkills = 2 };

class SkillsWindow : public WindowBase {
public:
    ENGINE_TYPE_NAME(SkillsWindow)
    static constexpr int Rows = SkillsLibrary::Trees, Columns = SkillsLibrary::SkillsPerTree;
    using IdTable = std::array<std::array<int32_t, Columns>, Rows>;

    static engine::Ptr<SkillsWindow> Instance;
    // The gold price of a reset (the price list); below 0: no reset is offered.
    static int32_t skillsResetCost;

    static void Show();

    // The rows of slot ids that a tank's SkillUpgrades gives: the highest learned level of a tree
    // implies that every skill to its left is fully learned. Values that name no skill of the
    // table are skipped with a warning.
    static IdTable BuildSkillsList(const std::vector<int32_t>* pTankSkills);
    // What SkillUpgrades stores for the rows: per tree the rightmost learned id of the learned
    // run from the left, or -(tree * 100 + 1) when the first skill is not learned.
    static std::vector<int32_t> SkillUpgradesOf(const IdTable& rows);

    SkillItem* GetCurrentSkill(int pRow, int pColumn) const;
    SkillItem* SelectedSkill() const { return selectedSkill.Get(); }
    void OnSelectSkill(SkillItem* pSkill);
    void OnUpgradeSkill();
    void OnSkillsReset();
    void OnSkillsOperationResult(int32_t pCode, int32_t pType, int32_t pParam);
    const IdTable& SkillsIdList() const { return skillsIdList; }
    int UpgradedSkills() const { return upgradedSkills; }

protected:
    void Awake() override;
    void OnDestroy() override;
    void initData(const WindowInfoRef& request) override;

private:
    void updateSkillsList(const std::vector<int32_t>* pTankSkills);
    engine::Routine updateSkillsTable();
    void updateUpgradeSection();
    void saveTankSkillsList();
    void OnResetSkillsClose(bool yes);
    bool canReset() const;
    engine::GameObject* find(std::string_view name) const;
    void setLabel(std::string_view name, const std::string& text, std::optional<glm::vec4> color = std::nullopt) const;
    // A text of the table that follows the language while the window stays open.
    void setKey(std::string_view name, std::string key) const;

    IdTable skillsIdList{};
    std::array<std::array<engine::Ptr<SkillItem>, Columns>, Rows> curSkillItems{};
    engine::Ptr<SkillItem> selectedSkill;
    int upgradedSkills = 0;
};

// One slot of the skills window ("GUI/Lobby/SkillItem").
class SkillItem : public engine::Component {
public:
    ENGINE_TYPE_NAME(SkillItem)
    void Init(int32_t pSkillId, int pRowIndex, int pColIndex, int pMaxColIndex);
    void UpdateData(int32_t pSkillId);
    void UpdateSkillIcon();

    const SkillTemplate* Template() const { return skillTemplate; }
    int32_t SkillId() const { return skillId; }
    int RowIndex() const { return rowIndex; }
    int ColIndex() const { return colIndex; }
    bool FullLearned() const { return fullLearned; }
    bool Selection() const;
    void SetSelection(bool on);
    bool Lavr() const;

protected:
    void Awake() override;

private:
    engine::GameObject* child(std::string_view name) const;
    const SkillTemplate* skillTemplate = nullptr;
    int32_t skillId = 0;
    int rowIndex = 0, colIndex = 0, maxColIndex = 4;
    bool fullLearned = false;
    bool iconSet = false;
};
