#pragma once
// The pop-up menu: a title, an optional text block and a list of choices. One per scene, made on
// demand under "SceneSpecific". It is shown at once, never enters the open-window stack and
// hides no other window. Choosing an item sets result; the release that chose it, or any
// release elsewhere, closes the menu. Callers read result in the WindowClosed callback.
#include <any>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "core/WindowBase.h"

namespace engine::ui {
class Label;
class Sprite;
}

// One menu item: its localization key (also the item object's name and the result), whether it
// is enabled, and an optional suffix shown in parentheses.
struct ContextMenuItemRecord {
    std::string key;
    bool enabled = true;
    std::optional<std::string> suffix;
};

class ContextMenuWindowInfo : public WindowInfoParams {
public:
    explicit ContextMenuWindowInfo(int pPriority = 0);

    std::string title;
    std::string multiLineText;  // lines separated by '\n'
    std::vector<ContextMenuItemRecord> menuItemKeys;
    std::string result;  // the chosen item's key; "" until one is chosen
    glm::vec3 localPos{0.f};
    engine::Ptr<engine::GameObject> parent;
};
using ContextMenuWindowInfoRef = std::shared_ptr<ContextMenuWindowInfo>;

class ContextMenuWindow : public WindowBase {
public:
    ENGINE_TYPE_NAME(ContextMenuWindow)
    using CloseCallback = std::function<void(const WindowInfoRef&)>;

    static engine::Ptr<ContextMenuWindow> Instance;
    static constexpr const char* kTemplate = "GUI/ContextMenuWindow";
    static constexpr const char* kItemTemplate = "GUI/ContextMenuItem";

    // The caller appends its items to menuItemKeys in the same frame.
    static ContextMenuWindowInfoRef Show(std::string pTitle, std::string pMultiLineText, CloseCallback pCloseMth,
                                         int pPriority = 0);
    using WindowBase::Show;

    bool Lock() const override;
    void OnClose(engine::GameObject* go) override;
    int BackgroundHeight() const { return bgHeight; }

protected:
    void Awake() override;
    void Update() override;
    void LateUpdate() override;
    void initData(const WindowInfoRef& request) override;
    void applyData(const WindowInfoRef& request) override;
    void closeFinish() override {}

private:
    void OnMenuItemClick(const std::string& key);

    engine::Ptr<engine::ui::Label> titleLbl;
    engine::Ptr<engine::ui::Label> multiLineTextLbl;
    ContextMenuWindowInfoRef wndInfo;
    engine::Ptr<engine::GameObject> itemsRoot;
    engine::Ptr<engine::ui::Sprite> frameBG;
    int bgHeight = 0;
};
