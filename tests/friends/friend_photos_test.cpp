// The pictures of social friends: fetched over https from an allowed host, decoded (PNG and
// JPEG), cached by guid, tried three times, refused past the caps, and never asked again once
// they failed.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <jpeglib.h>

#include "engine/render/Image.h"
#include "engine/social/SocialPlatform.h"
#include "engine/testing/LogCapture.h"
#include "friends/FriendsStorage.h"
#include "tests/friends/FriendsTestSupport.h"
#include "friends/PhotoLoader.h"
#include "tests/fixtures/LocalHttpsServer.h"

namespace {

using engine::http::testing::LocalHttpsServer;

// Encodes a test picture in memory with libjpeg and returns the file's bytes. Every row is the
// same: one flat grey, or red on the left and blue on the right, so that a decoder mixing up
// channels or sides is noticed.
std::string Jpeg(int w, int h, bool grey = false) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // Given a null buffer, libjpeg allocates one itself and leaves it to the caller to free. The
    // pointer and size are final only after jpeg_finish_compress.
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = static_cast<JDIMENSION>(w);
    c.image_height = static_cast<JDIMENSION>(h);
    c.input_components = grey ? 1 : 3;
    c.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    // The defaults depend on the input colour space, so that has to be set before this call.
    jpeg_set_defaults(&c);
    // High quality keeps the decoded colours close to 230 and 10, which the thresholds of 180 in
    // the decoding test rely on.
    jpeg_set_quality(&c, 95, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> row(static_cast<size_t>(w) * (grey ? 1 : 3));
    for (int x = 0; x < w; ++x) {
        // Red on the left half, blue on the right.
        if (grey) row[x] = 200;
        else {
            row[x * 3] = x < w / 2 ? 230 : 10;
            row[x * 3 + 1] = 20;
            row[x * 3 + 2] = x < w / 2 ? 10 : 230;
        }
    }
    // The library advances next_scanline with each row written, which ends the loop; the same row
    // buffer serves for the whole height.
    while (c.next_scanline < c.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    // The bytes are copied out before the buffer is freed below.
    std::string bytes(reinterpret_cast<char*>(out), size);
    jpeg_destroy_compress(&c);
    std::free(out);
    return bytes;
}

// Returns the bytes of a one-coloured PNG. Image writes to a path, so the picture goes through a
// temporary file, with the process id in its name to keep test programs running side by side
// apart.
std::string Png(int w, int h) {
    engine::render::Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.SetPixel(x, y, 0x20C040FF);
    const auto path = std::filesystem::temp_directory_path() / ("photo_" + std::to_string(::getpid()) + ".png");
    EXPECT_TRUE(img.WritePng(path.string()));
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(path);
    return bytes;
}

TEST(JpegDecoding, ColourAndGreyPicturesDecodeAndDamagedOrHugeOnesAreRefused) {
    const std::string colour = Jpeg(40, 20);
    const engine::render::Image img = engine::render::Image::DecodeJpeg({colour.begin(), colour.end()});
    ASSERT_EQ(img.Width(), 40);
    ASSERT_EQ(img.Height(), 20);
    // One sample from each half, well away from the colour edge at x = 20. Pixels are packed with
    // red in the top byte, then green, blue and alpha.
    const uint32_t left = img.PixelAt(5, 10), right = img.PixelAt(35, 10);
    EXPECT_GT(left >> 24, 180u);             // red
    EXPECT_GT((right >> 8) & 0xFF, 180u);    // blue
    EXPECT_EQ(left & 0xFF, 0xFFu);           // opaque
    const std::string grey = Jpeg(8, 8, true);
    EXPECT_EQ(engine::render::Image::DecodeJpeg({grey.begin(), grey.end()}).Width(), 8);

    engine::testing::LogCapture log;
    std::vector<uint8_t> cut(colour.begin(), colour.begin() + 40);  // the header, then nothing
    EXPECT_TRUE(engine::render::Image::DecodeJpeg(cut).Empty());
    // The last argument of DecodeJpeg limits the size: 300 pixels of width exceed 256, so the
    // result is empty and the warning names the size.
    const std::string big = Jpeg(300, 10);
    EXPECT_TRUE(engine::render::Image::DecodeJpeg({big.begin(), big.end()}, 256).Empty());
    EXPECT_TRUE(engine::render::Image::DecodeJpeg({'G', 'I', 'F', '8'}).Empty());
    EXPECT_TRUE(log.Contains(engine::log::Level::Warning, "Image.DecodeJpeg - unsupported size 300x10"));
}

// Serves pictures from a local HTTPS server and lets a PhotoLoader fetch them. Each test builds
// its loader from the settings prepared here, asks for a friend's picture, drains the loader, then
// compares the cache with the number of requests that reached the server.
class Photos : public ::testing::Test {
protected:
    void SetUp() override {
        engine::log::SetEchoToStderr(false);
        // The list of failed addresses is static and outlives a loader, so it is emptied before
        // each test.
        PhotoLoader::FailedUrls().clear();
        FriendsStorage::OnStartInit();
        // The bound platforms are a bit mask with one bit per account source; the friends made
        // here are all from Facebook.
        FriendsStorage::bindedPlatforms = 1 << static_cast<int>(AccountSource::Facebook);
        settings.caFile = server.CaFile();
        // Hosts are compared by name: the same server addressed as localhost is refused.
        settings.allowedHosts = {"127.0.0.1"};
        settings.httpsOnly = true;
        server.SetHandler([this](const LocalHttpsServer::ReceivedRequest& r) {
            LocalHttpsServer::Reply reply;
            // The path decides the reply. The flaky one answers 500 to its first two requests and
            // 200 from the third on; an unlisted path gets 404.
            if (r.target == "/a.jpg") reply.body = Jpeg(64, 64);
            else if (r.target == "/b.png") reply.body = Png(32, 32);
            else if (r.target == "/flaky.jpg") reply.status = ++flaky < 3 ? 500 : 200, reply.body = Jpeg(16, 16);
            else if (r.target == "/huge.jpg") reply.body = Jpeg(2048, 8);
            else if (r.target == "/text.jpg") reply.body = "<html>not a picture</html>";
            else reply.status = 404;
            return reply;
        });
    }
    // Makes a game friend whose displayed social friend carries the picture's address. The loader
    // caches by guid, so friends in one test need different ones.
    GameFriendRef Friend(int64_t guid, const std::string& url) {
        FriendsStorage::AddSocialFriends(AccountSource::Facebook, {});
        auto social = std::make_shared<SocialFriend>(AccountSource::Facebook, std::make_shared<friendstest::PlatformProfile>("u" + std::to_string(guid)), url);
        GameFriendRef r = FriendsStorage::AddGameFriend(guid, std::nullopt, "P", false, 1, 1, 1, 0);
        r->DisplayedSocialFriend(social);
        return r;
    }
    // Polls the loader until it is idle with an empty queue.
    bool Drain(PhotoLoader& loader) {
        // Polling inside the condition is what moves the loader on. Both checks are needed: the
        // queue can be empty while a download still runs, and the loader can be idle with entries
        // still waiting.
        return LocalHttpsServer::WaitUntil([&] {
            loader.Poll();
            return !loader.Busy() && loader.Queued() == 0;
        });
    }

    LocalHttpsServer server;
    engine::http::Settings settings;
    engine::testing::LogCapture log;
    int flaky = 0;
};

TEST_F(Photos, APictureIsFetchedOnceCachedAndHandedToItsSlot) {
    std::vector<int64_t> delivered;
    PhotoLoader loader(settings, [&](const GameFriendRef& r) { delivered.push_back(r->guid); });
    GameFriendRef a = Friend(1, server.Url("/a.jpg")), b = Friend(2, server.Url("/b.png"));
    // Get does not wait: it returns null for a picture not yet cached and queues the friend.
    EXPECT_EQ(loader.Get(a), nullptr);
    EXPECT_EQ(loader.Get(b), nullptr);
    EXPECT_EQ(loader.Get(a), nullptr);  // asked again before it arrived: queued again, fetched once
    ASSERT_TRUE(Drain(loader));
    ASSERT_TRUE(loader.Cached(1));
    EXPECT_EQ(loader.Cached(1)->Width(), 64);
    ASSERT_TRUE(loader.Cached(2));
    EXPECT_EQ(loader.Cached(2)->Width(), 32);
    EXPECT_EQ(server.RequestCount(), 2u);
    // Deliveries follow the queue, so friend 1 appears twice, although its second entry was met
    // from the cache and the server saw only two requests.
    EXPECT_EQ(delivered, (std::vector<int64_t>{1, 2, 1}));
    // Cached: answered at once, nothing fetched.
    EXPECT_EQ(loader.Get(a), loader.Cached(1));
    EXPECT_EQ(server.RequestCount(), 2u);
}

TEST_F(Photos, AFailingAddressIsTriedThreeTimesAndBadOnesAreRefusedAndRemembered) {
    PhotoLoader loader(settings, nullptr);
    // Two failures, then the picture: the third attempt brings it.
    GameFriendRef f = Friend(3, server.Url("/flaky.jpg"));
    loader.Get(f);
    ASSERT_TRUE(Drain(loader));
    EXPECT_TRUE(loader.Cached(3));
    // Two replies of 500 and the successful third.
    EXPECT_EQ(server.RequestCount(), 3u);

    struct Case {
        const char* what;
        std::string url;
        size_t requests;  // how many reached the server
    };
    // The request count shows where an address is given up. A failing request is repeated up to
    // three attempts, a reply that arrives but is no acceptable picture costs one, and a wrong
    // scheme, host or file type, or an empty address, never reaches the server.
    const Case cases[] = {
        {"always 404", server.Url("/gone.jpg"), 3},
        {"too many pixels", server.Url("/huge.jpg"), 1},
        {"not a picture", server.Url("/text.jpg"), 1},
        {"plain http", "http://127.0.0.1:" + std::to_string(server.Port()) + "/a.jpg", 0},
        {"a host not allowed", server.Url("/a.jpg", "localhost"), 0},
        {"a GIF", server.Url("/anim.GIF"), 0},
        {"no address", "", 0},
    };
    // Raised before use, so the cases take guids from 11 on and cannot meet the picture cached for
    // friend 3.
    int64_t guid = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The server counts over the whole test, so each case compares with the count at its own
        // start.
        const size_t before = server.RequestCount();
        GameFriendRef r = Friend(++guid, c.url);
        loader.Get(r);
        ASSERT_TRUE(Drain(loader));
        EXPECT_EQ(loader.Cached(guid), nullptr);
        EXPECT_EQ(server.RequestCount() - before, c.requests);
        // Asked again (the next page rebuild): never fetched again.
        loader.Get(r);
        // The total must not have grown: the missing picture stays at 3 requests, not 6.
        ASSERT_TRUE(Drain(loader));
        EXPECT_EQ(server.RequestCount() - before, c.requests);
    }
    EXPECT_TRUE(log.Contains(engine::log::Level::Warning, "FriendsPartyPanel.processDownloadPhotoQueue - can't connect"));
}

TEST_F(Photos, WithoutAnAllowedHostNothingIsFetched) {
    // Cleared before the loader is built. The address is one the first test fetches successfully,
    // so only the empty list can stop it: no hosts listed means none allowed, not all.
    settings.allowedHosts.clear();
    PhotoLoader loader(settings, nullptr);
    loader.Get(Friend(4, server.Url("/a.jpg")));
    ASSERT_TRUE(Drain(loader));
    EXPECT_EQ(server.RequestCount(), 0u);
    EXPECT_EQ(loader.Cached(4), nullptr);
}

}  // namespace
