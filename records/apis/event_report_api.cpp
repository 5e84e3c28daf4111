#include "records/apis/event_report_api.h"

#include "records/msgpack/invariant_text.h"

namespace Taleweave::Records {

void Describe(Common::ClassBuilder<EventReportRequest>& b) {
    b.Name("Taleweave.Records.EventReportRequest").Field("params", &EventReportRequest::params);
}

void Describe(Common::ClassBuilder<EventReportResponse>& b) { b.Name("Taleweave.Records.EventReportResponse"); }

namespace {
Common::OrderedMap<std::string, String>& Entries(Dictionary<std::string, String>& params) {
    if (!params) params.emplace();
    return *params;
}
}  // namespace

void EventReportRequest::SetDramaId(int32_t dramaId) {
    Entries(params).insert_or_assign("drama_id", IntegerText(dramaId));
}
void EventReportRequest::SetEpisodeId(int32_t episodeId) {
    Entries(params).insert_or_assign("episode_id", IntegerText(episodeId));
}
void EventReportRequest::SetChapterId(int32_t chapterId) {
    Entries(params).insert_or_assign("chapter_id", IntegerText(chapterId));
}
void EventReportRequest::SetDesc(std::string desc) {
    Entries(params).insert_or_assign("desc", String(std::move(desc)));
}
void EventReportRequest::AddCounters(const Dictionary<std::string, int32_t>& counters) {
    if (!counters) return;
    for (const auto& [name, value] : *counters) Entries(params).try_emplace(name, IntegerText(value));
}

std::span<const FormatterRow> EventReportApi::FormatterRows() {
    static constexpr auto kRows = FormatterRowsOf<EventReportRequestFormatter, EventReportResponseFormatter>();
    return kRows;
}

}  // namespace Taleweave::Records
