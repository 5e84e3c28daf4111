// The reader's save written with a few thousand story variables: a deferred tap flushed and a
// choice written at once, timed as the frame sees them (the call returns once the record is
// handed to the save writer; the goal is 2 ms at 4,000 variables), and a choice waited for
// until it is on the device (the writer's encoding and the atomic user-data write: a temporary
// file, fsync, rename, directory sync, backup kept), as a pause does.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/flow/play/local_save_store.h"
#include "common/user_data_archive.h"
#include "platform/core/log.h"

namespace {

using Taleweave::App::LocalSaveStore;
using Taleweave::App::VariableMap;
namespace fs = std::filesystem;

VariableMap Variables(int count) {
    VariableMap map;
    for (int i = 0; i < count; ++i) {
        map.insert_or_assign(std::string("flag_").append(std::to_string(i)),
                             i % 3 == 0 ? "true" : std::to_string(i * 7));
    }
    return map;
}

struct Fixture {
    explicit Fixture(int variables)
        : dir(fs::temp_directory_path() / std::string("tw_save_bench_").append(std::to_string(::getpid()))),
          map(Variables(variables)),
          store([this] { return map; }, Taleweave::Common::UserDataArchive(dir), log) {
        fs::create_directories(dir);
        store.Load("reader", "English");
        store.SetSave(Taleweave::App::Data::SaveData{std::string("Ann"), std::string("e1"), std::string("c1"),
                                                     std::string("start"), map, std::nullopt});
    }
    ~Fixture() {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
    fs::path dir;
    VariableMap map;
    Taleweave::Platform::Logger log{std::make_shared<Taleweave::Platform::CaptureSink>()};
    LocalSaveStore store;
};

void BM_DeferredTapFlushed(benchmark::State& state) {
    Fixture f(static_cast<int>(state.range(0)));
    int tap = 0;
    for (auto _ : state) {
        f.store.SetCommand(std::string("line_").append(std::to_string(++tap)), true, nullptr);
        f.store.FlushPending();
    }
    state.SetLabel(std::string("variables=").append(std::to_string(state.range(0))));
}
BENCHMARK(BM_DeferredTapFlushed)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

void BM_ChoiceWrittenAtOnce(benchmark::State& state) {
    Fixture f(static_cast<int>(state.range(0)));
    int choice = 0;
    for (auto _ : state) {
        f.store.SetCommand(std::string("choice_").append(std::to_string(++choice)), false, nullptr);
    }
    state.SetLabel(std::string("variables=").append(std::to_string(state.range(0))));
}
BENCHMARK(BM_ChoiceWrittenAtOnce)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

void BM_ChoiceOnTheDevice(benchmark::State& state) {
    Fixture f(static_cast<int>(state.range(0)));
    int choice = 0;
    for (auto _ : state) {
        f.store.SetCommand(std::string("choice_").append(std::to_string(++choice)), false, nullptr);
        f.store.WaitForWrites();
    }
    state.SetLabel(std::string("variables=").append(std::to_string(state.range(0))));
}
BENCHMARK(BM_ChoiceOnTheDevice)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
