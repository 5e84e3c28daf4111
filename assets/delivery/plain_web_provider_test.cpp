// The plain web provider and the cached URL provider against the loopback content server.

#include "assets/delivery/plain_web_provider.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "assets/delivery/request_runner_host.h"
#include "assets/delivery/testing/delivery_fixture.h"
#include "assets/delivery/web_resource_provider.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/world.h"

namespace Taleweave::App {
namespace {

using ByteVector = std::vector<std::uint8_t>;

// Each test gets a fresh server, folder and downloader. The providers share the fixture's
// downloader, so pumping that one moves their requests along.
class PlainWebProviderTest : public ::testing::Test {
protected:
    Testing::LoopbackContentServer server_;
    Testing::TempFolder dir_;
    std::shared_ptr<WebDownloader> sharedDownloader_ = std::make_shared<WebDownloader>(Testing::ShortLimits());
    // Must stay below `sharedDownloader_`: members are initialised in the order they are declared,
    // and this one dereferences the pointer.
    WebDownloader& downloader_ = *sharedDownloader_;

    // Loads one name to its end and gives its bytes as text, or nothing when the load failed. The
    // callback writes to locals by reference, so the pumping has to finish before this returns.
    std::optional<std::string> Load(PlainWebProvider& provider, std::string_view name) {
        std::optional<std::string> out;
        int calls = 0;
        provider.LoadDataImplementation(name, OwnedBytesCallback([&](std::optional<ByteVector> data) {
                                            ++calls;
                                            if (data) out = std::string(data->begin(), data->end());
                                        }));
        // Waiting for Idle as well as the callback lets a finished request leave the downloader
        // before the next load starts. A refused name has already called back by now.
        Testing::PumpUntil(downloader_, [&] { return calls > 0 && downloader_.Idle(); });
        EXPECT_EQ(calls, 1);
        return out;
    }
};

TEST_F(PlainWebProviderTest, NamesAreAddressesOrPathsBelowTheBase) {
    server_.Put("img/a.png", "picture");
    PlainWebProvider bare(sharedDownloader_);
    EXPECT_EQ(Load(bare, server_.Url("img/a.png")), "picture");

    const std::string base = "http://127.0.0.1:" + std::to_string(server_.Port()) + "/files";
    PlainWebProvider closed(base, false, sharedDownloader_);
    EXPECT_EQ(closed.BaseUrl(), base);
    EXPECT_EQ(Load(closed, "img/a.png"), "picture");
    EXPECT_EQ(Load(closed, "/img/a.png"), "picture");
    // Refused by comparing text with the base, so no request goes out.
    EXPECT_FALSE(Load(closed, "http://other.invalid/img/a.png"));
    // Joined to the base this would lead back to the same picture, yet a ".." segment is refused
    // wherever it leads.
    EXPECT_FALSE(Load(closed, "../files/img/a.png"));
    EXPECT_FALSE(Load(closed, ""));
    // One request from `bare` and two from `closed`; the three refused names add none.
    EXPECT_EQ(server_.Requests("img/a.png"), 3);

    PlainWebProvider open(base, true, sharedDownloader_);
    EXPECT_EQ(Load(open, "http://localhost:" + std::to_string(server_.Port()) + "/files/img/a.png"), "picture");
    PlainWebProvider notABase("not a uri", false, sharedDownloader_);
    EXPECT_EQ(notABase.BaseUrl(), "");

    server_.SetFault("img/a.png", Testing::Fault::Status500);
    EXPECT_FALSE(Load(bare, server_.Url("img/a.png")));
    // The three from before, one through `open` and this failed one.
    EXPECT_EQ(server_.Requests("img/a.png"), 5);  // one try, no second
}

// A provider takes the runner it is given, else its world's: the web resource provider when it
// is made, the plain one at its first download, each making the world's host then. One given
// neither is a wiring fault, told at once.
TEST_F(PlainWebProviderTest, ProvidersTakeTheirRunnerOrTheirWorldsAndAreRefusedWithNeither) {
    const std::shared_ptr<WebDownloader> none;
    EXPECT_THROW(PlainWebProvider{none}, std::invalid_argument);
    EXPECT_THROW(CachedUrlResProvider(dir_.Path() / "copies", none), std::invalid_argument);
    EXPECT_THROW(WebResourceProvider({}, true, dir_.Path() / "cache"), std::invalid_argument);

    Platform::World world(std::make_shared<Platform::CaptureSink>());
    WebResourceProviderOptions options;
    options.world = &world;
    WebResourceProvider web({}, true, dir_.Path() / "cache", {}, options);
    ASSERT_TRUE(world.FindComponent<RequestRunnerHost>(true));
    // The host made for the web provider is removed, so that the plain provider starts in a world
    // without one.
    world.Destroy(&world.FindComponent<RequestRunnerHost>(true)->GetObject());
    world.Tick(0.016f);
    ASSERT_FALSE(world.FindComponent<RequestRunnerHost>(true));

    server_.Put("img/b.png", "by the world");
    PlainWebProvider plain(world);
    // Making the provider must not make the host; the first load below does.
    EXPECT_FALSE(world.FindComponent<RequestRunnerHost>(true));
    std::optional<std::string> out;
    plain.LoadDataImplementation(server_.Url("img/b.png"), OwnedBytesCallback([&](std::optional<ByteVector> data) {
                                     if (data) out = std::string(data->begin(), data->end());
                                 }));
    RequestRunnerHost* host = world.FindComponent<RequestRunnerHost>(true);
    ASSERT_TRUE(host);
    // The host's downloader is pumped directly, so the world needs no ticks here.
    Testing::PumpUntil(*host->Downloader(), [&] { return out.has_value(); });
    EXPECT_EQ(out, "by the world");
}

TEST_F(PlainWebProviderTest, CachedUrlProviderKeepsCopiesByName) {
    server_.Put("banner.png", "banner");
    const auto cache = dir_.Path() / "adbanners";
    CachedUrlResProvider cached(cache, sharedDownloader_);
    const std::string url = server_.Url("banner.png");
    EXPECT_EQ(Load(cached, url), "banner");
    EXPECT_EQ(Load(cached, url), "banner");
    // The second load was answered from the copy.
    EXPECT_EQ(server_.Requests("banner.png"), 1);
    EXPECT_TRUE(std::filesystem::exists(cache / CachedUrlResProvider::CacheFileName(url)));
    // The temporary name must not outlive the write.
    EXPECT_FALSE(std::filesystem::exists(cache / (CachedUrlResProvider::CacheFileName(url) + "_")));

    EXPECT_FALSE(Load(cached, server_.Url("missing.png")));
    EXPECT_FALSE(Load(cached, ""));
    // Neither the failed load nor the empty name left a file, so the banner's copy is alone in the
    // folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(cache), {}), 1);

    // Names whose Base64 holds "/" or is too long for a file name get the name's MD5.
    EXPECT_EQ(CachedUrlResProvider::CacheFileName("a"), "YQ==");
    // Three 0xff bytes are four six-bit values of 63, which encode to "////".
    const std::string slashy = "\xff\xff\xff";
    EXPECT_EQ(CachedUrlResProvider::CacheFileName(slashy), "md5-" + Common::Md5Hex(slashy));
    // 300 bytes would need 400 characters.
    const std::string longName(300, 'u');
    EXPECT_EQ(CachedUrlResProvider::CacheFileName(longName), "md5-" + Common::Md5Hex(longName));
    // The 250 letters alone encode to 336 characters, so this address is kept under its MD5; the
    // single request shows that the second load finds that copy again.
    server_.Put(std::string(250, 'l'), "long");
    EXPECT_EQ(Load(cached, server_.Url(std::string(250, 'l'))), "long");
    EXPECT_EQ(Load(cached, server_.Url(std::string(250, 'l'))), "long");
    EXPECT_EQ(server_.Requests(std::string(250, 'l')), 1);

    // A link planted at a copy's name is no copy: the picture is fetched again and the link
    // replaced, what it names left alone.
    const std::filesystem::path copy = cache / CachedUrlResProvider::CacheFileName(url);
    std::ofstream(dir_.Path() / "elsewhere") << "planted";
    // The real copy goes first, since a link cannot be created at a name that is taken.
    std::filesystem::remove(copy);
    std::filesystem::create_symlink(dir_.Path() / "elsewhere", copy);
    EXPECT_EQ(Load(cached, url), "banner");
    EXPECT_EQ(server_.Requests("banner.png"), 2);
    // symlink_status looks at the entry itself; status would follow a link and report the file
    // behind it as regular.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(copy)));
    std::ifstream elsewhere(dir_.Path() / "elsewhere");
    // Had the new copy been written through the link, this would read "banner".
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(elsewhere), {}), "planted");
}

}  // namespace
}  // namespace Taleweave::App
