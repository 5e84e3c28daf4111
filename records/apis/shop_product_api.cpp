/*
 * Maps the params, request and response records to named fields for their formatters, and turns a
 * numeric product id into the text that the request carries.
 */
#include "records/apis/shop_product_api.h"

#include "records/msgpack/invariant_text.h"

namespace Taleweave::Records {

void Describe(Common::ClassBuilder<ShopProductParams>& b) {
    // ReadOnly qualifies the field added just before it, so it covers id and leaves
    // shop_product_id writable.
    b.Name("Taleweave.Records.ShopProductParams")
        .Field("id", &ShopProductParams::id)
        .ReadOnly()
        .Field("shop_product_id", &ShopProductParams::shop_product_id);
}

void Describe(Common::ClassBuilder<ShopProductRequest>& b) {
    b.Name("Taleweave.Records.ShopProductRequest")
        .Field("params", &ShopProductRequest::params)
        .Field("user_status", &ShopProductRequest::user_status);
}

void Describe(Common::ClassBuilder<ShopProductResponse>& b) {
    b.Name("Taleweave.Records.ShopProductResponse")
        .Field("user_status", &ShopProductResponse::user_status)
        .Key(UserStatusParams::kId);
}

void ShopProductRequest::SetShopProductId(int32_t shopProductId) {
    // params is nullable, so the write goes through EnsureEntry; 42 is stored as the text "42".
    EnsureEntry(params).shop_product_id = IntegerText(shopProductId);
}

std::span<const FormatterRow> ShopProductApi::FormatterRows() {
    static constexpr auto kRows =
        FormatterRowsOf<ShopProductParamsFormatter, ShopProductRequestFormatter, ShopProductResponseFormatter>();
    return kRows;
}

}  // namespace Taleweave::Records
