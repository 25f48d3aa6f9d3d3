#include "battle/Battlefield.h"

#include <algorithm>

#include "battle/CameraScrolling.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/content/Fields.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

ENGINE_COMPONENT(Battlefield)

engine::Ptr<Battlefield> Battlefield::Instance;

void Battlefield::Deserialize(engine::content::Fields& fields) {
    fields.Get("selfTeamIndex", selfTeamIndex);
    fields.Get("battleGameMode", battleGameMode);
}

void Battlefield::Awake() {
    Instance = this;
    for (engine::GameObject* root : GetGameObject()->GetWorld().Roots()) {
        if (auto* t = root->GetComponentInChildren<engine::scene3d::Terrain>(true)) {
            Terrain = t;
            break;
        }
    }
}

int32_t Battlefield::SideIndex() const { return IsBattleRoyal() ? 0 : std::clamp(selfTeamIndex, 0, 1); }

void Battlefield::OnBattlefieldClick(Point cell, BaseObject* object) { BattlefieldClicked.Emit(cell, object); }

void Battlefield::OnZoomCamera(float amount) {
    if (CameraScrolling* scrolling = CameraScrolling::Instance.Get()) scrolling->Zoom(amount);
}
