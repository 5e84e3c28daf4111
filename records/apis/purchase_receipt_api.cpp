/*
 * Describes the receipt upload and its answer, and fills the request from the receipt, currency
 * code and price. The setters write separate fields of one params entry, so they can be called in
 * any order.
 */
#include "records/apis/purchase_receipt_api.h"

#include "records/msgpack/invariant_text.h"

namespace Taleweave::Records {

void Describe(Common::ClassBuilder<PurchaseReceiptParams>& b) {
    b.Name("Taleweave.Records.PurchaseReceiptParams")
        .Field("id", &PurchaseReceiptParams::id)
        .ReadOnly()
        .Field("receipt", &PurchaseReceiptParams::receipt)
        .Field("currency_code", &PurchaseReceiptParams::currency_code)
        .Field("localized_price", &PurchaseReceiptParams::localized_price);
}

void Describe(Common::ClassBuilder<PurchaseReceiptRequest>& b) {
    b.Name("Taleweave.Records.PurchaseReceiptRequest")
        .Field("params", &PurchaseReceiptRequest::params)
        .Field("user_status", &PurchaseReceiptRequest::user_status);
}

// The transaction identifiers are filed under the receipt params' id and the status under the
// status params' id, matching the two entries of the request.
void Describe(Common::ClassBuilder<PurchaseReceiptResponse>& b) {
    b.Name("Taleweave.Records.PurchaseReceiptResponse")
        .Field("transaction_ids", &PurchaseReceiptResponse::transaction_ids)
        .Key(PurchaseReceiptParams::kId)
        .Field("user_status", &PurchaseReceiptResponse::user_status)
        .Key(UserStatusParams::kId);
}

void PurchaseReceiptRequest::SetReceipt(String receipt) { EnsureEntry(params).receipt = std::move(receipt); }
void PurchaseReceiptRequest::SetCurrencyCode(String currencyCode) {
    EnsureEntry(params).currency_code = std::move(currencyCode);
}
// The other two setters move their text in unchanged; this one formats the number first, because
// the field holds text. A price of 1.50 is stored as "1.50", not "1.5".
void PurchaseReceiptRequest::SetLocalizedPrice(Decimal price) {
    EnsureEntry(params).localized_price = DecimalText(price);
}

// The status types are part of both messages but have no rows in this table.
std::span<const FormatterRow> PurchaseReceiptApi::FormatterRows() {
    static constexpr auto kRows = FormatterRowsOf<PurchaseReceiptParamsFormatter, PurchaseReceiptRequestFormatter,
                                                  PurchaseReceiptResponseFormatter>();
    return kRows;
}

}  // namespace Taleweave::Records
