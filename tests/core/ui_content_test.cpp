// The interface content of the client: the floating-text and console templates, built
// from the repository's content folder, and the English text table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "core/Spawner.h"
#include "core/ConsoleWindow.h"
#include "core/Helper.h"
#include "core/DebugConsole.h"
#include "engine/content/Resources.h"
#include "engine/input/Input.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/system/Application.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/InputDriver.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Label.h"
#include "engine/ui/Localization.h"
#include "engine/ui/TextInput.h"
#include "engine/ui/Widget.h"

using engine::GameObject;
using engine::testing::LogCapture;

namespace {

// A UI root at one unit per pixel with an event system.
GameObject* MakeUiRoot(engine::testing::TestWorld& tw) {
    engine::log::SetEchoToStderr(false);
    // Click paths in the console tests start with this name, as in
    // "UIRoot/ConsoleWindow/ShowHideButton", so renaming the object breaks them.
    GameObject* root = tw.GetWorld().CreateGameObject("UIRoot");
    root->AddComponent<engine::ui::UIRoot>()->SetScaling(engine::ui::UIRoot::Scaling::Pixel);
    tw.GetWorld().CreateGameObject("Camera", root)->AddComponent<engine::ui::EventSystem>();
    return root;
}

// The repository's content with a UI root.
class ContentUi : public ::testing::Test {
protected:
    // The root gets one frame to itself, so a test adds its template to a UI that has already run.
    void SetUp() override {
        root = MakeUiRoot(tw);
        tw.RunFrames(1);
    }
    // No window is given here, so tests on this fixture call the component's methods directly. The
    // world owns the object that root points to, and the pointer is good only as long as tw.
    engine::testing::TestWorld tw{engine::testing::SourceContentDir()};
    GameObject* root = nullptr;
};

// Searches at any depth below root. A missing object or a missing label gives a marker instead of
// a crash: asking for "Foo" returns "<no label Foo>", which then appears in the output of a failed
// comparison.
std::string LabelText(GameObject* root, const char* name) {
    engine::Transform* t = root->GetTransform().FindInDescendants(name);
    auto* label = t ? t->GetGameObject()->GetComponent<engine::ui::Label>() : nullptr;
    return label ? label->Text() : "<no label " + std::string(name) + ">";
}

}  // namespace

TEST_F(ContentUi, EveryInterfaceTemplateBuildsAndDrawsWithoutAWordInTheLog) {
    for (const char* path : {"GUI/TextEffect", "GUI/ConsoleWindow"}) {
        SCOPED_TRACE(path);
        // Created before the template is built and anew for each path, so messages from building
        // count as well as those from drawing, and each template answers only for its own.
        LogCapture log;
        GameObject* go = engine::Instantiate(path, &root->GetTransform());
        ASSERT_NE(go, nullptr);
        tw.RunFrames(2);
        // The console has this component, as a later test asserts. A template without one gets a
        // null pointer and skips the panel steps.
        DebugConsole* logger = go->GetComponent<DebugConsole>();
        if (logger) logger->OnShowHideConsole();  // draw the panel too
        tw.RunFrames(1);
        // The draw list is built directly for a 1280 by 720 area, which needs no window.
        auto list = engine::ui::Canvas::BuildDrawList(tw.GetWorld(), 1280, 720);
        if (logger) {
            EXPECT_GT(list.commands.size(), 10u);  // panel, fields, buttons and captions
        }
        // An entry of any severity fails the test. ADD_FAILURE does not return, so one run reports
        // all the entries under the traced path.
        for (const auto& e : log.Entries()) ADD_FAILURE() << e.text;
        // Removes the template and lets a frame pass, so the next draw list does not contain it.
        tw.GetWorld().Destroy(go);
        tw.RunFrames(1);
    }
}

// Follows one object through the pool: spawned, moved under the UI, given back, and spawned again
// as the same pointer.
TEST_F(ContentUi, TheFloatingTextIsPooledWithItsLabel) {
    GameObject* scene = tw.GetWorld().CreateGameObject("Scene");
    // The pool is reached through Spawner::Instance, so a Spawner has to be in the world before
    // the first Spawn.
    scene->AddComponent<Spawner>();
    LogCapture log;
    GameObject* first = Spawner::Spawn("GUI/TextEffect");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Name(), "TextEffect");
    EXPECT_TRUE(first->ActiveSelf());
    engine::Transform* label = first->GetTransform().Find("TextLabel");
    ASSERT_NE(label, nullptr);
    EXPECT_NE(label->GetGameObject()->GetComponent<engine::ui::Label>(), nullptr);

    // Moved out of the pool's reach first, so that the parent check below proves that
    // DestroyObject itself puts the object back under the cache root.
    first->GetTransform().SetParent(&root->GetTransform());
    // Despite its name the call keeps the object alive: it is switched off and reparented, which
    // is why first may still be used afterwards.
    Spawner::DestroyObject(first);
    EXPECT_FALSE(first->ActiveSelf());
    EXPECT_EQ(first->GetTransform().Parent(), &Spawner::Instance->CacheRoot()->GetTransform());
    EXPECT_EQ(Spawner::Spawn("GUI/TextEffect"), first);  // the first idle copy again
    EXPECT_EQ(log.Entries().size(), 0u);
}

// Notes every key the scene could read in each frame (as the battle reads Space and Escape).
class SceneKeys : public engine::Component {
public:
    // One entry per key and frame, so a key that goes down in one frame and up in the next appears
    // twice.
    std::vector<std::string> seen;

protected:
    void Update() override {
        // Starts at 1 to leave out the key code with value 0; Count is the bound and not a key.
        for (int k = 1; k < static_cast<int>(engine::KeyCode::Count); ++k) {
            const auto key = static_cast<engine::KeyCode>(k);
            // The three questions are joined into one condition because several can be true in the
            // same frame, and the key should still be noted once. GetKeyUp is needed to notice a
            // release whose press was kept from the scene.
            if (engine::Input::GetKeyDown(key) || engine::Input::GetKeyUp(key) || engine::Input::GetKey(key)) {
                seen.emplace_back(engine::KeyName(key));
            }
        }
    }
};

// The console in a window, played as a person plays it: taps, typing, Return.
class ConsoleUi : public ::testing::Test {
protected:
    void SetUp() override {
        root = MakeUiRoot(tw);
        // The listener sits on an object outside the UI root and reads Input as scene code does,
        // so it sees just what the UI lets through.
        scene = tw.GetWorld().CreateGameObject("Scene")->AddComponent<SceneKeys>();
        tw.RunFrames(1);
    }
    // A window of fixed size is needed here for the taps and for the optional screenshot.
    engine::testing::TestWorld tw{engine::testing::SourceContentDir(), engine::testing::TestWorld::Window{1280, 720}};
    // Built from tw and therefore declared after it: members are destroyed in reverse order, so
    // the driver goes before the world it drives.
    engine::testing::InputDriver player{tw};
    GameObject* root = nullptr;
    SceneKeys* scene = nullptr;
};

// One long session whose steps depend on each other: open the panel, receive a message, submit two
// commands, recall one, copy, clear, close, and toggle by key. A step moved elsewhere meets a
// different focus, history or panel state.
TEST_F(ConsoleUi, TheConsoleTemplateRunsTheConsoleWithItsWidgets) {
    GameObject* console = engine::Instantiate("GUI/ConsoleWindow", &root->GetTransform());
    ASSERT_NE(console, nullptr);
    DebugConsole* logger = console->GetComponent<DebugConsole>();
    ASSERT_NE(logger, nullptr);
    // Adds the flag to those already set, before the console's first frame.
    logger->loggerType = logger->loggerType | LoggerType::Console;
    GameObject* panel = console->GetTransform().Find("ConsolePanel")->GetGameObject();
    tw.RunFrames(1);
    // The panel starts hidden. ShowHideButton is its sibling and not its child, so it can be
    // tapped while the panel is off.
    EXPECT_FALSE(panel->ActiveSelf());
    // Five quick taps on the button outside the panel open it.
    for (int tap = 0; tap < 5; ++tap) ASSERT_TRUE(player.Click("UIRoot/ConsoleWindow/ShowHideButton"));
    tw.RunFrames(1);
    EXPECT_TRUE(panel->ActiveSelf());
    // The lines added before the widgets were bound are shown.
    EXPECT_NE(LabelText(console, "MessagesLabel").find("isDebugBuild="), std::string::npos);
    EXPECT_NE(LabelText(console, "MessagesLabel").find("PlatformInfo: "), std::string::npos);

    // The line reaches the label within the call, with no frame between. "pong" is stored with a
    // prefix and a colour tag, as "[00FF00][SERVER] pong[-]".
    logger->OnReceiveChatMsg("pong");
    EXPECT_NE(LabelText(console, "MessagesLabel").find("[00FF00][SERVER] pong[-]"), std::string::npos);
    // The lines are drawn over the panel's background, not under it.
    {
        // The list is in drawing order, so the position of a widget tells what covers what: the
        // larger index is drawn later and lies on top.
        const auto order = engine::ui::Canvas::SortedWidgets(tw.GetWorld());
        auto at = [&](const char* name) {
            engine::GameObject* go = console->GetTransform().FindInDescendants(name)->GetGameObject();
            return std::find(order.begin(), order.end(), go->GetComponent<engine::ui::Widget>()) - order.begin();
        };
        EXPECT_GT(at("MessagesLabel"), at("Background"));
    }
    // The picture is written only when the variable is set and not empty; a plain test run writes
    // no file. The extra frame draws the newest message before the capture.
    if (const char* dir = std::getenv("HEXTANKS_SCREENSHOT_DIR"); dir && *dir) {
        tw.RunFrames(1);
        tw.WindowBackend()->Capture().WritePng(std::string(dir) + "/console.png");
    }

    // A command typed into the input and submitted with Return enters the history; the input
    // is empty again for the next one, and none of the keys reached the scene, neither as it
    // went down nor as it came up.
    auto* input = console->GetTransform().Find("ConsolePanel/ConsoleInput")->GetGameObject()->GetComponent<engine::ui::TextInput>();
    ASSERT_TRUE(player.Click("UIRoot/ConsoleWindow/ConsolePanel/ConsoleInput"));
    // Emptied after the click, so that only keys pressed while the input has the focus are
    // counted.
    scene->seen.clear();
    player.Type("/help me");
    player.PressKey(engine::KeyCode::Return);
    // Further frames give a late key release the chance to reach the scene before the check.
    tw.RunFrames(2);
    EXPECT_EQ(logger->SubmitHistory(), (std::vector<std::string>{"/help me"}));
    EXPECT_EQ(input->Value(), "");
    // Typed without another click, which shows that the input keeps the focus after a submit.
    player.Type("*show_fps");
    player.PressKey(engine::KeyCode::Return);
    // Escape makes the input let go. It is pressed before the check on the scene's keys, so the
    // key that ends the focus must not leak either.
    player.PressKey(engine::KeyCode::Escape);
    tw.RunFrames(2);
    EXPECT_EQ(logger->SubmitHistory(), (std::vector<std::string>{"/help me", "*show_fps"}));
    // The streamed part runs only when the check fails, so front() is not called on an empty
    // vector.
    EXPECT_TRUE(scene->seen.empty()) << scene->seen.front();
    // The history still comes back with the arrows, which the input leaves to the console.
    ASSERT_TRUE(player.Click("UIRoot/ConsoleWindow/ConsolePanel/ConsoleInput"));
    // With "/help me" and "*show_fps" in the history, one press brings back the older entry and
    // not the one submitted last.
    player.PressKey(engine::KeyCode::UpArrow);
    EXPECT_EQ(input->Value(), "/help me");
    // Once the input has let go, the scene has its keys again.
    player.PressKey(engine::KeyCode::Escape);
    // Drops whatever was noted up to the moment the input let go, leaving Space as the only key to
    // count.
    scene->seen.clear();
    player.PressKey(engine::KeyCode::Space);
    // Two entries for one tap: the frame it went down and the frame it came up.
    EXPECT_EQ(scene->seen, (std::vector<std::string>{"Space", "Space"}));

    ASSERT_TRUE(player.Click("UIRoot/ConsoleWindow/ConsolePanel/CopyButton"));
    EXPECT_EQ(engine::Application::ClipboardText(), logger->TextArea().AllText());
    ASSERT_TRUE(player.Click("UIRoot/ConsoleWindow/ConsolePanel/ClearButton"));
    // Clearing empties the text and also sets the three counters back to 0, each keeping its
    // caption.
    EXPECT_EQ(LabelText(console, "MessagesLabel"), "");
    EXPECT_EQ(LabelText(console, "WarningsCounter"), "Warnings: 0");
    EXPECT_EQ(LabelText(console, "ErrorsCounter"), "Errors: 0");
    EXPECT_EQ(LabelText(console, "ExceptionsCounter"), "Exceptions: 0");

    ASSERT_TRUE(player.Click("UIRoot/ConsoleWindow/ConsolePanel/CloseButton"));
    EXPECT_FALSE(panel->ActiveSelf());
    // Scroll Lock shows it again, and hides it.
    player.PressKey(engine::KeyCode::ScrollLock);
    tw.RunFrames(1);
    EXPECT_TRUE(panel->ActiveSelf());
    player.PressKey(engine::KeyCode::ScrollLock);
    tw.RunFrames(1);
    EXPECT_FALSE(panel->ActiveSelf());
}

// Scroll value 1 is the bottom of the text. Paging up moves it by the visible share of all lines,
// and paging down returns it.
TEST_F(ContentUi, PageKeysScrollTheMessagesOnlyWhenThereAreLines) {
    GameObject* console = engine::Instantiate("GUI/ConsoleWindow", &root->GetTransform());
    DebugConsole* logger = console->GetComponent<DebugConsole>();
    logger->OnShowHideConsole();
    tw.RunFrames(1);
    // The console writes lines of its own at start. They are cleared so that paging is first tried
    // with no lines, where the value has to stay at 1, and so that the count below is exactly 100.
    logger->OnClearLog();
    logger->OnPgUpLog();
    EXPECT_FLOAT_EQ(logger->TextArea().ScrollValue(), 1.0f);
    for (int i = 0; i < 100; ++i) logger->AddConsoleMessage("line " + std::to_string(i));
    tw.RunFrames(1);
    IConsoleTextArea& area = logger->TextArea();
    ASSERT_GT(area.LineHeight(), 0.0f);
    // Visible lines divided by the 100 added ones. If the area were 400 high with lines of 20, 20
    // lines would fit, page would be 0.2, and one page up would go from 1.0 to 0.8. Changing the
    // loop's count means changing this divisor.
    float page = area.VisibleHeight() / area.LineHeight() / 100.0f;
    ASSERT_GT(page, 0.0f);
    logger->OnPgUpLog();
    EXPECT_NEAR(area.ScrollValue(), 1.0f - page, 1e-5);
    logger->OnPgDownLog();
    EXPECT_NEAR(area.ScrollValue(), 1.0f, 1e-5);
}

// Every key the log-in, the dialogs, the loaders and the helpers ask for, with the number of
// arguments its text is formatted with.
TEST(EnglishTexts, EveryKeyTheClientAsksForHasATextWithItsPlaceholders) {
    engine::log::SetEchoToStderr(false);
    engine::testing::TestWorld tw(engine::testing::SourceContentDir());
    // The text table is static, so texts loaded earlier in the process are dropped; otherwise they
    // could hide a key missing from the content.
    engine::ui::Localization::Clear();
    LogCapture log;
    ASSERT_TRUE(engine::ui::Localization::LoadFromContent(tw.GetContent()));
    EXPECT_EQ(log.Entries().size(), 0u);
    ASSERT_TRUE(engine::ui::Localization::SetLanguage("English"));

    struct Key {
        std::string key;
        // A count of n stands for the placeholders {0} to {n-1}, so 3 asks for {0}, {1} and {2}.
        int arguments;
    };
    std::vector<Key> keys = {
        {"GameTitle", 0}, {"DayShort", 0}, {"HourShort", 0}, {"BuyFor", 0}, {"guest", 0},
        {"EntranceLoginResultTitle", 0}, {"Login_LoginResultTitle", 0}, {"Login_Disconnect", 0},
        {"Login_ErrorConnecting", 0}, {"Login_OutOfDateTitle", 0}, {"Login_OutOfDateMsg", 0},
        {"Login_OtherPlatformUID", 3}, {"Login_ExitGame", 0}, {"Login_ExitGameAsk", 0},
        {"PlatformInit_CantInit", 1}, {"PlatformLogin_CantLogin", 2},
        {"PlatformLoginScreen_FirstLoginText", 0}, {"PlatformLoginScreen_Text", 0},
        {"AuthResult_PlatformInvalidData", 1}, {"AuthResult_PlatformInvalidData_NotExist", 2},
        {"AuthResult_Err", 0}, {"AuthResult_Err_1", 0}, {"AuthResult_Err_2", 0}, {"AuthResult_Err_3", 0},
        {"AuthResult_Err_4", 0}, {"AuthResult_Err_5", 0}, {"AuthResult_Err_11", 0}, {"AuthResult_Err_21", 0},
        {"AuthResult_Err_31", 0}, {"AuthResult_CreateAccAsk", 0}, {"CreateAccount_CreateAccount", 0},
        {"CreateAccount_Password2Err", 0}, {"CreateAccount_WrongName", 0},
        {"CreateAccount_OtherAccountExist", 2}, {"CreateAccountEmail_OtherAccountExist", 1},
        {"ForgotPassword_Title", 0}, {"ForgotPassword_RestoreAsk", 1}, {"ForgotPassword_RestoreResult_0", 0},
        {"ForgotPassword_RestoreResult_2", 0}, {"ForgotPassword_RestoreResult_3", 0},
    };
    for (int i = 1; i <= 10; ++i) keys.push_back({"LoadingTip_" + std::to_string(i), 0});
    // The key's ending comes from AccountSourceMemberName, so renaming a member there also changes
    // the key that the table must hold.
    for (AccountSource s : {AccountSource::Email, AccountSource::VKontakte, AccountSource::Odnoklassniki,
                            AccountSource::Facebook, AccountSource::Kongregate, AccountSource::Steam,
                            AccountSource::Google, AccountSource::Apple, AccountSource::Microsoft,
                            AccountSource::Guest}) {
        keys.push_back({"PlatformLoginName_" + AccountSourceMemberName(s), 0});
    }

    // Matches bare numbers in braces such as {0} or {12}. A placeholder with a format part, such
    // as {0:N}, does not match and would be reported as missing.
    const std::regex placeholder(R"(\{(\d+)\})");
    for (const Key& k : keys) {
        // Stops at the first missing key, since checking the text of a key that does not exist
        // would say nothing.
        ASSERT_TRUE(engine::ui::Localization::Exists(k.key)) << k.key;
        // Kept in a variable because the regex iterators below point into the string and need it
        // to stay alive.
        std::string text = engine::ui::Localization::Get(k.key);
        EXPECT_FALSE(text.empty()) << k.key;
        // A set, so a text may use the same placeholder twice and in any order.
        std::set<int> used;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), placeholder); it != std::sregex_iterator(); ++it) {
            used.insert(std::stoi((*it)[1]));
        }
        std::set<int> expected;
        for (int i = 0; i < k.arguments; ++i) expected.insert(i);
        // Equality catches both directions: with 2 arguments, a text holding only {0} fails, and
        // so does one holding {0}, {1} and {2}.
        EXPECT_EQ(used, expected) << k.key << ": " << text;
    }
}
