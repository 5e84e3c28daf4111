#pragma once
// PurchaseCompleteApi: reporting processed transactions; its answer is not read.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/reflect/reflect.h"
#include "records/formatting/record_formatter_rows.h"
#include "records/formatting/record_forms.h"
#include "records/formatting/record_types.h"

namespace Taleweave::Records {

// The transaction identifiers being reported.
struct PurchaseCompleteParams {
    static constexpr std::string_view kId = "060008";
    String id = std::string(kId);
    List<String> transaction_ids;
};

// The completion report.
struct PurchaseCompleteRequest {
    Nullable<PurchaseCompleteParams> params = PurchaseCompleteParams{};

    // Takes the list over as it is.
    void SetTransactionIds(List<String> transactionIds);
};

// An empty array; every element read is skipped.
struct PurchaseCompleteResponse {};

// Reports completed purchases.
struct PurchaseCompleteApi {
    static constexpr std::string_view kId = PurchaseCompleteParams::kId;
    static constexpr bool kSpends = true;
    static constexpr std::string_view kRequiredHeaders[] = {"X-adid", "X-analytics"};
    static constexpr std::span<const std::string_view> RequiredHeaders{kRequiredHeaders};
    using Request = PurchaseCompleteRequest;
    using Response = PurchaseCompleteResponse;
    static std::span<const FormatterRow> FormatterRows();
};

void Describe(Common::ClassBuilder<PurchaseCompleteParams>& b);
void Describe(Common::ClassBuilder<PurchaseCompleteRequest>& b);
void Describe(Common::ClassBuilder<PurchaseCompleteResponse>& b);

using PurchaseCompleteParamsFormatter = MapKeyedFormatter<PurchaseCompleteParams>;
using PurchaseCompleteRequestFormatter = ArrayKeyedFormatter<PurchaseCompleteRequest>;
using PurchaseCompleteResponseFormatter = ArrayKeyedFormatter<PurchaseCompleteResponse>;

}  // namespace Taleweave::Records
