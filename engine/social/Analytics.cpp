/*
 * Keeps usage events in an SQLite queue and posts them to a collector as JSON, one batch at a
 * time. Each event call becomes a row through enqueue; Poll, run after the attached world's late
 * update, drives the HTTP client and starts a batch when none is out and the retry wait is over.
 * Rows stay queued until the collector accepts or finally refuses them, so a failed send loses
 * nothing. Initialize must come first: until it has opened the queue, events are dropped.
 */
#include "engine/social/Analytics.h"

#include <sqlite3.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/scene/World.h"
#include "engine/system/Log.h"
#include "engine/system/Random.h"

namespace engine::social {

namespace {

using Json = nlohmann::json;

http::Settings CollectorHttp(const CollectorSettings& s) {
    http::Settings h;
    h.caFile = s.caFile;
    // Requests are limited to the host of the configured URL, cut out between the scheme and the
    // first port, path, query or fragment mark: "host:8443/in" after the scheme gives "host".
    // Without a host the list holds a reserved name that does not resolve, instead of being empty.
    size_t start = s.collectorUrl.find("://");
    if (start != std::string::npos) {
        start += 3;
        size_t end = s.collectorUrl.find_first_of(":/?#", start);
        h.allowedHosts.push_back(s.collectorUrl.substr(start, end == std::string::npos ? std::string::npos : end - start));
    }
    if (h.allowedHosts.empty() || h.allowedHosts.front().empty()) h.allowedHosts = {"invalid."};
    return h;
}

bool Exec(sqlite3* db, const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) == SQLITE_OK) return true;
    log::Warning(std::string("Analytics - queue: ") + (err ? err : "error"));
    sqlite3_free(err);
    return false;
}

// The text of a JSON value as it is queued and sent. Texts come from the game server and the
// player (tank names, item ids, parameters) and need not be valid UTF-8: each invalid sequence
// becomes U+FFFD instead of the encoder throwing.
std::string Text(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

// Analytics is never worth a failed purchase or battle: whatever goes wrong inside an event call
// is logged and ends there.
template <typename F>
void Guarded(const char* what, F&& f) noexcept {
    try {
        f();
    } catch (const std::exception& e) {
        log::Warning(std::string("Analytics - ") + what + " failed: " + e.what());
    } catch (...) {
        // Without this branch, something thrown that is not a std::exception would leave a
        // noexcept function and end the program.
        log::Warning(std::string("Analytics - ") + what + " failed");
    }
}

int64_t NowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

const char* ResourceFlowTypeName(ResourceFlowType type) { return type == ResourceFlowType::Source ? "Source" : "Sink"; }
const char* ProgressionStatusName(ProgressionStatus status) {
    switch (status) {
        case ProgressionStatus::Start: return "Start";
        case ProgressionStatus::Complete: return "Complete";
        case ProgressionStatus::Fail: return "Fail";
    }
    return "Complete";
}

// http_ is built from settings_, not from the moved-from parameter, so settings_ must stay
// declared before http_ in the class.
CollectorAnalytics::CollectorAnalytics(CollectorSettings settings)
    : settings_(std::move(settings)), http_(CollectorHttp(settings_)) {}

// The order matters: first no more Poll calls from the world, then no more requests, and the
// database last, because the response handler still uses db_.
CollectorAnalytics::~CollectorAnalytics() {
    Detach();
    http_.Shutdown();
    if (db_) sqlite3_close(db_);
}

// Detaching first keeps at most one connection. The world is held by plain pointer and must live
// until Detach or the destructor has run.
void CollectorAnalytics::AttachTo(World& world) {
    Detach();
    world_ = &world;
    worldConnection_ = world.AfterLateUpdate.Connect([this] { Poll(); });
}

void CollectorAnalytics::Detach() {
    if (world_) world_->AfterLateUpdate.Disconnect(worldConnection_);
    world_ = nullptr;
}

void CollectorAnalytics::Initialize() {
    Guarded("starting", [&] { start(); });
}

void CollectorAnalytics::start() {
    if (initialized_) return;
    // Set before the work, so a start that fails is not tried again by a later call.
    initialized_ = true;
    if (settings_.collectorUrl.empty()) {
        log::Info("Analytics - no collector is configured; usage events are not sent");
        return;
    }
    const std::string path = settings_.queuePath.empty() ? ":memory:" : settings_.queuePath;
    if (sqlite3_open(path.c_str(), &db_) != SQLITE_OK) {
        log::Warning("Analytics - the event queue cannot be opened; events are sent while the collector answers");
        // SQLite can hand back a handle even when opening fails, and it must be closed. The
        // fallback queue lives in memory and ends with the process; if that fails too, db_ stays
        // null and events are dropped.
        sqlite3_close(db_);
        db_ = nullptr;
        if (sqlite3_open(":memory:", &db_) != SQLITE_OK) {
            sqlite3_close(db_);
            db_ = nullptr;
        }
    }
    // AUTOINCREMENT never gives a number out twice, even after deletes. sendBatch relies on this
    // when it deletes by seq.
    if (db_) Exec(db_, "CREATE TABLE IF NOT EXISTS events (seq INTEGER PRIMARY KEY AUTOINCREMENT, body TEXT NOT NULL)");
    // Also clears events that an earlier run left in the queue file.
    if (settings_.optOut) SetOptOut(true);
}

void CollectorAnalytics::SetOptOut(bool optOut) {
    settings_.optOut = optOut;
    if (optOut && db_) Exec(db_, "DELETE FROM events");
}

size_t CollectorAnalytics::Queued() const {
    if (!db_) return 0;
    sqlite3_stmt* st = nullptr;
    size_t n = 0;
    if (sqlite3_prepare_v2(db_, "SELECT COUNT(*) FROM events", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        n = static_cast<size_t>(sqlite3_column_int64(st, 0));
    sqlite3_finalize(st);
    return n;
}

void CollectorAnalytics::enqueue(const char* kind, Json event) {
    if (!Sends() || !db_) return;
    event["kind"] = kind;
    // The id and time are stored with the row, so a batch sent again carries the same ids and the
    // time of the event, not of the sending.
    event["event_id"] = Random::NewUuid();
    event["time"] = NowSeconds();
    const std::string body = Text(event);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, "INSERT INTO events (body) VALUES (?)", -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_text(st, 1, body.c_str(), static_cast<int>(body.size()), SQLITE_TRANSIENT);
        sqlite3_step(st);
    }
    sqlite3_finalize(st);
    // Over the cap the oldest events give way.
    sqlite3_stmt* trim = nullptr;
    // With maxQueued 3 and a highest seq of 10, rows up to 7 go and 8, 9 and 10 stay.
    if (sqlite3_prepare_v2(db_, "DELETE FROM events WHERE seq <= (SELECT MAX(seq) FROM events) - ?", -1, &trim,
                           nullptr) == SQLITE_OK) {
        sqlite3_bind_int64(trim, 1, static_cast<sqlite3_int64>(settings_.maxQueued));
        sqlite3_step(trim);
    }
    sqlite3_finalize(trim);
}

void CollectorAnalytics::AddResourceEvent(ResourceFlowType flow, const std::string& currency, float amount,
                                          const std::string& itemType, const std::string& itemId) {
    Guarded("a resource event", [&] {
        enqueue("resource", Json{{"flow", ResourceFlowTypeName(flow)},
                                 {"currency", currency},
                                 {"amount", amount},
                                 {"item_type", itemType},
                                 {"item_id", itemId}});
    });
}

void CollectorAnalytics::AddDesignEvent(const std::string& eventId) {
    Guarded("a design event", [&] { enqueue("design", Json{{"event", eventId}}); });
}

void CollectorAnalytics::AddProgressionEvent(ProgressionStatus status, const std::string& p1, const std::string& p2) {
    Guarded("a progression event", [&] {
        enqueue("progression",
                Json{{"status", ProgressionStatusName(status)}, {"progression01", p1}, {"progression02", p2}});
    });
}

void CollectorAnalytics::AddAppEvent(const std::string& name, const AppEventParams& params) {
    Guarded("an app event", [&] {
        // Starts as an object so that an event without parameters is sent with {} and not null.
        Json p = Json::object();
        for (const auto& [k, v] : params) {
            if (const auto* s = std::get_if<std::string>(&v)) p[k] = *s;
            else p[k] = std::get<int64_t>(v);
        }
        enqueue("app", Json{{"name", name}, {"params", p}});
    });
}

void CollectorAnalytics::Poll() {
    Guarded("sending events", [&] {
        // Comes before the checks so that the client is driven on every call, even after an
        // opt-out or during a retry wait.
        http_.Poll();
        if (!Sends() || !db_ || inFlight_) return;
        if (std::chrono::steady_clock::now() < nextTry_) return;
        sendBatch();
    });
}

void CollectorAnalytics::sendBatch() {
    sqlite3_stmt* st = nullptr;
    Json events = Json::array();
    int64_t lastSeq = 0;
    if (sqlite3_prepare_v2(db_, "SELECT seq, body FROM events ORDER BY seq LIMIT ?", -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_int64(st, 1, static_cast<sqlite3_int64>(settings_.batchSize));
        while (sqlite3_step(st) == SQLITE_ROW) {
            // Taken before the body is parsed, so an unreadable row is left out of the batch but
            // deleted along with it, and cannot block the queue.
            lastSeq = sqlite3_column_int64(st, 0);
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
            Json e = Json::parse(text ? text : "", nullptr, false);
            if (!e.is_discarded()) events.push_back(std::move(e));
        }
    }
    sqlite3_finalize(st);
    // Row numbers start at 1, so 0 means that nothing was read.
    if (lastSeq == 0) return;
    http::Request request;
    request.method = http::Method::Post;
    request.url = settings_.collectorUrl;
    request.contentType = "application/json";
    request.body = Text(Json{{"installation_id", settings_.installationId}, {"events", events}});
    // Set before Send, so that a handler called from within Send would still have the last word.
    inFlight_ = true;
    http_.Send(std::move(request), [this, lastSeq](const http::Response& r) {
        inFlight_ = false;
        // Most 4xx answers would come again for the same body, so the batch is dropped. 408 and
        // 429 are about timing and are retried, as are transport failures and 5xx.
        const bool refusedForGood =
            !r.TransportFailed() && r.status >= 400 && r.status < 500 && r.status != 408 && r.status != 429;
        if (r.Succeeded() || refusedForGood) {
            if (refusedForGood)
                log::Warning("Analytics - the collector refused a batch (status " + std::to_string(r.status) +
                             "); it is dropped");
            sqlite3_stmt* del = nullptr;
            // Events queued while the request was out have higher numbers and stay.
            if (db_ && sqlite3_prepare_v2(db_, "DELETE FROM events WHERE seq <= ?", -1, &del, nullptr) == SQLITE_OK) {
                sqlite3_bind_int64(del, 1, lastSeq);
                sqlite3_step(del);
            }
            sqlite3_finalize(del);
            retryWait_ = std::chrono::milliseconds(0);
            // Clears the wait, so the next batch can go at the next Poll.
            nextTry_ = {};
            return;
        }
        // The wait doubles up to maxRetry: with a first wait of 5 s and a limit of 60 s it runs 5,
        // 10, 20, 40, 60, 60. The rows stay, and the next attempt reads the queue afresh.
        retryWait_ = retryWait_.count() == 0 ? settings_.firstRetry : std::min(retryWait_ * 2, settings_.maxRetry);
        nextTry_ = std::chrono::steady_clock::now() + retryWait_;
    });
}

}  // namespace engine::social
