#include "app/flow/analytics_service.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <random>
#include <set>

#include <nlohmann/json.hpp>

#include "app/flow/server/task_runner.h"
#include "common/user_data_archive.h"

namespace Taleweave::App {

namespace {

std::string NewRecordId() {
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    static std::mt19937 engine{std::random_device{}()};
    std::uniform_int_distribution<int> pick(0, 35);
    std::string id;
    for (int i = 0; i < 8; ++i) id += kChars[pick(engine)];
    return id;
}

// The members of a record's JSON object without its braces.
std::string Members(const nlohmann::json& object) {
    std::string text = object.dump();
    return text.size() > 2 ? text.substr(1, text.size() - 2) : std::string();
}

// %XX sequences decoded; a '%' without two hex digits stays as it is.
std::string PercentDecoded(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            unsigned value = 0;
            const char* digits = text.data() + i + 1;
            auto [end, ec] = std::from_chars(digits, digits + 2, value, 16);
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

AnalyticsService::AnalyticsService(Platform::Logger& log) : log_(log) { Load(); }

AnalyticsService::~AnalyticsService() {
    *alive_ = false;
    if (pendingWrite_.Running()) TaskRunner::Stop(pendingWrite_);
}

std::string AnalyticsService::GetReferrer() {
    if (referrer_) return *referrer_;
    std::optional<std::string> found;
    if (outside_.installReferrer) found = outside_.installReferrer();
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
                value = PercentDecoded(raw.substr(0, raw.find('=')));
            }
            if (values.contains(key)) return fail();  // a repeated key
            values.insert_or_assign(std::move(key), std::move(value));
            if (amp == std::string_view::npos) break;
            query.remove_prefix(amp + 1);
        }
    }
    auto it = values.find("referrer");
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
    std::string joined;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) joined += ';';
        joined += values[i];
    }
    Add("metrics", Members({{"episode_id", episode_}, {"chapter_id", chapter_}, {"key", key}, {"value", joined}}));
}

void AnalyticsService::RecordReview(int32_t star) { Add("review", Members({{"star", star}})); }

void AnalyticsService::RecordAssetDownload(int32_t count, int32_t milliseconds) {
    Add("asset_download",
        Members({{"episode_id", episode_}, {"chapter_id", chapter_}, {"asset_num", count}, {"ms", milliseconds}}));
}

void AnalyticsService::Load() {
    auto text = Common::UserDataArchive::LoadString(kFileName);
    if (!text || text->size() > kMaxFileSize) return;
    nlohmann::json json = nlohmann::json::parse(*text, nullptr, false);
    if (!json.is_array()) return;
    for (const auto& entry : json) {
        if (!entry.is_object() || !entry.contains("id") || !entry["id"].is_string()) continue;
        queue_.push_back({entry["id"].get<std::string>(), entry.dump()});
    }
}

void AnalyticsService::Add(std::string_view type, std::string_view fieldsJson) {
    if (!enabled_) return;
    std::string id = NewRecordId();
    std::string json = "{\"id\":" + nlohmann::json(id).dump();
    if (!fieldsJson.empty()) {
        json += ",";
        json += fieldsJson;
    }
    json += ",\"type\":" + nlohmann::json(std::string(type)).dump() + "}";
    queue_.push_back({std::move(id), std::move(json)});
    WriteSoon();
}

bool AnalyticsService::HasPendingRecords() { return enabled_ && !queue_.empty(); }

std::string AnalyticsService::GetPendingJson() {
    const std::size_t limit = kMaxReportLength - 2;
    std::string text = "{\"list\":[";
    bool first = true;
    bool dropped = false;
    for (auto it = queue_.begin(); it != queue_.end();) {
        if (it->json.empty()) {
            ++it;
            continue;
        }
        if (std::string_view("{\"list\":[").size() + it->json.size() > limit) {
            log_.Warning("An analytics record too large to be sent was dropped");
            it = queue_.erase(it);
            dropped = true;
            continue;
        }
        if (text.size() + it->json.size() > limit) break;
        if (!first) text += ',';
        text += it->json;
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
        if (id) set.insert(*id);
    }
    auto before = queue_.size();
    std::erase_if(queue_, [&](const Record& r) { return set.contains(r.id); });
    if (queue_.size() != before) WriteSoon();
}

void AnalyticsService::Disable() { enabled_ = false; }

bool AnalyticsService::Write() {
    if (pendingWrite_.Running()) TaskRunner::Stop(pendingWrite_);
    pendingWrite_ = {};
    nlohmann::json list = nlohmann::json::array();
    for (const auto& record : queue_) {
        nlohmann::json entry = nlohmann::json::parse(record.json, nullptr, false);
        if (!entry.is_discarded()) list.push_back(std::move(entry));
    }
    return Common::UserDataArchive::SaveString(kFileName, list.dump());
}

void AnalyticsService::WriteSoon() {
    if (pendingWrite_.Running()) TaskRunner::Stop(pendingWrite_);
    pendingWrite_ = TaskRunner::After(1.0f, [this] {
        pendingWrite_ = {};
        Write();
    });
}

}  // namespace Taleweave::App
