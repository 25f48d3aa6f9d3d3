#pragma once
// The local server emulator: answers the client's requests on the main thread by calling the
// PacketsReceiver handlers, as a game server's messages would, in the order a server sends them,
// either inside the request's call or later through the delayed delivery. It is its own library;
// the client reaches it only through IServerEmulator, and the executable installs it.
//
// The emulated world is a fixed test world of constants and random draws. Between calls the
// emulator keeps only what its answers must agree with: the prices it last showed, the player's
// name and the running battle. The account's name and tutorial progress are kept in the stored
// preferences, as a server keeps them, so a restarted client logs in to the same account; nothing
// else outlives the process. Its random source is its own and can
// be seeded, so a test sees the same world every time.
//
// Delayed deliveries of lobby answers ride on an object that survives scene loads, so answers
// asked for during the log-in reach the lobby.
//
// The developer console's lines are interpreted here in every mode (SendChatMessage).
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/peer/Value.h"
#include "net/IServerEmulator.h"
#include "net/ObjectProperty.h"

struct ProfileInfoRecord;

class ServerEmulator : public IServerEmulator {
public:
    using Value = engine::peer::Value;
    using Row = engine::peer::Row;
    using Rows = std::vector<Row>;

    // Registers the process's emulator as IServerEmulator::Instance: the one call the
    // executable makes so that the server name "EMULATOR" is served locally.
    static void Install();

    // ---- the test world's shared data ----
    static float packetsDelay;
    static int32_t turnShots;
    static int64_t selfUnitGuid;
    // The player's name: the one the account was made with (the confirm screen's, or the guest
    // name the client made), or the one changed to since; "Emulator" until then. SetPlayerName
    // also stores it ("emulator_player_name"), and Install reads it back, so a restarted client
    // finds its account's name.
    static std::string playerName;
    static void SetPlayerName(const std::string& name);
    // The tutorial's progress the lobby entry sends: what the client last saved, kept in the
    // stored preferences ("emulator_tutorial_progress") as a server keeps it; -1 (no tutorial)
    // until an account is made. The console's `tutorial N` sets it.
    static int32_t TutorialProgress();
    static void SetTutorialProgress(int32_t progress);
    // The moment the player's premium ends, on the unscaled real-time clock; 0: none. A new
    // account has none; bought days are added to it, and every premium information the
    // emulator sends counts the seconds left from it.
    static double premiumEndsAt;
    static int32_t PremiumSecondsLeft();
    // Where a new account's tutorial starts: 0, the tutorial from its beginning. The tests set
    // -1 for every test that does not play the tutorial.
    static int32_t newAccountTutorialProgress;
    // Tank template id -> model id, in the order the price list walks them.
    static const std::vector<std::pair<int32_t, int32_t>>& tankTempl2Model();
    static int32_t ModelOf(int32_t templateId);  // -1 for a template the world does not have
    // Passive ability (type, parameter) by row.
    static const std::vector<std::pair<int32_t, int32_t>>& passiveAbils();
    // Gold prices of 1, 3, 7, 14 and 30 premium days.
    static const std::vector<int32_t>& premiumPrices();

    // ---- the prices the emulator has shown, which its purchases charge ----
    // The tank and consumable prices are drawn anew with every list sent; a purchase charges the
    // price of the latest list, so the player pays what the shop showed.
    struct Price {
        int32_t gold = 0, silver = 0;  // below 0: not sold in that currency
    };
    static std::map<int32_t, Price>& tankPrices();     // by tank template
    static std::map<int32_t, Price>& consumePrices();  // by consumable template
    static std::map<int32_t, int32_t>& levelPackPrices();  // gold by level, of the latest price set
    static constexpr int32_t kLevelupPrice = 100;         // gold, every hangar tank's level-up
    static constexpr int32_t kSilverByGoldRate = 50;
    static constexpr int32_t kResetSkillsPrice = 10;      // gold
    static constexpr int32_t kTankFromCombatBasePrice = 1, kTankFromCombatLevelStep = 5;  // gold

    // The money convention: the player's balance is read from the player's bag, changed by
    // amount (never below 0) and delivered as the player's property update.
    static void AddMoney(ObjectProperty currency, int32_t amount);

    // ---- random draws (both ends included) ----
    static void SetRandomSeed(uint64_t seed);
    static int32_t RandomRange(int32_t a, int32_t b);
    static float RandomFloat(float a, float b);

    // ---- the frames ----
    // Calls step with the frame's seconds once a frame, from the next frame on, until it answers
    // false. It rides on the object that survives scene loads.
    static void EachFrame(std::function<bool(float)> step);
    // The console's health for a tank of the running emulated battle; false when no battle runs
    // or it has no such tank.
    static bool SetBattleHealth(int64_t guid, int32_t health);

    // ---- delayed delivery ----
    // After pDelay seconds (never inside the caller's call, even for 0) calls the receiver named
    // by pSwitch with pArgs. An unknown name is logged as a warning and dropped.
    static void WaitAndDeliver(float pDelay, std::string pSwitch, std::vector<Value> pArgs);
    // The delivery itself, by name; false (with the warning) for a name it does not know.
    static bool Deliver(const std::string& pSwitch, const std::vector<Value>& pArgs);

    // ---- console ----
    static int32_t parseStringParam(const std::string& pParam, int32_t defaultVal);
    // True when the counts are equal; otherwise answers "Wrong arguments" in the console.
    static bool checkStringParams(int needParams, int curParams);
    static void Reply(const std::string& text);

    // ---- the answers' steps ----
    static void enterWorldPackets();
    static Rows HangarRows();
    // A newly granted tank's hangar row: level 1, no experience, no kit, no skills.
    static Row NewHangarRow(int32_t templateId);
    static Rows TankTemplateRows(const std::vector<int32_t>& ids);
    static Rows TankPriceRows();
    static Rows ConsumeTemplateRows(const std::vector<int32_t>& ids);
    static int32_t GetConsumeType(int32_t pTemplId);
    // The test world's profile record, carrying the guid asked for.
    static ProfileInfoRecord ProfileRecord(int64_t pGuid);
    // Three generated rows of a leaderboard page.
    static Rows LeaderboardPageRows(int32_t pPageNum);

    // Every request of net/Requests.h, as SendName with the request's own parameters; the
    // definitions are by area (Battle.cpp, Kit.cpp, Mail.cpp, Profile.cpp, Shop.cpp, Social.cpp
    // and this file's ServerEmulator.cpp).
    VOXAN_REQUESTS(REQUEST_OVERRIDE)
    // A test hook: a video reward of twelve rows whose granted row is the tenth (100 silver).
    static void SendTestRewardedVideoRewards();

    // Logs that a request has no emulated answer yet.
    static void NotEmulated(const char* request);

    // Each area's delayed deliveries by name (its own file); false for a name it does not know.
    static bool DeliverBattle(const std::string& pSwitch, const std::vector<Value>& pArgs);
    static bool DeliverShop(const std::string& pSwitch, const std::vector<Value>& pArgs);
    static bool DeliverKit(const std::string& pSwitch, const std::vector<Value>& pArgs);
    static bool DeliverProfile(const std::string& pSwitch, const std::vector<Value>& pArgs);
    static bool DeliverMail(const std::string& pSwitch, const std::vector<Value>& pArgs);
    static bool DeliverSocial(const std::string& pSwitch, const std::vector<Value>& pArgs);
    // The friends and party answers themselves, one delay after their requests.
    static void sendFriendsOperation(int32_t pOpCode, const Value& pParams);
    static void sendPartyOperation(int32_t pOpCode, int64_t pGuid, const Value& pParam);
    // The lobby entry's social test friends: Apple's four, Facebook's four, VKontakte's one, each
    // with its test picture address (setting "emulator_photo_<uid>", empty by default).
    static void deliverSocialTestFriends();
    // A fight request of the party's leader: against the computer the test members get ready one
    // delay after another and the battle follows; a battle against other players is refused with
    // a line in the party's room. False when the player is in no party (or cancels).
    static bool partyFightRequest(int32_t mode, int32_t scene, int32_t tankTemplate);

private:
    static std::mt19937_64& rng();
    static void lobbyEntryPrices();
};
