#pragma once
// A copy of the repository's scenes and interface templates in a temporary content folder, run
// by a TestWorld. The copy adds a plain text-effect template (a label) when the content has
// none, so that notification texts have something to show; a test may change templates first.
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "core/ConfirmWindow.h"
#include "core/SceneManager.h"
#include "core/WindowsQueue.h"
#include "engine/scene/GameObject.h"
#include "engine/system/Log.h"
#include "engine/testing/InputDriver.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/Label.h"

namespace frametest {

namespace fs = std::filesystem;

inline constexpr const char* kUiCamera = "UIRoot2D/Wexel_Camera";
inline constexpr const char* kDialog = "UIRoot2D/Wexel_Camera/ConfirmWindow";

class FrameworkScene : public ::testing::Test {
protected:
    fs::path dir;
    std::unique_ptr<engine::testing::TestWorld> tw;
    // Set before Start: the world then runs in a window (on SDL's offscreen driver) and
    // `player` plays a person's input into it.
    std::optional<engine::testing::TestWorld::Window> window;
    std::unique_ptr<engine::testing::InputDriver> player;

    void SetUp() override {
        engine::log::SetEchoToStderr(false);
        std::random_device rd;
        dir = fs::temp_directory_path() / ("frame_content_" + std::to_string(rd()) + std::to_string(rd()));
        const fs::path src = engine::testing::SourceContentDir();
        fs::create_directories(dir);
        fs::copy_file(src / "project.json", dir / "project.json");
        for (const char* sub : {"scenes", "templates", "skin", "localization"}) {
            if (fs::exists(src / sub)) fs::copy(src / sub, dir / sub, fs::copy_options::recursive);
        }
        if (!fs::exists(dir / "templates/GUI/TextEffect.json")) {
            Write("templates/GUI/TextEffect.json",
                  R"({"name": "TextEffect", "components": [{"type": "UILabel", "fields": {"size": [600, 60]}}]})");
        }
    }
    void TearDown() override {
        player.reset();
        tw.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    void Write(const std::string& relative, const std::string& text) {
        fs::create_directories((dir / relative).parent_path());
        std::ofstream(dir / relative) << text;
    }

    // Starts the world on a scene and runs its first frames.
    void Start(const std::string& scene) {
        player.reset();
        tw = window ? std::make_unique<engine::testing::TestWorld>(dir, *window)
                    : std::make_unique<engine::testing::TestWorld>(dir);
        if (window) player = std::make_unique<engine::testing::InputDriver>(*tw);
        Enter(scene);
    }
    // Loads a scene directly (as the loader's first scene does) and runs a frame after it.
    void Enter(const std::string& scene) {
        tw->LoadScene(scene);
        tw->RunFrames(1);
    }
    // Loads through the scene framework and waits for the new scene's manager.
    bool LoadLevel(const std::string& scene) {
        SceneManager* old = SceneManager::Instance.Get();
        SceneManager::LoadLevel(scene);
        return tw->RunUntil([&] {
            return tw->GetWorld().SceneName() == scene && SceneManager::Instance && SceneManager::Instance.Get() != old;
        }, 30);
    }

    ConfirmWindow* Dialog() const { return ConfirmWindow::Instance.Get(); }
    bool RunUntilShown(WindowBase* w) {
        return tw->RunUntil([w] { return w->ProcessState() == WindowProcessState::Shown; }, 120);
    }
    bool RunUntilHidden(WindowBase* w) {
        return tw->RunUntil([w] { return w->ProcessState() == WindowProcessState::Hiden; }, 120);
    }
    bool RunUntilNoWindow() {
        return tw->RunUntil([] { return !SceneManager::Instance->IsOpenWindow(); }, 120);
    }
    // The title on the dialog now.
    std::string DialogTitle() const {
        auto* go = tw->FindAny(std::string(kDialog) + "/AnimationContainer/ConfirmWindowTitle");
        return go ? go->GetComponent<engine::ui::Label>()->Text() : "<none>";
    }
    // The text on screen in the notification panel; "" when none.
    std::string ShownText() const {
        engine::GameObject* panel = SceneManager::textNotificationPanel.Get();
        if (!panel) return "<no panel>";
        for (auto* child : panel->GetTransform().Children()) {
            if (child->GetGameObject()->Name() == "TextEffect") {
                auto* label = child->GetGameObject()->GetComponentInChildren<engine::ui::Label>(true);
                return label ? label->Text() : "<no label>";
            }
        }
        return "";
    }
};

}  // namespace frametest
