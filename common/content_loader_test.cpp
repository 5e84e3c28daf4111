/*
 * Tests the content loader with small engine-like types, and the folder source with real temporary
 * files. The types are registered under present names, while the images are assembled from stored
 * values that carry older or unknown names, so those objects can load only through a resolver.
 * Images are read directly from bytes and also through RecordingSource, whose event list shows the
 * order of load, release and result. Greedy's static switch simulates memory running out and has
 * to be off again before a normal read.
 */
#include "common/content_loader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace Taleweave::Common::ContentLoaderTest {

// Stand-ins for the story engine's types, under names of their own.
struct Command {
    // The virtual destructor makes the type polymorphic, which the dynamic_pointer_cast checks
    // below rely on.
    virtual ~Command() = default;
    std::string id;
    float startTime = 0;
};
struct Say : Command {
    std::string text;
};
// It adds no members, so of a stored command it keeps only the id and start time inherited from
// Command.
struct MissingCommand : Command {};
// The drama's short entry for a chapter, not the Chapter below that holds the commands. This is
// the type that kOldChapterName maps to.
struct DramaChapter {
    std::string id;
    std::string path;
};
struct Episode {
    std::string id;
    std::vector<DramaChapter> chapters;
};
struct Drama {
    std::string id;
    std::vector<std::shared_ptr<Episode>> episodes;
};
struct Chapter {
    struct CommandState {
        std::string id;
        std::vector<std::shared_ptr<Command>> commands;
    };
    std::string id;
    std::vector<CommandState> states;
    std::shared_ptr<Drama> drama;
    // Lets a chapter image carry an object under the older scene-data name, to show that the
    // chapter resolver leaves it null.
    std::shared_ptr<struct Scene2DData> scene;
};
struct Scene2DData {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::string> layers;
};
// A value whose making fails as an allocation would when memory runs out.
struct Greedy {
    // Shared by all instances. It must be off while a test builds and serializes its items, and on
    // only around the loads that are meant to fail.
    static inline bool failing = false;
    Greedy() {
        if (failing) throw std::bad_alloc();
    }
    std::int32_t size = 0;
};
struct GreedyScene {
    std::vector<Greedy> items;
};

void Describe(ClassBuilder<Command>& b) {
    b.Name("Test.Player.Command").Field("id", &Command::id).Field("startTime", &Command::startTime);
}
void Describe(ClassBuilder<Say>& b) {
    // This name starts with kCommandPrefix, yet it is registered, so the registry has to answer
    // before the resolver. Otherwise every Say would load as a MissingCommand.
    b.Name("Taleweave.Player.Commands.Say").Base<Command>().Field("text", &Say::text);
}
void Describe(ClassBuilder<MissingCommand>& b) { b.Name("Test.Player.MissingCommand").Base<Command>(); }
void Describe(ClassBuilder<DramaChapter>& b) {
    b.Name("Test.Player.Drama+Chapter").Field("id", &DramaChapter::id).Field("path", &DramaChapter::path);
}
void Describe(ClassBuilder<Episode>& b) {
    b.Name("Test.Player.Drama+Episode").Field("id", &Episode::id).Field("chapters", &Episode::chapters);
}
void Describe(ClassBuilder<Drama>& b) {
    b.Name("Test.Player.Drama").Field("id", &Drama::id).Field("episodes", &Drama::episodes);
}
void Describe(ClassBuilder<Chapter::CommandState>& b) {
    b.Name("Test.Player.Chapter+CommandState")
        .Field("id", &Chapter::CommandState::id)
        .Field("commands", &Chapter::CommandState::commands);
}
void Describe(ClassBuilder<Chapter>& b) {
    b.Name("Test.Player.Chapter")
        .Field("id", &Chapter::id)
        .Field("states", &Chapter::states)
        .Field("drama", &Chapter::drama)
        .Field("scene", &Chapter::scene);
}
void Describe(ClassBuilder<Greedy>& b) { b.Name("Test.Greedy").Field("size", &Greedy::size); }
void Describe(ClassBuilder<GreedyScene>& b) { b.Name("Test.GreedyScene").Field("items", &GreedyScene::items); }
void Describe(ClassBuilder<Scene2DData>& b) {
    b.Name("Test.Player.Scene2DData")
        .Field("width", &Scene2DData::width)
        .Field("height", &Scene2DData::height)
        .Field("layers", &Scene2DData::layers);
}

namespace {

using Bytes = std::vector<std::uint8_t>;

ContentLoader MakeLoader() {
    Register<Command, Say, MissingCommand, DramaChapter, Episode, Drama, Chapter, Chapter::CommandState, Scene2DData>();
    // The entries go by position in ContentLoader::Types: scene data, drama, episode, chapter,
    // missing command. All have the same pointer type, so a swapped pair would still compile. The
    // chapter slot takes DramaChapter, not Chapter.
    return ContentLoader({&ClassOf<Scene2DData>(), &ClassOf<Drama>(), &ClassOf<Episode>(), &ClassOf<DramaChapter>(),
                          &ClassOf<MissingCommand>()});
}

StoredValue Obj(std::string type, std::vector<std::pair<std::string, StoredValue>> members) {
    return StoredObject{std::move(type), std::move(members)};
}

// Puts id and startTime first, as every command here has them, and appends the members of the
// particular command.
StoredValue Cmd(std::string type, std::string id, float start,
                std::vector<std::pair<std::string, StoredValue>> more = {}) {
    std::vector<std::pair<std::string, StoredValue>> members = {{"id", std::move(id)}, {"startTime", start}};
    members.insert(members.end(), more.begin(), more.end());
    return Obj(std::move(type), std::move(members));
}

// A compressed chapter with one state of four commands, a drama under the three older names, and
// scene data under a name that chapters do not map.
Bytes ChapterImage() {
    const StoredValue commands = StoredValue::List{
        Cmd("Taleweave.Player.Commands.Say", "c1", 0.5f, {{"text", "Hello"}}),
        Cmd("Taleweave.Player.Commands.Demo", "c2", 1.5f, {{"power", 9000}, {"parts", StoredValue::List{1, 2}}}),
        Obj("Other.Unknown", {{"id", "x"}}),
        Cmd("Taleweave.Player.Commands.Say", "c3", 2.5f, {{"text", "Bye"}}),
    };
    const StoredValue drama =
        Obj(std::string(ContentLoader::kOldDramaName),
            {{"id", "d1"},
             {"episodes",
              StoredValue::List{Obj(std::string(ContentLoader::kOldEpisodeName),
                                    {{"id", "e1"},
                                     {"chapters", StoredValue::List{Obj(std::string(ContentLoader::kOldChapterName),
                                                                        {{"id", "ch1"}, {"path", "p/ch1"}})}}})}}});
    const StoredValue root =
        Obj("Test.Player.Chapter", {{"id", "chapter-1"},
                                    {"states", StoredValue::List{Obj("Test.Player.Chapter+CommandState",
                                                                     {{"id", "main"}, {"commands", commands}})}},
                                    {"drama", drama},
                                    {"scene", Obj(std::string(ContentLoader::kOldScene2DDataName), {{"width", 10}})}});
    return *WriteStoredValue(root, Compression::DeflateCompression);
}

TEST(ContentLoaderTest, ChaptersLoadWithPlaceholdersAndOlderNames) {
    const ContentLoader loader = MakeLoader();
    const Bytes image = ChapterImage();
    auto chapter = loader.LoadChapter<Chapter>(&image);
    ASSERT_TRUE(chapter);
    EXPECT_EQ((*chapter)->id, "chapter-1");
    ASSERT_EQ((*chapter)->states.size(), 1u);
    const auto& commands = (*chapter)->states[0].commands;
    // The unreadable command keeps its slot as a null pointer, so the count stays at four and the
    // later positions do not shift.
    ASSERT_EQ(commands.size(), 4u);
    EXPECT_EQ(std::dynamic_pointer_cast<Say>(commands[0])->text, "Hello");
    // A command type the program lacks becomes the placeholder with the stored id and time.
    auto missing = std::dynamic_pointer_cast<MissingCommand>(commands[1]);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->id, "c2");
    EXPECT_EQ(missing->startTime, 1.5f);
    // Another type the program lacks reads as nothing, and what follows still loads.
    EXPECT_EQ(commands[2], nullptr);
    EXPECT_EQ(std::dynamic_pointer_cast<Say>(commands[3])->text, "Bye");
    // Older names of the drama description.
    ASSERT_TRUE((*chapter)->drama);
    EXPECT_EQ((*chapter)->drama->id, "d1");
    ASSERT_EQ((*chapter)->drama->episodes.size(), 1u);
    // Reaching this path takes all three older names: drama, episode and chapter.
    EXPECT_EQ((*chapter)->drama->episodes[0]->chapters.at(0).path, "p/ch1");
    // The chapter resolver does not map the older scene-data name.
    EXPECT_EQ((*chapter)->scene, nullptr);
}

TEST(ContentLoaderTest, SceneDataUnderItsOlderName) {
    const ContentLoader loader = MakeLoader();
    const Bytes image =
        *WriteStoredValue(Obj(std::string(ContentLoader::kOldScene2DDataName),
                              {{"width", 1920}, {"height", 1080}, {"layers", StoredValue::List{"bg", "fg"}}}),
                          Compression::DeflateCompression);
    auto scene = loader.LoadScene2DData<Scene2DData>(&image);
    ASSERT_TRUE(scene);
    EXPECT_EQ((*scene)->width, 1920);
    EXPECT_EQ((*scene)->height, 1080);
    EXPECT_EQ((*scene)->layers, (std::vector<std::string>{"bg", "fg"}));
    // The scene resolver maps nothing else: a chapter's older names stay unknown.
    const Bytes drama =
        *WriteStoredValue(Obj(std::string(ContentLoader::kOldDramaName), {{"id", "d"}}), Compression::NoCompression);
    // Asking for Drama as the result type does not help: the stored name itself has to be
    // resolved, and only the chapter options do that.
    EXPECT_FALSE(loader.LoadScene2DData<Drama>(&drama));
    // A null pointer means absent bytes and gives an error without any reading.
    EXPECT_FALSE(loader.LoadScene2DData<Scene2DData>(nullptr));
}

// A source that lends a buffer and records what happened, in order.
class RecordingSource final : public IResourceSource {
public:
    std::vector<std::string> events;
    Bytes content;
    // When false, the source answers with null data and an empty release action, as for a resource
    // it does not have.
    bool deliver = true;

    void LoadData(std::string_view name, BytesCallback onLoaded) override {
        events.push_back("load " + std::string(name));
        if (!deliver) return onLoaded(nullptr, 0, {});
        // The buffer lives only until this call returns, so the receiver has to finish reading
        // inside the callback.
        Bytes lent = content;
        lent.resize(lent.size() + 100, 0xEE);  // longer than the resource, as a shared buffer is
        // The size passed is that of the content without the 100 extra bytes, so a reader that
        // respects it never meets the 0xEE filling.
        onLoaded(lent.data(), static_cast<std::int32_t>(content.size()), [this] { events.emplace_back("release"); });
    }
};

TEST(ContentLoaderTest, PathFormsAnswerOnceAfterTheRelease) {
    const ContentLoader loader = MakeLoader();
    RecordingSource source;
    source.content = ChapterImage();
    std::vector<std::shared_ptr<Chapter>> results;
    // Writes to the same list as the source, which makes the order of release and result visible.
    const auto collect = [&](std::shared_ptr<Chapter> c) {
        source.events.emplace_back("result");
        results.push_back(std::move(c));
    };
    loader.LoadChapter<Chapter>(&source, "ch/1.bin", collect);
    ASSERT_EQ(results.size(), 1u);
    ASSERT_TRUE(results[0]);
    EXPECT_EQ(results[0]->states[0].commands.size(), 4u);
    EXPECT_EQ(source.events, (std::vector<std::string>{"load ch/1.bin", "release", "result"}));

    // An empty path or no source: nothing at once, nothing read.
    source.events.clear();
    // The event list shows no load, so the source was not even asked, but the callback still ran
    // once for each call.
    loader.LoadChapter<Chapter>(&source, "", collect);
    loader.LoadChapter<Chapter>(nullptr, "ch/1.bin", collect);
    EXPECT_EQ(source.events, (std::vector<std::string>{"result", "result"}));
    EXPECT_EQ(results.size(), 3u);
    EXPECT_FALSE(results[1] || results[2]);

    // Damaged content (cut short) still answers, with nothing, after the release, and the
    // reason is logged.
    auto sink = std::make_shared<Platform::CaptureSink>();
    Platform::Logger log(sink);
    // Sends the process log to the sink from here on, so the count at the end of the test covers
    // both failing loads.
    Platform::ProcessLogBinding binding(log);
    source.events.clear();
    // Half an image still arrives as data with a valid size, so the failure comes from reading it
    // and not from the source.
    source.content.resize(source.content.size() / 2);
    loader.LoadChapter<Chapter>(&source, "ch/1.bin", collect);
    EXPECT_EQ(source.events, (std::vector<std::string>{"load ch/1.bin", "release", "result"}));
    EXPECT_FALSE(results.back());
    EXPECT_EQ(sink->Count(Platform::LogLevel::Warning, "ContentLoader: cannot read \"ch/1.bin\": "), 1u);

    // A resource the source cannot deliver.
    source.deliver = false;
    source.events.clear();
    loader.LoadScene2DData<Scene2DData>(&source, "scene.bin", [&](std::shared_ptr<Scene2DData> s) {
        EXPECT_FALSE(s);
        source.events.emplace_back("result");
    });
    // There is no release event because the source lent nothing, and the loader skips an empty
    // release action.
    EXPECT_EQ(source.events, (std::vector<std::string>{"load scene.bin", "result"}));
    EXPECT_EQ(sink->Count(), 1u);  // missing content is the source's to tell
}

TEST(ContentLoaderTest, RunningOutOfMemoryIsTheLoadersOwnError) {
    const ContentLoader loader = MakeLoader();
    // MakeLoader does not register these two, as only this test uses them.
    Register<Greedy, GreedyScene>();
    GreedyScene scene;
    scene.items.resize(3);
    const Bytes image = *BinarySerializer::Serialize(scene);
    Greedy::failing = true;
    // The items are constructed during the read, so Greedy throws std::bad_alloc there. The loader
    // catches it and returns its own message instead of letting the exception through.
    const auto scene2D = loader.LoadScene2DData<GreedyScene>(&image);
    EXPECT_FALSE(scene2D) << "read without memory";
    EXPECT_EQ(scene2D.error(), ContentLoader::kOutOfMemory);
    // The chapter form goes through the same Read, so it has to give the same error.
    EXPECT_EQ(loader.LoadChapter<GreedyScene>(&image).error(), ContentLoader::kOutOfMemory);
    // The path form answers once, with nothing, after the release.
    RecordingSource source;
    source.content = image;
    int answers = 0;
    loader.LoadScene2DData<GreedyScene>(&source, "scene.bin", [&](std::shared_ptr<GreedyScene> s) {
        EXPECT_FALSE(s);
        ++answers;
    });
    // The switch is static and would otherwise also make the last read fail.
    Greedy::failing = false;
    EXPECT_EQ(answers, 1);
    // This callback only counts its calls, so the list ends with the release.
    EXPECT_EQ(source.events, (std::vector<std::string>{"load scene.bin", "release"}));
    // The same bytes now load, which shows that the image was good and the earlier errors came
    // from the switch alone.
    const auto read = loader.LoadScene2DData<GreedyScene>(&image);
    ASSERT_TRUE(read);
    EXPECT_EQ((*read)->items.size(), 3u);
}

TEST(ContentLoaderTest, ReadBinUsesTheCallersResolver) {
    const ContentLoader loader = MakeLoader();
    RecordingSource source;
    // This name is neither registered nor among the loader's older names, so only the resolver
    // passed in the call can map it.
    source.content = *WriteStoredValue(Obj("Legacy.Scene", {{"width", 5}}), Compression::ZlibCompression);
    std::shared_ptr<Scene2DData> got;
    loader.ReadBin<Scene2DData>(
        &source, "x", [&](std::shared_ptr<Scene2DData> s) { got = std::move(s); },
        [](std::string_view name) { return name == "Legacy.Scene" ? ClassOf<Scene2DData>().Create() : ObjectPtr(); });
    ASSERT_TRUE(got);
    EXPECT_EQ(got->width, 5);
}

TEST(FolderResourceSourceTest, ReadsFilesInsideItsFolderOnly) {
    // The process id keeps test processes running at the same time out of each other's folders.
    const auto root = std::filesystem::temp_directory_path() / ("tw_folder_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "sub");
    // The temporary stream closes at the end of the statement, so the content is on disk before
    // the first read.
    std::ofstream(root / "sub" / "a.bin") << "abc";
    // This file really exists beside the folder, so a refused read of it cannot be explained by a
    // missing file.
    std::ofstream(root.parent_path() / ("tw_outside_" + std::to_string(::getpid()))) << "secret";
    // Joining with an empty path adds a trailing separator, so the source is also tried with a
    // root written that way.
    FolderResourceSource source(root / "");
    std::string got;
    int calls = 0;
    const auto read = [&](std::string_view name) {
        // Reset before each read. Otherwise a read that delivers nothing would leave the text of
        // the one before and look successful.
        got = "<none>";
        source.LoadData(name, [&](const std::uint8_t* data, std::int32_t size, std::function<void()> release) {
            ++calls;
            if (data) got.assign(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size));
            if (release) release();
        });
        return got;
    };
    EXPECT_EQ(read("sub/a.bin"), "abc");
    EXPECT_EQ(read("missing.bin"), "<none>");
    // A directory exists under this name but is not a file to read, so it counts as missing.
    EXPECT_EQ(read("sub"), "<none>");
    EXPECT_EQ(read("../tw_outside_" + std::to_string(::getpid())), "<none>");
    // Joining a path with an absolute one discards the left side, so a plain join would leave the
    // folder here.
    EXPECT_EQ(read("/etc/hostname"), "<none>");
    // Five reads, five callbacks: a refused or missing name is answered once as well.
    EXPECT_EQ(calls, 5);
    std::filesystem::remove_all(root);
    // It lies beside the folder, so removing the folder does not remove it.
    std::filesystem::remove(root.parent_path() / ("tw_outside_" + std::to_string(::getpid())));
}

}  // namespace
}  // namespace Taleweave::Common::ContentLoaderTest
