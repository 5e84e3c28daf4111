// The request sender's operations that no flow of the app calls, each sent to the test server
// started in this process: the bytes and the headers the server received, and the decoded
// answer handed to the result callback. Those that change balances reach the server once when
// the answer is broken off.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/flow/server/http_exchange.h"
#include "app/flow/server/request_sender.h"
#include "app/flow/server/testing/test_world.h"
#include "platform/net/http_client.h"
#include "records/apis/server_endpoints.h"
#include "tools/testserver/sender_settings.h"
#include "tools/testserver/test_folders.h"
#include "tools/testserver/test_server.h"

namespace Taleweave::Tools {
namespace {

using namespace std::chrono_literals;
using Headers = std::vector<std::pair<std::string, std::string>>;

constexpr const char* kPackage = "com.taleweave.demo";
constexpr const char* kUuid = "uuid-send-operations";

std::vector<uint8_t> Hex(std::string_view text) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < text.size();) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        out.push_back(static_cast<uint8_t>(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
        i += 2;
    }
    return out;
}

std::string ToHex(const std::vector<uint8_t>& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (uint8_t b : bytes) {
        if (!out.empty()) out += ' ';
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

// MessagePack written out by hand (small maps and arrays, strings below 256 bytes), for the
// requests whose bytes the test spells out element by element.
struct Pack {
    Pack& Array(uint8_t count) {
        bytes.push_back(static_cast<uint8_t>(0x90 | count));
        return *this;
    }
    Pack& Map(uint8_t count) {
        bytes.push_back(static_cast<uint8_t>(0x80 | count));
        return *this;
    }
    Pack& Str(std::string_view text) {
        if (text.size() < 32) {
            bytes.push_back(static_cast<uint8_t>(0xa0 | text.size()));
        } else {
            bytes.push_back(0xd9);
            bytes.push_back(static_cast<uint8_t>(text.size()));
        }
        bytes.insert(bytes.end(), text.begin(), text.end());
        return *this;
    }
    Pack& Nil() {
        bytes.push_back(0xc0);
        return *this;
    }
    // The user status entry every status-answered request carries, without analytics.
    Pack& UserStatus() { return Map(2).Str("id").Str("050001").Str("011002").Nil(); }

    std::vector<uint8_t> bytes;
};

// A store receipt as the desktop store writes it.
std::string Receipt(const std::string& transaction, const std::string& product) {
    nlohmann::ordered_json receipt{{std::string(Records::kReceiptStoreKey), "local"},
                                   {std::string(Records::kReceiptTransactionKey), transaction},
                                   {std::string(Records::kReceiptProductKey), product}};
    return receipt.dump();
}

// What one operation's exchange came to.
struct Outcome {
    bool answered = false;
    std::optional<std::string> failure;

    // The result callback: runs `check` on the decoded answer.
    template <class Response>
    std::function<void(Response)> Answer(std::function<void(const Response&)> check) {
        return [this, check](Response response) {
            answered = true;
            check(response);
        };
    }
    std::function<void(std::string)> Failed() {
        return [this](std::string message) { failure = std::move(message); };
    }
    bool Done() const { return answered || failure; }
};

class SendOperationsAgainstServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A shop product 12 with a store product of its own, beside the built-in exchange offer.
        std::ofstream(dir_ / "catalog.json")
            << R"({"shop_products": [{"shop_product_id": 12, "asset_group_id": 2, "title": "12 rubies", "desc": "",)"
            << R"( "store_product_id": "ruby_12", "price": "0.49", "amount": 12, "bonus": 0, "hot_deal": false}]})";
        ServerOptions options;
        options.catalogFile = dir_ / "catalog.json";
        server_ = std::make_unique<TestServer>(options);
        std::string error;
        ASSERT_TRUE(server_->Start(&error)) << error;
        sender_ = std::make_unique<App::RequestSender>(
            Testing::SenderSettings(server_->BaseUrl(), kPackage, kUuid, "guid-send-operations", "1.0.0"), exchange_,
            nullptr, test_.world->Log());
    }
    void TearDown() override {
        if (server_) server_->Stop();
        std::filesystem::remove_all(dir_);
    }

    // Frames of 50 ms on the world's clock, the network polled in each, until `outcome` is done
    // or `limit` seconds of frames have run.
    void RunUntilDone(const Outcome& outcome, double limit = 60) {
        for (double ran = 0; !outcome.Done() && ran < limit; ran += 0.05) {
            http_.Poll(2ms);
            test_.clock->Advance(0.05);
            test_.world->Tick(0.05f);
        }
    }

    std::size_t FaultedApiRequests() const {
        std::size_t count = 0;
        for (const auto& line : server_->Log().LinesOf("FAULT")) {
            count += line.find(std::string(Records::kApiPath)) != std::string::npos;
        }
        return count;
    }

    std::filesystem::path dir_ = Testing::FreshDir("send-operations");
    App::Testing::TestWorld test_{"send-operations"};
    std::unique_ptr<TestServer> server_;
    Platform::HttpClient http_;
    App::HttpClientExchange exchange_{http_};
    std::unique_ptr<App::RequestSender> sender_;
};

// The X- headers of a request, sorted by name (their order on the wire is free).
Headers OwnHeaders(const Headers& headers) {
    Headers own;
    for (const auto& [name, value] : headers) {
        if (name.size() > 2 && (name[0] == 'X' || name[0] == 'x') && name[1] == '-') own.emplace_back(name, value);
    }
    std::sort(own.begin(), own.end());
    return own;
}

TEST_F(SendOperationsAgainstServerTest, EachOperationSendsItsRequestAndHandsOverTheDecodedAnswer) {
    using App::RequestSender;
    const Headers none;
    const Headers versioned = {{"X-appVersion", "1.0.0"}, {"X-osType", "2"}, {"X-versionCheck", "1"}};
    const Headers report = {{"X-ignoreError", "1"}, {"X-report", "1"}};
    const std::string receipt = Receipt("store-tx-12", "ruby_12");

    struct Case {
        const char* api;  // as the server names it
        std::function<void(RequestSender&, Outcome&)> post;
        std::vector<uint8_t> bytes;
        Headers headers;
    };
    const std::vector<Case> cases = {
        {"package-url",
         [](RequestSender& s, Outcome& o) {
             s.PostPackageUrl("a.b", o.Answer<Records::PackageUrlResponse>([](const auto& r) {
                 ASSERT_TRUE(r.result);
                 EXPECT_EQ(r.result->url, "https://store.invalid/details?id=a.b");
             }),
                              o.Failed());
         },
         Hex("91 82 A2 69 64 A6 30 31 30 30 30 33 AC 70 61 63 6B 61 67 65 5F 6E 61 6D 65 A3 61 2E 62"), none},
        {"drama-search",
         [](RequestSender& s, Outcome& o) {
             s.PostDramaSearch("moon",
                               o.Answer<Records::DramaSearchResponse>([](const auto& r) { EXPECT_FALSE(r.dramas); }),
                               o.Failed());
         },
         Pack().Array(1).Map(2).Str("id").Str("020005").Str("keyword").Str("moon").bytes, none},
        {"store-receipt",
         [&](RequestSender& s, Outcome& o) {
             s.PostStoreReceipt(receipt, "EUR", Records::Decimal{49, 2},
                                o.Answer<Records::StoreReceiptResponse>([&](const auto& r) {
                                    EXPECT_EQ(r.transaction_ids, (std::vector<Records::String>{"store-tx-12"}));
                                    ASSERT_TRUE(r.user_status);
                                    EXPECT_EQ(r.user_status->ruby, server_->AccountOf(kUuid)->ruby);
                                }),
                                o.Failed());
         },
         Pack()
             .Array(2)
             .Map(4)
             .Str("id")
             .Str("060005")
             .Str("receipt")
             .Str(receipt)
             .Str("currency_code")
             .Str("EUR")
             .Str("localized_price")
             .Str("0.49")
             .UserStatus()
             .bytes,
         versioned},
        {"drama-data",
         [](RequestSender& s, Outcome& o) {
             s.PostDramaData(1, o.Answer<Records::DramaDataResponse>([](const auto& r) {
                 ASSERT_TRUE(r.drama);
                 EXPECT_EQ(r.drama->drama_id, 1);
                 ASSERT_TRUE(r.drama->manifest_list && r.drama->manifest_list->size() == 1);
                 EXPECT_FALSE((*r.drama->manifest_list)[0]->hash.value_or("").empty());
             }),
                             o.Failed());
         },
         Pack().Array(1).Map(2).Str("id").Str("020001").Str("drama_id").Str("1").bytes, none},
        {"manifest-list",
         [](RequestSender& s, Outcome& o) {
             s.PostManifestList(1, 1, o.Answer<Records::ManifestListResponse>([](const auto& r) {
                 ASSERT_TRUE(r.manifest_list && r.manifest_list->size() == 1);
                 EXPECT_FALSE((*r.manifest_list)[0]->url.value_or("").empty());
             }),
                                o.Failed());
         },
         Pack().Array(1).Map(3).Str("id").Str("020007").Str("drama_id").Str("1").Str("serial").Str("1").bytes, none},
        {"chapter-open",
         [](RequestSender& s, Outcome& o) {
             s.PostChapterOpen(1, 101, 2, 1, o.Answer<Records::ChapterOpenResponse>([](const auto& r) {
                 EXPECT_TRUE(r.user_status);
                 EXPECT_TRUE(r.save_slots);
             }),
                               o.Failed());
         },
         Pack()
             .Array(4)
             .Map(5)
             .Str("id")
             .Str("050008")
             .Str("drama_id")
             .Str("1")
             .Str("episode_id")
             .Str("101")
             .Str("chapter_id")
             .Str("2")
             .Str("save_slot")
             .Str("1")
             .UserStatus()
             .Map(2)
             .Str("id")
             .Str("050005")
             .Str("drama_id")
             .Str("1")
             .Map(2)
             .Str("id")
             .Str("050014")
             .Str("drama_id")
             .Str("1")
             .bytes,
         versioned},
        {"shop-catalog",
         [](RequestSender& s, Outcome& o) {
             s.PostShopCatalog(o.Answer<Records::ShopCatalogResponse>([](const auto& r) {
                 ASSERT_TRUE(r.shop_products && r.shop_products->size() == 1);
                 EXPECT_EQ((*r.shop_products)[0]->shop_product_id, 12);
                 EXPECT_TRUE(r.exchange_offers);
             }),
                               o.Failed());
         },
         Hex("92 81 A2 69 64 A6 30 36 30 30 30 31 81 A2 69 64 A6 30 36 30 30 30 32"), none},
        {"shop-product",
         [](RequestSender& s, Outcome& o) {
             s.PostShopProduct(
                 12, o.Answer<Records::ShopProductResponse>([](const auto& r) { EXPECT_TRUE(r.user_status); }),
                 o.Failed());
         },
         Hex("92 82 A2 69 64 A6 30 36 30 30 30 33 AF 73 68 6F 70 5F 70 72 6F 64 75 63 74 5F 69 64 A2 31 32"
             " 82 A2 69 64 A6 30 35 30 30 30 31 A6 30 31 31 30 30 32 C0"),
         none},
        {"asset",
         [](RequestSender& s, Outcome& o) {
             s.PostAsset(5, 2, o.Answer<Records::AssetResponse>([](const auto& r) { EXPECT_TRUE(r.user_status); }),
                         o.Failed());
         },
         Hex("92 83 A2 69 64 A6 30 31 32 30 30 33 A8 61 73 73 65 74 5F 69 64 A1 35 A9 61 73 73 65 74 5F 6E 75 6D"
             " A1 32 82 A2 69 64 A6 30 35 30 30 30 31 A6 30 31 31 30 30 32 C0"),
         none},
        {"status-action",
         [](RequestSender& s, Outcome& o) {
             s.PostStatusAction(
                 o.Answer<Records::StatusActionResponse>([](const auto& r) { EXPECT_TRUE(r.user_status); }),
                 o.Failed());
         },
         Hex("92 81 a2 69 64 a6 30 31 32 30 30 32 82 a2 69 64 a6 30 35 30 30 30 31 a6 30 31 31 30 30 32 c0"), none},
        {"bare-action",
         [](RequestSender& s, Outcome& o) {
             s.PostBareAction(o.Answer<Records::BareActionResponse>([](const auto&) {}), o.Failed());
         },
         Hex("91 81 a2 69 64 a6 30 31 32 30 30 31"), none},
        {"string-list",
         [](RequestSender& s, Outcome& o) {
             s.PostStringList(o.Answer<Records::StringListResponse>([](const auto& r) { EXPECT_TRUE(r.result); }),
                              o.Failed());
         },
         Hex("91 81 A2 69 64 A6 30 31 32 30 30 34"), none},
        {"log-report",
         [](RequestSender& s, Outcome& o) {
             s.PostLogReport("a", std::nullopt, "b", o.Answer<Records::LogReportResponse>([](const auto&) {}),
                             o.Failed());
         },
         Pack()
             .Array(1)
             .Map(4)
             .Str("id")
             .Str("011005")
             .Str("condition")
             .Str("a")
             .Str("type")
             .Nil()
             .Str("trace")
             .Str("b")
             .bytes,
         report},
        {"event-report",
         [](RequestSender& s, Outcome& o) {
             // The counter named drama_id is left out: it would replace the position.
             Common::OrderedMap<std::string, int32_t> counters{{"drama_id", 9}, {"hits", 5}};
             s.PostEventReport(3, 40, 2, "x", counters, o.Answer<Records::EventReportResponse>([](const auto&) {}),
                               o.Failed());
         },
         Pack()
             .Array(1)
             .Map(6)
             .Str("id")
             .Str("011003")
             .Str("drama_id")
             .Str("3")
             .Str("episode_id")
             .Str("40")
             .Str("chapter_id")
             .Str("2")
             .Str("desc")
             .Str("x")
             .Str("hits")
             .Str("5")
             .bytes,
         none},
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.api);
        Outcome outcome;
        c.post(*sender_, outcome);
        RunUntilDone(outcome);
        ASSERT_TRUE(outcome.Done()) << "no answer";
        EXPECT_TRUE(outcome.answered) << outcome.failure.value_or("");
        auto arrived = server_->LastApiRequest();
        ASSERT_TRUE(arrived);
        EXPECT_EQ(arrived->api, c.api);
        EXPECT_EQ(ToHex(arrived->body), ToHex(c.bytes));
        EXPECT_EQ(OwnHeaders(arrived->headers), c.headers);
    }
    EXPECT_EQ(server_->Log().CountOf("PROTOCOL"), 0u) << ::testing::PrintToString(server_->Log().LinesOf("PROTOCOL"));
    EXPECT_EQ(server_->Log().CountOf("ERROR"), 0u);
}

TEST_F(SendOperationsAgainstServerTest, ThoseThatChangeBalancesReachTheServerOnceWhenTheAnswerBreaksOff) {
    using App::RequestSender;
    struct Case {
        const char* fault;
        std::function<void(RequestSender&, Outcome&)> post;
    };
    const std::vector<Case> cases = {
        {"drop-after@store-receipt",
         [](RequestSender& s, Outcome& o) {
             s.PostStoreReceipt(Receipt("store-tx-once", "ruby_12"), "EUR", Records::Decimal{49, 2},
                                o.Answer<Records::StoreReceiptResponse>([](const auto&) {}), o.Failed());
         }},
        {"drop-after@shop-product",
         [](RequestSender& s, Outcome& o) {
             s.PostShopProduct(12, o.Answer<Records::ShopProductResponse>([](const auto&) {}), o.Failed());
         }},
        {"drop-after@asset",
         [](RequestSender& s, Outcome& o) {
             s.PostAsset(5, 2, o.Answer<Records::AssetResponse>([](const auto&) {}), o.Failed());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        server_->Faults().Clear();
        server_->Log().Clear();
        server_->Faults().Add(*ParseFault(c.fault));
        Outcome outcome;
        c.post(*sender_, outcome);
        RunUntilDone(outcome);
        EXPECT_FALSE(outcome.answered);
        EXPECT_TRUE(outcome.failure);
        EXPECT_EQ(FaultedApiRequests(), 1u) << ::testing::PrintToString(server_->Log().Lines());
    }
}

}  // namespace
}  // namespace Taleweave::Tools
