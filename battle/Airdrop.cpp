// The airdrop of bonus boxes at a round start: a plane crosses the screen along a random line,
// drops a parachute over each box's cell as it passes, and each box is placed when its
// parachute lands. The plane carries the boxes it was given when it took off.
#include <algorithm>

#include "battle/Battlefield.h"
#include "battle/RtsCamera.h"
#include "battle/CameraScrolling.h"
#include "core/Spawner.h"
#include "battle/hexmap/HexMapManager.h"
#include "core/Helper.h"
#include "core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Time.h"
#include "engine/scene/Transform.h"
#include "engine/scene3d/Camera.h"
#include "engine/scene3d/Rotation.h"
#include "engine/system/Application.h"
#include "engine/system/Random.h"

// The template id appears only when info is set, so a box without one still prints its drop point
// and distance.
std::string DropBoxInfo::ToString() const {
    std::string out = "DropBoxInfo";
    if (info) out += " template=" + std::to_string(info->TemplateId());
    return out + " dropPoint=" + pt.ToString() + " airPlaneDropDist=" + std::to_string(airPlaneDropDist);
}

namespace {

// The given height replaces the map's own, so callers choose the level they work at. Without a hex
// map the result is the origin raised to that height.
glm::vec3 CellCentre(Point pt, float height) {
    HexMapManager* m = HexMapManager::Instance.Get();
    glm::vec3 p = m ? m->GetPositionByCellIndex(pt) : glm::vec3(0.f);
    p.y = height;
    return p;
}

}  // namespace

// Runs one whole flight: it takes over the pending boxes, picks a line, starts one
// parachuteProcess per box as the plane passes it, and finishes only when those routines have
// emptied airdropBoxes.
engine::Routine Battlefield::airPlaneFlyProcess() {
    WaitPacketsProcessing(maxPacketWaitTime - 0.01f);
    airdropBoxes = std::move(createBoxesInfo);
    // A moved-from vector has no guaranteed content, so it is cleared to be surely empty for the
    // next batch.
    createBoxesInfo.clear();
    // The flight line: from a point on one edge of the picture to the opposite point.
    glm::vec2 startVp;
    // One coin picks the pair of edges, the other which of the two. With b = 0 and r = 0.3 in the
    // first form the line runs from (0, 0.3) to (1, 0.7), through the middle of the picture.
    const float r = engine::Random::Value();
    const float b = static_cast<float>(engine::Random::Range(0, 2));
    startVp = engine::Random::Range(0, 2) == 0 ? glm::vec2(b, r) : glm::vec2(r, b);
    const glm::vec2 endVp = glm::vec2(1.f) - startVp;
    engine::scene3d::Camera* camera = engine::scene3d::Camera::Main();
    float depth = 50.f;
    if (CameraScrolling* scrolling = CameraScrolling::Instance.Get()) {
        if (RtsCamera* rig = scrolling->_rtsCamera.Get()) depth = rig->MaxDistance;
    }
    const int w = engine::Application::ScreenWidth(), h = engine::Application::ScreenHeight();
    glm::vec3 start = camera ? camera->ViewportToWorldPoint({startVp, depth}, w, h) : glm::vec3(0.f);
    glm::vec3 end = camera ? camera->ViewportToWorldPoint({endVp, depth}, w, h) : glm::vec3(100.f, 0.f, 0.f);
    start.y = end.y = 50.f;
    glm::vec3 dir = end - start;
    dir = glm::length(dir) > 1e-4f ? glm::normalize(dir) : glm::vec3(1.f, 0.f, 0.f);
    // Both ends are pushed out by 100 units beyond the picture. With no camera the line from x = 0
    // to 100 becomes -100 to 200, and fullDist is 300.
    const glm::vec3 planeStart = start - dir * 100.f;
    const glm::vec3 target = end + dir * 100.f;
    const float fullDist = glm::length(target - planeStart);
    parachuteSpeed = 50.f;
    if (airPlaneGO) {
        airPlaneGO->SetActive(true);
        airPlaneGO->GetTransform().SetPosition(planeStart);
        airPlaneGO->GetTransform().SetRotation(engine::scene3d::LookRotation(dir));
    }
    // Each cell is projected onto the flight line and its distance taken from planeStart, the same
    // origin from which the loop below measures travelled.
    for (DropBoxInfo& box : airdropBoxes) {
        const glm::vec3 projected = Helper::PointProjectionToLine(CellCentre(box.pt, 2.f), planeStart, target);
        box.airPlaneDropDist = glm::length(projected - planeStart);
    }
    // Farthest first: the nearest drop is always the last entry.
    std::stable_sort(airdropBoxes.begin(), airdropBoxes.end(),
                     [](const DropBoxInfo& a, const DropBoxInfo& c) { return a.airPlaneDropDist > c.airPlaneDropDist; });
    // Landing parachutes erase entries from airdropBoxes while the plane still flies, so the loop
    // indexes this unchanging copy. With three boxes counter starts at 3 and cargo[2], the
    // nearest, goes first.
    const std::vector<DropBoxInfo> cargo = airdropBoxes;
    int counter = static_cast<int>(cargo.size());
    StartRoutine("parachuteIconProcess", parachuteIconProcess());
    glm::vec3 position = planeStart;
    while (true) {
        const float step = engine::Time::DeltaTime() * airPlaneSpeed;
        const float travelled = glm::length(position - planeStart);
        position += dir * step;
        if (airPlaneGO) airPlaneGO->GetTransform().SetPosition(position);
        // At most one box leaves per frame; two boxes at the same distance drop on successive
        // frames.
        if (counter > 0 && travelled > cargo[static_cast<size_t>(counter - 1)].airPlaneDropDist) {
            --counter;
            StartRoutine(parachuteProcess(cargo[static_cast<size_t>(counter)]));
        }
        // The plane flies on past the target while any box is still aboard, so none is lost to a
        // long frame.
        if (travelled + step >= fullDist && counter == 0) break;
        co_await engine::NextFrame{};
    }
    // The plane vanishes at once, but parachutes may still be falling, so the routine waits for
    // the list to empty.
    if (airPlaneGO) airPlaneGO->SetActive(false);
    while (!airdropBoxes.empty()) co_await engine::NextFrame{};
}

// Blinks the icon every 0.2 seconds while boxes remain. It must start after airdropBoxes is
// filled, or its loop would end immediately.
engine::Routine Battlefield::parachuteIconProcess() {
    engine::GameObject* icon = parachuteIcon.Get();
    engine::GameObject* panel = icon && icon->GetTransform().Parent() ? icon->GetTransform().Parent()->GetGameObject() : nullptr;
    if (panel) panel->SetActive(true);
    if (icon) icon->SetActive(true);
    while (!airdropBoxes.empty()) {
        co_await engine::WaitSeconds{0.2f};
        // The icon is fetched again after each wait, because it may have gone in the meantime.
        if ((icon = parachuteIcon.Get())) icon->SetActive(!icon->ActiveSelf());
    }
    if (panel) panel->SetActive(false);
}

// boxInfo is taken by value so that it lives in the coroutine's own frame across the waits.
engine::Routine Battlefield::parachuteProcess(DropBoxInfo boxInfo) {
    glm::vec3 start = airPlaneGO ? airPlaneGO->GetTransform().Position() : glm::vec3(0.f);
    start.y = 45.f;
    const glm::vec3 target = CellCentre(boxInfo.pt, 2.f);
    // The fall is timed by position, not by this object, so the box is placed even if no parachute
    // could be spawned.
    engine::Ptr<engine::GameObject> chute = Spawner::Spawn("AirPlaneParachute", start);
    if (chute) {
        chute->GetTransform().SetParent(nullptr, engine::Placement::KeepWorld);
        Helper::SetLayer(chute.Get(), "BattlefieldText");
    }
    const glm::vec3 delta = target - start;
    const float fullDist = glm::length(delta);
    const glm::vec3 dir = fullDist > 1e-4f ? delta / fullDist : glm::vec3(0.f, -1.f, 0.f);
    glm::vec3 position = start;
    while (true) {
        const float step = engine::Time::DeltaTime() * parachuteSpeed;
        const float travelled = glm::length(position - start);
        position += dir * step;
        if (chute) chute->GetTransform().SetPosition(position);
        if (travelled + step >= fullDist) break;
        co_await engine::NextFrame{};
    }
    if (chute) Spawner::DestroyObject(chute.Get(), true);
    // The box is found again by its info because its index may have shifted as others landed.
    // Erasing it is what lets the flight and icon routines end.
    for (size_t i = airdropBoxes.size(); i-- > 0;) {
        if (airdropBoxes[i].info != boxInfo.info) continue;
        createBox(airdropBoxes[i].info, airdropBoxes[i].pt);
        airdropBoxes.erase(airdropBoxes.begin() + static_cast<std::ptrdiff_t>(i));
        break;
    }
    co_await engine::NextFrame{};
}
