#pragma once
// The pictures of the players matched with social-platform friends: fetched one at a time in a
// queue, each at most three times, and cached by guid while the panel lives.
//
// The addresses come from the platforms, that is from outside: a picture is fetched only over
// https, only from the hosts of the setting "friends_photo_hosts" (";"-separated; empty, the
// default: nothing is fetched), without redirects, at most MaxBytes long, and only a PNG or a
// JPEG of at most MaxSide pixels a side is shown. An address that failed (refused, three failed
// attempts, or not a picture) is remembered for the process and never asked again.
//
// Main thread only: the HTTP client delivers on the thread that polls it (Poll, once a frame).
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <set>
#include <string>

#include "core/FifoQueue.h"
#include "engine/http/HttpClient.h"
#include "friends/FriendsStorage.h"

namespace engine::render {
class Image;
}

class PhotoLoader {
public:
    static constexpr int QueueSlots = 128;  // holds one fewer; a push onto a full queue drops the oldest
    static constexpr int Attempts = 3;
    static constexpr size_t MaxBytes = 512 * 1024;
    static constexpr int MaxSide = 1024;

    using Delivered = std::function<void(const GameFriendRef&)>;

    // The client's settings for pictures: https only, the allowed hosts of the setting, the
    // size cap. Tests may pass their own (a local server's CA file).
    static engine::http::Settings DefaultSettings();
    // Tests: the settings the next panel's loader starts with (none: DefaultSettings()).
    static std::optional<engine::http::Settings>& SettingsOverride();

    PhotoLoader(engine::http::Settings settings, Delivered onPhoto);
    ~PhotoLoader();

    // The cached picture of the record; otherwise none, and the record is queued when it has a
    // displayed social friend.
    std::shared_ptr<engine::render::Image> Get(const GameFriendRef& record);
    std::shared_ptr<engine::render::Image> Cached(int64_t guid) const;
    // Runs the client's completions and the queue's next step.
    void Poll();
    int Queued() const { return queue.Size(); }
    bool Busy() const { return current != nullptr; }

    // Addresses that will not be fetched again in this process.
    static std::set<std::string>& FailedUrls();
    // Whether a fetched body is a picture the panel shows: a PNG or JPEG within the caps.
    static std::shared_ptr<engine::render::Image> Decode(const std::string& body);

private:
    void start();
    void finish(const engine::http::Response& response);

    engine::http::Client client;
    bool refuseAll = false;  // no allowed host is configured
    Delivered onPhoto;
    FifoQueue<GameFriendRef> queue{QueueSlots};
    std::map<int64_t, std::shared_ptr<engine::render::Image>> cache;
    GameFriendRef current;  // the entry being fetched, taken off the queue
    std::string currentUrl;
    int attempts = 0;
};
