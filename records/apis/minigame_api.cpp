/*
 * Lists the fields of the jackpot's spin and ad bonus messages for the reflection builder, and
 * turns raw spin results into values ready to show. Each Describe overload covers one record, and
 * each Api struct gathers the formatters of its four records into one table. The helpers between
 * them depend on their arguments alone: they map a prize code to a symbol, clamp points at zero
 * and turn an availability time into a wait.
 */
#include "records/apis/minigame_api.h"

#include "records/msgpack/invariant_text.h"

namespace Taleweave::Records {

void Describe(Common::ClassBuilder<MinigameStartParams>& b) {
    b.Name("Taleweave.Records.MinigameStartParams").Field("id", &MinigameStartParams::id).ReadOnly();
}

void Describe(Common::ClassBuilder<MinigameStartRequest>& b) {
    b.Name("Taleweave.Records.MinigameStartRequest")
        .Field("params", &MinigameStartRequest::params)
        .Field("user_status", &MinigameStartRequest::user_status);
}

void Describe(Common::ClassBuilder<MinigameStartResult>& b) {
    b.Name("Taleweave.Records.MinigameStartResult")
        .Field("point", &MinigameStartResult::point)
        .Field("prize", &MinigameStartResult::prize)
        .Field("ad", &MinigameStartResult::ad)
        .Field("adnetwork", &MinigameStartResult::adnetwork)
        .Field("is_available", &MinigameStartResult::is_available)
        .Field("available_at", &MinigameStartResult::available_at);
}

// Each Key call belongs to the Field just before it, so the two must move together. An answer is
// filed under the id of the params that asked for it: the result under "013001", the status under
// the status params' id.
void Describe(Common::ClassBuilder<MinigameStartResponse>& b) {
    b.Name("Taleweave.Records.MinigameStartResponse")
        .Field("result", &MinigameStartResponse::result)
        .Key(MinigameStartParams::kId)
        .Field("user_status", &MinigameStartResponse::user_status)
        .Key(UserStatusParams::kId);
}

void Describe(Common::ClassBuilder<MinigameAdBonusParams>& b) {
    b.Name("Taleweave.Records.MinigameAdBonusParams").Field("id", &MinigameAdBonusParams::id).ReadOnly();
}

void Describe(Common::ClassBuilder<MinigameAdBonusRequest>& b) {
    b.Name("Taleweave.Records.MinigameAdBonusRequest")
        .Field("params", &MinigameAdBonusRequest::params)
        .Field("user_status", &MinigameAdBonusRequest::user_status);
}

void Describe(Common::ClassBuilder<MinigameAdBonusResult>& b) {
    b.Name("Taleweave.Records.MinigameAdBonusResult").Field("point", &MinigameAdBonusResult::point);
}

void Describe(Common::ClassBuilder<MinigameAdBonusResponse>& b) {
    b.Name("Taleweave.Records.MinigameAdBonusResponse")
        .Field("bonus", &MinigameAdBonusResponse::bonus)
        .Key(MinigameAdBonusParams::kId)
        .Field("user_status", &MinigameAdBonusResponse::user_status)
        .Key(UserStatusParams::kId);
}

std::span<const std::string_view> PrizeSymbols(int32_t prize) {
    // Static storage keeps the returned span valid after the call; plain local arrays would leave
    // it dangling.
    static constexpr std::string_view kOne[] = {"cherry", "heart"};
    static constexpr std::string_view kTwo[] = {"lemon", "rabbit"};
    static constexpr std::string_view kThree[] = {"vantor"};
    static constexpr std::string_view kFour[] = {"kun", "chan"};
    static constexpr std::string_view kFive[] = {"seven"};
    switch (prize) {
        case 1: return kOne;
        case 2: return kTwo;
        case 3: return kThree;
        case 4: return kFour;
        case 5: return kFive;
        default: return {};
    }
}

std::optional<std::string_view> PrizeSymbol(int32_t prize, bool pickSecond) {
    std::span<const std::string_view> symbols = PrizeSymbols(prize);
    // Codes outside 1 to 5 give an empty span, which must be caught before the indexing below.
    if (symbols.empty()) return std::nullopt;
    // The size check keeps index 1 in range for codes with a single symbol. With pickSecond set,
    // prize 1 gives "heart", while prize 3 still gives "vantor".
    return symbols[pickSecond && symbols.size() > 1 ? 1 : 0];
}

int32_t SpinPoints(int32_t point) { return point < 0 ? 0 : point; }

std::optional<int64_t> AvailabilityWait(int32_t availableAt, int64_t nowSeconds) {
    // Tested before the subtraction, since a 0 would otherwise come out as a time long past and be
    // reported as due already.
    if (availableAt == 0) return std::nullopt;
    // Computed in 64 bits, so a large nowSeconds is not cut down. With availableAt 1000, a clock
    // at 940 gives 60, and one at 1000 or 1005 gives 0.
    int64_t wait = int64_t{availableAt} - nowSeconds;
    return wait < 1 ? 0 : wait;
}

std::span<const FormatterRow> MinigameAdBonusApi::FormatterRows() {
    static constexpr auto kRows = FormatterRowsOf<MinigameAdBonusParamsFormatter, MinigameAdBonusRequestFormatter,
                                                  MinigameAdBonusResultFormatter, MinigameAdBonusResponseFormatter>();
    return kRows;
}

std::span<const FormatterRow> MinigameStartApi::FormatterRows() {
    static constexpr auto kRows = FormatterRowsOf<MinigameStartParamsFormatter, MinigameStartRequestFormatter,
                                                  MinigameStartResultFormatter, MinigameStartResponseFormatter>();
    return kRows;
}

}  // namespace Taleweave::Records
