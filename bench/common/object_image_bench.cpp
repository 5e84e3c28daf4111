// Reading and writing a chapter-sized stored object image (10,000 commands of mixed
// classes, with many repeated texts), beside nlohmann-json parsing the same graph as JSON
// text. Items are commands, so items/s compare across the forms; bytes are each form's own
// input or output.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "common/binary_serializer.h"
#include "common/reflect/json_image.h"

namespace Bench {

using namespace Taleweave::Common;

// The base of the mixed classes. The state's list holds commands through this type, so the virtual
// destructor makes the class polymorphic and a pointer's real class can be told at run time.
struct Command {
    virtual ~Command() = default;
    std::string id;
    float startTime = 0;
};
struct Say : Command {
    std::string speaker;
    std::string text;
    std::string voice;
};
struct Move : Command {
    std::string target;
    float x = 0;
    float y = 0;
    float duration = 0;
    std::int32_t easing = 0;
};
struct PlaySE : Command {
    std::string clip;
    float volume = 1;
    bool loop = false;
};
// The one command class here that holds containers, so reading it takes more than plain strings
// and numbers.
struct Choice : Command {
    std::vector<std::string> options;
    OrderedMap<std::string, std::string> jumps;
};
// Holds commands by shared pointer to the base, which lets one list mix all four classes.
struct CommandState {
    std::string id;
    std::vector<std::shared_ptr<Command>> commands;
};
struct Chapter {
    std::string id;
    std::vector<CommandState> states;
    OrderedMap<std::string, std::string> modules;
};

// The fields are listed by hand as member pointers, so a member added to a struct also needs a
// line in its Describe. The classes derived from Command list only their own fields and name
// Command through Base for id and startTime.
void Describe(ClassBuilder<Command>& b) {
    b.Name("Taleweave.Player.Command").Field("id", &Command::id).Field("startTime", &Command::startTime);
}
void Describe(ClassBuilder<Say>& b) {
    b.Name("Taleweave.Player.Commands.UI.Text")
        .Base<Command>()
        .Field("speaker", &Say::speaker)
        .Field("text", &Say::text)
        .Field("voice", &Say::voice);
}
void Describe(ClassBuilder<Move>& b) {
    b.Name("Taleweave.Player.Commands.Scene2D.Move")
        .Base<Command>()
        .Field("target", &Move::target)
        .Field("x", &Move::x)
        .Field("y", &Move::y)
        .Field("duration", &Move::duration)
        .Field("easing", &Move::easing);
}
void Describe(ClassBuilder<PlaySE>& b) {
    b.Name("Taleweave.Player.Commands.Audio.PlaySE")
        .Base<Command>()
        .Field("clip", &PlaySE::clip)
        .Field("volume", &PlaySE::volume)
        .Field("loop", &PlaySE::loop);
}
void Describe(ClassBuilder<Choice>& b) {
    b.Name("Taleweave.Player.Commands.UI.Choice")
        .Base<Command>()
        .Field("options", &Choice::options)
        .Field("jumps", &Choice::jumps);
}
void Describe(ClassBuilder<CommandState>& b) {
    b.Name("Taleweave.Player.Chapter+CommandState")
        .Field("id", &CommandState::id)
        .Field("commands", &CommandState::commands);
}
void Describe(ClassBuilder<Chapter>& b) {
    b.Name("Taleweave.Player.Chapter")
        .Field("id", &Chapter::id)
        .Field("states", &Chapter::states)
        .Field("modules", &Chapter::modules);
}

// The number of commands TheChapter builds and the item count each benchmark reports per
// iteration, so the two stay in step. As classes alternate by i % 4, it gives 2,500 commands of
// each.
constexpr int kCommands = 10000;

// Builds the graph on the first call and returns the same one afterwards. Every benchmark calls
// this, directly or through ImageOf, before its timed loop, so building is never timed and the
// classes are registered before anything is serialized or read.
const Chapter& TheChapter() {
    static const Chapter kChapter = [] {
        Register<Command, Say, Move, PlaySE, Choice, CommandState, Chapter>();
        const char* speakers[] = {"Ann", "Ben", "Cleo", "Narrator"};
        Chapter c;
        c.id = "ep1-ch1";
        c.modules.insert({"Scene2D", "scenes/ep1.bin"});
        // The reference stays valid only while no further state is appended to c.states, since
        // growing the vector would move its elements.
        CommandState& state = c.states.emplace_back();
        state.id = "main";
        for (int i = 0; i < kCommands; ++i) {
            std::shared_ptr<Command> command;
            switch (i % 4) {
                case 0: {
                    auto say = std::make_shared<Say>();
                    say->speaker = speakers[i % 3];
                    // Only multiples of 4 get here, so i % 500 gives 0, 4, ... 496: 125 different
                    // lines, each used 20 times over the 2,500 Say commands. The voice paths
                    // repeat in the same way, with 125 different values of i % 250.
                    say->text = "Line " + std::to_string(i % 500) + ": the rain kept falling on the old town.";
                    say->voice = "voice/ep1/" + std::to_string(i % 250);
                    command = say;
                    break;
                }
                case 1: {
                    auto move = std::make_shared<Move>();
                    move->target = speakers[i % 4];
                    // Runs from 0 to 2 in thirds. Most of these have no exact float value, so
                    // their JSON text has many digits, while the binary float stays four bytes.
                    move->x = static_cast<float>(i % 7) / 3.0f;
                    move->y = -1.5f;
                    move->duration = 0.3f;
                    move->easing = i % 23;
                    command = move;
                    break;
                }
                case 2: {
                    auto se = std::make_shared<PlaySE>();
                    se->clip = "se/click";
                    se->volume = 0.8f;
                    command = se;
                    break;
                }
                // Takes i % 4 == 3. Being the default, it leaves no path on which command is still
                // null when its id is set below.
                default: {
                    auto choice = std::make_shared<Choice>();
                    choice->options = {"Go left", "Go right", "Wait"};
                    choice->jumps.insert({"Go left", "cmd0"});
                    // Repeats the command's own id, so for i = 3 the text cmd3 occurs both as a
                    // jump and as an id.
                    choice->jumps.insert({"Go right", "cmd" + std::to_string(i)});
                    command = choice;
                }
            }
            // Ids differ for every command, so the graph has 10,000 unique texts beside the
            // repeated ones.
            command->id = "cmd" + std::to_string(i);
            // Quarters are exact in a float, up to 2499.75 for the last command.
            command->startTime = static_cast<float>(i) * 0.25f;
            state.commands.push_back(command);
        }
        return c;
    }();
    return kChapter;
}

// Makes the input for the read benchmarks. The library may call a benchmark function several times
// while it settles the iteration count, and this serializes again on each call, outside the timed
// loop.
std::vector<std::uint8_t> ImageOf(Compression compression) {
    WriteOptions options;
    options.compression = compression;
    return *BinarySerializer::Serialize(TheChapter(), options);
}

void Write(benchmark::State& state, Compression compression) {
    const Chapter& chapter = TheChapter();
    WriteOptions options;
    options.compression = compression;
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto image = BinarySerializer::Serialize(chapter, options);
        // Each iteration writes the same graph, so the last image's size stands for all of them.
        // It is the size of the finished image, after any compression.
        bytes = image->size();
        benchmark::DoNotOptimize(image);
    }
    state.SetItemsProcessed(state.iterations() * kCommands);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void Read(benchmark::State& state, Compression compression) {
    const auto image = ImageOf(compression);
    for (auto _ : state) {
        // The chapter is destroyed at the end of each iteration, so the time covers freeing the
        // graph as well as building it.
        auto chapter = BinarySerializer::Deserialize<Chapter>(image);
        benchmark::DoNotOptimize(chapter);
    }
    state.SetItemsProcessed(state.iterations() * kCommands);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.size()));
}

// Reads the same deflate image as the deflate case of Read, but without naming Chapter, so the two
// differ only in what they build.
void ReadUntyped(benchmark::State& state) {
    const auto image = ImageOf(Compression::DeflateCompression);
    for (auto _ : state) {
        auto tree = BinarySerializer::DeserializeUntyped(image);
        benchmark::DoNotOptimize(tree);
    }
    state.SetItemsProcessed(state.iterations() * kCommands);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.size()));
}

// Parses to a generic JSON document and fills no Chapter, so its time leaves out the step that
// ReadJsonImage adds.
void ParseJson(benchmark::State& state) {
    const std::string text = ToJson(TheChapter()).dump();
    for (auto _ : state) {
        auto doc = nlohmann::json::parse(text);
        benchmark::DoNotOptimize(doc);
    }
    state.SetItemsProcessed(state.iterations() * kCommands);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void ReadJsonImage(benchmark::State& state) {
    const std::string text = ToJson(TheChapter()).dump();
    for (auto _ : state) {
        // Declared inside the loop so that each read fills an empty chapter, not one left over
        // from the iteration before.
        Chapter chapter;
        FromJson(JsonImage::parse(text), chapter);
        benchmark::DoNotOptimize(chapter);
    }
    state.SetItemsProcessed(state.iterations() * kCommands);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// The second argument becomes part of the benchmark's name, as in Write/none, and the third is
// passed on as the compression.
BENCHMARK_CAPTURE(Write, none, Compression::NoCompression)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Write, deflate, Compression::DeflateCompression)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Read, none, Compression::NoCompression)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Read, zlib, Compression::ZlibCompression)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Read, deflate, Compression::DeflateCompression)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadUntyped)->Unit(benchmark::kMillisecond);
BENCHMARK(ParseJson)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadJsonImage)->Unit(benchmark::kMillisecond);

}  // namespace Bench

BENCHMARK_MAIN();
