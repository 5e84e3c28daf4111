#pragma once
// Shared pieces of the delivery tests that talk to the loopback content server: a worker
// with short limits, entries whose files the server serves, and a pump that runs frames.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "assets/delivery/request_runners.h"
#include "assets/delivery/testing/loopback_content_server.h"
#include "assets/delivery/testing/temp_folder.h"
#include "assets/delivery/web_resource_provider.h"
#include "common/common_services.h"
#include "common/digest.h"

namespace Taleweave::App::Testing {

inline RequestRunnerOptions ShortLimits() {
    RequestRunnerOptions options;
    options.connectTimeout = std::chrono::milliseconds(1000);
    options.timeout = std::chrono::milliseconds(400);
    options.stallTimeout = std::chrono::seconds(1);
    return options;
}

// Runs frames of `runner` until `done` holds (a test failure after 10 s).
inline void PumpUntil(RequestRunner& runner, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "timed out";
            return;
        }
        runner.Update(std::chrono::milliseconds(5));
    }
}

struct Progress {
    std::int32_t sizeKb;
    std::int32_t totalKb;
    bool outOfSpace;
    bool finished;
    bool operator==(const Progress&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const Progress& p) {
    return out << "(" << p.sizeKb << ", " << p.totalKb << ", " << p.outOfSpace << ", " << p.finished << ")";
}

class DeliveryTest : public ::testing::Test {
protected:
    Common::CommonServices::Scope story_;  // what a test wires ends with it
    LoopbackContentServer server_;
    TempFolder dir_;
    // The worker the fixture's providers are given, and its frames.
    std::shared_ptr<DownloadWorker> sharedWorker_ = std::make_shared<DownloadWorker>(ShortLimits());
    DownloadWorker& worker_ = *sharedWorker_;
    std::int32_t freeSpaceMb_ = 10'000;

    std::filesystem::path Cache() const { return dir_.Path() / "data" / "com.example.drama"; }

    // An entry named `name` whose file the server serves under `id`.
    ResourceEntry Entry(const std::string& id, const std::string& name, const std::string& body, std::int32_t sizeKb,
                        bool customHash = true) {
        server_.Put(id, body, customHash);
        ResourceEntry entry;
        entry.name = name;
        entry.hash = Common::Md5Hex(body);
        entry.url = server_.Url(id);
        entry.sizeKb = sizeKb;
        return entry;
    }

    std::unique_ptr<WebResourceProvider> Provider(std::vector<ResourceEntry> entries, bool withCache = true,
                                                  std::filesystem::path root = {}) {
        WebResourceProviderOptions options;
        options.worker = sharedWorker_;
        options.freeSpaceMb = [this](const std::filesystem::path&) { return freeSpaceMb_; };
        return std::make_unique<WebResourceProvider>(std::move(entries), true,
                                                     withCache ? Cache() : std::filesystem::path(), std::move(root),
                                                     std::move(options));
    }

    std::vector<Progress> RunDownload(WebResourceProvider& provider, const std::vector<std::string>& names,
                                      std::int32_t preserveMb = 0) {
        std::vector<Progress> calls;
        provider.Download(
            names,
            [&](std::int32_t size, std::int32_t total, bool oos, bool fin) {
                calls.push_back({size, total, oos, fin});
            },
            preserveMb);
        PumpUntil(worker_, [&] { return !calls.empty() && calls.back().finished; });
        return calls;
    }

    // Files in the cache folder, by name, but for the index of verified copies.
    std::vector<std::string> CacheFiles() const {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& item : std::filesystem::directory_iterator(Cache(), error)) {
            if (item.path().filename() != CacheIndex::kFileName) names.push_back(item.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

}  // namespace Taleweave::App::Testing
