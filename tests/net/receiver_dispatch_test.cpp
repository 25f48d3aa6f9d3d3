// What the handlers do with a message by scene: the warnings for a message in the wrong scene,
// the lobby's single property updates, the server's text notices and the answers that only
// release the control lock.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/Helper.h"
#include "core/SceneManager.h"
#include "engine/scene/GameObject.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/TestWorld.h"
#include "net/BaseObject.h"
#include "net/MainPlayer.h"
#include "net/ObjectInfo.h"
#include "net/PacketsReceiver.h"

namespace {

using engine::peer::Value;
using engine::testing::LogCapture;
using P = ObjectProperty;

// Keeps the warnings in log order and leaves out other levels, so a test can demand an exact
// number of them and still tolerate notes at info level.
std::vector<std::string> Warnings(const LogCapture& log) {
    std::vector<std::string> out;
    for (const auto& e : log.Entries()) {
        if (e.level == engine::log::Level::Warning) out.push_back(e.text);
    }
    return out;
}

// Calls handlers under a chosen game mode and compares the complete list of warnings. The
// arguments are empty, null or small numbers, because what is tested is the choice made by mode
// and not the work done with the data.
TEST(ReceiverDispatch, AMessageForAnotherSceneIsDroppedWithItsWarning) {
    engine::log::SetEchoToStderr(false);
    struct Case {
        const char* name;
        GameMode mode;
        std::function<void()> call;
        const char* warning;  // nullptr: dropped in silence, or handled
    };
    // The same message appears in a mode that warns and in one that does not: OnDestroy(12) warns
    // in the lobby and stays silent in battle, OnItemsList(nullptr) warns at login and stays
    // silent in battle. The expected texts are complete, including the mode name or the arguments
    // where the handler prints them.
    const Case cases[] = {
        {"create at login", GameMode::Login, [] { PacketsReceiver::OnCreate(ObjectType::Unit, {}, {}); },
         "PacketsReceiver.OnCreate - unknown behaviour for GameMode Login"},
        {"create in the lobby", GameMode::Lobby, [] { PacketsReceiver::OnCreate(ObjectType::Unit, {}, {}); }, nullptr},
        {"destroy in the lobby", GameMode::Lobby, [] { PacketsReceiver::OnDestroy(12); },
         "PacketsReceiver.OnDestroy - unknown behaviour for GameMode=Lobby guid=12"},
        {"destroy in battle", GameMode::Battlefield, [] { PacketsReceiver::OnDestroy(12); }, nullptr},
        {"update at login", GameMode::Login, [] { PacketsReceiver::OnPropertyUpdate(3, P::Health, Value::Int32(1)); },
         "PacketsReceiver.OnPropertyUpdate - unknown behaviour for GameMode Login"},
        {"battle constants in the lobby", GameMode::Lobby,
         [] { PacketsReceiver::OnBattlefieldConstants(nullptr, nullptr, 1, 0); },
         "PacketsReceiver.OnShopPrices - unknown behaviour"},
        {"battle purchase in the lobby", GameMode::Lobby, [] { PacketsReceiver::OnBuyOperationResult(0, 7, 2); },
         "PacketsReceiver.OnBuyOperationResult(code=0, id=7, count=2) - unknown behaviour"},
        {"battle items at login", GameMode::Login, [] { PacketsReceiver::OnItemsList(nullptr); },
         "PacketsReceiver.OnItemsList - unknown behaviour"},
        {"battle items in battle", GameMode::Battlefield, [] { PacketsReceiver::OnItemsList(nullptr); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneManager::gameMode = c.mode;
        LogCapture log;
        c.call();
        const std::vector<std::string> warnings = Warnings(log);
        if (c.warning) {
            // The count is asserted first because the next line reads element 0; it also catches a
            // handler that warns twice.
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_EQ(warnings[0], c.warning);
        } else {
            // The streamed text is evaluated only when the expectation fails, which means the
            // vector has an element, so front() is never called on an empty one.
            EXPECT_TRUE(warnings.empty()) << warnings.front();
        }
    }
}

// A scene framework with the player's own object and one other object of the lobby.
class LobbyObjects : public ::testing::Test {
protected:
    // The SceneManager component is created first because Add registers objects through
    // SceneManager::Instance. The mode is set last, so whatever the frame does, the test starts in
    // the lobby.
    void SetUp() override {
        engine::log::SetEchoToStderr(false);
        tw.GetWorld().CreateGameObject("SceneManager")->AddComponent<SceneManager>();
        tw.RunFrames(1);
        SceneManager::gameMode = GameMode::Lobby;
    }
    // Builds an object and registers it with the scene. The guid goes into the property bag before
    // the bag is attached and before AddObject, so the object is already identifiable when the
    // scene receives it. MainPlayer is returned as a BaseObject, which lets the tests treat both
    // kinds alike.
    BaseObject* Add(const char* name, int64_t guid, bool mainPlayer) {
        engine::GameObject* go = tw.GetWorld().CreateGameObject(name);
        BaseObject* object = mainPlayer ? go->AddComponent<MainPlayer>() : go->AddComponent<BaseObject>();
        auto bag = ObjectInfo::Create();
        bag->SetPropertySilent(P::Guid, Value::Int64(guid));
        object->SetObjectInfo(bag);
        SceneManager::Instance->AddObject(object);
        return object;
    }
    engine::testing::TestWorld tw;
};

TEST_F(LobbyObjects, ASinglePropertyUpdateReachesItsObjectOrIsReportedByName) {
    // Before the player's own object exists nothing is looked for.
    {
        LogCapture log;
        // An unknown guid gives no warning here, while the same situation with guid 77 below does.
        // The difference is that the player's own object has been added in between.
        PacketsReceiver::OnPropertyUpdate(99, P::Silver, Value::Int32(5));
        EXPECT_TRUE(Warnings(log).empty());
    }
    BaseObject* player = Add("MainPlayer", 40, true);
    BaseObject* other = Add("Other", 41, false);
    // Counting the callbacks shows that an update is announced to subscribers exactly once, which
    // reading the stored value alone could not prove.
    int silverCalls = 0;
    auto subscription = other->Info()->RegisterPropertyCallback(P::Silver, [&](auto&&...) { ++silverCalls; });

    LogCapture log;
    PacketsReceiver::OnPropertyUpdate(41, P::Silver, Value::Int32(250));
    EXPECT_EQ(other->Info()->GetProperty(P::Silver), Value::Int32(250));
    EXPECT_EQ(silverCalls, 1);
    // The player's own object is found by its guid in the same way as the other one: 41 went to
    // the other object, 40 goes to the player.
    PacketsReceiver::OnPropertyUpdate(40, P::Gold, Value::Int32(3));
    EXPECT_EQ(player->Info()->GetProperty(P::Gold), Value::Int32(3));
    EXPECT_TRUE(Warnings(log).empty());

    // No object has guid 77, so the value is stored nowhere and one warning names the guid, the
    // property and the value with its type.
    PacketsReceiver::OnPropertyUpdate(77, P::Gold, Value::Int32(9));
    ASSERT_EQ(Warnings(log).size(), 1u);
    EXPECT_EQ(Warnings(log)[0],
              "PacketsReceiver.OnPropertyUpdate GameMode=Lobby - guid=77 obj == null prop=Gold value=Int32(9)");
}

// Each of the two answers is tried in both scenes. The profile result releases the lock only in
// the lobby and the karma vote result only in battle, so an answer that arrives after a change of
// scene cannot free controls locked by the new one.
TEST_F(LobbyObjects, AnAnswerThatOnlyReleasesTheLockReleasesItInItsOwnScene) {
    struct Case {
        const char* name;
        GameMode mode;
        std::function<void()> answer;
        bool released;
    };
    const Case cases[] = {
        {"profile result in the lobby", GameMode::Lobby, [] { PacketsReceiver::OnProfileInfoResult(0, 5); }, true},
        {"profile result in battle", GameMode::Battlefield, [] { PacketsReceiver::OnProfileInfoResult(0, 5); }, false},
        {"karma vote result in battle", GameMode::Battlefield, [] { PacketsReceiver::OnKarmaVoteResult(0, 5, 1); },
         true},
        {"karma vote result in the lobby", GameMode::Lobby, [] { PacketsReceiver::OnKarmaVoteResult(0, 5, 1); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneManager::gameMode = c.mode;
        // The lock is taken again for each case because the previous one may have released it. The
        // assertion after it matters: if the lock had not been taken, the cases that expect a
        // release would pass without proving anything.
        SceneManager::SetLockControls(true);
        ASSERT_TRUE(SceneManager::LockControls());
        c.answer();
        EXPECT_EQ(SceneManager::LockControls(), !c.released);
    }
}

TEST(ReceiverDispatch, AServerTextIsShownInRedForFiveSeconds) {
    engine::log::SetEchoToStderr(false);
    const std::map<std::string, std::string> texts = {
        {"NotificationText_200", "Box of {0} for levels {1}"},
        {"NotificationText_7", "Seven: {0} and {1}"},
    };
    // Stands in for the translation tables: a known key gives its pattern, another key gives
    // nullopt. The lambda refers to the local map, so it must not stay installed after the test.
    Helper::SetLocalizer([&](std::string_view key) -> std::optional<std::string> {
        auto it = texts.find(std::string(key));
        return it == texts.end() ? std::nullopt : std::optional<std::string>(it->second);
    });
    struct Case {
        const char* name;
        engine::peer::Row row;
        std::string shown;
    };
    // The first field is the text id. Id 0 shows the second field as it is. Id 200 puts the second
    // field into {0} and the third into {1}, and a fourth turns the level into a range, so 3 and 7
    // give 3-7; with no further fields both places show 2. Id 7 fills the pattern with the
    // following fields in order.
    const Case cases[] = {
        {"a finished text", {Value::Int32(0), Value::String("Maintenance at noon")}, "Maintenance at noon"},
        {"200 with one level", {Value::Int32(200), Value::Int32(5), Value::Int32(3)}, "Box of 5 for levels 3"},
        {"200 with a range",
         {Value::Int32(200), Value::Int32(5), Value::Int32(3), Value::Int32(7)},
         "Box of 5 for levels 3-7"},
        {"200 alone", {Value::Int32(200)}, "Box of 2 for levels 2"},
        {"a text by its id", {Value::Int32(7), Value::String("a"), Value::Int32(12)}, "Seven: a and 12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The queue is static, so it is emptied to make front() the notification of this case.
        SceneManager::textNotificationsQueue.clear();
        PacketsReceiver::OnNotification(1, Value::MakeRow(c.row));
        ASSERT_EQ(SceneManager::textNotificationsQueue.size(), 1u);
        const NotificationTextRef& shown = SceneManager::textNotificationsQueue.front();
        // The red comes from the colour tag put before the text, which goes together with the
        // Custom theme checked below.
        EXPECT_EQ(shown->text, "[ff0000]" + c.shown);
        EXPECT_EQ(shown->visibleTime, 5.f);
        EXPECT_EQ(shown->color, TextColorTheme::Custom);
    }
    // The text builder on its own: id 0 has no text; a format index past the row leaves the
    // text unformatted.
    EXPECT_EQ(PacketsReceiver::getNotificationText({Value::Int32(0), Value::Int32(4)}, 1), "");
    // The row holds only the id, so there is nothing for {0} or {1} and the pattern comes back
    // with its placeholders.
    EXPECT_EQ(PacketsReceiver::getNotificationText({Value::Int32(7)}, 1), "Seven: {0} and {1}");
    // Removes the localizer while the map it refers to still exists.
    Helper::SetLocalizer(nullptr);
}

}  // namespace
