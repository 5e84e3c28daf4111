// Downloads and cached reads of the web resource provider, each beside the plain tools doing
// the same work, from a loopback content server in this process:
//   Download/<files>x<size>: a season into a fresh cache folder through Download (fetch, MD5
//     against the entry, copies written, renamed and made durable together) against one curl
//     process fetching every file (its config lists them all) followed by md5sum -c. Seasons of
//     200 files of 512 KiB and of 2,000 files of 4 KiB.
//   ChapterStart/200MB: a chapter of 200 files (256 KiB to 1.75 MiB, 200 MiB) already cached
//     by the provider's download: a new provider (its index of verified copies read), Download
//     of the chapter's names (nothing to fetch) and a read of every file through the provider,
//     against a plain read of the same files.
//   ChapterStartWrittenWhole/200MB: the same with the same files each written whole, in one
//     write. How a download writes its copies shows in how fast they read back (the plain read
//     of the same files slows alike), so the cached start of the two is printed side by side.
// Each iteration runs both sides, in alternating order; the figures are medians of 5, and the
// goal is ours / peer <= 1.2 for each, and the streamed copies' start near that of the copies
// written whole. The process's peak resident memory above its idle level is reported for the
// downloads.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "assets/delivery/testing/loopback_content_server.h"
#include "assets/delivery/testing/temp_folder.h"
#include "assets/delivery/web_resource_provider.h"
#include "bench/support/smoke.h"
#include "common/digest.h"
#include "common/file_io.h"

extern char** environ;

namespace {

using namespace Taleweave::App;
namespace Common = Taleweave::Common;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

long PeakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2.0;
}

Testing::LoopbackContentServer& Server() {
    static Testing::LoopbackContentServer server;
    return server;
}

// Files of the given sizes, served under "<tag>/f<i>.bin".
struct Season {
    std::vector<ResourceEntry> entries;
    std::vector<std::string> names;
    std::int64_t kb = 0;

    Season(const std::string& tag, int files, std::size_t bytes)
        : Season(tag, std::vector<std::size_t>(files, bytes)) {}
    Season(const std::string& tag, const std::vector<std::size_t>& sizes) {
        for (int i = 0; i < static_cast<int>(sizes.size()); ++i) {
            const std::size_t bytes = sizes[static_cast<std::size_t>(i)];
            std::string body(bytes, '\0');
            std::uint32_t state = static_cast<std::uint32_t>(i) * 2654435761u + static_cast<std::uint32_t>(bytes);
            for (char& c : body) c = static_cast<char>((state = state * 1664525u + 1013904223u) >> 24);
            const std::string id = tag + "/f" + std::to_string(i) + ".bin";
            ResourceEntry entry;
            entry.name = "season/" + id;
            entry.hash = Common::Md5Hex(body);
            entry.url = Server().Url(id);
            entry.sizeKb = static_cast<std::int32_t>((bytes + 1023) / 1024);
            kb += entry.sizeKb;
            Server().Put(id, std::move(body));
            entries.push_back(entry);
            names.push_back(entry.name);
        }
    }
};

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

WebResourceProviderOptions Options(std::shared_ptr<DownloadWorker> worker) {
    WebResourceProviderOptions options;
    options.worker = std::move(worker);
    options.freeSpaceMb = [](const fs::path&) { return 100'000; };
    return options;
}

// A fresh folder below `scratch` for each run. The folders stay until the benchmark ends: on a
// file system mounted with discard, deleting files whose blocks are on the device waits for the
// device, and deleting the tools' files, whose blocks were never allocated, does not.
fs::path FreshFolder(const fs::path& scratch) {
    static int runs = 0;
    const fs::path folder = scratch / std::string("run").append(std::to_string(++runs));
    fs::create_directories(folder);
    return folder;
}

// The provider's Download of `season` into the cache folder `cache`: whether it fetched the
// whole season or, with `nothingToFetch`, found it all there.
bool DownloadInto(const Season& season, const fs::path& cache, const std::shared_ptr<DownloadWorker>& worker,
                  bool nothingToFetch = false) {
    WebResourceProvider provider(season.entries, true, cache, {}, Options(worker));
    bool finished = false;
    std::int32_t total = -1, done = -1;
    provider.Download(
        season.names,
        [&](std::int32_t size, std::int32_t all, bool, bool last) {
            finished = last;
            total = all;
            done = size;
        },
        0);
    while (!finished) worker->Update(std::chrono::milliseconds(1));
    return nothingToFetch ? total == 0 : done == season.kb;
}

// The provider's run into a fresh cache folder; false when it did not complete.
bool OursDownload(const Season& season, const std::shared_ptr<DownloadWorker>& worker, const fs::path& scratch) {
    return DownloadInto(season, FreshFolder(scratch) / "com.bench.drama", worker);
}

// curl fetching every file in one process, then md5sum checking each.
bool CurlAndMd5sum(const Season& season, const fs::path& scratch) {
    const fs::path folder = FreshFolder(scratch);
    const auto config = folder / "curl.conf";
    const auto sums = folder / "sums";
    {
        std::ofstream conf(config);
        std::ofstream check(sums);
        for (std::size_t i = 0; i < season.entries.size(); ++i) {
            const auto out = folder / std::string("f").append(std::to_string(i));
            conf << "url = \"" << season.entries[i].url << "\"\noutput = \"" << out.string() << "\"\n";
            check << season.entries[i].hash << "  " << out.string() << "\n";
        }
    }
    return Run({"curl", "-s", "-f", "-K", config.string()}) == 0 &&
           Run({"md5sum", "--quiet", "-c", sums.string()}) == 0;
}

constexpr const char* kStreamed = "chapter start, 200 files, 200 MiB cached";
constexpr const char* kWrittenWhole = "chapter start, the same files written whole";

struct Row {
    double ours = 0, peer = 0, ratio = 0;
};
std::map<std::string, Row>& Rows() {
    static std::map<std::string, Row> rows;
    return rows;
}

template <class Ours, class Peer>
void Compare(benchmark::State& state, const std::string& key, Ours&& ours, Peer&& peer) {
    std::vector<double> oursMs, peerMs;
    bool ok = true;
    bool oursFirst = true;
    for (auto _ : state) {
        double a = 0, b = 0;
        for (int side = 0; side < 2; ++side) {
            const bool runOurs = (side == 0) == oursFirst;
            const auto start = Clock::now();
            ok = (runOurs ? ours() : peer()) && ok;
            (runOurs ? a : b) = MsSince(start);
        }
        oursFirst = !oursFirst;
        oursMs.push_back(a);
        peerMs.push_back(b);
        state.SetIterationTime(a / 1000.0);
    }
    if (!ok) {
        state.SkipWithError("a run did not complete");
        return;
    }
    Row row{Median(oursMs), Median(peerMs), 0};
    row.ratio = row.ours / row.peer;
    state.counters["peer_ms"] = row.peer;
    state.counters["ratio"] = row.ratio;
    Rows()[key] = row;
}

void Download(benchmark::State& state, int files, std::size_t bytes) {
    static std::map<int, std::unique_ptr<Season>> seasons;
    auto& season = seasons[files];
    if (!season) season = std::make_unique<Season>(std::string("s").append(std::to_string(files)), files, bytes);
    const auto worker = std::make_shared<DownloadWorker>();
    const Testing::TempFolder scratch;
    const long idleRss = PeakRssKb();
    std::string key = "download ";
    key.append(std::to_string(files)).append(" x ").append(std::to_string(bytes / 1024)).append(" KiB");
    Compare(
        state, key, [&] { return OursDownload(*season, worker, scratch.Path()); },
        [&] { return CurlAndMd5sum(*season, scratch.Path()); });
    state.counters["peak_rss_above_idle_mb"] = static_cast<double>(PeakRssKb() - idleRss) / 1024.0;
}

struct PageAlignedDelete {
    void operator()(std::uint8_t* bytes) const { ::operator delete[](bytes, std::align_val_t{4096}); }
};

// Reads every file whole with read(2) into one page-aligned buffer, as the plainest reader would
// (some processors copy file pages into a buffer 16 bytes off a page several times slower).
bool PlainRead(const std::vector<fs::path>& files, std::uint8_t* buffer, std::size_t length) {
    for (const auto& file : files) {
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return false;
        ssize_t got = 0;
        while ((got = ::read(fd, buffer, length)) > 0) benchmark::DoNotOptimize(buffer);
        ::close(fd);
        if (got < 0) return false;
    }
    return true;
}

// 200 files of 256 KiB to 1.75 MiB, 200 MiB in all, as a chapter's pictures and sounds are.
std::vector<std::size_t> ChapterSizes() {
    std::vector<std::size_t> sizes;
    for (std::size_t i = 0; i < 200; ++i) sizes.push_back(256 * 1024 + (i * 7919 % 200) * 1536 * 1024 / 199);
    return sizes;
}

const Season& Chapter() {
    static const Season kChapter("chapter", ChapterSizes());
    return kChapter;
}

// The chapter's cache folder, filled once: by the provider's own download (each copy streamed
// in as it arrives), or (`whole`) with the same files each written whole, in one write, and
// verified by a first run.
fs::path ChapterCache(bool whole) {
    static const Testing::TempFolder kDir;
    const auto worker = std::make_shared<DownloadWorker>();
    const fs::path streamed = kDir.Path() / "com.bench.chapter";
    if (!fs::exists(streamed)) DownloadInto(Chapter(), streamed, worker);
    if (!whole) return streamed;
    const fs::path written = kDir.Path() / "com.bench.whole";
    if (!fs::exists(written)) {
        fs::create_directories(written);
        std::vector<fs::path> files;
        for (const auto& entry : Chapter().entries) {
            const auto bytes = Common::ReadWholeFile(streamed / entry.hash, std::uint64_t{1} << 31);
            files.push_back(written / entry.hash);
            if (!bytes || !Common::ReplaceFileAtomically(files.back(), *bytes, ".tmp", Common::Durability::Deferred)) {
                return {};
            }
        }
        Common::WaitForWriteback(files);
        DownloadInto(Chapter(), written, worker, true);
    }
    return written;
}

void ChapterStart(benchmark::State& state, bool whole) {
    const Season& chapter = Chapter();
    const fs::path cache = ChapterCache(whole);
    if (cache.empty()) {
        state.SkipWithError("the chapter's files could not be written whole");
        return;
    }
    const auto shared = std::make_shared<DownloadWorker>();
    std::vector<fs::path> files;
    for (const auto& entry : chapter.entries) files.push_back(cache / entry.hash);
    constexpr std::size_t kBuffer = 2 * 1024 * 1024;
    const std::unique_ptr<std::uint8_t[], PageAlignedDelete> buffer(
        static_cast<std::uint8_t*>(::operator new[](kBuffer, std::align_val_t{4096})));
    std::fill_n(buffer.get(), kBuffer, 0);
    auto ours = [&] {
        WebResourceProvider provider(chapter.entries, true, cache, {}, Options(shared));
        bool finished = false;
        std::int32_t total = -1;
        provider.Download(
            chapter.names,
            [&](std::int32_t, std::int32_t all, bool, bool last) {
                finished = last;
                total = all;
            },
            0);
        if (!finished || total != 0) return false;
        bool all = true;
        for (const auto& name : chapter.names) {
            provider.LoadData(name, [&](const std::uint8_t* data, std::int32_t size, std::function<void()> release) {
                all = all && data != nullptr && size > 0;
                benchmark::DoNotOptimize(data);
                if (release) release();
            });
        }
        return all;
    };
    Compare(state, whole ? kWrittenWhole : kStreamed, ours, [&] { return PlainRead(files, buffer.get(), kBuffer); });
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::RegisterBenchmark("Download/200x512KiB", Download, 200, std::size_t{512} * 1024)
        ->UseManualTime()
        ->Iterations(Taleweave::Bench::UnlessSmoke(5))
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("Download/2000x4KiB", Download, 2000, std::size_t{4} * 1024)
        ->UseManualTime()
        ->Iterations(Taleweave::Bench::UnlessSmoke(5))
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ChapterStart/200MB", ChapterStart, false)
        ->UseManualTime()
        ->Iterations(Taleweave::Bench::UnlessSmoke(5))
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ChapterStartWrittenWhole/200MB", ChapterStart, true)
        ->UseManualTime()
        ->Iterations(Taleweave::Bench::UnlessSmoke(5))
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\nMedian of 5, wall time (goal: ours / peer <= 1.2)\n");
    for (const auto& [key, row] : Rows()) {
        std::printf("  %-40s ours %8.1f ms  peer %8.1f ms  ratio %.2f\n", key.c_str(), row.ours, row.peer, row.ratio);
    }
    // How the download writes its copies shows in how they read back: the cached start from
    // the streamed copies against the same from files written whole (goal: near 1).
    const auto& rows = Rows();
    if (rows.contains(kStreamed) && rows.contains(kWrittenWhole)) {
        std::printf("  cached start, streamed copies / copies written whole: %.2f\n",
                    rows.at(kStreamed).ours / rows.at(kWrittenWhole).ours);
    }
    benchmark::Shutdown();
    return 0;
}
