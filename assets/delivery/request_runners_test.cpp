// The request runners: admission (limit + 1 in flight, first come first served, no limit below
// 1), failures, and request headers.

#include "assets/delivery/request_runners.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "assets/delivery/request_runner_host.h"
#include "assets/delivery/testing/delivery_fixture.h"
#include "platform/core/object.h"
#include "platform/core/world.h"

namespace Taleweave::App {
namespace {

using Testing::Fault;

// Held answers end when the test releases them, never by a client timeout that a busy machine
// could reach first.
RequestRunnerOptions HoldLimits() {
    RequestRunnerOptions options = Testing::ShortLimits();
    options.timeout = std::chrono::milliseconds(0);
    options.stallTimeout = std::chrono::seconds(20);
    return options;
}

TEST(RequestRunners, AdmitLimitPlusOne) {
    Testing::LoopbackContentServer server;
    server.Put("held", std::string(4000, 'h'));
    server.SetFault("held", Fault::Hold);
    server.Put("quick", "q");
    DownloadWorker worker(HoldLimits());
    std::vector<std::string> done;
    for (int i = 0; i < 5; ++i) {
        worker.Request(
            server.Url("held"), {}, [&](auto, auto&) { done.push_back("held"); },
            [&](const std::string&) { done.push_back("held failed"); });
    }
    worker.Request(
        server.Url("quick"), {}, [&](auto, auto&) { done.push_back("sixth"); }, [&](auto&) { done.push_back("x"); });
    EXPECT_EQ(worker.ActiveRequests(), 5);
    EXPECT_EQ(worker.WaitingRequests(), 1u);
    Testing::PumpUntil(worker, [&] { return server.Requests("held") == 5 && server.Holding(); });
    EXPECT_EQ(server.Requests("quick"), 0);
    server.Release();
    Testing::PumpUntil(worker, [&] { return worker.Idle(); });
    ASSERT_EQ(done.size(), 6u);
    EXPECT_EQ(std::count(done.begin(), done.end(), "held failed"), 5);  // cut off mid-body
    EXPECT_EQ(std::count(done.begin(), done.end(), "sixth"), 1);
}

TEST(RequestRunners, WaitingRequestsStartInArrivalOrder) {
    Testing::LoopbackContentServer server;
    server.Put("held", std::string(4000, 'h'));
    server.SetFault("held", Fault::Hold);
    for (const char* id : {"q0", "q1", "q2"}) server.Put(id, id);
    DownloadWorker worker(HoldLimits());
    worker.maxConnections = 1;  // two in flight
    int finished = 0;
    for (const char* id : {"held", "q0", "q1", "q2"}) {
        worker.Request(
            server.Url(id), {}, [&](auto, auto&) { ++finished; }, [&](auto&) { ++finished; });
    }
    EXPECT_EQ(worker.ActiveRequests(), 2);
    Testing::PumpUntil(worker, [&] { return finished == 1; });  // q0 is done, the held one still runs
    EXPECT_EQ(worker.WaitingRequests(), 1u);
    Testing::PumpUntil(worker, [&] { return finished == 2; });
    EXPECT_EQ(server.Requests("q1"), 1);
    EXPECT_EQ(worker.WaitingRequests(), 0u);
    Testing::PumpUntil(worker, [&] { return finished == 3; });
    EXPECT_EQ(server.Requests("q2"), 1);
    // The held request is still in flight; its answer may reach the server's handler only now
    // (nothing orders its server thread against the quick ones), so wait for that.
    EXPECT_EQ(worker.ActiveRequests(), 1);
    Testing::PumpUntil(worker, [&] { return server.Holding(); });
    EXPECT_EQ(finished, 3);
    server.Release();
    Testing::PumpUntil(worker, [&] { return worker.Idle(); });
}

TEST(RequestRunners, ALimitBelowOneAdmitsEverything) {
    Testing::LoopbackContentServer server;
    server.Put("a", "a");
    WebDownloader downloader(Testing::ShortLimits());
    int calls = 0;
    // (Whether all twelve get through the test server's short listen queue in time is not the
    // point; that all start at once, each with one answer, is.)
    for (int i = 0; i < 12; ++i) downloader.Download(server.Url("a"), 0, [&](auto) { ++calls; });
    EXPECT_EQ(downloader.ActiveRequests(), 12);
    EXPECT_EQ(downloader.WaitingRequests(), 0u);
    Testing::PumpUntil(downloader, [&] { return downloader.Idle(); });
    EXPECT_EQ(calls, 12);
}

TEST(RequestRunners, FailuresAndHeaders) {
    Testing::LoopbackContentServer server;
    server.Put("a", "body");
    DownloadWorker worker(Testing::ShortLimits());
    std::string failure;
    worker.Request(
        server.Url("missing"), {}, [](auto, auto&) { ADD_FAILURE(); }, [&](const std::string& e) { failure = e; });
    Testing::PumpUntil(worker, [&] { return worker.Idle(); });
    EXPECT_EQ(failure, "HTTP 404 Not Found");

    WebDownloader downloader(Testing::ShortLimits());
    int calls = 0;
    downloader.Download(server.Url("missing"), 8, [&](auto body) {
        ++calls;
        EXPECT_FALSE(body);
        EXPECT_EQ(downloader.ActiveRequests(), 1);  // dropped after the callback
    });
    Testing::PumpUntil(downloader, [&] { return downloader.Idle(); });
    EXPECT_EQ(calls, 1);

    std::string seen;
    worker.Request(
        server.Url("a"), {{"X-Empty", std::nullopt}, {"X-Value", std::string("v")}},
        [&](std::vector<std::uint8_t> body, const Platform::HttpHeaders& headers) {
            seen = std::string(body.begin(), body.end());
            EXPECT_TRUE(headers.Contains("x-amz-meta-customhash"));  // sent as X-Amz-Meta-Customhash
        },
        [](auto&) { ADD_FAILURE(); });
    Testing::PumpUntil(worker, [&] { return worker.Idle(); });
    EXPECT_EQ(seen, "body");
    // (The test server's parser drops empty header lines, so only the valued one shows here;
    // the client's own tests check that an empty value goes out as "X-Empty;".)
    EXPECT_EQ(server.LastHeaders("a").at("x-value"), "v");

    // A value that would split the header is never sent.
    for (const std::string& bad : {std::string("a\r\nX-Injected: 1"), std::string("a\nb"), std::string("a\0b", 3)}) {
        bool failed = false;
        worker.Request(
            server.Url("a"), {{"X-Bad", bad}}, [](auto, auto&) { ADD_FAILURE(); },
            [&](const std::string&) { failed = true; });
        Testing::PumpUntil(worker, [&] { return failed; });
    }
    EXPECT_EQ(server.Requests("a"), 1);
}

// Each world's host holds runners of its own and moves them once per frame of that world.
// A body that trickles in (never still for as long as the stall limit) ends at its deadline,
// which grows with the largest body the request takes, in both runners; a quicker body of the
// same size arrives.
TEST(RequestRunners, ATricklingBodyEndsAtItsDeadline) {
    Testing::LoopbackContentServer server;
    server.Put("trickle", std::string(4000, 't'));
    server.SetFault("trickle", Fault::Trickle);
    server.Put("whole", std::string(4000, 'w'));
    RequestRunnerOptions options = Testing::ShortLimits();
    options.timeout = std::chrono::milliseconds(0);  // the deadline alone
    options.deadline.base = std::chrono::milliseconds(200);
    options.deadline.slowestBytesPerSecond = 64 * 1024;
    options.maxResponseBytes = 8 * 1024;  // the downloader's body limit
    DownloadWorker worker(options);
    WebDownloader downloader(options);
    std::vector<std::string> failures;
    std::vector<std::string> arrived;
    for (const char* id : {"trickle", "whole"}) {
        DownloadBodyTarget target;
        target.maxBytes = 5 * 1024;
        worker.Request(
            server.Url(id), {}, [&, id](auto, auto&) { arrived.push_back(std::string("worker ") + id); },
            [&](const std::string& error) { failures.push_back(error); }, std::move(target));
        downloader.Download(server.Url(id), 8, [&, id](std::optional<std::vector<std::uint8_t>> body) {
            arrived.push_back(std::string(body ? "downloader " : "nothing from downloader ") + id);
        });
    }
    Testing::PumpUntil(worker, [&] {
        downloader.Update();
        return worker.Idle() && downloader.Idle();
    });
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("timed out"), std::string::npos) << failures[0];
    std::sort(arrived.begin(), arrived.end());
    EXPECT_EQ(arrived,
              (std::vector<std::string>{"downloader whole", "nothing from downloader trickle", "worker whole"}));
    // The deadline: the base, and the body limit at the slowest rate, rounded up to a millisecond.
    EXPECT_EQ(options.deadline.For(64 * 1024 + 1), std::chrono::milliseconds(1201));
    EXPECT_EQ(Platform::DownloadDeadline{}.For(18'979), std::chrono::milliseconds(31'159));
}

TEST(RequestRunners, AWorldsRunnersMoveOncePerFrameOfThatWorld) {
    Testing::LoopbackContentServer server;
    server.Put("a", "framed");
    Platform::WorldOptions options;
    options.logSink = std::make_shared<Platform::CaptureSink>();
    Platform::World world(options);
    Platform::World other(options);
    RequestRunnerHost& host = RequestRunnerHost::Ensure(world);
    EXPECT_EQ(&RequestRunnerHost::Ensure(world), &host);
    EXPECT_EQ(host.GetObject().Name(), "WebResProvider");
    EXPECT_EQ(host.Worker(), host.Worker());
    EXPECT_NE(RequestRunnerHost::Ensure(other).Worker(), host.Worker());
    EXPECT_NE(RequestRunnerHost::Ensure(other).Downloader(), host.Downloader());
    std::optional<std::string> body;
    const std::shared_ptr<WebDownloader> downloader = host.Downloader();
    downloader->Download(server.Url("a"), 8, [&](auto bytes) {
        if (bytes) body = std::string(bytes->begin(), bytes->end());
    });
    for (int frame = 0; frame < 20; ++frame) {
        other.Tick(0.016f);  // another world's frames leave it where it is
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(body);
    EXPECT_FALSE(downloader->Idle());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!body && std::chrono::steady_clock::now() < deadline) {
        world.Tick(0.016f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(body, "framed");
    EXPECT_TRUE(downloader->Idle());
}

}  // namespace
}  // namespace Taleweave::App
