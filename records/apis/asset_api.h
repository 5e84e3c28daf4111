#pragma once
// AssetApi: naming one asset by id and number (sent by no flow).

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

// The asset id and number as decimal texts.
struct AssetParams {
    static constexpr std::string_view kId = "012003";
    String id = std::string(kId);
    String asset_id;
    String asset_num;
};

// The asset call.
struct AssetRequest {
    Nullable<AssetParams> params = AssetParams{};
    Nullable<UserStatusParams> user_status = UserStatusParams{};

    void SetAssetId(int32_t assetId);
    void SetAssetNum(int32_t assetNum);
};

// The status.
struct AssetResponse {
    Nullable<UserStatus> user_status;
};

// The asset call.
struct AssetApi {
    static constexpr std::string_view kId = AssetParams::kId;
    // It names an amount of an asset: what the server makes of that may change a balance.
    static constexpr bool kSpends = true;
    static constexpr std::string_view kRequiredHeaders[] = {"X-adid", "X-analytics"};
    static constexpr std::span<const std::string_view> RequiredHeaders{kRequiredHeaders};
    using Request = AssetRequest;
    using Response = AssetResponse;
    static std::span<const FormatterRow> FormatterRows();
};

void Describe(Common::ClassBuilder<AssetParams>& b);
void Describe(Common::ClassBuilder<AssetRequest>& b);
void Describe(Common::ClassBuilder<AssetResponse>& b);

using AssetParamsFormatter = MapKeyedFormatter<AssetParams>;
using AssetRequestFormatter = ArrayKeyedFormatter<AssetRequest>;
using AssetResponseFormatter = MapKeyedFormatter<AssetResponse>;

}  // namespace Taleweave::Records
