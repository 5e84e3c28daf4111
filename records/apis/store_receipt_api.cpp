/*
 * Describes the records of the store receipt exchange and fills its request. The three setters
 * each write one field of the same params entry, so they can be called in any order. The answer
 * pairs transaction ids with a user status.
 */
#include "records/apis/store_receipt_api.h"

#include "records/msgpack/invariant_text.h"

namespace Taleweave::Records {

void Describe(Common::ClassBuilder<StoreReceiptParams>& b) {
    b.Name("Taleweave.Records.StoreReceiptParams")
        .Field("id", &StoreReceiptParams::id)
        .ReadOnly()
        .Field("receipt", &StoreReceiptParams::receipt)
        .Field("currency_code", &StoreReceiptParams::currency_code)
        .Field("localized_price", &StoreReceiptParams::localized_price);
}

void Describe(Common::ClassBuilder<StoreReceiptRequest>& b) {
    b.Name("Taleweave.Records.StoreReceiptRequest")
        .Field("params", &StoreReceiptRequest::params)
        .Field("user_status", &StoreReceiptRequest::user_status);
}

void Describe(Common::ClassBuilder<StoreReceiptResponse>& b) {
    // Each Key call applies to the field before it: the transaction ids sit under the receipt
    // exchange's own id and the status under "050001", so moving a Key line would swap or lose a
    // key.
    b.Name("Taleweave.Records.StoreReceiptResponse")
        .Field("transaction_ids", &StoreReceiptResponse::transaction_ids)
        .Key(StoreReceiptParams::kId)
        .Field("user_status", &StoreReceiptResponse::user_status)
        .Key(UserStatusParams::kId);
}

// The text is taken by value and moved into the entry, which spares a second copy of a long
// receipt.
void StoreReceiptRequest::SetReceipt(String receipt) { EnsureEntry(params).receipt = std::move(receipt); }
void StoreReceiptRequest::SetCurrencyCode(String currencyCode) {
    EnsureEntry(params).currency_code = std::move(currencyCode);
}
// The price is kept as text, so it is converted here and not when the record is written.
void StoreReceiptRequest::SetLocalizedPrice(Decimal price) { EnsureEntry(params).localized_price = DecimalText(price); }

std::span<const FormatterRow> StoreReceiptApi::FormatterRows() {
    static constexpr auto kRows =
        FormatterRowsOf<StoreReceiptParamsFormatter, StoreReceiptRequestFormatter, StoreReceiptResponseFormatter>();
    return kRows;
}

}  // namespace Taleweave::Records
