// Incoming messages of one area: the connection, the log-in, the scene flow and the server's notices.
#include "net/receive/ReceiveSupport.h"

#include "battle/Battlefield.h"
#include "chat/ChatWindow.h"
#include "core/ClientEvents.h"
#include "core/Helper.h"
#include "core/Log.h"
#include "core/SceneManager.h"
#include "core/WindowsQueue.h"
#include "engine/content/Content.h"
#include "engine/scene/World.h"
#include "engine/system/Log.h"
#include "lobby/Lobby.h"
#include "lobby/SpecialOfferWindow.h"
#include "login/Login.h"
#include "net/ClientManager.h"
#include "net/VoxanClient.h"

using namespace receive;

namespace {

// Codes are tested in OnNotification, where only this one goes on to build a text for the player.
constexpr int32_t kTextNotification = 1;
// The server offers a special offer (its record is the notification's parameters).
constexpr int32_t kPromoSetAvailable = 8;

// Reads any integer kind as 32 bits and answers nothing for other kinds, so callers can tell "not
// a number" from 0. A 64-bit value keeps only its low 32 bits: 4294967297 comes out as 1. Strings
// are not parsed.
std::optional<int32_t> IntOf(const Value& v) {
    if (const int32_t* i = v.AsInt32()) return *i;
    if (const int16_t* i = v.AsInt16()) return *i;
    if (const uint8_t* b = v.AsByte()) return *b;
    if (const int64_t* l = v.AsInt64()) return static_cast<int32_t>(*l);
    return std::nullopt;
}

// A value as a text shows it to the player: numbers in decimal, strings as they are.
std::string PlainText(const Value& v) {
    if (const std::string* s = v.AsString()) return *s;
    // 64-bit values must be caught before IntOf, which would cut them down: 5000000000 would be
    // shown as 705032704.
    if (const int64_t* l = v.AsInt64()) return std::to_string(*l);
    if (std::optional<int32_t> i = IntOf(v)) return std::to_string(*i);
    if (const float* f = v.AsFloat()) return Log::FormatArgs("{0}", *f);
    if (const double* d = v.AsDouble()) return Log::FormatArgs("{0}", *d);
    // Whatever is neither a string nor a number falls back on the value's own text form.
    return v.ToString();
}

}  // namespace


// ---- connection and log-in ----

void PacketsReceiver::OnConnectionEstablished() {
    observe("OnConnectionEstablished");
    engine::log::Info("PacketsReceiver.OnConnectionEstablished");
    if (!InMode(GameMode::Login)) return;
    Deliver("OnConnectionEstablished", Login::Instance.Get(), [](Login& l) { l.OnConnectionEstablished(); });
}

void PacketsReceiver::OnConnectionLost() {
    observe("OnConnectionLost");
    // The reason is only logged. It is empty when no client object exists.
    std::string reason = VoxanClient::Instance ? VoxanClient::Instance->OfflineReason() : std::string();
    engine::log::Info("PacketsReceiver.OnConnectionLost reason='" + reason + "'");
    // In emulation the network link was given up on purpose.
    if (ClientManager::IsServerEmulation()) return;
    // Queued windows are removed before the scene is examined, so this happens on the login screen
    // as well as before a return to it.
    WindowsQueue::RemoveAllWindows();
    // The login scene is already the right place after a lost link, so it is told of the
    // disconnect and not loaded again.
    if (InMode(GameMode::Login)) {
        Deliver("OnConnectionLost", Login::Instance.Get(), [](Login& l) { l.OnDisconnect(); });
        return;
    }
    SceneManager* manager = SceneManager::Instance.Get();
    if (!manager) {
        engine::log::Info("PacketsReceiver: no scene is running, the lost link leaves nothing");
        return;
    }
    // The mode has to be read before SetGameMode switches to Login, because LoadLevel is given the
    // mode being left. Read afterwards, it would name Login as the scene the player came from.
    const GameMode left = SceneManager::gameMode;
    manager->SetGameMode(GameMode::Login);
    SceneManager::LoadLevel("login", left);
}

void PacketsReceiver::OnGameVersion(const std::string& version) {
    observe("OnGameVersion", version);
    if (!InMode(GameMode::Login)) return;
    Deliver("OnGameVersion", Login::Instance.Get(), [&](Login& l) { l.OnGameVersion(version); });
}
void PacketsReceiver::OnCreateAccountResult(int32_t code) {
    observe("OnCreateAccountResult", code);
    // No mode check is made here or in OnAuthResult. Both are static calls that reach Login
    // whatever scene runs.
    Login::OnCreateAccountResult(code);
}
void PacketsReceiver::OnAuthResult(int32_t code) {
    observe("OnAuthResult", code);
    Login::OnAuthResult(code);
}
void PacketsReceiver::OnTutorialInfo(int32_t progress) {
    observe("OnTutorialInfo", progress);
    ClientEvents::tutorialProgressReceived.Emit(progress);
}

// ---- scene flow ----

void PacketsReceiver::OnEnterLobby() {
    observe("OnEnterLobby");
    SceneManager::LoadLevel("lobby", SceneManager::gameMode);
}

void PacketsReceiver::OnCombatLoad(int32_t locationId) {
    observe("OnCombatLoad", locationId);
    // Cleared first, so that a refused load below leaves the flag false even if an earlier battle
    // had set it.
    battleLoadStarted() = false;
    // The location id is appended as it is, so location 3 loads the scene "battlefield3".
    const std::string scene = "battlefield" + std::to_string(locationId);
    engine::World* world = engine::World::Current();
    // A world without content leaves this null, and the check below then skips the question
    // whether the scene exists and lets the load be tried.
    const engine::content::Content* content = world ? world->GetContent() : nullptr;
    // Received messages wait for a battle only while one is really being loaded: a scene that
    // does not exist, or no scene framework to load it, would hold them (the lost link too) for
    // ever.
    if (!SceneManager::Instance || !world || (content && !content->HasScene(scene))) {
        Log::error("PacketsReceiver.OnCombatLoad - the scene '{0}' cannot be loaded; the battle is not shown", scene);
        return;
    }
    SceneManager::LoadLevel(scene, SceneManager::gameMode);
    // Raised only once LoadLevel has returned, so every path that starts no load leaves it false.
    battleLoadStarted() = true;
}

void PacketsReceiver::OnSceneLoadComplete() {
    observe("OnSceneLoadComplete");
    // The window queue is released first and in every mode, so even the unexpected modes below
    // cannot leave it waiting.
    WindowsQueue::SetWaitingForSceneLoadComplete(false);
    // The receiver is picked by the current game mode and not by the name of the loaded scene, so
    // the mode must already be that of the new scene when this message arrives.
    switch (SceneManager::gameMode) {
        case GameMode::Lobby:
            Deliver("OnSceneLoadComplete", Lobby::Instance.Get(), [](Lobby& l) { l.OnSceneLoadComplete(); });
            break;
        case GameMode::Battlefield:
            Deliver("OnSceneLoadComplete", Battlefield::Instance.Get(), [](Battlefield& b) { b.OnSceneLoadComplete(); });
            break;
        default:
            Log::warning("PacketsReceiver.OnSceneLoadComplete - unknowm behaviour for GameMode={0}",
                         GameModeName(SceneManager::gameMode));
            break;
    }
}
void PacketsReceiver::OnLeaveBattlefieldResult(int32_t code) {
    observe("OnLeaveBattlefieldResult", code);
    Deliver("OnLeaveBattlefieldResult", Battlefield::Instance.Get(),
            [code](Battlefield& b) { b.OnLeaveBattlefieldResult(code); });
}

// ---- server notices ----

void PacketsReceiver::OnNotification(int32_t code, const Value& pParam) {
    observe("OnNotification", code, pParam);
    const Row* row = pParam.AsRow();
    // The first parameter is read without a further check below, which relies on the row being
    // present and non-empty here.
    if (!row || row->empty()) {
        Log::warning("PacketsReceiver.OnNotification code={0} paramsArr==null or paramsArr.Length == 0", code);
        return;
    }
    if (code < 1 || code > 8) {
        Log::warning("PacketsReceiver.OnNotification code={0} - WTF?", code);
        return;
    }
    // Codes 2 to 6 belong to the battle, which gets the whole parameter value and reads it itself.
    // In other scenes they are dropped without a log line.
    if (code >= 2 && code <= 6) {
        if (!InMode(GameMode::Battlefield)) return;
        Deliver("OnNotification", Battlefield::Instance.Get(), [&](Battlefield& b) { b.OnNotification(code, pParam); });
        return;
    }
    if (code == kPromoSetAvailable) {
        SpecialOfferWindow::OnUpdateSpecialOffer(*row);
        return;
    }
    // Of the codes 1 to 8 only 7 is still left to be turned away here. From this point on the code
    // is 1.
    if (code != kTextNotification) {
        notHandled("OnNotification");
        return;
    }
    // The first parameter selects the text: 0 means the server sent the text itself, 200 has its
    // own rule, and any other id names a localized pattern. A value that is not an integer
    // compares equal to neither number and ends in getNotificationText, which returns an empty
    // text for it.
    const std::optional<int32_t> id = IntOf((*row)[0]);
    std::string text;
    if (id == 0) {
        text = row->size() > 1 ? PlainText((*row)[1]) : std::string();
    } else if (id == 200) {
        // "{0}" a count (2 unless given); "{1}" a range of two numbers, one when they agree.
        const int32_t count = row->size() >= 2 ? IntOf((*row)[1]).value_or(0) : 2;
        // The row {200, 3, 5, 8} gives count 3 and range "5-8". With {200, 3, 5} the upper end
        // copies the lower and the range is just "5". With {200} alone both are "2". A parameter
        // that is present but not an integer counts as 0, not as the default 2.
        const int32_t a = row->size() >= 3 ? IntOf((*row)[2]).value_or(0) : 2;
        const int32_t b = row->size() >= 4 ? IntOf((*row)[3]).value_or(0) : a;
        const std::string range = a == b ? std::to_string(a) : Log::FormatArgs("{0}-{1}", a, b);
        text = Log::FormatArgs(Helper::Localize("NotificationText_200"), count, range);
        // Only this notification is also posted to the chat; the others appear just as the
        // notification text below.
        ChatWindow::PostServerNotice(text);
    } else {
        text = getNotificationText(*row, 1);
    }
    SceneManager::ShowNotificationText("[ff0000]" + text, 5.f, TextColorTheme::Custom, SceneTypeFlags::None,
                                       WindowInfoFlags::None);
}

// Builds a localized text from the id in the first parameter, with the parameters from formatIndex
// on as the arguments. The row {17, "abc", 4} with formatIndex 1 looks up "NotificationText_17"
// and fills it with "abc" and "4".
std::string PacketsReceiver::getNotificationText(const Row& paramsArr, size_t formatIndex) {
    const std::optional<int32_t> id = paramsArr.empty() ? std::nullopt : IntOf(paramsArr[0]);
    // Id 0 has no pattern, since its text travels in the message, so it gives an empty text just
    // as a missing or non-integer id does.
    if (!id || *id == 0) return {};
    // A battle royale has texts of its own ("NotificationText_BR_" + id); that prefix is chosen
    // once the battle controller can say which kind of battle runs.
    const std::string prefix = "NotificationText_";
    const std::string pattern = Helper::Localize(prefix + std::to_string(*id));
    // With no arguments left the pattern is returned unformatted, so any placeholders in it stay
    // visible.
    if (formatIndex >= paramsArr.size()) return pattern;
    std::vector<std::string> args;
    for (size_t i = formatIndex; i < paramsArr.size(); ++i) args.push_back(PlainText(paramsArr[i]));
    return Log::Format(pattern, args);
}
