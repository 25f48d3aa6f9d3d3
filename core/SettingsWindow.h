#pragma once
// The settings window of the lobby and the battle: four tabs (display, game, sound, account) and
// the game language. Volumes and language are heard and seen at once while the window is open;
// OK stores everything, Cancel (the close button or Escape) restores the volumes and the
// language. The same class chooses the game language once per run when the first scene starts.
//
// An edit opens when the window is filled with nothing remembered and ends with OK or Cancel.
// Leaving through the account buttons keeps it open, so the window shown again keeps its
// controls; an edit still open when the window's scene goes is cancelled.
//
// The account buttons and the chat's channel switch belong to screens core/ does not include:
// those screens install the calls below.
#include <array>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "core/WindowBase.h"

namespace engine::ui {
class PopupList;
class Slider;
class Toggle;
}  // namespace engine::ui

class SettingsWindow : public WindowBase {
public:
    ENGINE_TYPE_NAME(SettingsWindow)

    // The game languages, in the order of the language list's entries.
    static constexpr std::array<std::string_view, 10> languages{"English",  "Russian",    "Ukrainian", "Japanese",
                                                                "Chinese",  "Polish",     "Portuguese", "Spanish",
                                                                "German",   "French"};
    static constexpr const char* TemplatePath = "GUI/SettingsWindow";
    static constexpr const char* QualityEntryPrefix = "SettingsWindow_Display_Quality_";
    static constexpr const char* LanguageEntryPrefix = "SettingsWindow_Language_";

    static engine::Ptr<SettingsWindow> Instance;

    // Installed by the account windows and the chat.
    static std::function<void()> showAccountBinding;
    static std::function<void()> showChangeName;
    static std::function<void()> switchChatChannel;

    // The stored "GameLanguage" when it is a game language; else the one the system's language
    // maps to, which is then stored. That language becomes the interface's.
    static void InitLanguage();
    static std::string LanguageForSystem(std::string_view systemLanguage);
    static int LanguageIndex(std::string_view language);  // -1 when it is not a game language

    static void Show();
    // The settings window's look of a pop-up list (also used by the tutorial's language list).
    static void correctUIPopupListControl(engine::ui::PopupList* pl);

    // Bound to the controls.
    void OnTabChnged(engine::ui::Toggle* toggle);
    void OnVolumeChanged(engine::ui::Slider* slider);
    void OnLanguageChanged();
    void OnAccountBindClick();
    void OnChangeNameClick();
    void OnOkClick();
    void OnClose(engine::GameObject* go) override;

    bool IsEditOpen() const { return !oldSettings.empty(); }

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void initData(const WindowInfoRef& request) override;

private:
    void restoreEdit();
    engine::GameObject* child(std::string_view name) const;
    engine::ui::Toggle* toggle(std::string_view name) const;
    engine::ui::Slider* slider(std::string_view name) const;
    engine::ui::PopupList* list(std::string_view name) const;

    std::map<std::string, std::variant<float, std::string>> oldSettings;
    // The master volume the sliders were last enabled or disabled for.
    float lastMasterVolume = -1.f;
};
