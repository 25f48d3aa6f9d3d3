/*
 * Checks the rules of a property bag, of the scene objects that read it and of the main player's
 * identity. The callback tests register listeners on an ObjectInfo, set properties and compare the
 * trace the listeners left, so the order of sets and registrations is part of the expected result.
 * Tests with scene objects run in a TestWorld and run a frame after a destroy before they expect
 * the object to be gone. The last test works on static state of MainPlayer and SceneManager, so
 * its steps build on one another.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/SceneManager.h"

#include "engine/scene/World.h"
#include "engine/system/Log.h"
#include "engine/testing/LogCapture.h"
#include "engine/testing/TestWorld.h"
#include "net/BaseObject.h"
#include "net/MainPlayer.h"
#include "net/ObjectInfo.h"
#include "net/Player.h"

using engine::peer::Value;
using P = ObjectProperty;

namespace {

// Every call a callback received, as text: "Name:<prev>".
struct Recorder {
    // Shared by the callbacks made from one recorder, so the entries show the order across tags as
    // well as the values.
    std::vector<std::string> calls;
    ObjectInfo::OnPropertyChangedCallBack Make(std::string tag) {
        // The lambda holds the recorder's address but its own copy of the tag, so the recorder
        // must stay in place for as long as the callback can still run.
        return [this, tag](ObjectProperty, const Value& prev, ObjectInfo&) { calls.push_back(tag + ":" + prev.ToString()); };
    }
};

class ServerObjectModel : public ::testing::Test {
protected:
    // Several tests provoke warnings on purpose and look at them through LogCapture instead of the
    // console.
    void SetUp() override { engine::log::SetEchoToStderr(false); }
};

TEST_F(ServerObjectModel, AbsentPropertiesReadAsZeroEmptyOrNull) {
    ObjectInfo bag;
    EXPECT_FALSE(bag.HasProperty(P::Health));
    // The untyped getter tells absent from zero: it gives a null value, while the typed getters
    // below fall back to the zero or empty value of their type.
    EXPECT_TRUE(bag.GetProperty(P::Health).IsNull());
    EXPECT_EQ(bag.GetIntProperty(P::Health), 0);
    EXPECT_EQ(bag.GetLongProperty(P::Guid), 0);
    EXPECT_EQ(bag.GetFloatProperty(P::Damage2HeavyCoef), 0.0f);
    EXPECT_EQ(bag.GetStringProperty(P::Name), "");
    EXPECT_EQ(bag.TemplateId(), 0);
}

TEST_F(ServerObjectModel, TypedGettersWidenNumbersAndRefuseOtherKinds) {
    struct Case {
        const char* name;
        Value stored;
        int32_t asInt;
        int64_t asLong;
        float asFloat;
        std::string asString;
        // Counts over the four typed getters. An int64 is readable as long and float, so only the
        // int and string getters warn, which makes 2; a float is readable by its own getter alone,
        // which makes 3.
        size_t warnings;  // getters that met a value they cannot read
    };
    // Widening goes one way. An Int64 of 1 << 40 is not cut down to an int but reads as 0, and a
    // Float of 1.5 is not truncated to 1. The float expectation for 1 << 40 can be exact because a
    // power of two in that range has an exact float form.
    const std::vector<Case> cases = {
        {"int32", Value::Int32(-7), -7, -7, -7.0f, "", 1},
        {"byte", Value::Byte(200), 200, 200, 200.0f, "", 1},
        {"int64", Value::Int64(int64_t{1} << 40), 0, int64_t{1} << 40, 1099511627776.0f, "", 2},
        {"float", Value::Float(1.5f), 0, 0, 1.5f, "", 3},
        {"string", Value::String("Tiger"), 0, 0, 0.0f, "Tiger", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, so the count starts from zero and covers this case's
        // getters only.
        engine::testing::LogCapture log;
        ObjectInfo bag;
        bag.SetProperty(P::Level, c.stored);
        EXPECT_EQ(bag.GetIntProperty(P::Level), c.asInt);
        EXPECT_EQ(bag.GetLongProperty(P::Level), c.asLong);
        EXPECT_EQ(bag.GetFloatProperty(P::Level), c.asFloat);
        EXPECT_EQ(bag.GetStringProperty(P::Level), c.asString);
        // The untyped getter gives back the stored value with its kind and adds nothing to the
        // warning count.
        EXPECT_EQ(bag.GetProperty(P::Level), c.stored);
        EXPECT_EQ(log.Count(engine::log::Level::Warning), c.warnings);
    }
}

TEST_F(ServerObjectModel, SetPropertyReportsThePreviousValueOnEverySet) {
    ObjectInfo bag;
    Recorder r;
    // The handle has to be kept in a variable: the registration ends with it, and a dropped result
    // would leave nothing to call.
    auto sub = bag.RegisterPropertyCallback(P::Silver, r.Make("a"));
    bag.SetProperty(P::Silver, Value::Int32(100));
    bag.SetProperty(P::Silver, Value::Int32(100));  // the same value still calls
    // Stores without calling. The 250 therefore shows up only as the previous value of the next
    // set.
    bag.SetPropertySilent(P::Silver, Value::Int32(250));
    bag.SetProperty(P::Silver, Value::Int32(300));
    // Four stores but three calls. The first reports Null because the property did not exist
    // before it.
    EXPECT_EQ(r.calls, (std::vector<std::string>{"a:Null", "a:Int32(100)", "a:Int32(250)"}));
    EXPECT_EQ(bag.GetIntProperty(P::Silver), 300);
}

TEST_F(ServerObjectModel, CallbacksRunInRegistrationOrderAndOnlyForTheirProperty) {
    ObjectInfo bag;
    // Set ahead of the registrations, so there is an old value that the immediate call could have
    // passed and does not.
    bag.SetPropertySilent(P::Gold, Value::Int32(5));
    Recorder r;
    auto first = bag.RegisterPropertyCallback(P::Gold, r.Make("first"));
    // callNow calls the new callback alone, with a null previous value though the bag holds one.
    auto second = bag.RegisterPropertyCallback(P::Gold, r.Make("second"), true);
    // Neither registered with an immediate call nor on the property set below, so "silver" must
    // not turn up in either list.
    auto other = bag.RegisterPropertyCallback(P::Silver, r.Make("silver"));
    EXPECT_EQ(r.calls, (std::vector<std::string>{"second:Null"}));
    r.calls.clear();
    bag.SetProperty(P::Gold, Value::Int32(6));
    EXPECT_EQ(r.calls, (std::vector<std::string>{"first:Int32(5)", "second:Int32(5)"}));
}

TEST_F(ServerObjectModel, ASubscriptionRemovesItsCallbackWhenItEnds) {
    ObjectInfo bag;
    Recorder r;
    auto kept = bag.RegisterPropertyCallback(P::Health, r.Make("kept"));
    {
        auto scoped = bag.RegisterPropertyCallback(P::Health, r.Make("scoped"));
        // Both registrations stand here; the closing brace ends the scoped one without an explicit
        // Reset.
        EXPECT_EQ(bag.CallbackCount(P::Health), 2u);
    }
    auto reset = bag.RegisterPropertyCallback(P::Health, r.Make("reset"));
    // Ends the registration at once, although the handle itself lives on to the end of the test.
    reset.Reset();
    EXPECT_FALSE(reset.Active());
    // A moved handle carries the registration; the moved-from one holds nothing.
    ObjectInfo::Subscription moved = std::move(kept);
    EXPECT_TRUE(moved.Active());
    EXPECT_FALSE(kept.Active());
    // Resetting the emptied handle must not reach the registration that moved with the other one.
    // The set below proves it: "kept" is still called.
    kept.Reset();

    bag.SetProperty(P::Health, Value::Int32(1));
    EXPECT_EQ(r.calls, (std::vector<std::string>{"kept:Null"}));
    EXPECT_EQ(bag.CallbackCount(P::Health), 1u);

    // Assigning over a handle ends what it held.
    moved = bag.RegisterPropertyCallback(P::Health, r.Make("new"));
    // The old "kept" callback has to be gone by now. Had the assignment leaked it, the count below
    // would be 2 instead of 1.
    bag.SetProperty(P::Health, Value::Int32(2));
    EXPECT_EQ(r.calls.back(), "new:Int32(1)");
    EXPECT_EQ(bag.CallbackCount(P::Health), 1u);
}

TEST_F(ServerObjectModel, ASubscriptionMayOutliveItsBag) {
    // Created as a shared bag so that the test can end the bag's life while the handle is still in
    // scope.
    auto bag = ObjectInfo::Create();
    auto sub = bag->RegisterPropertyCallback(P::Health, [](ObjectProperty, const Value&, ObjectInfo&) {});
    EXPECT_TRUE(sub.Active());
    bag.reset();
    EXPECT_FALSE(sub.Active());
    sub.Reset();  // no bag to reach: nothing happens
}

// A widget-like component that shows a bag's value.
class HealthView : public engine::Component {
public:
    // Starts at a value the test never sets, so a view that was not called cannot pass for an
    // updated one.
    int shown = -1;
    // Points at a counter in the test, because the view is destroyed before the final count is
    // read.
    int* calls = nullptr;
};

TEST_F(ServerObjectModel, AnOwnedCallbackStopsWithItsOwner) {
    engine::testing::TestWorld tw;
    auto bag = ObjectInfo::Create();
    int calls = 0;
    auto* view = tw.GetWorld().CreateGameObject("HealthBar")->AddComponent<HealthView>();
    view->calls = &calls;
    // The owner form leaves no handle to hold; the registration is tied to the view. That matters
    // because the lambda keeps a raw pointer to the view, which must not be followed once the view
    // is destroyed.
    bag->RegisterPropertyCallback(P::Health, view, [view](ObjectProperty, const Value&, ObjectInfo& info) {
        view->shown = info.GetIntProperty(P::Health);
        ++*view->calls;
    });
    bag->SetProperty(P::Health, Value::Int32(80));
    EXPECT_EQ(view->shown, 80);

    engine::Destroy(view->GetGameObject());
    tw.RunFrames(1);  // the view is gone now
    bag->SetProperty(P::Health, Value::Int32(60));
    // Still the one call from the set to 80; the set to 60 found no live owner.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(bag->CallbackCount(P::Health), 0u);

    // Without an owner nothing is registered.
    bag->RegisterPropertyCallback(P::Health, nullptr, [&](ObjectProperty, const Value&, ObjectInfo&) { ++calls; });
    bag->SetProperty(P::Health, Value::Int32(50));
    EXPECT_EQ(calls, 1);
}

TEST_F(ServerObjectModel, CallbacksThatChangeTheRegistrationsWhileRunning) {
    // One callback ends the next one's subscription and registers a new one; the ended one is not
    // called, the new one first runs on the next set.
    ObjectInfo bag;
    // Declared before the handles and so destroyed after them: the callbacks write into it until
    // their registrations end.
    Recorder r;
    ObjectInfo::Subscription second;
    ObjectInfo::Subscription added;
    auto first = bag.RegisterPropertyCallback(P::Flags, [&](ObjectProperty, const Value&, ObjectInfo& info) {
        r.calls.push_back("first");
        // Runs in the middle of a set, while "second" is next in line. The bag must not go on
        // calling from a list it fixed before the first callback.
        second.Reset();
        // The check keeps this to one registration. Without it the second set would replace the
        // handle again and "added" would not get its turn.
        if (!added.Active()) added = info.RegisterPropertyCallback(P::Flags, r.Make("added"));
    });
    second = bag.RegisterPropertyCallback(P::Flags, r.Make("second"));
    bag.SetProperty(P::Flags, Value::Int32(1));
    EXPECT_EQ(r.calls, (std::vector<std::string>{"first"}));
    bag.SetProperty(P::Flags, Value::Int32(2));
    // "added" reports Int32(1), the value stored by the set during which it was registered.
    EXPECT_EQ(r.calls, (std::vector<std::string>{"first", "first", "added:Int32(1)"}));

    // A callback that drops the last holder of the bag: the rest are not called with a dead bag.
    auto owned = ObjectInfo::Create();
    int after = 0;
    // The lambda refers to the test's own pointer, so resetting it destroys the bag while its
    // SetProperty is still on the stack.
    auto dropper = owned->RegisterPropertyCallback(P::State, [&](ObjectProperty, const Value&, ObjectInfo&) { owned.reset(); });
    auto later = owned->RegisterPropertyCallback(P::State, [&](ObjectProperty, const Value&, ObjectInfo&) { ++after; });
    owned->SetProperty(P::State, Value::Int32(3));
    EXPECT_EQ(after, 0);
}

TEST_F(ServerObjectModel, MaxIsNotAProperty) {
    engine::testing::LogCapture log;
    ObjectInfo bag;
    bag.SetProperty(P::Max, Value::Int32(1));
    bag.SetPropertySilent(P::Max, Value::Int32(1));
    EXPECT_FALSE(bag.HasProperty(P::Max));
    // One warning from each of the two setters: the silent form skips callbacks, not the check of
    // the key.
    EXPECT_EQ(log.Count(engine::log::Level::Warning), 2u);
}

// Fills in only the two properties that the tank order compares, class first and template id
// second.
ObjectInfoRef Tank(int cls, int templateId) {
    auto bag = ObjectInfo::Create();
    bag->SetPropertySilent(P::Class, Value::Int32(cls));
    bag->SetPropertySilent(P::TemplateId, Value::Int32(templateId));
    return bag;
}

TEST_F(ServerObjectModel, TheTankOrderIsClassThenTemplateAndAStrictWeakOrder) {
    auto light = Tank(1, 30);
    auto lightTwin = Tank(1, 30);
    auto lightLater = Tank(1, 31);
    auto heavy = Tank(3, 2);
    struct Case {
        const char* name;
        ObjectInfoRef left, right;
        int expected;
    };
    // The results are exact, not just signed. In the "larger class" row heavy is (3, 2) and
    // lightLater is (1, 31): 3 > 1 decides, although 2 < 31. A missing bag comes before a present
    // one.
    const std::vector<Case> cases = {
        {"same bag", light, light, 0},
        {"both missing", nullptr, nullptr, 0},
        {"left missing", nullptr, light, -1},
        {"right missing", light, nullptr, 1},
        {"smaller class", light, heavy, -1},
        {"larger class beats template id", heavy, lightLater, 1},
        {"smaller template", light, lightLater, -1},
        {"equal class and template", light, lightTwin, 0},
        {"equal class and template, swapped", lightTwin, light, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ObjectInfo::CompareTank(c.left, c.right), c.expected);
    }

    // The properties sorting relies on, over every pair and triple of a hangar with duplicates.
    std::vector<ObjectInfoRef> hangar = {heavy, light, nullptr, lightLater, lightTwin, Tank(2, 5), Tank(1, 30)};
    for (const auto& a : hangar) {
        EXPECT_EQ(ObjectInfo::CompareTank(a, a), 0);
        for (const auto& b : hangar) {
            // Swapping the arguments must flip the sign. This also covers the null entry and the
            // three bags that are all (1, 30).
            EXPECT_EQ(ObjectInfo::CompareTank(a, b), -ObjectInfo::CompareTank(b, a));
            for (const auto& c : hangar) {
                // Transitivity: if a comes before b and b before c, then a comes before c.
                // std::stable_sort depends on this and has undefined behaviour with an ordering
                // that breaks it.
                if (ObjectInfo::CompareTank(a, b) < 0 && ObjectInfo::CompareTank(b, c) < 0) {
                    EXPECT_LT(ObjectInfo::CompareTank(a, c), 0);
                }
            }
        }
    }
    std::stable_sort(hangar.begin(), hangar.end(), ObjectInfo::TankOrder{});
    std::vector<std::pair<int, int>> order;
    for (const auto& t : hangar) {
        // The null entry is written as (-1, -1) so that its place in the sorted list can be
        // compared too.
        order.emplace_back(t ? t->GetIntProperty(P::Class) : -1, t ? t->TemplateId() : -1);
    }
    EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{-1, -1}, {1, 30}, {1, 30}, {1, 30}, {1, 31}, {2, 5}, {3, 2}}));
    // Equal tanks keep their order.
    EXPECT_EQ(hangar[1], light);
    EXPECT_EQ(hangar[2], lightTwin);
}

TEST_F(ServerObjectModel, ABaseObjectWithoutABag) {
    engine::testing::TestWorld tw;
    auto* object = tw.GetWorld().CreateGameObject("Box")->AddComponent<BaseObject>();
    EXPECT_EQ(object->GUID(), 0);
    EXPECT_EQ(object->TemplateId(), 0);
    EXPECT_EQ(object->Name(), "null");
    EXPECT_EQ(object->MapPosition(), Point::Unspecified);
    // One entry, not an empty list: an object with no position still reports the unspecified cell.
    EXPECT_EQ(object->MapPoints(), std::vector<Point>{Point::Unspecified});
    EXPECT_EQ(object->ToString(), "Type=Unknown GUID=0 MapPosition={X=-2147483648,Y=-2147483648} TemplateId=0");

    engine::testing::LogCapture log;
    // With no bag to store into, the update ends in a warning instead of a null access.
    object->OnPropertyUpdate(P::Health, Value::Int32(3));
    EXPECT_TRUE(log.Contains(engine::log::Level::Warning, "BaseObject.OnPropertyUpdate"));
}

TEST_F(ServerObjectModel, ABaseObjectReadsItsBagAndPassesUpdatesThrough) {
    engine::testing::TestWorld tw;
    auto* unit = tw.GetWorld().CreateGameObject("Unit")->AddComponent<Player>();
    auto bag = ObjectInfo::Create();
    // Larger than 32 bits can hold, so a Guid cut to an int on the way would show in the text
    // below.
    bag->SetPropertySilent(P::Guid, Value::Int64(9000000001));
    bag->SetPropertySilent(P::Name, Value::String("Ace"));
    bag->SetPropertySilent(P::TemplateId, Value::Int32(12));
    unit->SetObjectInfo(bag);
    unit->SetMapPosition(Point(3, 4));
    EXPECT_EQ(unit->ToString(), "Type=Player GUID=9000000001 MapPosition={X=3,Y=4} TemplateId=12");
    EXPECT_EQ(unit->Name(), "Ace");

    int seen = 0;
    auto sub = bag->RegisterPropertyCallback(P::Health, [&](ObjectProperty, const Value&, ObjectInfo& info) {
        seen = info.GetIntProperty(P::Health);
    });
    // The update goes through the calling setter of the bag, not the silent one, and the new value
    // is already stored when the callback reads it.
    unit->OnPropertyUpdate(P::Health, Value::Int32(42));
    EXPECT_EQ(seen, 42);

    // A tracking pointer, which reads as false once the object is destroyed; a raw pointer could
    // not be tested after that.
    engine::Ptr<engine::GameObject> go(unit->GetGameObject());
    unit->DestroyObject();
    tw.RunFrames(1);
    EXPECT_FALSE(go);
}

TEST_F(ServerObjectModel, TheMainPlayerIsKnownByItsObjectOutsideABattleAndByItsUnitInOne) {
    engine::testing::TestWorld tw;
    // The static getters must answer before any player or scene exists.
    EXPECT_EQ(MainPlayer::Guid(), 0);
    EXPECT_EQ(MainPlayer::MainPlayerInfo(), nullptr);
    engine::GameObject* framework = tw.GetWorld().CreateGameObject("SceneManager");
    framework->AddComponent<SceneManager>();

    auto* player = tw.GetWorld().CreateGameObject("MainPlayer")->AddComponent<MainPlayer>();
    EXPECT_EQ(MainPlayer::Instance.Get(), player);
    EXPECT_EQ(player->objType, ObjectType::MainPlayer);
    EXPECT_EQ(MainPlayer::Guid(), 0);  // no bag yet

    auto bag = ObjectInfo::Create();
    bag->SetPropertySilent(P::Guid, Value::Int64(77));
    player->SetObjectInfo(bag);
    EXPECT_EQ(MainPlayer::Guid(), 77);
    EXPECT_EQ(MainPlayer::MainPlayerInfo(), bag);

    // In a battle the own unit speaks for the player: its owner, not its own Guid.
    ObjectInfoRef unitBag;
    // Installing the source is what switches to battle mode. It refers to the local unitBag, so it
    // has to be cleared again before that variable goes away.
    MainPlayer::SetBattleSelfUnitSource([&] { return unitBag; });
    // The player's own bag still holds 77 here, but there is no falling back to it while a source
    // is set.
    EXPECT_EQ(MainPlayer::Guid(), 0);  // no unit yet
    unitBag = ObjectInfo::Create();
    unitBag->SetPropertySilent(P::Guid, Value::Int64(5001));
    unitBag->SetPropertySilent(P::OwnerGuid, Value::Int64(77));
    // 77 is the unit's OwnerGuid; its own Guid, 5001, would be the wrong answer.
    EXPECT_EQ(MainPlayer::Guid(), 77);
    EXPECT_EQ(MainPlayer::MainPlayerInfo(), unitBag);
    MainPlayer::SetBattleSelfUnitSource(nullptr);

    // Without a scene framework there is no scene the player is in.
    tw.GetWorld().Destroy(framework);
    tw.RunFrames(1);
    // The remaining checks mean something only if the framework is really gone, so the test stops
    // here otherwise.
    ASSERT_FALSE(SceneManager::Instance);
    // The player object and its bag are both alive at this point; the missing scene alone brings
    // the Guid to 0.
    EXPECT_EQ(MainPlayer::Guid(), 0);

    // The next scene destroys the object; Instance reads null and the identity is gone.
    tw.GetWorld().Destroy(player->GetGameObject());
    tw.RunFrames(1);
    EXPECT_FALSE(MainPlayer::Instance);
    EXPECT_EQ(MainPlayer::Guid(), 0);
}

}  // namespace
