#pragma once
// MinigameStartApi: one spin of the jackpot; MinigameAdBonusApi: claiming the ad bonus after a
// spin.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/reflect/reflect.h"
#include "records/apis/user_status_api.h"
#include "records/formatting/record_formatter_rows.h"
#include "records/formatting/record_forms.h"
#include "records/formatting/record_types.h"

namespace Taleweave::Records {

// A spin.
struct MinigameStartParams {
    static constexpr std::string_view kId = "013001";
    String id = std::string(kId);
};

// The spin.
struct MinigameStartRequest {
    Nullable<MinigameStartParams> params = MinigameStartParams{};
    Nullable<UserStatusParams> user_status = UserStatusParams{};
};

// The spin's outcome: points, prize code, ad multiplier offer, ad network and the
// next availability (seconds since 1970-01-01 UTC, 0 for none).
struct MinigameStartResult {
    int32_t point = 0;
    int32_t prize = 0;
    int32_t ad = 0;
    String adnetwork;
    bool is_available = false;
    int32_t available_at = 0;
};

// The spin result and the status.
struct MinigameStartResponse {
    Nullable<MinigameStartResult> result;
    Nullable<UserStatus> user_status;
};

// Claims the ad bonus.
struct MinigameAdBonusParams {
    static constexpr std::string_view kId = "013002";
    String id = std::string(kId);
};

// The ad bonus claim.
struct MinigameAdBonusRequest {
    Nullable<MinigameAdBonusParams> params = MinigameAdBonusParams{};
    Nullable<UserStatusParams> user_status = UserStatusParams{};
};

// The bonus points (the new balance comes with the status).
struct MinigameAdBonusResult {
    int32_t point = 0;
};

// The bonus and the status.
struct MinigameAdBonusResponse {
    Nullable<MinigameAdBonusResult> bonus;
    Nullable<UserStatus> user_status;
};

// Spins the jackpot.
struct MinigameStartApi {
    static constexpr std::string_view kId = MinigameStartParams::kId;
    static constexpr bool kSpends = true;
    static constexpr std::string_view kRequiredHeaders[] = {"X-adid", "X-analytics"};
    static constexpr std::span<const std::string_view> RequiredHeaders{kRequiredHeaders};
    using Request = MinigameStartRequest;
    using Response = MinigameStartResponse;
    static std::span<const FormatterRow> FormatterRows();
};

// Claims the jackpot's ad bonus.
struct MinigameAdBonusApi {
    static constexpr std::string_view kId = MinigameAdBonusParams::kId;
    static constexpr bool kSpends = true;
    static constexpr std::string_view kRequiredHeaders[] = {"X-adid", "X-analytics"};
    static constexpr std::span<const std::string_view> RequiredHeaders{kRequiredHeaders};
    using Request = MinigameAdBonusRequest;
    using Response = MinigameAdBonusResponse;
    static std::span<const FormatterRow> FormatterRows();
};

// The symbols a prize code shows: one of two for 1, 2 and 4, one for 3 and 5, none otherwise.
std::span<const std::string_view> PrizeSymbols(int32_t prize);

// The symbol of a spin: where two are listed, `pickSecond` (an even chance) picks the second.
std::optional<std::string_view> PrizeSymbol(int32_t prize, bool pickSecond);

// The points a spin shows: negative points count as 0.
int32_t SpinPoints(int32_t point);

// The seconds until the jackpot is available again from `nowSeconds` (both since 1970-01-01
// UTC): none when `availableAt` is 0 (no timer), 0 when it is due already.
std::optional<int64_t> AvailabilityWait(int32_t availableAt, int64_t nowSeconds);

void Describe(Common::ClassBuilder<MinigameStartParams>& b);
void Describe(Common::ClassBuilder<MinigameStartRequest>& b);
void Describe(Common::ClassBuilder<MinigameStartResult>& b);
void Describe(Common::ClassBuilder<MinigameStartResponse>& b);
void Describe(Common::ClassBuilder<MinigameAdBonusParams>& b);
void Describe(Common::ClassBuilder<MinigameAdBonusRequest>& b);
void Describe(Common::ClassBuilder<MinigameAdBonusResult>& b);
void Describe(Common::ClassBuilder<MinigameAdBonusResponse>& b);

using MinigameStartParamsFormatter = MapKeyedFormatter<MinigameStartParams>;
using MinigameStartRequestFormatter = ArrayKeyedFormatter<MinigameStartRequest>;
using MinigameStartResultFormatter = MapKeyedFormatter<MinigameStartResult>;
using MinigameStartResponseFormatter = MapKeyedFormatter<MinigameStartResponse>;
using MinigameAdBonusParamsFormatter = MapKeyedFormatter<MinigameAdBonusParams>;
using MinigameAdBonusRequestFormatter = ArrayKeyedFormatter<MinigameAdBonusRequest>;
using MinigameAdBonusResultFormatter = MapKeyedFormatter<MinigameAdBonusResult>;
using MinigameAdBonusResponseFormatter = MapKeyedFormatter<MinigameAdBonusResponse>;

}  // namespace Taleweave::Records
