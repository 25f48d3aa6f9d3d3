#pragma once
#include <optional>
// A battle scene built in code for tests: the map service over a map drawn as text ('.' free,
// 'o' a Hole, '^' a Hill, ' ' a cell without a tile), its tiles under "Ground", the battle
// controller, and on request a flat terrain on the layer "Terrain", the overlay and the battle
// camera with its rig. The repository's content provides the templates.
#include <string>
#include <vector>

#include "battle/Battlefield.h"
#include "battle/CameraScrolling.h"
#include "battle/InputManager.h"
#include "battle/RtsCamera.h"
#include "battle/SelectionGrid.h"
#include "battle/hexmap/BattlefieldSettings.h"
#include "battle/hexmap/HexMapManager.h"
#include "battle/hexmap/Tile.h"
#include "core/SceneManager.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Transform.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/Collider.h"
#include "engine/scene3d/Terrain.h"
#include "engine/system/Application.h"
#include "engine/system/Log.h"
#include "engine/testing/TestWorld.h"
#include "net/BaseObject.h"

struct BattleOptions {
    float cellSize = 1.f;
    bool terrain = false;
    bool overlay = false;
    bool camera = false;
    bool sceneManager = false;  // the scene's hub, which the per-frame input needs
    bool hud = false;           // the battle HUD (its panels take the taps they cover)
    // Drawn in a window of this size, so that an InputDriver can play a person's input.
    std::optional<engine::testing::TestWorld::Window> window = std::nullopt;
};

class BattleFixture {
public:
    explicit BattleFixture(const std::vector<std::string>& rows, BattleOptions options = {})
        : tw(engine::testing::SourceContentDir(), options.window) {
        engine::log::SetEchoToStderr(false);
        SceneManager::gameMode = GameMode::Battlefield;
        engine::World& world = tw.GetWorld();
        const int32_t ysize = static_cast<int32_t>(rows.size());
        const int32_t xsize = rows.empty() ? 0 : static_cast<int32_t>(rows.front().size());
        HexagonMap shape(xsize, ysize, HexagonOrientation::Pointy, options.cellSize);
        engine::GameObject* ground = world.CreateGameObject("Ground");
        for (int32_t j = 0; j < ysize; ++j) {
            for (int32_t i = 0; i < xsize; ++i) {
                char c = rows[static_cast<size_t>(j)][static_cast<size_t>(i)];
                if (c == ' ') continue;
                engine::GameObject* go = world.CreateGameObject("Tile_" + std::to_string(i) + "_" + std::to_string(j), ground);
                go->GetTransform().SetPosition(shape.GetWorldPosition(glm::vec3(0.f), Point(i, j)));
                auto* tile = go->AddComponent<BattlefieldTile>();
                tile->obstacleType = c == 'o' ? GlobalObstacleType::Hole : c == '^' ? GlobalObstacleType::Hill
                                                                                     : GlobalObstacleType::None;
            }
        }
        if (options.terrain) {
            engine::GameObject* t = world.CreateGameObject("Terrain");
            t->SetActive(false);
            t->SetLayer(engine::Layers::NameToLayer("Terrain"));
            t->GetTransform().SetPosition({-5.f, 0.f, -shape.MapHeight() - 5.f});
            auto* terrain = t->AddComponent<engine::scene3d::Terrain>();
            terrain->sizeX = shape.MapWidth() + 10.f;
            terrain->sizeZ = shape.MapHeight() + 10.f;
            terrain->columns = 9;
            terrain->rows = 9;
            t->AddComponent<engine::scene3d::TerrainCollider>();
            t->SetActive(true);
        }
        engine::GameObject* b = world.CreateGameObject("Battlefield");
        b->SetActive(false);
        if (options.sceneManager) b->AddComponent<SceneManager>();
        map = b->AddComponent<HexMapManager>();
        map->Xsize = xsize;
        map->Ysize = ysize;
        map->cellSize = options.cellSize;
        settings = b->AddComponent<BattlefieldSettings>();
        battlefield = b->AddComponent<Battlefield>();
        battlefield->buildHUD = options.hud;
        if (options.overlay) overlay = b->AddComponent<SelectionGrid>();
        input = b->AddComponent<InputManager>();
        b->SetActive(true);
        if (options.camera) {
            engine::GameObject* c = world.CreateGameObject("BattlefieldMainCamera");
            c->SetActive(false);
            camera = c->AddComponent<engine::scene3d::Camera>();
            camera->main = true;
            camera->fieldOfView = 50.f;
            rig = c->AddComponent<RtsCamera>();
            scrolling = c->AddComponent<CameraScrolling>();
            c->SetActive(true);
        }
        if (!options.window) engine::Application::SetScreenSize(1280, 720);
        tw.RunFrames(1);
    }

    // A battle object of a kind in a cell, registered with the map service.
    BaseObject* Place(ObjectType type, Point cell, const std::string& name = "Object") {
        engine::GameObject* go = tw.GetWorld().CreateGameObject(name);
        auto* obj = go->AddComponent<TestObject>();
        obj->objType = type;
        map->AddObject(obj, cell);
        return obj;
    }

    class TestObject : public BaseObject {
    public:
        bool dead = false;
        bool IsDead() const override { return dead; }
    };

    engine::testing::TestWorld tw;
    HexMapManager* map = nullptr;
    BattlefieldSettings* settings = nullptr;
    Battlefield* battlefield = nullptr;
    SelectionGrid* overlay = nullptr;
    InputManager* input = nullptr;
    engine::scene3d::Camera* camera = nullptr;
    RtsCamera* rig = nullptr;
    CameraScrolling* scrolling = nullptr;
};

inline std::vector<std::string> OpenMap(int columns, int rows) {
    return std::vector<std::string>(static_cast<size_t>(rows), std::string(static_cast<size_t>(columns), '.'));
}
