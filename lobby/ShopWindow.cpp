#include "lobby/ShopWindow.h"

#include "core/Helper.h"
#include "core/Log.h"
#include "core/SceneManager.h"
#include "core/WindowsQueue.h"
#include "engine/content/ComponentRegistry.h"

ENGINE_COMPONENT(ShopWindow)

engine::Ptr<ShopWindow> ShopWindow::Instance;

namespace {

[[maybe_unused]] const bool gRegistered = [] {
    WindowsQueue::RegisterSingleton(WindowType::Shop, {[]() -> WindowBase* { return ShopWindow::Instance.Get(); },
                                                       [] { ShopWindow::Instance.Reset(); }});
    return true;
}();

}  // namespace

void ShopWindow::Show(const std::string& pTab) {
    if (!Instance) Helper::CreateChild(SceneManager::sceneSpecificRoot.Get(), kTemplate, true);
    if (!Instance) {
        Log::error("ShopWindow.Show - there is no shop window '{0}'", kTemplate);
        return;
    }
    auto request = std::make_shared<WindowInfoParams>(WindowType::Shop, SceneTypeFlags::Lobby,
                                                      WindowInfoFlags::RemoveAfterChangeScene,
                                                      pTab.empty() ? 0 : 1000, pTab);
    WindowsQueue::AddWindow(request);
}

void ShopWindow::Awake() {
    Instance = this;
    WindowBase::Awake();
}
