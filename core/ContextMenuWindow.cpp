/*
 * Shows a pop-up menu from a request object that also carries the answer back. Show creates the
 * window if needed and passes it the request; initData measures the title and text, and applyData
 * then builds the items and places the menu, relying on the height that initData left in bgHeight.
 * A click only stores the chosen key in the request, and LateUpdate does the closing, so the
 * result is in place before the window closes.
 */
#include "core/ContextMenuWindow.h"

#include "core/Helper.h"
#include "core/Log.h"
#include "core/SceneManager.h"
#include "core/WindowsQueue.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/input/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Sprite.h"

ENGINE_COMPONENT(ContextMenuWindow)

using engine::GameObject;

engine::Ptr<ContextMenuWindow> ContextMenuWindow::Instance;

namespace {

WINDOW_SINGLETON(ContextMenu, ContextMenuWindow, ContextMenuWindow::kTemplate);

// Heights of the menu's frame: without and with a title, per text line, below the text, per item.
constexpr int kFrameNoTitle = 75;
constexpr int kFrameWithTitle = 135;
constexpr int kTextLine = 35;
constexpr int kTextPadding = 10;
constexpr int kItemStep = 100;
constexpr int kFirstItem = 85;

}  // namespace

// The scene's own root is the default parent. A caller may set another parent or localPos on the
// returned request, as applyData reads both only when it builds the menu.
ContextMenuWindowInfo::ContextMenuWindowInfo(int pPriority)
    : WindowInfoParams(WindowType::ContextMenu, SceneTypeFlags::None, WindowInfoFlags::RemoveAfterChangeScene,
                       pPriority, {}, WindowShowFlags::DontUseFade | WindowShowFlags::ContextMenu) {
    parent = SceneManager::sceneSpecificRoot;
}

ContextMenuWindowInfoRef ContextMenuWindow::Show(std::string pTitle, std::string pMultiLineText,
                                                 CloseCallback pCloseMth, int pPriority) {
    if (!Instance) Helper::CreateChild(SceneManager::sceneSpecificRoot.Get(), kTemplate, true);
    auto info = std::make_shared<ContextMenuWindowInfo>(pPriority);
    info->title = std::move(pTitle);
    info->multiLineText = std::move(pMultiLineText);
    // Connected before the window receives the request, so a close cannot come before the callback
    // is in place.
    if (pCloseMth) info->WindowClosed.Connect(std::move(pCloseMth));
    // Instance is read again because the creation above may have failed. The request is returned
    // even then, so callers can fill it without a null check, but no menu appears.
    if (ContextMenuWindow* window = Instance.Get()) {
        window->Show(info);
    } else {
        Log::error("ContextMenuWindow.Show - there is no menu window '{0}'", kTemplate);
    }
    return info;
}

void ContextMenuWindow::Awake() {
    Instance = this;
    WindowBase::Awake();
    GameObject* go = GetGameObject();
    if (GameObject* t = Helper::FindChild(go, "titleLbl")) titleLbl = t->GetComponent<engine::ui::Label>();
    if (GameObject* t = Helper::FindChild(go, "multiLineLbl")) multiLineTextLbl = t->GetComponent<engine::ui::Label>();
    itemsRoot = Helper::FindChild(go, "Items");
    if (GameObject* f = Helper::FindChild(go, "frameBG")) frameBG = f->GetComponent<engine::ui::Sprite>();
    if (!titleLbl || !multiLineTextLbl || !itemsRoot || !frameBG) {
        Log::error("ContextMenuWindow - the menu lacks one of 'titleLbl', 'multiLineLbl', 'Items', 'frameBG'");
    }
}

bool ContextMenuWindow::Lock() const {
    // Clicks and releases count only while the window is fully shown and the scene's controls are
    // free.
    return processState != WindowProcessState::Shown || SceneManager::LockControls();
}

// Computes the frame height without items. A title and two text lines give 135 + 35 * 2 + 10 =
// 215; with neither title nor text it stays 75. A trailing line break counts as one more line.
void ContextMenuWindow::initData(const WindowInfoRef& request) {
    auto info = std::dynamic_pointer_cast<ContextMenuWindowInfo>(request);
    if (!info) return;
    wndInfo = info;
    if (titleLbl) titleLbl->SetText(info->title);
    if (multiLineTextLbl) multiLineTextLbl->SetText(info->multiLineText);
    bgHeight = info->title.empty() ? kFrameNoTitle : kFrameWithTitle;
    if (!info->multiLineText.empty()) {
        int lines = 1;
        for (char c : info->multiLineText) lines += c == '\n' ? 1 : 0;
        bgHeight += kTextLine * lines + kTextPadding;
    }
    if (frameBG) frameBG->SetHeight(bgHeight);
    // Items of the previous request go first, since the window is reused. The content then stays
    // hidden until applyData has built the new ones.
    Helper::DestroyChildren(itemsRoot.Get());
    if (animCont) animCont->SetActive(false);
}

// Builds the items below the text block. With bgHeight 215 the items' root moves to y = -140, and
// the items sit at -85 and -185 under it. With bgHeight 75 the root stays at 0.
void ContextMenuWindow::applyData(const WindowInfoRef& request) {
    auto info = std::dynamic_pointer_cast<ContextMenuWindowInfo>(request);
    if (!info) return;
    if (animCont) animCont->SetActive(true);
    // The items start below the title and the text block.
    if (itemsRoot) itemsRoot->GetTransform().SetLocalPosition({0.f, -static_cast<float>(bgHeight - kFrameNoTitle), 0.f});
    int index = 0;
    for (const auto& record : info->menuItemKeys) {
        GameObject* item = Helper::CreateChild(itemsRoot.Get(), kItemTemplate, false, record.key);
        // Each item uses the same template, so one failure ends the loop. The frame height below
        // still counts every record.
        if (!item) break;
        if (GameObject* lbl = Helper::FindChild(item, "TextLbl")) {
            if (auto* label = lbl->GetComponent<engine::ui::Label>()) {
                std::string text = Helper::Localize(record.key);
                if (record.suffix && !record.suffix->empty()) {
                    text = engine::ui::Localization::FormatArgs("{0} ({1})", text, *record.suffix);
                }
                label->SetText(std::move(text));
            }
        }
        // Items run down from the menu's top edge (the interface's y points up).
        item->GetTransform().SetLocalPosition({0.f, -static_cast<float>(kFirstItem + kItemStep * index), 0.f});
        item->SetName(record.key);
        if (auto* button = item->GetComponent<engine::ui::Button>()) {
            if (record.enabled) {
                // The handler keeps its own copy of the key, as it outlives this loop and must not
                // depend on the request's list.
                std::string key = record.key;
                button->Clicked.Connect([this, key] { OnMenuItemClick(key); });
            } else {
                // No handler is connected, so a click on a disabled item leaves the result empty.
                Helper::SetEnableBtn(button, false);  // greyed with its label
            }
        }
        ++index;
    }
    // Reparenting comes before the position is set, because localPos is relative to the new
    // parent. If the parent is gone, the menu stays under its current one.
    if (GameObject* parent = info->parent.Get()) {
        GetTransform().SetParent(&parent->GetTransform(), engine::Placement::KeepLocal);
    }
    GetTransform().SetLocalPosition(info->localPos);
    // bgHeight itself stays without the items: 215 with two items gives a frame of 415.
    if (frameBG) frameBG->SetHeight(bgHeight + kItemStep * static_cast<int>(info->menuItemKeys.size()));
}

// Does not close the menu: the same release does that later, in LateUpdate. A click while locked
// is dropped, and the result keeps its value.
void ContextMenuWindow::OnMenuItemClick(const std::string& key) {
    if (Lock() || !wndInfo) return;
    wndInfo->result = key;
}

void ContextMenuWindow::OnClose(GameObject*) {
    if (!Lock()) Close(false);
}

void ContextMenuWindow::Update() {
    // The menu is never on the open-window stack, so the base's Escape handling never applies;
    // the release that closes the menu is read after every click has been delivered.
}

void ContextMenuWindow::LateUpdate() {
    if (!IsShown() || Lock()) return;
    bool release = engine::Input::GetKeyUp(engine::KeyCode::Escape);
    // Only a single touch that ends counts, so lifting one of two fingers keeps the menu open.
    if (engine::Input::TouchCount() == 1 && engine::Input::GetTouch(0).phase == engine::TouchPhase::Ended) {
        release = true;
    }
    if (SceneManager::useMouse && engine::Input::GetMouseButtonUp(0)) release = true;
    if (release) Close(false);
}
