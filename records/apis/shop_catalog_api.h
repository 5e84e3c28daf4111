#pragma once
// ShopCatalogApi: the store products and the exchange offers of the shop, with the asset kinds
// they grant and cost.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/reflect/reflect.h"
#include "records/formatting/collection_formatters.h"
#include "records/formatting/record_formatter_rows.h"
#include "records/formatting/record_forms.h"
#include "records/formatting/record_types.h"

namespace Taleweave::Records {

// The kind of an asset; a decoded value outside 1 to 4 stays the number it is.
enum class AssetGroup : int32_t { Unmapped = 1, Ruby = 2, Ticket = 3, Point = 4 };

// Asks for the store products.
struct ShopProductListParams {
    static constexpr std::string_view kId = "060001";
    String id = std::string(kId);
};

// Asks for the exchange offers.
struct ExchangeListParams {
    static constexpr std::string_view kId = "060002";
    String id = std::string(kId);
};

// Both lists in one exchange (the login batch carries the same entries).
struct ShopCatalogRequest {
    Nullable<ShopProductListParams> shop_product_list_params = ShopProductListParams{};
    Nullable<ExchangeListParams> exchange_list_params = ExchangeListParams{};
};

// A product sold through the store; `amount` + `bonus` assets of `asset_group_id`.
struct ShopProduct {
    int32_t shop_product_id = 0;
    AssetGroup asset_group_id{};
    String title;
    String desc;
    String store_product_id;
    String price;
    int32_t amount = 0;
    int32_t bonus = 0;
    bool hot_deal = false;
};

// An offer paid with `ex_asset_num` of one asset, granting `asset_num` of another.
struct ExchangeOffer {
    int32_t asset_id = 0;
    AssetGroup asset_group_id{};
    int32_t asset_num = 0;
    AssetGroup ex_asset_group_id{};
    int32_t ex_asset_num = 0;
    String title;
    String desc;
};

// The two lists.
struct ShopCatalogResponse {
    List<Nullable<ShopProduct>> shop_products;
    List<Nullable<ExchangeOffer>> exchange_offers;
};

// The shop lists.
struct ShopCatalogApi {
    static constexpr std::string_view kId = ShopProductListParams::kId;
    static constexpr bool kSpends = false;
    static constexpr std::string_view kRequiredHeaders[] = {"X-adid", "X-analytics"};
    static constexpr std::span<const std::string_view> RequiredHeaders{kRequiredHeaders};
    using Request = ShopCatalogRequest;
    using Response = ShopCatalogResponse;
    static std::span<const FormatterRow> FormatterRows();
};

// The app currency of an asset kind: 0 ruby, 1 ticket, 2 point; -1 for every other value.
int32_t Convert(AssetGroup group);

// The word the shop shows after a price in an app currency: "ruby", "ticket", "pt"; "" for -1.
std::string_view CurrencyWord(int32_t currency);

// The price label of an exchange entry: the cost, one blank, and the word of the currency paid.
std::string ExchangePriceLabel(int32_t cost, int32_t currencyPaid);

void Describe(Common::EnumBuilder<AssetGroup>& b);
void Describe(Common::ClassBuilder<ShopProductListParams>& b);
void Describe(Common::ClassBuilder<ExchangeListParams>& b);
void Describe(Common::ClassBuilder<ShopCatalogRequest>& b);
void Describe(Common::ClassBuilder<ShopProduct>& b);
void Describe(Common::ClassBuilder<ExchangeOffer>& b);
void Describe(Common::ClassBuilder<ShopCatalogResponse>& b);

using AssetGroupFormatter = EnumFormatter<AssetGroup>;
using ShopProductListParamsFormatter = MapKeyedFormatter<ShopProductListParams>;
using ExchangeListParamsFormatter = MapKeyedFormatter<ExchangeListParams>;
using ShopCatalogRequestFormatter = ArrayKeyedFormatter<ShopCatalogRequest>;
using ShopProductFormatter = ArrayKeyedFormatter<ShopProduct>;
using ExchangeOfferFormatter = MapKeyedFormatter<ExchangeOffer>;
using ShopCatalogResponseFormatter = MapKeyedFormatter<ShopCatalogResponse>;

}  // namespace Taleweave::Records
