// How the story text helpers grow with the length of a text (1,000, 10,000 and 100,000
// UTF-16 units): typing a line (RichText::Reveal16 of every count from 1 to the end, as the
// text box asks for one count per frame, each read where it stands) and breaking a Japanese
// text into lines of 18 (JapaneseLineBreaker::BreakLines). Both should be linear: the
// "per_unit" counters stay flat.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "bench/support/per_item.h"
#include "player/engine/modules/richtext/japanese_line_breaker.h"
#include "player/engine/modules/richtext/rich_text.h"

namespace {

using namespace Taleweave::Player;

// A line of about `units` units: a coloured speaker, then words with a few marked spans,
// kana, kanji and an emoji among them.
std::u16string StoryLine(std::int32_t units) {
    std::u16string line = u"<color=#ffcc00>Narrator</color>: ";
    const std::u16string words[] = {u"the ",          u"tide ",       u"\u3042\u3044\u3046 ",
                                    u"\u6F22\u5B57 ", u"\U0001F600 ", u"night "};
    const std::int32_t spans[] = {units / 5, units / 2, units * 4 / 5};
    std::size_t next = 0;
    for (std::size_t i = 0; static_cast<std::int32_t>(line.size()) < units; ++i) {
        if (next < std::size(spans) && static_cast<std::int32_t>(line.size()) >= spans[next]) {
            line += next % 2 == 0 ? u"<b>bold <i>and italic</i></b> " : u"<size=30>large</size> ";
            ++next;
        }
        line += words[i % std::size(words)];
    }
    return line;
}

void TypeALine(benchmark::State& state) {
    const std::u16string line = StoryLine(static_cast<std::int32_t>(state.range(0)));
    for (auto _ : state) {
        RichText text(line);
        std::size_t shown = 0;
        for (std::int32_t count = 1; count <= text.VisibleLength(); ++count) shown += text.Reveal16(count).size();
        benchmark::DoNotOptimize(shown);
    }
    Taleweave::Bench::PerItem(state, "per_unit");
}
BENCHMARK(TypeALine)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BreakJapaneseLines(benchmark::State& state) {
    // Kana and kanji with the characters that may not begin a line among them.
    const std::u16string pattern =
        u"\u3042\u3044\u3046\u3063\u3048\u304A\u3002\u6F22\u5B57\u3001\u30FC\u304B\u304D\uFF01\u304F\u3051\u2026\u3053";
    std::u16string text;
    while (static_cast<std::int64_t>(text.size()) < state.range(0)) text += pattern;
    text.resize(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(UI::JapaneseLineBreaker::BreakLines(text, 18));
    Taleweave::Bench::PerItem(state, "per_unit");
}
BENCHMARK(BreakJapaneseLines)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
