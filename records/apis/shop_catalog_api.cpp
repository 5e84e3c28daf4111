/*
 * Describes the shop's two lists and turns asset kinds into what the shop displays. Both lists
 * come from one exchange, each keyed by the id of the entry that asked for it. For a price label,
 * an offer's paid asset kind goes through Convert to an app currency, and ExchangePriceLabel adds
 * that currency's word to the cost.
 */
#include "records/apis/shop_catalog_api.h"

#include "records/msgpack/invariant_text.h"

namespace Taleweave::Records {

void Describe(Common::EnumBuilder<AssetGroup>& b) {
    b.Name("Taleweave.Records.AssetGroup")
        .Value("Unmapped", AssetGroup::Unmapped)
        .Value("Ruby", AssetGroup::Ruby)
        .Value("Ticket", AssetGroup::Ticket)
        .Value("Point", AssetGroup::Point);
}

void Describe(Common::ClassBuilder<ShopProductListParams>& b) {
    b.Name("Taleweave.Records.ShopProductListParams").Field("id", &ShopProductListParams::id).ReadOnly();
}

void Describe(Common::ClassBuilder<ExchangeListParams>& b) {
    b.Name("Taleweave.Records.ExchangeListParams").Field("id", &ExchangeListParams::id).ReadOnly();
}

void Describe(Common::ClassBuilder<ShopCatalogRequest>& b) {
    b.Name("Taleweave.Records.ShopCatalogRequest")
        .Field("shop_product_list_params", &ShopCatalogRequest::shop_product_list_params)
        .Field("exchange_list_params", &ShopCatalogRequest::exchange_list_params);
}

void Describe(Common::ClassBuilder<ShopProduct>& b) {
    b.Name("Taleweave.Records.ShopProduct")
        .Field("shop_product_id", &ShopProduct::shop_product_id)
        .Field("asset_group_id", &ShopProduct::asset_group_id)
        .Field("title", &ShopProduct::title)
        .Field("desc", &ShopProduct::desc)
        .Field("store_product_id", &ShopProduct::store_product_id)
        .Field("price", &ShopProduct::price)
        .Field("amount", &ShopProduct::amount)
        .Field("bonus", &ShopProduct::bonus)
        .Field("hot_deal", &ShopProduct::hot_deal);
}

// `asset_*` is what the reader gets and `ex_asset_*` what the reader pays, so the price label
// needs the `ex_` pair.
void Describe(Common::ClassBuilder<ExchangeOffer>& b) {
    b.Name("Taleweave.Records.ExchangeOffer")
        .Field("asset_id", &ExchangeOffer::asset_id)
        .Field("asset_group_id", &ExchangeOffer::asset_group_id)
        .Field("asset_num", &ExchangeOffer::asset_num)
        .Field("ex_asset_group_id", &ExchangeOffer::ex_asset_group_id)
        .Field("ex_asset_num", &ExchangeOffer::ex_asset_num)
        .Field("title", &ExchangeOffer::title)
        .Field("desc", &ExchangeOffer::desc);
}

void Describe(Common::ClassBuilder<ShopCatalogResponse>& b) {
    b.Name("Taleweave.Records.ShopCatalogResponse")
        .Field("shop_products", &ShopCatalogResponse::shop_products)
        .Key(ShopProductListParams::kId)
        .Field("exchange_offers", &ShopCatalogResponse::exchange_offers)
        .Key(ExchangeListParams::kId);
}

int32_t Convert(AssetGroup group) {
    // Unsigned arithmetic lets one comparison check both ends of the range. Ruby is 2 and gives 0,
    // Point is 4 and gives 2; Unmapped is 1, wraps round to 4294967295 and so gives -1, as does 5
    // with its offset of 3. The result relies on Ruby, Ticket and Point staying consecutive from
    // 2.
    uint32_t offset = static_cast<uint32_t>(static_cast<int32_t>(group)) - 2u;
    return offset <= 2u ? static_cast<int32_t>(offset) : -1;
}

// Expects a number from Convert, not a raw AssetGroup value: Ruby's own value 2 would read as
// "pt".
std::string_view CurrencyWord(int32_t currency) {
    switch (currency) {
        case 0: return "ruby";
        case 1: return "ticket";
        case 2: return "pt";
        default: return "";
    }
}

// Cost 30 with currency 2 gives "30 pt"; with currency -1 the word is empty and the label ends in
// the blank.
std::string ExchangePriceLabel(int32_t cost, int32_t currencyPaid) {
    std::string label = IntegerText(cost);
    label += ' ';
    label += CurrencyWord(currencyPaid);
    return label;
}

std::span<const FormatterRow> ShopCatalogApi::FormatterRows() {
    // Only the request and the response get rows here; the rows of the parameters, products and
    // offers are not repeated, and AssetGroup stands among the field type rows.
    static constexpr auto kRows = FormatterRowsOf<ShopCatalogRequestFormatter, ShopCatalogResponseFormatter>();
    return kRows;
}

}  // namespace Taleweave::Records
