// A season of 200 files, 100 MB in all, from a loopback content server: the web resource
// provider's Download (fetch, MD5 against the entry, temporary file, flush, rename) beside
// curl fetching the same files one after another and md5sum checking them. Wall time per run
// and the process's peak resident memory above its idle level are reported.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/digest.h"
#include "assets/delivery/testing/loopback_content_server.h"
#include "assets/delivery/testing/temp_folder.h"
#include "assets/delivery/web_resource_provider.h"

extern char** environ;

namespace {

using namespace Taleweave::App;

constexpr int kFiles = 200;
constexpr std::size_t kFileBytes = 100u * 1024u * 1024u / kFiles;

long PeakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

struct Season {
    testing::LoopbackContentServer server;
    std::vector<ResourceEntry> entries;
    std::vector<std::string> names;
    long idleRssKb = 0;

    Season() {
        for (int i = 0; i < kFiles; ++i) {
            std::string body(kFileBytes, '\0');
            std::uint32_t state = static_cast<std::uint32_t>(i) * 2654435761u + 1;
            for (char& c : body) c = static_cast<char>((state = state * 1664525u + 1013904223u) >> 24);
            const std::string id = "f" + std::to_string(i) + ".bin";
            ResourceEntry entry;
            entry.name = "season/" + id;
            entry.hash = Taleweave::Common::Md5Hex(body);
            entry.url = server.Url(id);
            entry.sizeKb = static_cast<std::int32_t>(kFileBytes / 1024);
            server.Put(id, std::move(body));
            entries.push_back(entry);
            names.push_back(entry.name);
        }
        idleRssKb = PeakRssKb();
    }
};

Season& TheSeason() {
    static Season season;
    return season;
}

int Run(std::vector<std::string> args) {
    std::vector<char*> argv;
    for (auto& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_ProviderDownload(benchmark::State& state) {
    Season& season = TheSeason();
    DownloadWorker worker;
    for (auto _ : state) {
        testing::TempFolder cache;
        WebResourceProviderOptions options;
        options.worker = &worker;
        WebResourceProvider provider(season.entries, true, cache.path() / "com.bench.drama", {}, options);
        bool finished = false;
        std::int32_t done = 0;
        provider.Download(
            season.names,
            [&](std::int32_t size, std::int32_t, bool, bool last) {
                finished = last;
                done = size;
            },
            0);
        while (!finished) worker.Update(std::chrono::milliseconds(1));
        if (done != static_cast<std::int32_t>(kFiles * (kFileBytes / 1024))) state.SkipWithError("download incomplete");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kFiles * static_cast<std::int64_t>(kFileBytes));
    state.counters["peak_rss_above_idle_mb"] = static_cast<double>(PeakRssKb() - season.idleRssKb) / 1024.0;
}
BENCHMARK(BM_ProviderDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_CurlAndMd5sum(benchmark::State& state) {
    Season& season = TheSeason();
    for (auto _ : state) {
        testing::TempFolder folder;
        const auto config = folder.path() / "curl.conf";
        const auto sums = folder.path() / "sums";
        {
            std::ofstream conf(config);
            std::ofstream check(sums);
            for (int i = 0; i < kFiles; ++i) {
                const auto out = folder.path() / ("f" + std::to_string(i));
                conf << "url = \"" << season.entries[static_cast<std::size_t>(i)].url << "\"\noutput = \"" << out.string() << "\"\n";
                check << season.entries[static_cast<std::size_t>(i)].hash << "  " << out.string() << "\n";
            }
        }
        if (Run({"curl", "-s", "-f", "-K", config.string()}) != 0) state.SkipWithError("curl failed");
        if (Run({"md5sum", "--quiet", "-c", sums.string()}) != 0) state.SkipWithError("md5sum failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * kFiles * static_cast<std::int64_t>(kFileBytes));
}
BENCHMARK(BM_CurlAndMd5sum)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
