// Every scene and template under content/ is built and drawn in a test world, at both screen
// sizes the client is laid out for, with the text table loaded: a content error or warning of
// any of them fails, and so does a template that is neither built here nor listed as left out
// with its reason. A copy of the content with one misspelt component type shows the check
// fails where it must. Every registered component name makes a component of that type. Every
// window type has its registered window, whose template carries the window's class, and every
// window class in a template is a registered window; the exceptions are listed with reasons.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/SceneManager.h"
#include "core/WindowBase.h"
#include "core/WindowsQueue.h"
#include "emulator/ServerEmulator.h"
#include "engine/audio/AudioSystem.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/Resources.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/system/Application.h"
#include "engine/system/Log.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Widget.h"
#include "login/Login.h"
#include "net/ClientManager.h"

namespace {

namespace fs = std::filesystem;
using engine::testing::LogCapture;

// Templates that are not built on their own here, each with the reason.
const std::map<std::string, std::string>& LeftOut() {
    static const std::map<std::string, std::string> leftOut = {};
    return leftOut;
}

// Window types with no registered window, each with the reason.
const std::map<WindowType, std::string>& TypesWithoutWindow() {
    static const std::map<WindowType, std::string> types = {
        {WindowType::None, "the type of no window"},
        {WindowType::TankInfo, "its two cards are shown at once beside each other, never through the queue"},
    };
    return types;
}

// Window classes in templates that are no registered window, each with the reason.
const std::map<std::string, std::string>& WindowsOutsideTheQueue() {
    static const std::map<std::string, std::string> windows = {
        {"TankInfoWindow", "the cards of TankInfo requests, which never go through the queue"},
    };
    return windows;
}

// The component types of a template's objects, its root's first; the templates it names are
// not followed.
std::vector<std::string> ComponentTypes(const fs::path& contentRoot, const std::string& templatePath) {
    std::ifstream in(contentRoot / "templates" / (templatePath + ".json"));
    const nlohmann::json root = nlohmann::json::parse(in, nullptr, false);
    std::vector<std::string> types;
    std::vector<const nlohmann::json*> objects{&root};
    for (size_t i = 0; i < objects.size(); ++i) {
        const nlohmann::json& object = *objects[i];
        if (!object.is_object()) continue;
        for (const auto& component : object.value("components", nlohmann::json::array()))
            if (component.is_object() && component.value("type", nlohmann::json()).is_string())
                types.push_back(component["type"].get<std::string>());
        if (auto children = object.find("children"); children != object.end() && children->is_array())
            for (const auto& child : *children) objects.push_back(&child);
    }
    return types;
}

bool IsWindowClass(const std::string& type) {
    const std::unique_ptr<engine::Component> component = engine::content::ComponentRegistry::Create(type);
    return dynamic_cast<WindowBase*>(component.get()) != nullptr;
}

struct ScreenSize {
    int width;
    int height;
};
constexpr ScreenSize kSizes[] = {{1280, 720}, {1920, 1080}};

std::vector<std::string> TemplatePaths(const fs::path& contentRoot) {
    std::vector<std::string> paths;
    const fs::path dir = contentRoot / "templates";
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
        fs::path relative = fs::relative(entry.path(), dir);
        relative.replace_extension();
        paths.push_back(relative.generic_string());
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::vector<std::string> SceneNames(const fs::path& contentRoot) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(contentRoot / "scenes")) {
        if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The words of warning level and above that building one piece of content wrote.
std::vector<std::string> Complaints(const LogCapture& log) {
    std::vector<std::string> out;
    for (const auto& e : log.Entries()) {
        if (e.level == engine::log::Level::Warning || e.level == engine::log::Level::Error) out.push_back(e.text);
    }
    return out;
}

// A world as the executable runs it: the silent sound system, the text table, and a game
// server to connect to (the local emulator), so that no scene has a missing service to report.
struct World {
    std::unique_ptr<engine::testing::TestWorld> tw;
    std::unique_ptr<engine::audio::AudioSystem> audio;
};

World NewWorld(const fs::path& contentRoot, ScreenSize size) {
    engine::Application::SetScreenSize(size.width, size.height);
    World w;
    w.tw = std::make_unique<engine::testing::TestWorld>(contentRoot);
    w.audio = std::make_unique<engine::audio::AudioSystem>(w.tw->GetWorld());
    engine::ui::Localization::LoadFromContent(w.tw->GetContent());
    ServerEmulator::Install();
    Login::AddServer(ClientManager::EmulatorServer, "Local");
    return w;
}

// Builds the template under an interface root at one unit per pixel (or at the top when it is
// an interface root itself), runs its first frames and draws it.
std::vector<std::string> BuildTemplate(const fs::path& contentRoot, const std::string& path, ScreenSize size) {
    LogCapture log;
    World w = NewWorld(contentRoot, size);
    engine::testing::TestWorld* tw = w.tw.get();
    engine::GameObject* root = tw->GetWorld().CreateGameObject("UIRoot");
    root->AddComponent<engine::ui::UIRoot>()->SetScaling(engine::ui::UIRoot::Scaling::Pixel);
    tw->GetWorld().CreateGameObject("Camera", root)->AddComponent<engine::ui::EventSystem>();
    tw->RunFrames(1);
    engine::GameObject* built = engine::Instantiate(path, &root->GetTransform());
    if (!built) return {"'" + path + "' was not built"};
    tw->RunFrames(3);
    engine::ui::Canvas::BuildDrawList(tw->GetWorld(), size.width, size.height);
    return Complaints(log);
}

// A scene is entered as the player enters it: the boot and login scenes directly, as the first
// scene of the process; every other scene through the scene framework from the login scene, so
// that what the first scene brings up (sound, interface root) is there as it would be.
std::vector<std::string> BuildScene(const fs::path& contentRoot, const std::string& name, ScreenSize size) {
    LogCapture log;
    World w = NewWorld(contentRoot, size);
    engine::testing::TestWorld* tw = w.tw.get();
    if (name == "boot" || name == "login") {
        tw->LoadScene(name);
    } else {
        tw->LoadScene("login");
        tw->RunFrames(3);
        SceneManager::LoadLevel(name);
        if (!tw->RunUntil([&] { return tw->GetWorld().SceneName() == name; }, 600)) {
            return {"'" + name + "' was not entered from the login scene"};
        }
    }
    tw->RunFrames(5);
    engine::ui::Canvas::BuildDrawList(tw->GetWorld(), size.width, size.height);
    return Complaints(log);
}

// One piece of content at one size. Each runs as a test case of its own, so in a process of its
// own: the client's process-wide state starts fresh for every scene and template.
struct Piece {
    bool scene;
    std::string path;
    ScreenSize size;
};

std::vector<Piece> AllPieces() {
    const fs::path root = engine::testing::SourceContentDir();
    std::vector<Piece> pieces;
    for (ScreenSize size : kSizes) {
        for (const std::string& name : SceneNames(root)) pieces.push_back({true, name, size});
        for (const std::string& path : TemplatePaths(root)) {
            if (!LeftOut().count(path)) pieces.push_back({false, path, size});
        }
    }
    return pieces;
}

void PrintTo(const Piece& piece, std::ostream* out) {
    *out << (piece.scene ? "scene " : "template ") << piece.path << " at " << piece.size.width << "x"
         << piece.size.height;
}

std::string PieceName(const ::testing::TestParamInfo<Piece>& info) {
    std::string name = (info.param.scene ? "scene_" : "template_") + info.param.path + "_" +
                       std::to_string(info.param.size.width) + "x" + std::to_string(info.param.size.height);
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

class AllContent : public ::testing::Test {
protected:
    void SetUp() override { engine::log::SetEchoToStderr(false); }
    const fs::path root = engine::testing::SourceContentDir();
};

class EachPiece : public ::testing::TestWithParam<Piece> {
protected:
    void SetUp() override { engine::log::SetEchoToStderr(false); }
};

TEST_P(EachPiece, BuildsAndDrawsWithoutAWarning) {
    const Piece& piece = GetParam();
    const fs::path root = engine::testing::SourceContentDir();
    const std::vector<std::string> complaints =
        piece.scene ? BuildScene(root, piece.path, piece.size) : BuildTemplate(root, piece.path, piece.size);
    for (const std::string& complaint : complaints) ADD_FAILURE() << complaint;
}

INSTANTIATE_TEST_SUITE_P(Content, EachPiece, ::testing::ValuesIn(AllPieces()), PieceName);

TEST_F(AllContent, EveryTemplateLeftOutExistsAndSaysWhy) {
    const std::vector<std::string> paths = TemplatePaths(root);
    ASSERT_FALSE(paths.empty());
    for (const auto& [path, reason] : LeftOut()) {
        EXPECT_NE(std::find(paths.begin(), paths.end(), path), paths.end()) << "left out but not in content: " << path;
        EXPECT_FALSE(reason.empty()) << path;
    }
}

TEST_F(AllContent, EveryWindowTypeHasItsRegisteredWindowAndItsTemplate) {
    const std::vector<std::string> paths = TemplatePaths(root);
    const auto& registered = WindowsQueue::Registered();
    int types = 0;
    // The types are the values with a name, from None on.
    for (int v = 0; WindowTypeName(static_cast<WindowType>(v)) != std::to_string(v); ++v, ++types) {
        const auto type = static_cast<WindowType>(v);
        SCOPED_TRACE(WindowTypeName(type));
        const auto window = registered.find(type);
        if (const auto listed = TypesWithoutWindow().find(type); listed != TypesWithoutWindow().end()) {
            EXPECT_FALSE(listed->second.empty());
            EXPECT_EQ(window, registered.end()) << "listed without a window, but has one";
            continue;
        }
        EXPECT_TRUE(WindowsQueue::HasWindowClass(type)) << "the queue drops its requests";
        ASSERT_NE(window, registered.end()) << "no registered window";
        const WindowsQueue::Singleton& w = window->second;
        EXPECT_TRUE(w.get);
        EXPECT_TRUE(IsWindowClass(w.className)) << w.className;
        ASSERT_NE(std::find(paths.begin(), paths.end(), w.templatePath), paths.end()) << "no template " << w.templatePath;
        const std::vector<std::string> components = ComponentTypes(root, w.templatePath);
        EXPECT_NE(std::find(components.begin(), components.end(), w.className), components.end())
            << w.templatePath << " has no " << w.className;
    }
    EXPECT_EQ(registered.size() + TypesWithoutWindow().size(), static_cast<size_t>(types));
    for (const auto& [type, reason] : TypesWithoutWindow())
        EXPECT_LT(static_cast<int>(type), types) << "listed but no window type: " << static_cast<int>(type);
}

TEST_F(AllContent, EveryWindowClassInATemplateIsARegisteredWindowOfThatTemplate) {
    std::set<std::string> outsideSeen;
    for (const std::string& path : TemplatePaths(root)) {
        for (const std::string& type : ComponentTypes(root, path)) {
            if (!IsWindowClass(type)) continue;
            if (WindowsOutsideTheQueue().count(type)) {
                outsideSeen.insert(type);
                continue;
            }
            const auto& registered = WindowsQueue::Registered();
            const bool found = std::any_of(registered.begin(), registered.end(), [&](const auto& entry) {
                return entry.second.className == type && entry.second.templatePath == path;
            });
            EXPECT_TRUE(found) << path << ": " << type << " is no registered window of this template";
        }
    }
    for (const auto& [type, reason] : WindowsOutsideTheQueue()) {
        EXPECT_TRUE(outsideSeen.count(type)) << "listed outside the queue but in no template: " << type;
        EXPECT_FALSE(reason.empty()) << type;
    }
}

TEST_F(AllContent, AMisspeltComponentTypeIsReportedWithItsFile) {
    std::random_device rd;
    const fs::path copy = fs::temp_directory_path() / ("content_copy_" + std::to_string(rd()));
    fs::copy(root, copy, fs::copy_options::recursive);
    const fs::path file = copy / "templates/GUI/ConfirmWindow.json";
    std::string text;
    {
        std::ifstream in(file);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::string good = "\"ConfirmWindow\"";
    const size_t at = text.find("\"type\": " + good);
    ASSERT_NE(at, std::string::npos);
    text.replace(at + 8, good.size(), "\"ConfirmWindw\"");
    std::ofstream(file) << text;

    const std::vector<std::string> complaints = BuildTemplate(copy, "GUI/ConfirmWindow", kSizes[0]);
    fs::remove_all(copy);
    ASSERT_FALSE(complaints.empty());
    const bool named = std::any_of(complaints.begin(), complaints.end(), [](const std::string& c) {
        return c.find("ConfirmWindw") != std::string::npos && c.find("ConfirmWindow.json") != std::string::npos;
    });
    EXPECT_TRUE(named) << complaints.front();
}

TEST(ComponentRegistry, EveryRegisteredNameMakesAComponentOfThatType) {
    const std::vector<std::string> names = engine::content::ComponentRegistry::Names();
    ASSERT_GT(names.size(), 20u);
    for (const std::string& name : names) {
        std::unique_ptr<engine::Component> component = engine::content::ComponentRegistry::Create(name);
        ASSERT_NE(component, nullptr) << name;
        EXPECT_EQ(component->TypeName(), name);
    }
}

}  // namespace
