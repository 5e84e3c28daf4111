#include "app/flow/analytics_service.h"

#include <algorithm>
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

}  // namespace

AnalyticsService::AnalyticsService(Platform::Logger& log) : log_(log) { Load(); }

AnalyticsService::~AnalyticsService() {
    if (pendingWrite_.Running()) TaskRunner::Stop(pendingWrite_);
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
