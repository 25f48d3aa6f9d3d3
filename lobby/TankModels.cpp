/*
 * Creates still tank models for the interface and hands each to the view that draws it. Create
 * runs the chain: Frame picks the node to stand in, PathOf the content, CreateInert builds the
 * model and removes its Unit, then scale, pose and layer are set and Show looks upward for a view.
 */
#include "lobby/TankModels.h"

#include <glm/gtc/quaternion.hpp>

#include "battle/Unit.h"
#include "core/Helper.h"
#include "engine/content/Content.h"
#include "engine/frame/CameraView.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

std::string TankModels::PathOf(int32_t modelId) {
    std::string path = "Characters/Units/Unit" + std::to_string(modelId);
    engine::World* world = engine::World::Current();
    engine::content::Content* content = world ? world->GetContent() : nullptr;
    // Without a world or content to ask, the fallback path is returned as well.
    return content && content->HasTemplate(path) ? path : std::string(kFallback);
}

glm::quat TankModels::PoseRotation(glm::vec3 euler) {
    const glm::vec3 r = glm::radians(euler);
    // The rightmost factor acts first, so changing the order of the factors changes a pose that
    // has more than one angle.
    return glm::angleAxis(r.y, glm::vec3(0.f, 1.f, 0.f)) * glm::angleAxis(r.x, glm::vec3(1.f, 0.f, 0.f)) *
           glm::angleAxis(r.z, glm::vec3(0.f, 0.f, 1.f));
}

engine::GameObject* TankModels::CreateInert(engine::GameObject* parent, int32_t modelId) {
    engine::GameObject* model = Helper::CreateChild(parent, PathOf(modelId), false);
    if (!model) return nullptr;
    if (Unit* unit = model->GetComponent<Unit>()) engine::Destroy(unit);
    return model;
}

engine::GameObject* TankModels::Frame(engine::GameObject* holder) {
    if (!holder) return nullptr;
    // The search covers the holder's own children, then one level inside a ModelView, and goes no
    // deeper.
    for (engine::Transform* child : holder->GetTransform().Children())
        if (child->GetGameObject()->Name() == "ModelFrame") return child->GetGameObject();
    // The frame may stand inside the holder's view.
    for (engine::Transform* child : holder->GetTransform().Children())
        if (child->GetGameObject()->Name() == "ModelView")
            for (engine::Transform* inner : child->Children())
                if (inner->GetGameObject()->Name() == "ModelFrame") return inner->GetGameObject();
    return holder;
}

engine::GameObject* TankModels::Create(engine::GameObject* holder, int32_t modelId, glm::vec3 position, glm::vec3 euler,
                                       float scale, int layer) {
    engine::GameObject* model = CreateInert(Frame(holder), modelId);
    if (!model) return nullptr;
    engine::Transform& t = model->GetTransform();
    t.SetLocalScale(glm::vec3(scale));
    t.SetLocalRotation(PoseRotation(euler));
    t.SetLocalPosition(position);
    Helper::SetLayer(model, layer);
    Show(model);
    return model;
}

bool TankModels::Show(engine::GameObject* model) {
    auto viewOf = [](engine::GameObject* go) -> engine::frame::CameraView* {
        return go->Name() == "ModelView" ? go->GetComponent<engine::frame::CameraView>() : nullptr;
    };
    for (engine::Transform* t = model ? model->GetTransform().Parent() : nullptr; t; t = t->Parent()) {
        engine::frame::CameraView* view = viewOf(t->GetGameObject());
        // At each level the ancestor itself is tried before its children, and the climb stops at
        // the first view found. At the first level these children include the model's own
        // siblings.
        for (engine::Transform* child : t->Children()) {
            if (view) break;
            view = viewOf(child->GetGameObject());
        }
        if (view) {
            view->SetContent(model);
            return true;
        }
    }
    return false;
}
