/*
 * Builds the curved arrows drawn between two map cells for moves and attacks, and reveals them
 * gradually. Create spawns the object, fills in its cells, kind and arc height, and then calls
 * ShowArrow, which needs the mesh that Awake sets up. ShowArrow takes the ground heights of both
 * cells, has Build compute the geometry and loads it into the mesh shared with the renderer. From
 * then on Update calls revealStep, which widens the drawn range until the whole arrow shows. Build
 * and revealStep depend on one index order: band, tail, head.
 */
#include "battle/BattleArrowMesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/quaternion.hpp>

#include "battle/Battlefield.h"
#include "core/Spawner.h"
#include "battle/hexmap/HexMapManager.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "engine/scene3d/Mesh.h"
#include "engine/scene3d/MeshRenderer.h"
#include "engine/scene3d/Terrain.h"

ENGINE_COMPONENT(BattleArrowMesh)

const std::array<glm::vec2, 4> BattleArrowMesh::uvTextureOffset{
    glm::vec2(0.f, 0.f), glm::vec2(0.5f, 0.f), glm::vec2(0.f, 0.5f), glm::vec2(0.5f, 0.5f)};
// Arc height of each kind before scaling, indexed by the value of BattleArrowType, as
// uvTextureOffset is. Both tables must follow the order of the enum.
const std::array<float, 4> BattleArrowMesh::arrowTypeParams{10.f, 10.f, 10.f, 2.f};
// Entries 0 to 3 repeat along the band, 4 to 10 belong to the head and 11 to 14 to the tail. Build
// refers to them by number.
const std::array<glm::vec2, 15> BattleArrowMesh::arrowUVs{
    glm::vec2(0.f, 0.4f),   glm::vec2(0.5f, 0.4f),  glm::vec2(0.f, 0.4f),  glm::vec2(0.5f, 0.4f),
    glm::vec2(0.f, 0.5f),   glm::vec2(0.25f, 0.48f), glm::vec2(0.5f, 0.5f), glm::vec2(0.f, 0.4f),
    glm::vec2(0.5f, 0.4f),  glm::vec2(0.25f, 0.4f), glm::vec2(0.25f, 0.4f), glm::vec2(0.f, 0.01f),
    glm::vec2(0.5f, 0.01f), glm::vec2(0.f, 0.2f),   glm::vec2(0.5f, 0.2f)};

namespace {

const char* ArrowTypeName(BattleArrowType t) {
    switch (t) {
        case BattleArrowType::Attack: return "Attack";
        case BattleArrowType::LightingAttack: return "LightingAttack";
        case BattleArrowType::HighExplosiveAttack: return "HighExplosiveAttack";
        case BattleArrowType::Move: return "Move";
    }
    return "Attack";
}

// The picture of each kind, as a vertex colour (the arrow texture's four quarters).
glm::vec4 TypeColour(BattleArrowType t) {
    switch (t) {
        case BattleArrowType::Attack: return {0.95f, 0.35f, 0.25f, 0.8f};
        case BattleArrowType::LightingAttack: return {1.f, 0.9f, 0.35f, 0.8f};
        case BattleArrowType::HighExplosiveAttack: return {1.f, 0.55f, 0.15f, 0.8f};
        case BattleArrowType::Move: return {0.35f, 0.9f, 0.4f, 0.8f};
    }
    return glm::vec4(1.f);
}

// A vector of almost no length cannot be normalized, so it gives the identity rotation. This
// happens when one cell lies straight above the other and the horizontal part is zero.
glm::quat FromTo(glm::vec3 from, glm::vec3 to) {
    if (glm::length(from) < 1e-6f || glm::length(to) < 1e-6f) return glm::quat(1.f, 0.f, 0.f, 0.f);
    return glm::rotation(glm::normalize(from), glm::normalize(to));
}

}  // namespace

// Finds the point on the upper half of an ellipse with half-axes r1 and r2 that lies at straight
// distance r3 from its end (r1, 0). It intersects the ellipse with a circle around that end. For
// r1 = r2 = 10 and r3 = 2, c is 196, so x = 9.8 and y is about 1.99.
glm::vec2 BattleArrowMesh::pointOnArc(float r1, float r2, float r3) {
    if (r1 <= 0.f) return {0.f, 0.f};
    const float b = 1.f - (r2 * r2) / (r1 * r1);
    const float c = r1 * r1 + r2 * r2 - r3 * r3;
    float x;
    // With equal radii the arc is a circle and the quadratic is linear: x = c / (2 r1).
    if (std::abs(b) < 1e-6f) {
        x = c / (2.f * r1);
    } else {
        // The smaller root is the crossing near the arrow's tip. For r1 = 10, r2 = 5, r3 = 5, b is
        // 0.75 and c is 100, giving x = 6.67. Clamping at zero keeps the square root valid when
        // the circle misses the ellipse.
        x = (2.f * r1 - std::sqrt(std::max(0.f, 4.f * r1 * r1 - 4.f * b * c))) / (2.f * b);
    }
    const float y = std::sqrt(std::max(0.f, r3 * r3 - (x - r1) * (x - r1)));
    return {x, y};
}

// Lays the arrow out flat around the chord's midpoint, with x along the chord, y up and z across,
// the tail at -r1 and the tip at +r1. The result is then turned and moved into world space.
// Coinciding ends return before any point is added.
BattleArrowMesh::Geometry BattleArrowMesh::Build(glm::vec3 a, glm::vec3 b, bool reversedTilt, BattleArrowType type,
                                                 float s, const Settings& st) {
    Geometry g;
    const glm::vec3 chord = b - a;
    const float r1 = glm::length(chord) * 0.5f;
    if (r1 <= 1e-6f) return g;
    const glm::vec3 dh = glm::vec3(chord.x, 0.f, chord.z);
    const glm::vec3 d = glm::normalize(chord);
    const glm::vec3 mid = a + d * r1;
    const glm::quat q1 = FromTo(glm::vec3(1.f, 0.f, 0.f), dh);
    // q2 acts before q1, in axes not yet turned to the heading. For a chord towards negative X the
    // half turn of q1 would invert the slope, so the tilt is taken the other way round.
    const glm::quat q2 = reversedTilt ? FromTo(d, dh) : FromTo(dh, d);
    const glm::quat rot = q1 * q2;
    const float r2 = st.arcHeight * s;

    std::vector<glm::vec2> band;
    band.push_back(pointOnArc(r1, r2, st.arrowArcStart * s));
    // Recovers the ellipse angle of the first band point from x = r1 cos t. The clamp keeps
    // rounding from pushing acos out of its domain.
    const float t0 = std::acos(std::clamp(band[0].x / r1, -1.f, 1.f));
    // The step is an angle: scaling it with the map's lengths would multiply the band's points
    // (and with them its widening) on maps with small cells.
    const float step = st.arcStepAngle;
    // Points run from the head back towards the tail and stop a step short of pi, where the tail's
    // end goes. With t0 = 0.2 and a step of 0.1 the last angle is 3.0, making 29 points unless
    // kMaxBandPoints stops it sooner. A step of zero or less leaves the single first point.
    if (step > 0.f) {
        for (int k = 1; band.size() < static_cast<size_t>(kMaxBandPoints); ++k) {
            const float t = t0 + static_cast<float>(k) * step;
            if (!(t < std::numbers::pi_v<float> - step)) break;
            band.emplace_back(r1 * std::cos(t), r2 * std::sin(t));
        }
    }
    const int n = static_cast<int>(band.size());
    g.bandPoints = n;
    // Half the band's width at point k, growing linearly towards the tail; the tail's end uses k =
    // n, one step beyond the band.
    auto w = [&](int k) { return st.arrowArcStartHalfWidth * s + static_cast<float>(k) * st.arrowArcWidthAdd * s; };
    const float o = st.arrowHeadWingsOffset * s;
    const glm::vec2 p0(r1, 0.f);
    const glm::vec2 p1 = pointOnArc(r1, r2, st.arrowHeadLength * s);
    const glm::vec2 p2 = pointOnArc(r1, r2, st.arrowHeadWingsLength * s);
    const glm::vec2 p3 = pointOnArc(r1, r2, st.arrowHeadLength * s * 2.f / 3.f);
    const glm::vec2 p4 = band.back();
    const glm::vec2 p5(-r1, 0.f);
    const glm::vec2 off = uvTextureOffset[static_cast<size_t>(type)];
    // Two vertices per band point, four for the tail and seven for the head.
    const auto count = static_cast<size_t>(2 * n + 11);
    g.positions.reserve(count);
    g.uvs.reserve(count);
    // Shifts the texture point into the kind's quarter and flips its vertical axis: (0.25, 0.48)
    // with offset (0.5, 0) becomes (0.75, 0.52).
    auto add = [&](glm::vec2 p, float z, size_t uv) {
        g.positions.push_back(mid + rot * glm::vec3(p.x, p.y, z));
        const glm::vec2 t = arrowUVs[uv];
        g.uvs.emplace_back(off.x + t.x, 1.f - t.y - off.y);
    };
    for (int k = 0; k < n; ++k) {
        add(band[static_cast<size_t>(k)], -w(k), static_cast<size_t>((2 * k) % 4));
        add(band[static_cast<size_t>(k)], +w(k), static_cast<size_t>((2 * k + 1) % 4));
    }
    // The last band point is added again because the tail needs other texture coordinates at the
    // same place.
    add(p4, -w(n - 1), 11);
    add(p4, +w(n - 1), 12);
    add(p5, -w(n), 13);
    add(p5, +w(n), 14);
    add(p2, -(w(0) + o), 4);
    add(p1, 0.f, 5);
    add(p2, +(w(0) + o), 6);
    // The tip and p1 each appear twice for the same reason: the triangles that share the position
    // use different texture entries.
    add(p0, 0.f, 7);
    add(p0, 0.f, 8);
    add(p1, 0.f, 9);
    add(p3, 0.f, 10);
    g.indices.reserve(static_cast<size_t>(6 * n + 15));
    for (int k = 0; k + 1 < n; ++k) {
        g.indices.insert(g.indices.end(), {2 * k, 2 * k + 2, 2 * k + 1, 2 * k + 1, 2 * k + 2, 2 * k + 3});
    }
    const int t = 2 * n;
    // With this quad the band and tail fill exactly 6n indices, the count ShowArrow and revealStep
    // rely on. The head's five triangles must stay behind them.
    g.indices.insert(g.indices.end(), {t, t + 2, t + 1, t + 1, t + 2, t + 3});
    g.indices.insert(g.indices.end(), {t + 4, t + 10, t + 7, t + 4, t + 5, t + 10, t + 5, t + 6, t + 10, t + 10, t + 6,
                                       t + 8, 0, 1, t + 9});
    return g;
}

// arcHeight is not read from the content, since Create sets it from the arrow's kind and the
// battlefield scale.
void BattleArrowMesh::Deserialize(engine::content::Fields& fields) {
    fields.Get("arrowHeadLength", settings.arrowHeadLength);
    fields.Get("arrowHeadWingsLength", settings.arrowHeadWingsLength);
    fields.Get("arrowArcStart", settings.arrowArcStart);
    fields.Get("arcStepAngle", settings.arcStepAngle);
    fields.Get("arrowHeadWingsOffset", settings.arrowHeadWingsOffset);
    fields.Get("arrowArcStartHalfWidth", settings.arrowArcStartHalfWidth);
    fields.Get("arrowArcWidthAdd", settings.arrowArcWidthAdd);
}

void BattleArrowMesh::Awake() {
    auto* renderer = GetGameObject()->GetComponent<engine::scene3d::MeshRenderer>();
    if (!renderer) renderer = GetGameObject()->AddComponent<engine::scene3d::MeshRenderer>();
    if (!renderer->mesh) renderer->mesh = std::make_shared<engine::scene3d::Mesh>();
    // The mesh is shared with the renderer, so filling it later changes what is drawn without
    // assigning it again.
    mesh = renderer->mesh;
}

// Returns null for an unspecified or repeated cell and when spawning fails, so callers must check
// the result.
BattleArrowMesh* BattleArrowMesh::Create(Point pStart, Point pEnd, BattleArrowType pType, int32_t pRoundNum, bool pAbil) {
    // An arrow from a cell to itself has no direction: nothing is drawn.
    if (pStart == Point::Unspecified || pEnd == Point::Unspecified || pStart == pEnd) return nullptr;
    engine::GameObject* go = Spawner::Spawn(pAbil ? "BattleArrowAbilMesh" : "BattleArrowMesh");
    if (!go) return nullptr;
    auto* arrow = go->GetComponent<BattleArrowMesh>();
    if (!arrow) arrow = go->AddComponent<BattleArrowMesh>();
    go->GetTransform().SetParent(nullptr, engine::Placement::KeepWorld);
    go->SetName(std::string("BattleArrow_") + ArrowTypeName(pType) + "_" + pStart.ToString() + "-" + pEnd.ToString());
    arrow->startPt = pStart;
    arrow->endPt = pEnd;
    arrow->roundNum = pRoundNum;
    arrow->arrowMeshType = pType;
    const float s = Battlefield::Instance ? Battlefield::Instance->BattlefieldScaleFactor() : 1.f;
    // Must be set before ShowArrow, which builds the arc from it.
    arrow->settings.arcHeight = arrowTypeParams[static_cast<size_t>(pType)] * s;
    if (auto* renderer = go->GetComponent<engine::scene3d::MeshRenderer>()) {
        renderer->renderQueue = pType == BattleArrowType::Move ? 2999 : 3000;
    }
    arrow->ShowArrow();
    return arrow;
}

void BattleArrowMesh::ShowArrow() {
    if (!mesh) return;
    engine::Transform& t = GetGameObject()->GetTransform();
    // Build returns world positions, so the object itself has to stand at the origin unrotated, or
    // the arrow would be displaced twice.
    t.SetPosition(glm::vec3(0.f));
    t.SetRotation(glm::quat(1.f, 0.f, 0.f, 0.f));
    HexMapManager* m = HexMapManager::Instance.Get();
    if (!m) return;
    Battlefield* battle = Battlefield::Instance.Get();
    engine::scene3d::Terrain* terrain = battle ? battle->Terrain.Get() : nullptr;
    const glm::vec3 ps = m->GetPositionByCellIndex(startPt);
    const glm::vec3 pe = m->GetPositionByCellIndex(endPt);
    // The small lift keeps the ends just above the ground instead of in its surface.
    const float hs = (terrain ? terrain->SampleHeight(ps) : ps.y) + 0.01f;
    const float he = (terrain ? terrain->SampleHeight(glm::vec3(pe.x, hs, pe.z)) : pe.y) + 0.01f;
    const float s = battle ? battle->BattlefieldScaleFactor() : 1.f;
    Geometry g = Build({ps.x, hs, ps.z}, {pe.x, he, pe.z}, endPt.X < startPt.X, arrowMeshType, s, settings);
    bandPoints_ = g.bandPoints;
    mesh->Clear();
    mesh->name = GetGameObject()->Name() + "_mesh";
    // Sized from the positions before they are moved into the mesh.
    std::vector<glm::vec4> colours(g.positions.size(), TypeColour(arrowMeshType));
    mesh->SetPositions(std::move(g.positions));
    mesh->SetColors(std::move(colours));
    mesh->SetUvs(1, std::move(g.uvs));
    mesh->SetIndices(std::move(g.indices));
    // Starts with an empty range at the end of the band and tail indices, so nothing shows until
    // the reveal advances.
    mesh->SetDrawRange(static_cast<size_t>(6 * bandPoints_), 0);
    revealing_ = true;
    revealStart_ = engine::Time::RealTime();
    revealStep();
}

size_t BattleArrowMesh::ShownIndices() const { return mesh ? mesh->DrawCount() : 0; }

// The band and tail triangles come into view from the unit's end towards the head, then the
// head at once; the mesh keeps every index and only its drawn range grows.
void BattleArrowMesh::revealStep() {
    if (!revealing_ || !mesh) return;
    const size_t bandIndices = static_cast<size_t>(6 * bandPoints_);
    // The head appears on the call after the band is complete, when the range widens to every
    // index.
    if (mesh->DrawCount() >= bandIndices) {
        mesh->SetDrawRange(0, mesh->Indices().size());
        revealing_ = false;
        return;
    }
    const double elapsed = engine::Time::RealTime() - revealStart_;
    // One triangle, three indices, per sixtieth of a second, whatever the frame rate. An arrow of
    // 29 band points has 174 such indices: after half a second 90 are shown, starting at index 84,
    // and all of them after about 0.97 seconds.
    const auto a = static_cast<size_t>(std::max(0.0, elapsed * 60.0));
    const size_t shown = std::min(a * 3, bandIndices);
    if (shown != mesh->DrawCount()) mesh->SetDrawRange(bandIndices - shown, shown);
}

void BattleArrowMesh::Update() { revealStep(); }

void BattleArrowMesh::Destroy() {
    // Ends the reveal first, so a later Update leaves the drawn range alone.
    revealing_ = false;
    Spawner::DestroyObject(GetGameObject(), true);
}
