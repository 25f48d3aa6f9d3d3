#pragma once
// BattlefieldSettings: the per-map look and camera values of a battle scene. Each array holds one
// entry per team (index 0 and 1).
#include <array>

#include <glm/vec3.hpp>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

enum class BattlefieldType : int32_t {
    Default = 0,
    Desert = 1,
};

class BattlefieldSettings : public engine::Component {
public:
    ENGINE_TYPE_NAME(BattlefieldSettings)
    static engine::Ptr<BattlefieldSettings> Instance;

    BattlefieldType battlefieldType = BattlefieldType::Default;
    float cameraMaxDist = 32.f;
    float cameraStartTilt = 45.f;
    std::array<glm::vec3, 2> CameraLookAt{};
    std::array<glm::vec3, 2> CameraMinDistMinBounds{};
    std::array<glm::vec3, 2> CameraMinDistMaxBounds{};
    std::array<glm::vec3, 2> CameraMaxDistMinBounds{};
    std::array<glm::vec3, 2> CameraMaxDistMaxBounds{};

    void Deserialize(engine::content::Fields& fields) override;

protected:
    void Awake() override { Instance = this; }
};
