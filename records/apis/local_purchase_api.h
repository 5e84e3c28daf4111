#pragma once
// LocalPurchaseApi: buying a premium choice, answered with the refreshed local products of the
// episode.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/reflect/reflect.h"
#include "records/apis/user_status_api.h"
#include "records/formatting/record_formatter_rows.h"
#include "records/formatting/record_forms.h"
#include "records/formatting/record_types.h"

namespace Taleweave::Records {

// Buys `product_num` units of the local product `product_key`.
struct LocalPurchaseParams {
    static constexpr std::string_view kId = "080002";
    String id = std::string(kId);
    String product_key;
    String drama_id;
    String episode_id;
    String chapter_id;
    String product_num;
};

// Lists the local products of a drama's episode.
struct LocalProductListParams {
    static constexpr std::string_view kId = "080001";
    String id = std::string(kId);
    String drama_id;
    String episode_id;
};

// Buy, then list the same episode, then the user status.
struct LocalPurchaseRequest {
    Nullable<LocalPurchaseParams> purchase = LocalPurchaseParams{};
    Nullable<LocalProductListParams> product_list = LocalProductListParams{};
    Nullable<UserStatusParams> user_status = UserStatusParams{};

    void SetProductKey(String key);
    void SetProductNum(int32_t units);
    // Into both entries.
    void SetDramaId(int32_t dramaId);
    void SetEpisodeId(int32_t episodeId);
    // Into the purchase entry only.
    void SetChapterId(int32_t chapterId);
};

// A premium-choice product: its key, prices in ruby and tickets, and how many the reader
// bought (1 or more means owned).
struct LocalProduct {
    int32_t id = 0;
    String key;
    int32_t extra_value = 0;
    int32_t drama_id = 0;
    int32_t episode_id = 0;
    int32_t chapter_id = 0;
    int32_t price = 0;
    int32_t ticket = 0;
    int32_t purchased_num = 0;
};

// The refreshed status and local products.
struct LocalPurchaseResponse {
    Nullable<UserStatus> user_status;
    List<Nullable<LocalProduct>> products;
};

// Buys a premium choice.
struct LocalPurchaseApi {
    static constexpr std::string_view kId = LocalPurchaseParams::kId;
    static constexpr bool kSpends = true;
    static constexpr std::string_view kRequiredHeaders[] = {"X-adid", "X-analytics"};
    static constexpr std::span<const std::string_view> RequiredHeaders{kRequiredHeaders};
    using Request = LocalPurchaseRequest;
    using Response = LocalPurchaseResponse;
    static std::span<const FormatterRow> FormatterRows();
};

void Describe(Common::ClassBuilder<LocalPurchaseParams>& b);
void Describe(Common::ClassBuilder<LocalProductListParams>& b);
void Describe(Common::ClassBuilder<LocalPurchaseRequest>& b);
void Describe(Common::ClassBuilder<LocalProduct>& b);
void Describe(Common::ClassBuilder<LocalPurchaseResponse>& b);

using LocalPurchaseParamsFormatter = MapKeyedFormatter<LocalPurchaseParams>;
using LocalProductListParamsFormatter = MapKeyedFormatter<LocalProductListParams>;
using LocalPurchaseRequestFormatter = ArrayKeyedFormatter<LocalPurchaseRequest>;
using LocalProductFormatter = ArrayKeyedFormatter<LocalProduct>;
using LocalPurchaseResponseFormatter = MapKeyedFormatter<LocalPurchaseResponse>;

}  // namespace Taleweave::Records
