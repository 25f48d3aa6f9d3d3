/*
 * Fetches players' pictures over HTTP, one at a time, and keeps the decoded ones by guid. Get
 * answers from the cache or queues the record; Poll, called regularly, runs the client's
 * completions and starts the next fetch; finish retries, gives up or caches the picture and
 * reports it through onPhoto. A set current marks a fetch under way and holds back the queue.
 */
#include "friends/PhotoLoader.h"

#include <algorithm>
#include <cctype>

#include "core/GlobalSettings.h"
#include "core/Log.h"
#include "engine/render/Image.h"

namespace {

// Without a query or fragment the search gives npos and the whole address is kept. "a/B.GIF?x=1"
// is cut to "a/B.GIF", whose tail becomes ".gif", so it matches.
bool EndsWithGif(const std::string& url) {
    // The path's end, before any query or fragment, compared without case.
    std::string path = url.substr(0, url.find_first_of("?#"));
    if (path.size() < 4) return false;
    std::string tail = path.substr(path.size() - 4);
    std::transform(tail.begin(), tail.end(), tail.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return tail == ".gif";
}

}  // namespace

engine::http::Settings PhotoLoader::DefaultSettings() {
    engine::http::Settings s;
    s.httpsOnly = true;
    s.maxResponseBytes = MaxBytes;
    s.totalTimeout = std::chrono::milliseconds(15000);
    for (const std::string& host : *GlobalSettings::GetList("friends_photo_hosts")) s.allowedHosts.push_back(host);
    return s;
}

std::optional<engine::http::Settings>& PhotoLoader::SettingsOverride() {
    static std::optional<engine::http::Settings> settings;
    return settings;
}

std::set<std::string>& PhotoLoader::FailedUrls() {
    static std::set<std::string> failed;
    return failed;
}

PhotoLoader::PhotoLoader(engine::http::Settings settings, Delivered pOnPhoto)
    : client([&] {
          // The caller's settings can tighten these limits but not loosen them: https is forced
          // on, and a cap of 1 MiB comes down to 512 KiB while one of 100 KiB stays.
          settings.httpsOnly = true;
          settings.maxResponseBytes = std::min(settings.maxResponseBytes, MaxBytes);
          return settings;
      }()),
      onPhoto(std::move(pOnPhoto)) {
    // An empty host list would let the client reach any host: without one nothing is fetched.
    refuseAll = client.GetSettings().allowedHosts.empty();
}

// The completion captures this and uses the other members. The client is declared first and so
// destroyed last, hence the shutdown while they all still exist.
PhotoLoader::~PhotoLoader() { client.Shutdown(); }

std::shared_ptr<engine::render::Image> PhotoLoader::Cached(int64_t guid) const {
    auto it = cache.find(guid);
    return it == cache.end() ? nullptr : it->second;
}

// Nothing here checks whether the record is waiting already; Poll settles a repeat from the cache.
std::shared_ptr<engine::render::Image> PhotoLoader::Get(const GameFriendRef& record) {
    if (!record) return nullptr;
    if (auto photo = Cached(record->guid)) return photo;
    if (record->DisplayedSocialFriend()) queue.Push(record);
    return nullptr;
}

// The format is told from the bytes, not from the address. Anything else leaves the image empty
// and gives null.
std::shared_ptr<engine::render::Image> PhotoLoader::Decode(const std::string& body) {
    const std::vector<uint8_t> bytes(body.begin(), body.end());
    engine::render::Image image;
    if (engine::render::Image::IsPng(bytes)) image = engine::render::Image::DecodePng(bytes);
    else if (engine::render::Image::IsJpeg(bytes)) image = engine::render::Image::DecodeJpeg(bytes, MaxSide);
    if (image.Empty() || image.Width() > MaxSide || image.Height() > MaxSide) return nullptr;
    return std::make_shared<engine::render::Image>(std::move(image));
}

void PhotoLoader::Poll() {
    // Comes first because a completion may clear current, which lets the next fetch start in this
    // same call.
    client.Poll();
    if (current) return;
    // Entries that need no fetch are settled at once; the first that does starts one.
    while (queue.Size() > 0) {
        GameFriendRef front = queue.Front();
        if (!front) {
            queue.Pop();
            continue;
        }
        if (Cached(front->guid)) {
            queue.Pop();
            if (onPhoto) onPhoto(front);
            continue;
        }
        const SocialFriendRef& social = front->DisplayedSocialFriend();
        const std::string url = social ? social->photoUrl : std::string();
        if (url.empty() || EndsWithGif(url) || refuseAll || FailedUrls().count(url)) {
            // No picture here; a later page rebuild may ask again, and is answered the same.
            queue.Pop();
            continue;
        }
        queue.Pop();
        // Must be set before start, since finish ignores a response while current is null.
        current = front;
        currentUrl = url;
        attempts = 0;
        start();
        return;
    }
}

void PhotoLoader::start() {
    ++attempts;
    client.Get(currentUrl, [this](const engine::http::Response& r) { finish(r); });
}

void PhotoLoader::finish(const engine::http::Response& response) {
    if (!current) return;
    // These errors would come back the same on a retry, so they end the fetch at once. Other
    // failures, an HTTP error status included, are tried again until attempts reaches 3.
    const bool refused = response.error == engine::http::Error::InvalidUrl ||
                         response.error == engine::http::Error::SchemeRefused ||
                         response.error == engine::http::Error::HostRefused ||
                         response.error == engine::http::Error::TooLarge;
    if (!response.Succeeded() && !refused && attempts < Attempts) {
        start();
        return;
    }
    // current is freed before onPhoto runs, so the callback finds the loader no longer busy. A
    // body that arrives but does not decode is not retried; its address joins the failed ones.
    GameFriendRef record = std::move(current);
    current.reset();
    std::shared_ptr<engine::render::Image> image = response.Succeeded() ? Decode(response.body) : nullptr;
    if (!image) {
        const std::string why = response.Succeeded() ? std::string("not a picture the panel shows")
                                : response.TransportFailed() ? std::string(engine::http::ErrorName(response.error))
                                                             : "status " + std::to_string(response.status);
        Log::warning("FriendsPartyPanel.processDownloadPhotoQueue - can't connect to Url='{0}' www.error='{1}'",
                     engine::http::LoggableUrl(currentUrl), why);
        FailedUrls().insert(currentUrl);
        return;
    }
    cache[record->guid] = image;
    if (onPhoto) onPhoto(record);
}
