// The pure functions that go with the records: asset kinds and price labels, the jackpot's
// symbols, points and availability, the refill timer's steps, episode ids by position.

#include <gtest/gtest.h>

#include "records/apis/drama_data_api.h"
#include "records/apis/minigame_api.h"
#include "records/apis/shop_catalog_api.h"
#include "records/apis/ticket_refill_api.h"

namespace Taleweave::Records {
namespace {

TEST(ShopCatalog, ConvertMapsAssetKindsToAppCurrencies) {
    struct Case {
        int32_t group;
        int32_t currency;
    };
    for (Case c : {Case{2, 0}, Case{3, 1}, Case{4, 2}, Case{1, -1}, Case{0, -1}, Case{7, -1}, Case{-1, -1},
                   Case{INT32_MIN, -1}}) {
        EXPECT_EQ(Convert(static_cast<AssetGroup>(c.group)), c.currency) << c.group;
    }
}

TEST(ShopCatalog, ExchangePriceLabels) {
    EXPECT_EQ(ExchangePriceLabel(100, Convert(AssetGroup::Point)), "100 pt");
    EXPECT_EQ(ExchangePriceLabel(5, Convert(AssetGroup::Ruby)), "5 ruby");
    EXPECT_EQ(ExchangePriceLabel(2, Convert(AssetGroup::Ticket)), "2 ticket");
    EXPECT_EQ(ExchangePriceLabel(100, Convert(AssetGroup::Unmapped)), "100 ");  // a trailing blank
}

TEST(Minigame, PrizeSymbols) {
    struct Case {
        int32_t prize;
        std::optional<std::string_view> first;
        std::optional<std::string_view> second;
    };
    const Case cases[] = {
        {1, "cherry", "heart"},          {2, "lemon", "rabbit"},
        {3, "vantor", "vantor"},         {4, "kun", "chan"},
        {5, "seven", "seven"},           {0, std::nullopt, std::nullopt},
        {6, std::nullopt, std::nullopt}, {-1, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PrizeSymbol(c.prize, false), c.first) << c.prize;
        EXPECT_EQ(PrizeSymbol(c.prize, true), c.second) << c.prize;
    }
}

TEST(Minigame, PointsAndAvailability) {
    EXPECT_EQ(SpinPoints(-5), 0);
    EXPECT_EQ(SpinPoints(30), 30);
    EXPECT_EQ(AvailabilityWait(0, 1000), std::nullopt);  // no timer
    EXPECT_EQ(AvailabilityWait(900, 1000), 0);           // already past: available at once
    EXPECT_EQ(AvailabilityWait(1000, 1000), 0);
    EXPECT_EQ(AvailabilityWait(1001, 1000), 1);
    EXPECT_EQ(AvailabilityWait(1600, 1000), 600);
}

TEST(TicketRefill, StepsFromAThousandSecondsAhead) {
    // Above 100 seconds a tenth of what remains, then half seconds, then the refill at the
    // first check at or after the free ticket time.
    int64_t remaining = 1000;
    double elapsed = 0;
    std::vector<double> longWaits;
    int halfSteps = 0;
    while (true) {
        RefillStep step = NextRefillStep(remaining);
        if (step.refillNow) break;
        if (step.waitSeconds >= 1) {
            longWaits.push_back(step.waitSeconds);
        } else {
            ++halfSteps;
        }
        elapsed += step.waitSeconds;
        remaining = 1000 - static_cast<int64_t>(elapsed);
    }
    ASSERT_GE(longWaits.size(), 3u);
    EXPECT_EQ(longWaits[0], 100);
    EXPECT_EQ(longWaits[1], 90);
    EXPECT_EQ(longWaits[2], 81);
    EXPECT_GT(halfSteps, 0);
    EXPECT_GE(elapsed, 1000);
    EXPECT_TRUE(NextRefillStep(0).refillNow);
    EXPECT_TRUE(NextRefillStep(-3).refillNow);
    EXPECT_EQ(NextRefillStep(100).waitSeconds, 0.5);
    EXPECT_EQ(NextRefillStep(101).waitSeconds, 10);
}

TEST(DramaData, EpisodeIdByPosition) {
    List<Nullable<EpisodeInfo>> episodes =
        std::vector<Nullable<EpisodeInfo>>{EpisodeInfo{}, EpisodeInfo{}, std::nullopt};
    (*episodes)[0]->episode_id = 11;
    (*episodes)[1]->episode_id = 12;
    EXPECT_EQ(EpisodeIdAt(episodes, 1), 12);
    EXPECT_EQ(EpisodeIdAt(episodes, 2), 0);  // a null entry
    EXPECT_EQ(EpisodeIdAt(episodes, 3), 0);  // outside the list
    EXPECT_EQ(EpisodeIdAt(episodes, -1), 0);
    EXPECT_EQ(EpisodeIdAt(std::nullopt, 0), 0);
}

}  // namespace
}  // namespace Taleweave::Records
