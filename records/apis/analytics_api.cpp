/*
 * Binds the analytics members to their wire keys for the map formatters and hands out the
 * formatter row of the acknowledgement base.
 */
#include "records/apis/analytics_api.h"

#include "records/msgpack/invariant_text.h"

namespace Taleweave::Records {

void Describe(Common::ClassBuilder<AnalyticsUploadParams>& b) {
    b.Name("Taleweave.Records.AnalyticsUploadParams")
        .Field("id", &AnalyticsUploadParams::id)
        .ReadOnly()
        .Field("json", &AnalyticsUploadParams::json);
}

void Describe(Common::ClassBuilder<AnalyticsAckBase>& b) {
    // The list travels under the upload's id, "011002", not under the name given to Field.
    b.Name("Taleweave.Records.AnalyticsAckBase")
        .Field("acknowledged_ids", &AnalyticsAckBase::acknowledged_ids)
        .Key(AnalyticsUploadParams::kId);
}

std::span<const FormatterRow> AnalyticsApi::FormatterRows() {
    static constexpr auto kRows = FormatterRowsOf<AnalyticsAckBaseFormatter>();
    return kRows;
}

}  // namespace Taleweave::Records
