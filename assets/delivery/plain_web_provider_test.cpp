// The plain web provider and the cached URL provider against the loopback content server.

#include "assets/delivery/plain_web_provider.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include "assets/delivery/testing/delivery_fixture.h"
#include "assets/delivery/web_resource_provider.h"

namespace Taleweave::App {
namespace {

using ByteVector = std::vector<std::uint8_t>;

class PlainWebProviderTest : public ::testing::Test {
protected:
    Testing::LoopbackContentServer server_;
    Testing::TempFolder dir_;
    std::shared_ptr<WebDownloader> sharedDownloader_ = std::make_shared<WebDownloader>(Testing::ShortLimits());
    WebDownloader& downloader_ = *sharedDownloader_;

    std::optional<std::string> Load(PlainWebProvider& provider, std::string_view name) {
        std::optional<std::string> out;
        int calls = 0;
        provider.LoadDataImplementation(name, OwnedBytesCallback([&](std::optional<ByteVector> data) {
                                            ++calls;
                                            if (data) out = std::string(data->begin(), data->end());
                                        }));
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
    EXPECT_FALSE(Load(closed, "http://other.invalid/img/a.png"));
    EXPECT_FALSE(Load(closed, "../files/img/a.png"));
    EXPECT_FALSE(Load(closed, ""));
    EXPECT_EQ(server_.Requests("img/a.png"), 3);

    PlainWebProvider open(base, true, sharedDownloader_);
    EXPECT_EQ(Load(open, "http://localhost:" + std::to_string(server_.Port()) + "/files/img/a.png"), "picture");
    PlainWebProvider notABase("not a uri", false, sharedDownloader_);
    EXPECT_EQ(notABase.BaseUrl(), "");

    server_.SetFault("img/a.png", Testing::Fault::Status500);
    EXPECT_FALSE(Load(bare, server_.Url("img/a.png")));
    EXPECT_EQ(server_.Requests("img/a.png"), 5);  // one try, no second
}

// A provider made without the runner it downloads through is a wiring fault, told at once.
TEST_F(PlainWebProviderTest, ProvidersAreRefusedWithoutTheirRunner) {
    EXPECT_THROW(PlainWebProvider(nullptr), std::invalid_argument);
    EXPECT_THROW(CachedUrlResProvider(dir_.Path() / "copies", nullptr), std::invalid_argument);
    EXPECT_THROW(WebResourceProvider({}, true, dir_.Path() / "cache"), std::invalid_argument);
}

TEST_F(PlainWebProviderTest, CachedUrlProviderKeepsCopiesByName) {
    server_.Put("banner.png", "banner");
    const auto cache = dir_.Path() / "adbanners";
    CachedUrlResProvider cached(cache, sharedDownloader_);
    const std::string url = server_.Url("banner.png");
    EXPECT_EQ(Load(cached, url), "banner");
    EXPECT_EQ(Load(cached, url), "banner");
    EXPECT_EQ(server_.Requests("banner.png"), 1);
    EXPECT_TRUE(std::filesystem::exists(cache / CachedUrlResProvider::CacheFileName(url)));
    EXPECT_FALSE(std::filesystem::exists(cache / (CachedUrlResProvider::CacheFileName(url) + "_")));

    EXPECT_FALSE(Load(cached, server_.Url("missing.png")));
    EXPECT_FALSE(Load(cached, ""));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(cache), {}), 1);

    // Names whose Base64 holds "/" or is too long for a file name get the name's MD5.
    EXPECT_EQ(CachedUrlResProvider::CacheFileName("a"), "YQ==");
    const std::string slashy = "\xff\xff\xff";
    EXPECT_EQ(CachedUrlResProvider::CacheFileName(slashy), "md5-" + Common::Md5Hex(slashy));
    const std::string longName(300, 'u');
    EXPECT_EQ(CachedUrlResProvider::CacheFileName(longName), "md5-" + Common::Md5Hex(longName));
    server_.Put(std::string(250, 'l'), "long");
    EXPECT_EQ(Load(cached, server_.Url(std::string(250, 'l'))), "long");
    EXPECT_EQ(Load(cached, server_.Url(std::string(250, 'l'))), "long");
    EXPECT_EQ(server_.Requests(std::string(250, 'l')), 1);
}

}  // namespace
}  // namespace Taleweave::App
