// The selected tank's model in the lobby: the holder "TankModel" stands in the scene, a camera
// marked for views only looks at it, and the view "TankModelView" over the centre panel draws it
// there among the widgets. The holder shows a copy of the selected card's model; it is hidden
// while a window is open, while the lobby chat window is shown and while the tank is in a
// battle, and a drag on "TankModelRotate" turns it.
#include <glm/gtc/quaternion.hpp>

#include "core/ClientEvents.h"
#include "core/Helper.h"
#include "core/SceneManager.h"
#include "engine/frame/CameraView.h"
#include "engine/scene/GameObject.h"
#include "lobby/HangarCamera.h"
#include "lobby/HangarItem.h"
#include "lobby/Lobby.h"
#include "lobby/TankModels.h"

using engine::GameObject;

void Lobby::connectTankModel() {
    if (GameObject* viewGo = find("TankModelView"))
        if (auto* view = viewGo->GetComponent<engine::frame::CameraView>()) view->SetContent(tankModel.Get());
    // The open windows are followed by followOpenWindows; the chat window hides the model too.
    engine::Ptr<Lobby> self = this;
    chatShownConnection = ClientEvents::chatWindowShown.Connect([self](bool shown) {
        Lobby* lobby = self.Get();
        if (!lobby) return;
        lobby->chatWindowShown = shown;
        lobby->ShowTankModel(!shown, false);
    });
}

void Lobby::disconnectTankModel() {
    ClientEvents::chatWindowShown.Disconnect(chatShownConnection);
}

void Lobby::putSelectedModel(HangarItem* hItem) {
    GameObject* holder = tankModel.Get();
    if (!holder || !hItem || !hItem->tankInfo) return;
    // The card's model again, standing straight in the holder, on the holder's layer.
    GameObject* model = TankModels::CreateInert(holder, hItem->tankInfo->GetIntProperty(ObjectProperty::ModelId));
    if (!model) return;
    engine::Transform& t = model->GetTransform();
    t.SetLocalPosition(glm::vec3(0.f));
    t.SetLocalRotation(glm::quat(1.f, 0.f, 0.f, 0.f));
    t.SetLocalScale(glm::vec3(1.f));
    Helper::SetLayer(model, holder->Layer());
}

void Lobby::ShowTankModel(bool pState, bool pDefaultRotation) {
    GameObject* model = tankModel.Get();
    if (!model) return;
    HangarItem* selected = selectedTank.Get();
    const bool show = pState && selected && !selected->InCombat() && !chatWindowShown;
    model->SetActive(show);
    if (show && pDefaultRotation) model->GetTransform().SetLocalEulerAngles({0.f, 35.f, 0.f});
    UpdateTakeTankFromCombatPanel();
}

void Lobby::OnDragTankModel(glm::vec2 delta) {
    GameObject* model = tankModel.Get();
    if (!model || !model->ActiveInHierarchy()) return;
    // A quarter of a degree per unit of horizontal drag, against the finger's direction.
    engine::Transform& t = model->GetTransform();
    const glm::quat turn = glm::angleAxis(glm::radians(delta.x * -0.25f), glm::vec3(0.f, 1.f, 0.f));
    t.SetLocalRotation(turn * t.LocalRotation());
}
