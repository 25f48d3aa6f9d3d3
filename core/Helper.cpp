/*
 * Carries out the shared operations on scene objects, labels, buttons, texts, versions and images,
 * mostly by funnelling several entry points into one worker. The path and template forms of
 * CreateChild end in the overload that instantiates a template, and the button and toggle switches
 * recolour their labels through SetEnabledLbl before changing the control itself. Money texts go
 * through FormatNumber, and countdown units through Localize. Two values outlive a call: the
 * installed localizer, which Localize and AccountSourceName both consult, and the safe area,
 * computed once. A localizer set later affects only the texts built after it.
 */
#include "core/Helper.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/Constants.h"
#include "core/Log.h"
#include "core/TextThemeController.h"
#include "engine/content/Resources.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/system/Application.h"
#include "engine/render/Image.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Localization.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/TextInput.h"

using engine::GameObject;
using engine::Transform;

namespace {

// The interface's localization tables, until something else is installed. A missing key
// is answered without a lookup, so it is not reported as an unknown key.
std::optional<std::string> tableText(std::string_view key) {
    if (!engine::ui::Localization::Exists(key)) return std::nullopt;
    return engine::ui::Localization::Get(key);
}

// Holds the one localizer that SetLocalizer replaces. As a local static it is built on first use,
// so it is ready even if another static object asks for a text during start-up. Installing an
// empty function is allowed: callers test it before calling and fall back to the key or the member
// name.
Helper::Localizer& localizer() {
    static Helper::Localizer fn = tableText;
    return fn;
}

// Takes an engine::Ptr instead of a raw pointer because a frame passes before the input is used.
// The pointer is fetched again after the wait, and the routine ends quietly when it is null or the
// text is empty.
engine::Routine focusInputRoutine(engine::Ptr<engine::ui::TextInput> input) {
    co_await engine::NextFrame{};
    engine::ui::TextInput* in = input.Get();
    if (!in || in->Value().empty()) co_return;
    // SetCaretPosition clamps to the text and collapses the selection.
    in->SetCaretPosition(in->SelectionEnd() + 1);
}

// "ui/windows/Shop" gives "Shop", and a path without a slash is returned whole. A path ending in a
// slash gives an empty name, which the scene searches never match.
std::string lastSegment(std::string_view path) {
    size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Empty for a null template or one without roots. The instantiating CreateChild then neither looks
// for an existing object nor sets a name.
std::string templateName(const Helper::TemplateRef& templ) {
    return templ && !templ->roots.empty() ? templ->roots.front().name : std::string();
}

// Two is the minimum width, not a limit: 7 gives "07" and 125 gives "125".
std::string twoDigits(long long v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02lld", v);
    return buf;
}

bool isPicture(char c) { return c == '0' || c == '#' || c == '.' || c == ','; }

std::string_view trim(std::string_view s) {
    const char* ws = " \t\r\n\v\f";
    size_t b = s.find_first_not_of(ws);
    if (b == std::string_view::npos) return {};
    size_t e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}

// The whole trimmed text must be a number, so "12b" gives nothing. from_chars accepts a leading
// minus but not a plus, which is why the plus is removed first. Values outside the 32-bit range
// are refused as well, although they are parsed as 64-bit.
std::optional<long long> readInteger(std::string_view text) {
    text = trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    long long v = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size()) return std::nullopt;
    if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
    return v;
}

// Empty parts are kept: "1..2" gives "1", "" and "2", and an empty text gives one empty part, so
// the result is never empty. The parts are views into v and must not outlive its characters.
std::vector<std::string_view> splitVersion(std::string_view v) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        size_t dot = v.find(Helper::s_sep, start);
        if (dot == std::string_view::npos) {
            parts.push_back(v.substr(start));
            return parts;
        }
        parts.push_back(v.substr(start, dot - start));
        start = dot + 1;
    }
}

}  // namespace

std::string PlatformTypeName(PlatformType type) {
    switch (type) {
        case PlatformType::None: return "None";
        case PlatformType::WinPC: return "WinPC";
        case PlatformType::Web: return "Web";
        case PlatformType::WebVKontakte: return "WebVKontakte";
        case PlatformType::WebOdnoklassniki: return "WebOdnoklassniki";
        case PlatformType::WinWSA: return "WinWSA";
        case PlatformType::Android: return "Android";
        case PlatformType::IOS: return "IOS";
        case PlatformType::WebFacebook: return "WebFacebook";
        case PlatformType::WebKongregate: return "WebKongregate";
        case PlatformType::SteamWin: return "SteamWin";
        case PlatformType::SteamOSX: return "SteamOSX";
        case PlatformType::SteamLinux: return "SteamLinux";
        case PlatformType::WebGLVKontakte: return "WebGLVKontakte";
        case PlatformType::WebGLFacebook: return "WebGLFacebook";
        case PlatformType::WebGL: return "WebGL";
        case PlatformType::FacebookGameroom: return "FacebookGameroom";
        case PlatformType::Kartridge: return "Kartridge";
    }
    // Reached by values without an enumerator, such as 32 or the combined flags 3, which give "32"
    // and "3".
    return std::to_string(static_cast<int32_t>(type));
}

std::string AccountSourceMemberName(AccountSource source) {
    switch (source) {
        case AccountSource::Email: return "Email";
        case AccountSource::VKontakte: return "VKontakte";
        case AccountSource::Odnoklassniki: return "Odnoklassniki";
        case AccountSource::Facebook: return "Facebook";
        case AccountSource::Kongregate: return "Kongregate";
        case AccountSource::Steam: return "Steam";
        case AccountSource::Google: return "Google";
        case AccountSource::Apple: return "Apple";
        case AccountSource::Microsoft: return "Microsoft";
        case AccountSource::Guest: return "Guest";
        case AccountSource::Max: return "Max";
    }
    return std::to_string(static_cast<int32_t>(source));
}

// ---- Scene tree ----

GameObject* Helper::FindChild(GameObject* parent, std::string_view name) {
    if (!parent || name.empty()) return nullptr;
    Transform* found = parent->GetTransform().FindInDescendants(name);
    return found ? found->GetGameObject() : nullptr;
}

GameObject* Helper::FindInScene(std::string_view name) {
    engine::World* world = engine::World::Current();
    if (!world || name.empty()) return nullptr;
    for (GameObject* root : world->Roots()) {
        // A top-level object waiting to be destroyed is passed over with its whole subtree, so
        // callers looking for a singleton do not get one that is about to disappear.
        if (root->IsDestroyPending()) continue;
        if (root->Name() == name) return root;
        if (GameObject* found = FindChild(root, name)) return found;
    }
    return nullptr;
}

GameObject* Helper::CreateChild(GameObject* parent, std::string_view pPath, bool pCreateSingleton,
                                std::string_view pName) {
    if (pPath.empty()) {
        Log::error("Helper.CreateChild pPath=null!");
        return nullptr;
    }
    // The search comes before the load, so a hit needs no template at all. It looks for the last
    // path segment even when pName is given.
    if (pCreateSingleton) {
        std::string wanted = lastSegment(pPath);
        GameObject* existing = parent ? FindChild(parent, wanted) : FindInScene(wanted);
        if (existing) return existing;
    }
    TemplateRef templ = engine::Resources::Load(pPath);
    std::string name = pName.empty() ? templateName(templ) : std::string(pName);
    // Passes false because the search for an existing object has already been made above under the
    // path's name. A failed load is not handled here: the null template goes on to this overload,
    // which logs the error and returns null.
    return CreateChild(parent, templ, name, false);
}

GameObject* Helper::CreateChild(GameObject* parent, const TemplateRef& templ, std::string_view name,
                                bool pCreateSingleton) {
    if (!templ) {
        Log::error("Helper.CreateChild prefab='{1}' for name='{0}'", name, "null");
        return nullptr;
    }
    if (pCreateSingleton && !name.empty()) {
        GameObject* existing = parent ? FindChild(parent, name) : FindInScene(name);
        if (existing) return existing;
    }
    GameObject* go = engine::Instantiate(*templ, parent ? &parent->GetTransform() : nullptr);
    if (go && !name.empty()) go->SetName(std::string(name));
    return go;
}

GameObject* Helper::CreateChild(GameObject* parent, const TemplateRef& templ, bool pCreateSingleton) {
    return CreateChild(parent, templ, templateName(templ), pCreateSingleton);
}

// An empty name never matches in FindInScene, so every call with one creates another object.
GameObject* Helper::CreateSingleton(std::string_view resPath, std::string_view name, bool dontDestroyOnLoad) {
    GameObject* go = FindInScene(name);
    if (!go) {
        go = engine::Instantiate(resPath, nullptr);
        if (!go) return nullptr;
        go->SetName(std::string(name));
    }
    if (dontDestroyOnLoad) engine::DontDestroyOnLoad(go);
    return go;
}

void Helper::DestroyChildren(GameObject* parent, std::string_view childName, bool contains) {
    if (!parent) return;
    // A copy: detaching changes the parent's list.
    std::vector<Transform*> children = parent->GetTransform().Children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        GameObject* child = (*it)->GetGameObject();
        const std::string& n = child->Name();
        bool match = childName.empty() || (contains ? n.find(childName) != std::string::npos : n == childName);
        if (!match) continue;
        // The child is switched off and taken out of the parent before Destroy, so the parent's
        // list no longer holds it when this method returns, and children added right afterwards do
        // not mix with the old ones.
        child->SetActive(false);
        child->GetTransform().SetParent(nullptr);
        engine::Destroy(child);
    }
}

void Helper::ChangeParent(GameObject* owner, GameObject* newParent, std::string_view pChildName) {
    if (!owner) return;
    // Copied for the same reason as in DestroyChildren: SetParent takes the child out of the list
    // being walked.
    std::vector<Transform*> children = owner->GetTransform().Children();
    Transform* target = newParent ? &newParent->GetTransform() : nullptr;
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        GameObject* child = (*it)->GetGameObject();
        if (!pChildName.empty() && child->Name() != pChildName) continue;
        child->GetTransform().SetParent(target, engine::Placement::KeepWorld);
    }
}

// ---- Layers ----

void Helper::SetLayer(GameObject* object, int layer) {
    if (!object || layer < 0) return;
    object->SetLayer(layer);
    for (Transform* child : object->GetTransform().Children()) SetLayer(child->GetGameObject(), layer);
}

void Helper::SetLayer(GameObject* object, std::string_view layerName) {
    // An unknown name does nothing because it arrives as a negative layer, which the overload
    // above refuses.
    SetLayer(object, engine::Layers::NameToLayer(layerName));
}

// ---- Texts ----

std::string Helper::FormatNumber(double value, std::string_view format) {
    // The default to_chars form writes the fewest characters that read back as the same double.
    // That is far below 64, so its error code needs no check.
    if (format.empty()) {
        char buf[64];
        auto r = std::to_chars(buf, buf + sizeof buf, value);
        return std::string(buf, r.ptr);
    }
    // The format is cut into prefix, picture and suffix at the first and last picture characters:
    // "~0.0 pts" gives "~", "0.0" and " pts". Other characters inside the picture are ignored. A
    // format without picture characters becomes all prefix, and the digits follow it.
    size_t first = 0;
    while (first < format.size() && !isPicture(format[first])) ++first;
    size_t last = format.size();
    while (last > first && !isPicture(format[last - 1])) --last;
    std::string_view prefix = format.substr(0, first);
    std::string_view picture = format.substr(first, last - first);
    std::string_view suffix = format.substr(last);

    size_t point = picture.find('.');
    std::string_view intPicture = picture.substr(0, point);
    std::string_view fracPicture = point == std::string_view::npos ? std::string_view() : picture.substr(point + 1);
    int minInt = 0;
    bool grouping = false;
    for (char c : intPicture) {
        if (c == '0') ++minInt;
        if (c == ',') grouping = true;
    }
    // A '0' also makes every place before it compulsory: "0.0#" gives a minimum of 1 and a maximum
    // of 2, while "0.#0" gives 2 and 2.
    int minFrac = 0;
    int maxFrac = 0;
    for (char c : fracPicture) {
        if (c == '0') {
            ++maxFrac;
            minFrac = maxFrac;
        } else if (c == '#') {
            ++maxFrac;
        }
    }

    bool negative = value < 0;
    // The number is turned into one whole number of the smallest decimal place, so rounding
    // happens once and carries into the integer part by itself. With "0.0", 1.25 becomes 12.5,
    // then 13, and is written as "1.3".
    double scaled = std::round(std::fabs(value) * std::pow(10.0, maxFrac));  // half away from zero
    // Converting a double beyond the range of long long is undefined, so a scaled value of 1e18 or
    // more is treated as zero. NaN and infinity fail the same comparison and end up there too.
    std::string digits = scaled < 1e18 ? std::to_string(static_cast<long long>(scaled)) : std::string("0");
    // Leaves at least one digit before the fraction, or the two cuts below would go wrong. With
    // "0.00", 0.05 scales to "5", is padded to "005" and splits into "0" and "05".
    if (static_cast<int>(digits.size()) <= maxFrac) digits.insert(0, static_cast<size_t>(maxFrac) + 1 - digits.size(), '0');
    std::string intDigits = digits.substr(0, digits.size() - static_cast<size_t>(maxFrac));
    // Trailing zeros are then dropped down to the compulsory places: with "0.0#", 1.5 has the
    // fraction "50", which shrinks to "5".
    std::string fracDigits = digits.substr(digits.size() - static_cast<size_t>(maxFrac));
    while (static_cast<int>(fracDigits.size()) > minFrac && fracDigits.back() == '0') fracDigits.pop_back();

    // Strip the leading zeros the picture does not ask for ("#.#" writes 0.5 as ".5").
    size_t nonZero = intDigits.find_first_not_of('0');
    intDigits = nonZero == std::string::npos ? std::string() : intDigits.substr(nonZero);
    if (static_cast<int>(intDigits.size()) < minInt) intDigits.insert(0, static_cast<size_t>(minInt) - intDigits.size(), '0');
    if (grouping && intDigits.size() > 3) {
        std::string grouped;
        size_t lead = intDigits.size() % 3;
        for (size_t i = 0; i < intDigits.size(); ++i) {
            if (i != 0 && (i - lead) % 3 == 0) grouped += ',';
            grouped += intDigits[i];
        }
        intDigits = grouped;
    }

    std::string out(prefix);
    // The sign depends on the digits left after rounding, so -0.04 with "0.0" gives "0.0" without
    // a minus. The comma is in the set because grouped zeros can contain one.
    bool isZero = intDigits.find_first_not_of("0,") == std::string::npos &&
                  fracDigits.find_first_not_of('0') == std::string::npos;
    if (negative && !isZero) out += '-';
    out += intDigits;
    // No point is written when the whole fraction was dropped: 2 with "0.#" gives "2".
    if (!fracDigits.empty()) {
        out += '.';
        out += fracDigits;
    }
    out += suffix;
    return out;
}

std::string Helper::GetMoneyString(int amount, std::string_view numberFormat) {
    // Negative amounts of whatever size stop here as well and are written in full, so -5000 gives
    // "-5000". With "0.#", 1500 gives "1.5K" and 2500000 gives "2.5M".
    if (amount < 1000) return std::to_string(amount);
    if (amount < 1000000) return FormatNumber(static_cast<float>(amount) / 1000.0f, numberFormat) + "K";
    return FormatNumber(static_cast<float>(amount) / 1000000.0f, numberFormat) + "M";
}

std::string Helper::ColorToRGBhexString(const glm::vec4& color) {
    auto channel = [](float f) {
        // Truncates, so 0.5 becomes 127 and is written "7F". The clamp keeps each channel to two
        // hex digits, which the eight-byte buffer relies on.
        int v = static_cast<int>(f * 255.0f);
        return v < 0 ? 0 : (v > 255 ? 255 : v);
    };
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X", channel(color.r), channel(color.g), channel(color.b));
    return buf;
}

std::string Helper::GetTimeLabel(float& step, float diff, DayTimeFormat format) {
    const double d = diff;
    // More than a day left gives the day text in every format except HMS, so even Days_HMS shows a
    // clock only for the last day. Days are rounded up: 90000 seconds gives 2 days.
    if (format == DayTimeFormat::Days || (d > 86400.0 && format != DayTimeFormat::HMS)) {
        step = 3600.0f;
        return std::to_string(static_cast<long long>(std::ceil(d / 86400.0))) + " " + Localize("DayShort");
    }
    if (format == DayTimeFormat::Days_HMS || format == DayTimeFormat::HMS) {
        step = 1.0f;
        // Hours are not wrapped at 24, which matters for HMS: 90061 seconds gives "25:01:01".
        long long hours = static_cast<long long>(d / 3600.0);
        long long minutes = static_cast<long long>(std::fmod(d, 3600.0) / 60.0);
        long long seconds = static_cast<long long>(d) % 60;
        return twoDigits(hours) + ":" + twoDigits(minutes) + ":" + twoDigits(seconds);
    }
    // 3540 seconds is 59 minutes. Beyond it the minute branch below would round up to 60, so the
    // text changes to hours here and "00:59" is the highest minute text.
    if (d > 3540.0 || format == DayTimeFormat::Days_Hours) {
        step = 60.0f;
        return std::to_string(static_cast<long long>(std::ceil(d / 3600.0))) + " " + Localize("HourShort");
    }
    if (d >= 60.0 || format == DayTimeFormat::Days_Hours_0M) {
        // Between one and two minutes the step is the time left down to the one-minute mark: 90
        // seconds gives "00:02" and a step of 30.
        step = d >= 120.0 ? 60.0f : diff - 60.0f;
        return "00:" + twoDigits(static_cast<long long>(std::ceil(d / 60.0)));
    }
    // Of the named formats, only Days_Hours_0M_S gets this far, with less than a minute left.
    // Fractions are cut off, so 9.7 seconds shows "09".
    step = 1.0f;
    return twoDigits(static_cast<long long>(d) % 60);
}

// ---- Interface controls ----

void Helper::SetEnabledLbl(GameObject* root, bool state) {
    if (!root) return;
    const glm::vec4& disabled = TextThemeController::GetColorTheme(TextColorTheme::DisableButton);
    for (engine::ui::Label* label : root->GetComponentsInChildren<engine::ui::Label>(true)) {
        // zeroColor in the saved colour is the mark for "nothing saved", so code that sets a
        // label's saved colour elsewhere also changes what enabling does here.
        bool saved = label->SavedColor() != Constants::zeroColor;
        if (!state) {
            if (!saved) label->SetSavedColor(label->Color());
            label->SetColor(disabled);
            continue;
        }
        auto* theme = label->GetGameObject()->GetComponent<TextThemeController>();
        if (theme && theme->GetTextColorTheme() != TextColorTheme::Custom) {
            label->SetSavedColor(Constants::zeroColor);
            theme->UpdateTextColor();
        } else if (saved) {
            label->SetColor(label->SavedColor());
            label->SetSavedColor(Constants::zeroColor);
        }
    }
}

void Helper::SetEnableBtn(GameObject* buttonObject, bool state, bool processChildLbl) {
    if (!buttonObject) return;
    SetEnableBtn(buttonObject->GetComponent<engine::ui::Button>(), state, processChildLbl);
}

void Helper::SetEnableBtn(engine::ui::Button* button, bool state, bool processChildLbl) {
    // Labels are touched only when the state really changes. A label placed later under a button
    // that is already disabled is therefore not recoloured by another disabling call.
    if (!button || button->IsEnabled() == state) return;
    if (processChildLbl) SetEnabledLbl(button->GetGameObject(), state);
    button->SetIsEnabled(state);
}

void Helper::SetEnableChk(engine::ui::Toggle* toggle, bool state) {
    if (!toggle || toggle->IsEnabled() == state) return;
    SetEnabledLbl(toggle->GetGameObject(), state);
    toggle->SetIsEnabled(state);
}

void Helper::focusInput(engine::ui::TextInput* input) {
    if (!input) return;
    input->Focus();
    input->StartRoutine(focusInputRoutine(engine::Ptr<engine::ui::TextInput>(input)));
}

engine::render::Image& Helper::FlipTextureVertically(engine::render::Image& image) {
    if (!image.Empty()) {
        // FlipRowsVertically works here on bytes instead of pixels, so the row length is the width
        // times four: 3 pixels make 12 bytes. Whole rows change places, which leaves the channel
        // order within a pixel alone. The width is widened to size_t first so that the product is
        // not computed in int.
        std::span<uint8_t> bytes(image.Data(), static_cast<size_t>(image.Width()) * image.Height() * 4);
        FlipRowsVertically(bytes, image.Width() * 4, image.Height());
    }
    return image;
}

engine::ui::Texture* Helper::FlipTextureVertically(engine::ui::Texture* texture) {
    // A widget without an image is returned unchanged. Every call flips what the widget shows at
    // that moment, so a second call turns it upright again.
    if (!texture || !texture->GetImage()) return texture;
    auto copy = std::make_shared<engine::render::Image>(*texture->GetImage());
    FlipTextureVertically(*copy);
    texture->SetImage(std::move(copy));
    return texture;
}

// ---- Localization ----

void Helper::SetLocalizer(Localizer fn) { localizer() = std::move(fn); }

std::string Helper::Localize(std::string_view key) {
    if (const Localizer& fn = localizer()) {
        // Only a missing entry falls back to the key; an entry whose text is empty is returned as
        // empty.
        if (std::optional<std::string> text = fn(key)) return *text;
    }
    return std::string(key);
}

// ---- Platform ----

AccountSource Helper::PlatformType2AccountSource(PlatformType platform) {
    switch (platform) {
        case PlatformType::WinPC: return AccountSource::Email;
        case PlatformType::WebVKontakte:
        case PlatformType::WebGLVKontakte: return AccountSource::VKontakte;
        case PlatformType::WebOdnoklassniki: return AccountSource::Odnoklassniki;
        case PlatformType::WebFacebook:
        case PlatformType::FacebookGameroom: return AccountSource::Facebook;
        case PlatformType::WebKongregate:
        case PlatformType::Kartridge: return AccountSource::Kongregate;
        case PlatformType::SteamWin:
        case PlatformType::SteamOSX:
        case PlatformType::SteamLinux: return AccountSource::Steam;
        case PlatformType::Android: return AccountSource::Google;
        case PlatformType::IOS: return AccountSource::Apple;
        case PlatformType::WinWSA: return AccountSource::Microsoft;
        // Max is also the answer for None, Web and WebGL, and for combined flags.
        default: return AccountSource::Max;
    }
}

std::string Helper::AccountSourceName(AccountSource source) {
    std::string member = AccountSourceMemberName(source);
    // Asks the localizer directly because Localize would answer a missing key with the key itself,
    // giving "PlatformLoginName_Steam" where "Steam" is wanted.
    if (const Localizer& fn = localizer()) {
        if (std::optional<std::string> text = fn("PlatformLoginName_" + member)) return *text;
    }
    return member;
}

std::string Helper::GetPlatformInfo() {
    std::string info = Log::FormatArgs("'{0}' {1} Mb appVer='{2}' ", engine::Application::DeviceModel(),
                                       engine::Application::SystemMemorySize(), engine::Application::Version());
    info += Log::FormatArgs("bndlVer='{0}'", BundleVersionCode);
    info += Log::FormatArgs(" OS='{0}'", engine::Application::OperatingSystem());
    // The operating system comes last in the text, so it is the first thing to be shortened.
    if (info.size() >= 246) info.resize(245);
    return info;
}

bool Helper::IsServerVersionGreater(std::string_view serverVersion) {
    return IsServerVersionGreater(serverVersion, engine::Application::Version());
}

// The first differing part decides: "1.10.0" is newer than "1.9.5" because 10 is compared with 9
// as a number. Parts after the third are ignored. A part missing on the server side is skipped, so
// "1.2" is not newer than "1.2.3", while one missing on the client side makes the server newer,
// even "1.2.0" against "1.2".
bool Helper::IsServerVersionGreater(std::string_view serverVersion, std::string_view clientVersion) {
    std::vector<std::string_view> server = splitVersion(serverVersion);
    std::vector<std::string_view> client = splitVersion(clientVersion);
    for (size_t i = 0; i < 3; ++i) {
        if (i >= server.size()) continue;
        if (i >= client.size()) return true;
        if (server[i] == client[i]) continue;
        std::optional<long long> s = readInteger(server[i]);
        std::optional<long long> c = readInteger(client[i]);
        // Differing parts that are not both 32-bit integers cannot be ordered, and the server then
        // counts as newer.
        if (!s || !c) return true;
        if (*s > *c) return true;
        if (*s < *c) return false;
    }
    return false;
}

const PairRef<float, float>& Helper::SafeArea() {
    // Runs once, at the first call, so a safe area that changes later in the run is not picked up.
    static const PairRef<float, float> area = [] {
        engine::ScreenRect safe = engine::Application::SafeArea();
        return MakePair(safe.x / 2.0f, safe.y);
    }();
    return area;
}

void Helper::SetClipBoard(std::string_view text) { engine::Application::SetClipboardText(text); }

// ---- Geometry ----

glm::vec3 Helper::PointProjectionToLine(const glm::vec3& m, const glm::vec3& l1, const glm::vec3& l2) {
    glm::vec3 dir = l2 - l1;
    float lengthSquared = glm::dot(dir, dir);
    // Coinciding points give no direction, and the division below would be by zero.
    if (lengthSquared == 0.0f) return l1;
    // t is the position along the line, 0 at l1 and 1 at l2, and is not clamped, so the result may
    // lie outside the segment. For l1 (0,0,0), l2 (4,0,0) and m (6,3,0) it is 24 / 16 = 1.5,
    // giving (6,0,0).
    float t = glm::dot(m - l1, dir) / lengthSquared;
    return l1 + dir * t;
}

// Defined here so that the FlipRowsVertically template in the header can report an error without
// including the log.
void Helper::reportShortPixelBuffer(size_t size, int width, int height) {
    Log::error("Helper.FlipRowsVertically: {0} pixels for {1}x{2}", size, width, height);
}
