/*
 * Keeps the process-wide settings in one mutex-guarded record and answers questions about the
 * machine and its user. Numeric settings are mostly clamped when stored, and nothing here acts on
 * them: they wait to be read. Device facts are computed on the first request and cached, with the
 * system's text files going through the parsers in sysinfo, while the locale is read afresh on
 * each call. Clipboard functions and the launcher are copied out under the lock and called after
 * it is released. The quit flag is a separate atomic and needs no lock.
 */
#include "engine/system/Application.h"

#include <spawn.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "engine/system/Log.h"

#ifndef HEXTANKS_VERSION
// Used when the build does not define a version, so Version() still returns text.
#define HEXTANKS_VERSION "0.0.0"
#endif

// POSIX leaves this declaration to the program. It is passed on so that a started child gets this
// process's environment.
extern char** environ;

namespace engine {

namespace {

// The fields below are read and written only with the mutex held. It is not recursive, so a
// function holding it must not call another Application getter or setter.
struct State {
    std::mutex mutex;
    bool runInBackground = false;
    int screenWidth = 1280;
    int screenHeight = 720;
    // Once true it stays true, and SetScreenSize then leaves safeArea alone.
    bool safeAreaSet = false;
    ScreenRect safeArea{0, 0, 1280, 720};
    int sleepTimeout = Application::SystemSetting;
    int vSyncCount = 1;
    int qualityLevel = 2;
    std::string clipboard;
    // The two functions are checked separately; whichever is empty falls back to the clipboard
    // text above.
    Application::ClipboardBackend clipboardBackend;
    // Empty means that SpawnDetached is used.
    Application::Launcher launcher;
};

// Built on the first call, so it is ready even when called from another file's static initialiser.
State& S() {
    static State state;
    return state;
}

// Never set back to false: a quit request cannot be withdrawn.
std::atomic<bool> gQuit{false};

// A file that cannot be opened gives "", the same as an empty one, and callers treat both as a
// missing fact. Reading to the end of the stream matters for /proc files, which report a size of
// 0.
std::string ReadFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Trim(std::string_view text) {
    // The cast is needed because std::isspace is undefined for negative values, which a plain char
    // of a UTF-8 text can have.
    const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return std::string(text);
}

// Starts argv without a shell; a helper thread reaps the child so that it never lingers as a zombie.
bool SpawnDetached(const std::vector<std::string>& argv) {
    if (argv.empty()) return false;
    // These pointers refer to the strings in argv, which must therefore outlive the spawn call.
    // The list has to end with a null pointer, hence the extra element.
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ);
    // posix_spawnp returns the error number itself instead of setting errno, so rc goes to
    // strerror.
    if (rc != 0) {
        engine::log::Error("Application.OpenURL: cannot start " + argv[0] + ": " + std::strerror(rc));
        return false;
    }
    std::thread([pid] {
        int status = 0;
        // A signal can interrupt the wait before the child has ended; only that case is retried.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

// Follows the POSIX order of precedence, in which a variable set to an empty string counts as
// unset. With LC_ALL="" and LANG="ru_RU.UTF-8" the result is "ru_RU.UTF-8".
std::string CurrentLocale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && value[0] != '\0') return value;
    }
    return {};
}

}  // namespace

void Application::Quit() { gQuit.store(true); }
bool Application::IsQuitRequested() { return gQuit.load(); }

bool Application::RunInBackground() {
    std::lock_guard lock(S().mutex);
    return S().runInBackground;
}
void Application::SetRunInBackground(bool on) {
    std::lock_guard lock(S().mutex);
    S().runInBackground = on;
}

std::string Application::Version() { return HEXTANKS_VERSION; }

bool Application::IsDevelopmentBuild() {
#if defined(HEXTANKS_DEVELOPMENT_BUILD) && HEXTANKS_DEVELOPMENT_BUILD
    return true;
#else
    return false;
#endif
}

std::string Application::DeviceModel() {
    static const std::string model = [] {
        const std::string vendor = Trim(ReadFile("/sys/devices/virtual/dmi/id/sys_vendor"));
        const std::string product = Trim(ReadFile("/sys/devices/virtual/dmi/id/product_name"));
        std::string text = vendor;
        // The space is added only after a vendor, so a product alone gets no leading blank.
        if (!product.empty()) text += (text.empty() ? "" : " ") + product;
        if (!text.empty()) return text;
        // Reached when neither firmware file gives any text, as on machines without DMI tables.
        utsname u{};
        if (uname(&u) == 0 && u.machine[0] != '\0') return std::string(u.machine);
        return std::string("unknown");
    }();
    return model;
}

// Prefers /proc/meminfo and falls back to the page count. The result is 0 when neither source
// gives a figure, so callers must allow for that.
int Application::SystemMemorySize() {
    static const int megabytes = [] {
        const int fromProc = sysinfo::MemTotalMegabytes(ReadFile("/proc/meminfo"));
        if (fromProc > 0) return fromProc;
        const long pages = sysconf(_SC_PHYS_PAGES);
        const long pageSize = sysconf(_SC_PAGESIZE);
        if (pages <= 0 || pageSize <= 0) return 0;
        // Widened before multiplying, because the byte count may not fit a 32-bit long. For
        // example, 4194304 pages of 4096 bytes give 16384.
        return static_cast<int>(static_cast<long long>(pages) * pageSize / (1024 * 1024));
    }();
    return megabytes;
}

std::string Application::OperatingSystem() {
    static const std::string text = [] {
        std::string pretty = sysinfo::PrettyNameFromOsRelease(ReadFile("/etc/os-release"));
        // /etc/os-release takes precedence; the copy under /usr/lib is the standard fallback.
        if (pretty.empty()) pretty = sysinfo::PrettyNameFromOsRelease(ReadFile("/usr/lib/os-release"));
        std::string kernel;
        utsname u{};
        if (uname(&u) == 0) kernel = std::string(u.sysname) + " " + u.release + " " + u.machine;
        // Either half may be missing: the kernel text then stands alone, or the distribution name
        // goes without parentheses. "Linux" is left when both are.
        if (pretty.empty()) return kernel.empty() ? std::string("Linux") : kernel;
        return kernel.empty() ? pretty : pretty + " (" + kernel + ")";
    }();
    return text;
}

std::string Application::SystemLanguageCode() { return sysinfo::LanguageCodeFromLocale(CurrentLocale()); }
std::string Application::SystemLanguage() { return sysinfo::LanguageName(SystemLanguageCode()); }

int Application::ScreenWidth() {
    std::lock_guard lock(S().mutex);
    return S().screenWidth;
}
int Application::ScreenHeight() {
    std::lock_guard lock(S().mutex);
    return S().screenHeight;
}
void Application::SetScreenSize(int width, int height) {
    std::lock_guard lock(S().mutex);
    // A size of 0x0 is stored as 1x1, so neither dimension is ever zero or negative for readers.
    S().screenWidth = std::max(width, 1);
    S().screenHeight = std::max(height, 1);
    if (!S().safeAreaSet) {
        S().safeArea = {0, 0, static_cast<float>(S().screenWidth), static_cast<float>(S().screenHeight)};
    }
}
ScreenRect Application::SafeArea() {
    std::lock_guard lock(S().mutex);
    return S().safeArea;
}
void Application::SetSafeArea(ScreenRect area) {
    std::lock_guard lock(S().mutex);
    S().safeArea = area;
    S().safeAreaSet = true;
}

int Application::SleepTimeout() {
    std::lock_guard lock(S().mutex);
    return S().sleepTimeout;
}
void Application::SetSleepTimeout(int seconds) {
    std::lock_guard lock(S().mutex);
    // NeverSleep (-1) is kept, while any other negative value becomes SystemSetting: -5 is stored
    // as -2. Zero and positive values are stored unchanged.
    S().sleepTimeout = seconds < 0 && seconds != NeverSleep ? SystemSetting : seconds;
}

int Application::VSyncCount() {
    std::lock_guard lock(S().mutex);
    return S().vSyncCount;
}
void Application::SetVSyncCount(int count) {
    std::lock_guard lock(S().mutex);
    S().vSyncCount = std::clamp(count, 0, 4);
}

int Application::QualityLevel() {
    std::lock_guard lock(S().mutex);
    return S().qualityLevel;
}
void Application::SetQualityLevel(int level) {
    std::lock_guard lock(S().mutex);
    // The top level is 5, so 9 is stored as 5 and -1 as 0.
    S().qualityLevel = std::clamp(level, 0, QualityLevelCount - 1);
}

std::string Application::ClipboardText() {
    // The function is copied inside the block and called after it, when the mutex is free. A
    // backend may then use Application itself without deadlocking.
    std::function<std::string()> get;
    {
        std::lock_guard lock(S().mutex);
        if (!S().clipboardBackend.get) return S().clipboard;
        get = S().clipboardBackend.get;
    }
    return get();
}
void Application::SetClipboardText(std::string_view text) {
    std::function<void(std::string_view)> set;
    {
        std::lock_guard lock(S().mutex);
        if (!S().clipboardBackend.set) {
            S().clipboard = std::string(text);
            return;
        }
        set = S().clipboardBackend.set;
    }
    set(text);
}
// Replaces both functions at once. The in-process text is neither handed to the new backend nor
// cleared, so it is visible again once the backend is removed.
void Application::SetClipboardBackend(ClipboardBackend backend) {
    std::lock_guard lock(S().mutex);
    S().clipboardBackend = std::move(backend);
}

bool Application::IsOpenableUrl(std::string_view url) {
    constexpr size_t kMaxLength = 8192;
    if (url.empty() || url.size() > kMaxLength) return false;
    const auto startsWithNoCase = [&](std::string_view prefix) {
        if (url.size() < prefix.size()) return false;
        for (size_t i = 0; i < prefix.size(); ++i) {
            // Only the link's side is lowered, so the prefixes passed in must be lower case.
            if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
        }
        return true;
    };
    size_t rest = 0;
    if (startsWithNoCase("https://")) {
        rest = 8;
    } else if (startsWithNoCase("http://")) {
        rest = 7;
    } else {
        return false;
    }
    for (size_t i = 0; i < url.size(); ++i) {
        const auto c = static_cast<unsigned char>(url[i]);
        // Covers the space, the control characters below it and DEL. The scan runs over the whole
        // link, not just the host.
        if (c <= 0x20 || c == 0x7f) return false;
        // C1 control characters in UTF-8 (U+0080 to U+009F).
        if (c == 0xc2 && i + 1 < url.size()) {
            const auto n = static_cast<unsigned char>(url[i + 1]);
            if (n >= 0x80 && n <= 0x9f) return false;
        }
    }
    const size_t hostEnd = url.find_first_of("/?#", rest);
    std::string_view authority = url.substr(rest, hostEnd == std::string_view::npos ? std::string_view::npos : hostEnd - rest);
    if (const size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    return !authority.empty() && authority.front() != ':';
}

bool Application::OpenURL(std::string_view url) {
    if (!IsOpenableUrl(url)) {
        // The link itself may hold control characters: log only its length.
        engine::log::Warning("Application.OpenURL refused a link that is not a plain http(s) address (" +
                             std::to_string(url.size()) + " bytes)");
        return false;
    }
    // Copied for the same reason as the clipboard functions: a launcher may call back into
    // Application.
    Launcher launcher;
    {
        std::lock_guard lock(S().mutex);
        launcher = S().launcher;
    }
    const std::vector<std::string> argv = {"xdg-open", std::string(url)};
    return launcher ? launcher(argv) : SpawnDetached(argv);
}

void Application::SetLauncher(Launcher launcher) {
    std::lock_guard lock(S().mutex);
    S().launcher = std::move(launcher);
}

namespace sysinfo {

namespace {

// The value of one os-release assignment: quotes removed, backslash escapes resolved.
std::string Unquote(std::string_view value) {
    // The length check keeps a lone quote from counting as both opening and closing. Between
    // single quotes a backslash is an ordinary character, as in the shell.
    if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'') {
        return std::string(value.substr(1, value.size() - 2));
    }
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
        value = value.substr(1, value.size() - 2);
        std::string out;
        for (size_t i = 0; i < value.size(); ++i) {
            // Skips the backslash and takes the next character as it is, so \" becomes a plain
            // quote. A backslash at the very end has nothing to escape and is kept.
            if (value[i] == '\\' && i + 1 < value.size()) ++i;
            out += value[i];
        }
        return out;
    }
    return std::string(value);
}

}  // namespace

std::string PrettyNameFromOsRelease(std::string_view osRelease) {
    std::string pretty, name, version;
    size_t pos = 0;
    // The last line needs no newline: end is then the text's size and pos moves one past it, which
    // ends the loop.
    while (pos <= osRelease.size()) {
        size_t end = osRelease.find('\n', pos);
        if (end == std::string_view::npos) end = osRelease.size();
        const std::string line = Trim(osRelease.substr(pos, end - pos));
        pos = end + 1;
        const size_t eq = line.find('=');
        if (line.empty() || line[0] == '#' || eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq);
        const std::string value = Unquote(std::string_view(line).substr(eq + 1));
        // A repeated key overwrites the earlier value, as it would in a shell.
        if (key == "PRETTY_NAME") pretty = value;
        if (key == "NAME") name = value;
        if (key == "VERSION") version = value;
    }
    if (!pretty.empty()) return pretty;
    if (!name.empty() && !version.empty()) return name + " " + version;
    // Reached without a NAME and VERSION pair: NAME alone is returned, or "" when that is missing
    // too, even if there is a VERSION.
    return name;
}

int MemTotalMegabytes(std::string_view meminfo) {
    const size_t at = meminfo.find("MemTotal:");
    if (at == std::string_view::npos) return 0;
    // Steps over the nine characters of "MemTotal:". The number after the blanks is in kB, so
    // "MemTotal: 16384000 kB" gives 16000.
    size_t i = at + 9;
    while (i < meminfo.size() && (meminfo[i] == ' ' || meminfo[i] == '\t')) ++i;
    long long kilobytes = 0;
    bool digits = false;
    while (i < meminfo.size() && std::isdigit(static_cast<unsigned char>(meminfo[i]))) {
        kilobytes = kilobytes * 10 + (meminfo[i] - '0');
        digits = true;
        ++i;
        if (kilobytes > (1LL << 50)) return 0;
    }
    return digits ? static_cast<int>(kilobytes / 1024) : 0;
}

std::string LanguageCodeFromLocale(std::string_view locale) {
    // Cuts off territory, encoding and modifier; without any of them end is npos and the whole
    // text is taken. "C.UTF-8" becomes "c" and so "en".
    const size_t end = locale.find_first_of("_.@");
    std::string code(locale.substr(0, end));
    for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Three-letter codes pass as well, so the result is not always two letters long.
    const bool alpha = !code.empty() && code.size() <= 3 &&
                       std::all_of(code.begin(), code.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    if (!alpha || code == "c" || code == "posix") return "en";
    return code;
}

std::string LanguageName(std::string_view code) {
    struct Entry {
        const char* code;
        const char* name;
    };
    static constexpr Entry kNames[] = {
        {"en", "English"},    {"ru", "Russian"},    {"de", "German"},     {"fr", "French"},
        {"es", "Spanish"},    {"it", "Italian"},    {"pt", "Portuguese"}, {"pl", "Polish"},
        {"uk", "Ukrainian"},  {"be", "Belarusian"}, {"kk", "Kazakh"},     {"tr", "Turkish"},
        {"zh", "Chinese"},    {"ja", "Japanese"},   {"ko", "Korean"},     {"ar", "Arabic"},
        {"cs", "Czech"},      {"nl", "Dutch"},      {"sv", "Swedish"},    {"fi", "Finnish"},
        {"nb", "Norwegian"},  {"no", "Norwegian"},  {"da", "Danish"},     {"hu", "Hungarian"},
        {"ro", "Romanian"},   {"el", "Greek"},      {"he", "Hebrew"},     {"bg", "Bulgarian"},
        {"lt", "Lithuanian"}, {"lv", "Latvian"},    {"et", "Estonian"},   {"sk", "Slovak"},
        {"sl", "Slovenian"},  {"vi", "Vietnamese"}, {"th", "Thai"},       {"id", "Indonesian"},
        {"ca", "Catalan"},    {"eu", "Basque"},     {"is", "Icelandic"},  {"af", "Afrikaans"},
        {"hr", "Croatian"},   {"sr", "Serbian"},
    };
    for (const Entry& e : kNames) {
        // An exact match, so the code must be in lower case, as LanguageCodeFromLocale returns it.
        if (code == e.code) return e.name;
    }
    return "Unknown";
}

}  // namespace sysinfo

}  // namespace engine
