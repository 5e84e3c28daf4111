#pragma once
// PurchaseReceiptApi: handing a store purchase's receipt to the server.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/reflect/reflect.h"
#include "records/apis/user_status_api.h"
#include "records/formatting/record_formatter_rows.h"
#include "records/formatting/record_forms.h"
#include "records/formatting/record_types.h"
#include "records/msgpack/invariant_text.h"

namespace Taleweave::Records {

// The store receipt with the currency code and localized price of the product.
struct PurchaseReceiptParams {
    static constexpr std::string_view kId = "060006";
    String id = std::string(kId);
    String receipt;
    String currency_code;
    String localized_price;
};

// The receipt upload; the store product id is not part of it.
struct PurchaseReceiptRequest {
    Nullable<PurchaseReceiptParams> params = PurchaseReceiptParams{};
    Nullable<UserStatusParams> user_status = UserStatusParams{};

    void SetReceipt(String receipt);
    void SetCurrencyCode(String currencyCode);
    // The decimal as invariant text, trailing zeros of its scale kept (1.50).
    void SetLocalizedPrice(Decimal price);
};

// The transaction identifiers and the status after the purchase.
struct PurchaseReceiptResponse {
    List<String> transaction_ids;
    Nullable<UserStatus> user_status;
};

// Uploads a purchase receipt.
struct PurchaseReceiptApi {
    static constexpr std::string_view kId = PurchaseReceiptParams::kId;
    static constexpr bool kSpends = true;
    static constexpr std::string_view kRequiredHeaders[] = {"X-appVersion", "X-osType", "X-versionCheck", "X-adid",
                                                            "X-analytics"};
    static constexpr std::span<const std::string_view> RequiredHeaders{kRequiredHeaders};
    using Request = PurchaseReceiptRequest;
    using Response = PurchaseReceiptResponse;
    static std::span<const FormatterRow> FormatterRows();
};

void Describe(Common::ClassBuilder<PurchaseReceiptParams>& b);
void Describe(Common::ClassBuilder<PurchaseReceiptRequest>& b);
void Describe(Common::ClassBuilder<PurchaseReceiptResponse>& b);

using PurchaseReceiptParamsFormatter = MapKeyedFormatter<PurchaseReceiptParams>;
using PurchaseReceiptRequestFormatter = ArrayKeyedFormatter<PurchaseReceiptRequest>;
using PurchaseReceiptResponseFormatter = MapKeyedFormatter<PurchaseReceiptResponse>;

}  // namespace Taleweave::Records
