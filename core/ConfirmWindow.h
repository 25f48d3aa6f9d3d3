#pragma once
// The confirmation dialog: a title, a message and one or two buttons, optionally with extra
// content placed inside it. One per process, created under the UI camera by the first
// SceneManager. Callers read resultCode in the request's WindowClosed callback.
#include <any>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "core/Point.h"
#include "core/TextColorTheme.h"
#include "core/WindowBase.h"
#include "engine/ui/Types.h"

namespace engine::ui {
class Label;
class Sprite;
}

enum class ConfirmBtnType : int32_t { Ok = 0, YesNo = 1, Cancel = 2 };
// The button objects carry exactly these names; the order indexes btnsInfo.
enum class ConfirmWindowControl : int32_t { OkBtn = 0, CancelBtn = 1 };
inline constexpr int ConfirmWindowControlCount = 2;
enum class ConfirmType : int32_t { Message = 0, Error = 1, Notification = 2 };

std::string ConfirmWindowControlName(ConfirmWindowControl control);

class ConfirmWindowInfo;
using ConfirmWindowInfoRef = std::shared_ptr<ConfirmWindowInfo>;

class ConfirmWindowInfo : public WindowInfoParams {
public:
    // A button's state: shown, and enabled when shown. Unset: hidden.
    struct ButtonInfo {
        bool shown = false;
        bool enabled = false;
    };

    explicit ConfirmWindowInfo(int pPriority = 0)
        : WindowInfoParams(WindowType::Confirm, SceneTypeFlags::None, WindowInfoFlags::RemoveAfterChangeScene,
                           pPriority) {}
    ~ConfirmWindowInfo() override;

    ConfirmType confirmType = ConfirmType::Message;
    int confirmSubType = 0;
    std::string title;
    std::string text;
    engine::ui::Pivot pivot = engine::ui::Pivot::Center;
    TextColorTheme textColor = TextColorTheme::OrangeText2;
    glm::vec3 textPos{0.f};
    int depth = 11;
    std::vector<std::any> Params;
    ConfirmBtnType confirmBtnType = ConfirmBtnType::Ok;
    ConfirmWindowControl resultCode = ConfirmWindowControl::CancelBtn;
    Point textSpacing{0, 10};
    int fontSize = 48;
    int windowHeight = 640;
    std::optional<ButtonInfo> btnsInfo[ConfirmWindowControlCount];
    engine::Ptr<engine::GameObject> dynamicContent;
    bool selectFirstInput = false;

    void SetButtonInfo(ConfirmWindowControl control, bool shown, bool enabled);
    // Moves the object into the dialog's extra content (made on first use, inactive until the
    // dialog shows it).
    void AddToDynamicContent(engine::GameObject* object);
};

class ConfirmWindow : public WindowBase {
public:
    ENGINE_TYPE_NAME(ConfirmWindow)
    using CloseCallback = std::function<void(const WindowInfoRef&)>;

    static engine::Ptr<ConfirmWindow> Instance;

    static ConfirmWindowInfoRef ShowConfirmWindow(ConfirmBtnType confirmBtnType, std::string title, std::string text,
                                                  int pPriority, CloseCallback closeMth,
                                                  WindowShowFlags showFlags = WindowShowFlags::None, int pDepth = 11);
    static ConfirmWindowInfoRef ShowConfirmWindow(ConfirmBtnType confirmBtnType, std::string title, std::string text,
                                                  CloseCallback closeMth,
                                                  WindowShowFlags showFlags = WindowShowFlags::None, int pDepth = 11);
    static ConfirmWindowInfoRef ShowConfirmWindowKey(ConfirmBtnType confirmBtnType, std::string_view titleKey,
                                                     std::string_view textKey, int pPriority, CloseCallback closeMth,
                                                     WindowShowFlags showFlags, int pDepth);
    static ConfirmWindowInfoRef ShowConfirmWindowKey(ConfirmBtnType confirmBtnType, std::string_view titleKey,
                                                     std::string_view textKey, CloseCallback closeMth);

    // Changes a button of the dialog now.
    void SetButtonInfo(ConfirmWindowControl control, bool shown, bool enabled);
    ConfirmWindowInfoRef WndInfo() const { return wndInfo; }

    void OnClose(engine::GameObject* go) override;

protected:
    void Awake() override;
    void Update() override;
    void initData(const WindowInfoRef& request) override;
    void applyData(const WindowInfoRef& request) override;

private:
    void OnClicked(ConfirmWindowControl control);

    engine::Ptr<engine::GameObject> TextRoot;
    engine::Ptr<engine::GameObject> btnArr[ConfirmWindowControlCount];
    engine::Ptr<engine::ui::Label> titleLbl;
    engine::Ptr<engine::ui::Label> textLbl;
    ConfirmWindowInfoRef wndInfo;
    engine::Ptr<engine::ui::Sprite> windowBG;
    engine::Ptr<engine::GameObject> shownDynamicContent;
};
