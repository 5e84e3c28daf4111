// The demo drama's first episode (every asset its manifest lists, the drama file included)
// from the testserver program on loopback, three ways:
//   ProviderDownload:  the web resource provider's Download in this process (fetch, MD5
//                      against the manifest's hash, temporary file, flush, rename).
//   CurlEachFile:      one curl process a file into a scratch folder, then md5sum -c.
//   CurlOneProcess:    one curl process for every file (its connection reused), then md5sum -c.
// Wall time per run; "files" and "kb" count the episode.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "assets/delivery/request_runners.h"
#include "assets/delivery/web_resource_provider.h"
#include "bench/support/smoke.h"
#include "records/apis/server_endpoints.h"
#include "tools/testing/child_process.h"
#include "tools/testing/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace Taleweave;
using namespace Taleweave::Tools::Testing;

// Replaces one entity at a time over the whole text. "&amp;" must stay last: "&amp;lt;" then
// becomes the literal "&lt;", where an earlier turn would have it decoded twice into "<".
// Searching on from at + 1 steps over the character just written, so a fresh "&" is not read
// again.
std::string Unescaped(std::string text) {
    static const std::pair<const char*, const char*> kEntities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    for (const auto& [entity, plain] : kEntities) {
        for (std::size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1)) {
            text.replace(at, std::string_view(entity).size(), plain);
        }
    }
    return text;
}

// The value of `name="..."` within `element`; none when absent.
std::optional<std::string> Attribute(const std::string& element, const std::string& name) {
    // The leading space makes the name match whole: "hash" is not found inside an attribute such
    // as filehash="...".
    const std::string key = " " + name + "=\"";
    const std::size_t at = element.find(key);
    if (at == std::string::npos) return std::nullopt;
    const std::size_t begin = at + key.size();
    const std::size_t end = element.find('"', begin);
    if (end == std::string::npos) return std::nullopt;
    return Unescaped(element.substr(begin, end - begin));
}

// The assets of the manifest's first episode, each path once, in the manifest's order.
std::vector<App::ResourceEntry> FirstEpisode(const std::string& manifest, const std::string& base) {
    std::vector<App::ResourceEntry> entries;
    const std::size_t begin = manifest.find("<episode>");
    // With no opening tag, begin is npos and this search fails as well, so one check covers both.
    const std::size_t end = manifest.find("</episode>", begin);
    if (begin == std::string::npos || end == std::string::npos) return entries;
    std::set<std::string> seen;
    // npos is larger than any position, so the loop also stops when no further asset is found.
    for (std::size_t at = manifest.find("<asset ", begin); at < end; at = manifest.find("<asset ", at + 1)) {
        // The element runs to the first '>', which holds as long as attribute values carry that
        // character escaped.
        const std::string element = manifest.substr(at, manifest.find('>', at) - at);
        const auto path = Attribute(element, "path");
        const auto hash = Attribute(element, "hash");
        // The path is recorded only when both attributes are there, so an element without a hash
        // does not block a later complete one with the same path.
        if (!path || !hash || !seen.insert(*path).second) continue;
        App::ResourceEntry entry;
        entry.name = *path;
        entry.hash = *hash;
        entry.url = base + std::string(Records::kContentPath) + *path;
        std::error_code error;
        // The size comes from the content folder on disk, not from the manifest or the server.
        const auto bytes = fs::file_size(fs::path(TW_DRAMA_CONTENT) / *path, error);
        // Rounds up to whole kilobytes: 1 byte gives 1, 1024 give 1 and 1025 give 2. A file that
        // cannot be measured counts as 0.
        entry.sizeKb = error ? 0 : static_cast<std::int32_t>((bytes + 1023) / 1024);
        entries.push_back(std::move(entry));
    }
    return entries;
}

// The setup all benchmarks here share. An empty `error` is the sign of success, which each
// benchmark checks before its loop. `dir` is declared before `server`, so the server object is
// destroyed first, while the folder it was given still exists.
struct Episode {
    ScratchDir dir{"tw-episode-bench"};
    std::unique_ptr<ServerProcess> server;
    std::vector<App::ResourceEntry> entries;
    std::vector<std::string> names;
    std::int64_t kb = 0;
    std::string error;

    Episode() {
        server = std::make_unique<ServerProcess>(TW_TESTSERVER_EXE, dir.Path());
        if (server->Url().empty()) {
            error = "the test server did not start: " + server->Log();
            return;
        }
        // The manifest as the server serves it, with each asset's hash filled in.
        App::DownloadWorker worker;
        std::optional<std::string> manifest;
        worker.Request(
            server->Url() + std::string(Records::kContentPath) + "manifest.xml", {},
            [&](std::vector<std::uint8_t> body, const Platform::HttpHeaders&) {
                manifest = std::string(body.begin(), body.end());
            },
            [&](const std::string& failure) { error = "no manifest: " + failure; });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Update is called until one of the two callbacks has set `manifest` or `error`, or ten
        // seconds are over.
        while (!manifest && error.empty() && std::chrono::steady_clock::now() < deadline) {
            worker.Update(std::chrono::milliseconds(5));
        }
        if (!manifest) {
            // A failed request has left its reason already; only running out of time gets this
            // text.
            if (error.empty()) error = "no manifest";
            return;
        }
        entries = FirstEpisode(*manifest, server->Url());
        if (entries.empty()) error = "the manifest lists no asset of a first episode";
        for (const auto& entry : entries) {
            names.push_back(entry.name);
            kb += entry.sizeKb;
        }
    }
};

// Built on the first call and kept until the program exits, so one server and one manifest serve
// every benchmark. The calls come before the timing loops, which keeps the setup out of the
// figures.
Episode& TheEpisode() {
    static Episode episode;
    return episode;
}

void Describe(benchmark::State& state, const Episode& episode) {
    state.counters["files"] = static_cast<double>(episode.entries.size());
    state.counters["kb"] = static_cast<double>(episode.kb);
    // Uses the rounded sizes, so the rate lies slightly above the true bytes: 10 iterations of 300
    // KB count as 3,072,000. It needs the final iteration count, hence the call after the loop.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * episode.kb * 1024);
}

void ProviderDownload(benchmark::State& state) {
    Episode& episode = TheEpisode();
    if (!episode.error.empty()) {
        state.SkipWithError(episode.error.c_str());
        return;
    }
    const auto shared = std::make_shared<App::DownloadWorker>();
    App::DownloadWorker& worker = *shared;
    int run = 0;
    for (auto _ : state) {
        // A new folder for each iteration, so that no file from the run before can stand in for a
        // download.
        const fs::path cache = episode.dir.Path() / ("cache" + std::to_string(++run)) / "com.taleweave.demo";
        {
            App::WebResourceProviderOptions options;
            options.worker = shared;
            options.freeSpaceMb = [](const fs::path&) { return 100'000; };
            App::WebResourceProvider provider(episode.entries, true, cache, {}, options);
            bool finished = false;
            // The two start values differ, so the comparison below cannot pass unless the callback
            // has reported sizes.
            std::int32_t done = -1;
            std::int32_t total = -2;
            provider.Download(
                episode.names,
                [&](std::int32_t size, std::int32_t all, bool, bool last) {
                    finished = last;
                    done = size;
                    total = all;
                },
                0);
            while (!finished) worker.Update(std::chrono::milliseconds(1));
            // Asks twice: the last progress report must have reached its total, and the provider
            // must find nothing left to fetch for these names.
            if (done != total || provider.GetDownloadSizeKb(episode.names) != 0) {
                state.SkipWithError("the episode did not download whole");
                return;
            }
        }
        // The provider has left its scope by now, so its teardown is timed and the folder is
        // deleted after it is gone; the deletion itself is not timed. parent_path takes the
        // numbered folder along with the inner one.
        state.PauseTiming();
        std::error_code ignored;
        fs::remove_all(cache.parent_path(), ignored);
        state.ResumeTiming();
    }
    Describe(state, episode);
}
BENCHMARK(ProviderDownload)
    ->Iterations(Taleweave::Bench::UnlessSmoke(10))
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// curl into a scratch folder, `onePerFile` processes or one, then md5sum checks every copy.
void CurlAndMd5sum(benchmark::State& state, bool onePerFile) {
    Episode& episode = TheEpisode();
    if (!episode.error.empty()) {
        state.SkipWithError(episode.error.c_str());
        return;
    }
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path folder = episode.dir.Path() / ("curl" + std::to_string(++run));
        fs::create_directories(folder);
        std::string config;
        std::string sums;
        std::vector<std::vector<std::string>> fetches;
        for (std::size_t i = 0; i < episode.entries.size(); ++i) {
            const auto& entry = episode.entries[i];
            // Named by index, so asset paths with subfolders need no directories here and equal
            // file names cannot collide.
            const std::string out = (folder / ("f" + std::to_string(i))).string();
            config += "url = \"" + entry.url + "\"\noutput = \"" + out + "\"\n";
            // The format md5sum -c reads: the hash, two spaces, the file's path.
            sums += entry.hash + "  " + out + "\n";
            fetches.push_back({"curl", "-s", "-f", "-o", out, entry.url});
        }
        WriteText(folder / "curl.conf", config);
        WriteText(folder / "sums", sums);
        // Replaces the per-file commands with a single one that reads every url and output pair
        // from the config file. The folder, the files and the command lists are all prepared while
        // the clock is stopped.
        if (!onePerFile) fetches = {{"curl", "-s", "-f", "-K", (folder / "curl.conf").string()}};
        state.ResumeTiming();

        for (const auto& fetch : fetches) {
            // The limit holds for one process: 60 seconds a file in one mode, 60 for the whole
            // episode in the other. With -f, curl exits non-zero on an HTTP error instead of
            // saving the error page, so Ok() catches it.
            if (!RunChild(fetch, std::chrono::seconds(60)).Ok()) {
                state.SkipWithError("curl failed");
                return;
            }
        }
        // Runs on the clock, as the provider's figure includes its hash check too. --quiet leaves
        // out the files that match, so the output names just the failures.
        const ChildRun check =
            RunChild({"md5sum", "--quiet", "-c", (folder / "sums").string()}, std::chrono::seconds(60));
        if (!check.Ok()) {
            state.SkipWithError(("md5sum failed:\n" + check.Output()).c_str());
            return;
        }

        state.PauseTiming();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        state.ResumeTiming();
    }
    Describe(state, episode);
}

void CurlEachFile(benchmark::State& state) { CurlAndMd5sum(state, true); }
void CurlOneProcess(benchmark::State& state) { CurlAndMd5sum(state, false); }
// Real time, because the work is done in child processes, whose CPU time is not part of this
// process's own.
BENCHMARK(CurlEachFile)->Iterations(Taleweave::Bench::UnlessSmoke(10))->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(CurlOneProcess)->Iterations(Taleweave::Bench::UnlessSmoke(10))->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
