/*
 * Runs HexMapManager inside a small test world, from reading tiles out of the scene to answering
 * questions about objects, areas, lines and paths. The tile tests build the scene by hand: tiles
 * go under a Ground object, the manager is configured while its object is inactive, and activating
 * it starts the registration. The other tests let BattleFixture build a map from rows of text and
 * then place objects on it. Objects, obstacles and logged errors are shared state within a test,
 * so the order of the calls matters there.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "battle/hexmap/MapManager.h"
#include "engine/scene/World.h"
#include "engine/testing/LogCapture.h"
#include "tests/battle/BattleFixture.h"

namespace {

using P = Point;
using engine::log::Level;

// Turns a list of cells into one string, so that a single comparison covers both the members and
// their order.
std::string Text(const std::vector<Point>& cells) {
    std::string s;
    for (const Point& p : cells) s += p.ToString();
    return s;
}

TEST(MapServiceTiles, RegistersTilesUnderGroundOnly) {
    struct Case {
        const char* name;
        bool withGround;
        std::vector<std::pair<Point, GlobalObstacleType>> tiles;  // in scene order
        Point cell;
        HexObstacleType expected;
        bool hasTile;
    };
    // Without a Ground parent no tile is registered. When two tiles share a cell, the later one in
    // the scene replaces the earlier, even if that means None over Hill, so the last tile decides
    // and not the strongest obstacle.
    const std::vector<Case> cases = {
        {"no Ground object", false, {{P(2, 2), GlobalObstacleType::Hill}}, P(2, 2), HexObstacleType::None, false},
        {"one tile", true, {{P(2, 2), GlobalObstacleType::Hole}}, P(2, 2), HexObstacleType::Hole, true},
        {"the later tile wins", true, {{P(1, 3), GlobalObstacleType::Hill}, {P(1, 3), GlobalObstacleType::None}}, P(1, 3),
         HexObstacleType::None, true},
        {"the later obstacle wins", true, {{P(1, 3), GlobalObstacleType::None}, {P(1, 3), GlobalObstacleType::Hill}},
         P(1, 3), HexObstacleType::Hill, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::testing::TestWorld tw(engine::testing::SourceContentDir());
        engine::World& world = tw.GetWorld();
        // Serves only as a ruler for placing tiles on cell centres. Its size and side must match
        // the manager's Xsize, Ysize and cellSize below, or the tiles would land in other cells.
        HexagonMap shape(5, 5, HexagonOrientation::Pointy, 1.f);
        engine::GameObject* parent = world.CreateGameObject(c.withGround ? "Ground" : "Scenery");
        std::vector<Tile*> tiles;
        for (const auto& [cell, type] : c.tiles) {
            engine::GameObject* go = world.CreateGameObject("T", parent);
            go->GetTransform().SetPosition(shape.GetWorldPosition(glm::vec3(0.f), cell));
            tiles.push_back(go->AddComponent<Tile>());
            tiles.back()->obstacleType = type;
        }
        engine::GameObject* b = world.CreateGameObject("Map");
        // Inactive while the component is added, because activation reads the sizes. They have to
        // be set between this line and SetActive(true).
        b->SetActive(false);
        auto* map = b->AddComponent<HexMapManager>();
        map->Xsize = 5;
        map->Ysize = 5;
        map->cellSize = 1.f;
        b->SetActive(true);
        // No frame has run yet: the tiles are registered during activation itself.
        EXPECT_EQ(map->GetObstacleType(c.cell), c.expected);
        EXPECT_EQ(map->CheckObstacle(c.cell), IsStaticObstacle(c.expected));
        EXPECT_EQ(map->GetTile(c.cell) != nullptr, c.hasTile);
        if (c.hasTile) {
            // The tile kept for a shared cell is the one created last, matching the obstacle type.
            EXPECT_EQ(map->GetTile(c.cell), tiles.back());
        }
        // A registered tile is told its cell even when a later tile has taken that cell over, so
        // the first tile is checked here. Without Ground it keeps Unspecified.
        EXPECT_EQ(tiles.front()->mapPosition, c.withGround ? c.cell : Point::Unspecified);
    }
}

TEST(MapServiceTiles, WarnsAboutATileOffTheMapAndBasesReachTheController) {
    engine::testing::LogCapture log;
    engine::testing::TestWorld tw(engine::testing::SourceContentDir());
    engine::World& world = tw.GetWorld();
    HexagonMap shape(4, 4, HexagonOrientation::Pointy, 1.f);
    engine::GameObject* ground = world.CreateGameObject("Ground");
    // Puts each tile under Ground, since tiles elsewhere are not picked up.
    auto add = [&](const char* name, glm::vec3 pos, BattlefieldTileSpawnType spawn) {
        engine::GameObject* go = world.CreateGameObject(name, ground);
        go->GetTransform().SetPosition(pos);
        go->AddComponent<BattlefieldTile>()->tileSpawnType = spawn;
    };
    // x = -3 is left of the first column, so this tile belongs to no cell and must cause the
    // warning.
    add("Far", {-3.f, 0.f, 1.f}, BattlefieldTileSpawnType::None);
    add("Base1", shape.GetWorldPosition(glm::vec3(0.f), P(1, 3)), BattlefieldTileSpawnType::BaseTeam1);
    add("Base2", shape.GetWorldPosition(glm::vec3(0.f), P(2, 0)), BattlefieldTileSpawnType::BaseTeam2);
    engine::GameObject* b = world.CreateGameObject("Battle");
    b->SetActive(false);
    auto* map = b->AddComponent<HexMapManager>();
    map->Xsize = 4;
    map->Ysize = 4;
    map->cellSize = 1.f;
    auto* battlefield = b->AddComponent<Battlefield>();
    b->SetActive(true);
    tw.RunFrames(1);
    // The text is matched literally, spaces included. maxI and maxJ are the last valid indices, 3
    // for a 4 x 4 map, not the counts.
    EXPECT_TRUE(log.Contains(Level::Warning,
                             "HexMapManager.AddAll tile Far (obstacleType=0 ) is out of map (maxI=3, maxJ=3). "
                             "pos=(-3.000, 0.000, 1.000)You should"));
    // The array starts at 0 while the teams start at 1: BaseTeam1 goes to index 0 and BaseTeam2 to
    // index 1.
    EXPECT_EQ(battlefield->basesPosition[0], P(1, 3));
    EXPECT_EQ(battlefield->basesPosition[1], P(2, 0));
}

TEST(MapService, WorldPlacementAndLesserQueries) {
    BattleFixture f(OpenMap(15, 15), {.cellSize = 0.165f});
    HexMapManager& m = *f.map;
    // Cells off the map get a fixed far position instead of an error value, so callers must
    // compare with it before using the result.
    EXPECT_EQ(m.GetPositionByCellIndex(Point::Unspecified), glm::vec3(-1000.f));
    EXPECT_EQ(m.GetPositionByCellIndex(P(15, 0)), glm::vec3(-1000.f));
    glm::vec3 c01 = m.GetPositionByCellIndex(P(0, 1));
    EXPECT_NEAR(c01.x, 0.285788f, 1e-5f);
    // Rows run towards negative z: row 1 has its centre at 0.165 + 0.2475 = 0.4125.
    EXPECT_NEAR(c01.z, -0.4125f, 1e-5f);
    EXPECT_EQ(m.GetCellIndexByPosition(c01 + glm::vec3(0.f, 7.f, 0.f)), P(0, 1));  // height is ignored
    EXPECT_EQ(m.GetCellIndexByPosition({-0.01f, 0.f, -0.2f}), Point::Unspecified);
    EXPECT_EQ(m.GetDepth(P(3, 4)), 5);
    // Straight up has no direction of its own on this grid, and the tie goes to the right.
    EXPECT_EQ(m.GetDirection(P(2, 4), P(2, 2)), GlobalDirection::UpRight);
    EXPECT_EQ(m.GetDirection(P(3, 3), P(1, 3)), GlobalDirection::Left);
    EXPECT_TRUE(m.GetObjectsZonesByCellIndex(P(3, 3)).empty());
    f.Place(ObjectType::Unit, P(3, 3));
    // Placing a unit does not create a zone, so the list stays empty.
    EXPECT_TRUE(m.GetObjectsZonesByCellIndex(P(3, 3)).empty());
}

TEST(MapService, AreasInScanOrder) {
    BattleFixture f(OpenMap(15, 15));
    HexMapManager& m = *f.map;
    // Radius 0 is the centre alone, and the last argument leaves the centre out, which makes the
    // next result empty.
    EXPECT_EQ(Text(m.GetAreaPoints(P(5, 5), 0, false)), "{X=5,Y=5}");
    EXPECT_TRUE(m.GetAreaPoints(P(5, 5), 0, true).empty());
    // The scan goes column by column and by row within a column, not round the centre. Row 5 is
    // odd, so its neighbours above and below are in columns 5 and 6, and column 4 adds only (4,5).
    EXPECT_EQ(Text(m.GetAreaPoints(P(5, 5), 1, false)),
              "{X=4,Y=5}{X=5,Y=4}{X=5,Y=5}{X=5,Y=6}{X=6,Y=4}{X=6,Y=5}{X=6,Y=6}");  // row 5 is shifted
    // A radius that comes from the server is bounded by the map: every other cell, once.
    EXPECT_EQ(m.GetAreaPoints(P(5, 5), INT32_MAX, true).size(), 224u);
    EXPECT_EQ(m.GetAreaPoints(Point::Unspecified, 3, false).size(), 0u);
}

TEST(MapService, BorderRingWithSideMasks) {
    BattleFixture f(OpenMap(15, 15));
    auto text = [&](Point c, int r) {
        std::string s;
        for (const auto& pair : f.map->GetBorderlineVertexes(c, r)) s += pair->ToString();
        return s;
    };
    // Radius 0 returns the centre with 255, a value outside the six-bit range that ring cells use.
    EXPECT_EQ(text(P(5, 5), 0), "[{X=5,Y=5} : 255]");
    // Each mask has one bit per corner, and the two corners that touch the centre are cleared.
    // (4,4), left of the centre, has 57 = 111001 with bits 1 and 2 clear; (6,4), on the right, has
    // 15 = 001111 with bits 4 and 5 clear.
    EXPECT_EQ(text(P(5, 4), 1), "[{X=4,Y=3} : 51][{X=4,Y=4} : 57][{X=4,Y=5} : 60][{X=5,Y=3} : 39][{X=5,Y=5} : 30]"
                                "[{X=6,Y=4} : 15]");
    // Every cell of a ring of radius 3 keeps its outer corners: no mask is empty or whole.
    auto ring = f.map->GetBorderlineVertexes(P(7, 7), 3);
    // An uncut ring of radius n has 6 * n cells, so 18 here.
    EXPECT_EQ(ring.size(), 18u);
    for (const auto& pair : ring) {
        EXPECT_NE(pair->Second, 0);
        // 63 is all six bits set.
        EXPECT_NE(pair->Second, 63);
        // The mask stored in the ring must equal the one computed for that cell alone.
        EXPECT_EQ(f.map->GetOuterSidesMask(P(7, 7), pair->First), pair->Second);
    }
    // Cut by the map's edge: the missing cells are simply absent.
    EXPECT_EQ(f.map->GetBorderlineVertexes(P(0, 0), 1).size(), 2u);
}

TEST(MapService, MoveZone) {
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        std::vector<Point> living, dead, players;
        UnitMoveType move;
        int radius;
        std::string expected;
    };
    // The centre (2, 2) is an even row: its neighbours are (1,2) (1,3) (2,3) (3,2) (2,1) (1,1).
    const std::vector<P> ring = {P(1, 2), P(1, 3), P(2, 3), P(3, 2), P(2, 1), P(1, 1)};
    // The first four cases close the ring round the centre, so whatever lies beyond can be reached
    // only by passing through those objects. In the last one the text is read with the column as X
    // and the line as Y: holes at (1,1) and (1,2) and hills at (2,1) and (3,2) leave just (1,3)
    // and (2,3) free.
    const std::vector<Case> cases = {
        {"living units are passed, not entered", OpenMap(5, 5), ring, {}, {}, UnitMoveType::Ground, 2, ""},
        {"dead units stop a ground mover", OpenMap(5, 5), {}, ring, {}, UnitMoveType::Ground, 2, ""},
        {"dead units do not stop a flyer", OpenMap(5, 5), {}, ring, {}, UnitMoveType::Fly, 1, ""},
        {"players always stop", OpenMap(5, 5), {}, {}, ring, UnitMoveType::Fly, 2, ""},
        {"holes and hills", {".....", ".o^..", ".o.^.", ".....", "....."}, {}, {}, {}, UnitMoveType::Ground, 1,
         "{X=1,Y=3}{X=2,Y=3}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BattleFixture f(c.rows);
        for (const P& p : c.living) f.Place(ObjectType::Unit, p);
        // The unit is placed alive and marked dead afterwards, so the zone query must look at its
        // present state, not at the state it was placed in.
        for (const P& p : c.dead) static_cast<BattleFixture::TestObject*>(f.Place(ObjectType::Unit, p))->dead = true;
        for (const P& p : c.players) f.Place(ObjectType::Player, p);
        std::vector<Point> zone = f.map->GetAreaPoints(P(2, 2), c.radius, c.move, ObjectType::Unit);
        // The branch is chosen by the case's name, so renaming a case in the table means changing
        // it here too. These two branches do not use the expected string.
        if (std::string(c.name) == "living units are passed, not entered") {
            // Radius 2 reaches the twelve cells behind the ring and none of the ring itself.
            EXPECT_EQ(zone.size(), 12u);
            for (const P& p : ring) EXPECT_EQ(std::count(zone.begin(), zone.end(), p), 0);
        } else if (std::string(c.name) == "dead units do not stop a flyer") {
            // The flyer passes them but cannot end its move on a unit's cell.
            EXPECT_TRUE(zone.empty());
            // With radius 2 the flyer gets over the dead units to the twelve cells behind them,
            // which shows that radius 1 was empty because of where it may stop, not where it may
            // pass.
            EXPECT_EQ(f.map->GetAreaPoints(P(2, 2), 2, c.move, ObjectType::Unit).size(), 12u);
        } else {
            EXPECT_EQ(Text(zone), c.expected);
        }
        // The starting cell is not part of the zone in any case.
        EXPECT_EQ(std::count(zone.begin(), zone.end(), P(2, 2)), 0);
    }
}

TEST(MapService, ObstacleTestAndPlacement) {
    struct Case {
        ObjectType type;
        bool dead;
        bool blocksGround, blocksFly, placeable;
    };
    // Passing and placing are separate questions. A living unit lets both kinds of mover through
    // but still occupies its cell, a dead one stops ground movers only, and a map item does
    // neither, so its cell stays free for placement.
    const std::vector<Case> cases = {
        {ObjectType::Player, false, true, true, false},  {ObjectType::MainPlayer, false, true, true, false},
        {ObjectType::Unit, false, false, false, false},  {ObjectType::Unit, true, true, false, false},
        {ObjectType::MapItem, false, false, false, true},
    };
    for (const Case& c : cases) {
        // Combines both inputs in one number for the failure message: the last digit is the dead
        // flag, the rest the object type.
        SCOPED_TRACE(static_cast<int>(c.type) * 10 + c.dead);
        BattleFixture f(OpenMap(4, 4));
        static_cast<BattleFixture::TestObject*>(f.Place(c.type, P(1, 1)))->dead = c.dead;
        EXPECT_EQ(f.map->CheckObstacle(1, 1, UnitMoveType::Ground, ObjectType::Unit), c.blocksGround);
        EXPECT_EQ(f.map->CheckObstacle(1, 1, UnitMoveType::Fly, ObjectType::Unit), c.blocksFly);
        EXPECT_EQ(f.map->CanPlaceObjectToCell(1, 1), c.placeable);
        EXPECT_FALSE(f.map->CheckObstacle(P(1, 1)));  // objects are no static obstacle
    }
}

TEST(MapService, RegistrationErrorsChangeNothing) {
    engine::testing::LogCapture log;
    BattleFixture f({"....", ".o..", "....", "...."});
    HexMapManager& m = *f.map;
    BaseObject* a = f.Place(ObjectType::Unit, P(0, 0), "TankA");
    BaseObject* b = f.Place(ObjectType::Unit, P(2, 2), "TankB");
    ASSERT_EQ(m.GetObjectsByCellIndex(P(0, 0)).size(), 1u);

    // TankB already stands on (2,2). The refused call must leave it there, and the counts further
    // down rely on that.
    m.AddObject(b, P(1, 1));
    EXPECT_TRUE(log.Contains(Level::Error, "HexMapManager.AddObject: error, trying to place some object (TankB) to cell "
                                           "({X=1,Y=1}) already contains obstacle Hole."));
    m.AddObject(a, P(0, 0));
    EXPECT_TRUE(log.Contains(Level::Error, "to cell ({X=0,Y=0}) already contains this object"));
    // The fixture still returns the object when the manager refuses it, so its position can be
    // checked: it never got one.
    BaseObject* c = f.Place(ObjectType::Unit, P(0, 0), "TankC");
    EXPECT_TRUE(log.Contains(Level::Error, "some object (TankC) to cell ({X=0,Y=0}) contains incompatible object(s)"));
    EXPECT_EQ(c->MapPosition(), Point::Unspecified);

    m.MoveObject(a, P(0, 0));
    EXPECT_TRUE(log.Contains(Level::Error, "HexMapManager.MoveObject: error, trying to move some object (TankA) with "
                                           "position ({X=0,Y=0}) to the same cell"));
    m.MoveObject(a, P(1, 1));
    EXPECT_TRUE(log.Contains(Level::Error, "from ({X=0,Y=0}) to cell ({X=1,Y=1}) already contains obstacle (Hole)"));
    // A refused move leaves the object on its old cell; both failed moves above are covered by
    // this check.
    EXPECT_EQ(a->MapPosition(), P(0, 0));
    // Into a cell that holds another unit: allowed, there is no placement test.
    m.MoveObject(a, P(2, 2));
    EXPECT_EQ(a->MapPosition(), P(2, 2));
    EXPECT_EQ(m.GetObjectsByCellIndex(P(2, 2)).size(), 2u);
    EXPECT_TRUE(m.GetObjectsByCellIndex(P(0, 0)).empty());

    m.RemoveObject(a);
    // Cleared so that the next check can only be met by the second removal. The object keeps its
    // last position after being removed, which is why the error names (2,2).
    log.Clear();
    m.RemoveObject(a);
    EXPECT_TRUE(log.Contains(Level::Error, "HexMapManager.RemoveObject: error, trying to remove some object (TankA) with "
                                           "incorrect position ({X=2,Y=2})"));
    // TankB is left. TankC was never registered, so the count by type is also 1.
    EXPECT_EQ(m.GetObjectsByCellIndex(P(2, 2)).size(), 1u);
    EXPECT_EQ(m.GetObjectsByType(ObjectType::Unit).size(), 1u);

    m.AddObstacle(P(3, 3), HexObstacleType::Hill);
    // Here the first obstacle stays and the second is refused, unlike tiles read from the scene,
    // where the later one wins.
    m.AddObstacle(P(3, 3), HexObstacleType::Hole);
    EXPECT_TRUE(log.Contains(Level::Error, "HexMapManager.AddObstacle: error, trying to place some obstacle (type=Hole "
                                           "t=Hole) to cell {X=3,Y=3} already contains obstacle (type=Hill)"));
    EXPECT_EQ(m.GetObstacleType(P(3, 3)), HexObstacleType::Hill);
}

TEST(MapService, CellsOffTheMapAreRefusedWithAnError) {
    engine::testing::LogCapture log;
    BattleFixture f(OpenMap(4, 4));
    HexMapManager& m = *f.map;
    BaseObject* a = f.Place(ObjectType::Unit, P(1, 1), "TankA");
    // Created straight in the world and not through Place, so the manager does not know it yet.
    BaseObject* lost = f.tw.GetWorld().CreateGameObject("Lost")->AddComponent<BattleFixture::TestObject>();
    lost->objType = ObjectType::Unit;
    // Unspecified, then one column too far right, one too far left and one row too low, so that
    // both ends of the index range are tried.
    for (Point bad : {Point::Unspecified, P(4, 0), P(-1, 2), P(0, 4)}) {
        SCOPED_TRACE(bad.ToString());
        log.Clear();
        m.AddObject(lost, bad);
        m.MoveObject(a, bad);
        m.AddObstacle(bad, HexObstacleType::Hole);
        // The two overloads differ off the map: no static obstacle is reported there, but for
        // movement the cell counts as blocked, so a mover cannot leave the map.
        EXPECT_FALSE(m.CheckObstacle(bad));
        EXPECT_TRUE(m.CheckObstacle(bad.X, bad.Y, UnitMoveType::Ground, ObjectType::Unit));
        EXPECT_TRUE(m.GetObjectsByCellIndex(bad).empty());
        EXPECT_FALSE(m.CanPlaceObjectToCell(bad.X, bad.Y));
        // Written to the object directly, past the manager, so that RemoveObject is led to a cell
        // that does not exist.
        lost->SetMapPosition(bad);
        m.RemoveObject(lost);
        // One error for each of the eight manager calls in this round; the log was cleared at its
        // start. A new manager call in the loop changes this number.
        EXPECT_EQ(log.Count(Level::Error), 8u);
        EXPECT_TRUE(log.Contains(Level::Error, "is outside the map (4 x 4)"));
        EXPECT_EQ(a->MapPosition(), P(1, 1));
        EXPECT_EQ(m.GetObjectsByType(ObjectType::Unit).size(), 1u);
    }
}

TEST(MapService, PathsFollowTheObjectsOnTheMap) {
    BattleFixture f(OpenMap(7, 3));
    HexMapManager& m = *f.map;
    // The path is listed from the target back to the start, with both ends included.
    EXPECT_EQ(Text(m.GetPathCellIndex(P(0, 0), P(3, 0), UnitMoveType::Fly, ObjectType::Unit)),
              "{X=3,Y=0}{X=2,Y=0}{X=1,Y=0}{X=0,Y=0}");
    // A player standing on the kept path: the same question is searched again.
    f.Place(ObjectType::Player, P(2, 0));
    std::vector<Point> around = m.GetPathCellIndex(P(0, 0), P(3, 0), UnitMoveType::Fly, ObjectType::Unit);
    EXPECT_EQ(std::count(around.begin(), around.end(), P(2, 0)), 0);
    // The direct way has four cells. With (2,0) taken the path drops to row 1, for example (0,0),
    // (1,0), (1,1), (2,1), (3,0), which costs one more.
    EXPECT_EQ(around.size(), 5u);
    std::vector<glm::vec3> positions = m.GetPathPosition(P(0, 0), P(3, 0), UnitMoveType::Fly, ObjectType::Unit);
    ASSERT_EQ(positions.size(), around.size());
    // Positions come in the same order as the cells, so the first one is the target's.
    EXPECT_EQ(positions.front(), m.GetPositionByCellIndex(P(3, 0)));
    EXPECT_FALSE(m.CanPassToCell(P(0, 0), P(2, 0), UnitMoveType::Fly, ObjectType::Unit));
    // Towards a point beyond the player's cell: the farthest reachable cell of the line.
    EXPECT_EQ(m.GetNearestReachablePoint(P(0, 0), m.GetPositionByCellIndex(P(2, 0)), UnitMoveType::Fly,
                                         ObjectType::Unit),
              P(1, 0));
}

TEST(MapService, LookLines) {
    BattleFixture f({".......", "...o...", "......."});
    HexMapManager& m = *f.map;
    // The start is included, so length 2 gives three cells.
    EXPECT_EQ(Text(m.GetLookPoints(P(0, 0), GlobalDirection::Right, 2)), "{X=0,Y=0}{X=1,Y=0}{X=2,Y=0}");
    // The line is all or nothing: the hole at (3,1) lies on the way to (4,1), and the result is
    // empty, not cut short before it. The same holds below, where (5,0) plus 2 would be column 7
    // and the last column is 6.
    EXPECT_TRUE(m.GetLookPoints(P(0, 1), GlobalDirection::Right, 4).empty());  // meets the hole
    EXPECT_TRUE(m.GetLookPoints(P(5, 0), GlobalDirection::Right, 2).empty());  // leaves the map
    EXPECT_TRUE(m.GetLookPoints(P(0, 0), GlobalDirection::Right, -1).empty());
    EXPECT_TRUE(m.GetLookPoints(P(0, 0), GlobalDirection::Right, INT32_MAX).empty());
    // Rows are offset, so Up has to lean to one side: from even row 2 the step goes to (0,1), the
    // upper-right neighbour.
    EXPECT_EQ(Text(m.GetLookPoints(P(0, 2), GlobalDirection::Up, 1)), "{X=0,Y=2}{X=0,Y=1}");
}

TEST(MapService, InstancesReadNullOnceTheSceneIsGone) {
    BattleFixture f(OpenMap(3, 3));
    EXPECT_EQ(HexMapManager::Instance.Get(), f.map);
    // Both entry points refer to the same component. The cast converts the pointer to the
    // interface type so that the two can be compared.
    EXPECT_EQ(MapManager::Instance.Get(), static_cast<IMapManager*>(f.map));
    f.tw.GetWorld().Destroy(f.map->GetGameObject());
    // One frame is run after Destroy before the instances are read. Code that holds on to a
    // manager across a scene change has to read Instance again and expect null.
    f.tw.RunFrames(1);
    EXPECT_EQ(HexMapManager::Instance.Get(), nullptr);
    EXPECT_EQ(MapManager::Instance.Get(), nullptr);
}

}  // namespace
