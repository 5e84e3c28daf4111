#pragma once
// For tests: the app flow over a scripted server and the recording UI. Each API request is
// answered from the fixture's fields by the code of its first sub-request; the world runs on
// a manual clock in a user-data folder of its own.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/flow/app_flow.h"
#include "app/flow/server/testing/fake_exchange.h"
#include "app/flow/server/testing/test_world.h"
#include "app/flow/testing/flow_services.h"
#include "app/flow/testing/recording_ui.h"
#include "platform/core/world.h"
#include "player/scene/scene_services.h"

namespace Taleweave::App::Testing {

inline Records::LanguageInfo Language(int32_t id, std::string title) {
    Records::LanguageInfo info;
    info.id = id;
    info.title = std::move(title);
    info.version = "1";
    info.iso = "xx";
    return info;
}

// The flow over a scripted server: each API request is answered from the fields below by
// the code of its first sub-request.
class FlowFixture : public ::testing::Test {
protected:
    FlowFixture() {
        RequestSender::Settings settings;
        settings.transport = {
            "com.example.app", "http://127.0.0.1:1/api", "http://127.0.0.1:1/oauth/token", "2", "s", "u", "g", 0};
        settings.version = "1.0";
        sender_ = std::make_unique<RequestSender>(settings, exchange_, nullptr, world_->Log());
        client_ =
            std::make_unique<ServerClient>("com.example.app", *sender_, DeviceValues{}, test_.archive, world_->Log());
        drama_.drama_id = 1;
        Records::ManifestInfo manifest;
        manifest.url = "http://127.0.0.1:1/content/manifest.xml";
        drama_.manifest_list = std::vector<Records::Nullable<Records::ManifestInfo>>{manifest};
    }
    ~FlowFixture() override { flow_.reset(); }

    // The flow over the fixture's server and UI; `configure` adds to its services, and what
    // it leaves unset is filled as the app fills it.
    void MakeFlow(const std::function<void(AppFlowServices&)>& configure = {}) {
        AppFlowServices services{*client_,      ui_,     ui_,           texts_,           ui_,
                                 world_->Log(), *clock_, test_.archive, "com.example.app"};
        services.formatTime = [](int64_t) { return std::string("15:30"); };
        if (configure) configure(services);
        defaults_.Fill(services, *world_);
        flow_ = std::make_unique<AppFlow>(services);
    }

    // Answers every waiting request and runs frames until nothing more happens.
    void Serve(int frames = 8) {
        for (int i = 0; i < frames; ++i) {
            while (!exchange_.pending.empty()) {
                const auto& request = exchange_.pending.front().request;
                if (request.url.ends_with("/oauth/token")) {
                    exchange_.Answer(FakeExchange::Token());
                    continue;
                }
                std::string body(request.body.begin(), request.body.end());
                requests_.push_back(CodeOf(body));
                exchange_.Answer(Respond(requests_.back()));
            }
            clock_->Advance(0.25);
            world_->Tick(0.25f);
        }
    }

    static std::string CodeOf(const std::string& body) {
        size_t at = body.find("\xa2id\xa6");
        return at == std::string::npos ? "" : body.substr(at + 4, 6);
    }

    Platform::HttpResponse Respond(const std::string& code) {
        if (auto it = faults_.find(code); it != faults_.end() && it->second > 0) {
            --it->second;
            return FakeExchange::Ok("", {{"X-Status", "2"}});
        }
        if (code == Records::LanguageListApi::kId) {
            Records::LanguageListResponse r;
            r.languages = std::vector<Records::Nullable<Records::LanguageInfo>>(languages_.begin(), languages_.end());
            return FakeExchange::Record(r);
        }
        if (code == Records::SetLanguageApi::kId) return FakeExchange::Record(Records::SetLanguageResponse{});
        if (code == Records::I18nApi::kId) {
            Records::I18nResponse r;
            Records::I18nTextSet set;
            set.language_id = 1;
            set.version = "1";
            Records::I18nEntry entry;
            entry.text_id = "NETWORK_DEFAULT_ERROR";
            entry.text = "Netzwerkfehler";
            set.i18n = std::vector<Records::Nullable<Records::I18nEntry>>{entry};
            r.text_set = set;
            return FakeExchange::Record(r);
        }
        if (code == Records::LoginApi::kId) {
            Records::LoginResponse r;
            r.drama = drama_;
            Records::UserStatus status;
            status.point = 5;
            status.identifier = "user-1";
            status.free_ticket_time_stamp = refillStamp_;
            r.user_status = status;
            r.ad_banners = banners_;
            return FakeExchange::Record(r);
        }
        if (code == Records::RequestErrorReportApi::kId)
            return FakeExchange::Record(Records::RequestErrorReportResponse{});
        if (code == Records::TicketRefillApi::kId) {
            Records::TicketRefillResponse r;
            r.refilled = true;
            Records::UserStatus status;
            status.free_ticket_time_stamp = refillAgainStamp_;
            r.user_status = status;
            return FakeExchange::Record(r);
        }
        return FakeExchange::Status(500);
    }

    TestWorld test_{"flow", std::make_shared<Player::SceneServices>()};
    const std::filesystem::path& dir_ = test_.dir;
    std::shared_ptr<Platform::CaptureSink>& sink_ = test_.sink;
    std::shared_ptr<Platform::ManualClock>& clock_ = test_.clock;
    std::unique_ptr<Platform::World>& world_ = test_.world;
    FakeExchange exchange_;
    std::unique_ptr<RequestSender> sender_;
    std::unique_ptr<ServerClient> client_;
    RecordingUI ui_;
    TextMapLanguageTable texts_;
    FlowServiceDefaults defaults_;  // goes after the flow that uses what it made
    std::unique_ptr<AppFlow> flow_;
    std::vector<Records::LanguageInfo> languages_;
    Records::DramaInfo drama_;
    Records::Nullable<Records::AdBannerList> banners_;  // of the login answer
    std::map<std::string, int> faults_;
    int32_t refillStamp_ = 0;
    int32_t refillAgainStamp_ = 0;
    std::vector<std::string> requests_;
};

}  // namespace Taleweave::App::Testing
