#pragma once
// Every request the client makes of the game server, written once. The facade's senders
// (ClientManager::SendName), the network client's encoding (VoxanClient::Send), the server
// emulator's interface (IServerEmulator) and the tutorial battle's interface
// (ITutorialBattleEmulator) are all expanded from VOXAN_REQUESTS, so a request has one
// signature wherever it is served.
//
// A row:   X(Name, Operation, Route, (type, name, key)...)
//   Name       the operation ClientManager::SendName and the emulators' SendName.
//   Operation  its code, VoxanProtocol::OperationCode::Operation.
//   Route      TutorialBattle: while a tutorial battle runs its script serves the request,
//              in place of the emulator or the network; ServerOnly: the script never sees it.
//   (type, name, key)
//              one parameter, in the order the server reads them: its value type, its name,
//              and the parameter key it travels under (a map cell: two keys, x then y).
//              A request without parameters sends no parameter map at all.
// Types: int32_t, int64_t, std::string, std::vector<int32_t>, engine::peer::Value (sent as
// given; null for none) and Point. Account sources and platforms travel as their integers.
// Several requests reuse property keys as plain argument slots (5 as a mode or a
// sub-operation, 3 as a round number, 30 as a GUID).
//
// Adding a request: its code in VoxanProtocol::OperationCode, a row here, and the emulator's
// answer (emulator/): the facade, the encoding and both interfaces follow from the row.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/Point.h"
#include "engine/peer/ParameterMap.h"
#include "engine/peer/Value.h"
#include "net/VoxanProtocol.h"

// clang-format off
#define VOXAN_REQUESTS(X)                                                                                         \
    X(GameVersion, GameVersion, ServerOnly, (int32_t, platform, 5), (std::string, version, 252))                  \
    X(CreateAccount, CreateAccount, ServerOnly,                                                                   \
      (std::string, name, 2), (int32_t, accountSource, 5), (std::string, userId, 6),                              \
      (std::string, accessToken, 252), (engine::peer::Value, additional, 249), (std::string, profileName, 34),    \
      (std::string, referral, 44), (int32_t, platform, 3), (std::string, platformInfo, 7),                        \
      (int32_t, platformAccountSource, 8), (std::string, platformUserId, 30), (std::string, platformToken, 255),  \
      (int32_t, avatarId, 4))                                                                                     \
    X(Auth, Auth, ServerOnly,                                                                                     \
      (int32_t, accountSource, 5), (std::string, userId, 6), (std::string, accessToken, 252),                     \
      (engine::peer::Value, additional, 249), (std::string, profileName, 34), (int32_t, platform, 3),             \
      (std::string, platformInfo, 7), (int32_t, platformAccountSource, 8), (std::string, platformUserId, 30),     \
      (std::string, platformToken, 255))                                                                          \
    X(BindAccount, BindAccount, ServerOnly,                                                                       \
      (int32_t, accountSource, 5), (std::string, userId, 2), (std::string, accessToken, 252),                     \
      (engine::peer::Value, additional, 249))                                                                     \
    X(GoLobby, GoLobby, TutorialBattle)                                                                           \
    X(LobbyLoadComplete, LobbyLoadComplete, ServerOnly)                                                           \
    X(FightRequest, FightRequest, TutorialBattle, (int32_t, mode, 5), (int32_t, scene, 3), (int32_t, tankTemplate, 4)) \
    X(CombatLoadComplete, CombatLoadComplete, TutorialBattle)                                                     \
    X(Leave, Leave, ServerOnly)                                                                                   \
    X(LeaveCombat, LeaveCombat, TutorialBattle)                                                                   \
    X(EndTurn, EndTurn, TutorialBattle, (int32_t, mode, 250), (int32_t, roundNum, 3))                             \
    X(SetMoveMarker, SetMoveMarker, TutorialBattle, (Point, cell, 27, 28), (int32_t, roundNum, 3))                \
    X(SetShootMarker, SetShootMarker, TutorialBattle,                                                             \
      (Point, cell, 27, 28), (int32_t, attackIndex, 250), (int32_t, ammoId, 5), (int32_t, roundNum, 3))           \
    X(BuyOperation, BuyOperation, TutorialBattle, (int32_t, id, 5), (int32_t, count, 250))                        \
    X(TankCombatKit, TankCombatKit, ServerOnly,                                                                   \
      (int32_t, tankTemplate, 5), (int32_t, tankSettings, 7), (std::vector<int32_t>, consumes, 251))              \
    X(ShopBuyOperation, ShopBuyOperation, ServerOnly,                                                             \
      (int32_t, itemType, 4), (int32_t, id, 5), (int32_t, currency, 3), (int32_t, param, 250))                    \
    X(ShopSellOperation, ShopSellOperation, ServerOnly, (int32_t, itemType, 4), (int32_t, id, 5), (int32_t, param, 250)) \
    X(TankTemplateInfo, TankTemplateInfo, ServerOnly, (std::vector<int32_t>, templateIds, 251))                   \
    X(TanksPrices, TanksPrices, ServerOnly)                                                                       \
    X(ConsumesShop, ConsumesShop, ServerOnly)                                                                     \
    X(ConsumeTemplateInfo, ConsumeTemplateInfo, ServerOnly, (std::vector<int32_t>, templateIds, 251))             \
    X(ChatMessage, ChatMessage, ServerOnly, (std::string, text, 252))                                             \
    X(UseConsume, UseConsume, TutorialBattle, (int32_t, consumeTemplate, 5), (int32_t, roundNum, 3))              \
    X(SkillsOperation, SkillsOperation, ServerOnly,                                                               \
      (int32_t, subOperation, 5), (int32_t, tankTemplate, 4), (int32_t, param, 250))                              \
    X(ProfileInfo, ProfileInfo, ServerOnly, (int64_t, playerGuid, 1))                                             \
    X(ProfileLeadersData, LeaderboardsInfo, ServerOnly)                                                           \
    X(ProfileLeadersPage, LeaderboardPage, ServerOnly, (int32_t, mode, 5), (int32_t, page, 250))                  \
    X(AchievementOperation, AchievementsOperation, ServerOnly, (int32_t, subOperation, 5), (int32_t, param, 250)) \
    X(CombatMissionOperation, MissionsOperation, ServerOnly, (int32_t, subOperation, 5), (int32_t, param, 250))   \
    X(PostOperation, MailOperation, ServerOnly, (int32_t, subOperation, 5), (int64_t, letterGuid, 30))            \
    X(FriendsOperation, FriendsOperation, ServerOnly, (int32_t, subOperation, 5), (engine::peer::Value, param, 249)) \
    X(PartyOperation, PartyOperation, ServerOnly,                                                                 \
      (int32_t, subOperation, 5), (int64_t, playerGuid, 30), (engine::peer::Value, param, 249))                   \
    X(ProfileOperation, ProfileOperation, ServerOnly,                                                             \
      (int32_t, subOperation, 5), (int32_t, intParam, 250), (std::string, stringParam, 252))                      \
    X(TutorialOperation, TutorialOperation, ServerOnly, (int32_t, tutorialProgress, 250))                         \
    X(KarmaVote, KarmaVote, ServerOnly, (int64_t, playerGuid, 30), (int32_t, vote, 250))
// clang-format on

// ---- expanding a row's parameters ----
// REQUEST_EACH(M, (a...), (b...)) is M(a...), M(b...): comma-separated, empty for no parameters.
#define REQUEST_EACH(M, ...) __VA_OPT__(REQUEST_RESCAN(REQUEST_EACH_STEP(M, __VA_ARGS__)))
#define REQUEST_EACH_STEP(M, first, ...) M first __VA_OPT__(, REQUEST_EACH_AGAIN REQUEST_PARENS(M, __VA_ARGS__))
#define REQUEST_EACH_AGAIN() REQUEST_EACH_STEP
#define REQUEST_PARENS ()
#define REQUEST_RESCAN(...) REQUEST_RESCAN3(REQUEST_RESCAN3(REQUEST_RESCAN3(REQUEST_RESCAN3(__VA_ARGS__))))
#define REQUEST_RESCAN3(...) REQUEST_RESCAN2(REQUEST_RESCAN2(REQUEST_RESCAN2(REQUEST_RESCAN2(__VA_ARGS__))))
#define REQUEST_RESCAN2(...) REQUEST_RESCAN1(REQUEST_RESCAN1(REQUEST_RESCAN1(REQUEST_RESCAN1(__VA_ARGS__))))
#define REQUEST_RESCAN1(...) __VA_ARGS__

#define REQUEST_PARAMETER_(type, name, ...) ::requests::In<type> name
#define REQUEST_PARAMETER_TYPE_(type, name, ...) ::requests::In<type>
#define REQUEST_ARGUMENT_(type, name, ...) name
#define REQUEST_VALUE_TYPE_(type, name, ...) type
#define REQUEST_KEY_(type, name, ...) ::requests::Slot{__VA_ARGS__}

// `int32_t platform, const std::string& version`
#define REQUEST_PARAMETERS(...) REQUEST_EACH(REQUEST_PARAMETER_, __VA_ARGS__)
// `int32_t, const std::string&` (for bodies that use none of them)
#define REQUEST_PARAMETER_TYPES(...) REQUEST_EACH(REQUEST_PARAMETER_TYPE_, __VA_ARGS__)
// `platform, version`
#define REQUEST_ARGUMENTS(...) REQUEST_EACH(REQUEST_ARGUMENT_, __VA_ARGS__)
// `int32_t, std::string`
#define REQUEST_VALUE_TYPES(...) REQUEST_EACH(REQUEST_VALUE_TYPE_, __VA_ARGS__)

// ---- declarations the interfaces and their implementations expand the list with ----
// `virtual void SendName(parameters) = 0;` for every request.
#define REQUEST_PURE_VIRTUAL(Name, Operation, Route, ...) virtual void Send##Name(REQUEST_PARAMETERS(__VA_ARGS__)) = 0;
// The same, for the requests routed to the tutorial battle only.
#define REQUEST_PURE_VIRTUAL_IN_TUTORIAL(Name, Operation, Route, ...) \
    REQUEST_IF_##Route(REQUEST_PURE_VIRTUAL(Name, Operation, Route, __VA_ARGS__))
// `void SendName(parameters) override;`
#define REQUEST_OVERRIDE(Name, Operation, Route, ...) void Send##Name(REQUEST_PARAMETERS(__VA_ARGS__)) override;
// `void SendName(parameter types) override {}`: a request answered with nothing.
#define REQUEST_IGNORED(Name, Operation, Route, ...) void Send##Name(REQUEST_PARAMETER_TYPES(__VA_ARGS__)) override {}
#define REQUEST_IF_TutorialBattle(...) __VA_ARGS__
#define REQUEST_IF_ServerOnly(...)

namespace requests {

enum class Route { TutorialBattle, ServerOnly };

// How a value of the list's type is passed: scalars and cells by value, the rest by reference.
template <typename T>
using In = std::conditional_t<std::is_arithmetic_v<T> || std::is_same_v<T, Point>, T, const T&>;

// The key (or, for a cell, the two keys) one parameter travels under.
struct Slot {
    uint8_t key;
    uint8_t yKey = 0;  // 0: none
};

template <typename... T>
struct Types {
    static constexpr size_t size = sizeof...(T);
    static constexpr std::array<bool, sizeof...(T)> isCell{std::is_same_v<T, Point>...};
};

template <typename... S>
constexpr std::array<Slot, sizeof...(S)> Keys(S... slots) {
    return {slots...};
}

// A cell has its two keys and every other parameter one; no key is used twice in a request.
template <typename Parameters, size_t N>
constexpr bool KeysFit(const std::array<Slot, N>& keys) {
    std::array<bool, 256> used{};
    auto take = [&used](uint8_t key) {
        if (used[key]) return false;
        used[key] = true;
        return true;
    };
    for (size_t i = 0; i < N; ++i) {
        if (Parameters::isCell[i] != (keys[i].yKey != 0)) return false;
        if (!take(keys[i].key) || (keys[i].yKey != 0 && !take(keys[i].yKey))) return false;
    }
    return true;
}

// One tag per row: requests::Name, with the row's code, route and keys.
#define REQUEST_TAG_(Name, Operation, RouteName, ...)                                                         \
    struct Name {                                                                                               \
        static constexpr const char* name = "Send" #Name;                                                       \
        static constexpr VoxanProtocol::OperationCode code = VoxanProtocol::OperationCode::Operation;           \
        static constexpr bool toTutorialBattle = Route::RouteName == Route::TutorialBattle;                     \
        using Parameters = Types<REQUEST_VALUE_TYPES(__VA_ARGS__)>;                                             \
        static constexpr auto keys = Keys(REQUEST_EACH(REQUEST_KEY_, __VA_ARGS__));                            \
        static_assert(KeysFit<Parameters>(keys),                                                                \
                      "Send" #Name ": a cell travels under two keys, every other parameter under one, "         \
                      "and no key is used twice");                                                              \
    };
VOXAN_REQUESTS(REQUEST_TAG_)
#undef REQUEST_TAG_

inline void Put(engine::peer::ParameterMap& map, Slot slot, int32_t v) { map.Set(slot.key, engine::peer::Value::Int32(v)); }
inline void Put(engine::peer::ParameterMap& map, Slot slot, int64_t v) { map.Set(slot.key, engine::peer::Value::Int64(v)); }
inline void Put(engine::peer::ParameterMap& map, Slot slot, const std::string& v) {
    map.Set(slot.key, engine::peer::Value::String(v));
}
inline void Put(engine::peer::ParameterMap& map, Slot slot, const std::vector<int32_t>& v) {
    map.Set(slot.key, engine::peer::Value::Int32Array(v));
}
inline void Put(engine::peer::ParameterMap& map, Slot slot, const engine::peer::Value& v) { map.Set(slot.key, v); }
inline void Put(engine::peer::ParameterMap& map, Slot slot, Point cell) {
    map.Set(slot.key, engine::peer::Value::Int32(cell.X));
    map.Set(slot.yKey, engine::peer::Value::Int32(cell.Y));
}

// The request's parameter map: each argument under its key, in the row's order.
template <typename Request, typename... A>
engine::peer::ParameterMap Encode(const A&... args) {
    static_assert(sizeof...(A) == Request::keys.size(), "one argument per parameter of the row");
    engine::peer::ParameterMap map;
    map.Reserve(sizeof...(A) + 1);
    [&]<size_t... I>(std::index_sequence<I...>) {
        (Put(map, Request::keys[I], args), ...);
    }(std::index_sequence_for<A...>{});
    return map;
}

}  // namespace requests
