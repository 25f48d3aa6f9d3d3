// The tree's layering. Every source folder stands on a floor; a file may include its own folder
// and the folders on the floors below, nothing above and nothing beside it unless a sideways
// pair allows it. Every quoted include of the tree is checked against the floors; an include
// kept against them is listed once, with its reason, and the list is checked too. A small tree
// made here shows each rule catching what it forbids and letting through what it allows.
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

// The floors, lowest first. A file belongs to the longest folder of the table that holds it,
// so battle/hexmap/ and net/receive/ stand apart from battle/ and net/.
const std::vector<std::vector<std::string>> kFloors = {
    {"engine/"},
    {"core/"},
    {"net/"},
    // The map's cells and tiles, below the battle that draws them.
    {"battle/hexmap/"},
    {"chat/", "friends/", "platform/"},
    {"battle/"},
    {"lobby/"},
    {"profile/"},
    {"login/"},
    // The received messages' routing: each handler calls the screen the message is for.
    {"net/receive/"},
    {"tutorial/"},
    // The executable and the local server emulator, its own library.
    {"app/", "emulator/"},
};

struct Pair {
    std::string from;
    std::string to;
};

// Includes beside a file's floor that are allowed.
const std::vector<Pair> kSideways = {
    {"friends/", "chat/"},   // friends and party live in the chat's rooms
    {"app/", "emulator/"},   // the executable installs the emulator
};

// Folders nothing outside them includes, whatever its floor: the tutorial connects itself to
// the event seam (core/ClientEvents.h).
const std::vector<std::string> kIncludedByNone = {"tutorial/"};

// Folders that hold sources on no floor: they may include anything and nothing includes them.
const std::vector<std::string> kOutside = {"tests/", "bench/", "fuzz/", "tools/", "build/"};

struct Exception {
    std::string file;
    std::string target;
    std::string reason;
};

// The includes kept against the floors. One that no longer exists fails: delete its line.
const std::vector<Exception> kExceptions = {
};

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }
bool StartsWithAny(const std::string& text, const std::vector<std::string>& prefixes) {
    for (const std::string& p : prefixes) {
        if (StartsWith(text, p)) return true;
    }
    return false;
}

struct Place {
    std::string folder;  // "" when on no floor
    int floor = -1;
};

// The longest folder of the floors that holds the path.
Place PlaceOf(const std::string& path) {
    Place place;
    for (size_t f = 0; f < kFloors.size(); ++f) {
        for (const std::string& folder : kFloors[f]) {
            if (StartsWith(path, folder) && folder.size() > place.folder.size()) place = {folder, static_cast<int>(f)};
        }
    }
    return place;
}

bool Allowed(const std::string& file, const std::string& target) {
    const Place from = PlaceOf(file), to = PlaceOf(target);
    if (StartsWithAny(target, kOutside)) return false;
    if (to.folder.empty() || from.folder == to.folder) return true;
    if (StartsWithAny(target, kIncludedByNone)) return false;
    if (to.floor < from.floor) return true;
    for (const Pair& p : kSideways) {
        if (p.from == from.folder && p.to == to.folder) return true;
    }
    return false;
}

std::vector<std::string> SourcesUnder(const fs::path& dir, const fs::path& root) {
    std::vector<std::string> files;
    if (!fs::is_directory(dir)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        const std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp"))
            files.push_back(fs::relative(entry.path(), root).generic_string());
    }
    return files;
}

// "from/file.cpp includes to/file.h" for every include the floors forbid and no exception
// lets through; "stale exception: ..." for an exception that matches no include; "folder/ is on
// no floor" for a top folder with sources that the floors do not name.
std::set<std::string> Violations(const fs::path& root, const std::vector<Exception>& exceptions) {
    static const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::set<std::string> found;
    std::set<std::string> used;
    for (const auto& top : fs::directory_iterator(root)) {
        const std::string name = top.path().filename().string() + "/";
        if (!top.is_directory() || name[0] == '.' || StartsWithAny(name, kOutside)) continue;
        const std::vector<std::string> files = SourcesUnder(top.path(), root);
        if (files.empty()) continue;
        if (PlaceOf(name).folder.empty()) {
            found.insert(name + " is on no floor");
            continue;
        }
        for (const std::string& file : files) {
            std::ifstream in(root / file);
            std::string line;
            while (std::getline(in, line)) {
                std::smatch m;
                if (!std::regex_search(line, m, include)) continue;
                const std::string target = m[1];
                if (Allowed(file, target)) continue;
                const std::string v = file + " includes " + target;
                bool excepted = false;
                for (const Exception& e : exceptions) excepted |= e.file == file && e.target == target;
                if (excepted) used.insert(v);
                else found.insert(v);
            }
        }
    }
    for (const Exception& e : exceptions) {
        const std::string v = e.file + " includes " + e.target;
        if (!used.count(v)) found.insert("stale exception: " + v);
    }
    return found;
}

TEST(Layering, NoFolderIncludesAFloorAboveItOrBesideIt) {
    for (const std::string& v : Violations(HEXTANKS_SOURCE_DIR, kExceptions)) ADD_FAILURE() << v;
    for (const Exception& e : kExceptions) EXPECT_FALSE(e.reason.empty()) << e.file << " includes " << e.target;
}

TEST(Layering, EachRuleCatchesItsCaseAndLetsItsAllowedIncludesThrough) {
    const fs::path root = fs::temp_directory_path() / ("layering-" + std::to_string(::getpid()));
    fs::remove_all(root);
    auto write = [&](const std::string& file, const std::vector<std::string>& includes) {
        fs::create_directories((root / file).parent_path());
        std::ofstream out(root / file);
        out << "#pragma once\n";
        for (const std::string& inc : includes) out << "#include \"" << inc << "\"\n";
        out << "#include <vector>\n";
    };
    // Each file includes what its floor allows first, then what it forbids (if anything).
    write("engine/ui/Widget.h", {"engine/scene/Object.h", "core/Log.h"});
    write("engine/peer/Peer.cpp", {"emulator/ServerEmulator.h"});
    write("core/Scene.cpp", {"engine/ui/Widget.h", "core/Point.h", "net/Client.h"});
    write("net/Client.cpp", {"core/Point.h", "net/Other.h", "battle/hexmap/Tile.h"});
    write("net/receive/session.cpp",
          {"net/receive/Support.h", "login/Login.h", "lobby/Lobby.h", "platform/Social.h", "tutorial/Step.h"});
    write("battle/hexmap/Tile.cpp", {"net/Client.h", "core/Point.h", "chat/Chat.h", "battle/Unit.h"});
    write("chat/Chat.cpp", {"net/Client.h", "battle/hexmap/Tile.h", "friends/Party.h", "platform/Social.h"});
    write("friends/Party.cpp", {"chat/Chat.h", "platform/Social.h"});
    write("platform/Social.cpp", {"core/Log.h", "login/Login.h"});
    write("battle/Unit.cpp", {"battle/hexmap/Tile.h", "chat/Chat.h", "lobby/Lobby.h"});
    write("lobby/Lobby.cpp",
          {"battle/Unit.h", "profile/ProfileWindow.h", "emulator/ServerEmulator.h", "tests/lobby/Fixture.h"});
    write("profile/ProfileWindow.cpp", {"lobby/Lobby.h", "battle/Unit.h", "login/Login.h"});
    write("login/Login.cpp", {"profile/ProfileWindow.h", "lobby/Lobby.h", "net/receive/Support.h"});
    write("tutorial/Step.cpp", {"login/Login.h", "net/receive/Support.h", "battle/Unit.h", "app/Main.h"});
    write("emulator/ServerEmulator.cpp", {"lobby/Lobby.h", "net/receive/Support.h", "tutorial/Step.h"});
    write("app/main.cpp", {"emulator/ServerEmulator.h", "login/Login.h", "tutorial/Step.h"});
    write("tests/any_test.cpp", {"tutorial/Step.h", "emulator/ServerEmulator.h"});
    write("extra/Thing.cpp", {"core/Log.h"});
    write("content/readme.txt", {"tutorial/Step.h"});
    {
        // Spaces around the hash still make an include.
        std::ofstream out(root / "core/Console.cpp");
        out << "  #  include \"tutorial/Step.h\"\n";
    }
    // Two exceptions: one that lets its include through, one that no longer matches.
    const std::vector<Exception> exceptions = {
        {"lobby/Lobby.cpp", "profile/ProfileWindow.h", "kept"},
        {"lobby/Lobby.cpp", "login/Login.h", "gone"},
    };

    const std::set<std::string> expected = {
        "engine/ui/Widget.h includes core/Log.h",
        "engine/peer/Peer.cpp includes emulator/ServerEmulator.h",
        "core/Scene.cpp includes net/Client.h",
        "core/Console.cpp includes tutorial/Step.h",
        "net/Client.cpp includes battle/hexmap/Tile.h",
        "net/receive/session.cpp includes tutorial/Step.h",
        "battle/hexmap/Tile.cpp includes chat/Chat.h",
        "battle/hexmap/Tile.cpp includes battle/Unit.h",
        "chat/Chat.cpp includes friends/Party.h",
        "chat/Chat.cpp includes platform/Social.h",
        "friends/Party.cpp includes platform/Social.h",
        "platform/Social.cpp includes login/Login.h",
        "battle/Unit.cpp includes lobby/Lobby.h",
        "lobby/Lobby.cpp includes emulator/ServerEmulator.h",
        "lobby/Lobby.cpp includes tests/lobby/Fixture.h",
        "profile/ProfileWindow.cpp includes login/Login.h",
        "login/Login.cpp includes net/receive/Support.h",
        "tutorial/Step.cpp includes app/Main.h",
        "emulator/ServerEmulator.cpp includes tutorial/Step.h",
        "app/main.cpp includes tutorial/Step.h",
        "extra/ is on no floor",
        "stale exception: lobby/Lobby.cpp includes login/Login.h",
    };
    EXPECT_EQ(Violations(root, exceptions), expected);
    fs::remove_all(root);
}

}  // namespace
