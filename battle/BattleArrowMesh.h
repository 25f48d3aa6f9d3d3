#pragma once
// BattleArrowMesh: the arched arrow drawn on the map for one planned order, from the unit's cell
// to the order's cell, on a pooled object ("BattleArrowMesh", or "BattleArrowAbilMesh" for an
// ability shot). The band rises in a half ellipse over the chord, widens from the head towards
// the unit and ends in a notched head at the target. The mesh is built once per order; the
// reveal then draws a growing range of its indices (the tail first, the head last) at 60
// triangles a second. Main thread only.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "core/Point.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace engine::scene3d {
class Mesh;
}

enum class BattleArrowType : int32_t { Attack = 0, LightingAttack = 1, HighExplosiveAttack = 2, Move = 3 };

class BattleArrowMesh : public engine::Component {
public:
    ENGINE_TYPE_NAME(BattleArrowMesh)

    // The shape's settings (lengths for a scale of 1; the templates may carry others).
    struct Settings {
        float arcHeight = 10.f;
        float arrowHeadLength = 4.f;
        float arrowHeadWingsLength = 6.f;
        float arrowArcStart = 4.65f;
        float arcStepAngle = 0.2f;
        float arrowHeadWingsOffset = 2.f;
        float arrowArcStartHalfWidth = 1.f;
        float arrowArcWidthAdd = 0.2f;
    };
    // The mesh of one arrow, in world positions.
    struct Geometry {
        std::vector<glm::vec3> positions;
        std::vector<glm::vec2> uvs;
        std::vector<int> indices;
        int bandPoints = 0;
    };
    static constexpr float uvSize = 0.5f;
    static const std::array<glm::vec2, 4> uvTextureOffset;
    static const std::array<float, 4> arrowTypeParams;
    static const std::array<glm::vec2, 15> arrowUVs;
    // Band points are bounded, whatever the settings: a step of zero or a huge arc never loops on.
    static constexpr int kMaxBandPoints = 512;

    // The arrow between two world points a and b (heights already on the ground), with the arc
    // height already scaled; reversedTilt when the end cell lies in a smaller column.
    static Geometry Build(glm::vec3 a, glm::vec3 b, bool reversedTilt, BattleArrowType type, float scale,
                          const Settings& settings);
    // The point of the upper half ellipse (x/r1)^2 + (y/r2)^2 = 1 at distance r3 from its tip (r1, 0).
    static glm::vec2 pointOnArc(float elipsR1, float elipsR2, float circleR3);

    // Null when either cell is Unspecified, when both are the same cell, or without a pool object.
    static BattleArrowMesh* Create(Point pStart, Point pEnd, BattleArrowType pType, int32_t pRoundNum, bool pAbil);
    void ShowArrow();
    void Destroy();
    // The indices the reveal draws now (for the look and its tests).
    size_t ShownIndices() const;
    bool Revealing() const { return revealing_; }

    Point startPt = Point::Unspecified;
    Point endPt = Point::Unspecified;
    int32_t roundNum = 0;
    BattleArrowType arrowMeshType = BattleArrowType::Attack;
    Settings settings;
    std::shared_ptr<engine::scene3d::Mesh> mesh;

    void Deserialize(engine::content::Fields& fields) override;

protected:
    void Awake() override;
    void Update() override;

private:
    void revealStep();
    int bandPoints_ = 0;
    bool revealing_ = false;
    double revealStart_ = 0;
};
