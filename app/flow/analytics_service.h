#pragma once
// AnalyticsService (the queue for the maker's server): analytics records waiting to ride along
// with server requests, kept in the user-data file "anl.dat" with one deferred write per quiet
// second. A record whose JSON alone exceeds the report budget is dropped, so that it can never
// block the records behind it.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/routine.h"
#include "records/apis/analytics_piggyback.h"

namespace Taleweave::App {

class AnalyticsService final : public Records::AnalyticsDelegate {
public:
    static constexpr std::string_view kFileName = "anl.dat";
    static constexpr std::size_t kMaxReportLength = 10000;
    static constexpr std::size_t kMaxFileSize = 100000;

    struct Record {
        std::string id;    // 8 characters of [a-z0-9]
        std::string json;  // the record as a JSON object, with its "id" and "type"
    };

    explicit AnalyticsService(Platform::Logger& log);
    ~AnalyticsService() override;
    AnalyticsService(const AnalyticsService&) = delete;
    AnalyticsService& operator=(const AnalyticsService&) = delete;

    // Queues a record of `type` with `fieldsJson` (a JSON object's members, without braces);
    // ignored once disabled.
    void Add(std::string_view type, std::string_view fieldsJson = {});

    bool HasPendingRecords() override;
    std::string GetPendingJson() override;
    void Remove(const Records::List<Records::String>& ids) override;
    void Disable() override;

    const std::vector<Record>& Queue() const { return queue_; }
    bool Enabled() const { return enabled_; }
    // Writes the queue now (the deferred write does this one second after the last change).
    bool Write();

private:
    void WriteSoon();
    void Load();

    Platform::Logger& log_;
    std::vector<Record> queue_;
    bool enabled_ = true;
    Platform::RoutineHandle pendingWrite_;
};

}  // namespace Taleweave::App
