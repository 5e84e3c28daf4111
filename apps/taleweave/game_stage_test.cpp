// The stage's story engine and the story's resource source: batches take over what the batch
// before them loaded while the source stays the same object, and load anew from another one
// once the flow installs it (another drama's provider).

#include "apps/taleweave/game_stage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "apps/taleweave/composition.h"
#include "common/common_services.h"
#include "common/reflect/class_registry.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_device.h"
#include "platform/core/world.h"
#include "platform/net/http_client.h"
#include "platform/render/render_device.h"
#include "platform/render/testing/render_test_support.h"
#include "player/engine/commands/audio.h"
#include "player/engine/commands/ui.h"
#include "player/engine/engine.h"
#include "player/engine/modules/content/testing_view.h"
#include "player/engine/testing/chapter_builders.h"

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

// Every part a stage can give.
CompositionParts EveryPart() {
    CompositionParts parts;
    parts.screenSize = [] { return std::pair<std::int32_t, std::int32_t>(64, 64); };
    parts.isPointerOverUI = [] { return false; };
    parts.providerLookup = [] { return std::shared_ptr<const void>(); };
    parts.contentView = std::make_shared<Player::Testing::RecordingView>();
    parts.resources = std::make_shared<MemorySource>(std::map<std::string, std::vector<std::uint8_t>>{});
    parts.videoVolume = [](float) {};
    std::string error;
    parts.videoSound = Platform::OpenAudioDeviceOrSilent({}, error);
    parts.http = std::make_shared<Platform::HttpClient>();
    return parts;
}

// What the composition gives is what the check asks for; a service the story then lacks, or
// holds other than given, is named by its field; one a part was left out for is not asked for,
// and is named when it is there all the same.
TEST(GameStageComposition, AServiceTheComposedStoryHasAmissIsNamed) {
    struct Case {
        const char* field;
        std::function<void(StoryServices&, ModuleServices&)> lose;
    };
    const std::vector<Case> cases = {
        {"audio.streamedClipRequest", [](StoryServices&, ModuleServices& m) { m.audio.streamedClipRequest = nullptr; }},
        {"audio.decodedClipRequest", [](StoryServices&, ModuleServices& m) { m.audio.decodedClipRequest = nullptr; }},
        {"audio.videoVolumeSink", [](StoryServices&, ModuleServices& m) { m.audio.videoVolumeSink = nullptr; }},
        {"qte.frameRequest", [](StoryServices&, ModuleServices& m) { m.qte.frameRequest = nullptr; }},
        {"qte.screenSize", [](StoryServices&, ModuleServices& m) { m.qte.screenSize = nullptr; }},
        {"maskRequest", [](StoryServices&, ModuleServices& m) { m.maskRequest = nullptr; }},
        {"inputSurface.screenSize", [](StoryServices& s, ModuleServices&) { s.inputSurface.screenSize = nullptr; }},
        {"inputSurface.isPointerOverUIObject",
         [](StoryServices& s, ModuleServices&) { s.inputSurface.isPointerOverUIObject = nullptr; }},
        {"providerLookup", [](StoryServices& s, ModuleServices&) { s.providerLookup = nullptr; }},
        {"contentView", [](StoryServices& s, ModuleServices&) { s.contentView = nullptr; }},
        {"resourceSource", [](StoryServices& s, ModuleServices&) { s.resourceSource = nullptr; }},
        {"audioWebRequest", [](StoryServices& s, ModuleServices&) { s.audioWebRequest = nullptr; }},
        {"nodeKinds.videoSound", [](StoryServices&, ModuleServices& m) { m.nodeKinds.videoSound = nullptr; }},
        {"nodeKinds.videoUrlFetcher", [](StoryServices&, ModuleServices& m) { m.nodeKinds.videoUrlFetcher = nullptr; }},
    };
    const CompositionParts parts = EveryPart();
    const auto amiss = [&](const std::function<void(StoryServices&, ModuleServices&)>& lose) {
        StoryServices::Scope story;
        ModuleServices modules = Compose(parts);
        if (lose) lose(story.Get(), modules);
        return MiswiredServices(parts,
                                {story.Get(), modules.audio, modules.qte, modules.nodeKinds, modules.maskRequest});
    };
    EXPECT_TRUE(amiss(nullptr).empty());
    for (const Case& c : cases) EXPECT_EQ(amiss(c.lose), std::vector<std::string>{c.field}) << c.field;

    // Another view than the one given.
    {
        StoryServices::Scope story;
        ModuleServices modules = Compose(parts);
        story.Get().contentView = std::make_shared<Player::Testing::RecordingView>();
        EXPECT_EQ(
            MiswiredServices(parts, {story.Get(), modules.audio, modules.qte, modules.nodeKinds, modules.maskRequest}),
            std::vector<std::string>{"contentView (not the one given)"});
    }
    // Without the parts the app may run without (all but the videos' volume and sound), what
    // they would give is not asked for, nor left from a composition before that had them.
    CompositionParts few;
    few.videoVolume = parts.videoVolume;
    few.videoSound = parts.videoSound;
    StoryServices::Scope story;
    Compose(parts);
    ModuleServices modules = Compose(few);
    EXPECT_EQ(MiswiredServices(few, {story.Get(), modules.audio, modules.qte, modules.nodeKinds, modules.maskRequest}),
              std::vector<std::string>{});
    story.Get().audioWebRequest = [](const std::string&, AudioFormat, AudioClipLoader::Callback) {};
    EXPECT_EQ(MiswiredServices(few, {story.Get(), modules.audio, modules.qte, modules.nodeKinds, modules.maskRequest}),
              std::vector<std::string>{"audioWebRequest (left from an earlier composition)"});
    modules = Compose({});
    EXPECT_EQ(MiswiredServices({}, {story.Get(), modules.audio, modules.qte, modules.nodeKinds, modules.maskRequest}),
              (std::vector<std::string>{"audio.videoVolumeSink", "nodeKinds.videoSound"}));
}

}  // namespace
}  // namespace Taleweave::App
