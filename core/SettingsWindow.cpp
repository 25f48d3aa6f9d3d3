/*
 * Fills a settings window from stored values, applies volume and language changes while it is
 * open, and keeps or undoes them when it closes. Awake builds the lists and connects the controls,
 * initData copies the stored values into them, and the handlers react to changes. The shared state
 * is oldSettings: it holds the volumes and language from the start of an edit, and being non-empty
 * is what marks an edit as open. OnOkClick stores the values and clears it, while restoreEdit
 * applies it again and then clears it. Toggles and quality are read from their controls only on
 * OK, so a cancel has nothing to undo for them.
 */
#include "core/SettingsWindow.h"

#include <algorithm>
#include <cctype>
#include <span>

#include "core/ClientEvents.h"
#include "core/GlobalSettings.h"
#include "core/Helper.h"
#include "core/Log.h"
#include "core/SceneManager.h"
#include "core/WindowsQueue.h"
#include "core/sound/SoundManager.h"
#include "engine/content/ComponentRegistry.h"
#include "engine/input/Input.h"
#include "engine/scene/World.h"
#include "engine/system/Application.h"
#include "engine/ui/Button.h"
#include "engine/ui/Localization.h"
#include "engine/ui/PopupList.h"
#include "engine/ui/ProgressBar.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Widget.h"

ENGINE_COMPONENT(SettingsWindow)

using engine::GameObject;
using engine::ui::Localization;

engine::Ptr<SettingsWindow> SettingsWindow::Instance;
// These stay empty until installed, and calling an empty std::function throws, so each call tests
// its function first.
std::function<void()> SettingsWindow::showAccountBinding;
std::function<void()> SettingsWindow::showChangeName;
std::function<void()> SettingsWindow::switchChatChannel;

namespace {

WINDOW_SINGLETON(Settings, SettingsWindow, "GUI/SettingsWindow");

// The toggles of the display and game tabs: control, key, default.
struct ToggleSetting {
    const char* control;
    const char* key;
    bool fallback;
};
// The first name finds the control and the second is the storage key. OnOkClick recognises
// "EnergySaving" by its key, so a changed key here would also lose the vertical sync update there.
constexpr ToggleSetting kDisplayToggles[] = {
    {"DynamicShadowsChk", "DynamicShadows", true}, {"GrassChk", "RenderGrass", true}, {"EnergySavingChk", "EnergySaving", false}};
constexpr ToggleSetting kGameToggles[] = {{"AutoFlyCameraChk", "AutoFlyCamera", false},
                                          {"ShowPlayersNameChk", "ShowPlayerName", true},
                                          {"ShowPassiveAbilsChk", "ShowPassiveAbils", true},
                                          {"ShowUsedConsumesChk", "ShowUsedConsumes", true},
                                          {"ShowHPValueChk", "ShowHPValue", false}};
// Each row pairs a tab's toggle with the page it shows; Awake and OnTabChnged both depend on this
// pairing.
constexpr const char* kTabs[][2] = {{"DisplaySettingsTabChk", "DisplaySettingsTab"},
                                    {"GameSettingsTabChk", "GameSettingsTab"},
                                    {"SoundSettingsTabChk", "SoundSettingsTab"},
                                    {"AccSettingsTabChk", "AccSettingsTab"}};
constexpr const char* kLanguageKey = "GameLanguage";

SoundManager* Sound() { return SoundManager::Instance(); }

// Turns a slider's object name into its channel number, or -1. The position is cast to
// AudioVolumeType elsewhere, so the names must stand in the order of that enum.
int VolumeIndex(std::string_view name) {
    const auto& names = SoundManager::audioVolumePropName;
    auto it = std::find(names.begin(), names.end(), name);
    return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}

}  // namespace

// ---- the language ----

std::string SettingsWindow::LanguageForSystem(std::string_view systemLanguage) {
    // Belarusian is not in languages, so it has to be mapped before the lookup below, which would
    // send it to English.
    if (systemLanguage == "Belarusian" || systemLanguage == "Russian") return "Russian";
    if (systemLanguage == "Chinese" || systemLanguage == "ChineseSimplified" || systemLanguage == "ChineseTraditional")
        return "Chinese";
    // A system name that matches an entry is used as it is: "German" stays "German", while
    // "Italian" has no entry and ends as "English".
    if (LanguageIndex(systemLanguage) >= 0) return std::string(systemLanguage);
    return "English";
}

// The result is also the row in the language list, because Awake adds the rows in this order:
// "English" is 0 and "French" is 9.
int SettingsWindow::LanguageIndex(std::string_view language) {
    auto it = std::find(languages.begin(), languages.end(), language);
    return it == languages.end() ? -1 : static_cast<int>(it - languages.begin());
}

void SettingsWindow::InitLanguage() {
    std::string language = GlobalSettings::GetString(kLanguageKey, "");
    // A stored value that is no game language is replaced. LanguageForSystem returns only entries
    // of languages, so what is stored here passes this test on the next run.
    if (LanguageIndex(language) < 0) {
        language = LanguageForSystem(Localization::SystemLanguage());
        GlobalSettings::SetString(kLanguageKey, language);
    }
    Localization::SetLanguage(language);
}

// ---- showing ----

void SettingsWindow::Show() {
    // The window object is created only when there is none, and each call then queues a request.
    // GameScene is 6, Lobby 2 plus Battlefield 4, so the request is meant for both kinds of scene.
    if (!Instance) Helper::CreateChild(SceneManager::sceneSpecificRoot.Get(), TemplatePath, true, "");
    WindowsQueue::AddWindow(std::make_shared<WindowInfoParams>(WindowType::Settings, SceneTypeFlags::GameScene,
                                                               WindowInfoFlags::RemoveAfterChangeScene, 0));
}

void SettingsWindow::correctUIPopupListControl(engine::ui::PopupList* pl) {
    // The window's own list look: its frame and highlight, rows a finger can hit. The list opens
    // right under its control, so the geometry needs no further offsets.
    if (!pl) return;
    pl->SetLook("Frame", "Item", "Button", 44, 24);
}

GameObject* SettingsWindow::child(std::string_view name) const { return Helper::FindChild(GetGameObject(), name); }

// Gives null when either the object or its component is missing, as do the two lookups below.
// Callers test for that, so a template without some control only loses that one setting.
engine::ui::Toggle* SettingsWindow::toggle(std::string_view name) const {
    GameObject* go = child(name);
    return go ? go->GetComponent<engine::ui::Toggle>() : nullptr;
}
engine::ui::Slider* SettingsWindow::slider(std::string_view name) const {
    GameObject* go = child(name);
    return go ? go->GetComponent<engine::ui::Slider>() : nullptr;
}
engine::ui::PopupList* SettingsWindow::list(std::string_view name) const {
    GameObject* go = child(name);
    return go ? go->GetComponent<engine::ui::PopupList>() : nullptr;
}

void SettingsWindow::Awake() {
    Instance = this;
    WindowBase::Awake();
    // The handlers capture this pointer instead of a raw this and test it on each call, so a
    // signal that arrives after the window is gone does nothing.
    engine::Ptr<SettingsWindow> self = this;
    // Outside the lobby the two account buttons are disabled.
    if (SceneManager::gameMode != GameMode::Lobby) {
        Helper::SetEnableBtn(child("AccBindingBtn"), false);
        Helper::SetEnableBtn(child("ChangeNameBtn"), false);
    }
    for (const char* name : {"GraphicsQualityCB", "LanguageList"}) correctUIPopupListControl(list(name));
    for (const char* name : {"GraphicsResolution", "Fullscreen"})
        if (GameObject* go = child(name)) go->SetActive(false);

    if (engine::ui::PopupList* quality = list("GraphicsQualityCB")) {
        quality->ClearItems();
        // Each entry ends in its level number, and OnOkClick reads the level back from that last
        // character alone, so levels must stay between 0 and 9.
        for (int level = 0; level < engine::Application::QualityLevelCount; ++level)
            quality->AddItem(QualityEntryPrefix + std::to_string(level));
    }
    if (engine::ui::PopupList* language = list("LanguageList")) {
        language->ClearItems();
        // The rows must follow the order of languages, since OnLanguageChanged uses a row's
        // position as the index into that array.
        for (std::string_view name : languages) language->AddItem(LanguageEntryPrefix + std::string(name));
        language->Changed.Connect([self](const std::string&) {
            if (SettingsWindow* w = self.Get()) w->OnLanguageChanged();
        });
    }
    for (const auto& tab : kTabs) {
        if (engine::ui::Toggle* t = toggle(tab[0])) {
            // The signal carries only the new value, so the handler also captures the toggle to
            // know which tab it belongs to.
            engine::Ptr<engine::ui::Toggle> ref = t;
            t->Changed.Connect([self, ref](bool) {
                if (SettingsWindow* w = self.Get()) w->OnTabChnged(ref.Get());
            });
            // The handler runs only on a change, so each page is first set here to match its
            // toggle.
            if (GameObject* page = child(tab[1])) page->SetActive(t->Value());
        }
    }
    // The sliders' objects bear the names of the volume settings, so one name finds both the
    // control and, in OnVolumeChanged, the channel.
    for (std::string_view name : SoundManager::audioVolumePropName) {
        if (engine::ui::Slider* s = slider(name)) {
            engine::Ptr<engine::ui::Slider> ref = s;
            s->Changed.Connect([self, ref](float) {
                if (SettingsWindow* w = self.Get()) w->OnVolumeChanged(ref.Get());
            });
        }
    }
    // Connects a button to a member function and skips a missing button. This lambda may capture
    // by reference because it is used only inside Awake; the inner one copies self and handler
    // because it outlives the call.
    auto onClick = [&](const char* name, void (SettingsWindow::*handler)()) {
        GameObject* go = child(name);
        auto* button = go ? go->GetComponent<engine::ui::Button>() : nullptr;
        if (!button) return;
        button->Clicked.Connect([self, handler] {
            if (SettingsWindow* w = self.Get()) (w->*handler)();
        });
    };
    onClick("AccBindingBtn", &SettingsWindow::OnAccountBindClick);
    onClick("ChangeNameBtn", &SettingsWindow::OnChangeNameClick);
    onClick("OkBtn", &SettingsWindow::OnOkClick);
}

void SettingsWindow::initData(const WindowInfoRef&) {
    // A refill during an open edit would overwrite the remembered values. If a volume was 0.8 and
    // has been moved to 0.3, a second fill would remember 0.3 and a cancel could no longer bring
    // back 0.8.
    if (IsEditOpen()) return;
    for (std::span<const ToggleSetting> group : {std::span<const ToggleSetting>(kDisplayToggles), std::span<const ToggleSetting>(kGameToggles)}) {
        for (const ToggleSetting& s : group)
            if (engine::ui::Toggle* t = toggle(s.control)) t->Set(GlobalSettings::GetBool(s.key, s.fallback));
    }
    if (engine::ui::PopupList* quality = list("GraphicsQualityCB"))
        quality->SetValue(QualityEntryPrefix + std::to_string(engine::Application::QualityLevel()));
    // A negative value makes the master's next OnVolumeChanged count as a crossing, so the other
    // sliders are enabled or disabled afresh for each edit.
    lastMasterVolume = -1.f;
    for (size_t i = 0; i < SoundManager::audioVolumePropName.size(); ++i) {
        const std::string key(SoundManager::audioVolumePropName[i]);
        const float volume = Sound() ? Sound()->GetAudioVolume(static_cast<AudioVolumeType>(i)) : SoundManager::DEFAULT_VOLUME[i];
        // Remembered even when the channel has no slider. From the first entry on, IsEditOpen() is
        // true.
        oldSettings[key] = volume;
        if (engine::ui::Slider* s = slider(key)) {
            s->SetValue(volume);
            OnVolumeChanged(s);  // the lamps and the enabled sliders follow the values shown
        }
    }
    const std::string language = GlobalSettings::GetString(kLanguageKey, "English");
    oldSettings[kLanguageKey] = language;
    if (engine::ui::PopupList* l = list("LanguageList")) {
        // An unknown language gives -1, which becomes 0, so the list shows English.
        const int index = std::max(LanguageIndex(language), 0);
        l->SetValue(LanguageEntryPrefix + std::string(languages[static_cast<size_t>(index)]));
    }
}

// ---- controls ----

void SettingsWindow::OnTabChnged(engine::ui::Toggle* t) {
    if (!t) return;
    const std::string& name = t->GetGameObject()->Name();
    // Only the page of the toggle that changed is touched. Switching tabs therefore needs two
    // calls: one for the tab turned on and one for the tab turned off, which hides its page.
    for (const auto& tab : kTabs) {
        if (name != tab[0]) continue;
        if (GameObject* page = child(tab[1])) page->SetActive(t->Value());
        return;
    }
    Log::warning("SettingsWindow.OnTabChnged - unknown behaviour for tab name '{0}'", name);
}

void SettingsWindow::OnVolumeChanged(engine::ui::Slider* s) {
    if (!s) return;
    const std::string& name = s->GetGameObject()->Name();
    const int channel = VolumeIndex(name);
    if (channel < 0) {
        Log::warning("SettingsWindow.OnVolumeChanged - the slider '{0}' is not a volume", name);
        return;
    }
    const float value = s->Value();
    if (channel == static_cast<int>(AudioVolumeType::Master)) {
        // True on the first call of an edit and when the master moves between zero and above zero.
        // Going from 0.5 to 0.3 is no crossing, going from 0.3 to 0 is one, so dragging does not
        // update every other slider at each step.
        const bool crossed = lastMasterVolume < 0.f || (lastMasterVolume > 0.f) != (value > 0.f);
        lastMasterVolume = value;
        if (crossed) {
            // Starts at 1 to leave out the master at index 0, which must stay usable so that the
            // sound can be turned up again.
            for (size_t i = 1; i < SoundManager::audioVolumePropName.size(); ++i) {
                engine::ui::Slider* other = slider(SoundManager::audioVolumePropName[i]);
                if (!other) continue;
                GameObject* go = other->GetGameObject();
                // With the master at zero the other sliders lose their collider, so they take no
                // input, and are faded to 0.4. Their values are left alone.
                if (auto* collider = go->GetComponent<engine::ui::Collider>()) collider->SetEnabled(value > 0.f);
                for (auto* widget : go->GetComponentsInChildren<engine::ui::Widget>(true))
                    widget->SetAlpha(value > 0.f ? 1.f : 0.4f);
            }
        }
    }
    // Applies the volume at once so that it can be heard; it is stored only by StoreAudioVolumes
    // in OnOkClick.
    if (SoundManager* sound = Sound()) sound->SetAudioVolume(static_cast<AudioVolumeType>(channel), value);
    if (GameObject* lamp = Helper::FindChild(s->GetGameObject(), "Lamp"))
        if (auto* sprite = lamp->GetComponent<engine::ui::Sprite>())
            sprite->SetColor(value > 0.f ? glm::vec4(0.3f, 0.9f, 0.35f, 1.f) : glm::vec4(1.f));
}

void SettingsWindow::OnLanguageChanged() {
    // Changes that arrive in any other state are ignored, so only a choice made in the shown
    // window is stored.
    if (processState != WindowProcessState::Shown) return;
    engine::ui::PopupList* l = list("LanguageList");
    if (!l) return;
    const auto& items = l->Items();
    // The row's position, not its text, identifies the language, because the text is a
    // localization key with a prefix.
    auto it = std::find(items.begin(), items.end(), l->Value());
    if (it == items.end()) return;
    const std::string language(languages[static_cast<size_t>(it - items.begin())]);
    if (language == Localization::Language()) return;
    // A language is chosen, not previewed: every text follows at once, and the choice holds
    // however the window closes, so there is nothing for OK to store or a reload to redraw.
    Localization::SetLanguage(language);
    GlobalSettings::SetString(kLanguageKey, language);
    // Keeps the remembered language equal to the choice, so restoreEdit does not switch it back
    // and OnOkClick sees no change. An empty map is left empty, because adding an entry would mark
    // an edit as open.
    if (!oldSettings.empty()) oldSettings[kLanguageKey] = language;
    if (switchChatChannel) switchChatChannel();
}

// Closes without calling restoreEdit or clearing oldSettings, which is what leaves the edit open
// while the other screen is used.
void SettingsWindow::OnAccountBindClick() {
    if (Lock()) return;
    Close(false);
    if (showAccountBinding) showAccountBinding();
}

void SettingsWindow::OnChangeNameClick() {
    if (Lock()) return;
    Close(false);
    if (showChangeName) showChangeName();
}

void SettingsWindow::OnOkClick() {
    if (Lock()) return;
    Close(false);
    if (engine::ui::PopupList* quality = list("GraphicsQualityCB")) {
        const std::string& entry = quality->Value();
        // An entry ending in "Quality_2" gives '2' - '0', which is 2. The cast is needed because
        // isdigit is undefined for negative char values.
        if (!entry.empty() && std::isdigit(static_cast<unsigned char>(entry.back()))) {
            // Only a level the engine offers is kept.
            const int level = std::clamp(entry.back() - '0', 0, engine::Application::QualityLevelCount - 1);
            engine::Application::SetQualityLevel(level);
            GlobalSettings::SetInt("KilnGraphicsQuality", level);
        }
    }
    for (const ToggleSetting& s : kDisplayToggles) {
        engine::ui::Toggle* t = toggle(s.control);
        if (!t) continue;
        if (std::string_view(s.key) == "EnergySaving") {
            // The sync count is set only when the toggle differs from the stored value: 2 with
            // energy saving on, 1 with it off.
            if (t->Value() != GlobalSettings::GetBool(s.key, s.fallback)) {
                GlobalSettings::SetBool(s.key, t->Value());
                engine::Application::SetVSyncCount(t->Value() ? 2 : 1);
            }
        } else {
            GlobalSettings::SetBool(s.key, t->Value());
        }
    }
    for (const ToggleSetting& s : kGameToggles)
        if (engine::ui::Toggle* t = toggle(s.control)) GlobalSettings::SetBool(s.key, t->Value());
    if (SoundManager* sound = Sound()) sound->StoreAudioVolumes();
    const std::string& language = Localization::Language();
    auto remembered = oldSettings.find(kLanguageKey);
    // OnLanguageChanged keeps the remembered language in step, so this is true only when no
    // language was remembered or it was changed by another route. It must be worked out before the
    // clear below, which invalidates the iterator.
    const bool languageChanged = remembered == oldSettings.end() ||
                                 std::get_if<std::string>(&remembered->second) == nullptr ||
                                 *std::get_if<std::string>(&remembered->second) != language;
    oldSettings.clear();
    if (languageChanged) {
        GlobalSettings::SetString(kLanguageKey, language);
        if (switchChatChannel) switchChatChannel();
        // Loads the current scene again under its own name and mode so that it is built in the new
        // language. A battle is not reloaded.
        if (SceneManager::gameMode != GameMode::Battlefield) {
            if (engine::World* world = engine::World::Current())
                SceneManager::LoadLevel(world->SceneName(), SceneManager::gameMode);
        }
    }
    // Emitted after everything is stored, so listeners that read the settings get the new values.
    ClientEvents::settingsChanged.Emit();
}

void SettingsWindow::OnClose(GameObject*) {
    if (Lock()) return;
    Close(false);
    restoreEdit();
}

// Applies the remembered volumes and language again and ends the edit. With no edit open every
// lookup misses, so a further call, such as the one from OnDestroy after OK, changes nothing. The
// controls are not reset here; initData fills them at the next showing.
void SettingsWindow::restoreEdit() {
    for (size_t i = 0; i < SoundManager::audioVolumePropName.size(); ++i) {
        auto it = oldSettings.find(std::string(SoundManager::audioVolumePropName[i]));
        if (it == oldSettings.end()) continue;
        if (const float* v = std::get_if<float>(&it->second); v && Sound())
            Sound()->SetAudioVolume(static_cast<AudioVolumeType>(i), *v);
    }
    if (auto it = oldSettings.find(kLanguageKey); it != oldSettings.end())
        if (const std::string* language = std::get_if<std::string>(&it->second)) Localization::SetLanguage(*language);
    oldSettings.clear();
}

void SettingsWindow::Update() {
    WindowBase::Update();
    // Enter works like the OK button, but only while the window is active and may take keys.
    if (!GetGameObject()->ActiveInHierarchy() || !CanProcessKeyClick()) return;
    if (engine::Input::GetKeyUp(engine::KeyCode::Return) || engine::Input::GetKeyUp(engine::KeyCode::KeypadEnter))
        OnOkClick();
}

void SettingsWindow::OnDestroy() {
    // The scene goes with an edit open (left through an account button): nothing confirmed it.
    restoreEdit();
}
