/*
 * Plays the start of a battle into the client through its own decoder, then lets a test give
 * orders by cell and read back what the battlefield and its tiles show. Nothing is opened during
 * set-up: a test calls Open first, which creates the four units and empties the request list, and
 * then StartRound. The helpers that look up a unit or the own action points rely on Open having
 * run. The windowed class adds the terrain, the camera and the input driver for tests that click
 * on the screen.
 */
#pragma once
// A battle for the orders' tests: a 12 x 12 open map with the overlay, the HUD and a recording
// server; the opening puts the own tank at (3, 9), an ally at (5, 9) and two enemies at (4, 4)
// and (6, 4). The own tank can shoot 6 cells, fire 2 shots a round and drive 2 cells.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/Battlefield.h"
#include "battle/SelectionGrid.h"
#include "battle/Unit.h"
#include "battle/hexmap/Tile.h"
#include "core/Helper.h"
#include "core/SceneManager.h"
#include "engine/ui/Label.h"
#include "net/ClientManager.h"
#include "tests/battle/BattleFixture.h"
#include "tests/battle/BattleScript.h"
#include "tests/battle/RecordingServer.h"
#include "tests/battle/HudBattleTest.h"
#include "engine/testing/InputDriver.h"

namespace orders {

using namespace battlescript;
using Row = engine::peer::Row;
using Rows = std::vector<Row>;

constexpr int64_t kSelf = 501, kAlly = 502, kEnemy = 601, kEnemy2 = 602, kBattle = 9001;

inline Row Ints(std::initializer_list<int32_t> values) {
    Row row;
    for (int32_t v : values) row.push_back(Value::Int32(v));
    return row;
}

class OrdersTest : public HudBattleTest {
protected:

    SelectionGrid& Grid() { return *battle->overlay; }
    Unit* UnitOf(int64_t guid) { return B().unitByGuid(guid); }
    void Set(int64_t guid, ObjectProperty p, int32_t v) {
        UnitOf(guid)->Info()->SetProperty(p, Value::Int32(v));
    }

    // The first three numbers of `shells` are read without a check, so the list must hold at least
    // three; further ones are ignored.
    void Open(std::vector<int32_t> shells = {-1, 2, 3}) {
        Play(Event("CombatConstants", {Value::Null(), Value::Int32Array({3, 3, 1, 1}), L(kBattle), I(2)}));
        Play(Event("CreateSelf", {Point(3, 9), Tank(kSelf, "Me", 2, 1)}));
        Play(Event("CreateOther", {Point(5, 9), Tank(kAlly, "Friend", 3, 1)}));
        Play(Event("CreateOther", {Point(4, 4), Tank(kEnemy, "Foe", 1, 2)}));
        Play(Event("CreateOther", {Point(6, 4), Tank(kEnemy2, "Foe2", 3, 2)}));
        // Tank's property list carries no range, shots or speed, so they are set afterwards, on
        // units that the messages above have already created. The ally gets the same values as the
        // own tank.
        for (int64_t g : {kSelf, kAlly}) {
            Set(g, ObjectProperty::ShootRangeMod, 6);
            Set(g, ObjectProperty::TurnShots, 2);
            Set(g, ObjectProperty::SpeedMod, 2);
            Set(g, ObjectProperty::MinDamageMod, 20);
            Set(g, ObjectProperty::SplashShotRadius, 1);
        }
        Play(Event("ItemsList", {Value::MakeRowArray({Ints({shells[0], shells[1], shells[2]})})}));
        Run();
        // Cleared after the frame, so that requests sent while the battle opens do not show up in
        // what a test later compares.
        server.calls.clear();
    }
    void StartRound(int32_t round) {
        Play(Event("RoundStart", {I(30), I(round)}));
        Run();
    }
    // Goes straight to the battlefield's click handler with the first object in the cell, or null
    // for an empty cell, so it needs neither a window nor a camera.
    void Tap(Point cell) {
        std::vector<BaseObject*> objects = battle->map->GetObjectsByCellIndex(cell);
        B().OnBattlefieldClick(cell, objects.empty() ? nullptr : objects.front());
    }
    const Battlefield::ActionPoints& Own() { return B().actionPointsInfo[kSelf]; }
    // Looks the unit up without adding an entry; a unit that has none counts as zero arrows.
    size_t Arrows(int64_t guid) {
        auto it = B().battleArrowsInfo.find(guid);
        return it == B().battleArrowsInfo.end() ? 0 : it->second.size();
    }
    std::string OwnCount(Point cell) { return Counter(cell, "SelfAttackCountLbl"); }
    std::string OtherCount(Point cell) { return Counter(cell, "OtherAttackCountLbl"); }
    // Null for a cell without a tile, for a tile without the widget and for a widget that is
    // switched off, so HasCounter is true just for an active one.
    engine::GameObject* CounterWidget(Point cell) {
        Tile* tile = battle->map->GetTile(cell);
        engine::GameObject* go = tile ? Helper::FindChild(tile->GetGameObject(), "TileAttackInfo") : nullptr;
        return go && go->ActiveSelf() ? go : nullptr;
    }
    bool HasCounter(Point cell) { return CounterWidget(cell) != nullptr; }
    // A label that is not found reads "-", which a test can tell apart from a label whose text is
    // empty.
    std::string Counter(Point cell, const char* label) {
        engine::GameObject* lbl = Helper::FindChild(CounterWidget(cell), label);
        return lbl ? lbl->GetComponent<engine::ui::Label>()->Text() : "-";
    }

};

// The same battle in a window over a terrain under the battle camera, with a player's input.
class WindowedOrdersTest : public OrdersTest {
protected:
    BattleOptions Options() const override {
        BattleOptions options = OrdersTest::Options();
        options.terrain = true;
        options.camera = true;
        options.window = engine::testing::TestWorld::Window{1280, 720};
        return options;
    }
    void SetUp() override {
        // The base creates `battle`, whose world the driver is built on, so it has to run first.
        OrdersTest::SetUp();
        player = std::make_unique<engine::testing::InputDriver>(battle->tw);
    }
    // Projects the cell's world position through the battle camera and drops the depth. The result
    // holds for the camera's present placement; after a pan or zoom it must be asked for again.
    glm::vec2 ScreenOf(Point cell) const {
        return glm::vec2(battle->camera->WorldToScreenPoint(battle->map->GetPositionByCellIndex(cell)));
    }

    std::unique_ptr<engine::testing::InputDriver> player;
};

}  // namespace orders
