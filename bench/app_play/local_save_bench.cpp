// The reader's save written with a few thousand story variables: a deferred tap flushed (as
// on pause) and a choice written at once. Both go through the atomic user-data write (a
// temporary file, fsync, rename, directory sync, backup kept). The goal is one 33 ms frame.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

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
        map.insert_or_assign("flag_" + std::to_string(i), i % 3 == 0 ? "true" : std::to_string(i * 7));
    }
    return map;
}

struct Fixture {
    explicit Fixture(int variables)
        : dir(fs::temp_directory_path() / ("tw_save_bench_" + std::to_string(::getpid()))),
          map(Variables(variables)),
          store([this] { return map; }, log) {
        fs::create_directories(dir);
        Taleweave::Common::UserDataArchive::SetPersistentDataPath(dir);
        store.Load("reader", "English");
        Taleweave::App::Data::SaveData save;
        save.nickName = "Ann";
        save.episodeId = "e1";
        save.chapterId = "c1";
        save.commandId = "start";
        save.variables = map;
        store.SetSave(save);
    }
    ~Fixture() {
        Taleweave::Common::UserDataArchive::SetPersistentDataPath({});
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
        f.store.SetCommand("line_" + std::to_string(++tap), true, nullptr);
        f.store.FlushPending();
    }
    state.SetLabel("variables=" + std::to_string(state.range(0)));
}
BENCHMARK(BM_DeferredTapFlushed)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

void BM_ChoiceWrittenAtOnce(benchmark::State& state) {
    Fixture f(static_cast<int>(state.range(0)));
    int choice = 0;
    for (auto _ : state) {
        f.store.SetCommand("choice_" + std::to_string(++choice), false, nullptr);
    }
    state.SetLabel("variables=" + std::to_string(state.range(0)));
}
BENCHMARK(BM_ChoiceWrittenAtOnce)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
