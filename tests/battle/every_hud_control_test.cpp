// Every control of the battle HUD a player can see, clicked as a person clicks it in a window:
// "battlefield1" opened with every kind of HUD control shown (tests/battle/WindowedBattle.h).
// Each click must answer as the player expects (the shell kind switches, a purchase or a use is
// asked of the server and shown once answered, a window opens, the turn ends). A control
// without a known answer fails, a listed control that no longer exists fails, and so does one
// in the table that no state of the walk shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "battle/Battlefield.h"
#include "core/ConfirmWindow.h"
#include "core/SceneManager.h"
#include "core/SettingsWindow.h"
#include "core/WindowsQueue.h"
#include "engine/scene/World.h"
#include "engine/system/Log.h"
#include "engine/testing/InputDriver.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Widget.h"
#include "battle/CameraScrolling.h"
#include "battle/RtsCamera.h"
#include "tests/battle/WindowedBattle.h"

namespace {

using namespace battlescript;
using engine::GameObject;
using engine::testing::InputDriver;

class EveryHudControl : public windowedbattle::WindowedBattle {
public:
    // Every button and toggle of the scene, shown or not, by path.
    std::vector<std::string> All() const {
        std::vector<std::string> out;
        for (GameObject* root : tw->GetWorld().Roots())
            for (engine::ui::Button* b : root->GetComponentsInChildren<engine::ui::Button>(true))
                out.push_back(InputDriver::PathOf(b->GetGameObject()));
        return out;
    }
    // The ones a person could click now.
    std::vector<std::string> Reachable() const {
        std::vector<std::string> out;
        for (const std::string& path : All())
            if (GameObject* go = player->Find(path); go && go->GetComponent<engine::ui::Button>()->Enabled() && player->Locate(go))
                out.push_back(path);
        return out;
    }
    engine::ui::Toggle* Shell(int kind) const {
        return player->Find(".../BattlefieldConsumePanel/.../Bullet_" + std::to_string(kind))->GetComponent<engine::ui::Toggle>();
    }
    GameObject* Child(const std::string& path) const { return player->Find(path); }
    bool Enabled(const std::string& path) const {
        GameObject* go = Child(path);
        return go && go->GetComponent<engine::ui::Button>()->IsEnabled();
    }
    // The one request the click sent, then the server's approval of it.
    ::testing::AssertionResult Asked(const std::string& request, const OperationResponse& approval) {
        if (server.calls != std::vector<std::string>{request}) {
            std::ostringstream sent;
            for (const std::string& c : server.calls) sent << " " << c;
            return ::testing::AssertionFailure() << "asked the server for" << (server.calls.empty() ? " nothing" : sent.str())
                                                 << ", not " << request;
        }
        if (!SceneManager::LockControls()) return ::testing::AssertionFailure() << "did not wait for the answer";
        Play(approval);
        tw->RunFrames(2);
        if (SceneManager::LockControls()) return ::testing::AssertionFailure() << "the answer did not release the controls";
        return ::testing::AssertionSuccess();
    }
    // The confirmation shown now with its title, answered by a click on one of its buttons.
    ::testing::AssertionResult Confirms(const std::string& titleKey, const char* button) {
        if (!tw->RunUntil([] { return ConfirmWindow::Instance && ConfirmWindow::Instance->ProcessState() == WindowProcessState::Shown; }, 120))
            return ::testing::AssertionFailure() << "no confirmation showed";
        GameObject* title = player->Find("UIRoot2D/Wexel_Camera/ConfirmWindow/AnimationContainer/ConfirmWindowTitle");
        const std::string shown = title ? title->GetComponent<engine::ui::Label>()->Text() : "<none>";
        if (shown != engine::ui::Localization::Get(titleKey))
            return ::testing::AssertionFailure() << "the confirmation reads \"" << shown << "\", not " << titleKey;
        if (auto r = ClickControl(std::string("UIRoot2D/Wexel_Camera/ConfirmWindow/AnimationContainer/Buttons/") + button); !r)
            return r;
        if (!tw->RunUntil([] { return !SceneManager::Instance->IsOpenWindow(); }, 120))
            return ::testing::AssertionFailure() << button << " did not close the confirmation";
        return ::testing::AssertionSuccess();
    }
    // A click through the player's input that reaches the control's click signal.
    ::testing::AssertionResult ClickControl(const std::string& path) {
        GameObject* go = player->Find(path);
        if (!go) return ::testing::AssertionFailure() << path << " is gone";
        auto* button = go->GetComponent<engine::ui::Button>();
        const bool listened = button->Clicked.Size() > 0 || dynamic_cast<engine::ui::Toggle*>(button);
        bool fired = false;
        engine::Ptr<engine::ui::Button> ref(button);
        const engine::Connection c = button->Clicked.Connect([&] { fired = true; });
        ::testing::AssertionResult clicked = player->Click(go);
        if (engine::ui::Button* b = ref.Get()) b->Clicked.Disconnect(c);
        clicked_.insert(InputDriver::PathOf(go));
        if (!clicked) return clicked;
        if (!fired) return ::testing::AssertionFailure() << path << ": its click signal did not fire";
        if (!listened) return ::testing::AssertionFailure() << path << ": nothing listens to its click";
        tw->RunFrames(3);
        return ::testing::AssertionSuccess();
    }

    std::set<std::string> clicked_;
};


using Check = std::function<::testing::AssertionResult(EveryHudControl&)>;

// A shell kind clicked is the kind fired next, and its toggle alone is on.
Check ShellChosen(int kind) {
    return [kind](EveryHudControl& t) -> ::testing::AssertionResult {
        if (t.B().currentBulletType != kind) return ::testing::AssertionFailure() << "the next shot is of kind " << t.B().currentBulletType;
        for (int k = 0; k < 3; ++k) {
            if (t.Shell(k)->Value() != (k == kind)) return ::testing::AssertionFailure() << "the toggle of kind " << k << " is " << t.Shell(k)->Value();
            // What the player sees: the checkmark of the chosen kind alone.
            GameObject* mark = t.Child(".../BattlefieldConsumePanel/.../Bullet_" + std::to_string(k) + "/Checkmark");
            auto* widget = mark ? mark->GetComponent<engine::ui::Widget>() : nullptr;
            const bool seen = widget && mark->ActiveInHierarchy() && widget->FinalAlpha() > 0.5f;
            if (seen != (k == kind)) return ::testing::AssertionFailure() << "the checkmark of kind " << k << (seen ? " shows" : " does not show");
        }
        return ::testing::AssertionSuccess();
    };
}
// A shell bought is asked for and, once approved, counted.
Check ShellBought(int kind) {
    return [kind](EveryHudControl& t) -> ::testing::AssertionResult {
        const std::string before = t.B().bulletsLbl[static_cast<size_t>(kind)]->Text();
        if (auto r = t.Asked("BuyOperation(" + std::to_string(kind) + ",1)", Response("BuyOperation", 0, {I(kind), I(1)})); !r) return r;
        const std::string after = t.B().bulletsLbl[static_cast<size_t>(kind)]->Text();
        if (after != std::to_string(std::stoi(before) + 1)) return ::testing::AssertionFailure() << "the count went from " << before << " to " << after;
        return ::testing::AssertionSuccess();
    };
}
// A consumable used is asked for and, once approved, its slot is spent.
Check ConsumeUsed(int slot, int consume) {
    return [slot, consume](EveryHudControl& t) -> ::testing::AssertionResult {
        if (auto r = t.Asked("UseConsume(" + std::to_string(consume) + ")", Response("UseConsume", 0, {I(consume), I(1)})); !r) return r;
        const std::string path = slot < 0 ? ".../PremiumConsumeBG/PremiumConsumeItem" : ".../ConsumeItem_" + std::to_string(slot);
        if (t.Enabled(path)) return ::testing::AssertionFailure() << "the spent slot can still be clicked";
        return ::testing::AssertionSuccess();
    };
}
// A shop item bought is asked for and, once approved, carries its checkmark.
Check ItemBought(int id) {
    return [id](EveryHudControl& t) -> ::testing::AssertionResult {
        if (auto r = t.Asked("BuyOperation(" + std::to_string(id) + ",1)", Response("BuyOperation", 0, {I(id), I(1)})); !r) return r;
        GameObject* mark = t.Child(".../ShopItem_" + std::to_string(id) + "/Checkmark");
        if (!mark || !mark->ActiveInHierarchy()) return ::testing::AssertionFailure() << "no checkmark";
        if (t.Enabled(".../ShopItem_" + std::to_string(id))) return ::testing::AssertionFailure() << "it can be bought again";
        return ::testing::AssertionSuccess();
    };
}

struct HudControl {
    std::string name;  // the end of its path
    Check answered;
};

// The HUD with the own tank alive, in the order of the clicks: the shell kinds switch away from
// the chosen one and back, and the turn ends last.
std::vector<HudControl> AliveHud() {
    std::vector<HudControl> out = {
        {"Slide/Bullet_2", ShellChosen(2)},
        {"Slide/Bullet_1", ShellChosen(1)},
        {"Slide/Bullet_0", ShellChosen(0)},
        {"Bullet_1/Add_bullet", ShellBought(1)},
        {"Bullet_2/Add_bullet", ShellBought(2)},
        {"Slide/ConsumeItem_0", ConsumeUsed(0, 7)},
        {"Slide/ConsumeItem_1", ConsumeUsed(1, 8)},
        {"Slide/ConsumeItem_2", ConsumeUsed(2, 9)},
        {"PremiumConsumeBG/PremiumConsumeItem", ConsumeUsed(-1, 1000)},
        {"Slide/SettingsBtn",
         [](EveryHudControl& t) -> ::testing::AssertionResult {
             if (!t.tw->RunUntil([] { return SettingsWindow::Instance && SettingsWindow::Instance->ProcessState() == WindowProcessState::Shown; }, 120))
                 return ::testing::AssertionFailure() << "the settings window did not open";
             if (auto r = t.ClickControl("UIRoot2D/.../SettingsWindow/AnimationContainer/CloseBtn"); !r) return r;
             if (!t.tw->RunUntil([] { return !SceneManager::Instance->IsOpenWindow(); }, 120))
                 return ::testing::AssertionFailure() << "its close button left it open";
             return ::testing::AssertionSuccess();
         }},
        {"Slide/ExitBtn",
         [](EveryHudControl& t) -> ::testing::AssertionResult {
             if (auto r = t.Confirms("ExitBattleTitle_Alive", "CancelBtn"); !r) return r;
             if (!t.server.calls.empty()) return ::testing::AssertionFailure() << "\"no\" still asked to leave: " << t.server.calls.front();
             return ::testing::AssertionSuccess();
         }},
        {"ConsoleWindow/ShowHideButton",
         [](EveryHudControl& t) -> ::testing::AssertionResult {
             // It opens at the fifth tap in quick succession, so that a player never opens it by chance.
             GameObject* panel = t.Child("UIRoot2D/ConsoleWindow/ConsolePanel");
             for (int tap = 2; tap <= 5; ++tap) {
                 if (panel && panel->ActiveInHierarchy()) return ::testing::AssertionFailure() << "the console opened at tap " << tap - 1;
                 if (auto r = t.ClickControl("UIRoot2D/ConsoleWindow/ShowHideButton"); !r) return r;
             }
             if (!panel || !panel->ActiveInHierarchy()) return ::testing::AssertionFailure() << "five taps did not open the console";
             if (auto r = t.ClickControl("UIRoot2D/ConsoleWindow/ConsolePanel/CloseButton"); !r) return r;
             if (panel->ActiveInHierarchy()) return ::testing::AssertionFailure() << "its close button left it open";
             return ::testing::AssertionSuccess();
         }},
    };
    for (int id = 100; id < 110; ++id) out.push_back({"ShopItems/ShopItem_" + std::to_string(id), ItemBought(id)});
    out.push_back({"Slide/EndRoundBtn", [](EveryHudControl& t) -> ::testing::AssertionResult {
                       if (t.server.calls != std::vector<std::string>{"EndTurn(1,1)"})
                           return ::testing::AssertionFailure() << "the turn was not ended";
                       if (t.Enabled(".../EndRoundBtn")) return ::testing::AssertionFailure() << "it can end the turn twice";
                       return ::testing::AssertionSuccess();
                   }});
    return out;
}

// Controls not clicked here, by the end of their path (or, ending in '/', everything below an
// object of that name), with the reason.
const std::map<std::string, std::string> kNotClicked = {
    {"PlayerInfoPanel/addTankLevel/addTankLevelBtn", "a tank's level is bought in the lobby; the battle hides it"},
    {"ExitBattlePanel/Background", "shown once the own tank is destroyed: TheWayOutAfterTheOwnTankIsDestroyedAnswers"},
    {"SettingsWindow/", "the settings window's own controls: the lobby's every-control walk clicks them"},
    {"ConsolePanel/PgUpButton", "the console's own controls: its tests scroll, copy and clear it"},
    {"ConsolePanel/PgDownButton", "the console's own controls: its tests scroll, copy and clear it"},
    {"ConsolePanel/CopyButton", "the console's own controls: its tests scroll, copy and clear it"},
    {"ConsolePanel/ClearButton", "the console's own controls: its tests scroll, copy and clear it"},
    {"BattleChat/OpenCloseChatChk", "the battle chat panel's own tests open its list with it (BattleChatPanel.*)"},
    {"BattleChat/CommandsBtn", "the battle chat panel's own tests open and close its command menu (BattleChatPanel.*)"},
};

bool EndsWith(const std::string& path, const std::string& end) {
    if (!end.empty() && end.back() == '/') return path.find("/" + end) != std::string::npos;
    return path.size() >= end.size() && path.compare(path.size() - end.size(), end.size(), end) == 0 &&
           (path.size() == end.size() || path[path.size() - end.size() - 1] == '/');
}

TEST_F(EveryHudControl, EveryControlOfTheHudAnswersAClick) {
    const std::vector<HudControl> table = AliveHud();
    std::vector<std::string> names;
    for (const HudControl& c : table) names.push_back(c.name);

    const std::vector<std::string> reachable = Reachable();
    std::vector<std::string> silent;
    int clicked = 0;
    for (const std::string& path : reachable) {
        const bool known = std::any_of(names.begin(), names.end(), [&](const std::string& n) { return EndsWith(path, n); });
        if (!known) silent.push_back(path + ": shown, but the table knows no answer for it");
    }
    for (size_t i = 0; i < table.size(); ++i) {
        auto at = std::find_if(reachable.begin(), reachable.end(), [&](const std::string& p) { return EndsWith(p, names[i]); });
        if (at == reachable.end()) {
            silent.push_back(names[i] + ": cannot be clicked: " + player->Locate(".../" + names[i]).message());
            continue;
        }
        server.calls.clear();
        ::testing::AssertionResult answer = ClickControl(*at);
        ++clicked;
        if (answer) answer = table[i].answered(*this);
        if (!answer) silent.push_back(*at + ": " + answer.message());
        tw->RunFrames(5);
    }
    // Whatever the walk did not click is listed with its reason, and what is listed exists.
    const std::vector<std::string> all = All();
    for (const std::string& path : all) {
        const bool listed = std::any_of(kNotClicked.begin(), kNotClicked.end(), [&](const auto& n) { return EndsWith(path, n.first); });
        if (!clicked_.count(path) && !listed && path.find("/ConfirmWindow/") == std::string::npos)
            silent.push_back(path + ": never clicked, and not listed with a reason");
    }
    for (const auto& [name, why] : kNotClicked)
        if (std::none_of(all.begin(), all.end(), [&](const std::string& p) { return EndsWith(p, name); }))
            silent.push_back(name + ": listed as not clicked (" + why + "), but it is gone");
    std::ostringstream report;
    for (const std::string& s : silent) report << "\n  " << s;
    EXPECT_TRUE(silent.empty()) << silent.size() << " of " << clicked << " controls did not answer:" << report.str();
    std::printf("HUD controls clicked: %d (and %zu in what they opened)\n", clicked, clicked_.size() - static_cast<size_t>(clicked));
}

// With the own tank destroyed the way out is a banner: a click on it asks whether to leave, and
// "yes" leaves; the rest of the screen stays the map's, so the player can drag it to watch on.
TEST_F(EveryHudControl, TheWayOutAfterTheOwnTankIsDestroyedAnswers) {
    B().SelfUnitInfo->SetProperty(ObjectProperty::Health, Value::Int32(0));
    tw->RunFrames(30);
    // The HUD's own buttons stay over it.
    for (const char* name : {"Slide/SettingsBtn", "Slide/ExitBtn"}) EXPECT_TRUE(player->Locate(".../" + std::string(name)));
    const glm::vec2 size = player->ScreenSize();
    RtsCamera& rig = *CameraScrolling::Instance->_rtsCamera;
    const glm::vec3 before = rig.LookAt;
    const glm::vec2 from(size.x * 0.5f, size.y * 0.6f);
    server.calls.clear();
    player->DragAt(from, from + glm::vec2(-160.f, -90.f), 6);
    tw->RunFrames(10);
    EXPECT_GT(glm::distance(rig.LookAt, before), 0.1f) << "the map did not follow the drag";
    player->ClickAt(from);
    tw->RunFrames(10);
    EXPECT_FALSE(ConfirmWindow::Instance && ConfirmWindow::Instance->ProcessState() == WindowProcessState::Shown)
        << "a click on the map asked to leave";
    EXPECT_TRUE(server.calls.empty());
    const std::string way = ".../BattlefieldScreen/ExitBattlePanel/Background";
    ASSERT_TRUE(player->Whole(player->Find(way)));
    ASSERT_TRUE(ClickControl(InputDriver::PathOf(player->Find(way))));
    EXPECT_TRUE(Confirms("ExitBattleTitle", "CancelBtn"));
    EXPECT_TRUE(server.calls.empty());
    ASSERT_TRUE(ClickControl(InputDriver::PathOf(player->Find(way))));
    EXPECT_TRUE(Confirms("ExitBattleTitle", "OkBtn"));
    EXPECT_EQ(server.calls, std::vector<std::string>{"LeaveCombat"});
}

}  // namespace
