// The stage's story engine and the story's resource source: batches take over what the batch
// before them loaded while the source stays the same object, and load anew from another one
// once the flow installs it (another drama's provider).

#include "apps/taleweave/game_stage.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "apps/taleweave/app_runtime.h"
#include "apps/taleweave/composition.h"
#include "apps/taleweave/content_scene.h"
#include "apps/taleweave/options.h"
#include "common/common_services.h"
#include "common/reflect/class_registry.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_device.h"
#include "platform/core/world.h"
#include "platform/net/http_client.h"
#include "platform/render/render_device.h"
#include "platform/render/testing/render_test_support.h"
#include "player/engine/chapter.h"
#include "player/engine/commands/audio.h"
#include "player/engine/commands/ui.h"
#include "player/engine/engine.h"
#include "player/engine/modules/content/testing_view.h"
#include "player/engine/testing/chapter_builders.h"
#include "player/scene/scene2d_data.h"
#include "player/scene/video/native_video_player.h"

namespace Taleweave::App {
namespace {

using Player::Testing::Cmd;
using Player::Testing::MakeChapter;
using Player::Testing::State;

// A 16-bit mono WAV of `frames` silent frames.
std::vector<std::uint8_t> SilentWave(std::uint32_t frames) {
    std::vector<std::uint8_t> out;
    auto text = [&](const char* four) { out.insert(out.end(), four, four + 4); };
    auto number = [&](std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    };
    const std::uint32_t data = frames * 2;
    text("RIFF");
    number(36 + data, 4);
    text("WAVE");
    text("fmt ");
    number(16, 4);
    number(1, 2);  // PCM
    number(1, 2);  // mono
    number(22050, 4);
    number(22050 * 2, 4);
    number(2, 2);
    number(16, 2);
    text("data");
    number(data, 4);
    out.resize(out.size() + data, 0);
    return out;
}

// Resources from memory, counting the reads of each.
class MemorySource final : public Common::IResourceSource {
public:
    explicit MemorySource(std::map<std::string, std::vector<std::uint8_t>> files) : files_(std::move(files)) {}
    void LoadData(std::string_view name, BytesCallback onLoaded) override {
        ++reads[std::string(name)];
        const auto found = files_.find(std::string(name));
        if (found == files_.end()) return onLoaded(nullptr, 0, nullptr);
        onLoaded(found->second.data(), static_cast<std::int32_t>(found->second.size()), nullptr);
    }
    std::map<std::string, int> reads;

private:
    std::map<std::string, std::vector<std::uint8_t>> files_;
};

std::shared_ptr<Player::Commands::Audio::PlaySFX> Sound(std::string id, std::string name) {
    auto c = Cmd<Player::Commands::Audio::PlaySFX>(std::move(id), 0.0f);
    c->name = std::move(name);
    return c;
}

TEST(GameStageResources, ABatchAfterTheSourceChangesLoadsFromTheNewSource) {
    Platform::Testing::TestHost();
    auto created = Platform::RenderDevice::Create();
    ASSERT_TRUE(created.device) << created.error;
    Platform::World world(std::make_shared<Platform::CaptureSink>());
    auto first =
        std::make_shared<MemorySource>(std::map<std::string, std::vector<std::uint8_t>>{{"tone.wav", SilentWave(100)}});
    auto second =
        std::make_shared<MemorySource>(std::map<std::string, std::vector<std::uint8_t>>{{"tone.wav", SilentWave(200)}});
    GameStage::Options options;
    options.width = 64;
    options.height = 64;
    options.resources = first;
    auto stage = GameStage::Create(world, *created.device, options);

    Player::Engine::SetChapter(
        MakeChapter("c", {State("s1", {Sound("p1", "tone.wav")}), State("s2", {Sound("p2", "tone.wav")}),
                          State("s3", {Sound("p3", "tone.wav")})}),
        nullptr);
    const auto frames = [] {
        const auto& cache = Player::Engine::Instance()->Resources();
        const auto clip = cache ? cache->Get<Platform::AudioClip>({"tone.wav"}) : nullptr;
        return clip ? clip->Samples() : std::uint64_t{0};
    };
    Player::Engine::Load(std::nullopt, nullptr);
    EXPECT_EQ(first->reads["tone.wav"], 1);
    EXPECT_EQ(frames(), 100u);
    Player::Engine::Jump("s2", true, nullptr);  // the same source: taken over, not read again
    EXPECT_EQ(first->reads["tone.wav"], 1);
    EXPECT_EQ(frames(), 100u);

    Common::CommonServices::Current().resourceSource = second;  // as the flow opens another drama
    Player::Engine::Jump("s3", true, nullptr);
    EXPECT_EQ(second->reads["tone.wav"], 1);
    EXPECT_EQ(first->reads["tone.wav"], 1);
    EXPECT_EQ(frames(), 200u);
    stage.reset();
}

// A command class that no module of the stage has a row for.
class Forgotten final : public Player::Command {};
void Describe(Common::ClassBuilder<Forgotten>& b) { b.Name("Tests.Forgotten").Base<Player::Command>(); }

TEST(GameStageStart, ACommandClassNoModuleTakesIsRefused) {
    GameStage::RegisterContentTypes();
    // Every command the story's data may name has its module in the stage.
    EXPECT_NO_THROW(GameStage::RefuseUntakenCommands(Common::RegisteredClasses()));
    Common::ClassRegistry registry;
    Common::Register<Player::Commands::UI::Text, Forgotten>(registry);
    try {
        GameStage::RefuseUntakenCommands(registry.Classes());
        ADD_FAILURE() << "a command class no module takes was let through";
    } catch (const std::logic_error& error) {
        EXPECT_EQ(std::string(error.what()),
                  "GameStage: no module takes the command class(es) Tests.Forgotten, which the story's data may name");
    }
}

// A stage on a headless GL context with every part the options can give, in a world of its own.
class StageTest : public ::testing::Test {
protected:
    void SetUp() override {
        Platform::Testing::TestHost();
        auto created = Platform::RenderDevice::Create();
        ASSERT_TRUE(created.device) << created.error;
        device_ = std::move(created.device);
        options_.width = 64;
        options_.height = 64;
        options_.resources = std::make_shared<MemorySource>(std::map<std::string, std::vector<std::uint8_t>>{});
        options_.contentView = std::make_shared<Player::Testing::RecordingView>();
        options_.isPointerOverUI = [] { return false; };
        options_.http = std::make_shared<Platform::HttpClient>();
    }
    void TearDown() override {
        stage_.reset();
        device_.reset();
    }
    void Start() {
        stage_ = GameStage::Create(world_, *device_, options_);
        ASSERT_TRUE(stage_);
    }

    Platform::World world_{std::make_shared<Platform::CaptureSink>()};
    std::unique_ptr<Platform::RenderDevice> device_;
    GameStage::Options options_;
    std::unique_ptr<GameStage> stage_;
};

// Calls `leaveOut(name, field)` for each field of a record or a module's setup that is wiring,
// a field that lists fields of its own field by field (by the one declaration of the fields).
template <class LeaveOut>
struct EachWiredField {
    std::string prefix;
    LeaveOut& leaveOut;
    template <class T, Platform::Wiring W>
    void operator()(const char* name, T& value, Platform::WiringOf<W> /*wiring*/) {
        if constexpr (W != Platform::Wiring::State) {
            if constexpr (Platform::ListsFields<T>) {
                T::VisitFields(value, EachWiredField{prefix + name + ".", leaveOut});
            } else {
                leaveOut(prefix + name, value);
            }
        }
    }
};

// Each service of the story's record and of its modules' setups, left out in turn, is named by
// the check, and nothing else is: the one declaration of the fields is what the check walks, so
// that no field is added without it (the voice source, the mixer's master level, the command
// ids and the world among them).
TEST_F(StageTest, EachServiceLeftOutIsNamed) {
    Start();
    const CompositionParts parts = stage_->Parts();
    ComposedStory composed = stage_->Composed();
    EXPECT_EQ(MiswiredServices(parts, composed), std::vector<std::string>{});
    std::vector<std::string> left;
    auto leaveOut = [&](const std::string& field, auto& value) {
        auto kept = value;
        value = {};
        EXPECT_EQ(MiswiredServices(parts, composed), std::vector<std::string>{field});
        value = kept;
        left.push_back(field);
    };
    StoryServices::VisitFields(stage_->Story(), EachWiredField<decltype(leaveOut)>{"", leaveOut});
    ModuleServices::VisitFields(composed.modules, EachWiredField<decltype(leaveOut)>{"", leaveOut});
    EXPECT_EQ(MiswiredServices(parts, composed), std::vector<std::string>{});
    for (const char* field : {"resourceSource",
                              "engine",
                              "inputSurface.screenSize",
                              "inputSurface.isPointerOverUIObject",
                              "providerLookup",
                              "commandIds",
                              "contentView",
                              "world",
                              "scene",
                              "crashReporter",
                              "audioOutput",
                              "audioWebRequest",
                              "audio.ambient",
                              "audio.bgm",
                              "audio.sfx",
                              "audio.voice",
                              "audio.mixer",
                              "audio.mixerMaster",
                              "audio.mixerOwner",
                              "audio.streamedClipRequest",
                              "audio.decodedClipRequest",
                              "audio.videoVolumeSink",
                              "qte.screenSize",
                              "qte.frameRequest",
                              "maskRequest",
                              "nodeKinds.videoUrlFetcher",
                              "nodeKinds.videoSound"}) {
        EXPECT_NE(std::find(left.begin(), left.end(), field), left.end()) << field;
    }
}

// A service that holds another object than the part given, or one a part left out still holds
// (left from an earlier composition), is named as such; one a part left out would make is not
// asked for.
TEST_F(StageTest, AServiceOtherThanItsPartOrLeftFromAnEarlierCompositionIsNamed) {
    Start();
    const CompositionParts parts = stage_->Parts();
    StoryServices& story = stage_->Story();
    const std::shared_ptr<Player::IContentView> view = story.contentView;
    story.contentView = std::make_shared<Player::Testing::RecordingView>();
    EXPECT_EQ(MiswiredServices(parts, stage_->Composed()), std::vector<std::string>{"contentView (not the one given)"});
    story.contentView = view;

    CompositionParts few = parts;
    few.http = nullptr;
    few.contentView = nullptr;
    EXPECT_EQ(MiswiredServices(few, stage_->Composed()),
              (std::vector<std::string>{"contentView (left from an earlier composition)",
                                        "audioWebRequest (left from an earlier composition)",
                                        "nodeKinds.videoUrlFetcher (left from an earlier composition)"}));
    ComposedStory recomposed{story, Compose(few)};
    recomposed.modules.audio = stage_->Composed().modules.audio;
    recomposed.modules.audio.videoVolumeSink = few.videoVolume;
    EXPECT_EQ(MiswiredServices(few, recomposed), std::vector<std::string>{});
    Compose(parts);
}

// The stage refuses, naming them, a story whose owner did not run it on the stage's world or
// that lacks its crash notes' reporter; the content player says so in one line and starts no
// scene (the app says it with the status of a failed start).
TEST_F(StageTest, AStoryWiredAmissIsRefusedByTheStageAndTheContentPlayer) {
    const struct {
        const char* what;
        std::function<void(StoryServices&)> spoil;
        std::string fault;
    } cases[] = {
        {"not run on the world", [](StoryServices&) {}, "commandIds, world"},
        {"no crash reporter", [&](StoryServices& s) { RunStoryOn(s, &world_), s.crashReporter = nullptr; },
         "crashReporter"},
    };
    const std::string amiss = "GameStage: the story was composed with these services amiss: ";
    for (const auto& c : cases) {
        auto story = std::make_shared<StoryServices>();
        c.spoil(*story);
        options_.story = story;
        try {
            GameStage::Create(world_, *device_, options_);
            ADD_FAILURE() << c.what << ": the stage started";
        } catch (const std::logic_error& fault) {
            EXPECT_EQ(fault.what(), amiss + c.fault) << c.what;
        }
        RunStoryOn(*story, nullptr);
    }
    // The content player runs the story it is given on its world: only what it lacks is named.
    auto story = std::make_shared<StoryServices>();
    story->crashReporter = nullptr;
    ContentScene::Content content{"content", std::make_shared<Player::Scene2DData>(),
                                  std::make_shared<Player::Chapter>()};
    const ContentScene::Created started = ContentScene::Start(content, story, world_, *device_, 64, 64);
    EXPECT_FALSE(started.scene);
    EXPECT_EQ(started.error, amiss + "crashReporter");
    EXPECT_EQ(story->world, nullptr);  // taken back with the scene that was not made
}

// The reader's volume reaches the story's output as its master level, which music, voices and
// the videos' sound all play through; the video players keep their own at full, so that a film
// is not made quieter twice.
TEST_F(StageTest, TheReadersVolumeIsTheMasterLevelOfTheStorysOutput) {
    Start();
    Player::EngineSettings settings;
    settings.mainVolume = 0.5f;
    Player::Engine::ApplySettings(&settings);
    EXPECT_NEAR(stage_->Story().audioOutput->Mixer().MasterLevelDb(), -6.0206f, 1e-3f);
    EXPECT_EQ(Player::Scene2DNodes::NativeVideoPlayer::GlobalVolume(), 1.0f);
}

// A wiring fault ends the whole app's start with one line naming it and the status of a failed
// start, not an abort (in a child, whose command class no module takes).
TEST(GameStageStart, AWiringFaultEndsTheAppWithOneLineAndTheStatusOfAFailedStart) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::filesystem::path data =
        std::filesystem::path(::testing::TempDir()) / ("tw-stage-fault-" + std::to_string(::getpid()));
    EXPECT_EXIT(
        {
            Common::Register<Forgotten>();
            AppRunOptions options;
            options.serverUrl = "http://127.0.0.1:9";
            options.dataDir = data;
            options.headless = true;
            options.frames = 1;
            std::ostringstream out;
            std::ostringstream err;
            const int status = RunApp(options, out, err);
            const bool oneLine =
                err.str() ==
                "taleweave: GameStage: no module takes the command class(es) Tests.Forgotten, which the story's data "
                "may name\n";
            std::fputs(err.str().c_str(), stderr);
            std::_Exit(oneLine && out.str().empty() ? status : 99);
        },
        ::testing::ExitedWithCode(kExitFailure), "");
    std::filesystem::remove_all(data);
}

}  // namespace
}  // namespace Taleweave::App
