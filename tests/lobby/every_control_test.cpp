// Every control a player can see, clicked as a person clicks it in a window: each visible and
// enabled button, toggle, tab and list entry of the lobby screen and of every window the lobby
// opens, against the local server emulator (a shop with tanks, mail with gifts, a hangar with
// cards). A control answers when its click signal fires and something listens to it. Controls
// that are meant not to answer, or not to be clicked here, are listed with their reasons; a
// listed control that no longer exists fails, and so does a window type the walk never reaches
// unless it is listed too.
#include <gtest/gtest.h>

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
    {"LobbyScreen/.../PlayBtn", "starts a fight: the scene changes (the whole-game test plays it)"},
};

// Window types the walk from the lobby does not open, with the reason.
const std::map<WindowType, std::string> kNotReached = {
    {WindowType::CombatResult, "shown after a battle (the battle's own tests)"},
    {WindowType::ContextMenu, "opened from a chat line, never on the window stack"},
    {WindowType::ChatSettings, "opened from the chat window"},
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

TEST_F(EveryControl, EveryVisibleControlOfTheLobbyAndItsWindowsAnswersAClick) {
    PlayAsNewGuest();
    tw->RunFrames(30);
    GameObject* screen = Lobby::Instance->LobbyScreen();
    std::vector<std::string> lobbyPaths;
    for (const auto& go : Controls(screen)) lobbyPaths.push_back(InputDriver::PathOf(go.Get()));
    ASSERT_FALSE(lobbyPaths.empty());

    for (const std::string& path : lobbyPaths) {
        CloseEverything();
        GameObject* go = player->Find(path);
        if (!go) {  // several cards share a name: take the first that can be clicked
            for (engine::ui::Button* b : screen->GetComponentsInChildren<engine::ui::Button>())
                if (InputDriver::PathOf(b->GetGameObject()) == path && player->Locate(b->GetGameObject())) go = b->GetGameObject();
        }
        if (!go) continue;
        ClickAndCheck(go);
        // A window it opened: every control of that window, each from the window as it opened.
        WindowBase* opened = nullptr;
        for (WindowBase* w : SceneManager::Instance->OpenWindows()) opened = w;
        if (!opened || !opened->IsShown()) continue;
        std::vector<std::string> inner;
        for (const auto& c : Controls(opened->GetGameObject())) inner.push_back(InputDriver::PathOf(c.Get()));
        const WindowType type = opened->GetWindowType();
        for (const std::string& innerPath : inner) {
            GameObject* target = player->Find(innerPath);
            if (!target || !player->Locate(target)) {
                // Reopen the window as the lobby control opens it, then look again.
                CloseEverything();
                if (GameObject* opener = player->Find(path); opener && player->Click(opener)) tw->RunFrames(30);
                target = player->Find(innerPath);
            }
            if (!target) continue;
            if (!player->Locate(target)) {
                if (!NotClicked(innerPath)) silent.push_back(innerPath + ": " + player->Locate(target).message());
                continue;
            }
            ClickAndCheck(target);
            // Whatever opened over the window is closed again.
            for (WindowBase* w : SceneManager::Instance->OpenWindows())
                if (w->GetWindowType() != type) w->Close(true);
            tw->RunFrames(10);
        }
    }
    CloseEverything();

    std::ostringstream report;
    for (const std::string& s : silent) report << "\n  " << s;
    EXPECT_TRUE(silent.empty()) << silent.size() << " of " << clicked << " controls did not answer:" << report.str();
    for (const auto& [pattern, why] : kNotClicked)
        EXPECT_TRUE(used.count(pattern)) << "'" << pattern << "' is listed (" << why << ") but no longer exists";
    for (int t = 1; t <= static_cast<int>(WindowType::TankOffer); ++t) {
        const auto type = static_cast<WindowType>(t);
        if (reached.count(type)) {
            EXPECT_FALSE(kNotReached.count(type)) << WindowTypeName(type) << " is reached now: take it off the list";
        } else {
            EXPECT_TRUE(kNotReached.count(type)) << "no control of the lobby opens " << WindowTypeName(type);
        }
    }
    RecordProperty("controls_clicked", clicked);
    std::printf("controls clicked: %d\n", clicked);
}

}  // namespace
