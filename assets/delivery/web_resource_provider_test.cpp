// The web resource provider against the loopback content server: a season's download with its
// progress calls and a cached re-run, the fault table with its tries, the out-of-space rule,
// hostile names, the customer-key headers, enciphered copies, copies found on the device, a
// download cut off mid-file that the next start finishes, bodies streamed into the cache and
// bounded by the listed size, and redirects.

#include "assets/delivery/web_resource_provider.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "assets/delivery/cache_cipher.h"
#include "assets/delivery/shared_read_buffer.h"
#include "assets/delivery/testing/delivery_fixture.h"
#include "platform/core/log.h"
#include "platform/net/http_download.h"
#include "platform/net/testing/other_host.h"

namespace Taleweave::App {
namespace {

using Testing::Fault;
using Testing::Progress;
using ByteVector = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

std::string Body(char fill, std::size_t size) {
    std::string body(size, fill);
    for (std::size_t i = 0; i < size; i += 97) body[i] = static_cast<char>('a' + i % 26);
    return body;
}

// `text` with the cipher's zero padding to its block of 32 bytes.
std::string PaddedTo32(std::string text) {
    text.resize(32, '\0');
    return text;
}
ByteVector Padded(const std::string& text) {
    const std::string padded = PaddedTo32(text);
    return ByteVector(padded.begin(), padded.end());
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class WebResourceProviderTest : public Testing::DeliveryTest {
protected:
    // Loads `name` through the lending form and returns the bytes (none for no data), running
    // frames of `worker` (the fixture's when none).
    std::optional<std::string> Load(WebResourceProvider& provider, std::string_view name,
                                    DownloadWorker* worker = nullptr) {
        std::optional<std::string> out;
        bool called = false;
        provider.LoadData(name, [&](const std::uint8_t* data, std::int32_t size, std::function<void()> release) {
            called = true;
            if (data) out = std::string(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size));
            if (release) release();
        });
        Testing::PumpUntil(worker ? *worker : worker_, [&] { return called; });
        return out;
    }

    // Options with the fixture's worker and free space, logging to `log`.
    WebResourceProviderOptions LoggingTo(Platform::Logger& log) {
        WebResourceProviderOptions options;
        options.worker = sharedWorker_;
        options.log = &log;
        options.freeSpaceMb = [this](const fs::path&) { return freeSpaceMb_; };
        return options;
    }

    // The temporary files in the cache folder, with their sizes.
    std::vector<std::pair<std::string, std::uintmax_t>> TemporaryFiles() const {
        std::vector<std::pair<std::string, std::uintmax_t>> found;
        std::error_code error;
        for (const auto& item : fs::directory_iterator(Cache(), error)) {
            if (item.path().extension() == ".tmp") found.emplace_back(item.path().filename(), item.file_size(error));
        }
        return found;
    }
};

TEST_F(WebResourceProviderTest, DownloadsASeasonWithProgressAndFindsItCachedNextTime) {
    const std::vector<ResourceEntry> entries = {Entry("a", "Images\\Bg.PNG", Body('a', 10 * 1024), 10),
                                                Entry("b", "video/op.mp4", Body('b', 10 * 1024 - 3), 10),
                                                Entry("c", "Movies\\Intro.MP4", Body('c', 9000), 10)};
    const std::vector<std::string> names = {"images/bg.png", "VIDEO/OP.MP4", "movies/intro.mp4", "not/listed.png"};
    {
        auto provider = Provider(entries);
        EXPECT_EQ(provider->GetDownloadSizeKb(names), 30);
        EXPECT_EQ(RunDownload(*provider, names),
                  (std::vector<Progress>{
                      {0, 30, false, false}, {10, 30, false, false}, {20, 30, false, false}, {30, 30, false, true}}));
        EXPECT_EQ(server_.TotalRequests(), 3);
    }
    // The extension test is exact: only the lower-case ".mp4" keeps its extension.
    std::vector<std::string> expected{Common::Md5Hex(Body('a', 10 * 1024)),
                                      Common::Md5Hex(Body('b', 10 * 1024 - 3)) + ".mp4",
                                      Common::Md5Hex(Body('c', 9000))};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(CacheFiles(), expected);

    auto again = Provider(entries);
    EXPECT_EQ(again->GetDownloadSizeKb(names), 0);
    EXPECT_EQ(RunDownload(*again, names), (std::vector<Progress>{{0, 0, false, true}}));
    EXPECT_EQ(Load(*again, "images/BG.png"), Body('a', 10 * 1024));
    EXPECT_EQ(server_.TotalRequests(), 3);  // nothing fetched again
    std::string url;
    EXPECT_TRUE(again->GetUrl("video/op.mp4", url));
    EXPECT_EQ(url, (Cache() / (Common::Md5Hex(Body('b', 10 * 1024 - 3)) + ".mp4")).string());
    std::vector<std::string> listed;
    again->List("images/", [&](std::optional<std::vector<std::string>> result) {
        ASSERT_TRUE(result);
        listed = std::move(*result);
    });
    EXPECT_EQ(listed, (std::vector<std::string>{"bg.png"}));
}

TEST_F(WebResourceProviderTest, ADamagedCachedCopyIsFetchedAgain) {
    const std::vector<ResourceEntry> entries = {Entry("a", "a.png", Body('a', 4096), 4),
                                                Entry("b", "b.png", Body('b', 4096), 4)};
    RunDownload(*Provider(entries), {"a.png", "b.png"});
    ASSERT_EQ(server_.TotalRequests(), 2);
    std::ofstream(Cache() / Common::Md5Hex(Body('a', 4096)), std::ios::binary | std::ios::trunc) << "garbage";
    auto again = Provider(entries);
    EXPECT_EQ(RunDownload(*again, {"a.png", "b.png"}).back(), (Progress{4, 4, false, true}));
    EXPECT_EQ(server_.TotalRequests(), 3);  // only the damaged one
    EXPECT_EQ(Load(*again, "a.png"), Body('a', 4096));
    // A copy damaged after the download is caught when read, and read from the web instead.
    std::ofstream(Cache() / Common::Md5Hex(Body('b', 4096)), std::ios::binary | std::ios::trunc) << "garbage";
    EXPECT_EQ(Load(*again, "b.png"), Body('b', 4096));
    EXPECT_EQ(server_.TotalRequests(), 4);
    EXPECT_EQ(ReadFile(Cache() / Common::Md5Hex(Body('b', 4096))), Body('b', 4096));
}

TEST_F(WebResourceProviderTest, VerifiedCopiesAreHashedAgainOnlyWhenTheyChangeOrFailToDecode) {
    const std::string bodyA = Body('a', 5000), bodyB = Body('b', 6000);
    const std::vector<ResourceEntry> entries = {Entry("a", "a.png", bodyA, 5), Entry("b", "b.png", bodyB, 6)};
    const fs::path copyA = Cache() / entries[0].hash, copyB = Cache() / entries[1].hash;
    RunDownload(*Provider(entries), {"a.png", "b.png"});
    ASSERT_EQ(server_.TotalRequests(), 2);
    // The run lists its copies, with the size each had when it was written.
    const std::string index = ReadFile(Cache() / CacheIndex::kFileName);
    EXPECT_NE(index.find(entries[0].hash + " 5000 "), std::string::npos) << index;
    EXPECT_NE(index.find(entries[1].hash + " 6000 "), std::string::npos) << index;

    // Bytes changed under an unchanged size and time are taken on the index's word: no hash
    // on the way to a chapter or on a read...
    const auto timeA = fs::last_write_time(copyA);
    std::ofstream(copyA, std::ios::binary | std::ios::trunc) << Body('x', 5000);
    fs::last_write_time(copyA, timeA);
    // ...while a copy only touched since is hashed again, found whole, and kept.
    fs::last_write_time(copyB, fs::last_write_time(copyB) + std::chrono::seconds(5));
    auto provider = Provider(entries);
    EXPECT_EQ(RunDownload(*provider, {"a.png", "b.png"}), (std::vector<Progress>{{0, 0, false, true}}));
    EXPECT_EQ(Load(*provider, "a.png"), Body('x', 5000));
    EXPECT_EQ(Load(*provider, "b.png"), bodyB);
    EXPECT_EQ(server_.TotalRequests(), 2);

    // A consumer that cannot decode the bytes has the copy checked: a damaged one is dropped
    // and fetched again, a whole one stays.
    EXPECT_TRUE(provider->DropDamagedCopy("a.png"));
    EXPECT_FALSE(fs::exists(copyA));
    EXPECT_EQ(Load(*provider, "a.png"), bodyA);
    EXPECT_EQ(server_.Requests("a"), 2);
    // A copy fetched by a load of its own is listed (flushed) at once.
    EXPECT_NE(ReadFile(Cache() / CacheIndex::kFileName)
                  .find(entries[0].hash + " 5000 " + std::to_string(Common::StampOf(copyA)->modifiedNs)),
              std::string::npos);
    EXPECT_FALSE(provider->DropDamagedCopy("b.png"));
    EXPECT_FALSE(provider->DropDamagedCopy("not/listed.png"));
    EXPECT_TRUE(fs::exists(copyB));

    // Without a readable index every copy is hashed before it is used again (here one damaged
    // under its old size and time), and the clean-up keeps the index.
    provider.reset();
    std::ofstream(Cache() / CacheIndex::kFileName, std::ios::binary | std::ios::trunc) << "garbage\n";
    const auto timeB = fs::last_write_time(copyB);
    std::ofstream(copyB, std::ios::binary | std::ios::trunc) << Body('y', 6000);
    fs::last_write_time(copyB, timeB);
    auto fresh = Provider(entries);
    fresh->RemoveStaleFiles();
    EXPECT_TRUE(fs::exists(Cache() / CacheIndex::kFileName));
    EXPECT_EQ(RunDownload(*fresh, {"a.png", "b.png"}).back(), (Progress{6, 6, false, true}));
    EXPECT_EQ(server_.Requests("b"), 2);
    EXPECT_EQ(ReadFile(copyB), bodyB);
}

TEST_F(WebResourceProviderTest, CachedReadsLendTheSharedBufferAndZeroByteFilesCount) {
    auto provider = Provider({Entry("big", "big.bin", Body('z', 2'500'000), 2442), Entry("empty", "empty.bin", "", 0)});
    EXPECT_EQ(RunDownload(*provider, {"big.bin", "empty.bin"}).back(), (Progress{2442, 2442, false, true}));
    EXPECT_EQ(CacheFiles().size(), 2u);
    EXPECT_EQ(ReadFile(Cache() / Common::Md5Hex(std::string())), "");

    bool outer = false;
    provider->LoadData("big.bin", [&](const std::uint8_t* data, std::int32_t size, std::function<void()> release) {
        outer = true;
        ASSERT_TRUE(data);
        EXPECT_EQ(size, 2'500'000);
        EXPECT_TRUE(SharedReadBuffer::SharedInUse());
        EXPECT_GE(SharedReadBuffer::SharedLength(), 3'145'728u);
        // A load inside this one gets its own array, and the lent view stays intact.
        EXPECT_EQ(Load(*provider, "empty.bin"), "");
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), 20), Body('z', 20));
        release();
        release();
    });
    EXPECT_TRUE(outer);
    EXPECT_FALSE(SharedReadBuffer::SharedInUse());
}

TEST_F(WebResourceProviderTest, FaultsEndInTheRightNumberOfTriesAndNeverInAHalfFile) {
    struct Case {
        Fault fault;
        int faultyTries;  // -1: every try
        bool customHash;
        int expectedRequests;
        bool delivered;
    };
    const Case cases[] = {
        {Fault::WrongBody, -1, false, 5, false},  // no header: the entry's own hash catches it
        {Fault::WrongBody, -1, true, 5, false},
        {Fault::WrongHeaderHash, -1, true, 5, false},
        {Fault::UpperHeaderHash, -1, true, 5, false},  // the header comparison is exact
        {Fault::Dropped, -1, true, 5, false},
        {Fault::Status500, -1, true, 5, false},
        {Fault::Stalled, -1, true, 5, false},
        {Fault::Truncated, -1, false, 5, false},
        {Fault::Slow, -1, true, 1, true},
        {Fault::None, 0, false, 1, true},  // no header: accepted by the entry's hash
        {Fault::Dropped, 2, true, 3, true},
        {Fault::Status500, 4, true, 5, true},
        {Fault::WrongBody, 5, true, 5, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string id = "f" + std::to_string(++n);
        SCOPED_TRACE(id);
        const std::string body = Body('f', 6000 + static_cast<std::size_t>(n));
        const ResourceEntry entry = Entry(id, id + ".bin", body, 6, c.customHash);
        server_.SetFault(id, c.fault, c.faultyTries);
        auto provider = Provider({entry});
        const auto loaded = Load(*provider, id + ".bin");
        EXPECT_EQ(server_.Requests(id), c.expectedRequests);
        EXPECT_EQ(loaded.has_value(), c.delivered);
        if (loaded) {
            EXPECT_EQ(*loaded, body);
        }
        const fs::path real = provider->LocalPathOf(*provider->FindEntry(id + ".bin"));
        EXPECT_EQ(fs::exists(real), c.delivered);
        if (c.delivered) {
            EXPECT_EQ(ReadFile(real), body);
        }
        EXPECT_FALSE(fs::exists(real.string() + ".tmp"));
    }
}

// A file that cannot be had is told once, with its name, its address (without the query, which
// may carry credentials) and why; the tries are not told one by one.
TEST_F(WebResourceProviderTest, AFailedFileIsLoggedWithItsNameAddressAndCause) {
    auto capture = std::make_shared<Platform::CaptureSink>();
    Platform::Logger log(capture);
    WebResourceProviderOptions options;
    options.worker = sharedWorker_;
    options.log = &log;
    struct Case {
        const char* id;
        Fault fault;
        const char* query;
        std::string cause;
    };
    const Case cases[] = {
        {"s", Fault::Status500, "?X-Amz-Signature=sekrit", ": HTTP 500"},
        {"b", Fault::WrongBody, "", ": the body's MD5 is "},
        {"h", Fault::WrongHeaderHash, "", ": the x-amz-meta-customhash header names another digest than the body's "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        capture->Clear();
        ResourceEntry entry = Entry(c.id, std::string("images/") + c.id + ".png", Body('x', 500), 1);
        entry.url += c.query;
        server_.SetFault(c.id, c.fault);
        WebResourceProvider provider({entry}, true, Cache(), {}, options);
        EXPECT_FALSE(Load(provider, entry.name));
        const std::string line = "resource download failed: " + entry.name + " from " + server_.Url(c.id) + c.cause;
        EXPECT_EQ(capture->Count(Platform::LogLevel::Warning, line), 1u) << capture->Entries().back().text;
        EXPECT_EQ(capture->Count(Platform::LogLevel::Warning, "(5 tries)"), 1u);
        EXPECT_EQ(capture->Count("sekrit"), 0u);
        EXPECT_EQ(capture->Count(), 1u);
    }
    // A customer key that would cross the network unencrypted: no request, and the reason.
    capture->Clear();
    ResourceEntry remote = Entry("r", "images/r.png", Body('r', 500), 1);
    remote.url = "http://198.51.100.7/files/r";
    const std::string key = "0123456789abcdef0123456789abcdef";
    remote.encryptionKey = key;
    WebResourceProvider provider({remote}, true, Cache(), {}, options);
    EXPECT_FALSE(Load(provider, remote.name));
    EXPECT_EQ(capture->Count(Platform::LogLevel::Warning,
                             "resource download failed: images/r.png from http://198.51.100.7/files/r: its customer "
                             "key would cross the network unencrypted, so it is not requested"),
              1u);
    EXPECT_EQ(capture->Count(key), 0u);
}

TEST_F(WebResourceProviderTest, CacheWriteFailuresLoseOnlyTheCopy) {
    const ResourceEntry entry = Entry("w", "w.bin", "written", 1);
    fs::create_directories(Cache() / entry.hash);  // the copy's name is taken by a folder
    auto provider = Provider({entry});
    EXPECT_EQ(Load(*provider, "w.bin"), "written");
    EXPECT_TRUE(fs::is_directory(Cache() / entry.hash));
    EXPECT_FALSE(fs::exists(Cache() / (entry.hash + ".tmp")));

    // A link planted at a copy's temporary name is replaced, never written through.
    const ResourceEntry linked = Entry("l", "l.bin", "linked", 1);
    std::ofstream(dir_.Path() / "victim") << "precious";
    fs::create_symlink(dir_.Path() / "victim", Cache() / (linked.hash + ".tmp"));
    EXPECT_EQ(Load(*Provider({linked}), "l.bin"), "linked");
    EXPECT_EQ(ReadFile(dir_.Path() / "victim"), "precious");
    EXPECT_FALSE(fs::is_symlink(Cache() / linked.hash));
    EXPECT_EQ(ReadFile(Cache() / linked.hash), "linked");

    // A cache folder that cannot be made: no cache, loads still download, runs are out of space.
    std::ofstream(dir_.Path() / "blocked") << "a file";
    WebResourceProviderOptions options;
    options.worker = sharedWorker_;
    WebResourceProvider blocked({entry}, true, dir_.Path() / "blocked" / "cache", {}, options);
    EXPECT_TRUE(blocked.LocalCachePath().empty());
    EXPECT_EQ(Load(blocked, "w.bin"), "written");
    EXPECT_EQ(RunDownload(blocked, {"w.bin"}), (std::vector<Progress>{{0, 1, true, true}}));
    EXPECT_EQ(server_.Requests("w"), 2);
}

// Tells whether anything opened the FIFO at a path for reading while it watched: a reader
// stuck there waiting for a writer is let go (it then reads no bytes).
class FifoWatch {
public:
    explicit FifoWatch(fs::path path) : path_(std::move(path)), thread_([this] { Watch(); }) {}
    ~FifoWatch() {
        stop_ = true;
        thread_.join();
    }
    bool SawAReader() const { return sawReader_; }

private:
    void Watch() {
        while (!stop_) {
            // A FIFO's writing end opens without waiting only while a reader holds it.
            const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                struct stat info {};
                if (::fstat(fd, &info) == 0 && S_ISFIFO(info.st_mode)) sawReader_ = true;
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }

    fs::path path_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> sawReader_{false};
    std::thread thread_;
};

// A FIFO or a link where a copy belongs is no copy: nothing waits on the FIFO, nothing is read
// through the link (which may name a file outside the data folder, holding the right bytes);
// each is told in one line naming it and removed, and the file is fetched in its place, by a
// chapter's run, a load or an address asked for.
TEST_F(WebResourceProviderTest, AFifoOrALinkWhereACopyBelongsIsFetchedAgain) {
    auto capture = std::make_shared<Platform::CaptureSink>();
    Platform::Logger log(capture);
    const std::string bodyF = Body('f', 3000), bodyL = Body('l', 3000);
    const ResourceEntry fifo = Entry("f", "f.png", bodyF, 3), link = Entry("l", "l.png", bodyL, 3);
    const fs::path fifoPath = Cache() / fifo.hash, linkPath = Cache() / link.hash, outside = dir_.Path() / "outside";
    std::ofstream(outside, std::ios::binary) << bodyL;
    const auto plant = [&] {
        std::error_code ignored;
        fs::remove(fifoPath, ignored);
        fs::remove(linkPath, ignored);
        ASSERT_EQ(::mkfifo(fifoPath.c_str(), 0600), 0);
        fs::create_symlink(outside, linkPath);
    };
    const FifoWatch watch(fifoPath);
    WebResourceProvider provider({fifo, link}, true, Cache(), {}, LoggingTo(log));
    plant();
    EXPECT_EQ(provider.GetDownloadSizeKb({"f.png", "l.png"}), 6);
    EXPECT_EQ(capture->Count(Platform::LogLevel::Warning, "cached copy of f.png is a FIFO, not a file: " +
                                                              fifoPath.string() + "; fetching it again"),
              1u);
    EXPECT_EQ(capture->Count(Platform::LogLevel::Warning, "cached copy of l.png is a link, not a file: " +
                                                              linkPath.string() + "; fetching it again"),
              1u);
    EXPECT_EQ(capture->Count(), 2u);
    plant();
    EXPECT_EQ(RunDownload(provider, {"f.png", "l.png"}),
              (std::vector<Progress>{{0, 6, false, false}, {3, 6, false, false}, {6, 6, false, true}}));
    for (const fs::path& copy : {fifoPath, linkPath}) {
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(copy))) << copy;
    }
    EXPECT_EQ(ReadFile(linkPath), bodyL);

    plant();
    EXPECT_EQ(Load(provider, "f.png"), bodyF);
    std::string url;
    EXPECT_TRUE(provider.GetUrl("l.png", url));
    EXPECT_EQ(url, link.url);
    EXPECT_EQ(server_.Requests("f"), 2);
    EXPECT_EQ(server_.Requests("l"), 1);
    EXPECT_EQ(ReadFile(outside), bodyL);
    EXPECT_FALSE(watch.SawAReader());
}

TEST_F(WebResourceProviderTest, ARunStopsAtTheFileThatFailsFiveTimes) {
    auto provider = Provider({Entry("1", "one", Body('1', 100), 10), Entry("2", "two", Body('2', 100), 10),
                              Entry("3", "three", Body('3', 100), 10)});
    server_.SetFault("2", Fault::Status500);
    EXPECT_EQ(RunDownload(*provider, {"one", "two", "three"}),
              (std::vector<Progress>{{0, 30, false, false}, {10, 30, false, false}, {10, 30, false, true}}));
    EXPECT_EQ(server_.Requests("2"), 5);
    EXPECT_EQ(server_.Requests("3"), 0);
    // The free-space test after a failure measures the whole run, at that moment.
    freeSpaceMb_ = 1;
    EXPECT_EQ(RunDownload(*provider, {"two", "three"}).back(), (Progress{0, 20, true, true}));
}

// A file held half sent, or trickling in a byte at a time, ends each try (at the stall limit
// or at the deadline of the whole file, whichever comes first) and the chapter's run after
// five, with the line that says so and nothing of it in the cache.
TEST_F(WebResourceProviderTest, AStalledOrTricklingFileEndsTheRunAfterItsTries) {
    auto capture = std::make_shared<Platform::CaptureSink>();
    Platform::Logger log(capture);
    RequestRunnerOptions limits = Testing::ShortLimits();
    limits.timeout = std::chrono::milliseconds(0);  // as the app's runner: no limit but the deadline
    limits.deadline.base = std::chrono::milliseconds(300);
    limits.deadline.slowestBytesPerSecond = 1024 * 1024;
    WebResourceProviderOptions options;
    options.worker = std::make_shared<DownloadWorker>(limits);
    options.log = &log;
    options.freeSpaceMb = [](const fs::path&) { return 10'000; };
    const struct {
        const char* id;
        Fault fault;
        const char* cause;
    } cases[] = {{"held", Fault::Hold, ""}, {"trickled", Fault::Trickle, "Operation timed out"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        capture->Clear();
        const ResourceEntry entry = Entry(c.id, std::string(c.id) + ".png", Body('h', 18'979), 19);
        server_.SetFault(c.id, c.fault);
        WebResourceProvider provider({entry}, true, Cache(), {}, options);
        std::vector<Progress> calls;
        provider.Download(
            {entry.name},
            [&](std::int32_t size, std::int32_t total, bool oos, bool fin) {
                calls.push_back({size, total, oos, fin});
            },
            0);
        Testing::PumpUntil(*options.worker, [&] { return !calls.empty() && calls.back().finished; });
        EXPECT_EQ(calls, (std::vector<Progress>{{0, 19, false, false}, {0, 19, false, true}}));
        EXPECT_EQ(server_.Requests(c.id), 5);
        EXPECT_EQ(capture->Count(Platform::LogLevel::Warning, "(5 tries)"), 1u);
        EXPECT_EQ(capture->Count(Platform::LogLevel::Warning, c.cause), 1u) << capture->Entries().back().text;
        EXPECT_TRUE(CacheFiles().empty());
    }
    server_.Release();
}

TEST_F(WebResourceProviderTest, OutOfSpaceFollowsTheFormula) {
    struct Case {
        std::int32_t freeMb;
        std::int32_t totalKb;
        std::int32_t preserveMb;
        bool outOfSpace;
    };
    const Case cases[] = {
        {100, 102'400, 0, true}, {100, 101'376, 0, false},  {1, 1, 0, true},
        {2, 1, 0, false},        {2, 1024, 0, false},       {2, 1025, 0, true},
        {3, 1025, 0, false},     {11, 1024, 10, true},      {12, 1024, 10, false},
        {2, 1024, -50, false},   {-1, 1'000'000, 0, false}, {0, 0, 0, true},  // an exact fit counts as out of space
        {1, 0, 0, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.freeMb << " MB free, " << c.totalKb << " KB, keep " << c.preserveMb);
        freeSpaceMb_ = c.freeMb;
        const std::string id = "s" + std::to_string(++n);
        auto provider = Provider({Entry(id, id, id, c.totalKb)});
        const int before = server_.TotalRequests();
        const auto calls =
            RunDownload(*provider, c.totalKb ? std::vector<std::string>{id} : std::vector<std::string>{}, c.preserveMb);
        if (c.outOfSpace) {
            EXPECT_EQ(calls, (std::vector<Progress>{{0, c.totalKb, true, true}}));
            EXPECT_EQ(server_.TotalRequests(), before);
        } else {
            EXPECT_EQ(calls.back(), (Progress{c.totalKb, c.totalKb, false, true}));
        }
    }
    // Without a cache folder the available space is 0: every run is out of space.
    auto noCache = Provider({Entry("n", "n", "x", 1)}, false);
    EXPECT_EQ(RunDownload(*noCache, {}), (std::vector<Progress>{{0, 0, true, true}}));
}

TEST_F(WebResourceProviderTest, HostileHashesAndPackagesNeverLeaveTheCacheFolder) {
    auto sink = std::make_shared<Platform::CaptureSink>();
    Platform::Logger log(sink);
    std::vector<ResourceEntry> entries;
    for (const char* hash : {"../x", "/etc/x", "a/b", "0123456789abcdef0123456789abcdef0", "..\\..\\x"}) {
        ResourceEntry entry = Entry("h", std::string("hostile/") + hash, "payload", 1);
        entry.hash = hash;
        entries.push_back(entry);
    }
    const ResourceEntry good = Entry("g", "Good.png", "good", 1);
    ResourceEntry upper = Entry("u", "upper.png", "upper", 1);
    for (char& c : upper.hash) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    entries.push_back(good);
    entries.push_back(upper);

    WebResourceProviderOptions options;
    options.worker = sharedWorker_;
    options.freeSpaceMb = [](const fs::path&) { return 1000; };
    options.log = &log;
    WebResourceProvider provider(entries, true, Cache(), {}, options);
    EXPECT_EQ(sink->Count(Platform::LogLevel::Warning, "hash is not 32 hexadecimal digits"), 5u);
    EXPECT_EQ(provider.FindEntry("hostile/../x"), nullptr);
    EXPECT_EQ(provider.FindEntry("upper.png")->hash, Common::Md5Hex(std::string("upper")));  // lower-cased

    std::vector<std::string> names{"good.png", "upper.png"};
    for (std::size_t i = 0; i + 2 < entries.size(); ++i) names.push_back(entries[i].name);
    EXPECT_EQ(RunDownload(provider, names).back(), (Progress{2, 2, false, true}));
    EXPECT_EQ(server_.Requests("h"), 0);
    EXPECT_FALSE(fs::exists(dir_.Path() / "data" / "x"));
    EXPECT_FALSE(fs::exists(Cache() / "a"));

    // Clean-up deletes only files directly in the cache folder that no entry names.
    std::ofstream(dir_.Path() / "data" / "outside.txt") << "keep";
    fs::create_directories(Cache() / "sub");
    std::ofstream(Cache() / "sub" / "inner") << "keep";
    std::ofstream(Cache() / (good.hash + ".tmp")) << "half";
    std::ofstream(Cache() / "stale") << "old";
    provider.RemoveStaleFiles();
    EXPECT_TRUE(fs::exists(dir_.Path() / "data" / "outside.txt"));
    EXPECT_TRUE(fs::exists(Cache() / "sub" / "inner"));
    std::vector<std::string> expected{Common::Md5Hex(std::string("good")), Common::Md5Hex(std::string("upper")), "sub"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(CacheFiles(), expected);
    std::set<std::string> keep{"extra"};
    std::ofstream(Cache() / "extra") << "kept";
    provider.RemoveStaleFiles(&keep);
    EXPECT_TRUE(fs::exists(Cache() / "extra"));
    EXPECT_TRUE(keep.contains(good.hash));

    for (const char* package : {"../x", "/etc/x", "a/b", "", "com..x"}) {
        EXPECT_FALSE(WebResourceProvider::CacheFolderFor(dir_.Path() / "data", package)) << package;
    }
    EXPECT_EQ(WebResourceProvider::CacheFolderFor(dir_.Path() / "data", "com.example.drama"), Cache());
}

TEST_F(WebResourceProviderTest, CustomerKeysGoOnlyToHttpsOrLoopbackAndOnlyWithAKey) {
    const std::string key = "0123456789abcdef0123456789abcdef";
    ResourceEntry keyed = Entry("k", "keyed.png", "secret picture", 1);
    keyed.encryptionKey = key;
    const ResourceEntry plain = Entry("p", "plain.png", "plain picture", 1);
    ResourceEntry remote = keyed;
    remote.name = "remote.png";
    remote.url = "http://198.51.100.7/files/k";
    auto provider = Provider({keyed, plain, remote}, false);

    EXPECT_EQ(Load(*provider, "keyed.png"), "secret picture");
    const auto headers = server_.LastHeaders("k");
    EXPECT_EQ(headers.at("x-amz-server-side-encryption-customer-algorithm"), "AES256");
    EXPECT_EQ(headers.at("x-amz-server-side-encryption-customer-key"), Common::Base64(key));
    EXPECT_EQ(headers.at("x-amz-server-side-encryption-customer-key-md5"),
              Common::Base64(std::span<const std::uint8_t>(Common::Md5(key))));
    EXPECT_EQ(Load(*provider, "plain.png"), "plain picture");
    EXPECT_FALSE(server_.LastHeaders("p").contains("x-amz-server-side-encryption-customer-key"));

    // Over plain http to another host the key would travel in the clear: no request.
    bool called = false;
    provider->LoadData("remote.png", [&](const std::uint8_t* data, std::int32_t, std::function<void()>) {
        called = true;
        EXPECT_EQ(data, nullptr);
    });
    EXPECT_TRUE(called);
    EXPECT_TRUE(worker_.Idle());
    EXPECT_EQ(server_.Requests("k"), 1);

    std::string url;
    EXPECT_TRUE(provider->GetUrl("plain.png", url));
    EXPECT_EQ(url, plain.url);
    EXPECT_TRUE(provider->GetUrl("keyed.png", url));
    EXPECT_EQ(url, "");
    EXPECT_TRUE(provider->GetUrl("nothing.png", url));
    EXPECT_EQ(url, "");
}

TEST_F(WebResourceProviderTest, EncipheredCopiesAreStoredSealedAndReadBackPlain) {
    ResourceEntry entry = Entry("e", "chapter.bin", "chapter commands", 1);
    entry.encryptionKey = "0123456789abcdef0123456789abcdef";
    entry.encryptLocal = true;
    {
        auto provider = Provider({entry});
        EXPECT_EQ(Load(*provider, "chapter.bin"), "chapter commands");
    }
    const std::string stored = ReadFile(Cache() / entry.hash);
    ASSERT_EQ(stored.size(), 32u);
    EXPECT_EQ(stored.find("chapter"), std::string::npos);
    EXPECT_EQ(CacheCipher::Decrypt(ByteVector(stored.begin(), stored.end()), CacheCipher::CacheIv(),
                                   entry.encryptionKey, CipherWidth::Bits256),
              Padded("chapter commands"));
    auto provider = Provider({entry});
    const auto loaded = Load(*provider, "chapter.bin");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(*loaded, PaddedTo32("chapter commands"));  // the zero padding stays
    EXPECT_EQ(server_.Requests("e"), 1);

    // A provider given another IV seals and opens its copies with that one.
    const std::string otherIv = "AAAAAAAA-BBBBBBBB-CCCCCCCC-DDDDD";
    ResourceEntry other = Entry("o", "other.bin", "other commands", 1);
    other.encryptionKey = entry.encryptionKey;
    other.encryptLocal = true;
    WebResourceProviderOptions options;
    options.worker = sharedWorker_;
    options.cacheIv = otherIv;
    {
        WebResourceProvider withOther({other}, true, Cache(), {}, options);
        EXPECT_EQ(Load(withOther, "other.bin"), "other commands");
    }
    const std::string sealed = ReadFile(Cache() / other.hash);
    EXPECT_EQ(CacheCipher::Decrypt(ByteVector(sealed.begin(), sealed.end()), otherIv, other.encryptionKey,
                                   CipherWidth::Bits256),
              Padded("other commands"));
    WebResourceProvider again({other}, true, Cache(), {}, options);
    EXPECT_EQ(Load(again, "other.bin"), PaddedTo32("other commands"));
    EXPECT_EQ(server_.Requests("o"), 1);
}

TEST_F(WebResourceProviderTest, CopiesUnderTheRootAreReusedWhenTheirDigestMatches) {
    const ResourceEntry same = Entry("r1", "one.png", "one", 4);
    const ResourceEntry changed = Entry("r2", "two.png", "two", 4);
    const fs::path root = dir_.Path() / "data";
    fs::create_directories(root / "com.other.drama" / "deep");
    std::ofstream(root / "com.other.drama" / "deep" / (same.hash + ".png")) << "one";
    std::ofstream(root / "com.other.drama" / changed.hash) << "not two";
    auto provider = Provider({same, changed}, true, root);
    EXPECT_EQ(RunDownload(*provider, {"one.png", "two.png"}),
              (std::vector<Progress>{{0, 8, false, false}, {4, 8, false, false}, {8, 8, false, true}}));
    EXPECT_EQ(server_.Requests("r1"), 0);
    EXPECT_EQ(server_.Requests("r2"), 1);
    EXPECT_EQ(ReadFile(Cache() / same.hash), "one");
}

TEST_F(WebResourceProviderTest, ADownloadCutOffMidFileIsFinishedOnTheNextStart) {
    const std::string first = Body('1', 50'000), second = Body('2', 200'000), third = Body('3', 30'000);
    std::vector<ResourceEntry> entries{Entry("1", "1.bin", first, 49), Entry("2", "2.bin", second, 196),
                                       Entry("3", "3.bin", third, 30)};
    server_.SetFault("2", Fault::Hold);
    std::vector<Progress> calls;
    {
        auto provider = Provider(entries);
        provider->Download(
            {"1.bin", "2.bin", "3.bin"},
            [&](std::int32_t s, std::int32_t t, bool o, bool f) {
                calls.push_back({s, t, o, f});
            },
            0);
        Testing::PumpUntil(worker_, [&] { return server_.Holding(); });
        server_.Stop();  // the server dies with half of the second file sent
        Testing::PumpUntil(worker_, [&] { return !calls.empty() && calls.back().finished; });
    }
    EXPECT_EQ(calls.back(), (Progress{49, 275, false, true}));
    EXPECT_EQ(CacheFiles(), (std::vector<std::string>{entries[0].hash}));
    // A crash while writing would have left a temporary file; the next start removes it.
    std::ofstream(Cache() / (entries[1].hash + ".tmp")) << second.substr(0, 1000);

    Testing::LoopbackContentServer restarted;
    for (auto& entry : entries) {
        const std::string id = entry.name.substr(0, 1);
        restarted.Put(id, id == "1" ? first : id == "2" ? second : third);
        entry.url = restarted.Url(id);
    }
    auto provider = Provider(entries);
    provider->RemoveStaleFiles();
    EXPECT_EQ(RunDownload(*provider, {"1.bin", "2.bin", "3.bin"}).back(), (Progress{226, 226, false, true}));
    EXPECT_EQ(restarted.Requests("1"), 0);
    EXPECT_EQ(ReadFile(Cache() / entries[1].hash), second);
    EXPECT_EQ(ReadFile(Cache() / entries[2].hash), third);
    EXPECT_EQ(CacheFiles().size(), 3u);
}

// A body that never ends is stopped at the size its entry lists (with a kilobyte to spare) or,
// without one, at the worker's limit: the load fails with the cause, and nothing of it stays in
// the cache to be taken for a copy.
TEST_F(WebResourceProviderTest, AnEndlessBodyIsStoppedAtTheListedSizeAndLeavesNothing) {
    auto capture = std::make_shared<Platform::CaptureSink>();
    Platform::Logger log(capture);
    RequestRunnerOptions limits = Testing::ShortLimits();
    limits.maxResponseBytes = 64 * 1024;
    auto small = std::make_shared<DownloadWorker>(limits);
    const struct {
        const char* id;
        std::int32_t sizeKb;
        bool withCache;
        bool run;
        const char* limit;
    } cases[] = {
        {"k", 3, true, false, "4096"},
        {"z", 0, true, false, "65536"},  // no listed size: the worker's limit
        {"m", 3, false, false, "4096"},  // no cache: held in memory, as far as the listed size
        {"r", 3, true, true, "4096"},    // a chapter's run
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        capture->Clear();
        const ResourceEntry entry = Entry(c.id, std::string(c.id) + ".bin", Body('e', 1000), c.sizeKb);
        server_.SetFault(c.id, Fault::Endless);
        WebResourceProviderOptions options;
        options.worker = c.sizeKb > 0 ? sharedWorker_ : small;
        options.log = &log;
        options.freeSpaceMb = [](const fs::path&) { return 10'000; };
        WebResourceProvider provider({entry}, true, c.withCache ? Cache() : fs::path(), {}, options);
        if (c.run) {
            EXPECT_EQ(RunDownload(provider, {entry.name}),
                      (std::vector<Progress>{{0, 3, false, false}, {0, 3, false, true}}));
        } else {
            EXPECT_FALSE(Load(provider, entry.name, options.worker.get()));
        }
        EXPECT_EQ(capture->Count(Platform::LogLevel::Warning,
                                 std::string("larger than the limit of ") + c.limit + " bytes (5 tries)"),
                  1u)
            << capture->Entries().back().text;
        EXPECT_EQ(server_.Requests(c.id), 5);
        EXPECT_TRUE(CacheFiles().empty());
    }
}

// A plain copy goes to the cache as it arrives: while the answer is half sent, those bytes are
// in a temporary file there, in whole pieces, rather than held by the app (which holds less
// than a piece); an answer cut off there leaves no file behind, and the next try brings the
// whole copy.
TEST_F(WebResourceProviderTest, ABodyGoesIntoTheCacheAsItArrives) {
    const std::string body = Body('h', 1'200'000);
    constexpr std::size_t kWritten =
        600'000 / Platform::HttpBodyFile::kPieceBytes * Platform::HttpBodyFile::kPieceBytes;
    const ResourceEntry entry = Entry("h", "h.bin", body, 1172);
    server_.SetFault("h", Fault::Hold, 1);
    RequestRunnerOptions limits = Testing::ShortLimits();
    limits.timeout = std::chrono::milliseconds(0);  // the held answer ends when the test says
    limits.stallTimeout = std::chrono::seconds(20);
    auto shared = std::make_shared<DownloadWorker>(limits);
    DownloadWorker& worker = *shared;
    WebResourceProviderOptions options;
    options.worker = shared;
    WebResourceProvider provider({entry}, true, Cache(), {}, options);
    std::optional<std::string> loaded;
    provider.LoadData(entry.name, [&](const std::uint8_t* data, std::int32_t size, std::function<void()> release) {
        loaded = data ? std::string(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size)) : "none";
        if (release) release();
    });
    Testing::PumpUntil(worker, [&] {
        const auto temporary = TemporaryFiles();
        return server_.Holding() && temporary.size() == 1 && temporary[0].second == kWritten;
    });
    const auto temporary = TemporaryFiles();
    ASSERT_EQ(temporary.size(), 1u);
    EXPECT_EQ(ReadFile(Cache() / temporary[0].first), body.substr(0, kWritten));
    EXPECT_FALSE(loaded);
    server_.Release();
    Testing::PumpUntil(worker, [&] { return loaded.has_value(); });
    EXPECT_EQ(loaded, body);
    EXPECT_EQ(server_.Requests("h"), 2);
    EXPECT_EQ(CacheFiles(), (std::vector<std::string>{entry.hash}));
    EXPECT_EQ(ReadFile(Cache() / entry.hash), body);
}

// A download follows a redirect to an address the address rule allows; one to plain http on
// another machine is refused before anything goes there, and the failure names it.
TEST_F(WebResourceProviderTest, ADownloadFollowsOnlyRedirectsTheAddressRuleAllows) {
    Platform::Testing::OtherHost other;
    ASSERT_TRUE(other.Listening());
    auto capture = std::make_shared<Platform::CaptureSink>();
    Platform::Logger log(capture);
    WebResourceProviderOptions options;
    options.worker = sharedWorker_;
    options.log = &log;
    const std::string body = Body('r', 3000);
    const ResourceEntry here = Entry("here", "here.bin", body, 3);
    const ResourceEntry away = Entry("away", "away.bin", Body('a', 3000), 3);
    server_.Put("real", body);
    server_.Redirect("here", server_.Url("real"));
    server_.Redirect("away", other.Url("/files/away"));
    WebResourceProvider provider({here, away}, true, Cache(), {}, options);
    EXPECT_EQ(Load(provider, "here.bin"), body);
    EXPECT_EQ(server_.Requests("real"), 1);
    EXPECT_FALSE(Load(provider, "away.bin"));
    EXPECT_EQ(capture->Count(Platform::LogLevel::Warning,
                             "The redirect target \"" + other.Url("/files/away") + "\" is refused"),
              1u)
        << capture->Entries().back().text;
    EXPECT_EQ(other.Connections(), 0);
    EXPECT_EQ(CacheFiles(), (std::vector<std::string>{here.hash}));
}

}  // namespace
}  // namespace Taleweave::App
