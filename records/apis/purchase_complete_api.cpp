/*
 * Describes the report of processed transactions, fills in its identifiers and supplies its
 * formatter table.
 */
#include "records/apis/purchase_complete_api.h"

#include "records/msgpack/invariant_text.h"

namespace Taleweave::Records {

void Describe(Common::ClassBuilder<PurchaseCompleteParams>& b) {
    b.Name("Taleweave.Records.PurchaseCompleteParams")
        .Field("id", &PurchaseCompleteParams::id)
        .ReadOnly()
        .Field("transaction_ids", &PurchaseCompleteParams::transaction_ids);
}

void Describe(Common::ClassBuilder<PurchaseCompleteRequest>& b) {
    b.Name("Taleweave.Records.PurchaseCompleteRequest").Field("params", &PurchaseCompleteRequest::params);
}

// Named but without fields, since nothing of the answer is kept. The type still needs its
// description and formatter, as the Api struct names it as Response.
void Describe(Common::ClassBuilder<PurchaseCompleteResponse>& b) {
    b.Name("Taleweave.Records.PurchaseCompleteResponse");
}

// Replaces the whole list instead of appending, so a second call discards the identifiers set by
// the first.
void PurchaseCompleteRequest::SetTransactionIds(List<String> transactionIds) {
    EnsureEntry(params).transaction_ids = std::move(transactionIds);
}

std::span<const FormatterRow> PurchaseCompleteApi::FormatterRows() {
    static constexpr auto kRows = FormatterRowsOf<PurchaseCompleteParamsFormatter, PurchaseCompleteRequestFormatter,
                                                  PurchaseCompleteResponseFormatter>();
    return kRows;
}

}  // namespace Taleweave::Records
