#include "records/apis/bare_action_api.h"

#include "records/msgpack/invariant_text.h"

namespace Taleweave::Records {

void Describe(Common::ClassBuilder<BareActionParams>& b) {
    b.Name("Taleweave.Records.BareActionParams").Field("id", &BareActionParams::id).ReadOnly();
}

void Describe(Common::ClassBuilder<BareActionRequest>& b) {
    b.Name("Taleweave.Records.BareActionRequest").Field("params", &BareActionRequest::params);
}

void Describe(Common::ClassBuilder<BareActionResponse>& b) { b.Name("Taleweave.Records.BareActionResponse"); }

std::span<const FormatterRow> BareActionApi::FormatterRows() {
    static constexpr auto kRows =
        FormatterRowsOf<BareActionParamsFormatter, BareActionRequestFormatter, BareActionResponseFormatter>();
    return kRows;
}

}  // namespace Taleweave::Records
