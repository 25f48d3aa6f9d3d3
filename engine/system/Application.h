#pragma once
// Application: the process and the device as the game sees them. All static. Settings (sleep
// time-out, vsync, quality, run in background) are stored here for the render backend and the
// frame loop to apply; screen size and safe area are set by the render backend (the headless
// defaults are 1280x720 with the whole screen safe). Device facts are read once from the system.
//
// Main thread, except Quit/IsQuitRequested, which any thread may call.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A rectangle in screen pixels, origin at the bottom-left corner.
struct ScreenRect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
    bool operator==(const ScreenRect&) const = default;
};

class Application {
public:
    // The frame loop ends after the frame in which Quit was called.
    static void Quit();
    static bool IsQuitRequested();

    // Whether the game keeps running its frames while its window is not focused.
    static bool RunInBackground();
    static void SetRunInBackground(bool on);

    // The build's version text (HEXTANKS_VERSION) and whether it is a development build
    // (HEXTANKS_DEVELOPMENT_BUILD).
    static std::string Version();
    static bool IsDevelopmentBuild();

    // "vendor product" of the machine from the firmware tables, else the CPU architecture.
    static std::string DeviceModel();
    // Physical memory in megabytes.
    static int SystemMemorySize();
    // The distribution's name and the kernel, e.g. "Debian GNU/Linux 12 (bookworm) (Linux 6.1.0 x86_64)".
    static std::string OperatingSystem();
    // The user's language from LC_ALL, LC_MESSAGES or LANG: an English name ("English", "Russian", ...;
    // "Unknown" for a language not in the table) and its two-letter code ("en"; "en" for the C locale).
    static std::string SystemLanguage();
    static std::string SystemLanguageCode();

    static int ScreenWidth();
    static int ScreenHeight();
    // Set by the render backend when the window is created or resized. Until a safe area is set
    // explicitly, it follows the screen.
    static void SetScreenSize(int width, int height);
    static ScreenRect SafeArea();
    static void SetSafeArea(ScreenRect area);

    // Seconds of inactivity before the screen may sleep; NeverSleep keeps it awake, SystemSetting
    // (the default) leaves it to the desktop.
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;
    static int SleepTimeout();
    static void SetSleepTimeout(int seconds);

    // Vertical blanks per presented frame: 0 (off) to 4; default 1.
    static int VSyncCount();
    static void SetVSyncCount(int count);

    // Graphics quality, 0 (lowest) to QualityLevelCount - 1; default 2.
    static constexpr int QualityLevelCount = 6;
    static int QualityLevel();
    static void SetQualityLevel(int level);

    // The system clipboard. Without a window backend the text is kept in the process.
    static std::string ClipboardText();
    static void SetClipboardText(std::string_view text);
    struct ClipboardBackend {
        std::function<std::string()> get;
        std::function<void(std::string_view)> set;
    };
    // Installed by a window backend; a backend with empty functions goes back to the in-process text.
    static void SetClipboardBackend(ClipboardBackend backend);

    // Opens a web link in the desktop's browser. Only http:// and https:// links with a host and no
    // control characters or spaces are opened; anything else is refused (logged, false). The link is
    // handed to xdg-open as one argument of a new process, never through a shell. Returns whether
    // the launch was started.
    static bool OpenURL(std::string_view url);
    static bool IsOpenableUrl(std::string_view url);
    // Starts a program from an argument vector (argv[0] is looked up in PATH) and reports whether it
    // started. Replaceable so that tests can watch launches; nullptr restores the real one.
    using Launcher = std::function<bool(const std::vector<std::string>& argv)>;
    static void SetLauncher(Launcher launcher);
};

// The parsers behind the device facts, for the texts the system gives.
namespace sysinfo {
// PRETTY_NAME of an os-release text (quotes and escapes removed), else NAME + VERSION, else "".
std::string PrettyNameFromOsRelease(std::string_view osRelease);
// MemTotal of a /proc/meminfo text in megabytes; 0 when missing.
int MemTotalMegabytes(std::string_view meminfo);
// The two-letter language of a locale name ("ru_RU.UTF-8" -> "ru"; "C", "POSIX", "" -> "en").
std::string LanguageCodeFromLocale(std::string_view locale);
// The English name of a language code ("Unknown" when not known).
std::string LanguageName(std::string_view code);
}  // namespace sysinfo

}  // namespace engine
