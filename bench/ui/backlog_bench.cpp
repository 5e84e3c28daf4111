// Opening the backlog screen with 1,000, 10,000 and 100,000 lines of story text (a speaker, a
// coloured name, a line with bold and italic words): the style tags dropped, the text cut into
// rows, the rows on screen filled and sized alike, laid out and drawn, in the frame that
// opens it; and the tag stripping alone. Headless with the real fonts. Goals: linear (the
// "per_line" counters stay flat), and 10,000 lines open within one frame (16 ms).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench/support/per_item.h"
#include "bench/ui/headless_screen.h"
#include "platform/ui/ui_builder.h"
#include "player/ui/interface_services.h"
#include "player/ui/modals/backlog_ui.h"
#include "player/ui/modals/modal_builders.h"

namespace {

using namespace Taleweave;
using namespace Taleweave::Platform;

std::string BacklogText(int lines) {
    std::string text;
    for (int i = 0; i < lines; ++i) {
        text += i % 2 == 0 ? "<color=#ffcc00>Mina</color>: " : "<color=#88ccff>Kai</color>: ";
        text += "Line " + std::to_string(i) +
                " of the story, <b>with</b> a few <i>marked</i> words and \xE3\x81\x82\xE3\x81\x84.\n";
    }
    return text;
}

// The story whose interface the screen is: made before the world and gone after it.
struct Story {
    Player::UI::InterfaceServices::Scope scope;
};

struct Screen : Story, Platform::Bench::HeadlessScreen {
    Player::UI::BacklogUI* backlog = nullptr;

    Screen() {
        if (!world) return;
        UI::Canvas& canvas = UI::Build::MakeCanvas(*world, "Canvas");
        backlog = &Player::UI::Build::BacklogScreen(canvas.GetObject());
        backlog->SetVisible(true);
        backlog->SetText(BacklogText(10));
        Frames(3);  // started, scrolled
        backlog->SetVisible(false);
        Frames(1);
    }
};

Screen& TheScreen() {
    static Screen screen;
    return screen;
}

void BM_OpenBacklog(benchmark::State& state) {
    Screen& s = TheScreen();
    if (!s.backlog) return state.SkipWithError("no headless GL");
    const std::string text = BacklogText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        s.backlog->SetVisible(true);
        s.backlog->SetText(text);
        s.Frames(1);
        state.PauseTiming();
        s.backlog->SetVisible(false);
        s.Frames(1);
        state.ResumeTiming();
    }
    Taleweave::Bench::PerItem(state, "per_line");
}
BENCHMARK(BM_OpenBacklog)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_StripStyleTags(benchmark::State& state) {
    const std::string text = BacklogText(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(Player::UI::BacklogUI::StripStyleTags(text));
    Taleweave::Bench::PerItem(state, "per_line");
}
BENCHMARK(BM_StripStyleTags)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
