#pragma once
// ShopProductApi: naming one shop product (sent by no flow).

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

// The product's shop_product_id as decimal text.
struct ShopProductParams {
    static constexpr std::string_view kId = "060003";
    String id = std::string(kId);
    String shop_product_id;
};

// The shop product request.
struct ShopProductRequest {
    Nullable<ShopProductParams> params = ShopProductParams{};
    Nullable<UserStatusParams> user_status = UserStatusParams{};

    void SetShopProductId(int32_t shopProductId);
};

// The status.
struct ShopProductResponse {
    Nullable<UserStatus> user_status;
};

// Names a shop product.
struct ShopProductApi {
    static constexpr std::string_view kId = ShopProductParams::kId;
    // It names a product: what the server makes of that may change a balance.
    static constexpr bool kSpends = true;
    static constexpr std::string_view kRequiredHeaders[] = {"X-adid", "X-analytics"};
    static constexpr std::span<const std::string_view> RequiredHeaders{kRequiredHeaders};
    using Request = ShopProductRequest;
    using Response = ShopProductResponse;
    static std::span<const FormatterRow> FormatterRows();
};

void Describe(Common::ClassBuilder<ShopProductParams>& b);
void Describe(Common::ClassBuilder<ShopProductRequest>& b);
void Describe(Common::ClassBuilder<ShopProductResponse>& b);

using ShopProductParamsFormatter = MapKeyedFormatter<ShopProductParams>;
using ShopProductRequestFormatter = ArrayKeyedFormatter<ShopProductRequest>;
using ShopProductResponseFormatter = MapKeyedFormatter<ShopProductResponse>;

}  // namespace Taleweave::Records
