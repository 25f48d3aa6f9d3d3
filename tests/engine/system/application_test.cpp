/*
 * Checks the process-wide Application interface: quit flag, build and device facts, locale-based
 * language, display settings, clipboard and opening links. The parsers in engine::sysinfo are
 * tested on literal text, while the device facts come from the running machine and get only loose
 * checks. Application keeps its state in statics that outlive a single test, so the checks of
 * starting values, and the one of the real launcher, need a process in which nothing has replaced
 * them yet. The clipboard and link tests swap in their own functions to observe what Application
 * passes to the system.
 */
#include "engine/system/Application.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/system/Log.h"
#include "engine/testing/LogCapture.h"

using engine::Application;
using engine::ScreenRect;
namespace fs = std::filesystem;

namespace {

TEST(Application, QuitAndBuildFacts) {
    // The flag is read before Quit because nothing here lowers it again once it is set.
    EXPECT_FALSE(Application::IsQuitRequested());
    Application::Quit();
    EXPECT_TRUE(Application::IsQuitRequested());

    EXPECT_EQ(Application::Version(), HEXTANKS_VERSION);
#ifdef HEXTANKS_DEVELOPMENT_BUILD
    EXPECT_TRUE(Application::IsDevelopmentBuild());
#else
    EXPECT_FALSE(Application::IsDevelopmentBuild());
#endif
}

TEST(Application, DeviceFactsAreReadFromTheSystem) {
    // A floor instead of an exact value, since the result depends on the machine running the test.
    EXPECT_GT(Application::SystemMemorySize(), 16);
    EXPECT_FALSE(Application::DeviceModel().empty());
    EXPECT_NE(Application::OperatingSystem().find("Linux"), std::string::npos) << Application::OperatingSystem();
}

TEST(Application, SystemTextParsers) {
    using namespace engine::sysinfo;
    // PRETTY_NAME wins even though NAME stands earlier in the text.
    EXPECT_EQ(PrettyNameFromOsRelease("NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"
                                      "VERSION_ID=\"12\"\n"),
              "Debian GNU/Linux 12 (bookworm)");
    // Without PRETTY_NAME the answer is NAME and VERSION joined by a space. The input also covers
    // a comment line, an unquoted value, single quotes and a last line without a newline.
    EXPECT_EQ(PrettyNameFromOsRelease("# comment\nNAME=Fedora\nVERSION='39 (Forty)'"), "Fedora 39 (Forty)");
    EXPECT_EQ(PrettyNameFromOsRelease("PRETTY_NAME=\"Say \\\"hi\\\" \\\\ \\$HOME\""), "Say \"hi\" \\ $HOME");
    EXPECT_EQ(PrettyNameFromOsRelease(""), "");

    // Kilobytes are divided by 1024 and the fraction dropped: 16303412 / 1024 is about 15921.3,
    // giving 15921.
    EXPECT_EQ(MemTotalMegabytes("MemTotal:       16303412 kB\nMemFree:  1 kB\n"), 15921);
    // The line need not come first, a tab may separate the value, and the final newline may be
    // absent.
    EXPECT_EQ(MemTotalMegabytes("MemFree:  1024 kB\nMemTotal:\t2048 kB"), 2);
    // Zero is the answer both when the line is missing and when its value is not a number.
    EXPECT_EQ(MemTotalMegabytes("MemFree: 1 kB\n"), 0);
    EXPECT_EQ(MemTotalMegabytes("MemTotal: garbage"), 0);

    // The code is the part before the underscore, dot or at sign. C, POSIX, an empty locale and
    // one that does not start with letters all fall back to English.
    const std::vector<std::pair<std::string, std::string>> locales = {
        {"ru_RU.UTF-8", "ru"}, {"de_DE@euro", "de"}, {"en_US", "en"}, {"fr", "fr"},
        {"C", "en"},           {"POSIX", "en"},      {"C.UTF-8", "en"}, {"", "en"}, {"12_34", "en"},
    };
    for (const auto& [locale, code] : locales) EXPECT_EQ(LanguageCodeFromLocale(locale), code) << locale;
    EXPECT_EQ(LanguageName("ru"), "Russian");
    EXPECT_EQ(LanguageName("xx"), "Unknown");
}

TEST(Application, SystemLanguageFollowsTheLocaleVariables) {
    struct Case {
        const char* lcAll;
        const char* lcMessages;
        const char* lang;
        const char* language;
    };
    // Rows run from the strongest variable to the weakest: LC_ALL beats LC_MESSAGES, which beats
    // LANG. The second row shows that an empty LC_ALL counts as unset, so the Russian LC_MESSAGES
    // decides. With nothing set the answer is English, but a well-formed locale whose language has
    // no known name gives "Unknown" instead.
    const std::vector<Case> cases = {
        {"de_DE.UTF-8", "ru_RU.UTF-8", "fr_FR.UTF-8", "German"},
        {"", "ru_RU.UTF-8", "fr_FR.UTF-8", "Russian"},
        {nullptr, nullptr, "fr_FR.UTF-8", "French"},
        {nullptr, nullptr, nullptr, "English"},
        {nullptr, nullptr, "tlh_XX", "Unknown"},
    };
    for (const Case& c : cases) {
        const auto put = [](const char* name, const char* value) {
            // A null entry means the variable must be absent, which setenv cannot express. Since
            // all three variables are written for each row, no value leaks in from the row before
            // or from the caller's environment.
            if (value == nullptr) {
                unsetenv(name);
            } else {
                setenv(name, value, 1);
            }
        };
        put("LC_ALL", c.lcAll);
        put("LC_MESSAGES", c.lcMessages);
        put("LANG", c.lang);
        EXPECT_EQ(Application::SystemLanguage(), c.language);
    }
}

TEST(Application, ScreenAndSafeArea) {
    EXPECT_EQ(Application::ScreenWidth(), 1280);
    EXPECT_EQ(Application::ScreenHeight(), 720);
    // The extra parentheses keep the commas inside the braces from being read as macro argument
    // separators.
    EXPECT_EQ(Application::SafeArea(), (ScreenRect{0, 0, 1280, 720}));

    // The safe area follows the screen until a backend sets one.
    Application::SetScreenSize(1920, 1080);
    EXPECT_EQ(Application::SafeArea(), (ScreenRect{0, 0, 1920, 1080}));
    Application::SetSafeArea({40, 0, 1840, 1040});
    // Once set, the safe area is independent of the screen size: shrinking to 1600x900 leaves the
    // 1840x1040 rectangle exactly as it was given.
    Application::SetScreenSize(1600, 900);
    EXPECT_EQ(Application::ScreenWidth(), 1600);
    EXPECT_EQ(Application::SafeArea(), (ScreenRect{40, 0, 1840, 1040}));
}

TEST(Application, DisplaySettingsKeepTheirRanges) {
    EXPECT_EQ(Application::VSyncCount(), 1);
    EXPECT_EQ(Application::SleepTimeout(), Application::SystemSetting);
    EXPECT_FALSE(Application::RunInBackground());

    // Pairs of value set and value read back. The count is clamped to 0 through 4, so 9 becomes 4
    // and -1 becomes 0.
    const std::vector<std::pair<int, int>> vsync = {{0, 0}, {2, 2}, {4, 4}, {9, 4}, {-1, 0}};
    for (const auto& [in, out] : vsync) {
        Application::SetVSyncCount(in);
        EXPECT_EQ(Application::VSyncCount(), out) << in;
    }
    // Quality is clamped to 0 through 5, so 6 reads back as 5 and -3 as 0.
    const std::vector<std::pair<int, int>> quality = {{0, 0}, {5, 5}, {6, 5}, {-3, 0}};
    for (const auto& [in, out] : quality) {
        Application::SetQualityLevel(in);
        EXPECT_EQ(Application::QualityLevel(), out) << in;
    }
    // An unsupported negative such as -7 is not clamped to 0 but turns into SystemSetting.
    // NeverSleep and positive values are kept.
    const std::vector<std::pair<int, int>> sleep = {
        {Application::NeverSleep, Application::NeverSleep}, {30, 30}, {-7, Application::SystemSetting}};
    for (const auto& [in, out] : sleep) {
        Application::SetSleepTimeout(in);
        EXPECT_EQ(Application::SleepTimeout(), out) << in;
    }
    Application::SetRunInBackground(true);
    EXPECT_TRUE(Application::RunInBackground());
}

TEST(Application, Clipboard) {
    EXPECT_EQ(Application::ClipboardText(), "");
    Application::SetClipboardText("uid 12345");
    EXPECT_EQ(Application::ClipboardText(), "uid 12345");

    std::string system = "from the desktop";
    // The backend is a getter and a setter, both holding a reference to the local string, so it
    // has to be removed before this test returns.
    Application::SetClipboardBackend({[&] { return system; }, [&](std::string_view t) { system = t; }});
    EXPECT_EQ(Application::ClipboardText(), "from the desktop");
    Application::SetClipboardText("copied");
    EXPECT_EQ(system, "copied");

    // Empty functions bring back the built-in text. It is still "uid 12345", which shows that
    // "copied" went to the backend alone.
    Application::SetClipboardBackend({});
    EXPECT_EQ(Application::ClipboardText(), "uid 12345");
}

TEST(Application, OpenUrlLaunchesOnlyPlainWebLinks) {
    engine::log::SetEchoToStderr(false);
    std::vector<std::vector<std::string>> launches;
    // Records the argument list instead of starting a program, so the test can tell whether a
    // launch was attempted and with what.
    Application::SetLauncher([&](const std::vector<std::string>& argv) {
        launches.push_back(argv);
        return true;
    });
    // The scheme must be http or https in either case, followed by a host that is not empty; user
    // names and ports are allowed. Control characters are refused, including DEL and the two-byte
    // UTF-8 form of U+0085, while the equally long encoding of an accented letter passes. The
    // string with a NUL is built with its length, 20 + 1 + 4 = 25, because a plain literal would
    // end at the NUL. The last entry, 9020 bytes long, is refused for its length.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"https://example.com/WebStatistics/forgot_password.aspx?uid=1&screen=2&platform=64", true},
        {"http://example.com", true},
        {"HTTPS://Example.com/a#b", true},
        {"https://user@example.com:8080/x", true},
        {"https://example.com/?q=$(reboot);`id`|x", true},  // harmless: no shell ever sees it
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://example.com", false},
        {"-https://example.com", false},
        {"https://", false},
        {"https:///path", false},
        {"https://:80/", false},
        {"https//example.com", false},
        {"https://exa mple.com", false},
        {"https://example.com/\nX-Injected: 1", false},
        {std::string("https://example.com/\0tail", 25), false},
        {"https://example.com/\x7f", false},
        {"https://example.com/\xc2\x85", false},
        {"https://example.com/\xc3\xa9", true},
        {"", false},
        {"https://example.com/" + std::string(9000, 'a'), false},
    };
    for (const auto& [url, accepted] : cases) {
        SCOPED_TRACE(url);
        // Emptied for each link so that the count below belongs to this link alone.
        launches.clear();
        EXPECT_EQ(Application::OpenURL(url), accepted);
        if (accepted) {
            ASSERT_EQ(launches.size(), 1u);
            // The link arrives unchanged as one argument: even the upper-case scheme is not
            // rewritten.
            EXPECT_EQ(launches[0], (std::vector<std::string>{"xdg-open", url}));
        } else {
            EXPECT_TRUE(launches.empty());
        }
    }

    // A launcher that cannot start reports it.
    Application::SetLauncher([](const std::vector<std::string>&) { return false; });
    // The link itself is acceptable, so the false comes from the launcher's result.
    EXPECT_FALSE(Application::OpenURL("https://example.com"));
}

// The real launcher starts xdg-open from PATH with the link as its single argument. A stand-in
// xdg-open records what it received.
TEST(Application, OpenUrlStartsXdgOpenWithoutAShell) {
    engine::log::SetEchoToStderr(false);
    std::string pattern = (fs::temp_directory_path() / "openurl-XXXXXX").string();
    // mkdtemp overwrites the XXXXXX in place, hence the writable buffer; the finished name is read
    // from it afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    const fs::path record = dir / "args";
    {
        std::ofstream script(dir / "xdg-open");
        // The script writes the argument count and the first argument to a temporary name and then
        // renames it. The loop below waits for the final name, so it cannot read a half-written
        // record.
        script << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << record.string() << ".tmp'\nmv '"
               << record.string() << ".tmp' '" << record.string() << "'\n";
    }
    fs::permissions(dir / "xdg-open", fs::perms::owner_all);
    const char* oldPath = std::getenv("PATH");
    setenv("PATH", (dir.string() + ":" + (oldPath != nullptr ? oldPath : "/usr/bin:/bin")).c_str(), 1);

    // A shell expanding this link would run touch and create the file "pwned". ${IFS} supplies the
    // gap before the path without a literal space in the link.
    const std::string url = "https://example.com/?a=$(touch${IFS}" + (dir / "pwned").string() + ")&b=`x`";
    ASSERT_TRUE(Application::OpenURL(url));
    // OpenURL can return before the script has finished, so the record is awaited with a generous
    // limit that a slow machine should not reach.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(record) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ifstream in(record);
    const std::string got((std::istreambuf_iterator<char>(in)), {});
    // The leading 1 is the argument count: the link was not split, and its $(...) and backquotes
    // arrived as text.
    EXPECT_EQ(got, "1|" + url);
    EXPECT_FALSE(fs::exists(dir / "pwned"));

    // No xdg-open at all: refused with a logged error, no crash.
    fs::remove(dir / "xdg-open");
    // PATH now holds just the directory whose xdg-open was removed, so an installed one cannot be
    // picked up.
    setenv("PATH", dir.c_str(), 1);
    engine::testing::LogCapture log;
    EXPECT_FALSE(Application::OpenURL("https://example.com"));
    EXPECT_TRUE(log.Contains(engine::log::Level::Error, "xdg-open"));
    fs::remove_all(dir);
}

}  // namespace
