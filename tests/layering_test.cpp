// The tree's layering: which folders may include which. Every quoted include of the source
// folders is read and checked against one table; a small tree made here shows that each rule
// catches what it forbids and lets its exceptions through.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kClientFolders = {"core/",    "net/",  "login/",    "battle/",  "lobby/",
                                                 "profile/", "chat/", "tutorial/", "platform/"};

struct Rule {
    std::string from;                     // files under this folder...
    std::vector<std::string> exceptFrom;  // ...but not under these
    std::vector<std::string> forbidden;   // may not include these folders...
    std::vector<std::string> allowed;     // ...but may include these inside them
};

std::vector<Rule> Rules() {
    std::vector<std::string> clientAndEmulator = kClientFolders;
    clientAndEmulator.push_back("emulator/");
    std::vector<Rule> rules = {
        {"engine/", {}, clientAndEmulator, {}},
        {"net/",
         {"net/receive/"},
         {"login/", "lobby/", "battle/", "profile/", "chat/", "tutorial/"},
         {"battle/hexmap/"}},
        {"core/", {}, {"login/", "lobby/", "profile/", "chat/", "tutorial/"}, {}},
    };
    for (const std::string& folder : kClientFolders) rules.push_back({folder, {}, {"emulator/"}, {}});
    return rules;
}

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }
bool StartsWithAny(const std::string& text, const std::vector<std::string>& prefixes) {
    for (const std::string& p : prefixes) {
        if (StartsWith(text, p)) return true;
    }
    return false;
}

// "from/file.cpp includes to/file.h" for every include that a rule forbids.
std::set<std::string> Violations(const fs::path& root) {
    static const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
        const std::vector<Rule>
            rules = Rules();
    std::set<std::string> found;
    std::vector<std::string> folders = kClientFolders;
    folders.push_back("engine/");
    folders.push_back("emulator/");
    for (const std::string& folder : folders) {
        const fs::path dir = root / folder;
        if (!fs::is_directory(dir)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
            const std::string file = fs::relative(entry.path(), root).generic_string();
            std::ifstream in(entry.path());
            std::string line;
            while (std::getline(in, line)) {
                std::smatch m;
                if (!std::regex_search(line, m, include)) continue;
                const std::string target = m[1];
                for (const Rule& rule : rules) {
                    if (!StartsWith(file, rule.from) || StartsWithAny(file, rule.exceptFrom)) continue;
                    if (StartsWithAny(target, rule.forbidden) && !StartsWithAny(target, rule.allowed)) {
                        found.insert(file + " includes " + target);
                    }
                }
            }
        }
    }
    return found;
}

TEST(Layering, NoFolderIncludesWhatItMayNot) {
    const std::set<std::string> violations = Violations(HEXTANKS_SOURCE_DIR);
    for (const std::string& v : violations) ADD_FAILURE() << v;
}

TEST(Layering, EachRuleCatchesItsCaseAndLetsItsExceptionsThrough) {
    const fs::path root = fs::temp_directory_path() / ("layering-" + std::to_string(::getpid()));
    fs::remove_all(root);
    auto write = [&](const std::string& file, const std::vector<std::string>& includes) {
        fs::create_directories((root / file).parent_path());
        std::ofstream out(root / file);
        out << "#pragma once\n";
        for (const std::string& inc : includes) out << "#include \"" << inc << "\"\n";
        out << "#include <vector>\n";
    };
    write("engine/ui/Widget.h", {"engine/scene/Object.h", "core/Log.h"});
    write("engine/peer/Peer.cpp", {"emulator/ServerEmulator.h"});
    write("net/Client.cpp", {"core/Point.h", "net/Other.h", "core/Log.h", "login/Login.h"});
    write("net/Decoder.h", {"battle/Unit.h"});
    write("net/receive/session.cpp", {"login/Login.h", "lobby/Lobby.h", "battle/Battlefield.h"});
    write("core/Scene.cpp", {"net/Client.h", "core/Point.h", "profile/ProfileWindow.h"});
    write("lobby/Lobby.cpp", {"emulator/ServerEmulator.h", "battle/Unit.h"});
    write("emulator/ServerEmulator.cpp", {"lobby/Lobby.h", "net/IServerEmulator.h"});

    {
        // Spaces around the hash still make an include.
        fs::create_directories(root / "core");
        std::ofstream out(root / "core/Console.cpp");
        out << "  #  include \"tutorial/Step.h\"\n";
    }

    const std::set<std::string> expected = {
        "engine/ui/Widget.h includes core/Log.h",
        "engine/peer/Peer.cpp includes emulator/ServerEmulator.h",
        "net/Client.cpp includes login/Login.h",
        "net/Decoder.h includes battle/Unit.h",
        "core/Scene.cpp includes profile/ProfileWindow.h",
        "core/Console.cpp includes tutorial/Step.h",
        "lobby/Lobby.cpp includes emulator/ServerEmulator.h",
    };
    EXPECT_EQ(Violations(root), expected);
    fs::remove_all(root);
}

}  // namespace
