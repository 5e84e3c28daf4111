#include "records/apis/asset_api.h"

#include "records/msgpack/invariant_text.h"

namespace Taleweave::Records {

void Describe(Common::ClassBuilder<AssetParams>& b) {
    b.Name("Taleweave.Records.AssetParams")
        .Field("id", &AssetParams::id)
        .ReadOnly()
        .Field("asset_id", &AssetParams::asset_id)
        .Field("asset_num", &AssetParams::asset_num);
}

void Describe(Common::ClassBuilder<AssetRequest>& b) {
    b.Name("Taleweave.Records.AssetRequest")
        .Field("params", &AssetRequest::params)
        .Field("user_status", &AssetRequest::user_status);
}

void Describe(Common::ClassBuilder<AssetResponse>& b) {
    b.Name("Taleweave.Records.AssetResponse")
        .Field("user_status", &AssetResponse::user_status)
        .Key(UserStatusParams::kId);
}

void AssetRequest::SetAssetId(int32_t assetId) { EnsureEntry(params).asset_id = IntegerText(assetId); }
void AssetRequest::SetAssetNum(int32_t assetNum) { EnsureEntry(params).asset_num = IntegerText(assetNum); }

std::span<const FormatterRow> AssetApi::FormatterRows() {
    static constexpr auto kRows =
        FormatterRowsOf<AssetParamsFormatter, AssetRequestFormatter, AssetResponseFormatter>();
    return kRows;
}

}  // namespace Taleweave::Records
