#include "app/flow/commerce/desktop_shop.h"

#include <charconv>
#include <utility>

#include "platform/core/log.h"

namespace Taleweave::App::Commerce {

namespace {

// The first number in a price text ("$1.99" gives 1.99, "120 yen" 120); 0 when there is none.
double PriceIn(const std::string& text) {
    const std::size_t start = text.find_first_of("0123456789");
    if (start == std::string::npos) return 0.0;
    double value = 0.0;
    std::from_chars(text.data() + start, text.data() + text.size(), value);
    return value;
}

// The store's localised price text for the server's price text: a bare number gets the
// currency's sign ("0.99" in USD: "$0.99"), or its code after it for a currency without a
// sign here ("0.99 SEK"); a text that says more is kept.
std::string LocalisedPrice(const std::string& text, const std::string& currencyCode) {
    const bool bare = !text.empty() && text.find_first_not_of("0123456789.") == std::string::npos &&
                      text.find_first_of("0123456789") != std::string::npos;
    if (!bare || currencyCode.empty()) return text;
    static const std::pair<const char*, const char*> kSigns[] = {
        {"USD", "$"}, {"EUR", "€"}, {"GBP", "£"}, {"JPY", "¥"}};
    for (const auto& [code, sign] : kSigns) {
        if (currencyCode == code) return sign + text;
    }
    return text + " " + currencyCode;
}

}  // namespace

DesktopShop::DesktopShop(DesktopShopParts parts)
    : parts_(std::move(parts)),
      commerce_(parts_.client, parts_.tasks),
      store_(std::make_shared<Platform::LocalStore>(std::vector<Platform::LocalStoreProduct>{}, parts_.dataDirectory,
                                                    parts_.tasks, guids_, parts_.log)) {
    if (parts_.catalogueFile) {
        if (auto catalogue = Platform::LocalStore::ReadCatalogue(*parts_.catalogueFile)) {
            store_->SetCatalogue(std::move(*catalogue));
            fixedCatalogue_ = true;
        } else {
            parts_.log.Error("store: " + catalogue.error() + "; the server's products are sold instead");
        }
    }
    flow_ = std::make_unique<PurchaseFlow>(commerce_, store_, parts_.menu, parts_.loading, parts_.host, parts_.ads,
                                           parts_.log);
    initIAP_ = MakeShopSetupStep(*flow_, parts_.tasks);
}

DesktopShop::~DesktopShop() = default;

std::vector<Platform::LocalStoreProduct> DesktopShop::CatalogueOf(const std::vector<ShopProduct>& products,
                                                                  const std::string& currencyCode) {
    std::vector<Platform::LocalStoreProduct> catalogue;
    for (const auto& product : products) {
        if (product.sku.empty()) continue;
        Platform::LocalStoreProduct entry;
        entry.id = product.sku;
        entry.priceText = LocalisedPrice(product.priceText, currencyCode);
        entry.currencyCode = currencyCode;
        entry.price = PriceIn(product.priceText);
        catalogue.push_back(std::move(entry));
    }
    return catalogue;
}

SetupStep DesktopShop::Step() {
    return [this](std::function<void()> done) {
        if (!fixedCatalogue_) {
            // The client answers at once; the flow asks it again for the same lists.
            parts_.client.GetShopProducts([this](std::optional<std::vector<ShopProduct>> products,
                                                 std::optional<std::vector<ExchangeItem>>) {
                store_->SetCatalogue(CatalogueOf(products.value_or(std::vector<ShopProduct>{}), parts_.currencyCode));
            });
        }
        initIAP_(std::move(done));
    };
}

}  // namespace Taleweave::App::Commerce
