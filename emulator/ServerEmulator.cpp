/*
 * Plays the server inside the client: each request is answered by calling the packet receiver with
 * made-up data. Most answers here go out within the request's call; tank prices and the template
 * rows go through WaitAndDeliver, which starts a routine on a carrier object and comes back
 * through Deliver by name. Prices are written to shared books as they are drawn, so the books hold
 * what was last sent. The random generator, player name and premium end are shared static state,
 * and Install must run before requests can reach this object through the interface. Chat lines
 * serve as a console.
 */
#include "emulator/ServerEmulator.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <string>

#include "core/GlobalSettings.h"
#include "core/Helper.h"
#include "core/Log.h"
#include "core/SceneManager.h"
#include "emulator/TutorialBattleEmulator.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Routine.h"
#include "engine/scene/Time.h"
#include "engine/scene/World.h"
#include "engine/system/Application.h"
#include "engine/system/Log.h"
#include "lobby/HangarItem.h"
#include "lobby/Lobby.h"
#include "login/Login.h"
#include "net/BaseObject.h"
#include "net/ClientManager.h"
#include "net/MainPlayer.h"
#include "net/PacketsReceiver.h"

namespace {

using Value = engine::peer::Value;
using Row = engine::peer::Row;
using Rows = std::vector<Row>;
using PR = PacketsReceiver;

Value I(int32_t v) { return Value::Int32(v); }
Row Ints(std::initializer_list<int32_t> values) {
    Row row;
    for (int32_t v : values) row.push_back(I(v));
    return row;
}

// Carries the timed deliveries. It lives on an object that survives scene loads: the template
// answers asked for during the log-in arrive after the lobby scene has replaced the login scene.
class EmulatorCarrier final : public engine::Component {
public:
    ENGINE_TYPE_NAME(EmulatorCarrier)
    static EmulatorCarrier* Get() {
        // Made on first use and again whenever the old one is gone. Without a running world the
        // result is null, and callers have to drop their work.
        if (EmulatorCarrier* c = instance.Get()) return c;
        engine::World* world = engine::World::Current();
        if (!world) return nullptr;
        engine::GameObject* go = world->CreateGameObject("ServerEmulator");
        world->DontDestroyOnLoad(go);
        instance = go->AddComponent<EmulatorCarrier>();
        return instance.Get();
    }

private:
    static inline engine::Ptr<EmulatorCarrier> instance;
};

// The name and arguments are taken by value because the routine outlives the call that started it;
// references would dangle after the first wait.
engine::Routine DeliverLater(float delay, std::string name, std::vector<Value> args) {
    // At least one frame: an answer never arrives inside the request's call.
    co_await engine::NextFrame{};
    // A delay of 0 or below adds nothing to the one frame already waited.
    if (delay > 0.f) co_await engine::WaitSeconds{delay};
    ServerEmulator::Deliver(name, args);
}

// The step first runs a frame after the start, then once a frame until it returns false. The
// routine owns the function, so state captured by value lives as long as the routine.
engine::Routine EveryFrame(std::function<bool(float)> step) {
    do {
        co_await engine::NextFrame{};
    } while (step(engine::Time::DeltaTime()));
}

// A missing argument gives null instead of a read past the end. The pointer leads into args and is
// good only while they live.
const Rows* RowsArg(const std::vector<Value>& args, size_t i) { return i < args.size() ? args[i].AsRowArray() : nullptr; }

// The consumables' parameters by id 1..14.
constexpr int32_t kConsumeParams[14] = {1, 1, 20, 40, 60, 100, 5, 10, 15, 30, 2, 5, 1, 0};
// Both tables are read with id - 1: id 3 has type 3 and parameter 20, id 7 has type 4 and
// parameter 5. A new consumable needs an entry in both, and the limit of 14 in the functions that
// read them must grow too.
constexpr int32_t kConsumeTypes[14] = {1, 2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 6, 7, 8};

Rows AchievementRows() {
    static const int32_t table[18][5] = {
        {1, 2, 4500, 10000, 20}, {2, 3, 100000, 100000, -30}, {3, 1, 10, 10, 10},     {4, 2, 90, 100, 20},
        {5, 3, 10000, 100000, 30}, {6, 1, 0, 30, 10},         {7, 2, 0, 250, 20},     {8, 2, 249, 250, 20},
        {9, 3, 1000, 1000, 30},  {10, 1, 11, 30, 10},         {11, 1, 1, 30, 10},     {12, 2, 10, 250, 20},
        {13, 3, 10, 1000, 30},   {14, 3, 5, 10, 30},          {15, 2, 1000, 100000, 20}, {16, 1, 2, 5, 10},
        {17, 1, 0, 10, 10},      {18, 1, 0, 10, 10}};
    Rows rows;
    for (const auto& r : table) rows.push_back(Ints({r[0], r[1], r[2], r[3], r[4]}));
    return rows;
}

void SendAchievementsData() {
    const Rows rows = AchievementRows();
    PR::OnAchievementsData(&rows);
}

void SendCombatMissionsInfo() {
    const Rows rows = {Ints({1, 15}), Ints({1001, 0, 5, 5}), Ints({2001, 0, 8, 8})};
    PR::OnCombatMissionsInfo(&rows, 10, 20);
}

Row MoneyPriceList() {
    // Gold amount and price of each pack of the shop's money tab.
    Row list;
    for (auto [gold, price] : {std::pair{100, 199}, {250, 449}, {500, 799}, {1000, 1499}, {2500, 3499}, {5000, 5999}})
        list.push_back(Value::Int32Array({gold, price}));
    return list;
}

// Fills the level pack book and sends the same numbers. The packs are flat triples, of which the
// first number is the key and the second the price: a thirdPackPrice of 1300 gives the book 10 to
// 250, 15 to 600 and 20 to 1300. The third number of each is only sent.
void Prices(int32_t thirdPackPrice) {
    const std::vector<int32_t> packs = {10, 250, 540, 15, 600, 1340, 20, thirdPackPrice, 2640};
    auto& book = ServerEmulator::levelPackPrices();
    // Cleared first, so no key of an earlier packet stays beside the new ones.
    book.clear();
    for (size_t i = 0; i + 2 < packs.size(); i += 3) book[packs[i]] = packs[i + 1];
    PR::OnDiamondsPrices(MoneyPriceList(), ServerEmulator::kSilverByGoldRate, ServerEmulator::kResetSkillsPrice, 1,
                         ServerEmulator::kTankFromCombatBasePrice, ServerEmulator::kTankFromCombatLevelStep, &packs);
}

void Premium() { PR::OnPremiumInfo(&ServerEmulator::premiumPrices(), ServerEmulator::PremiumSecondsLeft()); }

Row SpecialOfferRecord() {
    auto set = [](std::initializer_list<std::pair<int32_t, int32_t>> pairs) {
        Row out;
        for (auto [id, count] : pairs) out.push_back(Value::Int32Array({id, count}));
        return Value::MakeRow(out);
    };
    Row sets = {set({{10, 1}, {6, 1}, {16, 1}, {15, 1}}), set({{10, 2}, {6, 2}, {16, 2}, {15, 2}}),
                set({{10, 5}, {6, 5}, {16, 5}}), set({{10, 5}, {6, 5}, {16, 5}, {15, 5}})};
    return {I(30), I(3610), Value::Int32Array({50, 110, 50, 350}), Value::Int32Array({3000, 7000, 0, 25000}),
            Value::MakeRow(sets), I(2001)};
}

}  // namespace

// ---- data ----

void ServerEmulator::NotEmulated(const char* request) {
    engine::log::Info(std::string("ServerEmulator.") + request + " - not emulated yet; nothing answers");
}

// Seconds a delayed answer waits on top of its one frame.
float ServerEmulator::packetsDelay = 0.f;
int32_t ServerEmulator::turnShots = 1;
// Lobby entry creates the player with this guid and AddMoney addresses its updates to it, so both
// must use the same value.
int64_t ServerEmulator::selfUnitGuid = 1;
std::string ServerEmulator::playerName = "Emulator";
// The progress stored when an account is created; 0 plays the tutorial, -1 skips it.
int32_t ServerEmulator::newAccountTutorialProgress = 0;
// A moment on the RealTime clock, not a length of time; 0 or below means no premium.
double ServerEmulator::premiumEndsAt = 0;

int32_t ServerEmulator::PremiumSecondsLeft() {
    const double left = premiumEndsAt - engine::Time::RealTime();
    // Less than a second left counts as none, and the cast below drops fractions: 90.7 seconds
    // give 90. The upper bound is tested before the cast because converting a double that does not
    // fit into int32_t is undefined.
    if (premiumEndsAt <= 0 || left < 1) return 0;
    return left >= static_cast<double>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(left);
}

namespace {
constexpr const char* kTutorialProgressKey = "emulator_tutorial_progress";
constexpr const char* kPlayerNameKey = "emulator_player_name";
constexpr const char* kNoAccountName = "Emulator";
}

// Changes the running name and the stored one together; Install reads the stored one back.
void ServerEmulator::SetPlayerName(const std::string& name) {
    playerName = name;
    GlobalSettings::SetString(kPlayerNameKey, name);
}

// With nothing stored the progress is -1, which skips the tutorial.
int32_t ServerEmulator::TutorialProgress() { return GlobalSettings::GetInt(kTutorialProgressKey, -1); }
void ServerEmulator::SetTutorialProgress(int32_t progress) { GlobalSettings::SetInt(kTutorialProgressKey, progress); }

// Pairs of template and model. TankPriceRows walks this table as well, so a tank added here also
// gets a price.
const std::vector<std::pair<int32_t, int32_t>>& ServerEmulator::tankTempl2Model() {
    static const std::vector<std::pair<int32_t, int32_t>> map = {
        {1, 6},     {2, 7},     {1009, 16}, {1001, 1},  {1002, 4},  {1003, 5},  {1004, 8},  {1005, 9},  {1006, 10},
        {1007, 15}, {2001, 3},  {2002, 17}, {3001, 2},  {3002, 11}, {3003, 12}, {3004, 13}, {3005, 14}, {4001, 18},
        {4002, 19}, {4003, 20}, {1008, 21}, {2003, 22}, {2004, 23}, {2005, 24}, {3, 25},    {4, 26},    {3006, 28},
        {10001, 27}};
    return map;
}

int32_t ServerEmulator::ModelOf(int32_t templateId) {
    for (auto [t, m] : tankTempl2Model())
        if (t == templateId) return m;
    // Callers must handle -1: TankTemplateRows puts model 15 in its place, and the battle takes
    // the model from the tank's cached info.
    return -1;
}

const std::vector<std::pair<int32_t, int32_t>>& ServerEmulator::passiveAbils() {
    static const std::vector<std::pair<int32_t, int32_t>> rows = {
        {1, 7},  {2, 25}, {3, 1},   {4, 1},  {5, 0},  {6, 100}, {7, 100}, {8, 0}, {9, 2},
        {10, 3}, {11, 3}, {12, 3},  {13, 106}, {14, 3}, {15, 2}, {16, 3},  {17, 5}};
    return rows;
}

// Kept static because Premium passes the receiver a pointer to this vector.
const std::vector<int32_t>& ServerEmulator::premiumPrices() {
    static const std::vector<int32_t> prices = {50, 130, 250, 360, 500};
    return prices;
}

// Holds the prices last sent: TankPriceRows overwrites an entry each time it draws a new price for
// the tank.
std::map<int32_t, ServerEmulator::Price>& ServerEmulator::tankPrices() {
    static std::map<int32_t, Price> book;
    return book;
}
std::map<int32_t, ServerEmulator::Price>& ServerEmulator::consumePrices() {
    static std::map<int32_t, Price> book;
    return book;
}
std::map<int32_t, int32_t>& ServerEmulator::levelPackPrices() {
    static std::map<int32_t, int32_t> book;
    return book;
}

// One generator for all draws, seeded at random on first use.
std::mt19937_64& ServerEmulator::rng() {
    static std::mt19937_64 source{std::random_device{}()};
    return source;
}
void ServerEmulator::AddMoney(ObjectProperty currency, int32_t amount) {
    ObjectInfoRef info = MainPlayer::MainPlayerInfo();
    if (!info) return;  // no player to pay or to be paid
    // The sum is made in 64 bits, so it cannot overflow before the clamp: 2147483000 plus 1000 is
    // held at INT32_MAX, and 460 minus 500 becomes 0.
    const int64_t now = info->GetIntProperty(currency);
    const int64_t next = std::clamp<int64_t>(now + amount, 0, INT32_MAX);
    // The new balance goes out as a property packet instead of being written into info here, so it
    // takes the way of a server's update.
    PR::OnPropertyUpdate(selfUnitGuid, currency, Value::Int32(static_cast<int32_t>(next)));
}

// The same seed repeats the same values only while the draws come in the same order; an added draw
// shifts those after it.
void ServerEmulator::SetRandomSeed(uint64_t seed) { rng().seed(seed); }
// Both ends can come up, so RandomRange(0, 2) gives 0, 1 or 2. a must not be greater than b.
int32_t ServerEmulator::RandomRange(int32_t a, int32_t b) { return std::uniform_int_distribution<int32_t>(a, b)(rng()); }
float ServerEmulator::RandomFloat(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng()); }

void ServerEmulator::Install() {
    // One static object serves each call, so installing again keeps the same instance but reads
    // the name afresh and ends premium.
    static ServerEmulator emulator;
    IServerEmulator::Instance = &emulator;
    playerName = GlobalSettings::GetString(kPlayerNameKey, kNoAccountName);
    premiumEndsAt = 0;
    // The tutorial's battle is scripted here too.
    TutorialBattleEmulator::Install();
}

// ---- delayed delivery ----

void ServerEmulator::WaitAndDeliver(float pDelay, std::string pSwitch, std::vector<Value> pArgs) {
    // The arguments are fixed at the time of the request; only their delivery waits. The name must
    // be one that Deliver or one of the parts' handlers knows, or it ends in a warning there.
    EmulatorCarrier* carrier = EmulatorCarrier::Get();
    if (!carrier) {
        Log::warning("ServerEmulator.WaitAndDeliver - no world runs; '{0}' is dropped", pSwitch);
        return;
    }
    carrier->StartRoutine(DeliverLater(pDelay, std::move(pSwitch), std::move(pArgs)));
}

void ServerEmulator::EachFrame(std::function<bool(float)> step) {
    // The step gets the seconds of the frame and ends the routine by returning false. There is no
    // other way to stop it from here, so a step has to notice when its subject is gone.
    EmulatorCarrier* carrier = EmulatorCarrier::Get();
    if (!carrier) {
        Log::warning("ServerEmulator.EachFrame - no world runs; the step is dropped");
        return;
    }
    carrier->StartRoutine(EveryFrame(std::move(step)));
}

bool ServerEmulator::Deliver(const std::string& pSwitch, const std::vector<Value>& pArgs) {
    if (pSwitch == "SendTanksPrices") PR::OnTanksPrices(RowsArg(pArgs, 0));
    else if (pSwitch == "SendTankTemplateInfo") PR::OnTankTemplateInfo(RowsArg(pArgs, 0));
    else if (pSwitch == "SendConsumeTemplateInfo") PR::OnConsumeTemplateInfo(RowsArg(pArgs, 0));
    else if (pSwitch == "SendAchievementsData") PR::OnAchievementsData(RowsArg(pArgs, 0));
    else if (!DeliverBattle(pSwitch, pArgs) && !DeliverShop(pSwitch, pArgs) && !DeliverKit(pSwitch, pArgs) &&
             !DeliverProfile(pSwitch, pArgs) && !DeliverMail(pSwitch, pArgs) && !DeliverSocial(pSwitch, pArgs)) {
        Log::warning("ServerEmulator.WaitAndDeliver - unknown delivery '{0}'", pSwitch);
        return false;
    }
    return true;
}

// ---- the test world ----

ServerEmulator::Rows ServerEmulator::HangarRows() {
    Rows rows;
    for (int32_t i = 0; i < 6; ++i) {
        // The receiver gets values without names, so their places are the format; the Null holds
        // the eleventh place. The ranges of the eighth value, 1 to 249, and the ninth, 250 to 299,
        // do not meet, so the eighth stays below the ninth in each row.
        rows.push_back({I(1001 + i), I(0), I(RandomRange(0, 15)), I(RandomRange(-2, 1)), I(RandomRange(3, 6)),
                        I(RandomRange(7, 10)), I(RandomRange(1, 24)), I(RandomRange(1, 249)), I(RandomRange(250, 299)),
                        I(RandomRange(0, 29)), Value::Null(), I(RandomRange(0, 9)), Value::Float(RandomFloat(0.f, 4.f)),
                        I(RandomRange(0, 9)), Value::Float(RandomFloat(0.f, 4.f)), I(RandomRange(0, 1)), I(0),
                        I(RandomRange(0, 4)), I(RandomRange(0, 1)), I(kLevelupPrice)});
    }
    return rows;
}

ServerEmulator::Rows ServerEmulator::TankTemplateRows(const std::vector<int32_t>& ids) {
    Rows rows;
    const auto& abilities = passiveAbils();
    for (size_t i = 0; i < ids.size(); ++i) {
        // A template the world does not have is answered with the fallback model.
        const int32_t model = ModelOf(ids[i]);
        // The ability goes by the place in the request, not by the template, and wraps after the
        // 17 pairs: the 18th id gets the first pair again. One template can thus have different
        // abilities in two requests.
        const auto& ability = abilities[i % abilities.size()];
        // The fourth value is at most 40 and the fifth at least 40, so this pair is never the
        // wrong way round.
        rows.push_back({I(ids[i]), I(model < 0 ? 15 : model), I(RandomRange(1, 5)), I(RandomRange(10, 40)),
                        I(RandomRange(40, 80)), I(RandomRange(200, 800)), I(RandomRange(1, 3)), I(RandomRange(5, 9)),
                        I(RandomRange(1, 2)), I(RandomRange(10, 19)), I(RandomRange(1, 10) * 1000), I(1), I(1),
                        I(RandomRange(0, 1) * 20), I(RandomRange(0, 1) * 15), I(ability.first), I(ability.second)});
    }
    return rows;
}

ServerEmulator::Rows ServerEmulator::TankPriceRows() {
    Rows rows;
    for (auto [templ, model] : tankTempl2Model()) {
        // One amount runs from -100 to 1900 in steps of 100, the other from -1000 to 19000 in
        // steps of 1000, so values of 0 and below occur too. The price is stored and sent from the
        // same variable, which keeps the book and the packet equal.
        const Price price{RandomRange(-1, 19) * 100, RandomRange(-1, 19) * 1000};
        tankPrices()[templ] = price;
        rows.push_back(Ints({templ, price.gold, price.silver, RandomRange(1, 19), 1000}));
    }
    return rows;
}

// Outside 1 to 14 the type is drawn on each call, so an id without a table entry can change its
// type between requests.
int32_t ServerEmulator::GetConsumeType(int32_t pTemplId) {
    if (pTemplId >= 1 && pTemplId <= 14) return kConsumeTypes[pTemplId - 1];
    return RandomRange(1, 8);
}

ServerEmulator::Rows ServerEmulator::ConsumeTemplateRows(const std::vector<int32_t>& ids) {
    Rows rows;
    for (int32_t id : ids) {
        // An id outside the tables still gets a row, with parameter 0, a drawn type and a price.
        const int32_t param = id >= 1 && id <= 14 ? kConsumeParams[id - 1] : 0;
        const int32_t type = GetConsumeType(id);
        Price price;
        price.silver = RandomRange(10, 99) * 1000;
        price.gold = RandomRange(10, 99);
        // Each request draws new prices and replaces the old ones, so the book follows the latest
        // rows, even while their delivery still waits.
        consumePrices()[id] = price;
        rows.push_back(Ints({id, id, type, param, price.silver, price.gold}));
    }
    return rows;
}

// Sent after an account is created, after a log-in and on a lobby load that no other game mode
// came before. The hangar is drawn anew each time, so each call sends other tank values.
void ServerEmulator::enterWorldPackets() {
    const Rows stock = {Ints({2, 1}),  Ints({5, 10}), Ints({7, 2}),  Ints({8, 2}),  Ints({9, 2}),
                        Ints({10, 2}), Ints({11, 3}), Ints({12, 3}), Ints({13, 10}), Ints({14, 100})};
    PR::OnConsumesInStock(&stock);
    const Rows hangar = HangarRows();
    PR::OnHangarTanksList(&hangar);
    Prices(1300);
    PR::OnLobbyConstants(50, 5, 10);
    Premium();
    SendAchievementsData();
    SendCombatMissionsInfo();
    PR::OnPostMessagesCount(1);
}

void ServerEmulator::lobbyEntryPrices() {
    // The third pack costs 1100 from here on, not the 1300 sent on entering the world; Prices
    // changes the book along with the packet.
    Prices(1100);
    PR::OnLobbyConstants(50, 5, 10);
    Premium();
}

// ---- account and lobby entry ----

void ServerEmulator::SendGameVersion(int32_t, const std::string&) { PR::OnGameVersion(engine::Application::Version()); }

void ServerEmulator::SendCreateAccount(const std::string& name, int32_t, const std::string&, const std::string&,
                                       const Value&, const std::string&, const std::string&, int32_t, const std::string&,
                                       int32_t, const std::string&, const std::string&, int32_t) {
    // The account is the player's: its name is the one given.
    if (!name.empty()) SetPlayerName(name);
    // Premium is ended before enterWorldPackets, which sends the seconds left, so a new account is
    // told 0.
    premiumEndsAt = 0;
    SetTutorialProgress(newAccountTutorialProgress);
    PR::OnEnterLobby();
    enterWorldPackets();
    // The result comes last, after the packets that describe the world.
    PR::OnCreateAccountResult(0);
}

void ServerEmulator::SendAuth(int32_t, const std::string&, const std::string&, const Value&, const std::string&, int32_t,
                              const std::string&, int32_t, const std::string&, const std::string&) {
    // The same order as for a new account, but the name, the premium and the tutorial progress
    // stay as they are.
    PR::OnEnterLobby();
    enterWorldPackets();
    PR::OnAuthResult(0);
}

void ServerEmulator::SendBindAccount(int32_t type, const std::string& uid, const std::string& accessToken,
                                     const engine::peer::Value& additional) {
    PR::OnBindAccountResult(0, type, uid, accessToken, additional);
}

void ServerEmulator::SendGoLobby() { PR::OnEnterLobby(); }

void ServerEmulator::SendLeave() {}

void ServerEmulator::SendLobbyLoadComplete() {
    // On a return from another mode the stock and the hangar are not sent again; HangarRows would
    // draw other values for the same tanks.
    if (SceneManager::prevGameMode == GameMode::None) enterWorldPackets();
    const Rows player = {{I(static_cast<int32_t>(ObjectProperty::Guid)), Value::Int64(selfUnitGuid)},
                         {I(static_cast<int32_t>(ObjectProperty::Name)), Value::String(playerName)},
                         {I(static_cast<int32_t>(ObjectProperty::Silver)), I(155000)},
                         {I(static_cast<int32_t>(ObjectProperty::Gold)), I(460)}};
    // The player is created ahead of the packets below, with the same 155000 silver and 460 gold
    // on each lobby load.
    PR::OnCreate(ObjectType::MainPlayer, std::nullopt, player);
    lobbyEntryPrices();
    SendAchievementsData();
    SendCombatMissionsInfo();
    PR::OnPostMessagesCount(1);
    PR::OnTutorialInfo(TutorialProgress());
    const Rows bound = {{I(7), Value::String("uid_ap_4")},
                        {I(3), Value::String(GlobalSettings::GetString("emulator_facebook_uid", "uid_fb_test"))},
                        {I(1), Value::String("uid_vk_2")}};
    PR::OnBindedAccounts(&bound);
    const std::vector<int64_t> friends = {102, 103, 101, 105, 107, 108, 110};
    PR::OnFriendsList(&friends);
    deliverSocialTestFriends();
    PR::OnNotification(8, Value::MakeRow(SpecialOfferRecord()));
    // Goes out last, so the load is reported as complete only after the player, the prices and the
    // lists have been sent.
    PR::OnSceneLoadComplete();
}

// ---- shop, tanks and consumables ----

void ServerEmulator::SendTanksPrices() { WaitAndDeliver(packetsDelay, "SendTanksPrices", {Value::MakeRowArray(TankPriceRows())}); }

void ServerEmulator::SendConsumesShop() {
    const std::vector<int32_t> ids = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    PR::OnConsumesShop(&ids);
}

void ServerEmulator::SendTankTemplateInfo(const std::vector<int32_t>& pTemplId) {
    WaitAndDeliver(packetsDelay, "SendTankTemplateInfo", {Value::MakeRowArray(TankTemplateRows(pTemplId))});
}

void ServerEmulator::SendConsumeTemplateInfo(const std::vector<int32_t>& pTemplId) {
    WaitAndDeliver(packetsDelay, "SendConsumeTemplateInfo", {Value::MakeRowArray(ConsumeTemplateRows(pTemplId))});
}

// ---- console ----

int32_t ServerEmulator::parseStringParam(const std::string& pParam, int32_t defaultVal) {
    // from_chars reads a minus but no plus, so a leading plus is stepped over by hand: "+5" gives
    // 5. The whole text must be one number that fits into int32_t; "12abc", "+" and the empty text
    // give defaultVal.
    int32_t value = 0;
    const char* end = pParam.data() + pParam.size();
    auto [ptr, ec] = std::from_chars(pParam.data() + (!pParam.empty() && pParam[0] == '+' ? 1 : 0), end, value);
    return ec == std::errc() && ptr == end && !pParam.empty() ? value : defaultVal;
}

void ServerEmulator::Reply(const std::string& text) { PR::OnChatMessage(0, text); }

// Both counts include the command word, so 3 stands for a command with two arguments. On a
// mismatch the reply is already sent and the caller just returns.
bool ServerEmulator::checkStringParams(int needParams, int curParams) {
    if (needParams == curParams) return true;
    Reply("[ff0000]Wrong arguments[-]");
    return false;
}

namespace {

void AddServer(const std::string& address, const std::string& name) {
    Login::AddServer(address, name);
    // The login scene starts as on a return from the lobby, so it reconnects.
    const GameMode before = SceneManager::gameMode;
    // The mode is overwritten here, which is why it was saved first: LoadLevel needs the one from
    // before. Without a SceneManager the static field is set directly.
    if (SceneManager* m = SceneManager::Instance.Get()) m->SetGameMode(GameMode::Lobby);
    else SceneManager::gameMode = GameMode::Lobby;
    SceneManager::LoadLevel("login", before);
}

}  // namespace

// A line is read as a console command and its first character is dropped whatever it is: "*battle
// 2 101" gives the command "battle" and a count of 3.
void ServerEmulator::SendChatMessage(const std::string& msg) {
    if (msg.size() < 2) return;
    std::vector<std::string> words;
    size_t start = 0;
    for (;;) {
        // Each single space splits, so two in a row make an empty word that counts as an argument.
        const size_t space = msg.find(' ', start);
        words.push_back(msg.substr(start, space == std::string::npos ? std::string::npos : space - start));
        if (space == std::string::npos) break;
        start = space + 1;
    }
    const std::string command = words[0].substr(1);
    const int count = static_cast<int>(words.size());
    if (command == "add_server" || command == "add_test_server") {
        // Pointing the client at another server is for development builds only.
        if (!engine::Application::IsDevelopmentBuild()) {
            Reply("[ff0000]This command is available in development builds only![-]");
            return;
        }
        if (command == "add_test_server") {
            AddServer(GlobalSettings::GetString("test_server_address", Login::TestServerAddress), "Test Server");
            return;
        }
        if (count != 2 && count != 3) {
            Reply("Invalid command. Format: <*add_server> <server IP> [<server name>]");
            return;
        }
        // Without a name the address serves as the name. A name cannot contain a space, as the
        // split would make it two words.
        AddServer(words[1], count == 3 ? words[2] : words[1]);
    } else if (command == "battle") {
        if (SceneManager::gameMode != GameMode::Lobby) {
            Reply("This command is available in Lobby only!");
            return;
        }
        if (count != 2 && count != 3) {
            Reply("Invalid command. Format: <*battle> <scene id> [<mode id>]");
            return;
        }
        Lobby* lobby = Lobby::Instance.Get();
        HangarItem* tank = lobby ? lobby->SelectedTank() : nullptr;
        if (!tank) return;
        SceneManager::SetLockControls(true);
        // A scene that is not a number becomes -1, which the emulator's SendFightRequest turns
        // into scene 2. The mode is 101 when it is left out or is not a number.
        ClientManager::SendFightRequest(count == 3 ? parseStringParam(words[2], 101) : 101,
                                        parseStringParam(words[1], -1), tank->TemplateId());
    } else if (command == "set_hp") {
        if (!checkStringParams(3, count)) return;
        // In an emulated battle the battle itself changes the tank, in order with the fight's
        // messages, so the replay of earlier rounds neither brings it back nor moves it dead.
        if (SetBattleHealth(parseStringParam(words[1], 0), parseStringParam(words[2], 0))) return;
        // Reached when no emulated battle runs or the battle does not take the change; the
        // object's health is then set directly.
        SceneManager* m = SceneManager::Instance.Get();
        BaseObject* object = m ? m->FindObject(parseStringParam(words[1], 0)) : nullptr;
        if (object && object->Info())
            object->Info()->SetProperty(ObjectProperty::Health, Value::Int32(parseStringParam(words[2], 0)));
    } else if (command == "set_level") {
        if (!checkStringParams(2, count)) return;
        if (ObjectInfoRef info = MainPlayer::MainPlayerInfo())
            info->SetProperty(ObjectProperty::Level, Value::Int32(parseStringParam(words[1], 1)));
    } else if (command == "tutorial") {
        // The progress the next lobby entry sends: 0 plays the tutorial again, -1 skips it.
        if (!checkStringParams(2, count)) return;
        SetTutorialProgress(parseStringParam(words[1], -1));
        Reply(Log::FormatArgs("tutorial progress {0}", TutorialProgress()));
    } else if (command == "set_log_level") {
        if (!checkStringParams(2, count)) return;
        Log::sPriorityLevel = parseStringParam(words[1], 0);
    } else if (command == "enable" || command == "disable") {
        const bool on = command == "enable";
        // Only disable has the form with a single name. Otherwise both commands need a parent and
        // a child, and a name that is not found changes nothing.
        if (!on && count == 2) {
            if (engine::GameObject* go = engine::GameObject::Find(words[1])) go->SetActive(false);
            return;
        }
        if (!checkStringParams(3, count)) return;
        engine::GameObject* go = engine::GameObject::Find(words[1]);
        if (engine::GameObject* child = go ? Helper::FindChild(go, words[2]) : nullptr) child->SetActive(on);
    } else if (command == "show_fps" || command == "fps") {
        if (count > 2) {
            Reply("Invalid command. Format: <*show_fps> <0 | 1>");
            return;
        }
        // The bare command shows the counter. With an argument only a number other than 0 does;
        // text that is not a number counts as 0 and hides it.
        if (SceneManager* m = SceneManager::Instance.Get()) m->ShowFPS(count == 1 || parseStringParam(words[1], 0) != 0);
    }
    // "xbl.clr" and unknown commands: nothing.
}
