#pragma once
// ExchangeApi: taking an exchange offer of the shop.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/reflect/reflect.h"
#include "records/apis/shop_catalog_api.h"
#include "records/apis/user_status_api.h"
#include "records/formatting/record_formatter_rows.h"
#include "records/formatting/record_forms.h"
#include "records/formatting/record_types.h"

namespace Taleweave::Records {

// The offer's four numbers as decimal texts (the paid side spelled "exchange_...").
struct ExchangeParams {
    static constexpr std::string_view kId = "060004";
    String id = std::string(kId);
    String asset_id;
    String asset_num;
    String exchange_asset_group_id;
    String exchange_asset_num;
};

// The exchange.
struct ExchangeRequest {
    Nullable<ExchangeParams> params = ExchangeParams{};
    Nullable<UserStatusParams> user_status = UserStatusParams{};

    void SetAssetId(int32_t assetId);
    void SetAssetNum(int32_t assetNum);
    // The kind's number, not its name.
    void SetExchangeAssetGroupId(AssetGroup group);
    void SetExchangeAssetNum(int32_t assetNum);
};

// The status after the exchange.
struct ExchangeResponse {
    Nullable<UserStatus> user_status;
};

// Takes an exchange offer.
struct ExchangeApi {
    static constexpr std::string_view kId = ExchangeParams::kId;
    static constexpr bool kSpends = true;
    static constexpr std::string_view kRequiredHeaders[] = {"X-adid", "X-analytics"};
    static constexpr std::span<const std::string_view> RequiredHeaders{kRequiredHeaders};
    using Request = ExchangeRequest;
    using Response = ExchangeResponse;
    static std::span<const FormatterRow> FormatterRows();
};

void Describe(Common::ClassBuilder<ExchangeParams>& b);
void Describe(Common::ClassBuilder<ExchangeRequest>& b);
void Describe(Common::ClassBuilder<ExchangeResponse>& b);

using ExchangeParamsFormatter = MapKeyedFormatter<ExchangeParams>;
using ExchangeRequestFormatter = ArrayKeyedFormatter<ExchangeRequest>;
using ExchangeResponseFormatter = MapKeyedFormatter<ExchangeResponse>;

}  // namespace Taleweave::Records
