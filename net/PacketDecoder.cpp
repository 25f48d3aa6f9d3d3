/*
 * Turns a packet from the server into one call of a PacketsReceiver handler. Dispatch picks the
 * path by packet kind, and the message code then selects a Layout from a catalogue that is built
 * once and stays constant. The layout lists the fields to pull out of the parameter map. They are
 * checked and collected into an argument row in the order of the handler's parameters, and the
 * layout's invoke function unpacks that row into typed arguments. A problem at any of these steps
 * is logged and stops the message before its handler runs, so a handler sees a full set of
 * arguments or is not called.
 */
#include "net/PacketDecoder.h"

#include <array>
#include <tuple>
#include <utility>

#include "core/Log.h"
#include "net/PacketsReceiver.h"
#include "net/RowReader.h"
#include "net/VoxanProtocol.h"

using engine::peer::EventData;
using engine::peer::OperationResponse;
using engine::peer::ParameterMap;
using engine::peer::Row;
using engine::peer::Value;
using Rows = std::vector<Row>;
using Field = PacketDecoder::Field;
using Kind = PacketDecoder::FieldKind;
using Presence = PacketDecoder::Presence;
using Layout = PacketDecoder::Layout;

namespace {

// ---- from decoded arguments to typed handler arguments ----
//
// Arg<T>::Read takes field i of the argument row as the handler's parameter type T (through
// the checked row reader); Pass hands the held form over as the parameter.

template <typename T>
struct Arg;

// Used for small types that are copied out of the row. A null pointer from the reader becomes an
// empty optional, which callWith takes as a refusal of the whole call.
template <typename T>
struct ByValue {
    static std::optional<T> Read(const RowReader& r, size_t i) {
        const T* p = r.Get<T>(i);
        return p ? std::optional<T>(*p) : std::nullopt;
    }
    static T Pass(T v) { return v; }
};
template <>
struct Arg<int32_t> : ByValue<int32_t> {};
template <>
struct Arg<int64_t> : ByValue<int64_t> {};
template <>
struct Arg<Point> : ByValue<Point> {};

// Holds a pointer instead of copying strings and rows. The pointer is good for the length of the
// call, because InvokeHandler keeps the argument row and its reader alive until the handler
// returns. A handler that wants the data later has to copy it.
template <typename T>
struct ByReference {
    static std::optional<const T*> Read(const RowReader& r, size_t i) {
        const T* p = r.Get<T>(i);
        return p ? std::optional<const T*>(p) : std::nullopt;
    }
    static const T& Pass(const T* p) { return *p; }
};
template <>
struct Arg<std::string> : ByReference<std::string> {};
template <>
struct Arg<Row> : ByReference<Row> {};
template <>
struct Arg<Rows> : ByReference<Rows> {};

// Two kinds of nothing are kept apart here. An empty optional means the field does not fit and the
// call is refused; an optional holding a null pointer means the server sent null, and the handler
// is called with nullptr.
template <typename T>
struct Nullable {
    static std::optional<const T*> Read(const RowReader& r, size_t i) { return r.GetNullable<T>(i); }
    static const T* Pass(const T* p) { return p; }
};
template <>
struct Arg<const std::vector<int32_t>*> : Nullable<std::vector<int32_t>> {};
template <>
struct Arg<const std::vector<int64_t>*> : Nullable<std::vector<int64_t>> {};
template <>
struct Arg<const Row*> : Nullable<Row> {};
template <>
struct Arg<const Rows*> : Nullable<Rows> {};

// Takes the field whatever its type, including a null value, so the handler has to look at the
// type itself. This is the counterpart of the Any fields in the tables.
template <>
struct Arg<Value> {
    static std::optional<const Value*> Read(const RowReader& r, size_t i) {
        const Value* v = r.At(i);
        return v ? std::optional<const Value*>(v) : std::nullopt;
    }
    static const Value& Pass(const Value* v) { return *v; }
};
// Lets one parameter take a point or nothing, as with OnCreate, whose second argument is a cell in
// some layouts and a null constant in LobbyCreateSelf.
template <>
struct Arg<std::optional<Point>> {
    static std::optional<std::optional<Point>> Read(const RowReader& r, size_t i) {
        auto p = r.GetNullable<Point>(i);
        if (!p) return std::nullopt;
        // Both branches return a filled outer optional. A null field must give an empty inner one;
        // returning std::nullopt here would read as a mismatch and refuse the call.
        return *p ? std::optional<Point>(**p) : std::optional<Point>();
    }
    static const std::optional<Point>& Pass(const std::optional<Point>& v) { return v; }
};
// Enums travel through the row as 32-bit ints. The cast checks no range, so a number without an
// enumerator still reaches the handler as E. With ObjectType, 5 arrives as MainPlayer and 2 as a
// value that has no name.
template <typename E>
struct EnumArg {
    static std::optional<E> Read(const RowReader& r, size_t i) {
        const int32_t* p = r.Get<int32_t>(i);
        return p ? std::optional<E>(static_cast<E>(*p)) : std::nullopt;
    }
    static E Pass(E v) { return v; }
};
template <>
struct Arg<ObjectType> : EnumArg<ObjectType> {};
template <>
struct Arg<ObjectProperty> : EnumArg<ObjectProperty> {};

// decay_t strips the reference and const from a parameter type, so const Rows& finds Arg<Rows>,
// while const Rows* stays as it is and finds the nullable form. A parameter type without an Arg
// specialization does not compile.
template <typename... P, size_t... I>
bool callWith(void (*handler)(P...), const RowReader& r, std::index_sequence<I...>) {
    // Every argument is read before any is used, so a bad last field cannot leave a handler half
    // fed. For a handler without parameters the tuple is empty and the fold below yields true, so
    // the handler is still called.
    [[maybe_unused]] auto held = std::make_tuple(Arg<std::decay_t<P>>::Read(r, I)...);
    if (!(... && std::get<I>(held).has_value())) return false;
    handler(Arg<std::decay_t<P>>::Pass(*std::get<I>(held))...);
    return true;
}

template <typename... P>
bool call(void (*handler)(P...), const RowReader& r) {
    // Catches a table entry whose field count differs from the handler's signature. The return
    // code counts as an argument: EndTurn lists two fields, so its row has three values and its
    // handler needs three parameters.
    if (r.Size() != sizeof...(P)) {
        Log::error("{0} - {1} arguments for a handler of {2}", r.Context(), r.Size(), sizeof...(P));
        return false;
    }
    return callWith(handler, r, std::index_sequence_for<P...>{});
}

// Gives each handler, whatever its signature, a plain function of one common type that a Layout
// can store. The field list and the signature are therefore compared at run time, when a message
// arrives, and not by the compiler.
template <auto Handler>
bool Invoke(const RowReader& r) {
    return call(Handler, r);
}

// ---- field shorthands for the tables ----

Field F(Kind kind, uint8_t key, Presence presence = Presence::Required) { return Field{key, kind, presence, {}}; }
Field I(uint8_t key) { return F(Kind::Int, key); }
Field L(uint8_t key) { return F(Kind::Long, key); }
Field S(uint8_t key) { return F(Kind::String, key); }
Field Any(uint8_t key) { return F(Kind::Any, key); }
// The key 0 is a filler. ReadField treats this kind before it looks at the key and takes the two
// coordinates from fixed keys.
Field Cell() { return F(Kind::Cell, 0); }
// The key is unused here as well: the argument is made from the whole parameter map.
Field Props() { return F(Kind::PropertyRows, 0); }
// The Nullable shorthands allow a null value under the key, not a missing key. Without the key the
// message is abandoned, as with a required field.
Field NullableInts(uint8_t key) { return F(Kind::IntArray, key, Presence::MayBeNull); }
Field NullableLongs(uint8_t key) { return F(Kind::LongArray, key, Presence::MayBeNull); }
Field NullableRow(uint8_t key) { return F(Kind::Row, key, Presence::MayBeNull); }
Field NullableRows(uint8_t key) { return F(Kind::Rows, key, Presence::MayBeNull); }
// The value sits in the fallback slot and is copied into the row without a look at the map, so one
// handler can serve several messages that differ in a fixed argument.
Field Constant(Value v) { return Field{0, Kind::Constant, Presence::Required, std::move(v)}; }
Field Type(ObjectType t) { return Constant(Value::Int32(static_cast<int32_t>(t))); }
// A missing key gives the fallback. A null sent under the key is accepted only if the field is of
// kind Any or the fallback is itself null. The fallback is not checked against the field's kind,
// so it has to be of the type the handler expects.
Field Optional(Field f, Value fallback) {
    f.presence = Presence::Optional;
    f.fallback = std::move(fallback);
    return f;
}

// Parameter keys by number, as the message catalogue writes them.
constexpr uint8_t kGuid = 1, kName = 2, kModel = 3, kAvatar = 4, kTemplate = 5, kFlags = 7,
                  kLevel = 9, kExperience = 10, kMinDamage = 17, kMaxDamage = 18, kMoney = 29, kTarget = 30,
                  kSilver = 31, kDiamonds = 32, kDamage = 37, kObjectType = 46, kObject = 249, kInt = 250,
                  kIntArr = 251, kString = 252, kObjectArr = 254;

using E = VoxanProtocol::EventCode;
using O = VoxanProtocol::OperationCode;
using PR = PacketsReceiver;

constexpr uint8_t C(E code) { return static_cast<uint8_t>(code); }
constexpr uint8_t C(O code) { return static_cast<uint8_t>(code); }

// Events carry no return code, so their row starts with the first listed field.
Layout Ev(E code, const char* name, const char* handler, std::vector<Field> fields, bool (*invoke)(const RowReader&)) {
    return Layout{C(code), name, handler, false, std::move(fields), invoke, false};
}
// By default the return code goes in front of the listed fields. A handler that does not take it
// needs passesCode set to false, or the argument count will not match.
Layout Resp(O code, const char* name, const char* handler, std::vector<Field> fields,
            bool (*invoke)(const RowReader&), bool passesCode = true) {
    return Layout{C(code), name, handler, passesCode, std::move(fields), invoke, false};
}

// The cast fixes the exact signature, so that Invoke gets one definite function even where the
// name is overloaded.
constexpr auto OnPropertyUpdateRows = static_cast<void (*)(int64_t, int32_t, const Rows&)>(&PR::OnPropertyUpdate);

// Fields are listed in the order of the handler's parameters, not by key; swapping two of the same
// type would pass every check and hand over wrong values. The same key serves different messages,
// so a key's name need not describe the argument: KarmaUpdate reads kMinDamage and kMaxDamage as
// its two ints.
std::vector<Layout> BuildEventLayouts() {
    std::vector<Layout> t;
    t.push_back(Ev(E::KarmaUpdate, "KarmaUpdate", "OnKarmaUpdate", {L(kTarget), I(kMinDamage), I(kMaxDamage)},
                   &Invoke<&PR::OnKarmaUpdate>));
    t.push_back(Ev(E::LobbyConstants, "LobbyConstants", "OnLobbyConstants", {I(kLevel), I(kExperience), I(kSilver)},
                   &Invoke<&PR::OnLobbyConstants>));
    t.push_back(Ev(E::PartyNotification, "PartyNotification", "OnPartyNotification",
                   {I(kTemplate), L(kTarget), Any(kObject)}, &Invoke<&PR::OnPartyNotification>));
    t.push_back(Ev(E::PlayersInfo, "PlayersInfo", "OnPlayersInfo", {NullableRows(kObjectArr)},
                   &Invoke<&PR::OnPlayersInfo>));
    t.push_back(Ev(E::PartyList, "PartyList", "OnPartyList",
                   {L(kGuid), L(kTarget), NullableLongs(kObject), NullableRows(kObjectArr)}, &Invoke<&PR::OnPartyList>));
    t.push_back(Ev(E::FriendsNotification, "FriendsNotification", "OnFriendsNotification",
                   {I(kTemplate), L(kTarget), Any(kObject)}, &Invoke<&PR::OnFriendsNotification>));
    // The second field arrives as a byte and is turned into the number of an ObjectProperty before
    // it enters the row.
    t.push_back(Ev(E::FriendsPartyUpdate, "FriendsPartyUpdate", "OnFriendPartyUpdate",
                   {L(kGuid), F(Kind::PropertyKey, kTemplate), Any(kObject)}, &Invoke<&PR::OnFriendPartyUpdate>));
    t.push_back(Ev(E::FriendsInfo, "FriendsInfo", "OnFriendsInfo", {NullableRows(kObjectArr)},
                   &Invoke<&PR::OnFriendsInfo>));
    t.push_back(Ev(E::FriendsList, "FriendsList", "OnFriendsList", {NullableLongs(kObject)},
                   &Invoke<&PR::OnFriendsList>));
    t.push_back(Ev(E::MailReward, "MailReward", "OnPostReward", {NullableRows(kObjectArr)}, &Invoke<&PR::OnPostReward>));
    t.push_back(Ev(E::MailMessagesList, "MailMessagesList", "OnPostMessagesList", {NullableRows(kObjectArr)},
                   &Invoke<&PR::OnPostMessagesList>));
    t.push_back(Ev(E::MailMessagesCount, "MailMessagesCount", "OnPostMessagesCount", {I(kInt)},
                   &Invoke<&PR::OnPostMessagesCount>));
    t.push_back(Ev(E::BindedAccounts, "BindedAccounts", "OnBindedAccounts", {NullableRows(kObjectArr)},
                   &Invoke<&PR::OnBindedAccounts>));
    t.push_back(Ev(E::AchievementUpdate, "AchievementUpdate", "OnAchievementUpdate", {NullableRow(kObject)},
                   &Invoke<&PR::OnAchievementUpdate>));
    t.push_back(Ev(E::AchievementsList, "AchievementsList", "OnAchievementsData", {NullableRows(kObjectArr)},
                   &Invoke<&PR::OnAchievementsData>));
    t.push_back(Ev(E::LeaderboardPage, "LeaderboardPage", "OnProfileLeadersPage",
                   {I(kTemplate), I(kInt), NullableRows(kObjectArr)}, &Invoke<&PR::OnProfileLeadersPage>));
    t.push_back(Ev(E::LeaderboardsInfo, "LeaderboardsInfo", "OnProfileLeadersData",
                   {I(kModel), I(kAvatar), I(kTemplate), I(kInt)}, &Invoke<&PR::OnProfileLeadersData>));
    t.push_back(Ev(E::ProfileInfo, "ProfileInfo", "OnProfileInfo", {NullableRows(kObjectArr)},
                   &Invoke<&PR::OnProfileInfo>));
    t.push_back(Ev(E::MissionReward, "MissionReward", "OnCombatMissionReward", {I(kTemplate), NullableRows(kObjectArr)},
                   &Invoke<&PR::OnCombatMissionReward>));
    t.push_back(Ev(E::MissionsList, "MissionsList", "OnCombatMissionsInfo",
                   {NullableRows(kObjectArr), I(kDiamonds), I(kInt)}, &Invoke<&PR::OnCombatMissionsInfo>));
    t.push_back(Ev(E::PremiumInfo, "PremiumInfo", "OnPremiumInfo", {NullableInts(kIntArr), I(kInt)},
                   &Invoke<&PR::OnPremiumInfo>));
    t.push_back(Ev(E::ChatMessage, "ChatMessage", "OnChatMessage", {L(kGuid), S(kString)}, &Invoke<&PR::OnChatMessage>));
    t.push_back(Ev(E::ConsumesInStock, "ConsumesInStock", "OnConsumesInStock", {NullableRows(kObjectArr)},
                   &Invoke<&PR::OnConsumesInStock>));
    t.push_back(Ev(E::ConsumeTemplateInfo, "ConsumeTemplateInfo", "OnConsumeTemplateInfo", {NullableRows(kObjectArr)},
                   &Invoke<&PR::OnConsumeTemplateInfo>));
    t.push_back(Ev(E::ConsumesShop, "ConsumesShop", "OnConsumesShop", {NullableInts(kIntArr)},
                   &Invoke<&PR::OnConsumesShop>));
    t.push_back(Ev(E::TanksPrices, "TanksPrices", "OnTanksPrices", {NullableRows(kObjectArr)},
                   &Invoke<&PR::OnTanksPrices>));
    t.push_back(Ev(E::HangarTanksList, "HangarTanksList", "OnHangarTanksList", {NullableRows(kObjectArr)},
                   &Invoke<&PR::OnHangarTanksList>));
    t.push_back(Ev(E::TankTemplateInfo, "TankTemplateInfo", "OnTankTemplateInfo", {NullableRows(kObjectArr)},
                   &Invoke<&PR::OnTankTemplateInfo>));
    // Four events end in OnCreate: this one, LobbyCreateSelf, CreateOther and CreateSelf. The
    // leading constant tells the handler which kind of object to make, since the map is not asked
    // for it.
    t.push_back(Ev(E::CreateItem, "CreateItem", "OnCreate", {Type(ObjectType::MapItem), Cell(), Props()},
                   &Invoke<&PR::OnCreate>));
    t.push_back(Ev(E::Notification, "Notification", "OnNotification", {I(kTemplate), Any(kObject)},
                   &Invoke<&PR::OnNotification>));
    // The null constant holds the place of the cell, so the row keeps three values and no
    // coordinates are demanded of this message.
    t.push_back(Ev(E::LobbyCreateSelf, "LobbyCreateSelf", "OnCreate",
                   {Type(ObjectType::MainPlayer), Constant(Value::Null()), Props()}, &Invoke<&PR::OnCreate>));
    t.push_back(Ev(E::EnterLobby, "EnterLobby", "OnEnterLobby", {}, &Invoke<&PR::OnEnterLobby>));
    // FirstRow unpacks the array and passes its first row alone. The int array at the end may be
    // missing or null, and the handler gets null in both cases.
    t.push_back(Ev(E::DiamondsPrices, "DiamondsPrices", "OnDiamondsPrices",
                   {F(Kind::FirstRow, kObjectArr), I(kInt), I(kDiamonds), I(kMoney), I(kDamage), I(kMinDamage),
                    Optional(F(Kind::IntArray, kIntArr), Value::Null())},
                   &Invoke<&PR::OnDiamondsPrices>));
    t.push_back(Ev(E::TutorialInfo, "TutorialInfo", "OnTutorialInfo", {I(kInt)}, &Invoke<&PR::OnTutorialInfo>));
    t.push_back(Ev(E::GameVersion, "GameVersion", "OnGameVersion", {S(kString)}, &Invoke<&PR::OnGameVersion>));
    t.push_back(Ev(E::ItemsList, "ItemsList", "OnItemsList", {NullableRows(kObjectArr)}, &Invoke<&PR::OnItemsList>));
    // Without kTemplate the handler receives 5. A null sent under that key abandons the message,
    // because the fallback is not null.
    t.push_back(Ev(E::CombatConstants, "CombatConstants", "OnBattlefieldConstants",
                   {NullableRows(kObjectArr), NullableInts(kIntArr), L(kGuid), Optional(I(kTemplate), Value::Int32(5))},
                   &Invoke<&PR::OnBattlefieldConstants>));
    t.push_back(Ev(E::ShowReady, "ShowReady", "OnShowReady", {L(kGuid), I(kInt)}, &Invoke<&PR::OnShowReady>));
    t.push_back(Ev(E::ShowLightZone, "ShowLightZone", "OnShowLightZone", {Cell(), I(kInt), I(kTemplate)},
                   &Invoke<&PR::OnShowLightZone>));
    t.push_back(Ev(E::CombatResults, "CombatResults", "OnCombatResults",
                   {NullableRow(kObject), NullableRows(kObjectArr), NullableRows(255)}, &Invoke<&PR::OnCombatResults>));
    t.push_back(Ev(E::ShootResult, "ShootResult", "OnShootResult",
                   {L(kGuid), Cell(), I(kInt), L(kTarget), I(kTemplate), I(kDamage)}, &Invoke<&PR::OnShootResult>));
    t.push_back(Ev(E::MoveResult, "MoveResult", "OnMoveResult", {L(kGuid), Cell()}, &Invoke<&PR::OnMoveResult>));
    t.push_back(Ev(E::ShowShootMarker, "ShowShootMarker", "OnShowShootMarker",
                   {L(kGuid), Cell(), I(kInt), I(kTemplate)}, &Invoke<&PR::OnShowShootMarker>));
    t.push_back(Ev(E::ShowMoveMarker, "ShowMoveMarker", "OnShowMoveMarker", {L(kGuid), Cell()},
                   &Invoke<&PR::OnShowMoveMarker>));
    t.push_back(Ev(E::RoundEnd, "RoundEnd", "OnRoundEnd", {}, &Invoke<&PR::OnRoundEnd>));
    t.push_back(Ev(E::RoundStart, "RoundStart", "OnRoundStart", {I(kInt), I(kTemplate)}, &Invoke<&PR::OnRoundStart>));
    t.push_back(Ev(E::Destroy, "Destroy", "OnDestroy", {L(kGuid)}, &Invoke<&PR::OnDestroy>));
    // The int defaults to 0 when the key is absent, so an update without it is still delivered.
    t.push_back(Ev(E::Update, "Update", "OnPropertyUpdate",
                   {L(kGuid), Optional(I(kObjectType), Value::Int32(0)), Props()}, &Invoke<OnPropertyUpdateRows>));
    t.push_back(Ev(E::CreateOther, "CreateOther", "OnCreate", {Type(ObjectType::Unit), Cell(), Props()},
                   &Invoke<&PR::OnCreate>));
    t.push_back(Ev(E::CreateSelf, "CreateSelf", "OnCreate", {Type(ObjectType::MainPlayer), Cell(), Props()},
                   &Invoke<&PR::OnCreate>));
    // The one layout that may hold up the messages behind it; Dispatch reads the flag after the
    // handler has run.
    Layout combatLoad = Ev(E::CombatLoad, "CombatLoad", "OnCombatLoad", {I(kTemplate)}, &Invoke<&PR::OnCombatLoad>);
    combatLoad.pausesMessages = true;
    t.push_back(std::move(combatLoad));
    return t;
}

// The lists below leave out the return code, which comes first in the row unless the entry ends in
// false. The rule on field order is the same as for events.
std::vector<Layout> BuildResponseLayouts() {
    std::vector<Layout> t;
    // This response and LobbyLoadComplete share a handler without parameters, so both switch the
    // return code off and produce an empty row.
    t.push_back(Resp(O::CombatLoadComplete, "CombatLoadComplete", "OnSceneLoadComplete", {},
                     &Invoke<&PR::OnSceneLoadComplete>, false));
    t.push_back(Resp(O::EndTurn, "EndTurn", "OnEndTurnResult", {I(kInt), I(kModel)}, &Invoke<&PR::OnEndTurnResult>));
    t.push_back(Resp(O::SetMoveMarker, "SetMoveMarker", "OnSetMoveMarkerResult", {Cell(), I(kModel)},
                     &Invoke<&PR::OnSetMoveMarkerResult>));
    t.push_back(Resp(O::SetShootMarker, "SetShootMarker", "OnSetShootMarkerResult",
                     {Cell(), I(kInt), I(kTemplate), I(kModel)}, &Invoke<&PR::OnSetShootMarkerResult>));
    // An empty list still yields one argument here, the return code. The same goes for
    // CreateAccount and Auth.
    t.push_back(Resp(O::LeaveCombat, "LeaveCombat", "OnLeaveBattlefieldResult", {},
                     &Invoke<&PR::OnLeaveBattlefieldResult>));
    t.push_back(Resp(O::BuyOperation, "BuyOperation", "OnBuyOperationResult", {I(kTemplate), I(kInt)},
                     &Invoke<&PR::OnBuyOperationResult>));
    t.push_back(Resp(O::CreateAccount, "CreateAccount", "OnCreateAccountResult", {}, &Invoke<&PR::OnCreateAccountResult>));
    t.push_back(Resp(O::Auth, "Auth", "OnAuthResult", {}, &Invoke<&PR::OnAuthResult>));
    t.push_back(Resp(O::LobbyLoadComplete, "LobbyLoadComplete", "OnSceneLoadComplete", {},
                     &Invoke<&PR::OnSceneLoadComplete>, false));
    t.push_back(Resp(O::FightRequest, "FightRequest", "OnFightRequestResult", {I(kTemplate), I(kModel), I(kAvatar)},
                     &Invoke<&PR::OnFightRequestResult>));
    t.push_back(Resp(O::TankCombatKit, "TankCombatKit", "OnTankCombatKitResult",
                     {I(kTemplate), I(kFlags), NullableInts(kIntArr)}, &Invoke<&PR::OnTankCombatKitResult>));
    t.push_back(Resp(O::ShopBuyOperation, "ShopBuyOperation", "OnShopBuyOperationResult",
                     {I(kAvatar), I(kTemplate), I(kModel), I(kInt)}, &Invoke<&PR::OnShopBuyOperationResult>));
    t.push_back(Resp(O::ShopSellOperation, "ShopSellOperation", "OnShopSellOperationResult",
                     {I(kAvatar), I(kTemplate), I(kInt)}, &Invoke<&PR::OnShopSellOperationResult>));
    t.push_back(Resp(O::UseConsume, "UseConsume", "OnUseConsumeResult", {I(kTemplate), I(kModel)},
                     &Invoke<&PR::OnUseConsumeResult>));
    t.push_back(Resp(O::SkillsOperation, "SkillsOperation", "OnSkillsOperationResult",
                     {I(kTemplate), I(kAvatar), I(kInt)}, &Invoke<&PR::OnSkillsOperationResult>));
    t.push_back(Resp(O::MissionsOperation, "MissionsOperation", "OnCombatMissionOperationResult",
                     {I(kTemplate), I(kInt)}, &Invoke<&PR::OnCombatMissionOperationResult>));
    t.push_back(Resp(O::ProfileInfo, "ProfileInfo", "OnProfileInfoResult", {L(kGuid)}, &Invoke<&PR::OnProfileInfoResult>));
    t.push_back(Resp(O::AchievementsOperation, "AchievementsOperation", "OnAchievementOperationResult",
                     {I(kTemplate), I(kInt)}, &Invoke<&PR::OnAchievementOperationResult>));
    t.push_back(Resp(O::BindAccount, "BindAccount", "OnBindAccountResult",
                     {I(kTemplate), S(kName), S(kString), Any(kObject)}, &Invoke<&PR::OnBindAccountResult>));
    t.push_back(Resp(O::MailOperation, "MailOperation", "OnPostOperationResult", {I(kTemplate), L(kTarget)},
                     &Invoke<&PR::OnPostOperationResult>));
    t.push_back(Resp(O::FriendsOperation, "FriendsOperation", "OnFriendsOperationResult", {I(kTemplate), Any(kObject)},
                     &Invoke<&PR::OnFriendsOperationResult>));
    t.push_back(Resp(O::PartyOperation, "PartyOperation", "OnPartyOperationResult",
                     {I(kTemplate), L(kTarget), Any(kObject)}, &Invoke<&PR::OnPartyOperationResult>));
    t.push_back(Resp(O::ProfileOperation, "ProfileOperation", "OnProfileOperationResult",
                     {I(kTemplate), I(kInt), S(kString)}, &Invoke<&PR::OnProfileOperationResult>));
    t.push_back(Resp(O::KarmaVote, "KarmaVote", "OnKarmaVoteResult", {L(kTarget), I(kInt)},
                     &Invoke<&PR::OnKarmaVoteResult>));
    return t;
}

// The two arrays point into the vectors beside them. The members are initialized before the
// constructor body runs, so the vectors are complete when the pointers are taken, and they must
// not grow afterwards. A copy of this struct would still point into the source's vectors. If two
// layouts shared a code, the later one would win.
struct Catalogue {
    std::vector<Layout> events = BuildEventLayouts();
    std::vector<Layout> responses = BuildResponseLayouts();
    // One slot for each value of a byte, so a lookup needs no range check. A null slot means there
    // is no layout for the code.
    std::array<const Layout*, 256> eventByCode{};
    std::array<const Layout*, 256> responseByCode{};
    Catalogue() {
        for (const Layout& l : events) eventByCode[l.code] = &l;
        for (const Layout& l : responses) responseByCode[l.code] = &l;
    }
};

// Built on the first call and thread-safe by the rules for local statics, so it does not depend on
// the initialization order of other globals.
const Catalogue& TheCatalogue() {
    static const Catalogue catalogue;
    return catalogue;
}

// The match is exact and nothing widens: a 32-bit int in a Long field is refused. Null values have
// been dealt with before this is called, and so have the kinds that fall to the default.
bool HasType(Kind kind, const Value& v) {
    switch (kind) {
        case Kind::Int: return v.IsInt32();
        case Kind::Long: return v.IsInt64();
        case Kind::String: return v.IsString();
        case Kind::IntArray: return v.IsInt32Array();
        case Kind::LongArray: return v.IsInt64Array();
        case Kind::Row: return v.IsRow();
        case Kind::Rows:
        case Kind::FirstRow: return v.IsRowArray();
        case Kind::Any: return true;
        case Kind::PropertyKey: return v.IsByte();
        default: return false;
    }
}

// Names the wire type expected, for the error text, which is why FirstRow reads "rows" and
// PropertyKey reads "byte".
const char* KindName(Kind kind) {
    switch (kind) {
        case Kind::Int: return "int";
        case Kind::Long: return "long";
        case Kind::String: return "string";
        case Kind::IntArray: return "int[]";
        case Kind::LongArray: return "long[]";
        case Kind::Row: return "row";
        case Kind::Rows:
        case Kind::FirstRow: return "rows";
        case Kind::PropertyKey: return "byte";
        default: return "value";
    }
}

// Returns false so that a caller can log and leave in one statement.
bool Abandon(const std::string& context, int key, const std::string& problem) {
    Log::error("{0} - key {1} {2}; the message is abandoned", context, key, problem);
    return false;
}

// Appends the argument of one field; false (logged) when the map does not fit.
bool ReadField(const Field& field, const ParameterMap& map, const std::string& context, Row& out) {
    // These three kinds do not depend on field.key or on presence, so they are finished before the
    // common lookup.
    switch (field.kind) {
        case Kind::Constant: out.push_back(field.fallback); return true;
        case Kind::PropertyRows:
            out.push_back(Value::MakeRowArray(VoxanProtocol::ConvertCreatePacketData(map, nullptr)));
            return true;
        case Kind::Cell: {
            // Both coordinates must be present and be 32-bit ints; a null fails the type test too.
            // The message names the key at fault, so a bad second coordinate is reported as key
            // 28.
            const Value* coordinates[2] = {map.Find(27), map.Find(28)};
            for (int i = 0; i < 2; ++i) {
                if (!coordinates[i]) return Abandon(context, 27 + i, "is missing");
                if (!coordinates[i]->IsInt32())
                    return Abandon(context, 27 + i,
                                   std::string("is ") + engine::peer::ValueTypeName(coordinates[i]->Type()) +
                                       ", expected int");
            }
            // Wrapped as a custom Point value so the pair takes one place in the row and can be
            // read there as a Point.
            out.push_back(Value::Custom<Point>(VoxanProtocol::PointTypeCode,
                                               Point(*coordinates[0]->AsInt32(), *coordinates[1]->AsInt32())));
            return true;
        }
        default: break;
    }
    // The checks for the remaining kinds go in a fixed order: missing, null, wrong type. Each
    // later step relies on the earlier ones having passed.
    const Value* v = map.Find(field.key);
    if (!v) {
        if (field.presence != Presence::Optional) return Abandon(context, field.key, "is missing");
        out.push_back(field.fallback);
        return true;
    }
    if (v->IsNull()) {
        // As examples, null passes for an Any field and for an optional one with a null fallback.
        // For Optional(I(kObjectType), Value::Int32(0)) it is refused, as the handler's int could
        // not hold it.
        bool nullAllowed = field.kind == Kind::Any || field.presence == Presence::MayBeNull ||
                           (field.presence == Presence::Optional && field.fallback.IsNull());
        if (!nullAllowed) return Abandon(context, field.key, "is null");
        out.push_back(Value::Null());
        return true;
    }
    if (!HasType(field.kind, *v))
        return Abandon(context, field.key,
                       std::string("is ") + engine::peer::ValueTypeName(v->Type()) + ", expected " + KindName(field.kind));
    // The type is known to fit from here on, which is why the pointers returned by AsByte and
    // AsRowArray are used without a test.
    switch (field.kind) {
        case Kind::PropertyKey:
            // Stored as an int because the enum argument reader looks for a 32-bit int and would
            // refuse a byte.
            out.push_back(Value::Int32(static_cast<int32_t>(
                VoxanProtocol::ConvertEnum(static_cast<VoxanProtocol::ParameterKey>(*v->AsByte())))));
            return true;
        case Kind::FirstRow: {
            const Rows& rows = *v->AsRowArray();
            // front() on an empty vector is undefined, so an empty array has to stop here.
            if (rows.empty()) return Abandon(context, field.key, "is an empty array of rows");
            out.push_back(Value::MakeRow(rows.front()));
            return true;
        }
        default: out.push_back(*v); return true;
    }
}

// Collects first and calls second. The row is a local that must outlive the call, since string and
// row arguments point into it.
bool InvokeHandler(const Layout& layout, const ParameterMap& map, int16_t returnCode, const std::string& context) {
    std::optional<Row> args = PacketDecoder::ReadArguments(layout, map, returnCode, context);
    if (!args) return false;
    RowReader reader(*args, context);
    // The map has already matched the layout at this point, so a failure here means that the
    // layout and the handler's signature disagree.
    if (!layout.invoke(reader)) {
        Log::error("{0} - the arguments do not fit {1}; the message is abandoned", context, layout.handler);
        return false;
    }
    return true;
}

}  // namespace

// Gives up at the first field that fails and drops what was collected; nullopt tells the caller
// that the reason has been logged.
std::optional<Row> PacketDecoder::ReadArguments(const Layout& layout, const ParameterMap& map, int16_t returnCode,
                                                const std::string& context) {
    Row args;
    // The extra place is for the return code, which precedes the fields.
    args.reserve(layout.fields.size() + 1);
    if (layout.passesReturnCode) args.push_back(Value::Int32(returnCode));
    for (const Field& field : layout.fields) {
        if (!ReadField(field, map, context, args)) return std::nullopt;
    }
    return args;
}

// The pointer is null for a code without a layout and otherwise stays valid until the program
// ends, as the catalogue is static.
const PacketDecoder::Layout* PacketDecoder::EventLayout(uint8_t code) { return TheCatalogue().eventByCode[code]; }
const PacketDecoder::Layout* PacketDecoder::ResponseLayout(uint8_t code) { return TheCatalogue().responseByCode[code]; }
const std::vector<PacketDecoder::Layout>& PacketDecoder::EventLayouts() { return TheCatalogue().events; }
const std::vector<PacketDecoder::Layout>& PacketDecoder::ResponseLayouts() { return TheCatalogue().responses; }

// Returns false only if a known message could not be delivered. A code without a layout counts as
// handled, so that it does not stop the queue.
bool PacketDecoder::DecodeEvent(const EventData& event) {
    const Layout* layout = EventLayout(event.code);
    if (!layout) return true;  // an event the client does not read
    // The 0 fills the return code parameter and goes nowhere, since event layouts do not pass it
    // on.
    return InvokeHandler(*layout, event.parameters, 0, std::string("PacketDecoder.DecodeEvent ") + layout->name);
}

// The listed fields are demanded whatever the return code says, so a response reporting an error
// must carry them as well to reach its handler.
bool PacketDecoder::DecodeResponse(const OperationResponse& response) {
    const Layout* layout = ResponseLayout(response.operationCode);
    if (!layout) return true;  // a response the client does not read
    return InvokeHandler(*layout, response.parameters, response.returnCode,
                    std::string("PacketDecoder.DecodeResponse ") + layout->name);
}

// A message that could not be delivered gives StopForFrame, a started battle load gives Pause, and
// the rest gives Continue.
DispatchResult PacketDecoder::Dispatch(const PeerPacket& packet) {
    switch (packet.kind) {
        case static_cast<int32_t>(PeerPacketKind::Event):
            if (const EventData* event = packet.Event()) {
                if (!DecodeEvent(*event)) return DispatchResult::StopForFrame;
                // Messages after this one wait until the battle scene reports itself loaded.
                const Layout* layout = EventLayout(event->code);
                // Asked after DecodeEvent, so the answer reflects what OnCombatLoad has done. If
                // no battle load has started, the queue goes on.
                if (layout && layout->pausesMessages && PacketsReceiver::BattleLoadStarted()) {
                    return DispatchResult::Pause;
                }
            }
            return DispatchResult::Continue;
        case static_cast<int32_t>(PeerPacketKind::OperationResponse):
            if (const OperationResponse* response = packet.Response()) {
                if (!DecodeResponse(*response)) return DispatchResult::StopForFrame;
            }
            return DispatchResult::Continue;
        // The connection notices have no parameters to decode, so they go straight to the receiver
        // without a layout.
        case static_cast<int32_t>(PeerPacketKind::Connected): PacketsReceiver::OnConnectionEstablished(); break;
        case static_cast<int32_t>(PeerPacketKind::Disconnected): PacketsReceiver::OnConnectionLost(); break;
        // An unknown kind is logged and skipped, and the packets behind it are still processed.
        default: Log::warning("VoxanClient.packetsQueueProcessing WTF - args[0]={0} ?", packet.kind); break;
    }
    return DispatchResult::Continue;
}
