// Every control a player can see, clicked as a person clicks it in a window: each visible and
// enabled button, toggle, tab and list entry of the lobby screen and of every window the lobby
// opens, against the local server emulator (a shop with tanks, mail with gifts, a hangar with
// cards). A control answers when its click signal fires and something listens to it. Controls
// that are meant not to answer, or not to be clicked here, are listed with their reasons; a
// listed control that no longer exists fails, and so does a window type the walk never reaches
// unless it is listed too.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/WindowBase.h"
#include "engine/ui/Button.h"
#include "lobby/TankInfoWindow.h"
#include "tests/lobby/LobbyFixture.h"

namespace {

using engine::GameObject;
using engine::testing::InputDriver;

// Controls not clicked, by the end of their path, with the reason.
const std::map<std::string, std::string> kNotClicked = {
    {"LobbyScreen/PlayBtn", "starts a fight: the scene changes (the whole-game test plays it)"},
    {"LobbyScreen/MenuPanel/Menu_exit", "leaves the lobby for the login: the scene changes (the login's tests)"},
    {"LobbyScreen/HangarBG/HangarPrevBtn", "disabled while the strip shows its first card"},
    {"LobbyScreen/PremiumTimerPanel/PremiumOn/PremiumOnBG",
     "shown only with premium; a new player has none (it opens the shop as PremiumOff does)"},
    {"FriendsPartyPanel/FriendsPanel/FriendPrevBtn", "disabled while the friends page shows its first page"},
};

// Every clickable control of the lobby screen, by name, with the window type it opens (None:
// it acts in the lobby itself). Each is a case of its own: its click, then every control of
// the window it opened.
struct LobbyControl {
    const char* name;
    WindowType opens;
};
const LobbyControl kLobbyControls[] = {
    {"Menu_daily", WindowType::CombatMissions}, {"Menu_shop", WindowType::Shop},
    {"Menu_talents", WindowType::Skills},       {"Menu_profile", WindowType::Profile},
    {"Menu_messages", WindowType::Post},        {"Menu_settings", WindowType::Settings},
    {"goldPanel", WindowType::Shop},            {"silverPanel", WindowType::Shop},
    {"PremiumOff", WindowType::Shop},           {"PremiumOnBG", WindowType::Shop},
    {"SpecialOfferBG", WindowType::SpecialOffer},
    {"ConsumeItem_0", WindowType::Consumes},    {"ConsumeItem_1", WindowType::Consumes},
    {"ConsumeItem_2", WindowType::Consumes},    {"HangarPrevBtn", WindowType::None},
    {"HangarNextBtn", WindowType::None},        {"ShowChatWindowBtn", WindowType::None},
    {"HangarItem", WindowType::None},           {"infoBtn", WindowType::TankInfo},
    {"offerBtn", WindowType::TankOffer},        {"PlayBtn", WindowType::None},
    {"Menu_exit", WindowType::None},
    // The friends and party panel: the page switch, the next page, a friend (his menu is a
    // pop-up, not a window on the stack).
    {"FriendsPartyChk", WindowType::None},      {"FriendNextBtn", WindowType::None},
    {"FriendInfo", WindowType::None},
};

// Window types no lobby control opens, with the reason.
const std::map<WindowType, std::string> kNotReached = {
    {WindowType::Confirm, "a dialog of other windows: clicked in the windows that ask"},
    {WindowType::CombatResult, "shown after a battle (the battle's own tests)"},
    {WindowType::ButtleMode, "shown by the play button's fight request"},
    {WindowType::Reward, "shown by a taken gift (the mail's tests)"},
    {WindowType::ContextMenu, "opened from a chat line, never on the window stack"},
    {WindowType::ChatSettings, "opened from the chat window"},
    {WindowType::BindAccount, "opened from the settings window"},
    {WindowType::PlayerProfile, "opened from a player's line in the chat or the leaders"},
    {WindowType::ChangeName, "opened from the settings window"},
    {WindowType::VideoReward, "needs a rewarded video offer"},
};

bool EndsWith(const std::string& path, const std::string& pattern) {
    // "A/.../B": the path holds A and ends with B.
    const size_t dots = pattern.find("/.../");
    if (dots == std::string::npos) return path.size() >= pattern.size() && path.compare(path.size() - pattern.size(), pattern.size(), pattern) == 0;
    const std::string head = pattern.substr(0, dots), tail = "/" + pattern.substr(dots + 5);
    return path.find("/" + head + "/") != std::string::npos && EndsWith(path, tail);
}

class EveryControl : public lobbytest::LobbyWorld {
protected:
    void SetUp() override {
        window = engine::testing::TestWorld::Window{1280, 720};
        LobbyWorld::SetUp();
    }

    // The buttons and toggles below root that a person could click now.
    std::vector<engine::Ptr<GameObject>> Controls(GameObject* root) const {
        std::vector<engine::Ptr<GameObject>> out;
        for (engine::ui::Button* b : root->GetComponentsInChildren<engine::ui::Button>()) {
            if (b->Enabled() && player->Locate(b->GetGameObject())) out.emplace_back(b->GetGameObject());
        }
        return out;
    }
    const std::string* NotClicked(const std::string& path) {
        for (const auto& [pattern, why] : kNotClicked) {
            if (EndsWith(path, pattern)) {
                used.insert(pattern);
                return &why;
            }
        }
        return nullptr;
    }
    void CloseEverything() {
        for (int round = 0; round < 5 && (SceneManager::Instance->IsOpenWindow() || TankInfoWindow::IsTankInfoShown()); ++round) {
            TankInfoWindow::Close(-1, true);
            for (WindowBase* w : SceneManager::Instance->OpenWindows()) w->Close(true);
            tw->RunFrames(10);
        }
        tw->RunUntil([] { return !SceneManager::LockControls(); }, 120);
    }
    // Clicks one control and notes whether it answered.
    void ClickAndCheck(GameObject* go) {
        const std::string path = InputDriver::PathOf(go);
        if (NotClicked(path)) return;
        auto* button = go->GetComponent<engine::ui::Button>();
        bool fired = false;
        const size_t listeners = button->Clicked.Size();
        const engine::Connection c = button->Clicked.Connect([&] { fired = true; });
        engine::Ptr<engine::ui::Button> ref(button);
        const ::testing::AssertionResult clickedOk = player->Click(go);
        if (engine::ui::Button* b = ref.Get()) b->Clicked.Disconnect(c);
        ++clicked;
        if (!clickedOk) {
            silent.push_back(path + ": " + clickedOk.message());
        } else if (!fired) {
            silent.push_back(path + ": its click signal did not fire");
        } else if (listeners == 0 && !dynamic_cast<engine::ui::Toggle*>(button)) {
            silent.push_back(path + ": nothing listens to its click");
        }
        tw->RunFrames(20);
        if (SceneManager::Instance)
            for (WindowBase* w : SceneManager::Instance->OpenWindows()) reached.insert(w->GetWindowType());
    }

    std::set<std::string> used;
    std::set<WindowType> reached;
    std::vector<std::string> silent;
    int clicked = 0;
};

TEST(EveryControlRegistry, EveryWindowTypeIsOpenedByALobbyControlOrListedWithItsReason) {
    for (int t = 1; t <= static_cast<int>(WindowType::TankOffer); ++t) {
        const auto type = static_cast<WindowType>(t);
        const bool opened = std::any_of(std::begin(kLobbyControls), std::end(kLobbyControls),
                                        [&](const LobbyControl& c) { return c.opens == type; });
        EXPECT_NE(opened, kNotReached.count(type) == 1) << WindowTypeName(type);
    }
}

class EveryLobbyControl : public EveryControl, public ::testing::WithParamInterface<LobbyControl> {};

TEST_P(EveryLobbyControl, AnswersAndSoDoesEveryControlOfTheWindowItOpens) {
    PlayAsNewGuest();
    tw->RunFrames(20);
    GameObject* screen = Lobby::Instance->LobbyScreen();
    const std::string name = GetParam().name;
    // The first of that name that can be clicked (the cards share their names).
    GameObject* opener = nullptr;
    for (engine::ui::Button* b : screen->GetComponentsInChildren<engine::ui::Button>(true))
        if (!opener && b->GetGameObject()->Name() == name && player->Locate(b->GetGameObject())) opener = b->GetGameObject();
    std::string openerPath = opener ? InputDriver::PathOf(opener) : name;
    if (!opener)
        for (engine::ui::Button* b : screen->GetComponentsInChildren<engine::ui::Button>(true))
            if (b->GetGameObject()->Name() == name) openerPath = InputDriver::PathOf(b->GetGameObject());
    if (NotClicked(openerPath)) return;
    ASSERT_NE(opener, nullptr) << name << " cannot be clicked: " << player->Locate(".../" + name).message();
    ClickAndCheck(opener);
    WindowBase* opened = nullptr;
    for (WindowBase* w : SceneManager::Instance->OpenWindows()) opened = w;
    if (TankInfoWindow::IsTankInfoShown()) opened = TankInfoWindow::Instance[0].Get();
    EXPECT_EQ(opened ? opened->GetWindowType() : WindowType::None, GetParam().opens);
    if (opened) {
        ASSERT_TRUE(tw->RunUntil([&] { return opened->IsShown(); }, 120));
        tw->RunFrames(10);
        const WindowType type = opened->GetWindowType();
        std::vector<std::string> inner;
        for (const auto& c : Controls(opened->GetGameObject())) inner.push_back(InputDriver::PathOf(c.Get()));
        for (const std::string& innerPath : inner) {
            GameObject* target = player->Find(innerPath);
            if (!target || !player->Locate(target) || !opened->IsShown()) {
                // Back to the window as it opened: close everything and click the opener again.
                CloseEverything();
                if (GameObject* o = player->Find(openerPath); o && player->Click(o)) tw->RunFrames(20);
                for (WindowBase* w : SceneManager::Instance->OpenWindows()) opened = w;
                if (TankInfoWindow::IsTankInfoShown()) opened = TankInfoWindow::Instance[0].Get();
                target = player->Find(innerPath);
            }
            // What the window shows depends on what was clicked before (a tab, a filter): a
            // control hidden in the window as it opens again is not one a person sees there.
            if (NotClicked(innerPath) || !target || !player->Locate(target)) continue;
            ClickAndCheck(target);
            for (WindowBase* w : SceneManager::Instance->OpenWindows())
                if (w->GetWindowType() != type) w->Close(true);
            tw->RunFrames(4);
        }
    }
    std::ostringstream report;
    for (const std::string& s : silent) report << "\n  " << s;
    EXPECT_TRUE(silent.empty()) << silent.size() << " of " << clicked << " controls did not answer:" << report.str();
    RecordProperty("controls_clicked", clicked);
    std::printf("controls clicked from %s: %d\n", name.c_str(), clicked);
}

INSTANTIATE_TEST_SUITE_P(Lobby, EveryLobbyControl, ::testing::ValuesIn(kLobbyControls),
                         [](const auto& info) { return std::string(info.param.name); });

// The lobby screen has no clickable control the table above leaves out, and the table names
// none that is gone.
TEST_F(EveryControl, TheTableNamesEveryControlOfTheLobbyScreen) {
    PlayAsNewGuest();
    tw->RunFrames(20);
    std::set<std::string> names, all;
    for (const auto& c : Controls(Lobby::Instance->LobbyScreen())) names.insert(c->Name());
    for (engine::ui::Button* b : Lobby::Instance->LobbyScreen()->GetComponentsInChildren<engine::ui::Button>(true))
        all.insert(b->GetGameObject()->Name());
    for (const std::string& n : names)
        EXPECT_TRUE(std::any_of(std::begin(kLobbyControls), std::end(kLobbyControls), [&](const LobbyControl& c) { return n == c.name; }))
            << "the lobby control '" << n << "' is not in the table";
    for (const LobbyControl& c : kLobbyControls) EXPECT_TRUE(all.count(c.name)) << "'" << c.name << "' is in the table but not on the screen";
}

}  // namespace
