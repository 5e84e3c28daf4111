// The request runners: admission (limit + 1 in flight, first come first served, no limit below
// 1), failures, and request headers.

#include "assets/delivery/request_runners.h"

#include <gtest/gtest.h>

#include "assets/delivery/testing/delivery_fixture.h"

namespace Taleweave::App {
namespace {

using testing::Fault;

TEST(RequestRunners, AdmitLimitPlusOneAndThenInArrivalOrder) {
    testing::LoopbackContentServer server;
    server.Put("held", std::string(4000, 'h'));
    server.SetFault("held", Fault::Hold);
    server.Put("quick", "q");
    DownloadWorker worker(testing::ShortLimits());
    std::vector<std::string> done;
    for (int i = 0; i < 5; ++i) {
        worker.Request(server.Url("held"), {}, [&](auto, auto&) { done.push_back("held"); },
                       [&](const std::string&) { done.push_back("held failed"); });
    }
    worker.Request(server.Url("quick"), {}, [&](auto, auto&) { done.push_back("sixth"); }, [&](auto&) { done.push_back("x"); });
    worker.Request(server.Url("quick"), {}, [&](auto, auto&) { done.push_back("seventh"); }, [&](auto&) { done.push_back("x"); });
    EXPECT_EQ(worker.ActiveRequests(), 5);
    EXPECT_EQ(worker.WaitingRequests(), 2u);
    testing::PumpUntil(worker, [&] { return server.Requests("held") == 5 && server.Holding(); });
    EXPECT_EQ(server.Requests("quick"), 0);
    server.Release();
    testing::PumpUntil(worker, [&] { return worker.Idle(); });
    ASSERT_EQ(done.size(), 7u);
    EXPECT_EQ(std::count(done.begin(), done.end(), "held failed"), 5);  // cut off mid-body
    EXPECT_LT(std::find(done.begin(), done.end(), "sixth"), std::find(done.begin(), done.end(), "seventh"));
}

TEST(RequestRunners, ALimitBelowOneAdmitsEverything) {
    testing::LoopbackContentServer server;
    server.Put("a", "a");
    WebDownloader downloader(testing::ShortLimits());
    int loaded = 0;
    for (int i = 0; i < 12; ++i) downloader.Download(server.Url("a"), 0, [&](auto body) { loaded += body ? 1 : 0; });
    EXPECT_EQ(downloader.ActiveRequests(), 12);
    testing::PumpUntil(downloader, [&] { return downloader.Idle(); });
    EXPECT_EQ(loaded, 12);
}

TEST(RequestRunners, FailuresAndHeaders) {
    testing::LoopbackContentServer server;
    server.Put("a", "body");
    DownloadWorker worker(testing::ShortLimits());
    std::string failure;
    worker.Request(server.Url("missing"), {}, [](auto, auto&) { ADD_FAILURE(); }, [&](const std::string& e) { failure = e; });
    testing::PumpUntil(worker, [&] { return worker.Idle(); });
    EXPECT_EQ(failure, "HTTP 404 Not Found");

    WebDownloader downloader(testing::ShortLimits());
    int calls = 0;
    downloader.Download(server.Url("missing"), 8, [&](auto body) {
        ++calls;
        EXPECT_FALSE(body);
        EXPECT_EQ(downloader.ActiveRequests(), 1);  // dropped after the callback
    });
    testing::PumpUntil(downloader, [&] { return downloader.Idle(); });
    EXPECT_EQ(calls, 1);

    std::string seen;
    worker.Request(server.Url("a"), {{"X-Empty", std::nullopt}, {"X-Value", std::string("v")}},
                   [&](std::vector<std::uint8_t> body, const Platform::HttpHeaders& headers) {
                       seen = std::string(body.begin(), body.end());
                       EXPECT_TRUE(headers.Contains("x-amz-meta-customhash"));  // sent as X-Amz-Meta-Customhash
                   },
                   [](auto&) { ADD_FAILURE(); });
    testing::PumpUntil(worker, [&] { return worker.Idle(); });
    EXPECT_EQ(seen, "body");
    // (The test server's parser drops empty header lines, so only the valued one shows here;
    // the client's own tests check that an empty value goes out as "X-Empty;".)
    EXPECT_EQ(server.LastHeaders("a").at("x-value"), "v");

    // A value that would split the header is never sent.
    for (const std::string& bad : {std::string("a\r\nX-Injected: 1"), std::string("a\nb"), std::string("a\0b", 3)}) {
        bool failed = false;
        worker.Request(server.Url("a"), {{"X-Bad", bad}}, [](auto, auto&) { ADD_FAILURE(); },
                       [&](const std::string&) { failed = true; });
        testing::PumpUntil(worker, [&] { return failed; });
    }
    EXPECT_EQ(server.Requests("a"), 1);
}

}  // namespace
}  // namespace Taleweave::App
