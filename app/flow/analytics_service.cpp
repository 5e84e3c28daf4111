/*
 * Keeps the queue of analytics records and works out the login referrer. A Record method stamps
 * the current context on a record and passes it to Add, which queues it and schedules a write.
 * GetPendingJson builds a report from the oldest records without removing them; they leave the
 * queue when Remove is given their ids, so an unconfirmed report can be sent again. Changes to the
 * queue go through WriteSoon, which merges close ones into one file write.
 */
#include "app/flow/analytics_service.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <set>

#include "app/flow/server/task_runner.h"
#include "common/binary_serializer.h"
#include "common/user_data_archive.h"

namespace Taleweave::App {

namespace {

// %XX sequences decoded; a '%' without two hex digits stays as it is.
std::string PercentDecoded(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            unsigned value = 0;
            const char* digits = text.data() + i + 1;
            auto [end, ec] = std::from_chars(digits, digits + 2, value, 16);
            // Both digits must be consumed, so "%41" becomes "A" while "%4g" stays as it is.
            // Decoded characters are not scanned again: "%2541" gives "%41".
            if (ec == std::errc() && end == digits + 2) {
                out += static_cast<char>(value);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

struct LinkParts {
    std::string host;  // lower case
    std::string query;
};

// scheme "://" authority [path] ["?" query] ["#" fragment]; none when it is no such URI.
std::optional<LinkParts> SplitLink(std::string_view url) {
    size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string_view::npos || schemeEnd == 0) return std::nullopt;
    if (!std::isalpha(static_cast<unsigned char>(url[0]))) return std::nullopt;
    for (char c : url.substr(0, schemeEnd)) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return std::nullopt;
    }
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7F) return std::nullopt;
    }
    std::string_view rest = url.substr(schemeEnd + 3);
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    // Only the host is kept: "user@Referrer:80" loses the part up to the last '@', then the port,
    // and is lowered to "referrer" so that the comparison in OpenDeepLink ignores case.
    if (size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
    if (size_t colon = authority.find(':'); colon != std::string_view::npos) authority = authority.substr(0, colon);
    if (authority.empty()) return std::nullopt;
    LinkParts parts;
    for (char c : authority) parts.host += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    size_t question = rest.find('?');
    if (question != std::string_view::npos) {
        std::string_view query = rest.substr(question);
        query = query.substr(0, query.find('#'));
        while (!query.empty() && query.front() == '?') query.remove_prefix(1);
        parts.query = std::string(query);
    }
    return parts;
}

}  // namespace

AnalyticsService::AnalyticsService(Platform::Logger& log, Platform::RandomSource& random,
                                   Common::UserDataArchive archive)
    : log_(log), random_(random), archive_(std::move(archive)) {
    Load();
}

AnalyticsService::~AnalyticsService() {
    *alive_ = false;
    // The deferred write captures `this`, so it must not outlive the service. It is stopped, not
    // run early; a change still waiting for it reaches the file only if Write is called
    // beforehand.
    if (pendingWrite_.Running()) TaskRunner::Stop(pendingWrite_);
}

std::string AnalyticsService::GetReferrer() {
    if (referrer_) return *referrer_;
    std::optional<std::string> found;
    if (outside_.installReferrer) found = outside_.installReferrer();
    // Finding nothing leaves the cache empty, so the next call asks again.
    referrer_ = found;
    return found.value_or("");
}

void AnalyticsService::OpenDeepLink(std::string_view url) {
    if (url.empty()) return;
    auto fail = [&] { log_.Error("Error parsing deeplink: " + std::string(url)); };
    std::optional<LinkParts> parts = SplitLink(url);
    if (!parts) return fail();
    Common::OrderedMap<std::string, std::optional<std::string>> values;
    if (!parts->query.empty()) {
        std::string_view query = parts->query;
        while (true) {
            size_t amp = query.find('&');
            std::string_view piece = query.substr(0, amp);
            size_t eq = piece.find('=');
            std::string key(piece.substr(0, eq));
            std::optional<std::string> value;
            if (eq != std::string_view::npos) {
                std::string_view raw = piece.substr(eq + 1);
                // The value ends at a second '=', so "a=b=c" gives "b". The cut comes before
                // decoding, which lets an encoded "%3D" survive as part of the value.
                value = PercentDecoded(raw.substr(0, raw.find('=')));
            }
            if (values.contains(key)) return fail();  // a repeated key
            values.insert_or_assign(std::move(key), std::move(value));
            if (amp == std::string_view::npos) break;
            query.remove_prefix(amp + 1);
        }
    }
    auto it = values.find("referrer");
    // Reached only after the whole query was read, so a failing link cannot change the cache. A
    // bare "referrer" without '=' has no value and empties it; "referrer=" stores an empty text.
    if (parts->host == "referrer" && it != values.end()) referrer_ = it->second;
}

void AnalyticsService::SetContext(int32_t episode, int32_t chapter, std::optional<ChoiceMetrics> choiceMetrics) {
    episode_ = episode;
    chapter_ = chapter;
    choiceMetrics_ = std::move(choiceMetrics);
}

void AnalyticsService::RecordMetric(const std::string& key, std::vector<std::string>& values) {
    if (choiceMetrics_ && key == "choice" && values.size() == 1) {
        auto it = choiceMetrics_->find(values.front());
        if (it != choiceMetrics_->end()) values.front() = it->second;
    }
    auto record = std::make_shared<Data::MetricsAnalyticsData>(random_);
    record->episode_id = episode_;
    record->chapter_id = chapter_;
    record->key = key;
    // The values are joined after the choice was mapped: {"a", "b"} gives "a;b", and an empty list
    // gives an empty value.
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) record->value += ';';
        record->value += values[i];
    }
    Add(std::move(record));
}

void AnalyticsService::RecordReview(int32_t star) {
    auto record = std::make_shared<Data::ReviewAnalyticsData>(random_);
    record->star = star;
    Add(std::move(record));
}

void AnalyticsService::RecordAssetDownload(int32_t count, int32_t milliseconds) {
    auto record = std::make_shared<Data::AssetDownloadAnalyticsData>(random_);
    record->episode_id = episode_;
    record->chapter_id = chapter_;
    record->asset_num = count;
    record->ms = milliseconds;
    Add(std::move(record));
}

void AnalyticsService::Load() {
    Data::RegisterAnalyticsTypes();
    auto bytes = archive_.LoadBytes(kFileName);
    // A missing or oversized file leaves the queue empty, and the next write replaces it.
    if (!bytes || bytes->size() > kMaxFileSize) return;
    try {
        auto list = Common::BinarySerializer::Deserialize<std::vector<std::shared_ptr<Data::AnalyticsData>>>(*bytes);
        if (!list) return;
        for (auto& record : *list) {
            if (record && !record->Type().empty()) queue_.push_back(std::move(record));
        }
    } catch (const std::exception&) {
        queue_.clear();  // an unreadable queue starts empty; the next write replaces it
    }
}

void AnalyticsService::Add(std::shared_ptr<Data::AnalyticsData> record) {
    if (!record || !enabled_) return;
    queue_.push_back(std::move(record));
    WriteSoon();
}

bool AnalyticsService::HasPendingRecords() { return enabled_ && !queue_.empty(); }

std::string AnalyticsService::GetPendingJson() {
    static constexpr std::string_view kOpening = "{\"list\":[";
    // Sets aside two characters for the closing "]}".
    const std::size_t limit = kMaxReportLength - 2;
    std::string text(kOpening);
    bool first = true;
    bool dropped = false;
    for (auto it = queue_.begin(); it != queue_.end();) {
        std::string json = Data::ToJson(**it);
        if (json.empty()) {
            ++it;
            continue;
        }
        // The opening takes 9 characters, so a record of more than 9989 cannot fit even alone.
        if (kOpening.size() + json.size() > limit) {
            log_.Warning("An analytics record too large to be sent was dropped");
            it = queue_.erase(it);
            dropped = true;
            continue;
        }
        // Stops at the first record that does not fit instead of looking for a smaller one, which
        // keeps the oldest first. The rest wait for a later report.
        if (text.size() + json.size() > limit) break;
        if (!first) text += ',';
        text += json;
        first = false;
        ++it;
    }
    if (dropped) WriteSoon();
    return text + "]}";
}

void AnalyticsService::Remove(const Records::List<Records::String>& ids) {
    if (!ids) return;
    std::set<std::string> set;
    for (const auto& id : *ids) {
        // Ids may be null in the server's answer; repeated ones merge in the set.
        if (id) set.insert(*id);
    }
    auto before = queue_.size();
    std::erase_if(queue_, [&](const std::shared_ptr<Data::AnalyticsData>& r) { return set.contains(r->id); });
    if (queue_.size() != before) WriteSoon();
}

// New records are refused and none are offered for sending, but the queue and a write already
// scheduled stay.
void AnalyticsService::Disable() { enabled_ = false; }

bool AnalyticsService::Write() {
    // This write covers what the waiting one would have saved, so that one is cancelled.
    if (pendingWrite_.Running()) TaskRunner::Stop(pendingWrite_);
    pendingWrite_ = {};
    Common::WriteOptions options;
    options.compression = Common::Compression::DeflateCompression;
    std::optional<std::vector<uint8_t>> bytes;
    try {
        bytes = Common::BinarySerializer::Serialize(queue_, options);
    } catch (const std::exception& e) {
        log_.Warning(std::string("The analytics queue could not be written: ") + e.what());
        return false;
    }
    return bytes && archive_.SaveBytes(kFileName, *bytes);
}

void AnalyticsService::WriteSoon() {
    // Each change restarts the wait: changes at 0 and 0.6 seconds lead to one write at about 1.6
    // seconds.
    if (pendingWrite_.Running()) TaskRunner::Stop(pendingWrite_);
    pendingWrite_ = TaskRunner::After(1.0f, [this] {
        // Cleared first, so that Write does not find this very task running and stop it.
        pendingWrite_ = {};
        Write();
    });
}

}  // namespace Taleweave::App
