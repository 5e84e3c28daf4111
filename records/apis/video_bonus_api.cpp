/*
 * Describes the video bonus claim: a request without input, answered by a granted flag and a user
 * status.
 */
#include "records/apis/video_bonus_api.h"

#include "records/msgpack/invariant_text.h"

namespace Taleweave::Records {

void Describe(Common::ClassBuilder<VideoBonusParams>& b) {
    b.Name("Taleweave.Records.VideoBonusParams").Field("id", &VideoBonusParams::id).ReadOnly();
}

void Describe(Common::ClassBuilder<VideoBonusRequest>& b) {
    // The first field is called bonus here, where sibling requests call it params.
    b.Name("Taleweave.Records.VideoBonusRequest")
        .Field("bonus", &VideoBonusRequest::bonus)
        .Field("user_status", &VideoBonusRequest::user_status);
}

void Describe(Common::ClassBuilder<VideoBonusResponse>& b) {
    // The two keys are the ids of the two request entries: granted answers "050018" and
    // user_status answers "050001".
    b.Name("Taleweave.Records.VideoBonusResponse")
        .Field("granted", &VideoBonusResponse::granted)
        .Key(VideoBonusParams::kId)
        .Field("user_status", &VideoBonusResponse::user_status)
        .Key(UserStatusParams::kId);
}

std::span<const FormatterRow> VideoBonusApi::FormatterRows() {
    // Built at compile time and static, so the returned span stays valid.
    static constexpr auto kRows =
        FormatterRowsOf<VideoBonusParamsFormatter, VideoBonusRequestFormatter, VideoBonusResponseFormatter>();
    return kRows;
}

}  // namespace Taleweave::Records
