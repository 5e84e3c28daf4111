// The request layer against the test server started in this process, through the project's
// own HTTP client: when the server breaks off every answer, one call reaches it six times in
// all, with waits of 1, 2, 4, 8 and 16 seconds between the attempts, and then fails.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/flow/server/http_exchange.h"
#include "app/flow/server/request_sender.h"
#include "app/flow/server/testing/test_world.h"
#include "platform/net/http_client.h"
#include "records/apis/server_endpoints.h"
#include "records/apis/user_status_api.h"
#include "tools/testserver/sender_settings.h"
#include "tools/testserver/test_server.h"

namespace Taleweave::Tools {
namespace {

using namespace std::chrono_literals;

constexpr const char* kPackage = "com.taleweave.demo";

class TransportAgainstServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        server_ = std::make_unique<TestServer>(ServerOptions{});
        std::string error;
        ASSERT_TRUE(server_->Start(&error)) << error;
        sender_ = std::make_unique<App::RequestSender>(
            Testing::SenderSettings(server_->BaseUrl(), kPackage, "uuid-retry", "guid-retry", "1.0.0"), exchange_,
            nullptr, test_.world->Log());
    }

    // Frames of `step` seconds on the world's clock, the network polled in each, until `done`
    // holds or `limit` seconds of frames have run; the seconds of frames run.
    double RunUntil(const std::function<bool()>& done, double limit, double step = 0.05) {
        double ran = 0;
        while (!done() && ran < limit) {
            http_.Poll(2ms);
            test_.clock->Advance(step);
            test_.world->Tick(static_cast<float>(step));
            ran += step;
        }
        return ran;
    }

    // The API requests the server saw that a fault answered.
    std::size_t FaultedApiRequests() const {
        std::size_t count = 0;
        for (const auto& line : server_->Log().LinesOf("FAULT")) {
            count += line.find(std::string(Records::kApiPath)) != std::string::npos;
        }
        return count;
    }

    App::Testing::TestWorld test_{"transport-against-server"};
    std::unique_ptr<TestServer> server_;
    Platform::HttpClient http_;
    App::HttpClientExchange exchange_{http_};
    std::unique_ptr<App::RequestSender> sender_;
};

TEST_F(TransportAgainstServerTest, AnAnswerBrokenOffEveryTimeIsTriedSixTimesThenFails) {
    // A first call fetches the token over a connection the client then keeps open.
    bool first = false;
    sender_->Send<Records::UserStatusApi>(
        {}, [&](Records::UserStatusResponse) { first = true; },
        [&](std::string m) {
            ADD_FAILURE() << m;
            first = true;
        });
    RunUntil([&] { return first; }, 10);
    ASSERT_TRUE(first);

    for (const char* fault : {"hang-up@user-status", "drop-before@user-status", "drop-after@user-status"}) {
        SCOPED_TRACE(fault);
        server_->Faults().Clear();
        server_->Log().Clear();
        server_->Faults().Add(*ParseFault(fault));
        std::vector<std::string> failures;
        bool answered = false;
        sender_->Send<Records::UserStatusApi>(
            {}, [&](Records::UserStatusResponse) { answered = true; },
            [&](std::string m) { failures.push_back(std::move(m)); });
        const double waited = RunUntil([&] { return answered || !failures.empty(); }, 120);
        EXPECT_FALSE(answered);
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(FaultedApiRequests(), 6u) << ::testing::PrintToString(server_->Log().Lines());
        // 1 + 2 + 4 + 8 + 16 seconds of waits, and no more.
        EXPECT_GE(waited, 31.0);
        EXPECT_LT(waited, 40.0);
        RunUntil([] { return false; }, 5);
        EXPECT_EQ(FaultedApiRequests(), 6u);
    }
}

}  // namespace
}  // namespace Taleweave::Tools
