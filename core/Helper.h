#pragma once
// Helper: the common static operations of the client: finding, creating, moving and destroying
// objects in the scene tree, layers, money and countdown texts, the build's platform and account
// source, version comparison, and a few geometric and array routines. It holds no game state;
// its static fields are caches filled on first use. Main thread only.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include <glm/glm.hpp>

#include "core/Pair.h"
#include "engine/content/Template.h"
#include "engine/system/Random.h"

namespace engine {
class GameObject;
namespace render {
class Image;
}
namespace ui {
class Button;
class TextInput;
class Texture;
class Toggle;
}  // namespace ui
}  // namespace engine

// The platform a client runs on, as the game server knows it (values are bit flags).
enum class PlatformType : int32_t {
    None = 0,
    WinPC = 1,
    Web = 2,
    WebVKontakte = 4,
    WebOdnoklassniki = 8,
    WinWSA = 16,
    Android = 64,
    IOS = 128,
    WebFacebook = 256,
    WebKongregate = 512,
    SteamWin = 1024,
    SteamOSX = 2048,
    SteamLinux = 4096,
    WebGLVKontakte = 8192,
    WebGLFacebook = 16384,
    WebGL = 32768,
    FacebookGameroom = 65536,
    Kartridge = 131072,
};

// The kind of account a player logs in with; Max stands for none.
enum class AccountSource : int32_t {
    Email = 0,
    VKontakte = 1,
    Odnoklassniki = 2,
    Facebook = 3,
    Kongregate = 4,
    Steam = 5,
    Google = 6,
    Apple = 7,
    Microsoft = 8,
    Guest = 9,
    Max = 10,
};

// Member names ("WebGL", "Guest"); the number for a value without a name.
std::string PlatformTypeName(PlatformType type);
std::string AccountSourceMemberName(AccountSource source);

class Helper {
public:
    using TemplateRef = std::shared_ptr<const engine::content::Template>;

    enum class DayTimeFormat : int32_t {
        Days = 0,
        Days_Hours = 1,
        Days_Hours_0M = 2,
        Days_Hours_0M_S = 3,
        Days_HMS = 4,
        HMS = 5,
    };

    // The build's bundle version code, reported in the platform information.
    static constexpr std::string_view BundleVersionCode = "101506025";
    static constexpr char s_sep = '.';

    // ---- Scene tree ----

    // Depth-first below parent, inactive objects included: for each child in order, the child
    // itself when its name matches, else the search of its own subtree. Null for a null parent
    // or an empty name.
    static engine::GameObject* FindChild(engine::GameObject* parent, std::string_view name);
    // An object of the scene by name, searched like FindChild over the top-level objects (the
    // top-level object itself first), inactive ones included.
    static engine::GameObject* FindInScene(std::string_view name);

    // A new object from the template at pPath under parent (null: the top of the scene), named
    // pName (empty: the template's name). With pCreateSingleton, an existing object named after
    // the last segment of pPath (below parent, or in the scene for a null parent) is returned
    // instead. Null, with an error, for an empty path or a missing template.
    static engine::GameObject* CreateChild(engine::GameObject* parent, std::string_view pPath, bool pCreateSingleton,
                                           std::string_view pName = {});
    // A copy of the template under parent with the template's own local position and scale,
    // named name unless it is empty; with pCreateSingleton an existing object of that name is
    // returned instead. Null, with an error, without a template.
    static engine::GameObject* CreateChild(engine::GameObject* parent, const TemplateRef& templ, std::string_view name,
                                           bool pCreateSingleton);
    // The same, named like the template.
    static engine::GameObject* CreateChild(engine::GameObject* parent, const TemplateRef& templ, bool pCreateSingleton);
    // The scene object called name, or else a new copy of the resource, named so; with
    // dontDestroyOnLoad the object (found or new) survives scene loads. Null when the resource is
    // missing.
    static engine::GameObject* CreateSingleton(std::string_view resPath, std::string_view name, bool dontDestroyOnLoad);

    // Over parent's direct children, last to first: every child when childName is empty, else
    // those named childName (with contains: whose name contains it) are deactivated, detached and
    // destroyed. A null parent does nothing.
    static void DestroyChildren(engine::GameObject* parent, std::string_view childName = {}, bool contains = false);
    // Moves owner's direct children named pChildName (all of them when it is empty), last to
    // first, under newParent (null: the top of the scene), keeping their world placement. Each
    // moved child becomes newParent's last child, so the moved ones end up in reverse order.
    static void ChangeParent(engine::GameObject* owner, engine::GameObject* newParent, std::string_view pChildName = {});

    // ---- Layers ----

    // The layer of the object and all its descendants; a negative layer or null object does nothing.
    static void SetLayer(engine::GameObject* object, int layer);
    // The same by layer name; a name no layer has does nothing.
    static void SetLayer(engine::GameObject* object, std::string_view layerName);

    // ---- Interface controls (each does nothing for a missing control) ----

    // Every label on root and below it, inactive ones included. Disabling keeps the label's
    // colour as its saved colour (unless one is kept already: a label disabled twice keeps
    // its real colour) and shows it in the DisableButton theme colour. Enabling gives a label
    // with a theme (a TextThemeController that is not Custom) its theme colour again; any
    // other label gets its saved colour back. Either way the saved colour is cleared; a label
    // without one keeps its colour.
    static void SetEnabledLbl(engine::GameObject* root, bool state);
    // SetEnableBtn on the object's button.
    static void SetEnableBtn(engine::GameObject* buttonObject, bool state, bool processChildLbl = true);
    // Nothing when the button is in that state already; else (with processChildLbl) the
    // labels below the button follow, then the button's enabled state is set, which switches
    // the button-colour widgets below it to their enabled or disabled colours.
    static void SetEnableBtn(engine::ui::Button* button, bool state, bool processChildLbl = true);
    // Nothing when the toggle is in that state already; else its labels follow and its
    // enabled state is set.
    static void SetEnableChk(engine::ui::Toggle* toggle, bool state);
    // Gives the input the focus and, one frame later, when its text is not empty, moves the
    // caret one character right of the selection's end (at most to the end of the text)
    // with nothing selected. The sequence runs on the input and ends with it.
    static void focusInput(engine::ui::TextInput* input);

    // ---- Texts ----

    // Below 1000 the integer; below 1,000,000 the thousands in the number format followed by
    // "K"; else the millions followed by "M". The format is a numeric picture: '0' a digit that is
    // always written, '#' one written only when significant, '.' the decimal point, ',' in the
    // integer part for thousands groups; other leading and trailing characters are copied.
    // Rounding is half away from zero. An empty format writes the shortest exact form.
    static std::string GetMoneyString(int amount, std::string_view numberFormat);
    static std::string FormatNumber(double value, std::string_view numberFormat);
    // Red, green and blue times 255, truncated, as six upper-case hex digits; alpha unused.
    static std::string ColorToRGBhexString(const glm::vec4& color);
    // A countdown text for diff seconds in the format; step receives the seconds after which the
    // caller should compute the label again.
    static std::string GetTimeLabel(float& step, float diff, DayTimeFormat format);

    // ---- Localization ----

    // Looks a key up in the localization table: its text, or nothing when the table lacks it.
    using Localizer = std::function<std::optional<std::string>(std::string_view key)>;
    // Installed by the localization service; without one every key is missing.
    static void SetLocalizer(Localizer localizer);
    // The key's text; the key itself when the table lacks it.
    static std::string Localize(std::string_view key);

    // ---- Platform ----

    // The platform this build reports to the server, and its own account source.
    static PlatformType GetPlatformType() { return PlatformType::Android; }
    static AccountSource GetAccountSource() { return AccountSource::Google; }
    static AccountSource PlatformType2AccountSource(PlatformType platform);
    // The localization of "PlatformLoginName_" + the member name, else the member name.
    static std::string AccountSourceName(AccountSource source);
    // "'<device model>' <memory> Mb appVer='<version>' bndlVer='<code>' OS='<system>'", cut to 245
    // characters when longer.
    static std::string GetPlatformInfo();
    // Whether the server's version is newer than the application's own (Application::Version):
    // the first three "."-separated parts are compared in order, as numbers.
    static bool IsServerVersionGreater(std::string_view serverVersion);
    static bool IsServerVersionGreater(std::string_view serverVersion, std::string_view clientVersion);
    // (horizontal inset, vertical inset) = (half the x of the screen's safe area, its y),
    // computed on first use.
    static const PairRef<float, float>& SafeArea();
    static void SetClipBoard(std::string_view text);

    // ---- Geometry and arrays ----

    // The orthogonal projection of m on the line through l1 and l2; l1 when l1 and l2 coincide.
    static glm::vec3 PointProjectionToLine(const glm::vec3& m, const glm::vec3& l1, const glm::vec3& l2);

    // Swaps pixel row r with row height-1-r for every r below height/2 (the middle row of an odd
    // height stays). Rows are width pixels long; a buffer shorter than width*height is left as
    // it is, with an error.
    template <typename Pixel>
    static void FlipRowsVertically(std::span<Pixel> pixels, int width, int height) {
        if (width <= 0 || height <= 0) return;
        const size_t w = static_cast<size_t>(width);
        const size_t h = static_cast<size_t>(height);
        if (pixels.size() < w * h) {
            reportShortPixelBuffer(pixels.size(), width, height);
            return;
        }
        for (size_t r = 0; r < h / 2; ++r) {
            std::swap_ranges(pixels.begin() + r * w, pixels.begin() + (r + 1) * w, pixels.begin() + (h - 1 - r) * w);
        }
    }

    // Flips an RGBA image upside down in place (FlipRowsVertically over its rows).
    static engine::render::Image& FlipTextureVertically(engine::render::Image& image);
    // Flips the image a texture widget shows. The widget gets its own flipped copy, so other
    // widgets sharing the image are not turned over. Returns the widget (null stays null).
    static engine::ui::Texture* FlipTextureVertically(engine::ui::Texture* texture);

    // Shuffles in place: for n from the length down to 2, the element at a random index below n
    // (engine::Random) is swapped with the element at n-1.
    template <typename T>
    static void ShuffleArray(std::span<T> array) {
        for (size_t n = array.size(); n >= 2; --n) {
            size_t k = static_cast<size_t>(engine::Random::Range(0, static_cast<int>(n)));
            std::swap(array[k], array[n - 1]);
        }
    }

private:
    static void reportShortPixelBuffer(size_t size, int width, int height);
};
