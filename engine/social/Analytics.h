#pragma once
// The analytics service as the game calls it: start-up, resource, design and progression events
// and named app events with parameters, all fire-and-forget.
//
// CollectorAnalytics is the service of this build. It sends events in batches over HTTPS to a
// collector whose address is given (none: nothing is kept or sent). Events carry a random
// installation id chosen by the caller and nothing else that names the player. They wait in an
// SQLite queue (a file, so they survive a restart) holding at most maxQueued events, the oldest
// dropped first; a batch leaves the queue only when the collector accepted it, and each event
// carries its own random id so that the collector can drop a batch it sees twice. A failed
// send is retried with a doubling wait. When the player opts out nothing is queued and the
// queue is emptied. Texts that are not valid UTF-8 are sent with each invalid sequence replaced
// by U+FFFD, and no failure inside the service reaches its caller (it is logged). Main thread;
// the frame loop drives the sending (AttachTo or Poll).
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <nlohmann/json_fwd.hpp>

#include "engine/http/HttpClient.h"
#include "engine/scene/Signal.h"

struct sqlite3;

namespace engine {
class World;
}

namespace engine::social {

enum class ResourceFlowType { Source, Sink };
enum class ProgressionStatus { Start, Complete, Fail };
const char* ResourceFlowTypeName(ResourceFlowType type);
const char* ProgressionStatusName(ProgressionStatus status);

using AppEventValue = std::variant<std::string, int64_t>;
using AppEventParams = std::map<std::string, AppEventValue>;

class AnalyticsService {
public:
    virtual ~AnalyticsService() = default;
    virtual void Initialize() = 0;
    virtual bool IsInitialized() const = 0;
    virtual void AddResourceEvent(ResourceFlowType flow, const std::string& currency, float amount,
                                  const std::string& itemType, const std::string& itemId) = 0;
    virtual void AddDesignEvent(const std::string& eventId) = 0;
    virtual void AddProgressionEvent(ProgressionStatus status, const std::string& progression01,
                                     const std::string& progression02) = 0;
    virtual void AddAppEvent(const std::string& name, const AppEventParams& params) = 0;
};

struct CollectorSettings {
    std::string collectorUrl;    // https; "" sends nothing
    std::string caFile;          // trusted certificates instead of the system's (tests)
    std::string installationId;  // random, made once per installation by the caller
    std::string queuePath;       // the SQLite file of the queue; "" keeps it in memory
    bool optOut = false;
    size_t maxQueued = 1000;
    size_t batchSize = 50;
    std::chrono::milliseconds firstRetry{std::chrono::seconds(2)};
    std::chrono::milliseconds maxRetry{std::chrono::minutes(5)};
};

class CollectorAnalytics : public AnalyticsService {
public:
    explicit CollectorAnalytics(CollectorSettings settings);
    ~CollectorAnalytics() override;

    void AttachTo(World& world);
    void Detach();

    void Initialize() override;
    bool IsInitialized() const override { return initialized_; }
    void AddResourceEvent(ResourceFlowType flow, const std::string& currency, float amount, const std::string& itemType,
                          const std::string& itemId) override;
    void AddDesignEvent(const std::string& eventId) override;
    void AddProgressionEvent(ProgressionStatus status, const std::string& progression01,
                             const std::string& progression02) override;
    void AddAppEvent(const std::string& name, const AppEventParams& params) override;

    void SetOptOut(bool optOut);
    bool Sends() const { return initialized_ && !settings_.optOut && !settings_.collectorUrl.empty(); }
    size_t Queued() const;
    // Sends a batch when one waits and no send or retry wait is in progress; delivers answers.
    void Poll();

private:
    void start();
    void enqueue(const char* kind, nlohmann::json event);
    void sendBatch();

    CollectorSettings settings_;
    http::Client http_;
    sqlite3* db_ = nullptr;
    bool initialized_ = false;
    bool inFlight_ = false;
    std::chrono::milliseconds retryWait_{0};
    std::chrono::steady_clock::time_point nextTry_{};
    World* world_ = nullptr;
    Connection worldConnection_{};
};

}  // namespace engine::social
