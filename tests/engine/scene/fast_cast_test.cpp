// FastCast remembers dynamic_cast's answers per class: it must give the same answer on the
// first cast and every later one, for classes whose base lies away from the object's start
// (a second base class), and keep doing so once it has seen many classes.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/FastCast.h"
#include "engine/scene/GameObject.h"
#include "engine/testing/TestWorld.h"

namespace {

using engine::Component;
using engine::FastCast;

// An interface some components also implement, as event handlers do.
class Handler {
public:
    virtual ~Handler() = default;
    virtual int Answer() const = 0;
};

class Plain : public Component {};
class Derived : public Plain {};
class WithHandler : public Component, public Handler {
public:
    int Answer() const override { return 42; }
    int padding[3] = {};  // keeps the Handler part away from the object's start
};
class DerivedWithHandler : public WithHandler {};

// Many classes, so that the table grows while it answers.
template <int N>
class Numbered : public Component {};

template <typename T>
void ExpectLikeDynamicCast(Component* c) {
    for (int round = 0; round < 3; ++round) EXPECT_EQ(FastCast<T>(c), dynamic_cast<T*>(c)) << round;
}

TEST(FastCast, AnswersAsDynamicCastDoesFirstAndLater) {
    engine::testing::TestWorld tw;
    engine::GameObject* go = tw.GetWorld().CreateGameObject("Caster");
    std::vector<Component*> objects = {go->AddComponent<Plain>(), go->AddComponent<Derived>(),
                                       go->AddComponent<WithHandler>(), go->AddComponent<DerivedWithHandler>()};
    [&]<size_t... N>(std::index_sequence<N...>) {
        (objects.push_back(go->AddComponent<Numbered<static_cast<int>(N)>>()), ...);
    }(std::make_index_sequence<70>{});
    for (size_t i = 0; i < objects.size(); ++i) {
        SCOPED_TRACE(i);
        ExpectLikeDynamicCast<Plain>(objects[i]);
        ExpectLikeDynamicCast<Derived>(objects[i]);
        ExpectLikeDynamicCast<WithHandler>(objects[i]);
        ExpectLikeDynamicCast<Handler>(objects[i]);
        ExpectLikeDynamicCast<Numbered<69>>(objects[i]);
    }
    // The handler part really is the one the object implements.
    Handler* h = FastCast<Handler>(objects[3]);
    ASSERT_NE(h, nullptr);
    EXPECT_NE(static_cast<void*>(h), static_cast<void*>(objects[3]));
    EXPECT_EQ(h->Answer(), 42);
    EXPECT_EQ(FastCast<Handler>(static_cast<Component*>(nullptr)), nullptr);
    // GetComponent goes through it and still skips what does not match.
    EXPECT_EQ(go->GetComponent<Handler>(), dynamic_cast<Handler*>(objects[2]));
    EXPECT_EQ(go->GetComponents<Handler>().size(), 2u);
    EXPECT_EQ(go->GetComponent<Numbered<7>>(), objects[4 + 7]);
}

}  // namespace
