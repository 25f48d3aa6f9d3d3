// The battle in the language the player chose: a change in the battle's settings reaches the HUD,
// the players list and the tooltips at once and is kept without a reload; a battle entered after
// a change is built in that language, its dialogs included.
#include <gtest/gtest.h>

#include "battle/Unit.h"
#include "core/ConfirmWindow.h"
#include "core/GlobalSettings.h"
#include "core/Helper.h"
#include "core/SceneManager.h"
#include "core/SettingsWindow.h"
#include "core/TooltipController.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Label.h"
#include "engine/ui/Localization.h"
#include "engine/ui/PopupList.h"
#include "tests/battle/WindowedBattle.h"

namespace {

using engine::ui::Localization;

// What the German player reads: a label on the HUD (by path) and its text.
struct Shown {
    const char* path;
    const char* german;
};
const Shown kGermanHud[] = {
    {".../Slide/EndRoundBtn/Lbl", "Zug beenden"},
    {".../Slide/RoundsCounterTitle", "Runde"},
    {".../ExitBattlePanel/Background/ExitBattleLbl", "Schlacht verlassen"},
};

class BattleLanguage : public windowedbattle::WindowedBattle {
protected:
    // The language a previous run stored; the battle's scene reads it as it starts.
    virtual const char* StoredLanguage() const { return "English"; }

    void SetUp() override {
        engine::prefs::PreferenceStore::SetCurrent(engine::prefs::PreferenceStore::OpenInMemory());
        storedBefore = GlobalSettings::GetString("GameLanguage", "");
        GlobalSettings::SetString("GameLanguage", StoredLanguage());
        WindowedBattle::SetUp();
    }
    // The stored choice goes with the test (the settings keep what they read): a later world
    // would start in it.
    void TearDown() override {
        WindowedBattle::TearDown();
        GlobalSettings::SetString("GameLanguage", storedBefore);
        Localization::SetLanguage("English");
    }

    std::string Text(const char* path) const {
        engine::GameObject* go = player->Find(path);
        auto* label = go ? go->GetComponent<engine::ui::Label>() : nullptr;
        return label ? label->Text() : std::string("<no label at ") + path + ">";
    }
    // The tank line of the own row in the players list.
    std::string OwnTankLine() {
        Unit* self = B().SelfUnit.Get();
        engine::GameObject* row = self ? self->battlefieldRecord.Get() : nullptr;
        engine::GameObject* line = row ? Helper::FindChild(row, "playerTank") : nullptr;
        auto* label = line ? line->GetComponent<engine::ui::Label>() : nullptr;
        return label ? label->Text() : "<no row>";
    }
    // The tooltip of the first shell's buy button.
    std::string BuyTip() const {
        engine::GameObject* add = player->Find(".../Bullet_1/Add_bullet");
        auto* tip = add ? add->GetComponent<TooltipController>() : nullptr;
        return tip ? tip->tipString : "<no tooltip>";
    }
    std::string storedBefore;
};

TEST_F(BattleLanguage, AChangeInTheBattlesSettingsReachesItsTextsAtOnceAndIsKeptWithoutAReload) {
    ASSERT_EQ(Text(".../Slide/EndRoundBtn/Lbl"), "End turn");
    ASSERT_EQ(OwnTankLine(), "(3) Cadet");
    ASSERT_EQ(BuyTip(), "Buy for 30");
    Battlefield* battle = &B();

    ASSERT_TRUE(player->Click(".../Slide/SettingsBtn"));
    ASSERT_TRUE(tw->RunUntil([] { return SettingsWindow::Instance && SettingsWindow::Instance->ProcessState() == WindowProcessState::Shown; }, 120));
    engine::GameObject* list = Helper::FindChild(SettingsWindow::Instance->GetGameObject(), "LanguageList");
    ASSERT_TRUE(player->Click(list));
    ASSERT_TRUE(list->GetComponent<engine::ui::PopupList>()->IsOpen());
    ASSERT_TRUE(player->Click(Helper::FindChild(list->GetComponent<engine::ui::PopupList>()->ListObject(),
                                                std::string(SettingsWindow::LanguageEntryPrefix) + "German")));
    tw->RunFrames(2);
    // Behind the open window, before OK.
    for (const Shown& s : kGermanHud) EXPECT_EQ(Text(s.path), s.german) << s.path;
    EXPECT_EQ(OwnTankLine(), "(3) Kadett");

    ASSERT_TRUE(player->Click(".../SettingsWindow/AnimationContainer/OkBtn"));
    ASSERT_TRUE(tw->RunUntil([] { return !SceneManager::Instance->IsOpenWindow() && !SceneManager::LockControls(); }, 120));
    EXPECT_EQ(GlobalSettings::GetString("GameLanguage", ""), "German");
    EXPECT_EQ(Battlefield::Instance.Get(), battle) << "the battle was loaded again";
    for (const Shown& s : kGermanHud) EXPECT_EQ(Text(s.path), s.german) << s.path;
    EXPECT_EQ(OwnTankLine(), "(3) Kadett");
    EXPECT_EQ(BuyTip(), "Kaufen für 30");
}

class BattleAfterALanguageChange : public BattleLanguage {
protected:
    const char* StoredLanguage() const override { return "German"; }
};

TEST_F(BattleAfterALanguageChange, IsBuiltInThatLanguageItsLeaveDialogIncluded) {
    for (const Shown& s : kGermanHud) EXPECT_EQ(Text(s.path), s.german) << s.path;
    EXPECT_EQ(OwnTankLine(), "(3) Kadett");
    EXPECT_EQ(BuyTip(), "Kaufen für 30");

    ASSERT_TRUE(player->Click(".../Slide/ExitBtn"));
    ASSERT_TRUE(tw->RunUntil([] { return ConfirmWindow::Instance && ConfirmWindow::Instance->ProcessState() == WindowProcessState::Shown; }, 120));
    EXPECT_EQ(Text("UIRoot2D/Wexel_Camera/ConfirmWindow/AnimationContainer/ConfirmWindowTitle"), "Schlacht verlassen");
    EXPECT_EQ(Text("UIRoot2D/Wexel_Camera/ConfirmWindow/AnimationContainer/MultiTextRoot/text"),
              "Dein Panzer kämpft noch. Wer jetzt geht, verliert. Schlacht verlassen?");
    // The player stays; a dialog left open would hold the windows' queue of the next world.
    ASSERT_TRUE(player->Click("UIRoot2D/Wexel_Camera/ConfirmWindow/AnimationContainer/Buttons/CancelBtn"));
    EXPECT_TRUE(tw->RunUntil([] { return !SceneManager::Instance->IsOpenWindow(); }, 120));
}

}  // namespace
