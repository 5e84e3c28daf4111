#include "records/apis/exchange_api.h"

#include "records/msgpack/invariant_text.h"

namespace Taleweave::Records {

void Describe(Common::ClassBuilder<ExchangeParams>& b) {
    b.Name("Taleweave.Records.ExchangeParams")
        .Field("id", &ExchangeParams::id)
        .ReadOnly()
        .Field("asset_id", &ExchangeParams::asset_id)
        .Field("asset_num", &ExchangeParams::asset_num)
        .Field("exchange_asset_group_id", &ExchangeParams::exchange_asset_group_id)
        .Field("exchange_asset_num", &ExchangeParams::exchange_asset_num);
}

void Describe(Common::ClassBuilder<ExchangeRequest>& b) {
    b.Name("Taleweave.Records.ExchangeRequest")
        .Field("params", &ExchangeRequest::params)
        .Field("user_status", &ExchangeRequest::user_status);
}

void Describe(Common::ClassBuilder<ExchangeResponse>& b) {
    b.Name("Taleweave.Records.ExchangeResponse")
        .Field("user_status", &ExchangeResponse::user_status)
        .Key(UserStatusParams::kId);
}

void ExchangeRequest::SetAssetId(int32_t assetId) { EnsureEntry(params).asset_id = IntegerText(assetId); }
void ExchangeRequest::SetAssetNum(int32_t assetNum) { EnsureEntry(params).asset_num = IntegerText(assetNum); }
void ExchangeRequest::SetExchangeAssetGroupId(AssetGroup group) {
    EnsureEntry(params).exchange_asset_group_id = IntegerText(static_cast<int32_t>(group));
}
void ExchangeRequest::SetExchangeAssetNum(int32_t assetNum) {
    EnsureEntry(params).exchange_asset_num = IntegerText(assetNum);
}

std::span<const FormatterRow> ExchangeApi::FormatterRows() {
    static constexpr auto kRows =
        FormatterRowsOf<ExchangeParamsFormatter, ExchangeRequestFormatter, ExchangeResponseFormatter>();
    return kRows;
}

}  // namespace Taleweave::Records
